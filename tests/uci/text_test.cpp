// The log's board dump and move texts, and the limits that "go" reads from its
// line, checked in-process.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include "io/io.h"
#include "search/search.h"
#include "support/support.h"
#include "uci/uci.h"

namespace {

// Everything a function wrote into a temporary file.
template <class F> std::string file_text(F write)
{
    FILE *f = tmpfile();
    write(f);
    fflush(f);
    rewind(f);
    std::string s = read_stream(f);
    fclose(f);
    return s;
}

TEST(LogText, SquaresAndPromotionLetters)
{
    EXPECT_EQ(file_text([](FILE *f) {
                  translate_file(21, f);
                  translate_file(65, f);
                  translate_file(98, f);
              }),
              "a8e4h1");
    // off-board numbers write only what they determine: nothing for 0, a letter alone for 101
    EXPECT_EQ(file_text([](FILE *f) {
                  translate_file(0, f);
                  translate_file(20, f);
                  translate_file(101, f);
              }),
              "a");
    EXPECT_EQ(file_text([](FILE *f) {
                  for (int kind : {7, 8, 9, 10, 17, 18, 19, 20, 0, 2, 6, 11}) promotion_file(kind, f);
              }),
              "qrbnqrbn");
}

TEST(LogText, Translate2KeepsWhatTheNumberDoesNotDetermine)
{
    EXPECT_STREQ(translate2(65), "e4");
    EXPECT_STREQ(translate2(0), "e4");
    EXPECT_STREQ(translate2(101), "a4");
    EXPECT_STREQ(translate2(98), "h1");
    char *a = translate2(21);
    EXPECT_EQ(a, translate2(28));  // one shared buffer
    EXPECT_STREQ(a, "h8");
}

TEST(LogText, BoardDumpOfTheStartPosition)
{
    Position p;
    load(&p, start_fen);
    std::string expected = "\n\n8   {r}{n}{b}{q}{k}{b}{n}{r}\n\n7   {p}{p}{p}{p}{p}{p}{p}{p}";
    for (int rank = 6; rank >= 3; rank--)
        expected += "\n\n" + std::to_string(rank) + "    .  .  .  .  .  .  .  . ";
    expected +=
        "\n\n2   [P][P][P][P][P][P][P][P]\n\n1   [R][N][B][Q][K][B][N][R]"
        "\n\n     a  b  c  d  e  f  g  h \n\n";
    EXPECT_EQ(file_text([&](FILE *f) { ausgabe_file(p, f); }), expected);
}

TEST(GoText, MateCounts)
{
    struct {
        int score, n;
    } cases[] = {
        {9999998, 1},                  // mate in one: one ply
        {9999996, 2},                  // three plies
        {9999936, 32}, {-9999997, 1},  // mated on the opponent's next move
        {-9999995, 2}, {-9999937, 31},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(mate_count(c.score), c.n);
    }
}

// Puts a "go" line into the front end's line buffer as the read loop does,
// over whatever an earlier line left there.
int limits(const char *line, int color)
{
    size_t n = strlen(line);
    memcpy(uci_line, line, n + 1);
    uci_line_len = (int)n;
    read_param_words(1);
    return go_limits(color);
}

TEST(GoLimits, BudgetDepthAndPlayFlag)
{
    struct Case {
        const char *line;
        int color;
        int64_t budget;
        int s_depth, m_depth, no_play;
    };
    const Case cases[] = {
        {"go\n", 1, 6000, 64, 1, 0},
        {"go infinite\n", 1, 99999999, 64, 1, 1},
        {"go movetime 1000\n", 1, 1000, 64, 1, 0},
        // think no time: one iteration, whatever the clock would grant
        {"go movetime 0\n", 1, 99999999, 1, 1, 0},
        {"go movetime -5\n", 1, 99999999, 1, 1, 0},
        {"go depth 0\n", 1, 99999999, 1, 1, 0},
        {"go movetime x\n", 1, 6000, 64, 1, 0},
        {"go depth 3\n", 1, 99999999, 3, 1, 0},
        {"go depth 200\n", 1, 99999999, 64, 1, 0},  // capped: the per-ply tables end at 64
        {"go depth 99999999999\n", -1, 99999999, 64, 1, 0},
        {"go mate 2\n", 1, 99999999, 3, 3, 1},              // the iteration for two moves is the last
        {"go mate 33\n", 1, 99999999, 64, 65, 1},           // beyond S_DEPTH: no iteration
        {"go mate 2000000000\n", 1, 99999999, 64, 129, 1},  // no overflow of 2N - 1
        {"go wtime 900 btime 900\n", 1, 30, 64, 1, 0},
        {"go wtime 900 btime 900\n", -1, 30, 64, 1, 0},
        {"go wtime 900 btime 900 winc 100 binc 100\n", -1, 122, 64, 1, 0},
        {"go wtime 800 winc 100\n", 1, 120, 64, 1, 0},
        {"go wtime 0 btime 900\n", 1, 1, 64, 1, 0},  // a zero clock without increment: the smallest budget
        {"go wtime 0 btime 900\n", -1, 30, 64, 1, 0},
        {"go movetime 500 wtime 600\n", 1, 20, 64, 1, 0},  // the clock share replaces the movetime
        {"go depth 5 wtime 3000\n", 1, 100, 5, 1, 0},
        {"go ponder wtime 30000 btime 30000\n", 1, 1000, 64, 1, 0},
        {"go wtime 30000 btime 30000 movestogo 12\n", -1, 1000, 64, 1, 0},
        {"go wtime 30000 btime 30000", -1, 1000, 64, 1, 0},  // no newline at the end of input
        // flag fallen, garbage, too short for a share: the smallest budget, never the default
        {"go wtime -100 btime -100\n", 1, 1, 64, 1, 0},
        {"go wtime -100 btime -100\n", -1, 1, 64, 1, 0},
        {"go wtime 12a4 btime 5000\n", 1, 1, 64, 1, 0},
        {"go wtime 5000 winc -20\n", 1, 1, 64, 1, 0},
        {"go wtime 20 btime 20\n", 1, 1, 64, 1, 0},
        // too many digits for 32 bits saturate
        {"go wtime 99999999999999999999 btime 5\n", 1, INT32_MAX / 30, 64, 1, 0},
        {"go wtime 99999999999999999999 winc 99999999999999999999\n", 1, INT32_MAX / 2, 64, 1, 0},
        // an increment larger than the clock: at most half of the clock
        {"go wtime 1000 winc 2000\n", 1, 500, 64, 1, 0},
        {"go wtime 3000 btime 1500 winc 1000 binc 1000\n", -1, 750, 64, 1, 0},
        {"go wtime 3000 btime 1500 winc 1000 binc 1000\n", 1, 1075, 64, 1, 0},
        {"go wtime 1000\r\n", 1, 33, 64, 1, 0},  // a host ending lines with CR LF
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.color == 1 ? " (white)" : " (black)"));
        int no_play = limits(c.line, c.color);
        EXPECT_EQ(calctime, c.budget);
        EXPECT_EQ(S_DEPTH, c.s_depth);
        EXPECT_EQ(M_DEPTH, c.m_depth);
        EXPECT_EQ(no_play, c.no_play);
        EXPECT_EQ(bkup_time, (uint64_t)c.budget * 7 / 10);
    }
}

