// tests/search/pv_test.cpp: the triangular line table as the searches use it.
#include <gtest/gtest.h>
#include <string.h>
#include "search/search.h"

static Move mv(int from, int to)
{
    Move m;
    memset(&m, 0, sizeof m);
    m.from = (int16_t)from;
    m.to = (int16_t)to;
    return m;
}

// A three-ply path: the leaf's parent records its move, then the root's
// child, then the root; each row is the line from that node down.
TEST(PvTest, LinesPropagateUpward)
{
    pv_open(0);
    pv_open(1);
    pv_open(2);
    pv_open(3);  // the leaf: no move raised alpha there
    pv_record(2, mv(31, 41));
    EXPECT_EQ(pv_length[2], 3);
    pv_record(1, mv(85, 65));
    EXPECT_EQ(pv_length[1], 3);
    EXPECT_EQ(pv[1][1].from, 85);
    EXPECT_EQ(pv[1][2].from, 31);
    pv_record(0, mv(97, 76));
    ASSERT_EQ(pv_length[0], 3);
    EXPECT_EQ(pv[0][0].to, 76);
    EXPECT_EQ(pv[0][1].to, 65);
    EXPECT_EQ(pv[0][2].to, 41);
}

TEST(PvTest, EmptyChildGivesOneMoveLine)
{
    pv_open(0);
    pv_open(1);
    pv_record(1, mv(21, 22));  // an old line at ply 1 ...
    pv_open(1);                // ... is forgotten when the node opens again
    pv_record(0, mv(95, 96));
    EXPECT_EQ(pv_length[0], 1);
    EXPECT_EQ(pv[0][0].from, 95);
}

// A later, better move at the same node replaces the whole line.
TEST(PvTest, BetterMoveReplacesLine)
{
    pv_open(4);
    pv_open(5);
    pv_open(6);
    pv_record(5, mv(11, 12));
    pv_record(4, mv(1, 2));
    EXPECT_EQ(pv_length[4], 6);
    pv_open(5);
    pv_record(4, mv(3, 4));
    EXPECT_EQ(pv_length[4], 5);
    EXPECT_EQ(pv[4][4].from, 3);
}

// The quiescence search opens ply 64 and records at ply 63.
TEST(PvTest, DeepestPlies)
{
    pv_open(64);
    EXPECT_EQ(pv_length[64], 64);
    pv_open(63);
    pv_record(63, mv(81, 71));
    EXPECT_EQ(pv_length[63], 64);
    EXPECT_EQ(pv[63][63].from, 81);
    pv_length[63] = 999;  // a corrupt length cannot push a copy past the row
    pv_record(62, mv(82, 72));
    EXPECT_EQ(pv_length[62], 64);
    pv_record(64, mv(1, 1));  // outside the table: ignored
    pv_open(65);
    pv_open(-1);
}
