// The record check: a loaded position passes, and each kind of damage a faulty
// make, unmake or loader could leave behind is caught and named.
#include <gtest/gtest.h>
#include <string.h>
#include <functional>
#include "support/support.h"

TEST(PositionCheck, NamesEachDamage)
{
    engine_setup();
    // castling rights both ways, an en-passant square, pieces in every slot range
    const char *fen = "r3k2r/pppq1ppp/2n5/3pP3/8/2N5/PPP2PPP/R3K2R w KQkq d6 0 1";
    struct Case {
        const char *what;
        std::function<void(Position &)> damage;
        const char *fault;
    } cases[] = {
        {"border square emptied", [](Position &p) { p.squares[20] = 0; }, "border square wrong"},
        {"border inside the board", [](Position &p) { p.squares[56] = 7; }, "border square wrong"},
        {"unknown code", [](Position &p) { p.squares[56] = 9; }, "no piece code on a square"},
        {"slot left on an empty square", [](Position &p) { p.slot[56] = p.slot[54]; },
         "empty or king square holds a slot"},
        {"piece placed without a slot", [](Position &p) { p.squares[56] = 2; }, "piece without a slot"},
        {"list points elsewhere", [](Position &p) { p.piece_list[p.slot[54]] = 64; },
         "piece_list does not point back to the square"},
        {"colours swapped on d5 and a2",
         [](Position &p) {
             p.squares[54] = 1;
             p.squares[81] = -1;
         },
         "piece in a slot of the other colour"},
        {"captured piece still listed", [](Position &p) { p.piece_list[SLOT_LAST] = 66; },
         "piece_list entry without its piece"},
        {"count not updated", [](Position &p) { p.piece_count[-1 + 5]++; }, "piece_count differs from the board"},
        {"second white king", [](Position &p) { p.squares[65] = 6; }, "not one king each"},
        {"king moved, square not",
         [](Position &p) {
             p.squares[95] = 0;
             p.squares[96] = 6;
         },
         "wking is not the white king's square"},
        {"black king square off the board", [](Position &p) { p.bking = 200; }, "bking is not the black king's square"},
        {"no side to move", [](Position &p) { p.color = 0; }, "side to move neither 1 nor -1"},
        {"en passant on rank 5", [](Position &p) { p.ep_field = 54; }, "ep_field off ranks 3 and 6"},
        {"castling flag out of range", [](Position &p) { p.moved_rL = 2; }, "castling flag neither 0 nor 1"},
        {"castling rook on rank 2", [](Position &) { rooks[1] = 88; }, "castling rook square off its back rank"},
        {"black rook on white's rank", [](Position &) { rooks[3] = 98; }, "castling rook square off its back rank"},
        {"undo count below zero", [](Position &p) { p.stack_ply = -1; }, "stack_ply negative"},
        {"key one bit off", [](Position &p) { p.hash_key ^= 1; }, "hash_key differs from sethash"},
        {"side changed, key not", [](Position &p) { p.color = -1; }, "hash_key differs from sethash"},
        // the scratch entries are no promise
        {"scratch list entry", [](Position &p) { p.piece_list[0] = 77; }, nullptr},
        {"scratch count", [](Position &p) { p.piece_count[5] = 3; }, nullptr},
    };
    static Position pos;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        load(&pos, fen);
        ASSERT_EQ(position_fault(&pos), nullptr);
        ASSERT_TRUE(position_ok(&pos));
        int saved_rooks[4];
        memcpy(saved_rooks, rooks, sizeof rooks);
        c.damage(pos);
        const char *fault = position_fault(&pos);
        const bool ok = position_ok(&pos);
        memcpy(rooks, saved_rooks, sizeof rooks);
        if (c.fault) {
            ASSERT_NE(fault, nullptr);
            EXPECT_STREQ(fault, c.fault);
            EXPECT_FALSE(ok);
        } else {
            EXPECT_EQ(fault, nullptr) << fault;
            EXPECT_TRUE(ok);
        }
    }
}
