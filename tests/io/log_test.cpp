// The record of a received line: one line in the log whatever line end the host
// used, so the command loop's and the search poll's records read alike.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include "io/io.h"

TEST(LogReceived, OneLinePerRecordWhateverTheLineEnd)
{
    const char *lines[] = {"isready\n", "isready\r\n", "isready", "isready\r"};
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        FILE *saved = fz1;
        fz1 = tmpfile();
        ASSERT_NE(fz1, nullptr);
        log_received(line, (int)strlen(line));
        log_received("\n", 1);
        std::string text(256, 0);
        rewind(fz1);
        text.resize(fread(&text[0], 1, text.size(), fz1));
        fclose(fz1);
        fz1 = saved;
        EXPECT_EQ(text, ">>> RECEIVED FROM GUI >>> isready\n>>> RECEIVED FROM GUI >>> \n");
    }
}
