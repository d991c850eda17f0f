// syzygy/probe.cpp: a position as the library reads it (bitboards, a1 = 0),
// the search's win/draw/loss probe, and the ranking of the root's moves.
#include "syzygy/fathom.h"

#if defined(VEMO_FATHOM)
// A mailbox square (a8 = 21, h1 = 98) as the library numbers it (a1 = 0, h8 = 63), and back.
static inline int to_bit(int s) { return (9 - s / 10) * 8 + (s % 10 - 1); }
// For example a1 is bit 0 and gives 21 + 70 + 0 = 91, and h8 is bit 63 and gives 21 + 0 + 7 = 28;
// to_bit turns both back.
static inline int to_mailbox(int b) { return 21 + (7 - b / 8) * 10 + b % 8; }

// Each piece sets one bit in its colour's board and one in its kind's board.
struct Boards {
    uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
    unsigned ep;
};

static void boards_of(const Position *p, Boards *b)
{
    *b = Boards{};
    // Indexed by the absolute piece code, 1 for a pawn up to 6 for a king, so the order must
    // follow the codes in squares[].
    uint64_t *kind[7] = {NULL, &b->pawns, &b->knights, &b->bishops, &b->rooks, &b->queens, &b->kings};
    const uint64_t wk = 1ull << to_bit(p->wking), bk = 1ull << to_bit(p->bking);
    b->white = wk;
    b->black = bk;
    b->kings = wk | bk;
    for (int i = SLOT_WHITE_PAWNS; i <= SLOT_LAST; i++) {
        const int s = p->piece_list[i];
        // A slot holding 0 has no square, and to_bit(0) would give 71, a shift beyond 64 bits.
        if (s == 0) continue;
        const int code = p->squares[s];
        const uint64_t bit = 1ull << to_bit(s);
        *(code > 0 ? &b->white : &b->black) |= bit;
        *kind[code > 0 ? code : -code] |= bit;
    }
    // 0 can stand for "no en passant" because a1 is never such a square.
    b->ep = p->ep_field ? (unsigned)to_bit(p->ep_field) : 0;
}
#endif

int syzygy_probe_wdl(const Position *p)
{
#if defined(VEMO_FATHOM)
    // A nonzero syzygy_largest also implies that the library is open, so the call through `fathom`
    // below has a target.
    if (syzygy_largest == 0 || p->fifty != 0 || syzygy_castling(p) || syzygy_pieces(p) > syzygy_largest)
        return WDL_FAILED;
    Boards b;
    boards_of(p, &b);
    const unsigned r = fathom.probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights,
                                        b.pawns, b.ep, p->color == 1);
    // The other results keep their numbers, which are those of the WDL_ constants, 0 for a loss to
    // 4 for a win.
    return r == TB_RESULT_FAILED ? WDL_FAILED : (int)r;
#else
    (void)p;
    return WDL_FAILED;
#endif
}

#if defined(VEMO_FATHOM)
static TbRootMoves root_results;  // large; only the main thread ranks
static unsigned move_results[TB_MAX_MOVES];

static TbMove move_of_result(unsigned r)
{
    // The target takes bits 0 to 5, the origin bits 6 to 11, the promotion the bits above: e2e4 is
    // 12 << 6 | 28 = 796.
    return (TbMove)(TB_GET_FROM(r) << 6 | TB_GET_TO(r) | TB_GET_PROMOTES(r) << 12);
}

// The library's move as one of ours: from, to and the promotion piece.
static bool same_move(const Move &m, TbMove t, int color)
{
    if (m.from != to_mailbox(TB_MOVE_FROM(t)) || m.to != to_mailbox(TB_MOVE_TO(t))) return false;
    const int promotes = TB_MOVE_PROMOTES(t);
    if (promotes == TB_PROMOTES_NONE) return !is_promotion_kind(m.kind);
    // Works only while our promotion kinds run in the library's order: queen, rook, bishop,
    // knight.
    return m.kind == (color == 1 ? KIND_WHITE_QUEEN : KIND_BLACK_QUEEN) + promotes - TB_PROMOTES_QUEEN;
}
#endif

int syzygy_rank_root(const Position *p, const Move *moves, int n, int repeated, int *rank, int *dtz)
{
#if defined(VEMO_FATHOM)
    if (syzygy_largest == 0 || syzygy_castling(p) || syzygy_pieces(p) > syzygy_largest || n <= 0) return 0;
    Boards b;
    boards_of(p, &b);
    const bool white = p->color == 1, rule50 = syzygy_rule50 != 0;
    const unsigned fifty = (unsigned)p->fifty;
    int method = 2;
    if (!fathom.root_dtz(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, fifty, 0,
                         b.ep, white, repeated != 0, rule50, &root_results)) {
        // The DTZ ranking fails as a whole when a table it needs is missing; the WDL tables may
        // still be there.
        method = 1;
        if (!fathom.root_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, fifty, 0,
                             b.ep, white, rule50, &root_results))
            return 0;
    }
    // every move must have its rank, or the ranking says nothing
    for (int i = 0; i < n; i++) {
        int j = 0;
        while (j < (int)root_results.size && !same_move(moves[i], root_results.moves[j].move, p->color)) j++;
        // Entries of rank[] before i are already overwritten here, so the caller must ignore the
        // array on 0.
        if (j == (int)root_results.size) return 0;
        rank[i] = root_results.moves[j].tbRank;
    }
    if (method == 1 || dtz == NULL) return method;
    const unsigned r = fathom.root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns,
                                   fifty, b.ep, white, move_results);
    // From here on a failure returns 1: rank[] is complete, but dtz[] is unfilled or filled only
    // in part.
    if (r == TB_RESULT_FAILED) return 1;
    for (int i = 0; i < n; i++) {
        int j = 0;
        // The library ends its list with TB_RESULT_FAILED, which stops the scan.
        while (move_results[j] != TB_RESULT_FAILED && !same_move(moves[i], move_of_result(move_results[j]), p->color))
            j++;
        if (move_results[j] == TB_RESULT_FAILED) return 1;
        dtz[i] = (int)TB_GET_DTZ(move_results[j]);
    }
    return method;
#else
    (void)p;
    (void)moves;
    (void)n;
    (void)repeated;
    (void)rank;
    (void)dtz;
    return 0;
#endif
}
