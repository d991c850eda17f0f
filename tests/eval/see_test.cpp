// tests/eval/see_test.cpp: the exchange estimate on worked positions, with the
// console's squares: target e2 (85), second square e4 (65).
#include <gtest/gtest.h>
#include <string.h>
#include "support/support.h"
#include "eval/eval.h"

TEST(SeeTest, WorkedPositions)
{
    struct Case {
        const char *fen;
        int result;
        const char *why;
    };
    static const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, "e4 empty: not worth more than the pawn"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1, "both squares empty"},
        // White pawn e2 (1) under a knight on e4 (3). White: rook e7 through the
        // knight (5), king e1 (6). Black: pawn d3 (-1), bishop a6 behind it (-3).
        {"7k/4R3/b7/8/4N3/3p4/4P3/4K3 w - - 0 1", 2, "1 + (-1+5) + (-3+6) - 6"},
        {"7k/4R3/8/8/4N3/3p4/4P3/4K3 w - - 0 1", 5, "without the bishop: 1 + (-1+5) + (0+6) - 6"},
        {"7k/4R3/b7/8/4N3/8/4P3/4K3 w - - 0 1", 3, "bishop alone: 1 + (-3+5) + (0+6) - 6"},
        {"7k/4R3/8/8/4N3/4p3/4P3/4K3 w - - 0 1", 1, "a pawn in front attacks nothing: 1 + 0 > 0"},
        // Black knight e2 (-3), e4 empty (0).
        {"7k/4R3/q7/8/8/8/4n3/K7 w - - 0 1", -2, "-(-3 + (-9+5) - (-9))"},
        {"7k/4R3/8/8/8/8/4n3/K7 w - - 0 1", 3, "no black list: nothing subtracted"},
        {"7k/8/8/8/8/8/4n3/K7 w - - 0 1", 1, "no white attacker: -3 + 0 < 0"},
    };
    Position p;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        load(&p, c.fen);
        Position copy = p;
        EXPECT_EQ(see(&p, 85, 65), c.result) << c.fen;
        EXPECT_EQ(memcmp(&copy, &p, sizeof p), 0);
    }
}

TEST(SeeTest, OffBoardSquaresAreHarmless)
{
    Position p;
    load(&p, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    EXPECT_EQ(see(&p, 0, 65), 1);
    EXPECT_EQ(see(&p, 85, 119), 1);
    EXPECT_EQ(see(&p, -5, 500), 1);
}
