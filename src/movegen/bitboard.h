// movegen/bitboard.h: private to movegen/. Bitboards of the 64 playing squares
// for the leaf counter: step and line tables and the sliders' attack sets,
// built once before the first count.
#pragma once
#include <stdint.h>
#include "movegen/movegen.h"

// Bit k is square k of the board in the mailbox's order: a8 = 0, h8 = 7,
// a1 = 56, h1 = 63, so that one step toward rank 8 is 8 bits down.
typedef uint64_t Bitboard;

// One slider's attack sets from one square: the squares whose occupancy
// matters, and the multiplier and shift that turn that occupancy into an
// index of `attacks`.
struct SliderTable {
    Bitboard mask;
    uint64_t multiplier;
    const Bitboard *attacks;
    int shift;
};

struct BitboardTables {
    Bitboard bit[120];           // mailbox square -> its bit, 0 off the board
    signed char square[120];     // mailbox square -> 0..63, -1 off the board
    unsigned char mailbox[64];   // 0..63 -> mailbox square
    Bitboard knight[64];         // a knight's targets
    Bitboard king[64];           // a king's targets
    Bitboard pawn_takes[2][64];  // squares a pawn takes on: [0] white, [1] black
    Bitboard between[64][64];    // squares strictly between two on a common line, else 0
    SliderTable rook[64];
    SliderTable bishop[64];
};

extern BitboardTables bitboards;  // filled by build_bitboards, constant after it
void build_bitboards();           // once, before the first count

static inline Bitboard slider_attacks(const SliderTable &t, Bitboard occupied)
{
    return t.attacks[((occupied & t.mask) * t.multiplier) >> t.shift];
}

// The number of set bits without the popcnt instruction, which the default
// build's baseline lacks: the bits are added in parallel within the word.
static inline int popcount_portable(Bitboard b)
{
    b = b - ((b >> 1) & 0x5555555555555555ull);
    b = (b & 0x3333333333333333ull) + ((b >> 2) & 0x3333333333333333ull);
    b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return (int)((b * 0x0101010101010101ull) >> 56);
}
