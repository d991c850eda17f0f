// Loading and writing positions: the record's invariants after every load,
// slot order, the castling letters, clocks, and text written back.
#include <gtest/gtest.h>
#include <string.h>
#include "movegen/movegen.h"
#include "support/support.h"

namespace {

struct FenFixture : ::testing::Test {
    Position pos;
    void SetUp() override
    {
        engine_setup();
        UCI_Chess960 = 0;
        memset(&pos, 0, sizeof pos);
    }
    void TearDown() override { UCI_Chess960 = 0; }
    std::string written()
    {
        char buf[100];
        return fenwrite(&pos, buf);
    }
};

// Invariants 1-5 of the record, recomputed from the board.
void expect_record_consistent(Position *p)
{
    for (int sq = 0; sq < 120; sq++) {
        bool border = board[sq] == 7;
        EXPECT_EQ(p->squares[sq] == 7, border) << "square " << sq;
        int c = p->squares[sq];
        if (!border && c != 0 && c != 6 && c != -6) {
            int k = p->slot[sq];
            ASSERT_GE(k, 1);
            ASSERT_LE(k, 30);
            EXPECT_EQ(p->piece_list[k], sq);
            EXPECT_EQ(c > 0, k <= 15) << "slot " << k << " of the wrong colour";
        } else if (!border) {
            EXPECT_EQ(p->slot[sq], 0) << "square " << sq;
        }
    }
    EXPECT_EQ(p->squares[p->wking], 6);
    EXPECT_EQ(p->squares[p->bking], -6);
    for (int c = -5; c <= 5; c++) {
        if (c == 0) continue;
        int n = 0;
        for (int sq = 21; sq <= 98; sq++) n += p->squares[sq] == c;
        EXPECT_EQ(p->piece_count[c + 5], n) << "code " << c;
    }
    uint64_t key = p->hash_key;
    sethash(p);
    EXPECT_EQ(p->hash_key, key);
}

TEST_F(FenFixture, InitEmptiesTheBoard)
{
    pos.color = -1;
    pos.moved_K = pos.ep_field = pos.halfmove_nr = pos.fifty = 5;
    init(&pos);
    for (int sq = 0; sq < 120; sq++) EXPECT_EQ(pos.squares[sq], board[sq]);
    EXPECT_EQ(pos.color, 1);
    EXPECT_EQ(pos.moved_K + pos.moved_k + pos.moved_RL + pos.moved_RR + pos.moved_rL + pos.moved_rR, 0);
    EXPECT_EQ(pos.ep_field, 0);
    EXPECT_EQ(pos.halfmove_nr, 0);
    EXPECT_EQ(pos.fifty, 0);
    EXPECT_EQ(pieces[6 + 6], 'K');
    EXPECT_EQ(pieces[-6 + 6], 'k');
    EXPECT_EQ(pieces[0 + 6], '.');
}

TEST_F(FenFixture, StartPositionSlotsAndCounts)
{
    load(&pos, start_fen);
    expect_record_consistent(&pos);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(pos.piece_list[1 + i], 81 + i);   // white pawns a2..h2
        EXPECT_EQ(pos.piece_list[16 + i], 31 + i);  // black pawns a7..h7
    }
    const int white_pieces[7] = {91, 92, 93, 94, 96, 97, 98};
    const int black_pieces[7] = {21, 22, 23, 24, 26, 27, 28};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(pos.piece_list[9 + i], white_pieces[i]);
        EXPECT_EQ(pos.piece_list[24 + i], black_pieces[i]);
    }
    EXPECT_EQ(pos.slot[95], 0);
    EXPECT_EQ(pos.wking, 95);
    EXPECT_EQ(pos.bking, 25);
    const int counts[11] = {1, 2, 2, 2, 8, 0, 8, 2, 2, 2, 1};
    for (int i = 0; i < 11; i++)
        if (i != 5) {
            EXPECT_EQ(pos.piece_count[i], counts[i]);
        }
    EXPECT_EQ(pos.moved_K + pos.moved_k + pos.moved_RL + pos.moved_RR + pos.moved_rL + pos.moved_rR, 0);
    EXPECT_EQ(pos.halfmove_nr, 1);
    EXPECT_EQ(pos.stack_ply, 0);
    EXPECT_EQ(written(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - ");
}

struct LoadCase {
    const char *fen;
    int chess960;
    const char *written;  // fenwrite's text
    int color, ep, fifty, halfmove_nr;
    int flags[6];  // moved_K, moved_k, moved_RL, moved_RR, moved_rL, moved_rR
    int rooks[4];
};

const LoadCase load_cases[] = {
    {"setboard 8/8/8/8/8/8/8/K6k w - - 0 1", 0, "8/8/8/8/8/8/8/K6k w - - ", 1, 0, 0, 1, {1, 1, 1, 1, 1, 1}, {91, 98, 21, 28}},
    {"8/8/8/8/8/8/8/K6k w - - 0 1", 0, "8/8/8/8/8/8/8/K6k w - - ", 1, 0, 0, 1, {1, 1, 1, 1, 1, 1}, {91, 98, 21, 28}},
    {"8/8/8/8/8/8/8/K6k b - -", 0, "8/8/8/8/8/8/8/K6k b - - ", -1, 0, 0, 2, {1, 1, 1, 1, 1, 1}, {91, 98, 21, 28}},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 0, "r3k2r/8/8/8/8/8/8/R3K2R w Kq - ", 1, 0, 0, 1, {0, 0, 0, 1, 1, 0}, {91, 98, 21, 28}},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 30",
     0,
     "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - ",
     1,
     0,
     7,
     59,
     {0, 0, 0, 0, 0, 0},
     {91, 98, 21, 28}},
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
     0,
     "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 ",
     1,
     44,
     0,
     3,
     {0, 0, 0, 0, 0, 0},
     {91, 98, 21, 28}},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
     0,
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 ",
     -1,
     75,
     0,
     2,
     {0, 0, 0, 0, 0, 0},
     {91, 98, 21, 28}},
    // an en-passant file without its rank takes the rank from the side to move
    {"4k3/8/8/8/8/8/8/4K3 w - e 0 1", 0, "4k3/8/8/8/8/8/8/4K3 w - - ", 1, 0, 0, 1, {1, 1, 1, 1, 1, 1}, {91, 98, 21, 28}},
    {"4k3/8/8/8/8/8/8/4K3 b - e 0 1", 0, "4k3/8/8/8/8/8/8/4K3 b - - ", -1, 0, 0, 2, {1, 1, 1, 1, 1, 1}, {91, 98, 21, 28}},
    {"4k3/8/8/3Pp3/8/8/8/4K3 w - e 0 1", 0, "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 ", 1, 45, 0, 1, {1, 1, 1, 1, 1, 1}, {91, 98, 21, 28}},
    {"4k3/8/8/8/3pP3/8/8/4K3 b - e 0 1", 0, "4k3/8/8/8/3pP3/8/8/4K3 b - e3 ", -1, 75, 0, 2, {1, 1, 1, 1, 1, 1}, {91, 98, 21, 28}},
    // missing fields take the defaults: white, no castling, clocks 0 / 1
    {"4k3/8/8/8/8/8/8/4K3", 0, "4k3/8/8/8/8/8/8/4K3 w - - ", 1, 0, 0, 1, {1, 1, 1, 1, 1, 1}, {91, 98, 21, 28}},
    // Chess960, X-FEN: K Q k q name the outermost rook on that side of the king
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
     1,
     "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - ",
     1,
     0,
     0,
     1,
     {0, 0, 0, 0, 0, 0},
     {91, 98, 21, 28}},
    {"1r4kr/8/8/8/8/8/8/1R4KR w KQkq - 0 1",
     1,
     "1r4kr/8/8/8/8/8/8/1R4KR w - - ",
     1,
     0,
     0,
     1,
     {0, 0, 0, 0, 0, 0},
     {92, 98, 22, 28}},
    {"4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1", 1, "4k3/8/8/8/8/8/8/RR2K3 w Q - ", 1, 0, 0, 1, {0, 1, 1, 0, 1, 1}, {91, 0, 0, 0}},
    {"4k2r/8/8/8/8/8/8/R3K3 b Kk - 0 1", 1, "4k2r/8/8/8/8/8/8/R3K3 b k - ", -1, 0, 0, 2, {1, 0, 1, 1, 0, 1}, {0, 0, 0, 28}},
    {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 1, "4k3/8/8/8/8/8/8/4K3 w - - ", 1, 0, 0, 1, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0}},
    {"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", 1, "4k3/8/8/8/8/8/8/RK5R w - - ", 1, 0, 0, 1, {0, 1, 0, 0, 1, 1}, {91, 98, 0, 0}},
    // king g1: the e-rook stands left of it, so it is the long rook; king d1: the short one
    {"4k3/8/8/8/8/8/8/4R1K1 w E - 0 1", 1, "4k3/8/8/8/8/8/8/4R1K1 w - - ", 1, 0, 0, 1, {0, 1, 1, 0, 1, 1}, {95, 0, 0, 0}},
    {"4k3/8/8/8/8/8/8/3KR3 w E - 0 1", 1, "4k3/8/8/8/8/8/8/3KR3 w - - ", 1, 0, 0, 1, {0, 1, 0, 1, 1, 1}, {0, 95, 0, 0}},
    {"rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", 1, "rk5r/8/8/8/8/8/8/RK5R w - - ", 1, 0, 0, 1, {0, 0, 0, 0, 0, 0}, {91, 98, 21, 28}},
    // letters in any order
    {"4k3/8/8/8/8/8/8/RK5R w AH - 0 1", 1, "4k3/8/8/8/8/8/8/RK5R w - - ", 1, 0, 0, 1, {0, 1, 0, 0, 1, 1}, {91, 98, 0, 0}},
};

