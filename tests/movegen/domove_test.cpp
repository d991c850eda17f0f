// tests/movegen/domove_test.cpp: make and unmake on the cases where a field is
// easy to get wrong: the undo entries, castling slots in both modes, en
// passant, promotion, and the castling rights that follow the rooks.
#include <gtest/gtest.h>
#include <string.h>
#include "support/support.h"

// The tests load a FEN into pos, play generated moves through find and play, and check single
// fields and undo entries, the key against fresh_key, and the whole record against a copy saved
// before the move. Squares count ten to a row from a8 = 21 to h1 = 98, so e2 is 85 and e4 is 65.
struct MakeFixture : ::testing::Test {
    Position pos;
    void SetUp() override
    {
        engine_setup();
        UCI_Chess960 = 0;
    }
    // The mode is a global, so a Chess960 test must not leave it set for the next test in the same
    // process.
    void TearDown() override { UCI_Chess960 = 0; }
    // The generated move from `from` to `to` (the first one, for promotions).
    Move find(int from, int to, int kind = -1)
    {
        Move list[256];
        int n = makemovelist(&pos, list);
        // A negative kind accepts the first match. An under-promotion needs its kind, because four
        // moves then share from and to: 81 to 91 with kind 20 picks the knight.
        for (int i = 0; i < n; i++)
            if (list[i].from == from && list[i].to == to && (kind < 0 || list[i].kind == kind)) return list[i];
        ADD_FAILURE() << "no move " << from << "-" << to;
        return Move{};
    }
    void play(int from, int to, int kind = -1) { domove(find(from, to, kind), &pos); }
    uint64_t fresh_key()
    {
        // sethash writes into the record it is given, so it runs on a copy and the key domove kept
        // in pos stays as it was for the comparison.
        Position copy = pos;
        sethash(&copy);
        return copy.hash_key;
    }
    // Every field but the scratch entries.
    bool same(const Position &a)
    {
        // memcmp looks at the whole record, so the scratch entries are zeroed in copies of both
        // sides. Counts are indexed by piece + 5, which makes entry 5 that of piece 0, the empty
        // square.
        Position x = a, y = pos;
        x.piece_list[0] = y.piece_list[0] = 0;
        x.piece_count[5] = y.piece_count[5] = 0;
        return memcmp(&x, &y, sizeof x) == 0;
    }
    int flags()
    {
        // One decimal digit per flag. moved_RL goes with the h1 rook and moved_RR with the a1
        // rook, moved_rL with h8 and moved_rR with a8, so 101 means that both a-file rooks lost
        // their right.
        return pos.moved_K * 100000 + pos.moved_k * 10000 + pos.moved_RL * 1000 + pos.moved_RR * 100 +
               pos.moved_rL * 10 + pos.moved_rR;
    }
};

TEST_F(MakeFixture, PawnDoubleStepAndTheUndoStack)
{
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const Position start = pos;
    play(85, 65);
    EXPECT_EQ(pos.ep_field, 75);
    EXPECT_EQ(pos.fifty, 0);
    EXPECT_EQ(pos.color, -1);
    EXPECT_EQ(pos.stack_ply, 1);
    EXPECT_EQ(pos.halfmove_nr, 2);
    // Entry 0 holds the key of the loaded position. Entry n holds move n, the key after it and the
    // en-passant field from before it: e2-e4 stores 0 there, the reply stores 75.
    EXPECT_EQ(movestack[0].hash_key, start.hash_key);
    EXPECT_EQ(pos.hash_key, fresh_key());
    const uint64_t after_e4 = pos.hash_key;
    play(35, 55);
    EXPECT_EQ(movestack[1].from, 85);
    EXPECT_EQ(movestack[1].to, 65);
    EXPECT_EQ(movestack[1].captured, 0);
    EXPECT_EQ(movestack[1].ep_field, 0);
    EXPECT_EQ(movestack[1].hash_key, after_e4);
    EXPECT_EQ(movestack[2].hash_key, pos.hash_key);
    EXPECT_EQ(movestack[2].ep_field, 75);
    undomove(&pos);
    undomove(&pos);
    EXPECT_TRUE(same(start));
}

TEST_F(MakeFixture, KnightsOutAndBackRestoreTheKey)
{
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const uint64_t start = pos.hash_key;
    play(97, 76);
    EXPECT_EQ(pos.fifty, 1);
    play(27, 46);
    play(76, 97);
    play(46, 27);
    // The key depends on the position and not on the path to it, so a repetition shows as equal
    // keys while the fifty count runs on to 4.
    EXPECT_EQ(pos.hash_key, start);
    EXPECT_EQ(pos.fifty, 4);
    EXPECT_EQ(movestack[4].hash_key, start);
}

