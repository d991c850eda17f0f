// The transposition table and the search behind the Hash option, in-process:
// store and probe, mate distances through the table, keys, sizes, and what the
// search finds with a table.
#include <gtest/gtest.h>
#include <string.h>
#include <atomic>
#include <string>
#include <thread>
#include "eval/eval.h"
#include "io/io.h"
#include "uci/uci.h"
#include "search/search.h"
#include "support/support.h"

namespace {

const int MATE = 9999999;

struct Deep : ::testing::Test {
    Position pos;
    void SetUp() override
    {
        engine_setup();
        UCI_mode = 0;
        CONSOLE = 0;
        ply = 0;
        input_silent();
        hash_mb_limit = HASH_MAX_MB;
        ASSERT_EQ(hash_resize(1), 1);
        deep_new_game();
    }
    void TearDown() override
    {
        hash_resize(0);
        hash_mb_limit = HASH_MAX_MB;
        ply = 0;
        CONSOLE = 1;
        input_reset_for_tests();
    }
};

Move move_of(int from, int to, int kind = 0)
{
    Move m = {(int16_t)from, (int16_t)to, 0, 0, (int16_t)kind};
    return m;
}

// A probe that finds nothing, as a bool.
bool probe(uint64_t key, TableHit *h, int at_ply = 0) { return table_probe(key, at_ply, h) != 0; }

TEST_F(Deep, EntriesComeBackAsStored)
{
    const uint64_t key = 0x123456789abcdef0ull;
    TableHit e;
    EXPECT_FALSE(probe(key, &e));
    table_store(key, -37, 9, BOUND_UPPER, move_of(85, 65), 4);
    ASSERT_TRUE(probe(key, &e));
    EXPECT_EQ(e.score, -37);
    EXPECT_EQ(e.depth, 9);
    EXPECT_EQ(e.bound, BOUND_UPPER);
    EXPECT_EQ(e.from, 85);
    EXPECT_EQ(e.to, 65);
    EXPECT_EQ(e.kind, 0);
    // same index, another key: no entry
    EXPECT_FALSE(probe(key ^ 0xffffffff00000000ull, &e));
    EXPECT_FALSE(probe(key ^ 0x100000000ull, &e));

    // a shallower bound does not push out the deeper entry of the same position
    table_store(key, 500, 2, BOUND_LOWER, move_of(0, 0), 4);
    ASSERT_TRUE(probe(key, &e));
    EXPECT_EQ(e.depth, 9);
    EXPECT_EQ(e.score, -37);
    // a new result without a move keeps the old move for the order
    table_store(key, 12, 10, BOUND_EXACT, move_of(0, 0), 4);
    ASSERT_TRUE(probe(key, &e));
    EXPECT_EQ(e.score, 12);
    EXPECT_EQ(e.from, 85);

    hash_clear();
    EXPECT_FALSE(probe(key, &e));
}

// Every field keeps its whole range: the highest squares and kinds, negative
// depths of the quiescence search, mates either way.
TEST_F(Deep, EntriesKeepEveryFieldsRange)
{
    struct Case {
        int score, depth, bound, from, to, kind;
    };
    static const Case cases[] = {
        {MATE - 1, 100, BOUND_EXACT, 98, 21, 20},
        {-MATE + 1, -100, BOUND_LOWER, 21, 98, 17},
        {0, 0, BOUND_UPPER, 0, 0, 0},
        {-12345, 63, BOUND_EXACT, 31, 28, 7},
        {MATE_BOUND + 1, -1, BOUND_UPPER, 95, 97, 2},
    };
    uint64_t key = 5;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        key = key * 6364136223846793005ull + 1442695040888963407ull;
        table_store(key, c.score, c.depth, c.bound, move_of(c.from, c.to, c.kind), 0);
        TableHit e;
        ASSERT_TRUE(probe(key, &e));
        EXPECT_EQ(e.score, c.score);
        EXPECT_EQ(e.depth, c.depth);
        EXPECT_EQ(e.bound, c.bound);
        EXPECT_EQ(e.from, c.from);
        EXPECT_EQ(e.to, c.to);
        EXPECT_EQ(e.kind, c.kind);
    }
}