TEST_F(FenFixture, LoadsEveryField)
{
    for (const LoadCase &c : load_cases) {
        SCOPED_TRACE(c.fen);
        UCI_Chess960 = c.chess960;
        load(&pos, c.fen);
        expect_record_consistent(&pos);
        EXPECT_EQ(written(), c.written);
        EXPECT_EQ(pos.color, c.color);
        EXPECT_EQ(pos.ep_field, c.ep);
        EXPECT_EQ(pos.fifty, c.fifty);
        EXPECT_EQ(pos.halfmove_nr, c.halfmove_nr);
        const int flags[6] = {pos.moved_K, pos.moved_k, pos.moved_RL, pos.moved_RR, pos.moved_rL, pos.moved_rR};
        for (int i = 0; i < 6; i++) EXPECT_EQ(flags[i], c.flags[i]) << "flag " << i;
        for (int i = 0; i < 4; i++) EXPECT_EQ(rooks[i], c.rooks[i]) << "rooks " << i;
        EXPECT_EQ(pos.stack_ply, 0);
    }
}

TEST_F(FenFixture, KingsStartSquaresFollowTheRights)
{
    load(&pos, "4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_EQ(kings[0], 95);
    load(&pos, "1k6/8/8/8/8/8/8/6K1 w - - 0 1");  // no rights: both keep their values
    EXPECT_EQ(kings[0], 95);
    UCI_Chess960 = 1;
    load(&pos, "1k5r/8/8/8/8/8/8/1K5R w Hh - 0 1");
    EXPECT_EQ(kings[0], 92);
    EXPECT_EQ(kings[1], 22);
}

// Text that does not fit the record must still load without writing outside
// a table; the front ends refuse it beforehand with a reason.
TEST_F(FenFixture, HostileTextStaysInsideTheRecord)
{
    const char *texts[] = {
        "",
        "s",
        "setbo",
        "9999999999/////////////////////",
        "PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP",
        "qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQK w - - 99999999999999999999 99999999999999",
        "k7/8/8/8/8/8/8/7K b KQkqHGFEDCBAhgfedcba h 2147483647 2147483647",
        "\x01\x02\xff\xfe",
        "8/8/8/8/8/8/8/8 w - -",
    };
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        for (int mode = 0; mode < 2; mode++) {
            UCI_Chess960 = mode;
            init(&pos);
            fenread(&pos, t);
            for (int sq = 0; sq < 120; sq++) EXPECT_EQ(pos.squares[sq] == 7, board[sq] == 7);
            EXPECT_GE(pos.wking, 0);
            EXPECT_LT(pos.wking, 120);
            EXPECT_GE(pos.fifty, 0);
            EXPECT_GT(pos.halfmove_nr, 0);
            char buf[100];
            EXPECT_LE(strlen(fenwrite(&pos, buf)), 90u);
        }
    }
}