TEST_F(MakeFixture, StandardCastlingMovesTheRookInItsSlot)
{
    load(&pos, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1");
    const Position before = pos;
    const int rook_slot = pos.slot[98];
    play(95, 97, 2);
    EXPECT_EQ(pos.squares[97], 6);
    EXPECT_EQ(pos.squares[96], 4);
    EXPECT_EQ(pos.squares[95], 0);
    EXPECT_EQ(pos.squares[98], 0);
    EXPECT_EQ(pos.slot[96], rook_slot);
    // slot maps a square to its piece_list index and piece_list maps back; both must follow the
    // rook from 98 to 96.
    EXPECT_EQ(pos.piece_list[rook_slot], 96);
    EXPECT_EQ(pos.wking, 97);
    EXPECT_EQ(pos.moved_K, 1);
    EXPECT_EQ(pos.moved_RR, 0);
    EXPECT_EQ(pos.fifty, 6);
    // For castling the undo code is the move's kind, 2 for short.
    EXPECT_EQ(movestack[1].undo_code, 2);
    EXPECT_EQ(movestack[1].from, 95);
    EXPECT_EQ(movestack[1].to, 97);
    EXPECT_EQ(pos.hash_key, fresh_key());
    undomove(&pos);
    EXPECT_TRUE(same(before));
    play(95, 93, 3);
    EXPECT_EQ(pos.squares[94], 4);
    EXPECT_EQ(pos.hash_key, fresh_key());
    undomove(&pos);
    EXPECT_TRUE(same(before));
}

TEST_F(MakeFixture, Chess960CastlingOverlaps)
{
    UCI_Chess960 = 1;
    // king f1, rook g1: they swap, the rook keeps its slot
    load(&pos, "4k3/8/8/8/8/8/8/5KR1 w G - 0 1");
    Position before = pos;
    int rook_slot = pos.slot[97];
    // In Chess960 mode the target is the rook's square, not the king's destination.
    play(96, 97, 2);
    EXPECT_EQ(pos.squares[97], 6);
    EXPECT_EQ(pos.squares[96], 4);
    EXPECT_EQ(pos.slot[96], rook_slot);
    // The king carries slot 0, so the rook's old number must not stay behind on g1.
    EXPECT_EQ(pos.slot[97], 0);
    EXPECT_EQ(movestack[1].from, 96);
    EXPECT_EQ(movestack[1].to, 97);
    EXPECT_EQ(pos.hash_key, fresh_key());
    undomove(&pos);
    EXPECT_TRUE(same(before));
    // king e1, rook already on f1: only the king moves
    load(&pos, "4k3/8/8/8/8/8/8/4KR2 w F - 0 1");
    before = pos;
    rook_slot = pos.slot[96];
    play(95, 96, 2);
    EXPECT_EQ(pos.squares[97], 6);
    // f1 is both start and end for the rook; clearing its start square after placing it would lose
    // it.
    EXPECT_EQ(pos.squares[96], 4);
    EXPECT_EQ(pos.squares[95], 0);
    EXPECT_EQ(pos.slot[96], rook_slot);
    EXPECT_EQ(pos.hash_key, fresh_key());
    undomove(&pos);
    EXPECT_TRUE(same(before));
    // king b1, rook a1, long: king c1, rook d1
    load(&pos, "4k3/8/8/8/8/8/8/RK6 w A - 0 1");
    before = pos;
    play(92, 91, 3);
    EXPECT_EQ(pos.squares[93], 6);
    EXPECT_EQ(pos.squares[94], 4);
    EXPECT_EQ(pos.squares[91] | pos.squares[92], 0);
    EXPECT_EQ(pos.wking, 93);
    undomove(&pos);
    EXPECT_TRUE(same(before));
}

TEST_F(MakeFixture, EnPassantKeepsTheCapturedPawnsSlot)
{
    load(&pos, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const Position before = pos;
    const int black_pawn_slot = pos.slot[54];
    play(55, 44, 6);
    EXPECT_EQ(pos.squares[54], 0);
    EXPECT_EQ(pos.squares[44], 1);
    // A zero square marks the slot as captured; the undo needs captured_slot to put the pawn back
    // under its old number.
    EXPECT_EQ(pos.piece_list[black_pawn_slot], 0);
    EXPECT_EQ(pos.piece_count[-1 + 5], 0);
    EXPECT_EQ(movestack[1].captured, -1);
    EXPECT_EQ(movestack[1].captured_slot, black_pawn_slot);
    // The capture leaves the field at d6.
    EXPECT_EQ(pos.ep_field, 44);
    EXPECT_EQ(pos.hash_key ^ ephashkey[44], fresh_key() ^ ephashkey[44]);
    undomove(&pos);
    EXPECT_TRUE(same(before));
    EXPECT_EQ(pos.slot[54], black_pawn_slot);
}

TEST_F(MakeFixture, PromotionWithCapture)
{
    load(&pos, "rn2k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    const Position before = pos;
    const int pawn_slot = pos.slot[32], rook_slot = pos.slot[21];
    play(32, 21, 7);
    EXPECT_EQ(pos.squares[21], 5);
    // The queen takes over the pawn's slot, so the undo must give a8 back to the rook's slot.
    EXPECT_EQ(pos.slot[21], pawn_slot);
    EXPECT_EQ(pos.piece_count[1 + 5], 0);
    EXPECT_EQ(pos.piece_count[5 + 5], 1);
    EXPECT_EQ(pos.piece_count[-4 + 5], 0);
    EXPECT_EQ(pos.hash_key, fresh_key());
    undomove(&pos);
    EXPECT_TRUE(same(before));
    EXPECT_EQ(pos.slot[21], rook_slot);
    // under-promotion of black with a push
    load(&pos, "4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
    const Position b2 = pos;
    play(81, 91, 20);
    EXPECT_EQ(pos.squares[91], -2);
    EXPECT_EQ(pos.piece_count[-2 + 5], 1);
    EXPECT_EQ(pos.hash_key, fresh_key());
    undomove(&pos);
    EXPECT_TRUE(same(b2));
}

TEST_F(MakeFixture, KingAndRookMovesTakeRights)
{
    load(&pos, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    Position before = pos;
    play(95, 85);
    EXPECT_EQ(flags(), 100000);
    // The code names the right the mover gave up: -1 for the king, -2 for the h1 rook, -3 for the
    // a1 rook.
    EXPECT_EQ(movestack[1].undo_code, -1);
    undomove(&pos);
    EXPECT_TRUE(same(before));
    play(98, 88);
    EXPECT_EQ(flags(), 1000);
    EXPECT_EQ(movestack[1].undo_code, -2);
    undomove(&pos);
    play(91, 81);
    EXPECT_EQ(flags(), 100);
    EXPECT_EQ(movestack[1].undo_code, -3);
    undomove(&pos);
    EXPECT_TRUE(same(before));
    // a king whose rook flags are both set: the undo restores its flag too
    load(&pos, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    pos.moved_K = 0;
    before = pos;
    play(95, 85);
    EXPECT_EQ(pos.moved_K, 1);
    undomove(&pos);
    EXPECT_TRUE(same(before));
    // with moved_K already set a rook move from h1 changes no flag
    load(&pos, "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1");
    play(98, 88);
    EXPECT_EQ(flags(), 101100);
    // No flag changed, so the code is 0 and an undo has no right to give back.
    EXPECT_EQ(movestack[1].undo_code, 0);
}

TEST_F(MakeFixture, CapturedRookTakesItsRight)
{
    load(&pos, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const Position before = pos;
    // Ra1xa8 takes white's long right and black's long right in one move
    play(91, 21);
    EXPECT_EQ(flags(), 101);
    // The code names only the mover's right, yet the undo must restore black's as well.
    EXPECT_EQ(movestack[1].undo_code, -3);
    undomove(&pos);
    EXPECT_TRUE(same(before));
    // a bishop taking the h8 rook takes black's short right only
    load(&pos, "r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq - 0 1");
    play(82, 28);
    EXPECT_EQ(flags(), 10);
    EXPECT_EQ(movestack[1].undo_code, -5);
    // a rook that is not the castling rook leaving a1 takes nothing (Chess960)
    UCI_Chess960 = 1;
    load(&pos, "4k3/8/8/8/8/8/8/R1RK4 w C - 0 1");
    EXPECT_EQ(rooks[0], 93);
    play(91, 81);
    // Only the c-rook's right was loaded, so moved_k, moved_RL, moved_rL and moved_rR are set from
    // the start; the digit for moved_RR turns 1 when the rook on 93 leaves.
    EXPECT_EQ(flags(), 11011);
    undomove(&pos);
    play(93, 83);
    EXPECT_EQ(flags(), 11111);
}

TEST_F(MakeFixture, CastlingKeepsTheFiftyCountGoing)
{
    UCI_Chess960 = 1;
    load(&pos, "4k3/8/8/8/8/8/8/5KR1 w G - 7 1");
    play(96, 97, 2);
    // The target square holds white's own rook, which must not count as a capture and reset the
    // count.
    EXPECT_EQ(pos.fifty, 8);
}