// Threads write the table at once: a reader sees a whole entry or none,
// never one thread's move with another's score. Two writers store, under the
// same key, entries whose every field says which writer it came from.
TEST_F(Deep, TornWritesReadAsMisses)
{
    const uint64_t key = 0xfeedfacecafebeefull;
    std::atomic<int> done{0};
    auto writer = [&](int w) {
        for (int i = 0; i < 200000; i++) {
            const int v = w ? 1111 : -2222;
            table_store(key, v, w ? 7 : 9, BOUND_EXACT, w ? move_of(31, 41) : move_of(85, 65), 0);
        }
        done++;
    };
    // an entry is whole when every field names the same writer
    auto whole = [](const TableHit &e) {
        const bool first = e.score == -2222;
        return (first || e.score == 1111) && e.depth == (first ? 9 : 7) && e.from == (first ? 85 : 31) &&
               e.to == (first ? 65 : 41);
    };
    std::thread a(writer, 0), b(writer, 1);
    int read = 0, torn = 0;
    while (done.load() < 2) {
        TableHit e;
        if (!probe(key, &e)) continue;
        read++;
        if (!whole(e)) torn++;
    }
    a.join();
    b.join();
    TableHit e;
    ASSERT_TRUE(probe(key, &e));  // once the writers are done, the last entry stands
    EXPECT_TRUE(whole(e));
    EXPECT_EQ(torn, 0) << "of " << read << " reads while both wrote";
}

// Mates are stored as distances from the node and read back from the root
// of whichever search finds the position again.
TEST_F(Deep, MateScoresCountFromTheNode)
{
    struct Case {
        int score, stored_at, stored, read_at, read;
    };
    static const Case cases[] = {
        {MATE - 7, 3, MATE - 4, 3, MATE - 7},      // mate in 7 plies from the root, 4 from the node
        {MATE - 7, 3, MATE - 4, 1, MATE - 5},      // the node two plies nearer the root
        {-MATE + 6, 2, -MATE + 4, 6, -MATE + 10},  // mated
        {250, 5, 250, 9, 250},                     // ordinary scores unchanged
        {-MATE_BOUND, 5, -MATE_BOUND, 9, -MATE_BOUND},
    };
    uint64_t key = 77;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        key = key * 6364136223846793005ull + 1442695040888963407ull;
        table_store(key, c.score, 5, BOUND_EXACT, move_of(0, 0), c.stored_at);
        TableHit e;
        ASSERT_TRUE(probe(key, &e, c.stored_at));
        EXPECT_EQ(e.score, c.score);  // read back at the ply it was stored from
        ASSERT_TRUE(probe(key, &e, c.read_at));
        EXPECT_EQ(e.score, c.read);
        EXPECT_EQ(score_to_table(c.score, c.stored_at), c.stored);
    }
}

