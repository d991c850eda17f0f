// tests/movegen/count_test.cpp: count_two_plies, which counts the replies to
// each legal move without making it, against making every move and generating
// the replies. The positions put the moves it treats apart at the root and one
// ply below: rook captures that take the other side's castling rights, double
// steps that open en passant (pinned along the rank, or answering the check
// the step gives), promotions with and without capture, castling itself.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "support/support.h"

struct CountCase {
    const char *fen;
    int chess960;
};

static const CountCase count_cases[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0},  // rooks take rooks: both rights fall
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 0},
    {"r3k2r/1b4b1/8/8/8/8/1B4B1/R3K2R w KQkq - 0 1", 0},  // bishops take the castling rooks
    {"4k2r/8/8/8/7n/8/8/4K2R b Kk - 0 1", 0},             // Ng2+ and Nf3+ stop castling
    {"8/8/8/8/k3p2R/8/3P4/4K3 w - - 0 1", 0},             // d2-d4: exd3 would leave the rank open
    {"8/8/8/4k3/4p3/8/3P4/4K3 w - - 0 1", 0},             // d2-d4+: exd3 takes the checker
    {"8/8/8/2k5/3Pp3/8/8/4K2B b - d3 0 1", 0},            // exd3 from the FEN's en-passant field
    {"4k3/1P6/8/8/8/8/6p1/4K2R w K - 0 1", 0},            // promotions, one onto the rook's square
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 0},       // promotions with and without capture
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 0},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 0},
    {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", 1},  // Chess960 rooks on b and g
    {"rk5r/8/8/8/8/8/8/RK5R b KQkq - 0 1", 1},        // Chess960 king on b, castling both ways
};

// The record apart from its two scratch entries, which make and unmake use.
static bool same_record(const Position &a, const Position &b)
{
    Position x = a, y = b;
    x.piece_list[0] = y.piece_list[0] = 0;
    x.piece_count[5] = y.piece_count[5] = 0;
    return memcmp(&x, &y, sizeof x) == 0;
}

TEST(CountTwoPlies, EqualsTheRepliesOfEveryMadeMoveTwoPliesDeep)
{
    engine_setup();
    static Position pos;
    for (const CountCase &c : count_cases) {
        SCOPED_TRACE(c.fen);
        UCI_Chess960 = c.chess960;
        load(&pos, c.fen);
        Move list[256];
        const int n = makemovelist(&pos, list);
        const Position unmoved = pos;
        int moves = -1;
        const int counted = count_two_plies(&pos, &moves);
        EXPECT_TRUE(same_record(pos, unmoved)) << "the record changed";
        EXPECT_EQ(moves, n);
        EXPECT_EQ((uint64_t)counted, leaves(&pos, 2));
        for (int i = 0; i < n; i++) {
            domove(list[i], &pos);
            const int replies = makemovelist(&pos, list + n);  // the rest of the list is free
            EXPECT_EQ((uint64_t)count_two_plies(&pos, &moves), leaves(&pos, 2)) << "after move " << i;
            EXPECT_EQ(moves, replies) << "after move " << i;
            undomove(&pos);
        }
    }
    UCI_Chess960 = 0;
}