// Pieces beyond the seven piece slots take the side's free pawn slots, in
// board order, after the first seven have taken theirs as always.
TEST_F(FenFixture, PromotedPiecesTakeFreePawnSlots)
{
    load(&pos, "k7/8/8/8/4K3/5QQQ/5QQQ/5QQQ w - - 0 1");
    expect_record_consistent(&pos);
    const int squares[] = {76, 77, 78, 86, 87, 88, 96, 97, 98};
    const int slots[] = {9, 10, 11, 12, 13, 14, 15, 1, 2};
    for (int i = 0; i < 9; i++) EXPECT_EQ(pos.slot[squares[i]], slots[i]) << squares[i];
    EXPECT_EQ(pos.piece_count[5 + 5], 9);
    // making and unmaking every move two plies deep gives the record back whole
    EXPECT_GT(leaves(&pos, 2), 0u);
    expect_record_consistent(&pos);
    // the same for Black: a full side of pawns and promoted pieces
    load(&pos, "rqqqkqqr/pppppppp/8/8/8/8/8/4K3 b kq - 0 1");
    expect_record_consistent(&pos);
    EXPECT_EQ(pos.slot[21], SLOT_BLACK_PIECES);
    EXPECT_EQ(pos.slot[28], SLOT_LAST);
    EXPECT_EQ(pos.slot[31], SLOT_BLACK_PAWNS);
}

