// tests/position/tables_test.cpp: piece values, the source tables as
// transcribed, and the two derived tables built from them.
#include <gtest/gtest.h>
#include <string.h>
#include "support/support.h"
#include "position/position.h"

class TablesTest : public ::testing::Test {
protected:
    Position pos;
    void SetUp() override
    {
        engine_setup();
        init(&pos);
    }
};

static int playing(int s) { return s >= 21 && s <= 98 && s % 10 >= 1 && s % 10 <= 8; }

TEST_F(TablesTest, DefaultPieceValues)
{
    static const int expected[15] = {0,   -9999999, -900, -500, -325, -300,    -100, 0,
                                     100, 300,      325,  500,  900,  9999999, 0};
    value_piece[8] = 123;  // a configured value is put back by the defaults
    set_default_piece_values();
    for (int i = 0; i < 15; i++) EXPECT_EQ(value_piece[i], expected[i]) << "index " << i;
}

// One or two telling squares of every source table (a transcription check).
TEST_F(TablesTest, SourceTableSamples)
{
    struct Sample {
        const int *table;
        const char *name;
        int square, value;
    };
    static const Sample samples[] = {
        {white_pawn, "pawn e4", 65, 28},
        {white_pawn, "pawn d4", 64, 26},
        {white_pawn, "pawn a2", 81, 4},
        {white_pawn, "pawn d5", 54, 29},
        {white_pawn_endgame, "pawn eg d7", 34, 50},
        {white_pawn_endgame, "pawn eg a6", 41, 28},
        {white_knight, "knight a8", 21, -7},
        {white_knight, "knight b1", 92, 2},
        {white_knight, "knight f3", 76, 18},
        {white_bishop, "bishop a3", 71, 26},
        {white_bishop, "bishop c6", 43, 32},
        {white_rook, "rook a6", 41, -2},
        {white_rook, "rook d1", 94, 3},
        {white_rook, "rook h7", 38, 10},
        {white_queen, "queen g7", 37, -2},
        {white_queen, "queen f3", 76, 1},
        {white_queen, "queen a1", 91, -2},
        {white_king_middlegame, "king g1", 97, 16},
        {white_king_middlegame, "king c1", 93, 14},
        {white_king_middlegame, "king h1", 98, 5},
        {white_king_middlegame, "king a3", 71, -7},
        {white_king_endgame, "king eg d5", 54, 15},
        {white_king_endgame, "king eg g1", 97, 0},
        {white_king_endgame, "king eg c1", 93, 1},
    };
    for (const Sample &s : samples) EXPECT_EQ(s.table[s.square], s.value) << s.name;

    const int *all[8] = {white_pawn, white_pawn_endgame, white_knight,          white_bishop,
                         white_rook, white_queen,        white_king_middlegame, white_king_endgame};
    for (int t = 0; t < 8; t++)
        for (int s = 0; s < 120; s++)
            if (!playing(s)) {
                EXPECT_EQ(all[t][s], 0) << "table " << t << " border square " << s;
            }
}

TEST_F(TablesTest, ReflectSquare)
{
    EXPECT_EQ(reflect_square(35), 85);  // e7 <-> e2
    EXPECT_EQ(reflect_square(27), 97);  // g8 <-> g1
    EXPECT_EQ(reflect_square(64), 54);  // d4 <-> d5
    for (int s = 0; s < 120; s++) {
        int r = reflect_square(s);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 120);
        EXPECT_EQ(reflect_square(r), s);
        EXPECT_EQ(playing(r), playing(s)) << s;
    }
}

TEST_F(TablesTest, DerivedTableExamples)
{
    EXPECT_EQ(square_value[2 + 7][76], 18);   // white knight f3
    EXPECT_EQ(square_value[-2 + 7][46], 18);  // black knight f6
    EXPECT_EQ(square_value[6 + 7][97], 16);   // white king g1
    EXPECT_EQ(square_value[-6 + 7][27], 16);  // black king g8
    EXPECT_EQ(square_value[-1 + 7][35], 0);   // black pawn e7
    EXPECT_EQ(square_value[-1 + 7][64], 29);  // black pawn d4, seen as d5
}

TEST_F(TablesTest, DerivedTablesShape)
{
    const int *white_rows[6] = {white_pawn, white_knight, white_bishop,
                                white_rook, white_queen,  white_king_middlegame};
    for (int s = 0; s < 120; s++) {
        for (int r : {0, 7, 14}) {
            EXPECT_EQ(square_value[r][s], 0);
            EXPECT_EQ(square_movesort[r][s], 0);
        }
        for (int k = 1; k <= 6; k++) {
            SCOPED_TRACE(testing::Message() << "piece " << k << " square " << s);
            EXPECT_EQ(square_value[7 + k][s], white_rows[k - 1][s]);
            EXPECT_EQ(square_value[7 - k][s], white_rows[k - 1][reflect_square(s)]);
            if (!playing(s)) {
                EXPECT_EQ(square_value[7 - k][s], 0);
            }
        }
    }
    EXPECT_EQ(memcmp(square_value, square_movesort, sizeof square_value), 0);
}

// A rebuild puts the middlegame rows back whatever was written into them.
TEST_F(TablesTest, InitRebuildsTables)
{
    memcpy(square_value[13], white_king_endgame, sizeof square_value[13]);
    square_movesort[8][65] = 999;
    EXPECT_EQ(square_value[13][97], 0);
    init(&pos);
    EXPECT_EQ(square_value[13][97], 16);
    EXPECT_EQ(square_movesort[8][65], 28);
}
