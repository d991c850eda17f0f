// The shared input buffer: lines in order, pieces of long lines, nothing lost
// between the poll and the blocking reader.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "io/io.h"

namespace {

TEST(Input, PollAndReaderShareOneBufferInOrder)
{
    const char text[] = "stop\nposition startpos\ngo depth 1\nlast";
    input_from_memory(text, strlen(text));
    char buf[64];
    EXPECT_EQ(input_poll_line(buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "stop\n");
    EXPECT_EQ(input_read_line(buf, sizeof buf), 18);
    EXPECT_STREQ(buf, "position startpos\n");
    EXPECT_EQ(input_poll_line(buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "go depth 1\n");
    EXPECT_EQ(input_read_line(buf, sizeof buf), 4);  // the last line has no newline
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(input_read_line(buf, sizeof buf), -1);
    EXPECT_EQ(input_poll_line(buf, sizeof buf), -1);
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
