// tests/movegen/bitboard_test.cpp: the leaf counter's bitboard tables against
// walks on the mailbox, over every square and many occupancies.
#include <gtest/gtest.h>
#include "movegen/rules.h"
#include "support/support.h"

static uint64_t next_random(uint64_t *state)
{
    *state = *state * 6364136223846793005ull + 1442695040888963407ull;
    return *state >> 11 ^ *state << 29;
}

// The mailbox square of bit k: a8 = 21 is bit 0, h1 = 98 is bit 63.
static int mailbox(int k) { return 21 + k / 8 * 10 + k % 8; }

// Targets of steps from mailbox square s; a slider goes on until a square of
// `occupied` (bits) or the border stops it, the stopping square included.
static Bitboard walk(int s, const int *steps, int count, bool slide, Bitboard occupied)
{
    Bitboard set = 0;
    for (int i = 0; i < count; i++)
        for (int t = s + steps[i]; board[t] == 0; t += steps[i]) {
            const Bitboard bit = 1ull << bitboards.square[t];
            set |= bit;
            if (!slide || (occupied & bit)) break;
        }
    return set;
}

TEST(Bitboards, SquareMapAndStepTablesMatchTheMailbox)
{
    engine_setup();
    build_bitboards();
    const int knight[8] = {19, -19, 8, -8, 12, -12, 21, -21}, king[8] = {1, -1, 10, -10, 9, -9, 11, -11};
    const int white_takes[2] = {-9, -11}, black_takes[2] = {9, 11};
    for (int m = 0; m < 120; m++) {
        const bool inside = board[m] == 0;
        EXPECT_EQ(bitboards.square[m] >= 0, inside) << m;
        if (!inside) {
            EXPECT_EQ(bitboards.bit[m], 0u) << m;
            continue;
        }
        const int k = bitboards.square[m];
        EXPECT_EQ(mailbox(k), m);
        EXPECT_EQ(bitboards.mailbox[k], m);
        EXPECT_EQ(bitboards.bit[m], 1ull << k);
        EXPECT_EQ(bitboards.knight[k], walk(m, knight, 8, false, 0)) << m;
        EXPECT_EQ(bitboards.king[k], walk(m, king, 8, false, 0)) << m;
        EXPECT_EQ(bitboards.pawn_takes[0][k], walk(m, white_takes, 2, false, 0)) << m;
        EXPECT_EQ(bitboards.pawn_takes[1][k], walk(m, black_takes, 2, false, 0)) << m;
    }
}

TEST(Bitboards, BetweenHoldsTheSquaresOfTheLineStrictlyInside)
{
    build_bitboards();
    const int queen[8] = {1, -1, 10, -10, 9, -9, 11, -11};
    int lines = 0;
    for (int a = 0; a < 64; a++) {
        Bitboard expected[64] = {0};
        for (int i = 0; i < 8; i++) {
            Bitboard passed = 0;
            for (int t = mailbox(a) + queen[i]; board[t] == 0; t += queen[i]) {
                expected[bitboards.square[t]] = passed;
                passed |= bitboards.bit[t];
                lines++;
            }
        }
        for (int b = 0; b < 64; b++) EXPECT_EQ(bitboards.between[a][b], expected[b]) << a << " " << b;
    }
    EXPECT_EQ(lines, 1456);  // ordered pairs of squares sharing a rank, file or diagonal
}

// A wrong multiplier lets two occupancies with different attack sets share an
// entry: the later one overwrites the other. Sparse and dense random boards
// and the empty and the full board reach every table.
TEST(Bitboards, SliderAttacksMatchRayWalksForManyOccupancies)
{
    build_bitboards();
    const int rook[4] = {1, -1, 10, -10}, bishop[4] = {9, -9, 11, -11};
    uint64_t state = 12345;
    for (int k = 0; k < 64; k++) {
        const int m = mailbox(k);
        for (int i = 0; i < 3000; i++) {
            Bitboard occupied = next_random(&state);
            if (i % 3 == 1) occupied &= next_random(&state);
            if (i % 3 == 2) occupied &= next_random(&state) & next_random(&state);
            if (i == 0) occupied = 0;
            if (i == 1) occupied = ~0ull;
            ASSERT_EQ(slider_attacks(bitboards.rook[k], occupied), walk(m, rook, 4, true, occupied)) << m;
            ASSERT_EQ(slider_attacks(bitboards.bishop[k], occupied), walk(m, bishop, 4, true, occupied)) << m;
        }
    }
}

TEST(Bitboards, PortablePopcountCountsEveryBit)
{
    uint64_t state = 99;
    for (int i = 0; i < 20000; i++) {
        Bitboard b = next_random(&state);
        if (i % 4 == 1) b &= next_random(&state);
        if (i == 2) b = ~0ull;
        if (i == 3) b = 0;
        int bits = 0;
        for (int k = 0; k < 64; k++) bits += (int)(b >> k & 1);
        ASSERT_EQ(popcount_portable(b), bits) << b;
    }
}
