// The shared input buffer: lines in order, long lines dropped whole, nothing lost
// between the poll and the blocking reader.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "io/io.h"

namespace {

TEST(Input, PollAndReaderShareOneBufferInOrder)
{
    const char text[] = "stop\nposition startpos\ngo depth 1\nisready\nlast";
    input_from_memory(text, strlen(text));
    char buf[64];
    EXPECT_EQ(input_poll_line(buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "stop\n");
    input_drop_polled();  // obeyed by the search
    EXPECT_EQ(input_poll_line(buf, sizeof buf), 18);
    EXPECT_STREQ(buf, "position startpos\n");  // kept
    EXPECT_EQ(input_poll_line(buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "go depth 1\n");  // kept
    EXPECT_EQ(input_poll_line(buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "isready\n");
    input_drop_polled();
    input_drop_polled();  // a second drop has no line to drop
    // the reader gets the kept lines in order, without the dropped ones
    EXPECT_EQ(input_read_line(buf, sizeof buf), 18);
    EXPECT_STREQ(buf, "position startpos\n");
    EXPECT_EQ(input_poll_line(buf, sizeof buf), 4);  // the last line has no newline
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(input_poll_line(buf, sizeof buf), -1);  // every line looked at, input ended
    EXPECT_EQ(input_read_line(buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "go depth 1\n");
    EXPECT_EQ(input_read_line(buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(input_read_line(buf, sizeof buf), -1);
    EXPECT_EQ(input_poll_line(buf, sizeof buf), -1);
    input_reset_for_tests();
}

// A poll of a line longer than its buffer sees the head, but the whole line is
// kept or dropped.
TEST(Input, PolledLongLinesAreKeptOrDroppedWhole)
{
    std::string text = "go " + std::string(300, 'x') + "\nstop " + std::string(300, 'y') + "\nnext\n";
    input_from_memory(text.data(), text.size());
    char buf[64];
    EXPECT_EQ(input_poll_line(buf, sizeof buf), 63);
    EXPECT_EQ(std::string(buf, 3), "go ");
    EXPECT_EQ(input_poll_line(buf, sizeof buf), 63);
    EXPECT_EQ(std::string(buf, 5), "stop ");
    input_drop_polled();
    EXPECT_EQ(input_poll_line(buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "next\n");
    std::string first;
    char big[512];
    EXPECT_EQ(input_read_line(big, sizeof big), 304);
    EXPECT_EQ(input_read_line(big, sizeof big), 5);
    EXPECT_STREQ(big, "next\n");
    input_reset_for_tests();
}

// A line longer than the reader's buffer is dropped whole and reported: no
// piece of it may run as a command. One longer than any line kept is cut as
// it arrives, so it takes no more memory than a kept one.
TEST(Input, LongLinesAreDroppedWhole)
{
    std::string text(600, 'x');
    text += "\nnext\n";
    input_from_memory(text.data(), text.size());
    char buf[250];
    EXPECT_EQ(input_read_line(buf, sizeof buf), INPUT_LINE_DROPPED);
    EXPECT_EQ(input_read_line(buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "next\n");
    EXPECT_EQ(input_read_line(buf, sizeof buf), -1);

    for (bool ended : {false, true}) {  // followed by a line, or by the end of input
        SCOPED_TRACE(ended);
        std::string huge = "position startpos moves " + std::string(3 * INPUT_LINE_SIZE, 'e');
        if (!ended) huge += "\nstop\nquit\n";
        input_from_memory(huge.data(), huge.size());
        char line[64];
        int n = 0;
        for (int polls = 0; n == 0 && polls < 100; polls++)
            n = input_poll_line(line, sizeof line);  // a few reads each
        EXPECT_EQ(n, 1);                             // the poll sees no command in it
        EXPECT_STREQ(line, "");
        if (!ended) {
            EXPECT_EQ(input_poll_line(line, sizeof line), 5);
            EXPECT_STREQ(line, "stop\n");
            input_drop_polled();
        }
        static char big[INPUT_LINE_SIZE];
        EXPECT_EQ(input_read_line(big, sizeof big), INPUT_LINE_DROPPED);
        if (!ended) {
            EXPECT_EQ(input_read_line(big, sizeof big), 5);
            EXPECT_STREQ(big, "quit\n");
        }
        EXPECT_EQ(input_read_line(big, sizeof big), -1);
    }
    // the longest line kept still comes whole
    std::string longest = std::string(INPUT_LINE_SIZE - 2, 'm') + "\n";
    input_from_memory(longest.data(), longest.size());
    static char big[INPUT_LINE_SIZE];
    EXPECT_EQ(input_read_line(big, sizeof big), INPUT_LINE_SIZE - 1);
    input_reset_for_tests();
}

// The buffer grows with what arrives while nobody reads: every line comes
// back in order, however much the poll has kept.
TEST(Input, KeptLinesAreNeverLost)
{
    std::string text;
    const int lines = 100000;
    for (int i = 0; i < lines; i++) text += "position startpos moves " + std::to_string(i) + "\n";
    text += "stop\n";
    input_from_memory(text.data(), text.size());
    char buf[64];
    int polled = 0, n;
    while ((n = input_poll_line(buf, sizeof buf)) > 0 && strcmp(buf, "stop\n") != 0) polled++;
    EXPECT_EQ(polled, lines);
    input_drop_polled();
    for (int i = 0; i < lines; i++) {
        ASSERT_GT(input_read_line(buf, sizeof buf), 0);
        ASSERT_EQ(std::string(buf), "position startpos moves " + std::to_string(i) + "\n");
    }
    EXPECT_EQ(input_read_line(buf, sizeof buf), -1);
    input_reset_for_tests();
}

}  // namespace
