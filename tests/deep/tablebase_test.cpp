// The search with the table and the tablebases (tests/data/syzygy): the root
// keeps the tables' best result, a won ending is mated within the fifty-move
// rule and a drawn one held at a fixed node count a move, the probes inside
// the search obey their options and count over threads, and Hash 0 never
// probes.
#include <gtest/gtest.h>
#include <string.h>
#include <set>
#include <string>
#include "io/io.h"
#include "search/search.h"
#include "support/support.h"
#include "syzygy/syzygy.h"
#include "uci/uci.h"

namespace {

const int MATE = 9999999;
const char *const KBN = "8/8/8/8/8/2k5/8/KBN5 w - - 0 1";  // a win 58 plies from mate (fathom)

struct DeepTablebase : ::testing::Test {
    void SetUp() override
    {
        engine_setup();
        if (!syzygy_supported()) GTEST_SKIP() << "built without libfathom-dev, or libfathom1 missing";
        UCI_mode = 0;
        CONSOLE = 0;
        ply = 0;
        input_silent();  // an ended input would stop every search at its first poll
        ASSERT_EQ(hash_resize(16), 1);
        deep_new_game();
        stdout_of([] { syzygy_set_path(VEMO_DATA_DIR "/syzygy"); });
        ASSERT_EQ(syzygy_largest, 4);
    }
    void TearDown() override
    {
        reset_syzygy_globals();
        deep_set_threads(1);
        deep_multipv = 1;
        hash_resize(0);
        ply = 0;
        CONSOLE = 1;
        input_reset_for_tests();
    }
};

struct Answer {
    std::string move;
    int score;
    uint64_t tb_hits;
};

// A "go" line searched on p, as the front end runs it; nothing is played.
Answer go(Position *p, const char *line)
{
    snprintf(uci_line, sizeof uci_line, "%s\n", line);
    uci_line_len = (int)strlen(uci_line);
    read_param_words(1);
    static MoveList moves;
    go_search(p, moves, nullptr);
    char text[8];
    uci_move_text(pv[0][0], text);
    return {text, alpha_value, deep_tb_hits};
}

bool is_tb_win(int v) { return v > MATE_BOUND || (v <= TB_WIN_SCORE && v > TB_WIN_SCORE - MAX_PLY); }

// The tables' result for the side to move: 1 win, 0 draw, -1 loss (the
// fifty-move count and the rule counted), from its moves' ranks.
int tables_say(Position *p)
{
    Move moves[256];
    int rank[256];
    const int n = makemovelist(p, moves);
    if (n == 0) return imschach(p) ? -1 : 0;
    EXPECT_GE(syzygy_rank_root(p, moves, n, 0, rank, nullptr), 1);
    int best = rank[0];
    for (int i = 1; i < n; i++)
        if (rank[i] > best) best = rank[i];
    return best >= syzygy_win_rank() ? 1 : best <= -syzygy_win_rank() ? -1 : 0;
}

// The moves that keep the best result, as `fathom` lists them; the score the
// result must be reported with.
TEST_F(DeepTablebase, RootKeepsTheBestResult)
{
    struct Case {
        const char *fen;
        int rule50;
        std::set<std::string> moves;  // empty: any
        int result;                   // 1 win, 0 draw
    };
    const Case cases[] = {
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 1, {"e6d6", "e6f6"}, 1},
        {"8/8/k7/8/1K6/2P5/8/8 b - - 0 1", 1, {"a6b6"}, 0},
        {"8/P7/2k5/8/8/8/8/5K2 b - - 0 1", 1, {"c6b7"}, 0},
        {"k7/2P3K1/8/8/8/8/8/8 b - - 0 1", 1, {"a8b7"}, 0},
        // the win must come within the fifty moves
        {"8/8/8/8/8/2k5/8/KBN5 w - - 40 1", 1, {"a1a2", "b1d3", "b1f5", "b1g6", "b1h7", "c1e2", "c1d3"}, 1},
        // too late: a draw, unless the rule is off
        {"8/8/8/8/8/2k5/8/KBN5 w - - 50 1", 1, {}, 0},
        {"8/8/8/8/8/2k5/8/KBN5 w - - 50 1",
         0,
         {"a1a2", "b1a2", "b1d3", "b1e4", "b1f5", "b1g6", "b1h7", "c1a2", "c1e2", "c1d3"},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.rule50 ? "" : ", fifty-move rule off"));
        syzygy_rule50 = c.rule50;
        hash_clear();
        Position p;
        load(&p, c.fen);
        const Answer a = go(&p, "go depth 6");
        if (!c.moves.empty()) {
            EXPECT_EQ(c.moves.count(a.move), 1u) << a.move;
        }
        if (c.result == 1) {
            EXPECT_TRUE(is_tb_win(a.score)) << a.score;
        } else {
            EXPECT_EQ(a.score, 0);
        }
        EXPECT_GT(a.tb_hits, 0u);  // the root's moves were ranked
    }
}

TEST_F(DeepTablebase, SearchmovesMultiPvAndMateStillWork)
{
    Position p;
    load(&p, KBN);
    // among the moves named the tables keep the winning one; among drawing
    // ones every one, and the result is a draw
    EXPECT_EQ(go(&p, "go depth 6 searchmoves b1c2 c1b3 c1e2").move, "c1e2");
    const Answer d = go(&p, "go depth 6 searchmoves b1c2 c1b3");
    EXPECT_TRUE(d.move == "b1c2" || d.move == "c1b3") << d.move;
    EXPECT_EQ(d.score, 0);
    // several lines: all of them winning moves
    deep_multipv = 3;
    const Answer m = go(&p, "go depth 6");
    EXPECT_TRUE(is_tb_win(m.score));
    deep_multipv = 1;
    // a mate the search finds is reported as the mate
    load(&p, "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1");
    const Answer mate = go(&p, "go mate 1");
    EXPECT_EQ(mate.move, "c1c8");
    EXPECT_EQ(mate.score, MATE - 1);
}

