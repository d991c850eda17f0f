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
        {"go movetime 0\n", 1, 6000, 64, 1, 0},
        {"go movetime -5\n", 1, 6000, 64, 1, 0},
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
        {"go wtime 0 btime 900\n", 1, 6000, 64, 1, 0},  // a zero clock keeps the keyword's budget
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
        {"go nodes 0\n", 0, 0, 6000},
        {"go nodes -7\n", 0, 0, 6000},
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
    // a clock field beyond the first 128 columns is not looked at
    std::string line = "go infinite" + std::string(120, ' ') + "wtime 900\n";
    EXPECT_EQ(limits(line.c_str(), 1), 1);
    EXPECT_EQ(calctime, 99999999);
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
