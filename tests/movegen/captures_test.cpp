// tests/movegen/captures_test.cpp: the quiescence search's capture list.
#include <gtest/gtest.h>
#include <vector>
#include "support/support.h"

struct CaptureFixture : ::testing::Test {
    Position pos;
    void SetUp() override
    {
        engine_setup();
        UCI_Chess960 = 0;
    }
    std::vector<Move> caps()
    {
        Move list[256];
        int n = makepseudocaptures(&pos, list);
        return std::vector<Move>(list, list + n);
    }
};

TEST_F(CaptureFixture, Lists)
{
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(caps().size(), 0u);
    // the king takes a defended piece: listed, legality is not tested here
    load(&pos, "4k3/8/8/8/8/8/3r4/3rK3 w - - 0 1");
    std::vector<Move> m = caps();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].to, 94);  // the king's steps in their order: -1 before -11
    EXPECT_EQ(m[1].to, 84);
    // promotion push and capture, queen only
    load(&pos, "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    m = caps();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].to, 22);
    EXPECT_EQ(m[0].kind, 7);
    EXPECT_EQ(m[1].to, 21);
    EXPECT_EQ(m[1].kind, 7);
    EXPECT_EQ(m[1].captured, -4);
    // a pinned piece's captures are listed
    load(&pos, "4r1k1/8/8/8/3p4/8/4N3/4K3 w - - 0 1");
    m = caps();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].from, 85);
}

TEST_F(CaptureFixture, EnPassantOnlyWithAPawnToTake)
{
    load(&pos, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    std::vector<Move> m = caps();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, 6);
    EXPECT_EQ(m[0].captured, -1);
    load(&pos, "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    m = caps();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, 6);
    EXPECT_EQ(m[0].captured, 1);
    load(&pos, "4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(caps().size(), 0u);
    load(&pos, "4k3/8/8/3nP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(caps().size(), 0u);
}
