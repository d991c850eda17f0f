// The searches: scores of known positions, the quiescence rules, the ply guard,
// determinism, and no heap use while searching.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <new>
#include <string>
#include "eval/eval.h"
#include "io/io.h"
#include "uci/uci.h"
#include "search/search.h"
#include "support/support.h"

// Counts every heap allocation of the test binary; a search must make none.
static volatile long allocations = 0;
void *operator new(size_t n)
{
    allocations++;
    void *p = malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }

namespace {

struct Search : ::testing::Test {
    Position pos;
    void SetUp() override
    {
        engine_setup();
        UCI_mode = 0;
        CONSOLE = 0;  // no progress lines in the test output
        QS_SEARCH = 1;
        Null_move = 1;
        ply = 0;
        input_silent();  // the polls see no input, never a terminal
    }
    void TearDown() override
    {
        ply = 0;
        QS_SEARCH = 1;
        CONSOLE = 1;
        input_reset_for_tests();
    }
    // A node searched on its own, with the counters a search would start from.
    void prepare(const char *fen)
    {
        load(&pos, fen);
        state(&pos);
        exit_search = 0;
        start_clock(99999999);
        checknodes = 100000;
        checknodes_qs = 100000;
        update_output = 1 << 30;
        inc_totalmoves = 1000;  // past the early-search rule of the quiescence fail-high
        ply = 0;
        clear_killers();
        for (int i = 0; i < 64; i++) pos.null_cut[i] = 0;
    }
};

const int INF = 9999999;

TEST_F(Search, MateScores)
{
    struct Case {
        const char *fen;
        int depth;
        int score;
        const char *first;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, 9999998, "a1a8"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, 9999998, "a1a8"},
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 3, 9999996, nullptr},  // Kb6 and Kc7 both mate next
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        load(&pos, c.fen);
        BenchResult r = bench_search(&pos, c.depth);
        EXPECT_EQ(r.score, c.score);
        if (c.first) {
            EXPECT_EQ(std::string(r.line).substr(0, 4), c.first) << r.line;
        }
    }
    load(&pos, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    bench_search(&pos, 1);
    EXPECT_EQ(pv_length[0], 1);  // the mating move and nothing after it
}

TEST_F(Search, RootWithoutMovesAndWithOne)
{
    prepare("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");  // stalemate
    EXPECT_EQ(root(&pos, -INF, INF, 3), 0);
    prepare("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");  // mated
    EXPECT_EQ(root(&pos, -INF, INF, 3), -INF);

    load(&pos, "7k/8/5K2/8/8/8/8/6R1 b - - 0 1");  // only Kh7
    BenchResult r = bench_search(&pos, 3);
    EXPECT_EQ(std::string(r.line).substr(0, 4), "h8h7");
    EXPECT_EQ(pv[0][0].from, 28);
    EXPECT_EQ(pv[0][0].to, 38);
}

TEST_F(Search, FiftyMoveRuleDrawsEveryQuietChild)
{
    // a rook up, but the fifty-move count is past its limit after any quiet move
    load(&pos, "7k/8/8/8/8/8/8/R3K3 w - - 101 80");
    EXPECT_EQ(bench_search(&pos, 2).score, 0);
    load(&pos, "7k/8/8/8/8/8/8/R3K3 w - - 0 80");
    EXPECT_GT(bench_search(&pos, 2).score, 300);
}

TEST_F(Search, LeavesWithoutQuiescenceAreStaticValues)
{
    const char *fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    prepare(fen);
    QS_SEARCH = 0;
    MoveList list;
    int n = makemovelist(&pos, list);
    int best = -INF;
    for (int i = 0; i < n; i++) {
        domove(list[i], &pos);
        int v = -evalnega(&pos);
        undomove(&pos);
        if (v > best) best = v;
    }
    prepare(fen);
    QS_SEARCH = 0;
    search_depth = 1;
    EXPECT_EQ(root(&pos, -INF, INF, 1), best);
}

