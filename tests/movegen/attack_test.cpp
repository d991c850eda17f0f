// tests/movegen/attack_test.cpp: the attack tests, the direction table and the
// legality probes.
#include <gtest/gtest.h>
#include <string.h>
#include "support/support.h"

struct AttackFixture : ::testing::Test {
    Position pos;
    void SetUp() override
    {
        engine_setup();
        UCI_Chess960 = 0;
    }
};

TEST_F(AttackFixture, StartPosition)
{
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(attack_b(&pos, 65), 0);
    EXPECT_EQ(attack_b(&pos, 74), 1);
    EXPECT_EQ(imschach(&pos), 0);
    // ranks 3 and 6: only pawn and knight targets are attacked
    int attacked3 = 0, attacked6 = 0;
    for (int s = 71; s <= 78; s++) attacked3 += attack_b(&pos, s);
    for (int s = 41; s <= 48; s++) attacked6 += attack_w(&pos, s);
    EXPECT_EQ(attacked3, 8);
    EXPECT_EQ(attacked6, 8);
    for (int s = 51; s <= 68; s++) {
        if (board[s]) continue;
        EXPECT_EQ(attack_b(&pos, s) + attack_w(&pos, s), 0) << s;
    }
}

TEST_F(AttackFixture, EveryAttackerKindAndTheBlockedRay)
{
    struct Case {
        const char *fen;
        int square;
        int by_black;
        int by_white;
    };
    const Case cases[] = {
        {"4r1k1/8/8/8/8/8/8/4K3 w - - 0 1", 95, 1, 0},    // rook down the file onto the king
        {"4r1k1/8/8/8/8/8/4P3/4K3 w - - 0 1", 95, 0, 0},  // a pawn in between stops it
        {"4r1k1/8/8/8/8/8/8/4N1K1 w - - 0 1", 95, 1, 0},  // an occupied target square counts
        {"6k1/8/8/8/8/5n2/8/4K3 w - - 0 1", 95, 1, 0},    // knight f3 on e1
        {"6k1/8/8/8/8/8/3p4/4K3 w - - 0 1", 95, 1, 0},    // black pawn d2 on e1
        {"6k1/8/8/8/8/8/4p3/4K3 w - - 0 1", 95, 0, 0},    // but not straight ahead
        {"8/8/8/8/8/8/3k4/4K3 w - - 0 1", 95, 1, 0},      // the enemy king next to it
        {"6k1/8/8/8/8/8/8/q3K3 w - - 0 1", 95, 1, 0},     // queen along the rank
        {"6k1/8/8/8/8/8/8/q2PK3 w - - 0 1", 95, 0, 0},
        {"6k1/5P2/8/8/8/8/8/4K3 b - - 0 1", 25, 0, 1},  // white pawn f7 takes e8 and g8
        {"6k1/5P2/8/8/8/8/8/4K3 b - - 0 1", 27, 0, 1},
        {"6k1/5P2/8/8/8/8/8/4K3 b - - 0 1", 26, 1, 0},  // not f8, which the black king guards
        {"B5k1/8/8/8/8/8/8/4K3 b - - 0 1", 98, 0, 1},   // bishop a8 along a8-h1
        {"6k1/8/8/8/8/8/8/R3K3 b - - 0 1", 21, 0, 1},
        {"6k1/8/8/8/8/8/8/R3K3 b - - 0 1", 32, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        load(&pos, c.fen);
        EXPECT_EQ(attack_w(&pos, c.square), c.by_black) << c.square;
        EXPECT_EQ(attack_b(&pos, c.square), c.by_white) << c.square;
    }
    load(&pos, "6k1/8/8/8/8/8/8/b3K3 w - - 0 1");
    EXPECT_EQ(attack_w(&pos, 28), 1);  // a1 bishop reaches h8 across the board
    EXPECT_EQ(attack_w(&pos, 27), 0);
}

TEST_F(AttackFixture, DirectionTable)
{
    EXPECT_EQ(direct(95, 25), 10);
    EXPECT_EQ(direct(95, 37), 0);
    EXPECT_EQ(direct(91, 98), 10);
    EXPECT_EQ(direct(21, 98), 10);
    EXPECT_EQ(direct(22, 98), 0);
    EXPECT_EQ(direct(55, 55), 0);
    EXPECT_EQ(direct(20, 30), 0);  // border squares are never on a line
    int lines = 0;
    for (int i = 0; i < 99 * 99; i++) lines += direction[i] != 0;
    // each playing square sees 21 to 27 others: 1456 ordered pairs in all
    EXPECT_EQ(lines, 1456);
}

TEST_F(AttackFixture, ProbesLeaveThePositionAsTheyFoundIt)
{
    load(&pos, "4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1");
    Position before = pos;
    EXPECT_NE(t_mv_p_w(&pos, 85, 64), 0);
    EXPECT_EQ(memcmp(&before, &pos, sizeof pos), 0);
    // en passant uncovering the rank
    load(&pos, "8/8/8/K2pP2r/8/8/8/6k1 w - d6 0 1");
    before = pos;
    EXPECT_NE(t_mv_B_w(&pos, 55, 44), 0);
    EXPECT_EQ(memcmp(&before, &pos, sizeof pos), 0);
    load(&pos, "8/8/8/K2pP3/8/8/8/6k1 w - d6 0 1");
    EXPECT_EQ(t_mv_B_w(&pos, 55, 44), 0);
    // black's en passant, and a king step next to the other king
    load(&pos, "6K1/8/8/8/R2Pp2k/8/8/8 b - d3 0 1");
    before = pos;
    EXPECT_NE(t_mv_B_b(&pos, 65, 74), 0);
    EXPECT_EQ(memcmp(&before, &pos, sizeof pos), 0);
    load(&pos, "8/8/8/8/8/2k5/8/K7 w - - 0 1");
    before = pos;
    EXPECT_NE(t_mv_k_w(&pos, 91, 82), 0);
    EXPECT_EQ(t_mv_k_w(&pos, 91, 92), 0);
    EXPECT_EQ(memcmp(&before, &pos, sizeof pos), 0);
    EXPECT_NE(t_mv_k_b(&pos, 73, 82), 0);
}
