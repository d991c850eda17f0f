// tests/movegen/generate_test.cpp: the legal move generator's order and the
// cases where legality is easy to get wrong, including the Chess960 castling
// geometry and the mended cases.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "support/support.h"
#include "verify/verify.h"

struct GenFixture : ::testing::Test {
    Position pos;
    void SetUp() override
    {
        engine_setup();
        UCI_Chess960 = 0;
    }
    void TearDown() override { UCI_Chess960 = 0; }
    void load960(const char *fen)
    {
        UCI_Chess960 = 1;
        load(&pos, fen);
    }
    std::vector<Move> moves()
    {
        Move list[256];
        int n = makemovelist(&pos, list);
        EXPECT_EQ(count_legal_moves(&pos), n);
        return std::vector<Move>(list, list + n);
    }
    bool has(int from, int to, int kind)
    {
        for (const Move &m : moves())
            if (m.from == from && m.to == to && m.kind == kind) return true;
        return false;
    }
    // Moves of the piece standing on `from`.
    int moves_from(int from)
    {
        int n = 0;
        for (const Move &m : moves()) n += m.from == from;
        return n;
    }
};

TEST_F(GenFixture, StartPositionOrder)
{
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    std::vector<Move> m = moves();
    ASSERT_EQ(m.size(), 20u);
    const int expect[20][2] = {{81, 71}, {81, 61}, {82, 72}, {82, 62}, {83, 73}, {83, 63}, {84, 74},
                               {84, 64}, {85, 75}, {85, 65}, {86, 76}, {86, 66}, {87, 77}, {87, 67},
                               {88, 78}, {88, 68}, {92, 73}, {92, 71}, {97, 78}, {97, 76}};
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(m[i].from, expect[i][0]) << i;
        EXPECT_EQ(m[i].to, expect[i][1]) << i;
        EXPECT_EQ(m[i].kind, 0);
        EXPECT_EQ(m[i].captured, 0);
    }
    // black's replies after 1. e4 come in the mirrored order
    domove(m[9], &pos);
    std::vector<Move> r = moves();
    ASSERT_EQ(r.size(), 20u);
    EXPECT_EQ(r[0].from, 31);
    EXPECT_EQ(r[0].to, 41);
    EXPECT_EQ(r[19].from, 27);
    EXPECT_EQ(r[19].to, 48);
}

TEST_F(GenFixture, PromotionsComeInQueenRookBishopKnightOrder)
{
    load(&pos, "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<Move> m = moves();
    std::vector<Move> pawn;
    for (const Move &x : m)
        if (x.from == 32) pawn.push_back(x);
    ASSERT_EQ(pawn.size(), 8u);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(pawn[i].to, i < 4 ? 22 : 21);
        EXPECT_EQ(pawn[i].kind, 7 + i % 4);
        EXPECT_EQ(pawn[i].captured, i < 4 ? 0 : -4);
    }
    // and black's from rank 2, kinds 17..20
    load(&pos, "4k3/8/8/8/8/8/6p1/4K2R b - - 0 1");
    std::vector<int> seen;
    for (const Move &x : moves())
        if (x.from == 87) seen.push_back(x.to * 100 + x.kind);
    EXPECT_EQ(seen, (std::vector<int>{9717, 9718, 9719, 9720, 9817, 9818, 9819, 9820}));
}

TEST_F(GenFixture, PinnedPieces)
{
    // knight pinned on the e-file: no moves; rook pinned on the file keeps the
    // file, capture of the pinner included; bishop pinned on a file: no moves
    load(&pos, "4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1");
    EXPECT_EQ(moves_from(85), 0);
    load(&pos, "4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1");
    EXPECT_EQ(moves_from(85), 6);
    EXPECT_TRUE(has(85, 25, 0));
    load(&pos, "4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1");
    EXPECT_EQ(moves_from(85), 0);
    // a pawn pinned on a diagonal may only take the pinner
    load(&pos, "6k1/8/8/8/8/2b5/3P4/4K3 w - - 0 1");
    EXPECT_EQ(moves_from(84), 1);
    EXPECT_TRUE(has(84, 73, 0));
    // a piece on the king's line with a friend in between is free
    load(&pos, "4r1k1/8/8/8/8/4N3/4B3/4K3 w - - 0 1");
    EXPECT_EQ(moves_from(85), 9);
}