// The side to move is "w" or "b"; anything else in its field is refused (the
// loader alone would read it as White). A text that ends before the field is
// the loader's to take as White.
TEST_F(FenFixture, RefusesASideToMoveThatIsNoSide)
{
    struct {
        const char *fen;
        int field;
        bool refused;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 'w', false},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", 'b', false},
        {"setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1", 'b', false},
        {"4k3/8/8/8/8/8/8/4K3   b", 'b', false},
        {"4k3/8/8/8/8/8/8/4K3 b\n", 'b', false},
        {"4k3/8/8/8/8/8/8/4K3", 0, false},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", '?', true},
        {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", '?', true},
        {"4k3/8/8/8/8/8/8/4K3 white - - 0 1", '?', true},
        {"4k3/8/8/8/8/8/8/4K3 bw - - 0 1", '?', true},
        {"4k3/8/8/8/8/8/8/4K3 - - 0 1", '?', true},
    };
    load(&pos, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fen);
        const char *reason = fen_side_refusal(c.fen);
        EXPECT_EQ(fen_side_field, c.field);
        if (c.refused) EXPECT_STREQ(reason, "the side to move must be w or b");
        else EXPECT_EQ(reason, nullptr) << reason;
        EXPECT_EQ(rooks[0], 91);  // the loaded game's castling geometry stays
        EXPECT_EQ(kings[0], 95);
    }
}