// Both sides played by the engine at a fixed node count a move: the long
// bishop-and-knight mates end in mate before the fifty-move rule, one of
// them starting 40 plies into the count, and as fast as the tables allow
// (their DTZ, from `fathom`, and a ply of slack), not at the last moment.
TEST_F(DeepTablebase, WonEndingsAreMatedWithinTheFiftyMoves)
{
    struct Case {
        const char *fen;
        int dtz;
    };
    static const Case cases[] = {{"K1B5/2k5/8/8/8/8/8/1N6 w - - 0 1", 62},
                                 {"N6k/8/8/7B/8/8/8/K7 w - - 0 1", 60},
                                 {"8/8/8/8/8/2k5/8/KBN5 w - - 40 1", 58}};
    for (const Case &c : cases) {
        const char *fen = c.fen;
        SCOPED_TRACE(fen);
        hash_clear();
        deep_new_game();
        Position p;
        load(&p, fen);
        Move list[256];
        int plies = 0;
        while (makemovelist(&p, list) > 0 && p.fifty <= 100 && plies < 120) {
            go(&p, "go nodes 20000");
            domove(pv[0][0], &p);
            plies++;
        }
        EXPECT_EQ(makemovelist(&p, list), 0) << "no mate after " << plies << " plies";
        EXPECT_TRUE(imschach(&p));
        EXPECT_LE(p.fifty, 100);
        EXPECT_LE(plies, c.dtz + 1);
    }
}

// The defending side never lets a drawn pawn ending become lost.
TEST_F(DeepTablebase, DrawnEndingsAreHeld)
{
    for (const char *fen : {"8/8/k7/8/1K6/2P5/8/8 b - - 0 1", "8/P7/2k5/8/8/8/8/5K2 b - - 0 1"}) {
        SCOPED_TRACE(fen);
        hash_clear();
        deep_new_game();
        Position p;
        load(&p, fen);
        Move list[256];
        for (int plies = 0; plies < 40 && makemovelist(&p, list) > 0; plies++) {
            const bool defender = p.color == -1;
            go(&p, "go nodes 5000");
            domove(pv[0][0], &p);
            if (defender) {
                EXPECT_LE(tables_say(&p), 0) << "lost at ply " << plies;
            }
        }
    }
}

// A root of five pieces reaches the tables through captures: the search
// probes them (on every thread, the counts summed) and finds a won line,
// unless the options keep it from probing.
TEST_F(DeepTablebase, SearchProbesWhereTheOptionsAllow)
{
    const char *fen = "8/8/8/8/8/2k5/p7/KBN5 w - - 0 1";
    Position p;
    load(&p, fen);
    const Answer one = go(&p, "go depth 10");
    EXPECT_GT(one.tb_hits, 0u);
    EXPECT_TRUE(is_tb_win(one.score)) << one.score;
    ASSERT_EQ(deep_set_threads(3), 1);
    hash_clear();
    load(&p, fen);
    const Answer three = go(&p, "go depth 10");
    EXPECT_GT(three.tb_hits, 0u);
    EXPECT_TRUE(is_tb_win(three.score)) << three.score;
    ASSERT_EQ(deep_set_threads(1), 1);

    // four pieces are the largest tables: probed only from the probe depth
    // on, and not at all above the limit; without them the search does not
    // see the win
    for (int option : {0, 1}) {
        SCOPED_TRACE(option ? "SyzygyProbeLimit 3" : "SyzygyProbeDepth 100");
        syzygy_probe_depth = option ? 1 : 100;
        syzygy_probe_limit = option ? 3 : 7;
        hash_clear();
        load(&p, fen);
        EXPECT_FALSE(is_tb_win(go(&p, "go depth 10").score));
    }
    syzygy_probe_depth = 1;
    syzygy_probe_limit = 0;
    hash_clear();
    load(&p, fen);
    EXPECT_EQ(go(&p, "go depth 10").tb_hits, 0u);
}

// The original search and the one with an empty path are the searches they were.
TEST_F(DeepTablebase, NoProbesWithHashZeroOrAnEmptyPath)
{
    for (int mb : {0, 16}) {
        SCOPED_TRACE(mb);
        ASSERT_EQ(hash_resize(mb), 1);
        Position p;
        stdout_of([] { syzygy_set_path(VEMO_DATA_DIR "/syzygy"); });
        hash_clear();
        deep_new_game();
        load(&p, KBN);
        const BenchResult with = bench_search(&p, 6);
        stdout_of([] { syzygy_set_path(""); });
        hash_clear();
        deep_new_game();
        load(&p, KBN);
        const BenchResult without = bench_search(&p, 6);
        if (mb == 0) {
            EXPECT_EQ(with.nodes, without.nodes);
            EXPECT_STREQ(with.line, without.line);
            EXPECT_EQ(with.score, without.score);
        } else {
            EXPECT_EQ(with.score, TB_WIN_SCORE);
            EXPECT_NE(without.score, TB_WIN_SCORE);
        }
    }
}

}  // namespace