TEST_F(GenFixture, CastlingConditions)
{
    load(&pos, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_TRUE(has(95, 97, 2));
    EXPECT_TRUE(has(95, 93, 3));
    // through an attacked square (f1), out of check, and with a piece on b1
    load(&pos, "r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1");
    EXPECT_FALSE(has(95, 97, 2));
    load(&pos, "r3k2r/8/8/8/8/8/4r3/R3K2R w KQkq - 0 1");
    EXPECT_FALSE(has(95, 97, 2));
    EXPECT_FALSE(has(95, 93, 3));
    load(&pos, "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1");
    EXPECT_TRUE(has(95, 97, 2));
    EXPECT_FALSE(has(95, 93, 3));
    // an attacked b1 does not stop long castling; black castles on its own rank
    load(&pos, "r3k2r/8/8/8/8/8/8/Rr2K2R w KQkq - 0 1");
    EXPECT_FALSE(has(95, 93, 3));
    load(&pos, "r3k2r/8/8/8/8/8/1r6/R3K2R w KQkq - 0 1");
    EXPECT_TRUE(has(95, 93, 3));
    load(&pos, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    EXPECT_TRUE(has(25, 27, 4));
    EXPECT_TRUE(has(25, 23, 5));
}

TEST_F(GenFixture, Chess960CastlingGeometry)
{
    // the standard setup read with HAha: castling is king to rook square
    load960("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w HAha - 0 1");
    EXPECT_TRUE(has(95, 98, 2));
    // king f1, short rook g1: castling counts once g1 is not attacked
    load960("4k3/8/8/8/8/8/8/5KR1 w G - 0 1");
    EXPECT_TRUE(has(96, 97, 2));
    load960("4k3/8/8/8/8/8/8/5KRr w G - 0 1");  // h1 reaches g1 once the rook steps aside
    EXPECT_FALSE(has(96, 97, 2));
    load960("4k3/8/8/8/8/6r1/8/5KR1 w G - 0 1");
    EXPECT_FALSE(has(96, 97, 2));
    // king b1, long rook a1: allowed with c1 and d1 empty, unless c1 is attacked
    load960("4k3/8/8/8/8/8/8/RK6 w A - 0 1");
    EXPECT_TRUE(has(92, 91, 3));
    load960("4k3/8/8/8/8/8/8/RK1N4 w A - 0 1");
    EXPECT_FALSE(has(92, 91, 3));
    load960("4k3/8/8/8/8/2r5/8/RK6 w A - 0 1");
    EXPECT_FALSE(has(92, 91, 3));
    // king g1 with rook h1 castles short by the rook stepping to f1
    load960("4k3/8/8/8/8/8/8/6KR w H - 0 1");
    EXPECT_TRUE(has(97, 98, 2));
    load960("4k3/8/8/8/8/8/8/5NKR w H - 0 1");
    EXPECT_FALSE(has(97, 98, 2));
    // the king crosses d1 and e1 on its way from f1 to c1: both must be safe
    load960("4k3/8/8/8/8/8/3r4/R4K2 w A - 0 1");
    EXPECT_FALSE(has(96, 91, 3));
    load960("4k3/8/8/8/8/8/8/R4K2 w A - 0 1");
    EXPECT_TRUE(has(96, 91, 3));
    // black mirrors it
    load960("1r4kr/8/8/8/8/8/8/4K3 b hb - 0 1");
    EXPECT_TRUE(has(27, 28, 4));
    EXPECT_TRUE(has(27, 22, 5));
}

// Rook lifted: a castling rook on b1 shields c1 from a rook on a1, but after
// castling it stands on d1 and the king on c1 would be in check.
TEST_F(GenFixture, Chess960CastlingNeverLandsInCheck)
{
    load960("4k3/8/8/8/8/8/8/rR1K4 w B - 0 1");
    EXPECT_FALSE(has(94, 92, 3));
    EXPECT_EQ(leaves(&pos, 1), 7u);
    EXPECT_EQ(leaves(&pos, 2), 84u);
    EXPECT_EQ(leaves(&pos, 3), 1190u);
    load960("4k3/8/8/8/8/8/8/rRK5 w B - 0 1");
    EXPECT_FALSE(has(93, 92, 3));
}

// Castling must never put king or rook on an occupied square, whatever the FEN.
TEST_F(GenFixture, Chess960CastlingNeverOverwritesAPiece)
{
    load960("5nrk/8/8/8/8/8/8/4K3 b g - 0 1");  // king h8 moves left to g8, rook g8 to f8
    EXPECT_FALSE(has(28, 27, 4));
    load960("5Nrk/8/8/8/8/8/8/4K3 b g - 0 1");
    EXPECT_FALSE(has(28, 27, 4));
    load960("6rk/8/8/8/8/8/8/4K3 b g - 0 1");
    EXPECT_TRUE(has(28, 27, 4));
    // king b1 with its short rook on c1: both travel to the g- and f-file
    load960("4k3/8/8/8/8/8/8/1KR5 w C - 0 1");
    EXPECT_TRUE(has(92, 93, 2));
    load960("4k3/8/8/8/8/8/8/1KR2B2 w C - 0 1");
    EXPECT_FALSE(has(92, 93, 2));
}

TEST_F(GenFixture, EnPassant)
{
    // the en-passant capture that uncovers the king along the rank is refused
    load(&pos, "8/8/8/KPp4r/8/8/8/6k1 w - c6 0 1");
    EXPECT_FALSE(has(52, 43, 6));
    load(&pos, "8/8/8/KPp5/8/8/8/6k1 w - c6 0 1");
    EXPECT_TRUE(has(52, 43, 6));
    // a FEN may set up a capture that uncovers a diagonal: tried on the board
    load(&pos, "8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1");
    EXPECT_FALSE(has(53, 44, 6));
    EXPECT_EQ(leaves(&pos, 1), 8u);
    EXPECT_EQ(leaves(&pos, 2), 104u);
    EXPECT_EQ(leaves(&pos, 3), 736u);
    EXPECT_EQ(leaves(&pos, 4), 9287u);
    // an en-passant square with no pawn to take gives no capture
    load(&pos, "4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1");
    EXPECT_FALSE(has(54, 45, 6));
    load(&pos, "4k3/8/8/3PN3/8/8/8/4K3 w - e6 0 1");
    EXPECT_FALSE(has(54, 45, 6));
    load(&pos, "4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1");
    EXPECT_FALSE(has(64, 75, 6));
    load(&pos, "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    EXPECT_TRUE(has(64, 75, 6));
}

TEST_F(GenFixture, NoMovesWhenMatedOrStalemated)
{
    load(&pos, "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(moves().size(), 0u);
    load(&pos, "k7/8/1QK5/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(moves().size(), 0u);
    load(&pos, "7k/8/8/8/8/8/8/R3K1r1 w Q - 0 1");
    EXPECT_EQ(count_legal_moves(&pos), (int)moves().size());
}

// Castling rights follow the castling rooks: a rook taken on its start square
// takes its side's right with it, even when another rook later stands there.
TEST_F(GenFixture, CastlingRightsFollowTheRooks)
{
    load(&pos, "r2rk3/8/8/8/8/8/8/R3K3 w Qq - 0 1");
    EXPECT_EQ(leaves(&pos, 1), 13u);
    EXPECT_EQ(leaves(&pos, 2), 246u);
    EXPECT_EQ(leaves(&pos, 3), 3569u);
    EXPECT_EQ(leaves(&pos, 4), 80939u);
    EXPECT_EQ(perft(&pos, 0), 13);
}

// The fixed order written plainly: castling first (taken from the generator's
// own list, whose castling rules are tested above), the king's steps in the
// order of mv_k, then each piece by slot: a pawn's push, double push and its
// two captures (en passant in a capture's place, promotions as Q R B N), a
// knight's jumps in the order of mv_s, a slider's rays in their direction
// order, nearest square first. Every move is tried on the board.
static int plain_moves(Position *p, const Move *engine, int engine_n, Move *out)
{
    const int C = p->color, K = C == 1 ? p->wking : p->bking;
    const int *sq = p->squares;
    Move cand[256];
    int n = 0, c = 0;
    while (c < engine_n && engine[c].kind >= 2 && engine[c].kind <= 5) out[n++] = engine[c++];
    c = 0;
    auto add = [&](int from, int to, int captured, int kind) {
        cand[c++] = Move{(int16_t)from, (int16_t)to, (int16_t)captured, 0, (int16_t)kind};
    };
    auto own = [&](int x) { return x != 0 && x != 7 && (x > 0) == (C == 1); };
    auto enemy = [&](int x) { return x != 0 && x != 7 && (x > 0) != (C == 1); };
    for (int i = 0; i < 8; i++)
        if (sq[K + mv_k[i]] != 7 && !own(sq[K + mv_k[i]])) add(K, K + mv_k[i], sq[K + mv_k[i]], 0);
    const int ep = p->ep_field;
    const bool ep_ok = ep != 0 && sq[ep] == 0 && (C == 1 ? ep <= 48 : ep > 70) && sq[ep + 10 * C] == -C;
    const int first = C == 1 ? SLOT_WHITE_PAWNS : SLOT_BLACK_PAWNS;
    const int last = C == 1 ? SLOT_BLACK_PAWNS - 1 : SLOT_LAST;
    for (int slot = first; slot <= last; slot++) {
        const int s = p->piece_list[slot];
        if (s == 0) continue;
        const int piece = sq[s] * C, up = -10 * C;
        if (piece == 1) {
            const bool promoting = C == 1 ? s <= 38 : s > 80;
            const int targets[3] = {s + up, s + up + C, s + up - C};
            for (int k = 0; k < 3; k++) {
                const int t = targets[k];
                const bool take = k > 0 && enemy(sq[t]);
                if (k == 0 ? sq[t] != 0 : !take && !(t == ep && ep_ok && !promoting)) continue;
                if (promoting) {
                    for (int q = 0; q < 4; q++) add(s, t, sq[t], (C == 1 ? 7 : 17) + q);
                } else if (k > 0 && !take) {
                    add(s, t, -C, 6);
                } else {
                    add(s, t, sq[t], 0);
                    const bool home = C == 1 ? s > 80 : s <= 38;
                    if (k == 0 && home && sq[t + up] == 0) add(s, t + up, 0, 0);
                }
            }
        } else if (piece == 2) {
            for (int i = 0; i < 8; i++)
                if (sq[s + mv_s[i]] != 7 && !own(sq[s + mv_s[i]])) add(s, s + mv_s[i], sq[s + mv_s[i]], 0);
        } else if (piece >= 3 && piece <= 5) {
            const int *dirs = piece == 3 ? mv_b : piece == 4 ? mv_r : mv_q;
            for (int i = 0; i < (piece == 5 ? 8 : 4); i++) {
                int t = s + dirs[i];
                for (; sq[t] == 0; t += dirs[i]) add(s, t, 0, 0);
                if (enemy(sq[t])) add(s, t, sq[t], 0);
            }
        }
    }
    for (int i = 0; i < c; i++) {
        domove(cand[i], p);
        const bool exposed = C == 1 ? attack_w(p, p->wking) : attack_b(p, p->bking);
        undomove(p);
        if (!exposed) out[n++] = cand[i];
    }
    return n;
}

static int order_faults(Position *p, int depth, long *nodes, std::string *first)
{
    Move list[256], plain[256];
    const int n = makemovelist(p, list);
    const int m = plain_moves(p, list, n, plain);
    (*nodes)++;
    int bad = 0;
    for (int i = 0; i < (n > m ? n : m); i++)
        if (i >= n || i >= m || list[i].from != plain[i].from || list[i].to != plain[i].to ||
            list[i].captured != plain[i].captured || list[i].kind != plain[i].kind) {
            *first = "move " + std::to_string(i) + " of " + std::to_string(n) + " (plain list " +
                     std::to_string(m) + ") after " + std::to_string(movestack[p->stack_ply].from) + "-" +
                     std::to_string(movestack[p->stack_ply].to);
            return 1;
        }
    for (int i = 0; i < n && depth > 0 && !bad; i++) {
        domove(list[i], p);
        bad += order_faults(p, depth - 1, nodes, first);
        undomove(p);
    }
    return bad;
}

// Every list of a depth-3 walk from the suite positions, in check or not,
// with pins and en passant, equals the plain list move for move.
// Under the sanitizers the plain generator is slow enough to make this the
// longest test by minutes: there the walk stops a ply earlier.
#if defined(__SANITIZE_ADDRESS__)
static const int order_walk_depth = 2;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
static const int order_walk_depth = 2;
#else
static const int order_walk_depth = 3;
#endif
#else
static const int order_walk_depth = 3;
#endif

TEST_F(GenFixture, ListsEqualThePlainOrderOverSuiteWalks)
{
    long nodes = 0;
    for (int chess960 = 0; chess960 < 2; chess960++) {
        std::map<int, SuiteLine> suite = read_suite(std::string(VEMO_DATA_DIR) +
                                                    (chess960 ? "/chess960.epd" : "/standard.epd"));
        ASSERT_FALSE(suite.empty());
        for (const auto &entry : suite) {
            SCOPED_TRACE(entry.second.fen);
            UCI_Chess960 = chess960;
            load(&pos, entry.second.fen.c_str());
            std::string first;
            ASSERT_EQ(order_faults(&pos, order_walk_depth, &nodes, &first), 0) << first;
        }
    }
    EXPECT_GT(nodes, order_walk_depth == 3 ? 100000 : 3000);
}
