// Scores as text: the centipawn form up to the mate bound, the mate form beyond
// it, counted in moves of the side that mates.
#include <gtest/gtest.h>
#include "io/io.h"

TEST(ScoreText, CentipawnsUpToTheBoundThenMates)
{
    struct {
        int score;
        const char *text;
        int moves;
    } cases[] = {
        {0, "cp 0", 0},
        {-37, "cp -37", 0},
        {MATE_BOUND, "cp 9999935", 0},
        {-MATE_BOUND, "cp -9999935", 0},
        {MATE_BOUND + 1, "mate 32", 32},
        {-MATE_BOUND - 1, "mate -31", 32},
        {MATE - 1, "mate 1", 1},  // mates with its next move
        {MATE - 3, "mate 2", 2},
        {2 - MATE, "mate -1", 2},  // mated by the opponent's next move
        {4 - MATE, "mate -2", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.score);
        char buf[SCORE_TEXT_SIZE];
        EXPECT_STREQ(score_text(c.score, buf), c.text);
        EXPECT_EQ(is_mate_score(c.score), c.moves != 0);
        if (c.moves) {
            EXPECT_EQ(mate_moves(c.score), c.moves);
        }
    }
}
