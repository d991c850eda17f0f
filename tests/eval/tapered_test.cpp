// tests/eval/tapered_test.cpp: the evaluation of the table's search. Colour
// symmetry on a table of positions and along random games, the pawn table
// against a cold evaluation, the trace the tuner fits against the score, and
// a few positions whose order any sound set of weights keeps.
#include <gtest/gtest.h>
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "support/support.h"
#include "eval/eval.h"
#include "eval/weights.h"
#include "movegen/movegen.h"

// The position with colours swapped and the board turned upside down, as FEN.
static std::string mirrored(const char *fen)
{
    char placement[100], side[4], castling[8], ep[4];
    EXPECT_EQ(sscanf(fen, "%99s %3s %7s %3s", placement, side, castling, ep), 4) << fen;
    std::string ranks[8];
    int r = 0;
    for (const char *c = placement; *c; c++) {
        if (*c == '/') r++;
        else ranks[r] += (char)(isupper(*c) ? tolower(*c) : toupper(*c));
    }
    std::string out;
    for (int i = 7; i >= 0; i--) out += ranks[i] + (i ? "/" : "");
    out += side[0] == 'w' ? " b " : " w ";
    std::string rights;
    for (const char *c = castling; *c; c++)
        if (*c != '-') rights += (char)(isupper(*c) ? tolower(*c) : toupper(*c));
    // KQkq order: white's letters (now upper case) first
    std::string upper, lower;
    for (char c : rights) (isupper(c) ? upper : lower) += c;
    out += rights.empty() ? "-" : upper + lower;
    if (ep[0] == '-') out += " -";
    else out += std::string(" ") + ep[0] + (ep[1] == '3' ? '6' : '3');
    return out + " 0 1";
}

class TaperedTest : public ::testing::Test {
protected:
    Position pos, other;
    std::unique_ptr<PawnTable> table{new PawnTable};
    void SetUp() override
    {
        engine_setup();
        init(&pos);
        init(&other);
        pawn_table_clear(table.get());
    }
    int score(const char *fen)
    {
        load(&pos, fen);
        return eval_tapered(&pos, NULL);
    }
    // White's view, whoever moves.
    int white_score(const char *fen) { return score(fen) * pos.color; }
    // The score of the mirrored position, for its side to move.
    int mirror_score(const Position *p)
    {
        char buf[128];
        fenwrite((Position *)p, buf);
        const std::string m = mirrored(buf);
        load(&other, m.c_str());
        return eval_tapered(&other, NULL);
    }
};

static const char *const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2kr3r/ppp2ppp/2n5/2b1p3/4P1b1/2NP1N2/PPP2PPP/R1B1K2R b KQ - 1 10",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1",
    "8/8/4k3/3b4/8/2B5/4K3/8 w - - 0 1",
    "8/5k2/8/3P4/8/8/2K5/8 b - - 0 1",
    "4k3/8/8/8/8/8/8/3NK3 w - - 0 1",
    "r1bq1rk1/pp3ppp/2n1pn2/2pp4/1bPP4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 0 8",
    "8/pp3p1k/2p2qp1/3p4/3P4/2P2QP1/PP3P1K/8 w - - 0 30",
    "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
    "3q1rk1/1b3ppp/p3p3/1p1nP3/3N4/1B3Q2/PP3PPP/3R2K1 b - - 0 20",
};

TEST_F(TaperedTest, MirroredPositionsScoreTheSame)
{
    for (const char *fen : POSITIONS) {
        const int s = score(fen);
        EXPECT_EQ(s, mirror_score(&pos)) << fen;
        EXPECT_LT(abs(s), 20000) << fen;
    }
}

