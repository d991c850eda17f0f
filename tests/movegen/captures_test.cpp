// tests/movegen/captures_test.cpp: the quiescence search's capture list.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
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

// FEN of a board with the pieces given as (mailbox square, letter).
static std::string board_fen(const std::vector<std::pair<int, char>> &pieces, char side)
{
    char grid[8][8];
    memset(grid, 0, sizeof grid);
    for (const auto &pc : pieces) grid[pc.first / 10 - 2][pc.first % 10 - 1] = pc.second;
    std::string fen;
    for (int r = 0; r < 8; r++) {
        int empty = 0;
        for (int c = 0; c < 8; c++) {
            if (!grid[r][c]) {
                empty++;
                continue;
            }
            if (empty) fen += (char)('0' + empty);
            empty = 0;
            fen += grid[r][c];
        }
        if (empty) fen += (char)('0' + empty);
        if (r < 7) fen += '/';
    }
    return fen + " " + side + " - - 0 1";
}

// The king's captures for each of its eight neighbours alone, for both sides,
// in the middle and in the corners (where border squares surround it): each
// lone enemy next to the king is taken, and nothing else is listed.
TEST_F(CaptureFixture, KingTakesOnEachNeighbour)
{
    static const int steps[8] = {1, -1, 10, -10, 9, -9, 11, -11};
    for (int white = 0; white < 2; white++)
        for (int k : {65, 21, 28, 91, 98, 55}) {
            // the other king in a far corner
            const int far = k / 10 < 6 ? (k % 10 < 5 ? 98 : 91) : (k % 10 < 5 ? 28 : 21);
            load(&pos, board_fen({{k, white ? 'K' : 'k'}, {far, white ? 'k' : 'K'}}, white ? 'w' : 'b').c_str());
            EXPECT_EQ(caps().size(), 0u) << "king on " << k;
            for (int d : steps) {
                const int t = k + d;
                if (t / 10 < 2 || t / 10 > 9 || t % 10 < 1 || t % 10 > 8 || t == far) continue;
                const std::string fen =
                    board_fen({{k, white ? 'K' : 'k'}, {far, white ? 'k' : 'K'}, {t, white ? 'n' : 'N'}},
                              white ? 'w' : 'b');
                load(&pos, fen.c_str());
                const std::vector<Move> m = caps();
                ASSERT_EQ(m.size(), 1u) << fen;
                EXPECT_EQ(m[0].from, k) << fen;
                EXPECT_EQ(m[0].to, t) << fen;
                EXPECT_EQ(m[0].captured, white ? -2 : 2) << fen;
            }
        }
}