// "ponder" and "nodes N" count wherever they stand in the line.
TEST(GoLimits, PonderAndNodes)
{
    struct Case {
        const char *line;
        int ponder;
        uint64_t nodes;
        int64_t budget;
    };
    const Case cases[] = {
        {"go ponder wtime 30000 btime 30000\n", 1, 0, 1000},
        {"go wtime 30000 btime 30000 ponder\n", 1, 0, 1000},
        {"go ponderhit\n", 0, 0, 6000},
        {"go nodes 5000\n", 0, 5000, 99999999},      // the nodes alone limit the search
        {"go wtime 3000 nodes 100\n", 0, 100, 100},  // with a clock the share limits it too
        {"go movetime 500 nodes 100\n", 0, 100, 500},
        {"go depth 4 nodes 100\n", 0, 100, 99999999},
        {"go nodes 0\n", 0, 0, 99999999},  // one iteration
        {"go nodes -7\n", 0, 0, 99999999},
        {"go nodes\n", 0, 0, 6000},
        {"go nodes 99999999999\n", 0, 2147483647, 99999999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        limits(c.line, 1);
        EXPECT_EQ(go_ponder, c.ponder);
        EXPECT_EQ(search_node_limit, c.nodes);
        EXPECT_EQ(calctime, c.budget);
    }
    search_node_limit = 0;
}

TEST(GoLimits, ClockFieldsAreReadOnlyInsideTheLine)
{
    limits("go wtime 90000 btime 90000 winc 1000 binc 1000\n", 1);
    EXPECT_EQ(calctime, 3250);
    // "go" alone over the remains of the longer line
    memcpy(uci_line, "go\n", 3);
    uci_line_len = 3;
    read_param_words(1);
    go_limits(1);
    EXPECT_EQ(calctime, 6000);
    EXPECT_EQ(w_time, 0);
    EXPECT_EQ(w_inc, 0);
    // every word of the line is read, however far it stands (an infinite
    // search keeps its budget whatever the clock says)
    std::string line = "go infinite" + std::string(120, ' ') + "wtime 900\n";
    EXPECT_EQ(limits(line.c_str(), 1), 1);
    EXPECT_EQ(calctime, 99999999);
    line = "go" + std::string(130, ' ') + "wtime 900\n";
    limits(line.c_str(), 1);
    EXPECT_EQ(calctime, 30);
}

TEST(GoLimits, ParameterWordsNeverKeepAnEarlierCommandsWords)
{
    limits("go movetime 700 wtime 1 btime 2 winc 3\n", 1);
    EXPECT_STREQ(uci_param[4], "btime");
    limits("go\n", 1);
    for (int i = 0; i < 5; i++) EXPECT_STREQ(uci_param[i], "") << i;
    // a word longer than its buffer is cut to 31 characters
    limits(("go " + std::string(40, 'x') + " 5\n").c_str(), 1);
    EXPECT_EQ(std::string(uci_param[0]), std::string(31, 'x'));
    EXPECT_STREQ(uci_param[1], "5");
}

// The two limits of a move from the clock: a table of host clocks, with the
// bounds each must keep. The soft limit is the target, the hard one is never
// passed and never more than the clock minus the overhead (an empty clock
// lives on the increment).
TEST(GoLimits, SoftAndHardLimitsFromTheClock)
{
    struct Case {
        int64_t clock, inc;
        int movestogo, overhead;
        uint64_t soft_min, soft_max, hard_min, hard_max;
    };
    const Case cases[] = {
        {0, 100, 0, 30, 1, 70, 1, 70},                  // increment only: within the increment minus the overhead
        {50, 100, 0, 30, 1, 20, 1, 20},                 // nearly spent: before the clock runs out
        {100, 0, 0, 30, 1, 10, 1, 70},                  // room for one iteration, however small the share
        {20, 0, 0, 30, 1, 1, 1, 1},                     // less than the overhead, nothing to live on
        {0, 0, 0, 30, 1, 1, 1, 1},                      // an empty clock without increment
        {-500, -20, 0, 30, 1, 1, 1, 1},                 // a fallen flag
        {60000, 0, 2, 30, 10000, 30000, 10000, 30000},  // two moves to go: a share of them
        {5000, 0, 1, 30, 2000, 4970, 2000, 4970},       // the last move of the period may use most of it
        {300000, 0, 40, 30, 5000, 10000, 5000, 40000},  // forty moves in five minutes
        {10000, 100, 0, 30, 200, 600, 600, 2500},       // 10 s + 0.1 s
        {10000, 100, 0, 5000, 1, 300, 1, 5000},         // a large overhead is never counted as the engine's
        {10000, 0, 0, 0, 200, 400, 600, 2000},          // no overhead
        {INT32_MAX, INT32_MAX, 0, 30, 1, (uint64_t)INT32_MAX, 1, (uint64_t)INT32_MAX},  // no overflow
        {1000, 10, 0, 30, 20, 40, 60, 160},  // 1 s + 0.01 s: the increment pays less than the overhead
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.clock) + " + " + std::to_string(c.inc) + ", movestogo " +
                     std::to_string(c.movestogo) + ", overhead " + std::to_string(c.overhead));
        ClockLimits l = clock_limits(c.clock, c.inc, c.movestogo, c.overhead);
        EXPECT_GE(l.soft, c.soft_min);
        EXPECT_LE(l.soft, c.soft_max);
        EXPECT_GE(l.hard, c.hard_min);
        EXPECT_LE(l.hard, c.hard_max);
        EXPECT_LE(l.soft, l.hard);
        EXPECT_LE(l.hard, l.soft * 4 < 50 ? 50 : l.soft * 4);  // a few soft limits at most
    }
}

