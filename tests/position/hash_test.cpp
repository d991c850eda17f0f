// Zobrist keys: the fixed draw order and what the key covers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include "support/support.h"

namespace {

TEST(Hash, KeysComeFromTheUnseededGeneratorInFixedOrder)
{
    engine_setup();
    srand(1);  // the state of a generator that was never seeded
    uint64_t draws[1561];
    for (int i = 0; i < 1561; i++) draws[i] = U64Rand();
    EXPECT_EQ(hashkeys[0][0][0], draws[0]);
    EXPECT_EQ(hashkeys[0][1][21], draws[141]);
    EXPECT_EQ(hashkeys[1][5][119], draws[1439]);
    EXPECT_EQ(ephashkey[0], draws[1440]);
    EXPECT_EQ(hash_side, draws[1560]);
}

TEST(Hash, KeyCoversPiecesSideAndEnPassantButNotCastling)
{
    Position a, b;
    load(&a, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    load(&b, "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    EXPECT_EQ(a.hash_key, b.hash_key);
    load(&b, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    EXPECT_EQ(a.hash_key ^ b.hash_key, hash_side);
    Position c;  // an en-passant square that a pawn has just passed
    load(&b, "r3k2r/8/8/3Pp3/8/8/8/R3K2R w KQkq e6 0 1");
    load(&c, "r3k2r/8/8/3Pp3/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(b.hash_key ^ c.hash_key, ephashkey[45]);
    load(&b, "r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1");
    EXPECT_EQ(a.hash_key ^ b.hash_key, hashkeys[1][3][98] ^ hashkeys[1][3][97]);
    Position s;
    load(&s, start_fen);
    EXPECT_NE(s.hash_key & hash_side, 0u);
}

}  // namespace
