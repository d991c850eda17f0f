// tests/verify/perft_suite_test.cpp: the perft suites of tests/data through the
// engine's own counting functions, as the console's "perft" runs them.
#include <gtest/gtest.h>
#include <string>
#include "support/support.h"
#include "verify/verify.h"

// The count at depth k, as "perft k" computes it.
static uint64_t perft_count(Position *p, int k)
{
    nodes = lower = upper = 0;
    if (k == 1) return (uint64_t)perft_total(p, 1);
    bench(p, k - 1);
    return upper - lower;
}

// Checks every line of a suite up to the depth whose expected count stays
// below `budget` leaves (all listed depths when budget is 0).
static void check_suite(const char *file, int chess960, uint64_t budget)
{
    engine_setup();
    std::map<int, SuiteLine> suite = read_suite(std::string(VEMO_DATA_DIR) + "/" + file);
    ASSERT_FALSE(suite.empty());
    static Position pos;
    for (const auto &entry : suite) {
        const SuiteLine &line = entry.second;
        SCOPED_TRACE(std::string(file) + " line " + std::to_string(entry.first) + ": " + line.fen);
        UCI_Chess960 = chess960;
        load(&pos, line.fen.c_str());
        for (int k = 1; k <= line.depths; k++) {
            if (budget && k > 1 && line.expected[k] > budget) break;
            EXPECT_EQ(perft_count(&pos, k), line.expected[k]) << "depth " << k;
        }
        EXPECT_EQ(pos.stack_ply, 0);
    }
    UCI_Chess960 = 0;
}

// The leaf counters as a processor without the popcnt instruction runs them,
// for the life of one test.
struct PortableCounters {
    PortableCounters() { use_portable_counters(true); }
    ~PortableCounters() { use_portable_counters(false); }
};

TEST(PerftSuite, StandardLinesAtShallowDepths) { check_suite("standard.epd", 0, 200000); }
TEST(PerftSuite, Chess960LinesAtShallowDepths) { check_suite("chess960.epd", 1, 200000); }
TEST(PerftSuite, BothSuitesAtShallowDepthsWithoutPopcnt)
{
    PortableCounters portable;
    check_suite("standard.epd", 0, 200000);
    check_suite("chess960.epd", 1, 200000);
}

// The whole suites (about 113 million leaves): run by `make perft-deep`.
TEST(PerftDeep, DISABLED_StandardSuite) { check_suite("standard.epd", 0, 0); }
TEST(PerftDeep, DISABLED_Chess960Suite) { check_suite("chess960.epd", 1, 0); }
TEST(PerftDeep, DISABLED_BothSuitesWithoutPopcnt)
{
    PortableCounters portable;
    check_suite("standard.epd", 0, 0);
    check_suite("chess960.epd", 1, 0);
}