// What "go" leaves for the search: the two limits, the budget the original
// search starts from (calctime) and the budget granted on "ponderhit".
TEST(GoLimits, TheGoLineSetsTheLimitsForBothSearches)
{
    struct Case {
        const char *line;
        int hash;
        uint64_t soft_max, hard_min, hard_max;
        int64_t budget_max;
    };
    const Case cases[] = {
        {"go wtime 0 btime 0 winc 100 binc 100\n", 0, 70, 1, 70, 70},
        {"go wtime 0 btime 0 winc 100 binc 100\n", 16, 70, 1, 70, 70},
        {"go wtime 50 btime 50 winc 100 binc 100\n", 0, 20, 1, 20, 20},
        {"go wtime 100 btime 100\n", 0, 10, 1, 70, 3},  // the first iteration may run to the hard limit
        {"go btime 60000 wtime 60000 movestogo 2\n", 16, 30000, 10000, 30000, 30000},
        {"go wtime 2000 btime 2000 winc 20000\n", 0, 1970, 1, 1970, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line + std::string(" Hash ") + std::to_string(c.hash));
        hash_mb = c.hash;  // go_limits only reads it
        limits(c.line, 1);
        hash_mb = 0;
        EXPECT_LE(search_soft_ms, c.soft_max);
        EXPECT_GE(search_hard_ms, c.hard_min);
        EXPECT_LE(search_hard_ms, c.hard_max);
        EXPECT_LE(search_soft_ms, search_hard_ms);
        EXPECT_LE(calctime, c.budget_max);
        EXPECT_LE((uint64_t)calctime, search_hard_ms);
        // the table's search runs to the hard limit, also after "ponderhit"
        if (c.hash > 0) {
            EXPECT_EQ((uint64_t)calctime, search_hard_ms);
            EXPECT_EQ(bkup_time, search_hard_ms);
        } else {
            EXPECT_EQ(bkup_time, (uint64_t)calctime * 7 / 10);
        }
    }
    // movetime is the time, to the millisecond; the searches with no time limit get the infinite budget
    struct Fixed {
        const char *line;
        uint64_t both;
    };
    const Fixed fixed[] = {
        {"go movetime 1000\n", 1000},
        {"go depth 5\n", 99999999},
        {"go nodes 5000\n", 99999999},
        {"go mate 3\n", 99999999},
        {"go infinite\n", 99999999},
        {"go infinite wtime 1000\n", 99999999},
        {"go\n", 6000},
        {"go ponder\n", 6000},
    };
    for (const Fixed &f : fixed) {
        SCOPED_TRACE(f.line);
        limits(f.line, 1);
        EXPECT_EQ(search_soft_ms, f.both);
        EXPECT_EQ(search_hard_ms, f.both);
        EXPECT_EQ((uint64_t)calctime, f.both);
    }
}

