// The search's window on the world: the lines it obeys while it runs, what it
// leaves for the command loop, and the deadline test across clock wraps.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include "io/io.h"
#include "search/search.h"
#include "support/support.h"

namespace {

struct Control : ::testing::Test {
    void SetUp() override
    {
        engine_setup();
        exit_search = 0;
        PONDER_STOP = 0;
        ponder_mode = 0;
        UCI_mode = 0;
        DEBUG = 0;
        LOG = 0;
        pondering = 0;
        quit_pending = awaiting_stop = 0;
        search_node_limit = 0;
        fz1 = NULL;
        feed("");  // a host that is there and says nothing
        start_clock(60000);
    }
    void TearDown() override
    {
        input_reset_for_tests();
        // an ended input leaves a quit behind, which would stop the next test's searches
        exit_search = quit_pending = awaiting_stop = pondering = 0;
        UCI_mode = 0;
        LOG = 0;
        if (fz1) fclose(fz1);
        fz1 = NULL;
    }
    // ends 0: the host stays, with nothing more to send; 1: it has gone
    void feed(const char *text, int ends = 0)
    {
        input = text;
        input_from_memory(input.data(), input.size(), ends);
    }
    std::string rest()  // what the command loop reads after the search
    {
        std::string all;
        char buf[256];
        while (input_read_line(buf, sizeof buf) > 0) all += buf;
        return all;
    }
    std::string input;
};

// The stop words end the search and are used up; "quit" ends it too but stays,
// so that the command loop quits after the answer; every other line stays for
// the command loop (isready too, outside UCI mode).
TEST_F(Control, StopWordsEndTheSearchOtherLinesStay)
{
    struct Case {
        const char *line;
        int stops;
        const char *rest;
    };
    const Case cases[] = {
        {"stop\n", 1, ""},
        {"top\n", 1, ""},
        {"topless\n", 1, ""},
        {"quit\n", 1, "quit\n"},
        {"stop\r\n", 1, ""},
        {"stops\n", 0, "stops\n"},
        {"Stop\n", 1, ""},
        {"STOP\n", 1, ""},
        {" stop\n", 1, ""},
        {"stop \n", 1, ""},
        {"stop\t\n", 1, ""},
        {"\t stop \r\n", 1, ""},
        {"st op\n", 0, "st op\n"},
        {"quit now\n", 1, "quit now\n"},  // the first word counts, as in the command loop
        {"QUIT\n", 0, "QUIT\n"},
        {"isready\n", 0, "isready\n"},
        {"position startpos\n", 0, "position startpos\n"},
        {"\n", 0, "\n"},
        {"debug\n", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        exit_search = 0;
        quit_pending = 0;  // each line as the first of a new search
        start_clock(60000);
        feed(c.line);
        EXPECT_EQ(check_input(), c.stops);
        EXPECT_EQ(rest(), c.rest);
        if (c.stops) {
            // and every later deadline test fails, whatever the clock says
            EXPECT_EQ(search_time, 0u);
            EXPECT_TRUE(time_is_up(start_search, 10));
            EXPECT_TRUE(time_is_up(start_search - 1000, 20));
        } else {
            EXPECT_FALSE(time_is_up(get_ms(), 20));
        }
    }
}

TEST_F(Control, NoInputMeansGoOn)
{
    feed("");
    EXPECT_EQ(check_input(), 0);
    feed("sto");  // half a line waits for its end
    EXPECT_EQ(check_input(), 0);
    EXPECT_EQ(quit_pending, 0);
}

// The end of input is a "quit", whatever the search: nobody is left to read
// its answer. Lines before the end are obeyed or kept first.
TEST_F(Control, EndOfInputStopsEverySearchAsQuit)
{
    struct Case {
        const char *input;
        const char *rest;
    };
    const Case cases[] = {
        {"", ""},
        {"sto", "sto"},  // the last line, without its newline
        {"position startpos\n", "position startpos\n"},
        {"ponderhit\nisready\n", "isready\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        exit_search = quit_pending = 0;
        start_clock(60000);
        feed(c.input, 1);
        EXPECT_EQ(clock_check(20), 1);
        EXPECT_EQ(quit_pending, 1);  // and no search queued behind it starts
        EXPECT_EQ(rest(), c.rest);
    }
}

TEST_F(Control, PonderStopOnlyWithPonderMode)
{
    feed("stop\n");
    EXPECT_EQ(check_input(), 1);
    EXPECT_EQ(PONDER_STOP, 0);
    ponder_mode = 1;
    feed("top\n");
    EXPECT_EQ(check_input(), 1);
    EXPECT_EQ(PONDER_STOP, 1);
    PONDER_STOP = 0;
    feed("quit\n");
    EXPECT_EQ(check_input(), 1);
    EXPECT_EQ(PONDER_STOP, 0);  // quit stops without the ponder mark
}

// A host that sends stop and the next search in one write must see them obeyed
// in order after bestmove: the poll takes one line and stops taking any.
TEST_F(Control, LinesAfterAStopStayForTheCommandLoop)
{
    feed("stop\nposition startpos moves e2e4\ngo depth 2\n");
    EXPECT_EQ(clock_check(20), 1);
    EXPECT_EQ(exit_search, 1);
    EXPECT_EQ(clock_check(20), 1);  // the unwinding search checks again
    EXPECT_EQ(check_input(), 1);
    EXPECT_EQ(rest(), "position startpos moves e2e4\ngo depth 2\n");
}

TEST_F(Control, TimeUpAlsoEndsPolling)
{
    start_clock(0);
    feed("isready\nstop\n");
    UCI_mode = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(clock_check(20), 1);  // out of time: this check's lines are still read
    EXPECT_EQ(clock_check(20), 1);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
    EXPECT_EQ(rest(), "");
}

// A poll reads every line that has arrived, up to the first that stops: a
// host that sends many lines before "stop" still has it obeyed at once.
TEST_F(Control, APollReadsEveryLineThatHasArrived)
{
    feed("debug\nisready\nposition startpos\nstop\ngo depth 1\n");
    EXPECT_EQ(check_input(), 1);
    EXPECT_EQ(DEBUG, 1);
    // kept lines first, in order (isready too, in console mode), then what came after the stop
    EXPECT_EQ(rest(), "isready\nposition startpos\ngo depth 1\n");
    DEBUG = 0;
    exit_search = 0;
    feed("debug\nisready\nposition startpos\n");
    EXPECT_EQ(check_input(), 0);
    EXPECT_EQ(DEBUG, 1);
    EXPECT_EQ(rest(), "isready\nposition startpos\n");
}

// After a search that ended by itself while pondering, the answer waits for
// "ponderhit", "stop" or "quit"; lines before them stay for the command loop.
TEST_F(Control, WaitingWhilePonderingEndsOnlyOnTheHostsWord)
{
    struct Case {
        const char *input;
        int ponder_stop;
        const char *rest;
    };
    const Case cases[] = {
        {"position startpos\nponderhit\ngo\n", 0, "position startpos\ngo\n"},
        {"isready\nstop\nquit\n", 1, "isready\nquit\n"},
        {"go depth 1\nquit\nstop\n", 0, "go depth 1\nquit\nstop\n"},
        {"ucinewgame\n", 0, "ucinewgame\n"},  // the host has gone: waiting ends with the input
    };
    ponder_mode = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        PONDER_STOP = 0;
        feed(c.input, 1);
        pondering = 1;
        wait_while_pondering();
        EXPECT_EQ(pondering, 0);
        EXPECT_EQ(PONDER_STOP, c.ponder_stop);
        EXPECT_EQ(rest(), c.rest);
    }
}

// A "go infinite" that has ended by itself waits for "stop" or "quit" (not for
// "ponderhit", which is no answer to it); every other line waits for the loop.
TEST_F(Control, WaitingForAStopEndsOnlyOnStopOrQuit)
{
    struct Case {
        const char *input;
        const char *rest;
    };
    const Case cases[] = {
        {"ponderhit\nisready\nstop\ngo\n", "isready\ngo\n"},
        {"go depth 1\nquit\nstop\n", "go depth 1\nquit\nstop\n"},
        {"ucinewgame\n", "ucinewgame\n"},  // the host has gone: waiting ends with the input
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        feed(c.input, 1);
        awaiting_stop = 1;
        wait_while_pondering();
        EXPECT_EQ(awaiting_stop, 0);
        EXPECT_EQ(rest(), c.rest);
    }
    // nothing to wait for: no line is looked at
    feed("stop\n");
    wait_while_pondering();
    EXPECT_EQ(rest(), "stop\n");
}

// Once a poll has read "quit", a search started later stops at its first
// poll, even with nothing more to read; "quit" stays for the command loop.
TEST_F(Control, QuitOnceReadStopsEveryLaterSearch)
{
    feed("go depth 99\nquit\n");
    EXPECT_EQ(check_input(), 1);  // the queued search is kept, "quit" read
    EXPECT_EQ(quit_pending, 1);
    // the next search, started by the command loop
    exit_search = 0;
    start_clock(60000);
    EXPECT_EQ(clock_check(20), 1);
    EXPECT_EQ(exit_search, 1);
    EXPECT_EQ(rest(), "go depth 99\nquit\n");
}

// The original search starts with the hard limit and lowers its budget to its
// share once an iteration is done; the budget never rises that way.
TEST_F(Control, LimitBudgetOnlyLowers)
{
    start_clock(500);
    limit_budget(1000);
    EXPECT_EQ(search_budget, 500u);
    limit_budget(30);
    EXPECT_EQ(search_budget, 30u);
    EXPECT_EQ(search_time, deadline_base + 30u);
    EXPECT_FALSE(time_is_up(deadline_base + 9, 20));
    EXPECT_TRUE(time_is_up(deadline_base + 11, 20));
}

// "go nodes": the first clock check at or after the limit stops the search.
TEST_F(Control, NodeLimitStopsAtTheFirstCheckPastIt)
{
    feed("");
    search_node_limit = 5000;
    inc_totalmoves = 4999;
    EXPECT_EQ(clock_check(20), 0);
    inc_totalmoves = 5000;
    EXPECT_EQ(clock_check(20), 1);
    EXPECT_EQ(exit_search, 1);
    search_node_limit = 0;
    exit_search = 0;
    inc_totalmoves = 1u << 30;
    EXPECT_EQ(clock_check(20), 0);  // no limit
    inc_totalmoves = 0;
}

TEST_F(Control, IsreadyIsAnsweredAtOnceInUciMode)
{
    UCI_mode = 1;
    feed("isready\nisready\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(clock_check(20), 0);
    EXPECT_EQ(clock_check(20), 0);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\nreadyok\n");
    EXPECT_EQ(exit_search, 0);
}

TEST_F(Control, PonderhitRestartsTheBudgetFromNow)
{
    start_clock(10000);
    bkup_time = 10000 * 7 / 10;
    uint32_t started = start_search;
    pondering = 1;
    feed("ponderhit\n");
    uint32_t before = get_ms();
    EXPECT_EQ(check_input(), 0);
    uint32_t after = get_ms();
    EXPECT_EQ(start_search, started);  // the reports still count from the start
    EXPECT_EQ(checknodes, 256);
    EXPECT_GE(deadline_base, before);
    EXPECT_LE(deadline_base, after);
    EXPECT_EQ(search_time, deadline_base + 7000u);
    EXPECT_FALSE(time_is_up(deadline_base + 6979, 20));
    EXPECT_TRUE(time_is_up(deadline_base + 6981, 20));

    // only the low 32 bits of the backup budget count
    bkup_time = (1ull << 32) + 500;
    pondering = 1;
    feed("ponderhit\n");
    EXPECT_EQ(check_input(), 0);
    EXPECT_EQ(search_budget, 500u);
    EXPECT_TRUE(time_is_up(deadline_base + 481, 20));
}

// Outside a ponder search "ponderhit" changes nothing, as when no search runs:
// the clock of "go movetime" or of an infinite search stays as it was.
TEST_F(Control, AStrayPonderhitChangesNothing)
{
    start_clock(1000);
    bkup_time = 700;
    const uint32_t base = deadline_base, deadline = search_time;
    const int countdown = checknodes = 5000;
    feed("ponderhit\nponderhit\n");
    EXPECT_EQ(check_input(), 0);
    EXPECT_EQ(deadline_base, base);
    EXPECT_EQ(search_time, deadline);
    EXPECT_EQ(search_budget, 1000u);
    EXPECT_EQ(checknodes, countdown);
    EXPECT_EQ(rest(), "");  // read and dropped
}

TEST_F(Control, DeadlineSurvivesTheClockWrap)
{
    struct Case {
        uint32_t base;
        uint64_t budget;
        uint32_t now;
        int margin;
        int up;
    };
    const Case cases[] = {
        {0xFFFFFF00u, 1000, 0x00000100u, 20, 0},  // 512 ms later, across the wrap
        {0xFFFFFF00u, 1000, 0x000002D4u, 20, 0},  // 980 ms: exactly at the margin
        {0xFFFFFF00u, 1000, 0x000002D5u, 20, 1},  // 981 ms
        {0xFFFFFF00u, 1000, 0xFFFFFF00u, 10, 0},
        {1000, 99999999999999ull, 999, 20, 0},  // console "sd": more than 32 bits
        {1000, 99999999999999ull, 1000 + 4000000000u, 20, 0},
        {5, 99999999, 5 + 99999979, 20, 0},
        {5, 99999999, 5 + 99999980, 20, 1},
        {123, 6000, 123 + 5990, 10, 0},
        {123, 6000, 123 + 5991, 10, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now);
        deadline_base = c.base;
        search_budget = c.budget;
        EXPECT_EQ(time_is_up(c.now, c.margin), c.up);
    }
}

TEST_F(Control, StartClockKeepsTheThirtyTwoBitDeadline)
{
    start_clock(99999999999999ull);
    EXPECT_EQ(deadline_base, start_search);
    EXPECT_EQ(search_budget, 99999999999999ull);
    EXPECT_EQ(search_time, (uint32_t)(start_search + (uint32_t)99999999999999ull));
    EXPECT_EQ(clock_check(20), 0);
}

TEST_F(Control, PolledLinesAndPonderhitAreLoggedWhenTheLogIsOn)
{
    fz1 = tmpfile();
    ASSERT_TRUE(fz1);
    LOG = 1;
    bkup_time = 7000;
    pondering = 1;
    feed("isready\ndebug\nponderhit\n");
    EXPECT_EQ(check_input(), 0);  // isready kept (console mode): logged when the command loop reads it
    uint32_t deadline = search_time;
    feed("stop\n");
    EXPECT_EQ(check_input(), 1);
    exit_search = 1;
    feed("quit\n");
    EXPECT_EQ(check_input(), 1);  // stopped already: not even read
    EXPECT_EQ(rest(), "quit\n");
    exit_search = 0;
    LOG = 0;
    feed("quit\n");
    EXPECT_EQ(check_input(), 1);  // LOG off: read, obeyed, not logged
    rewind(fz1);
    char text[512] = {0};
    size_t n = fread(text, 1, sizeof text - 1, fz1);
    text[n] = 0;
    char expected[512];
    snprintf(expected, sizeof expected,
             ">>> RECEIVED FROM GUI >>> debug\n"
             ">>> RECEIVED FROM GUI >>> ponderhit\n"
             "\nPONDERHIT: search_time: %lu, bkup_time: 7000\n"
             ">>> RECEIVED FROM GUI >>> stop\n",
             (unsigned long)deadline);
    EXPECT_STREQ(text, expected);
}

}  // namespace
