// tests/eval/evaluate_test.cpp: the king-shelter and unstoppable-pawn terms,
// the recount and its one-way endgame switch, and the incremental material.
#include <gtest/gtest.h>
#include <string.h>
#include "support/support.h"
#include "eval/eval.h"
#include "movegen/movegen.h"

class EvalTest : public ::testing::Test {
protected:
    Position pos;
    void SetUp() override
    {
        engine_setup();
        set_default_piece_values();
        init(&pos);
    }
    // What evalnega adds to the material, from White's side.
    int bonus(const char *fen)
    {
        load(&pos, fen);
        return evalnega(&pos) * pos.color - pos.material;
    }
};

static const char START[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(EvalTest, StartPosition)
{
    load(&pos, START);
    pos.material = 12345;
    state(&pos);
    EXPECT_EQ(pos.material, 0);
    EXPECT_EQ(evalnega(&pos), 0);
    pos.color = -1;
    EXPECT_EQ(evalnega(&pos), 0);
    EXPECT_EQ(square_value[13][97], 16);  // no switch: both sides keep their queens
    EXPECT_EQ(square_value[1][27], 16);
}

struct BonusCase {
    const char *fen;
    int bonus;
    const char *why;
};

TEST_F(EvalTest, KingShelter)
{
    static const BonusCase cases[] = {
        // Black has queen, rook and bishop (17 units); White too little for Black's term.
        {"rqb1k3/8/8/8/8/8/5PPP/5RK1 w - - 0 1", 110, "g1, rook f1, f2 g2 h2"},
        {"rqb1k3/8/8/8/8/7P/5PP1/5RK1 w - - 0 1", 110, "g2 and h3 still shelter"},
        {"rqb1k3/8/8/8/8/6PP/5P2/5RK1 w - - 0 1", 30, "f2 g3 h3: no shelter"},
        {"rqb1k3/8/8/8/8/6P1/5P1P/5RK1 w - - 0 1", 110, "f2 g3 h2"},
        {"rqb1k3/8/8/8/8/8/6PP/5R1K w - - 0 1", 80, "h1: shelter, no rook bonus"},
        {"rqb1k3/8/8/8/8/8/5PPP/6KR w - - 0 1", 80, "rook bonus only with the rook on f1"},
        {"rqb1k3/8/8/8/8/P7/1P6/1K6 w - - 0 1", 80, "b1 with b2 a3"},
        {"rqb1k3/8/8/8/8/1P6/P1P5/K7 w - - 0 1", 80, "a1 with c2 b3 a2"},
        {"rqb1k3/8/8/8/8/8/PPP5/2KR4 w - - 0 1", 20, "c1 with rook d1, no shelter for c1"},
        {"rqb1k3/8/8/8/8/8/5PPP/4K2R w - - 0 1", 0, "e1: nothing"},
        {"rq2k3/p7/8/8/8/8/5PPP/5RK1 w - - 0 1", 110, "Black has exactly 15 units"},
        {"rq2k3/8/8/8/8/8/5PPP/5RK1 w - - 0 1", 0, "Black has 14 units: no term"},
        // The mirror image; White has queen, rook and bishop.
        {"5rk1/5ppp/8/8/8/8/8/RQB1K3 b - - 0 1", -110, "g8, rook f8, f7 g7 h7"},
        {"5rk1/5pp1/7p/8/8/8/8/RQB1K3 b - - 0 1", -110, "g7 and h6"},
        {"1k6/1p6/p7/8/8/8/8/RQB1K3 b - - 0 1", -80, "b8 with b7 a6"},
        {"k7/p1p5/1p6/8/8/8/8/RQB1K3 b - - 0 1", -80, "a8 with c7 b6 a7"},
        {"2kr4/ppp5/8/8/8/8/8/RQB1K3 b - - 0 1", -20, "c8 with rook d8"},
        {"6rk/6pp/8/8/8/8/8/RQB1K3 b - - 0 1", -80, "h8 with g7 h7, no rook bonus"},
        {"5k2/5ppp/8/8/8/8/8/RQB1K3 b - - 0 1", 0, "f8: nothing"},
        {"5rk1/5ppp/8/8/8/8/8/RQ2K3 b - - 0 1", 0, "White has 14 units"},
        // Both at once.
        {"rqb2rk1/5ppp/8/8/8/8/5PPP/RQB2RK1 w - - 0 1", 0, "+110 and -110"},
        {"q1b2rk1/5ppp/8/8/8/8/5PPP/QBKR4 w - - 0 1", -90, "+20 and -110"},
    };
    for (const BonusCase &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(bonus(c.fen), c.bonus) << c.fen;
    }
}

TEST_F(EvalTest, ShelterSignForSideToMove)
{
    load(&pos, "5rk1/5ppp/8/8/8/8/8/RQB1K3 b - - 0 1");
    EXPECT_EQ(evalnega(&pos), 110 - pos.material);
    pos.color = 1;
    EXPECT_EQ(evalnega(&pos), pos.material - 110);
}

TEST_F(EvalTest, UnstoppablePawns)
{
    static const BonusCase cases[] = {
        {"7k/8/8/P7/8/8/8/K7 w - - 0 1", 900, "a5, king h8, White to move: 3 < 7"},
        {"7k/8/8/P7/8/8/8/K7 b - - 0 1", 900, "Black to move: 4 < 7"},
        {"8/2k5/8/P7/8/8/8/K7 w - - 0 1", 0, "king c7: 3 is not below 2"},
        {"6k1/8/8/8/8/8/P7/K7 w - - 0 1", 900, "a2 counts 5 (double step), king distance 6"},
        {"6k1/8/8/8/8/8/P7/K7 b - - 0 1", 0, "a2 with Black to move: 6 is not below 6"},
        {"6k1/8/8/8/8/P7/8/K7 w - - 0 1", 900, "a3 counts 5 too"},
        {"6k1/8/8/8/8/P7/8/K7 b - - 0 1", 0, "a3, Black to move"},
        {"7k/8/8/PP6/8/8/8/K7 w - - 0 1", 1800, "two unstoppable pawns"},
        {"7k/8/8/P7/8/8/8/K6N w - - 0 1", 0, "a knight on the board: no term"},
        {"7k/8/8/P7/8/8/8/K6n w - - 0 1", 0, "a black knight too"},
        // each of the other pieces ends the pawn ending as well
        {"7k/8/8/P7/4B3/8/8/K7 w - - 0 1", 0, "a white bishop"},
        {"7k/8/8/P7/4R3/8/8/K7 w - - 0 1", 0, "a white rook"},
        {"7k/8/8/P7/4Q3/8/8/K7 w - - 0 1", 0, "a white queen"},
        {"7k/8/8/P7/4b3/8/8/K7 w - - 0 1", 0, "a black bishop"},
        {"7k/8/8/P7/4r3/8/8/K7 w - - 0 1", 0, "a black rook"},
        {"7k/8/8/P7/4q3/8/8/K7 w - - 0 1", 0, "a black queen"},
        {"7k/7p/8/P7/8/8/8/K7 w - - 0 1", 0, "both sides have pawns"},
        {"k7/p7/8/8/8/8/8/7K b - - 0 1", -900, "black a7, king h1, Black to move: 5 < 7"},
        {"k7/p7/8/8/8/8/8/6K1 w - - 0 1", 0, "king g1, White to move: 6 is not below 6"},
        {"k7/p7/8/8/8/8/8/6K1 b - - 0 1", -900, "king g1, Black to move: 5 < 6"},
        {"k7/8/8/8/p7/8/8/7K w - - 0 1", -900, "black a4, White to move: 3 + 1 < 7"},
        {"k7/8/8/8/p7/8/8/4K3 w - - 0 1", 0, "king e1: 4 is not below 4"},
    };
    for (const BonusCase &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(bonus(c.fen), c.bonus) << c.fen;
    }
}

TEST_F(EvalTest, StateSwitchesWhiteTablesWithoutQueen)
{
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1");
    int before = material_recount(&pos);
    state(&pos);
    EXPECT_EQ(pos.material, before);  // counted with the tables before the switch
    EXPECT_EQ(pos.material, -900);
    EXPECT_EQ(memcmp(square_value[8], white_pawn_endgame, sizeof square_value[8]), 0);
    EXPECT_EQ(memcmp(square_value[13], white_king_endgame, sizeof square_value[13]), 0);
    EXPECT_EQ(square_value[6 + 7][97], 0);
    EXPECT_EQ(square_value[1][27], 16);  // Black keeps its middlegame rows
    EXPECT_EQ(square_value[6][64], 29);
    EXPECT_EQ(memcmp(square_movesort[13], white_king_middlegame, sizeof square_movesort[13]), 0);

    // The switch holds for a later position with a queen, until the next init.
    fenread(&pos, START);
    state(&pos);
    EXPECT_EQ(square_value[13][97], 0);
    EXPECT_EQ(pos.material, material_recount(&pos));
    init(&pos);
    EXPECT_EQ(square_value[13][97], 16);
    EXPECT_EQ(square_value[8][65], 28);
}

TEST_F(EvalTest, StateSwitchesBlackTablesByMaterial)
{
    // Queen and rook are 1400 without the king: below 1500.
    load(&pos, "3qk2r/8/8/8/8/8/PPPPPPPP/RNBQKBNR b KQk - 0 1");
    state(&pos);
    EXPECT_EQ(square_value[1][27], 0);  // king g8 now the endgame g1 entry
    EXPECT_EQ(square_value[1][25], white_king_endgame[95]);
    for (int s = 0; s < 120; s++) {
        EXPECT_EQ(square_value[6][s], white_pawn_endgame[reflect_square(s)]);
        EXPECT_EQ(square_value[1][s], white_king_endgame[reflect_square(s)]);
    }
    EXPECT_EQ(square_value[13][97], 16);  // White untouched
}

TEST_F(EvalTest, StateSwitchThreshold)
{
    struct Case {
        const char *fen;
        int white, black;
    };
    static const Case cases[] = {
        {"4k3/8/8/8/8/8/P7/3QK2R w - - 0 1", 0, 1},   // 1500: not less than 1500
        {"4k3/8/8/8/8/8/8/3QK2R w - - 0 1", 1, 1},    // 1400
        {"3qk2r/p7/8/8/8/8/8/4K3 w - - 0 1", 1, 0},   // Black 1500
        {"3qk2r/8/8/8/8/8/8/4K3 w - - 0 1", 1, 1},    // Black 1400
        {"r3k3/8/8/8/8/8/8/RRRRK3 w - - 0 1", 1, 1},  // 2000 but no queen
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        load(&pos, c.fen);
        state(&pos);
        EXPECT_EQ(square_value[13][97] == 0, c.white == 1);
        EXPECT_EQ(square_value[1][27] == 0, c.black == 1);
    }
}

// The console's "eval" recounts right after a load; that must leave every table alone.
TEST_F(EvalTest, RecountChangesNothing)
{
    load(&pos, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    static int before[15][120];
    memcpy(before, square_value, sizeof before);
    Position copy = pos;
    int m = material_recount(&pos);
    EXPECT_EQ(m, square_value[13][95] - square_value[1][25]);
    EXPECT_EQ(memcmp(before, square_value, sizeof before), 0);
    EXPECT_EQ(memcmp(&copy, &pos, sizeof pos), 0);
}

TEST_F(EvalTest, RecountUsesConfiguredValues)
{
    value_piece[9] = 310;  // white knight
    load(&pos, "4k3/8/8/8/8/8/8/4KN2 w - - 0 1");
    EXPECT_EQ(material_recount(&pos),
              310 + white_knight[96] + white_king_middlegame[95] - white_king_middlegame[reflect_square(25)]);
}

// Make keeps only part of what a recount sees: it adds the moving piece's
// square change and the piece values, but never takes off the square bonus of
// a captured piece, counts a promoted piece with the pawn's square entry, and
// moves only the king's bonus when castling. This is the difference that a
// move opens between the kept material and a recount (kept minus recounted).
static int recount_gap(const Position *p, const Move &m)
{
    auto sv = [](int code, int sq) { return square_value[code + 7][sq]; };
    int P = p->squares[m.from], k = m.kind, gap = 0;
    int side = P > 0 ? 1 : -1;
    int csq = k == 6 ? m.to + 10 * side : m.to;  // where the captured piece stands
    int T = p->squares[csq];
    if (k >= 2 && k <= 5) {
        int white = k <= 3, shortside = k == 2 || k == 4;
        int K0 = kings[white ? 0 : 1];
        int R0 = rooks[(white ? 0 : 2) + (shortside ? 1 : 0)];
        int g = white ? (shortside ? 97 : 93) : (shortside ? 27 : 23);
        int r = white ? (shortside ? 96 : 94) : (shortside ? 26 : 24);
        int rook = 4 * side;
        int kept = sv(P, m.to) - sv(P, m.from);
        int full = sv(P, g) - sv(P, K0) + sv(rook, r) - sv(rook, R0);
        return side * (kept - full);
    }
    if (T != 0 && T != 7) gap += T < 0 ? -sv(T, csq) : sv(T, csq);
    if ((k >= 7 && k <= 10) || (k >= 17 && k <= 20)) {
        static const int promoted[4] = {5, 4, 3, 2};
        int Q = side * promoted[(k - 7) % 10];
        gap += side * (sv(P, m.to) - sv(Q, m.to));
    }
    return gap;
}

// Walks every line to a fixed depth: at every node the kept material equals
// a fresh recount plus the gaps the moves on the way opened.
static void walk_material(Position *p, int depth, int gap, int *nodes, int *gapped)
{
    ASSERT_EQ(p->material, material_recount(p) + gap);
    ++*nodes;
    if (gap != 0) ++*gapped;
    if (depth == 0) return;
    Move list[256];
    int n = makemovelist(p, list);
    for (int i = 0; i < n; i++) {
        int before = p->material;
        int g = recount_gap(p, list[i]);
        domove(list[i], p);
        walk_material(p, depth - 1, gap + g, nodes, gapped);
        undomove(p);
        ASSERT_EQ(p->material, before);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST_F(EvalTest, IncrementalMaterialMatchesRecount)
{
    struct Case {
        const char *fen;
        int chess960;
    };
    static const Case cases[] = {
        {START, 0},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 0},
        {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 0},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 0},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 0},
        {"1rqbkrbn/1ppppp1p/1n6/p1N3p1/8/2P4P/PP1PPPP1/1RQBKRBN w FBfb - 0 9", 1},
        {"rbbqn1kr/pp2p1pp/6n1/2pp1p2/2P4P/P7/BP1PPPP1/R1BQNNKR w HAha - 0 9", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        UCI_Chess960 = c.chess960;
        init(&pos);
        load(&pos, c.fen);
        state(&pos);  // may switch tables: count with the new ones
        pos.material = material_recount(&pos);
        int nodes = 0, gapped = 0;
        walk_material(&pos, 3, 0, &nodes, &gapped);
        EXPECT_GT(nodes, 100);
        // Quiet lines never open a gap, so most nodes agree with the recount exactly.
        EXPECT_LT(gapped, nodes);
    }
    UCI_Chess960 = 0;
}