// Move Overhead: the time the engine never counts as its own.
TEST(GoLimits, MoveOverheadComesOffTheClock)
{
    for (int overhead : {0, 30, 500, 5000}) {
        SCOPED_TRACE(overhead);
        move_overhead = overhead;
        limits("go wtime 3000 btime 3000\n", 1);
        EXPECT_LE(search_hard_ms, (uint64_t)(overhead < 3000 ? 3000 - overhead : 1));
        EXPECT_GE(search_hard_ms, 1u);
    }
    move_overhead = MOVE_OVERHEAD_DEFAULT;
    limits("go movetime 1000\n", 1);  // a fixed time is the host's own choice
    EXPECT_EQ(search_hard_ms, 1000u);
}

// Every keyword of the line counts, in any order, and the first limit reached
// ends the search: the depth with the time, the nodes, or a move list.
TEST(GoLimits, EveryKeywordInAnyOrder)
{
    struct Case {
        const char *line;
        int s_depth;
        uint64_t nodes;
        int64_t budget;
        int ponder, no_play;
    };
    const Case cases[] = {
        {"go searchmoves e2e4 d2d4 depth 4\n", 4, 0, 99999999, 0, 0},
        {"go depth 4 searchmoves e2e4 d2d4\n", 4, 0, 99999999, 0, 0},
        {"go depth 30 movetime 300\n", 30, 0, 300, 0, 0},
        {"go movetime 300 depth 30\n", 30, 0, 300, 0, 0},
        {"go nodes 2000 depth 40\n", 40, 2000, 99999999, 0, 0},
        {"go depth 40 nodes 2000 movetime 700\n", 40, 2000, 700, 0, 0},
        {"go movetime 500 wtime 600\n", 64, 0, 20, 0, 0},  // the clock's share is reached first
        {"go wtime 600 movetime 5\n", 64, 0, 5, 0, 0},     // the movetime is
        {"go winc 100 wtime 30000 ponder btime 900 depth 7\n", 7, 0, 850, 1, 0},
        {"go mate 2 depth 9\n", 3, 0, 99999999, 0, 1},
        {"go depth movetime 400\n", 64, 0, 400, 0, 0},  // a keyword is no number: it counts itself
        {"go infinite depth 6\n", 6, 0, 99999999, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        int no_play = limits(c.line, 1);
        EXPECT_EQ(S_DEPTH, c.s_depth);
        EXPECT_EQ(search_node_limit, c.nodes);
        EXPECT_EQ(calctime, c.budget);
        EXPECT_EQ(go_ponder, c.ponder);
        EXPECT_EQ(no_play, c.no_play);
    }
    search_node_limit = 0;
}

TEST(GoLimits, NumbersSaturate)
{
    EXPECT_EQ(uci_number("  -12x"), -12);
    EXPECT_EQ(uci_number("+7"), 7);
    EXPECT_EQ(uci_number("abc"), 0);
    EXPECT_EQ(uci_number(""), 0);
    EXPECT_EQ(uci_number("99999999999999999999"), INT_MAX);
    EXPECT_EQ(uci_number("-99999999999999999999"), INT_MIN);
}

}  // namespace
