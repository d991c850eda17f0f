// position/hash.cpp: Zobrist keys. rand() is never seeded, so every run draws
// the same keys and logged keys can be compared between runs.
#include <stdlib.h>
#include "position/position.h"

uint64_t hashkeys[2][6][120];
uint64_t ephashkey[120];
uint64_t hash_side;

uint64_t U64Rand()
{
    uint64_t r1 = (uint64_t)rand();
    uint64_t r2 = (uint64_t)rand();
    uint64_t r3 = (uint64_t)rand();
    uint64_t r4 = (uint64_t)rand();
    uint64_t r5 = (uint64_t)rand();
    return r1 ^ (r2 << 15) ^ (r3 << 30) ^ (r4 << 45) ^ (r5 << 60);
}

void init_hash()
{
    for (int side = 0; side < 2; side++)
        for (int piece = 0; piece < 6; piece++)
            for (int sq = 0; sq < 120; sq++) hashkeys[side][piece][sq] = U64Rand();
    for (int sq = 0; sq < 120; sq++) ephashkey[sq] = U64Rand();
    hash_side = U64Rand();
}

void sethash(Position *p)
{
    uint64_t key = 0;
    for (int s = SLOT_WHITE_PAWNS; s < SLOT_BLACK_PAWNS; s++) {
        int c = p->squares[p->piece_list[s]];
        if (c >= 1 && c <= 5) key ^= hashkeys[1][c - 1][p->piece_list[s]];
    }
    for (int s = SLOT_BLACK_PAWNS; s <= SLOT_LAST; s++) {
        int c = p->squares[p->piece_list[s]];
        if (c >= -5 && c <= -1) key ^= hashkeys[0][-c - 1][p->piece_list[s]];
    }
    key ^= hashkeys[1][5][p->wking];
    key ^= hashkeys[0][5][p->bking];
    if (p->color == 1) key ^= hash_side;
    if (p->ep_field != 0) key ^= ephashkey[p->ep_field];
    p->hash_key = key;
}