TEST_F(FenFixture, RefusesWhatTheRecordCannotHold)
{
    struct {
        const char *fen;
        const char *reason;
    } cases[] = {
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", "black has 9 pawns, at most 8 fit"},
        {"4k3/8/8/8/8/8/PPPPPPPP/QQQQQQQK w - - 0 1", NULL},
        {"4k3/8/8/8/8/8/8/NNNNNNNK w - - 0 1", NULL},
        // promoted pieces take free pawn slots: up to 15 men besides the king
        {"k7/8/8/8/4K3/5QQQ/5QQQ/5QQQ w - - 0 1", NULL},
        {"4k3/8/8/8/8/QQQQQQQQ/PPPPPPPP/7K w - - 0 1", "white has 16 men besides the king, at most 15 fit"},
        {"qqqqqqqk/qqqqqqqq/8/8/8/8/8/4K3 w - - 0 1", NULL},
        {"qqqqqqqk/qqqqqqqq/q7/8/8/8/8/4K3 w - - 0 1", "black has 16 men besides the king, at most 15 fit"},
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", "black has 0 kings, exactly one is needed"},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "white has 2 kings, exactly one is needed"},
        {"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "black is in check but it is white's turn"},
        {"4k3/4R3/8/8/8/8/8/4K3 b - - 0 1", NULL},
        {"4k3/8/8/8/8/8/8/4K2r b - - 0 1", "white is in check but it is black's turn"},
        {start_fen, NULL},
        // a later piece on a king's square leaves the king square stale
        {"rnbqkbnrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "the black king is overwritten by a later piece"},
        {"K3k3/8/8/8/8/8/8K/RR w - - 0 1", "the white king is overwritten by a later piece"},
        // a pawn on the first or last rank would make a double step off the ranks
        {"4k3/8/8/8/8/8/8/4K1P1 w - - 0 1", "a pawn on g1, no pawn can stand on rank 1 or 8"},
        {"p3k3/8/8/8/8/8/8/4K3 b - - 0 1", "a pawn on a8, no pawn can stand on rank 1 or 8"},
    };
    load(&pos, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fen);
        const char *reason = fen_refusal(c.fen);
        if (c.reason) {
            ASSERT_NE(reason, nullptr);
            EXPECT_STREQ(reason, c.reason);
        } else {
            EXPECT_EQ(reason, nullptr) << reason;
        }
        // the loaded game's castling geometry is untouched by the check
        EXPECT_EQ(rooks[0], 91);
        EXPECT_EQ(kings[0], 95);
    }
}

// The corners where a FEN says more than the old reader took: each loads as
// the FEN rules read it. An en-passant square stays only where a pawn can just
// have passed it; castling letters come in any order, and the file letters of
// the usual rooks count in standard chess; tabs separate fields as blanks do;
// a placement alone is White to move, with no rights and the counters 0 1.
TEST_F(FenFixture, CornersLoadAsTheFenSays)
{
    struct Case {
        const char *fen;
        int chess960;
        const char *written;
        uint64_t perft3;  // 0: not counted
    };
    const Case cases[] = {
        // e7 is occupied: black cannot have played e7e5
        {"4k3/4p3/8/3Pp3/8/8/8/4K3 w - e6 0 1", 0, "4k3/4p3/8/3Pp3/8/8/8/4K3 w - - ", 280},
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", 0, "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 ", 0},
        {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", 0, "4k3/8/8/3P4/8/8/8/4K3 w - - ", 0},        // no pawn passed
        {"4k3/8/4p3/3Pp3/8/8/8/4K3 w - e6 0 1", 0, "4k3/8/4p3/3Pp3/8/8/8/4K3 w - - ", 0},  // e6 occupied
        {"4k3/8/8/3Pp3/8/8/8/4K3 w - e3 0 1", 0, "4k3/8/8/3Pp3/8/8/8/4K3 w - - ", 0},      // the wrong side's rank
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", 0, "4k3/8/8/8/3pP3/8/8/4K3 b - e3 ", 0},
        {"4k3/8/8/8/3pP3/8/4P3/4K3 b - e3 0 1", 0, "4k3/8/8/8/3pP3/8/4P3/4K3 b - - ", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1", 0, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - ", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w kK - 0 1", 0, "r3k2r/8/8/8/8/8/8/R3K2R w Kk - ", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", 0, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - ", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w ahAH - 0 1", 0, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - ", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Hq - 0 1", 0, "r3k2r/8/8/8/8/8/8/R3K2R w Kq - ", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1", 1, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - ", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w ahAH - 0 1", 1, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - ", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R\tw\tKQkq\t-\t0\t1", 0, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - ", 0},
        {"4k3/8/8/3Pp3/8/8/8/4K3\tw\t-\te6\t3\t7", 0, "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 ", 0},
        {"8/8/8/8/8/8/8/K6k", 0, "8/8/8/8/8/8/8/K6k w - - ", 0},
        {"8/8/8/8/8/8/8/K6k\n", 0, "8/8/8/8/8/8/8/K6k w - - ", 0},
        {"8/8/8/8/8/8/8/K6k \r\n", 0, "8/8/8/8/8/8/8/K6k w - - ", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        UCI_Chess960 = c.chess960;
        EXPECT_EQ(fen_side_refusal(c.fen), nullptr);
        load(&pos, c.fen);
        expect_record_consistent(&pos);
        EXPECT_EQ(written(), c.written);
        if (c.perft3) {
            EXPECT_EQ(leaves(&pos, 3), c.perft3);
        }
    }
    UCI_Chess960 = 0;
    load(&pos, "8/8/8/8/8/8/8/K6k");
    EXPECT_EQ(pos.color, 1);
    EXPECT_EQ(pos.fifty, 0);
    EXPECT_EQ(pos.halfmove_nr, 1);
    // a side that is there but no side is still refused
    EXPECT_STREQ(fen_side_refusal("8/8/8/8/8/8/8/K6k x"), "the side to move must be w or b");
    EXPECT_STREQ(fen_side_refusal("8/8/8/8/8/8/8/K6k\tx\n"), "the side to move must be w or b");
}

}  // namespace