TEST_F(Deep, KeysTellCastlingRightsApart)
{
    Position a, b;
    load(&a, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    load(&b, "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1");
    sethash(&a);
    sethash(&b);
    EXPECT_EQ(a.hash_key, b.hash_key);  // the position key leaves them out
    EXPECT_NE(table_key(&a), table_key(&b));
    load(&b, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    sethash(&b);
    EXPECT_EQ(table_key(&a), table_key(&b));
}

TEST_F(Deep, SizeRefusedKeepsTheTable)
{
    const uint64_t key = 99;
    table_store(key, 5, 3, BOUND_EXACT, move_of(0, 0), 0);
    const uint64_t entries = table_entries();
    EXPECT_EQ(entries, (1u << 20) / 16);
    struct Case {
        int mb, limit;
        const char *text;
    };
    static const Case cases[] = {
        {1025, HASH_MAX_MB, "info string Hash must be 0 to 1024 MB; the table stays at 1 MB\n"},
        {-1, HASH_MAX_MB, "info string Hash must be 0 to 1024 MB; the table stays at 1 MB\n"},
        {8, 4, "info string no memory for a Hash of 8 MB; the table stays at 1 MB\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mb);
        hash_mb_limit = c.limit;
        testing::internal::CaptureStdout();
        EXPECT_EQ(hash_resize(c.mb), 0);
        fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
        EXPECT_EQ(hash_mb, 1);
        EXPECT_EQ(table_entries(), entries);
        TableHit e;
        EXPECT_TRUE(probe(key, &e));
    }
    hash_mb_limit = HASH_MAX_MB;
    ASSERT_EQ(hash_resize(2), 1);
    EXPECT_EQ(table_entries(), 2 * entries);
    TableHit e;
    EXPECT_FALSE(probe(key, &e));  // a new table starts empty
    ASSERT_EQ(hash_resize(0), 1);
    EXPECT_EQ(table_entries(), 0u);
    EXPECT_FALSE(probe(key, &e));
}

// What the search with a table must find: mates at their true distance, also
// when the second search reads them from the table, and the only good move.
TEST_F(Deep, FindsMatesAndWinsAtTheirDistance)
{
    struct Case {
        const char *fen;
        int depth;
        int score;
        const char *move;
    };
    static const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 4, MATE - 1, "d1d8"},  // back rank
        {"7k/8/6KQ/8/8/8/8/8 b - - 0 1", 3, -MATE + 2, nullptr},         // mated next move
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 4, MATE - 1, "h5f7"},
        {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", 6, MATE - 3, "a1a6"},  // mate in 2
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", 5, MATE - 1, nullptr},    // mate, not stalemate
        {"7k/8/8/8/8/8/8/R5K1 w - - 100 80", 6, 0, nullptr},         // fifty moves: every child a draw
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        hash_clear();
        deep_new_game();
        for (int pass = 0; pass < 2; pass++) {  // the second pass finds the first one's entries
            SCOPED_TRACE(pass);
            load(&pos, c.fen);
            BenchResult r = bench_search(&pos, c.depth);
            EXPECT_EQ(r.completed, c.depth);
            EXPECT_EQ(r.score, c.score);
            if (c.move) {
                EXPECT_EQ(std::string(r.line).substr(0, 4), c.move) << r.line;
            }
        }
    }
}

// The search with a table and the original one after it: a table that was
// there once changes nothing in the original search.
TEST_F(Deep, OriginalSearchUnchangedByATable)
{
    const char *fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    ASSERT_EQ(hash_resize(0), 1);
    load(&pos, fen);
    BenchResult before = bench_search(&pos, 4);
    ASSERT_EQ(hash_resize(1), 1);
    load(&pos, fen);
    BenchResult deep = bench_search(&pos, 6);
    EXPECT_EQ(deep.completed, 6);
    ASSERT_EQ(hash_resize(0), 1);
    load(&pos, fen);
    BenchResult after = bench_search(&pos, 4);
    EXPECT_EQ(after.nodes, before.nodes);
    EXPECT_STREQ(after.line, before.line);
    EXPECT_EQ(after.score, before.score);
}

// The same search twice from an empty table gives the same tree; with the
// table kept, the second needs fewer nodes.
TEST_F(Deep, ClearedTableRepeatsTheSearch)
{
    const char *fen = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9";
    load(&pos, fen);
    BenchResult first = bench_search(&pos, 8);
    load(&pos, fen);
    BenchResult warm = bench_search(&pos, 8);
    EXPECT_LT(warm.nodes, first.nodes);
    hash_clear();
    deep_new_game();
    load(&pos, fen);
    BenchResult again = bench_search(&pos, 8);
    EXPECT_EQ(again.nodes, first.nodes);
    EXPECT_STREQ(again.line, first.line);
}

// Lone searches (self-play) on several threads at once, beside a search with
// the shared table on this thread: each lone search gives what it gives
// alone, and the shared search gives what it gives alone, so neither reads
// the other's table, stop or node limit.
TEST_F(Deep, LoneSearchesRunApartFromEachOtherAndTheSharedSearch)
{
    static const char *const fens[] = {
        "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    };
    enum { N = sizeof fens / sizeof fens[0], THREADS = 4 };
    Position start[N];
    for (int i = 0; i < N; i++) load(&start[i], fens[i]);
    // each thread searches every position in turn, a new game each time
    auto run = [&](LoneSearch *s, LoneResult *out) {
        for (int i = 0; i < N; i++) {
            lone_new_game(s);
            Position p = start[i];
            out[i] = lone_search(s, &p, 3000, 9000);
        }
    };
    LoneSearch *s[THREADS];
    for (int k = 0; k < THREADS; k++) ASSERT_NE(s[k] = lone_make(1), nullptr);
    LoneResult alone[N], together[THREADS][N];
    run(s[0], alone);
    load(&pos, fens[0]);
    const BenchResult shared_alone = bench_search(&pos, 9);

    // loaded before the threads start: loading rebuilds tables every search reads
    load(&pos, fens[0]);
    std::thread threads[THREADS];
    for (int k = 0; k < THREADS; k++) threads[k] = std::thread(run, s[k], together[k]);
    hash_clear();
    deep_new_game();
    const BenchResult shared = bench_search(&pos, 9);
    for (int k = 0; k < THREADS; k++) threads[k].join();

    EXPECT_EQ(shared.nodes, shared_alone.nodes);
    EXPECT_STREQ(shared.line, shared_alone.line);
    for (int i = 0; i < N; i++) {
        SCOPED_TRACE(fens[i]);
        EXPECT_GT(alone[i].depth, 0);
        EXPECT_NE(alone[i].best.from, 0);
        for (int k = 0; k < THREADS; k++) {
            EXPECT_EQ(together[k][i].nodes, alone[i].nodes);
            EXPECT_EQ(together[k][i].score, alone[i].score);
            EXPECT_EQ(together[k][i].depth, alone[i].depth);
            EXPECT_TRUE(move_equal(together[k][i].best, alone[i].best));
        }
    }
    for (int k = 0; k < THREADS; k++) lone_free(s[k]);
}

// A lone search ends at the first iteration past its soft count, and its hard
// cap cuts an iteration off at exactly that many nodes, keeping the last
// completed iteration's move; even a tiny cap leaves the first iteration whole.
TEST_F(Deep, LoneSearchKeepsItsNodeLimits)
{
    LoneSearch *s = lone_make(1);
    ASSERT_NE(s, nullptr);
    load(&pos, "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9");
    lone_new_game(s);
    const LoneResult soft = lone_search(s, &pos, 5000, 1000000);
    EXPECT_GE(soft.nodes, 5000u);
    lone_new_game(s);
    const LoneResult shorter = lone_search(s, &pos, 1, 1000000);
    EXPECT_EQ(shorter.depth, 1);
    lone_new_game(s);
    const LoneResult capped = lone_search(s, &pos, 1000000, 4321);
    EXPECT_EQ(capped.nodes, 4321u);
    EXPECT_GT(capped.depth, 1);
    EXPECT_NE(capped.best.from, 0);
    lone_new_game(s);
    const LoneResult tiny = lone_search(s, &pos, 1000000, 1);
    EXPECT_EQ(tiny.depth, 1);
    EXPECT_NE(tiny.best.from, 0);
    // the same search again from a new game: the same answer
    lone_new_game(s);
    const LoneResult again = lone_search(s, &pos, 5000, 1000000);
    EXPECT_EQ(again.nodes, soft.nodes);
    EXPECT_EQ(again.score, soft.score);
    EXPECT_TRUE(move_equal(again.best, soft.best));
    lone_free(s);
}

}  // namespace
