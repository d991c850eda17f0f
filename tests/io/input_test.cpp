// The shared input buffer: lines in order, pieces of long lines, nothing lost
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

TEST(Input, LongLinesComeInPieces)
{
    std::string text(600, 'x');
    text += "\nnext\n";
    input_from_memory(text.data(), text.size());
    char buf[250];
    EXPECT_EQ(input_read_line(buf, sizeof buf), 249);
    EXPECT_EQ(input_read_line(buf, sizeof buf), 249);
    EXPECT_EQ(input_read_line(buf, sizeof buf), 103);  // 102 x and the newline
    EXPECT_STREQ(buf + 102, "\n");
    EXPECT_EQ(input_read_line(buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "next\n");
    input_reset_for_tests();
}

}  // namespace