TEST_F(Search, QuiescenceStandPatRules)
{
    // White is a queen up and not in check: stand pat at or above beta returns at once.
    prepare("4k3/8/8/3p4/4P3/8/8/3QK3 w - - 0 1");
    int stand = evalnega(&pos);
    uint64_t before = inc_totalmoves;
    EXPECT_EQ(qsearch(&pos, -INF, stand - 1, 64), stand);
    EXPECT_EQ(qsearch(&pos, stand + 701, stand + 800, 64), stand);  // far below alpha
    EXPECT_EQ(inc_totalmoves, before);                              // nothing was searched

    // No captures: the larger of alpha and the stand-pat value.
    prepare("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    stand = evalnega(&pos);
    EXPECT_EQ(qsearch(&pos, -INF, INF, 64), stand);
    EXPECT_EQ(qsearch(&pos, stand + 5, INF, 64), stand + 5);
    // qd exhausted: the stand-pat value, whatever the captures
    prepare("4k3/8/8/3p4/4P3/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(qsearch(&pos, -INF, INF, 0), evalnega(&pos));
}

TEST_F(Search, QuiescenceInCheck)
{
    // mated in the quiescence search at ply 3
    prepare("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    ply = 3;
    EXPECT_EQ(qsearch(&pos, -INF, INF, 60), 3 - INF);
    ply = 0;
    // in check and far ahead: no stand-pat cut-off, the evasions are searched
    prepare("4k3/8/8/8/8/8/4r3/Q3K3 w - - 0 1");  // white in check by the rook
    ASSERT_TRUE(imschach(&pos) != 0);
    uint64_t before = inc_totalmoves;
    int stand = evalnega(&pos);
    qsearch(&pos, -INF, stand - 100, 64);
    EXPECT_GT(inc_totalmoves, before);
}

TEST_F(Search, QuiescenceFailHighIsBetaPlusOne)
{
    // White wins the undefended queen: far above a beta just over the stand-pat value
    prepare("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    int stand = evalnega(&pos);
    int beta = stand + 50;
    EXPECT_EQ(qsearch(&pos, stand, beta, 64), beta + 1);
    // early in a search (fewer moves made than the node has captures) it raises alpha instead
    prepare("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    inc_totalmoves = 0;
    int v = qsearch(&pos, stand, beta, 64);
    EXPECT_GT(v, beta + 1);
}

TEST_F(Search, QuiescenceSkipsCapturesThatExposeTheKing)
{
    // The e-file knight is pinned; its only capture leaves the king in check and
    // is taken back without being counted.
    prepare("4r2k/8/8/3p4/8/4N3/8/4K3 w - - 0 1");
    MoveList caps;
    int n = makepseudocaptures(&pos, caps);
    ASSERT_EQ(n, 1);
    uint64_t before = inc_totalmoves;
    int stand = evalnega(&pos);
    EXPECT_EQ(qsearch(&pos, -INF, INF, 64), stand);
    EXPECT_EQ(inc_totalmoves, before);
}

TEST_F(Search, QuiescenceCountsOnlyTheLegalCaptures)
{
    // One ply of captures (the replies only stand pat), so the moves counted are
    // the captures found legal. White is not in check in any of these.
    struct Case {
        const char *fen;
        uint64_t legal;
    } cases[] = {
        {"4k3/8/8/b7/2p5/5p2/3N4/4K3 w - - 0 1", 0},   // knight pinned on a diagonal by a bishop
        {"4k3/8/8/q7/2p5/5p2/3N4/4K3 w - - 0 1", 0},   // ... by a queen
        {"4k3/8/8/r7/2p5/5p2/3N4/4K3 w - - 0 1", 2},   // a rook on that diagonal pins nothing
        {"4k3/8/8/b7/1Bp5/5p2/3N4/4K3 w - - 0 1", 3},  // the knight still shields the king
        {"4k3/4r3/8/8/8/2p1R3/8/4K3 w - - 0 1", 1},    // a pinned rook may take its pinner only
        {"4k3/8/8/q7/5p2/8/3B4/4K3 w - - 0 1", 1},     // a pinned bishop likewise
        {"3rk3/8/8/8/8/8/3n4/4K3 w - - 0 1", 0},       // the king may not take a defended knight
        {"4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", 1},        // ... but an undefended one
        {"4k3/8/8/8/8/8/3n3r/4K3 w - - 0 1", 0},       // ... nor one the rook guards along the rank
    };
    for (const Case &c : cases) {
        prepare(c.fen);
        ASSERT_EQ(imschach(&pos), 0) << c.fen;
        const uint64_t before = inc_totalmoves;
        qsearch(&pos, -INF, INF, 1);
        EXPECT_EQ(inc_totalmoves - before, c.legal) << c.fen;
    }
}

TEST_F(Search, FullWidthStopsPastPlySixtyThree)
{
    prepare("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    int stand = evalnega(&pos);
    ply = 64;
    uint64_t before = inc_totalmoves;
    EXPECT_EQ(alphabeta2(&pos, -INF, INF, 4, 1), stand);
    EXPECT_EQ(inc_totalmoves, before);
    EXPECT_EQ(ply, 64);
    ply = 63;
    alphabeta2(&pos, -INF, INF, 2, 0);  // the last ply of the tables is still searched
    EXPECT_GT(inc_totalmoves, before);
    EXPECT_EQ(ply, 63);
}

TEST_F(Search, SameSearchSameResult)
{
    const char *fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    load(&pos, fen);
    BenchResult a = bench_search(&pos, 4);
    Position copy = pos;
    BenchResult b = bench_search(&pos, 4);
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.score, b.score);
    EXPECT_STREQ(a.line, b.line);
    EXPECT_EQ(a.completed, 4);
    EXPECT_EQ(memcmp(&copy.squares, &pos.squares, sizeof pos.squares), 0);
    EXPECT_EQ(copy.hash_key, pos.hash_key);
    EXPECT_EQ(copy.stack_ply, pos.stack_ply);
    EXPECT_EQ(ply, 0);
}

TEST_F(Search, NoHeapWhileSearching)
{
    // the original search, and the one with a table (allocated before the search)
    for (int mb : {0, 1}) {
        SCOPED_TRACE(mb);
        ASSERT_EQ(hash_resize(mb), 1);
        load(&pos, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        long before = allocations;
        bench_search(&pos, mb ? 7 : 4);
        EXPECT_EQ(allocations, before);
    }
    hash_resize(0);
}

TEST_F(Search, StopUnwindsAndKeepsTheLastCompletedMove)
{
    load(&pos, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    BenchResult three = bench_search(&pos, 3);
    // the same search, told to stop at its first check in iteration 4
    static const char stop[] = "stop\n";
    load(&pos, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    Position copy = pos;
    bench_search(&pos, 3);
    input_from_memory(stop, strlen(stop));
    bkup = pv[0][0];
    ply = 0;
    search_depth = 4;
    checknodes = 10;
    root(&pos, -INF, INF, 4);
    EXPECT_EQ(exit_search, 1);
    pv[0][0] = bkup;
    char text[8];
    uci_move_text(pv[0][0], text);
    EXPECT_EQ(std::string(three.line).substr(0, 4), std::string(text).substr(0, 4));
    EXPECT_EQ(copy.hash_key, pos.hash_key);
    EXPECT_EQ(ply, 0);
}

}  // namespace
