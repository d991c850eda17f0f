// tests/verify/suite_parse_test.cpp: reading the depth fields of a suite line.
#include <gtest/gtest.h>
#include <string>
#include "verify/verify.h"

static const uint64_t NEVER = 18446744073709551516ull;
static const char *START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ";

struct ParseCase {
    const char *fields;  // appended to the start position's FEN
    int depth;           // expected test depth
    uint64_t at[10];     // expected counts for depths 1..9 (index 0 unused)
};

static const uint64_t N = NEVER;
static const ParseCase cases[] = {
    {";D1 20 ;D2 400 ;D3 8902\n", 3, {N, 20, 400, 8902, N, N, N, N, N, N}},
    // the character after a count is skipped, so a field glued to it is lost
    {";D1 20;D2 400 ;D3 8902", 3, {N, 20, N, 8902, N, N, N, N, N, N}},
    // a skipped depth keeps the never-matching value
    {";D1 20 ;D3 8902", 3, {N, 20, N, 8902, N, N, N, N, N, N}},
    {";D1 20", 1, {N, 20, N, N, N, N, N, N, N, N}},
    // no field at all, and fields whose depth is no digit 1..9
    {"", 0, {N, N, N, N, N, N, N, N, N, N}},
    {";D0 5 ;Dx 7 ;D: 9", 0, {N, N, N, N, N, N, N, N, N, N}},
    {";D2 400 ;D0 5", 2, {N, N, 400, N, N, N, N, N, N, N}},
    // the last field decides the test depth, even when it is shallower
    {";D3 8902 ;D1 20", 1, {N, 20, N, 8902, N, N, N, N, N, N}},
    // any one character separates; a field with no digits expects 0, and the
    // character after its separator is skipped like any count's end
    {";D2x400", 2, {N, N, 400, N, N, N, N, N, N, N}},
    {";D4 ;D1 20", 4, {N, N, N, N, 0, N, N, N, N, N}},
    {";D4  ;D1 20", 1, {N, 20, N, N, 0, N, N, N, N, N}},
    // fields cut short by the end of the text
    {";D5", 5, {N, N, N, N, N, 0, N, N, N, N}},
    {";D5 ", 5, {N, N, N, N, N, 0, N, N, N, N}},
    {";D", 0, {N, N, N, N, N, N, N, N, N, N}},
    {";", 0, {N, N, N, N, N, N, N, N, N, N}},
    {";D6 119060324", 6, {N, N, N, N, N, N, 119060324, N, N, N}},
    {";D9 18446744073709551615", 9, {N, N, N, N, N, N, N, N, N, 18446744073709551615ull}},
    // a lower-case d is no field
    {";d2 400", 0, {N, N, N, N, N, N, N, N, N, N}},
};

TEST(SuiteParse, DepthFieldsTable)
{
    for (const ParseCase &c : cases) {
        std::string line = std::string(START) + c.fields;
        SCOPED_TRACE(line);
        uint64_t expected[SUITE_DEPTHS + 1];
        for (uint64_t &e : expected) e = 12345;
        EXPECT_EQ(suite_parse_line(line.c_str(), expected), c.depth);
        for (int k = 1; k <= 9; k++) EXPECT_EQ(expected[k], c.at[k]) << "depth " << k;
        for (int k = 10; k <= SUITE_DEPTHS; k++) EXPECT_EQ(expected[k], NEVER) << "depth " << k;
    }
}

// Only the first 250 characters count: a count running over that limit is cut
// there, and a field beyond it is never seen.
TEST(SuiteParse, LooksAtTheFirst250CharactersOnly)
{
    std::string line(244, ' ');
    line += ";D2 4000000";  // ';' at 244, digits from 248: "40" lies inside
    line += " ;D3 8902";
    uint64_t expected[SUITE_DEPTHS + 1];
    EXPECT_EQ(suite_parse_line(line.c_str(), expected), 2);
    EXPECT_EQ(expected[2], 40u);
    EXPECT_EQ(expected[3], NEVER);

    // character 250 (index 249) is the last one looked at
    std::string cut_digit(248, ' ');
    cut_digit += ";D3 8902";  // the depth digit would be character 251
    EXPECT_EQ(suite_parse_line(cut_digit.c_str(), expected), 0);
    std::string cut_d(249, ' ');
    cut_d += ";D3 8902";  // the 'D' would be character 251
    EXPECT_EQ(suite_parse_line(cut_d.c_str(), expected), 0);
    std::string cut_count(247, ' ');
    cut_count += ";D3 8902";  // the digit is character 250; its count lies outside
    EXPECT_EQ(suite_parse_line(cut_count.c_str(), expected), 3);
    EXPECT_EQ(expected[3], 0u);
}