// Random games from the table's positions: at every node the mirrored
// position scores the same, the warm pawn table gives the cold score, and the
// trace the tuner fits reproduces the score up to rounding.
TEST_F(TaperedTest, RandomGamesKeepSymmetryTableAndTrace)
{
    unsigned seed = 12345;
    long nodes = 0;
    EvalTrace trace;
    for (const char *fen : POSITIONS) {
        for (int game = 0; game < 4; game++) {
            load(&pos, fen);
            for (int plies = 0; plies < 120; plies++) {
                Move list[256];
                const int n = makemovelist(&pos, list);
                if (n == 0 || pos.fifty >= 100) break;
                const int cold = eval_tapered(&pos, NULL);
                ASSERT_EQ(eval_tapered(&pos, table.get()), cold) << fen << " ply " << plies;
                ASSERT_EQ(eval_tapered(&pos, table.get()), cold) << fen << " ply " << plies;  // now from the table
                ASSERT_EQ(mirror_score(&pos), cold) << fen << " ply " << plies;
                ASSERT_EQ(eval_trace(&pos, &trace), cold);
                double mg = 0, eg = 0;
                for (int w = 0; w < W_COUNT; w++) {
                    mg += (double)mg_of(weights[w]) * trace.count[w];
                    eg += (double)eg_of(weights[w]) * trace.count[w];
                }
                for (int side = 0; side < 2; side++) {
                    int units = 0;
                    for (int k = 0; k < DANGER_FEATURES; k++)
                        units += trace.danger[side][k] * mg_of(weights[W_KING_DANGER + k]);
                    if (trace.danger_on[side]) mg += (side == 0 ? 1 : -1) * danger_score(units);
                }
                const double linear = (mg * trace.phase + eg * (PHASE_MAX - trace.phase) * trace.scale / SCALE_MAX) /
                                      PHASE_MAX * pos.color;
                ASSERT_NEAR(linear, cold, 1.01) << fen << " ply " << plies;
                nodes++;
                seed = seed * 1103515245u + 12345u;
                domove(list[(seed >> 16) % n], &pos);
            }
        }
    }
    EXPECT_GT(nodes, 3000);
}

// Orders that hold for any sound weights: each pair is (better, worse) for white.
TEST_F(TaperedTest, SoundOrders)
{
    struct Case {
        const char *better, *worse, *why;
    } cases[] = {
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/P7/4K3 w - - 0 1",
         "a passed pawn on the 7th beats one on the 2nd"},
        {"8/k7/8/8/3P4/8/8/3K4 w - - 0 1", "8/8/8/2k5/3P4/8/8/3K4 w - - 0 1", "the enemy king far from the passed pawn"},
        {"6k1/8/8/4p3/3P4/8/8/3BK3 w - - 0 1", "6k1/8/8/4p3/3P4/8/8/4K3 w - - 0 1", "a bishop up beats even"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "4k3/8/8/8/8/8/8/N3K3 w - - 0 1", "a rook mates, a knight cannot"},
        {"r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "r5k1/5ppp/8/8/8/8/5PPP/3N2K1 w - - 0 1", "the exchange"},
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "4k3/8/8/3n4/8/4P3/8/4K3 w - - 0 1", "a pawn attacking a knight"},
    };
    for (const Case &c : cases) EXPECT_GT(white_score(c.better), white_score(c.worse)) << c.why;
}

// Endings the material alone would call won.
TEST_F(TaperedTest, DrawishEndingsScoreNearZero)
{
    struct Case {
        const char *fen;
        int bound;
    } drawn[] = {
        {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", 40},    // a lone knight
        {"4k3/8/8/8/8/8/8/3BK3 b - - 0 1", 40},    // a lone bishop
        {"4k3/4p3/8/8/8/8/8/3BK3 w - - 0 1", 40},  // a bishop against a pawn
        {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", 150},  // two knights (material: 600)
        {"4kb2/8/8/8/8/8/8/3RK3 w - - 0 1", 100},  // rook against bishop (material: 200)
    };
    for (const Case &c : drawn) EXPECT_LT(abs(score(c.fen)), c.bound) << c.fen;
    // opposite-coloured bishops halve a pawn's worth; bishops of one colour do not
    const int opposite = white_score("4k3/5b2/8/8/8/2B1P3/8/4K3 w - - 0 1");
    const int same = white_score("4k3/8/5b2/8/8/2B1P3/8/4K3 w - - 0 1");
    EXPECT_GT(same, opposite + 20);
    EXPECT_GT(opposite, 0);
    // a queen up is a win
    EXPECT_GT(white_score("4k3/8/8/8/8/8/8/3QK3 w - - 0 1"), 700);
}

// Each term finds what it names: the uses of one weight, white's minus
// black's, in a position built to show it (or to show that it is absent).
TEST_F(TaperedTest, TermsCountWhatTheyName)
{
    struct Case {
        const char *fen;
        int weight, count;
        const char *what;
    } cases[] = {
        {"4k3/8/8/8/8/8/P1P5/4K3 w - - 0 1", W_PAWN_ISOLATED, 2, "a2 and c2 isolated"},
        {"4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", W_PAWN_DOUBLED, 1, "the rear pawn of two"},
        {"4k3/8/8/8/2p5/4P3/3P4/4K3 w - - 0 1", W_PAWN_BACKWARD, 1, "d2 behind e3, d3 guarded by c4"},
        {"4k3/8/8/8/2p5/4P3/3P4/4K3 w - - 0 1", W_PAWN_ISOLATED, -1, "c4 alone"},
        {"4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", W_PASSED + 4, 1, "d5 passed on the fifth"},
        {"4k3/8/4p3/3P4/8/8/8/4K3 w - - 0 1", W_PASSED + 4, 0, "e6 stops d5"},
        {"4k3/8/4p3/3P4/8/8/8/4K3 w - - 0 1", W_PASSED + 5, 0, "d5 stops e6"},
        {"4k3/8/8/2PP4/8/8/8/4K3 w - - 0 1", W_PAWN_PHALANX + 4, 2, "c5 and d5 side by side"},
        {"4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", W_KNIGHT_OUTPOST, 1, "d5 guarded by e4, no pawn can chase it"},
        {"4k3/2p5/8/3N4/4P3/8/8/4K3 w - - 0 1", W_KNIGHT_OUTPOST, 0, "c7 can chase it"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", W_ROOK_OPEN, 1, "no pawn on the a-file"},
        {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", W_ROOK_HALF_OPEN, 1, "only black's pawn"},
        {"4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", W_ROOK_OPEN, 0, "own pawn"},
        {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", W_BISHOP_PAIR, 1, "both colours"},
        {"4k3/8/8/8/8/8/8/1B2KB2 w - - 0 1", W_BISHOP_PAIR, 0, "two bishops on light squares"},
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", W_THREAT_PAWN, 1, "e4 attacks the knight"},
        {"4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", W_HANGING, 1, "the rook attacks an undefended knight"},
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", W_SAFE_CHECK + 3, 1, "Qa8+ is safe"},
        {"4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", W_SAFE_CHECK, 1, "Nd6+ or Nf6+"},
        {"4k3/4p3/8/8/4N3/8/8/4K3 w - - 0 1", W_SAFE_CHECK, 0, "e7 guards d6 and f6"},
        {"4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1", W_SHELTER + 1, 3, "f2 g2 h2 before the king"},
        {"4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1", W_SHELTER, -3, "black's king bare"},
        {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", W_MOB_KNIGHT + 2, 1, "a cornered knight reaches two squares"},
        {"4k3/8/8/8/8/1p6/8/N3K3 w - - 0 1", W_MOB_KNIGHT + 1, 1, "c2 guarded by b3, which it may take"},
        {"7k/8/8/8/8/8/8/K6R w - - 0 1", W_TEMPO, 1, "white to move"},
        {"7k/8/8/8/8/8/8/K6R b - - 0 1", W_TEMPO, -1, "black to move"},
    };
    EvalTrace trace;
    for (const Case &c : cases) {
        load(&pos, c.fen);
        eval_trace(&pos, &trace);
        EXPECT_EQ(trace.count[c.weight], c.count) << c.what << ": " << c.fen;
    }
    load(&pos, "4k3/8/8/8/8/8/8/3NK3 w - - 0 1");
    eval_trace(&pos, &trace);
    EXPECT_EQ(trace.phase, 1);
    EXPECT_EQ(trace.scale, 0);
}

TEST_F(TaperedTest, PawnTableClearForgetsEntries)
{
    // the same board with the other side to move: the same pawns under another position key
    const char *other_side = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1";
    const int cold_other = score(other_side);
    const int cold = score(POSITIONS[2]);
    EXPECT_EQ(eval_tapered(&pos, table.get()), cold);
    // a wrong entry under the right key is what each cache returns until cleared:
    // first the whole score, then for a position not met yet the pawns' part
    PawnTable *t = table.get();
    for (uint64_t &w : t->scores)
        if (w != 0) w += 50;
    EXPECT_NE(eval_tapered(&pos, t), cold);
    for (PawnEntry &e : t->entry)
        if (e.pawns[0] | e.pawns[1]) e.score += S(50, 50);
    load(&pos, other_side);
    EXPECT_NE(eval_tapered(&pos, t), cold_other);
    pawn_table_clear(t);
    EXPECT_EQ(eval_tapered(&pos, t), cold_other);
    load(&pos, POSITIONS[2]);
    EXPECT_EQ(eval_tapered(&pos, t), cold);
}

// One pawn entry serves positions whose kings stand elsewhere: each king's
// shelter is counted again once it has moved, and again on its way back.
TEST_F(TaperedTest, PawnEntryFollowsTheKings)
{
    static const char *const KINGS[] = {
        "6k1/5ppp/8/8/8/8/PPP2PPP/3R2K1 w - - 0 1", "6k1/5ppp/8/8/8/8/PPP2PPP/1K1R4 w - - 0 1",
        "6k1/5ppp/8/8/8/8/PPP2PPP/3RK3 w - - 0 1",  "2k5/5ppp/8/8/8/8/PPP2PPP/3RK3 w - - 0 1",
        "2k5/5ppp/8/8/8/8/PPP2PPP/3R2K1 w - - 0 1", "6k1/5ppp/8/8/8/8/PPP2PPP/3R2K1 b - - 0 1",
    };
    int cold[6];
    for (int i = 0; i < 6; i++) cold[i] = score(KINGS[i]);
    EXPECT_NE(cold[0], cold[1]);  // the shelter counts: a stale one would show
    EXPECT_NE(cold[3], cold[4]);
    for (int round = 0; round < 2; round++)
        for (int i = 0; i < 6; i++) {
            load(&pos, KINGS[i]);
            EXPECT_EQ(eval_tapered(&pos, table.get()), cold[i]) << KINGS[i] << " round " << round;
        }
}

// Threads, each with its own pawn table, score positions as one thread
// alone does: nothing shared is written.
TEST_F(TaperedTest, ThreadsWithTheirOwnTablesAgree)
{
    std::vector<Position> walk;
    unsigned seed = 99;
    for (const char *fen : POSITIONS) {
        load(&pos, fen);
        for (int plies = 0; plies < 40; plies++) {
            Move list[256];
            const int n = makemovelist(&pos, list);
            if (n == 0) break;
            walk.push_back(pos);
            seed = seed * 1103515245u + 12345u;
            domove(list[(seed >> 16) % n], &pos);
        }
    }
    std::vector<int> alone(walk.size());
    for (size_t i = 0; i < walk.size(); i++) alone[i] = eval_tapered(&walk[i], NULL);
    enum { THREADS = 4 };
    std::vector<int> wrong(THREADS, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < THREADS; k++)
        threads.emplace_back([&, k] {
            std::unique_ptr<PawnTable> own(new PawnTable);
            pawn_table_clear(own.get());
            for (int round = 0; round < 20; round++)
                for (size_t i = (size_t)k; i < walk.size(); i++)
                    if (eval_tapered(&walk[i], own.get()) != alone[i]) wrong[k]++;
        });
    for (std::thread &t : threads) t.join();
    for (int k = 0; k < THREADS; k++) EXPECT_EQ(wrong[k], 0) << "thread " << k;
}
