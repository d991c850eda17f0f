// eval/tapered.cpp: the evaluation of the table's search. Bitboards are built
// from the piece list at every call; the score is a middlegame and an endgame
// sum of weights (weights.cpp), blended by the material phase. One template
// serves the search (no trace) and the tuner (every weight counted).
#include <string.h>
#if defined(__x86_64__)
#include <cpuid.h>
#endif
#include "eval/eval.h"
#include "eval/weights.h"
#include "movegen/rules.h"

enum { WHITE = 0, BLACK = 1 };

static const Bitboard FILE_A = 0x0101010101010101ull;
static const Bitboard FILE_H = FILE_A << 7;
static const Bitboard DARK_SQUARES = 0x55aa55aa55aa55aaull;  // a1 is dark; bit 0 is a8

// ---- bit helpers ------------------------------------------------------------------
// Bit 0 is a8: white moves toward lower bits.
// HW: the popcnt instruction, for the processors that have it (chosen at start-up).
template <bool HW> static ALWAYS_INLINE int popcount(Bitboard b)
{
    return HW ? __builtin_popcountll(b) : popcount_portable(b);
}
static inline int lsb(Bitboard b) { return __builtin_ctzll(b); }
static inline int msb(Bitboard b) { return 63 - __builtin_clzll(b); }
template <int SIDE> static inline Bitboard forward(Bitboard b) { return SIDE == WHITE ? b >> 8 : b << 8; }
template <int SIDE> static inline Bitboard fill_forward(Bitboard b)
{
    if (SIDE == WHITE) {
        b |= b >> 8;
        b |= b >> 16;
        b |= b >> 32;
    } else {
        b |= b << 8;
        b |= b << 16;
        b |= b << 32;
    }
    return b;
}
static inline Bitboard beside(Bitboard b) { return ((b << 1) & ~FILE_A) | ((b >> 1) & ~FILE_H); }
template <int SIDE> static inline Bitboard pawn_attacks(Bitboard pawns) { return beside(forward<SIDE>(pawns)); }
// The rank of square s (0..63) seen from SIDE: 0 its back rank, 7 the promotion rank.
template <int SIDE> static constexpr int rank_of(int s) { return SIDE == WHITE ? 7 - (s >> 3) : s >> 3; }
static constexpr int table_index(int rank, int s)
{
    const int file = s & 7;
    return rank * 4 + (file < 4 ? file : 7 - file);
}
// table_index of every square as each side sees it: one load per piece.
struct SquareIndex {
    unsigned char of[2][64];
};
static constexpr SquareIndex make_square_index()
{
    SquareIndex x{};
    for (int s = 0; s < 64; s++) {
        x.of[WHITE][s] = (unsigned char)table_index(rank_of<WHITE>(s), s);
        x.of[BLACK][s] = (unsigned char)table_index(rank_of<BLACK>(s), s);
    }
    return x;
}
static constexpr SquareIndex square_index = make_square_index();
static inline int distance(int a, int b)
{
    const int dr = (a >> 3) - (b >> 3), df = (a & 7) - (b & 7);
    const int r = dr < 0 ? -dr : dr, f = df < 0 ? -df : df;
    return r > f ? r : f;
}
static inline Bitboard bishop_attacks(int s, Bitboard occupied)
{
    return slider_attacks(bitboards.bishop[s], occupied);
}
static inline Bitboard rook_attacks(int s, Bitboard occupied)
{
    return slider_attacks(bitboards.rook[s], occupied);
}

// ---- the position as bitboards --------------------------------------------------------
struct Board {
    Bitboard piece[2][7];  // [side][kind 1..6]; [side][0]: all of that side
    Bitboard occupied;
    int king[2];  // 0..63
};

static ALWAYS_INLINE void build_board(const Position *p, Board *b)
{
    // by piece code + 6, without a branch per slot: a captured piece's slot
    // holds square 0, a border square (code 7, into the spare entry 13) whose bit is 0
    Bitboard by_code[14] = {0};
#pragma GCC unroll 30
    for (int slot = 1; slot <= SLOT_LAST; slot++) {
        const int m = p->piece_list[slot];
        by_code[p->squares[m] + 6] |= bitboards.bit[m];
    }
    b->king[WHITE] = bitboards.square[p->wking];
    b->king[BLACK] = bitboards.square[p->bking];
    b->piece[WHITE][0] = b->piece[BLACK][0] = 0;
    for (int kind = PAWN; kind < KING; kind++) {
        b->piece[WHITE][kind] = by_code[6 + kind];
        b->piece[BLACK][kind] = by_code[6 - kind];
        b->piece[WHITE][0] |= by_code[6 + kind];
        b->piece[BLACK][0] |= by_code[6 - kind];
    }
    b->piece[WHITE][KING] = 1ull << b->king[WHITE];
    b->piece[BLACK][KING] = 1ull << b->king[BLACK];
    b->piece[WHITE][0] |= b->piece[WHITE][KING];
    b->piece[BLACK][0] |= b->piece[BLACK][KING];
    b->occupied = b->piece[WHITE][0] | b->piece[BLACK][0];
}

// ---- the sum of weights ---------------------------------------------------------------
// Each side's score, positive when good for that side; with TRACE the uses of
// each weight, white's counted up and black's down.
template <bool TRACE> struct Terms {
    Score score[2];
    int *trace;
    int *trace_danger;     // [side][feature], with TRACE
    int *trace_danger_on;  // [side], with TRACE
    inline void add(int side, int w, int n = 1)
    {
        score[side] += weights[w] * n;
        if (TRACE) trace[w] += side == WHITE ? n : -n;
    }
};

// ---- pawns (what the pawn table keeps) --------------------------------------------------
template <bool TRACE, int SIDE> static Bitboard pawn_terms(const Board *b, Terms<TRACE> *t)
{
    const Bitboard own = b->piece[SIDE][PAWN], enemy = b->piece[1 - SIDE][PAWN];
    const Bitboard own_attacks = pawn_attacks<SIDE>(own);
    const Bitboard enemy_attacks = pawn_attacks<1 - SIDE>(enemy);
    Bitboard passed = 0;
    for (Bitboard left = own; left; left &= left - 1) {
        const int s = lsb(left);
        const Bitboard bit = 1ull << s;
        const int rank = rank_of<SIDE>(s);
        const Bitboard file = FILE_A << (s & 7);
        const Bitboard ahead = fill_forward<SIDE>(forward<SIDE>(bit));
        t->add(SIDE, W_MATERIAL);
        t->add(SIDE, W_PST_PAWN + square_index.of[SIDE][s]);
        if (ahead & own) t->add(SIDE, W_PAWN_DOUBLED);
        bool weak = false;
        if (!(beside(file) & own)) {
            t->add(SIDE, W_PAWN_ISOLATED);
            weak = true;
        } else if (!(beside(fill_forward<1 - SIDE>(bit)) & own) && (forward<SIDE>(bit) & enemy_attacks)) {
            // no neighbour level or behind to support it, and its stop square is guarded
            t->add(SIDE, W_PAWN_BACKWARD);
            weak = true;
        }
        if (weak && !(ahead & enemy)) t->add(SIDE, W_PAWN_WEAK_OPEN);
        if (bit & own_attacks) t->add(SIDE, W_PAWN_SUPPORTED + rank);
        if (beside(bit) & own) t->add(SIDE, W_PAWN_PHALANX + rank);
        if (!((ahead | beside(ahead)) & enemy) && !(ahead & own)) {
            passed |= bit;
            t->add(SIDE, W_PASSED + rank);
        }
    }
    return passed;
}

// The pawn table's index: a multiplicative mix of both sides' pawns. Only
// the index; an entry is matched on the pawns themselves.
static inline unsigned pawn_index(const Board *b)
{
    const uint64_t h = b->piece[WHITE][PAWN] * 0x9e3779b97f4a7c15ull ^ b->piece[BLACK][PAWN] * 0xc2b2ae3d27d4eb4full;
    return (unsigned)(h >> (64 - PAWN_TABLE_BITS));
}

// ---- pieces -------------------------------------------------------------------------
// What the first pass over the pieces leaves for the second: attacks by kind,
// and the attacks on the enemy king's zone.
struct Attacks {
    Bitboard by[2][7];  // [side][kind]; [side][0]: everything that side attacks
    int zone_attackers[2];
    int zone_hits[2][4];  // squares of the enemy king's zone attacked, by knight, bishop, rook, queen
};

// What every piece of one side is measured against.
struct PieceContext {
    Bitboard own_pawns, pawns;
    Bitboard area;              // squares that count for mobility
    Bitboard enemy_reach;       // the squares enemy pawns attack now or after advancing
    Bitboard own_pawn_attacks;  // squares own pawns guard
    Bitboard zone;              // the enemy king's zone
    int attackers;              // pieces that attack the zone
};

// The pieces of one kind; the kind is a constant, so that each of its
// tests is compiled only where it applies.
template <bool TRACE, bool HW, int SIDE, int KIND>
static ALWAYS_INLINE void kind_terms(const Board *b, Terms<TRACE> *t, Attacks *a, PieceContext *c)
{
    Bitboard all = 0;
    for (Bitboard left = b->piece[SIDE][KIND]; left; left &= left - 1) {
        const int s = lsb(left);
        const int rank = rank_of<SIDE>(s);
        const Bitboard bit = 1ull << s;
        const Bitboard att = KIND == KNIGHT   ? bitboards.knight[s]
                             : KIND == BISHOP ? bishop_attacks(s, b->occupied)
                             : KIND == ROOK   ? rook_attacks(s, b->occupied)
                                              : bishop_attacks(s, b->occupied) | rook_attacks(s, b->occupied);
        const int mobility = KIND == KNIGHT   ? W_MOB_KNIGHT
                             : KIND == BISHOP ? W_MOB_BISHOP
                             : KIND == ROOK   ? W_MOB_ROOK
                                              : W_MOB_QUEEN;
        all |= att;
        t->add(SIDE, W_MATERIAL + KIND - 1);
        t->add(SIDE, W_PST_PAWN + 32 * (KIND - 1) + square_index.of[SIDE][s]);
        t->add(SIDE, mobility + popcount<HW>(att & c->area));
        if (att & c->zone) {
            c->attackers++;
            a->zone_hits[SIDE][KIND - KNIGHT] += popcount<HW>(att & c->zone);
            t->add(SIDE, W_KING_ZONE + KIND - KNIGHT, popcount<HW>(att & c->zone));
        }
        const Bitboard file = FILE_A << (s & 7);
        if (KIND == KNIGHT || KIND == BISHOP) {
            if (rank >= 3 && rank <= 5 && (bit & c->own_pawn_attacks) && !(bit & c->enemy_reach))
                t->add(SIDE, KIND == KNIGHT ? W_KNIGHT_OUTPOST : W_BISHOP_OUTPOST);
            if (KIND == BISHOP)
                t->add(SIDE, W_BISHOP_PAWNS,
                       popcount<HW>(c->own_pawns & (bit & DARK_SQUARES ? DARK_SQUARES : ~DARK_SQUARES)));
        } else if (KIND == ROOK) {
            if (!(file & c->pawns)) t->add(SIDE, W_ROOK_OPEN);
            else if (!(file & c->own_pawns)) t->add(SIDE, W_ROOK_HALF_OPEN);
        } else {
            if (!(file & c->pawns)) t->add(SIDE, W_QUEEN_OPEN);
            else if (!(file & c->own_pawns)) t->add(SIDE, W_QUEEN_HALF_OPEN);
        }
    }
    a->by[SIDE][KIND] = all;
}

template <bool TRACE, bool HW, int SIDE>
static ALWAYS_INLINE void piece_terms(const Board *b, Terms<TRACE> *t, Attacks *a)
{
    const int E = 1 - SIDE;
    const Bitboard enemy_pawns = b->piece[E][PAWN];
    PieceContext c;
    c.own_pawns = b->piece[SIDE][PAWN];
    c.pawns = c.own_pawns | enemy_pawns;
    c.area = ~b->piece[SIDE][0] & ~pawn_attacks<E>(enemy_pawns);
    c.enemy_reach = beside(fill_forward<E>(forward<E>(enemy_pawns)));
    c.own_pawn_attacks = pawn_attacks<SIDE>(c.own_pawns);
    c.zone = bitboards.king[b->king[E]] | b->piece[E][KING];
    c.zone |= forward<E>(c.zone);
    c.attackers = 0;
    a->by[SIDE][PAWN] = c.own_pawn_attacks;
    a->by[SIDE][KING] = bitboards.king[b->king[SIDE]];
    for (int k = 0; k < 4; k++) a->zone_hits[SIDE][k] = 0;

    kind_terms<TRACE, HW, SIDE, KNIGHT>(b, t, a, &c);
    kind_terms<TRACE, HW, SIDE, BISHOP>(b, t, a, &c);
    kind_terms<TRACE, HW, SIDE, ROOK>(b, t, a, &c);
    kind_terms<TRACE, HW, SIDE, QUEEN>(b, t, a, &c);
    if ((b->piece[SIDE][BISHOP] & DARK_SQUARES) && (b->piece[SIDE][BISHOP] & ~DARK_SQUARES))
        t->add(SIDE, W_BISHOP_PAIR);
    t->add(SIDE, W_PST_KING + square_index.of[SIDE][b->king[SIDE]]);
    a->zone_attackers[SIDE] = c.attackers;
    Bitboard every = 0;
    for (int kind = PAWN; kind <= KING; kind++) every |= a->by[SIDE][kind];
    a->by[SIDE][0] = every;
}

// The shelter of SIDE's king and the storm against it: on its file and the
// two beside it (moved in from the edge), the nearest own and enemy pawn
// level with the king or in front of it.
template <bool TRACE, int SIDE> static int king_shelter(const Board *b, Terms<TRACE> *t)
{
    const int k = b->king[SIDE];
    const int row = k >> 3;
    const Bitboard in_front = SIDE == WHITE ? (row == 7 ? ~0ull : (1ull << (8 * (row + 1))) - 1)
                                            : ~((1ull << (8 * row)) - 1);
    int centre = k & 7;
    if (centre < 1) centre = 1;
    if (centre > 6) centre = 6;
    int open = 0;
    for (int f = centre - 1; f <= centre + 1; f++) {
        const Bitboard file = (FILE_A << f) & in_front;
        const Bitboard own = b->piece[SIDE][PAWN] & file, enemy = b->piece[1 - SIDE][PAWN] & file;
        const int own_rank = own ? rank_of<SIDE>(SIDE == WHITE ? msb(own) : lsb(own)) : 0;
        const int enemy_rank = enemy ? rank_of<SIDE>(SIDE == WHITE ? msb(enemy) : lsb(enemy)) : 0;
        t->add(SIDE, W_SHELTER + own_rank);
        t->add(SIDE, W_STORM + enemy_rank);
        open += own_rank == 0;
    }
    return open;
}

// The shelter of SIDE's king from the pawn entry, which keeps it for the
// square the king stood on when it was last counted: kings seldom move.
template <int SIDE, bool TRACE>
static ALWAYS_INLINE int cached_shelter(const Board *b, PawnEntry *e, Terms<TRACE> *t)
{
    const int tag = b->king[SIDE] + 1;
    if (e->shelter_king[SIDE] != tag) {
        Terms<false> own;
        own.score[WHITE] = own.score[BLACK] = 0;
        e->shelter_open[SIDE] = (uint8_t)king_shelter<false, SIDE>(b, &own);
        e->shelter[SIDE] = own.score[SIDE];
        e->shelter_king[SIDE] = (uint8_t)tag;
    }
    t->score[SIDE] += e->shelter[SIDE];
    return e->shelter_open[SIDE];
}

// SIDE's pressure on the enemy king, its threats, and its passed pawns'
// extras that depend on the pieces.
template <bool TRACE, bool HW, int SIDE>
static ALWAYS_INLINE void second_pass(const Board *b, Terms<TRACE> *t, const Attacks *a, Bitboard passed, int open_files)
{
    const int E = 1 - SIDE;
    const int ek = b->king[E];
    if (a->zone_attackers[SIDE] > 0)
        t->add(SIDE, W_KING_ATTACKERS + (a->zone_attackers[SIDE] < 7 ? a->zone_attackers[SIDE] : 7));
    // checks from squares the enemy does not guard and we do not occupy
    const Bitboard safe = ~a->by[E][0] & ~b->piece[SIDE][0];
    const Bitboard diagonal = bishop_attacks(ek, b->occupied), straight = rook_attacks(ek, b->occupied);
    int checks = 0;
    if (a->by[SIDE][KNIGHT] & bitboards.knight[ek] & safe) t->add(SIDE, W_SAFE_CHECK), checks++;
    if (a->by[SIDE][BISHOP] & diagonal & safe) t->add(SIDE, W_SAFE_CHECK + 1), checks++;
    if (a->by[SIDE][ROOK] & straight & safe) t->add(SIDE, W_SAFE_CHECK + 2), checks++;
    if (a->by[SIDE][QUEEN] & (diagonal | straight) & safe) t->add(SIDE, W_SAFE_CHECK + 3), checks++;

    // the king danger
    int f[DANGER_FEATURES];
    for (int k = 0; k < 4; k++) f[DANGER_KNIGHT_ZONE + k] = a->zone_hits[SIDE][k];
    f[DANGER_ATTACKER] = a->zone_attackers[SIDE];
    f[DANGER_SAFE_CHECK] = checks;
    f[DANGER_OPEN_SHELTER] = open_files;
    f[DANGER_BIAS] = 1;
    const int on = b->piece[SIDE][QUEEN] != 0;
    if (TRACE) {
        for (int k = 0; k < DANGER_FEATURES; k++) t->trace_danger[SIDE * DANGER_FEATURES + k] = f[k];
        t->trace_danger_on[SIDE] = on;
    }
    if (on) {
        int units = 0;
        for (int k = 0; k < DANGER_FEATURES; k++) units += f[k] * mg_of(weights[W_KING_DANGER + k]);
        t->score[SIDE] += S(danger_score(units), 0);
    }

    for (int kind = KNIGHT; kind <= QUEEN; kind++) {
        const int n = popcount<HW>(a->by[SIDE][PAWN] & b->piece[E][kind]);
        if (n) t->add(SIDE, W_THREAT_PAWN + kind - KNIGHT, n);
    }
    const Bitboard minors = a->by[SIDE][KNIGHT] | a->by[SIDE][BISHOP];
    if (minors & b->piece[E][ROOK]) t->add(SIDE, W_THREAT_MINOR, popcount<HW>(minors & b->piece[E][ROOK]));
    if (minors & b->piece[E][QUEEN]) t->add(SIDE, W_THREAT_MINOR + 1, popcount<HW>(minors & b->piece[E][QUEEN]));
    if (a->by[SIDE][ROOK] & b->piece[E][QUEEN])
        t->add(SIDE, W_THREAT_ROOK, popcount<HW>(a->by[SIDE][ROOK] & b->piece[E][QUEEN]));
    const Bitboard hanging = a->by[SIDE][0] & ~a->by[E][0];
    const Bitboard pieces = b->piece[E][KNIGHT] | b->piece[E][BISHOP] | b->piece[E][ROOK] | b->piece[E][QUEEN];
    if (hanging & pieces) t->add(SIDE, W_HANGING, popcount<HW>(hanging & pieces));
    if (hanging & b->piece[E][PAWN]) t->add(SIDE, W_HANGING + 1, popcount<HW>(hanging & b->piece[E][PAWN]));

    for (Bitboard left = passed; left; left &= left - 1) {
        const int s = lsb(left);
        const Bitboard bit = 1ull << s;
        const int rank = rank_of<SIDE>(s);
        const Bitboard path = fill_forward<SIDE>(forward<SIDE>(bit));
        if (!(path & b->occupied)) t->add(SIDE, W_PASSED_FREE + rank);
        if (!(path & a->by[E][0])) t->add(SIDE, W_PASSED_SAFE + rank);
        if (rank >= 2) {
            const int stop = SIDE == WHITE ? s - 8 : s + 8;
            t->add(SIDE, W_PASSED_OWN_KING, distance(b->king[SIDE], stop) * (rank - 1));
            t->add(SIDE, W_PASSED_ENEMY_KING, distance(ek, stop) * (rank - 1));
        }
    }
}

// ---- phase and scale -------------------------------------------------------------------
template <bool HW> static ALWAYS_INLINE int phase_of(const Board *b)
{
    int phase = 0;
    for (int side = 0; side < 2; side++)
        phase += popcount<HW>(b->piece[side][KNIGHT] | b->piece[side][BISHOP]) +
                 2 * popcount<HW>(b->piece[side][ROOK]) + 4 * popcount<HW>(b->piece[side][QUEEN]);
    return phase < PHASE_MAX ? phase : PHASE_MAX;
}

// The endgame half's scale when `strong` is ahead in it: known draws and
// the drawish endings of opposite-coloured bishops and of no pawns.
template <bool HW> static ALWAYS_INLINE int scale_of(const Board *b, int strong)
{
    const Bitboard wb = b->piece[WHITE][BISHOP], bb = b->piece[BLACK][BISHOP];
    const bool opposite = wb && bb && !(wb & (wb - 1)) && !(bb & (bb - 1)) &&
                          !(wb & DARK_SQUARES) != !(bb & DARK_SQUARES);
    if (b->piece[strong][PAWN] && !opposite) return SCALE_MAX;  // most positions
    // the pieces in pawns: 3, 3, 5, 9
    int major[2];
    for (int side = 0; side < 2; side++)
        major[side] = 3 * popcount<HW>(b->piece[side][KNIGHT] | b->piece[side][BISHOP]) +
                      5 * popcount<HW>(b->piece[side][ROOK]) + 9 * popcount<HW>(b->piece[side][QUEEN]);
    const int weak = 1 - strong;
    if (b->piece[strong][PAWN] == 0) {
        // a minor piece alone cannot mate, and at most a minor up without pawns seldom wins
        if (major[strong] - major[weak] <= 3) return major[strong] <= 3 ? 0 : SCALE_MAX / 4;
        // two knights cannot force mate
        if (major[weak] == 0 && major[strong] == 6 && popcount<HW>(b->piece[strong][KNIGHT]) == 2)
            return SCALE_MAX / 8;
    }
    if (opposite) return major[WHITE] == 3 && major[BLACK] == 3 ? SCALE_MAX * 3 / 8 : SCALE_MAX * 3 / 4;
    return SCALE_MAX;
}

// ---- the evaluation ----------------------------------------------------------------------
template <bool TRACE, bool HW>
static ALWAYS_INLINE int evaluate(const Position *p, PawnTable *table, EvalTrace *trace)
{
    Board b;
    build_board(p, &b);
    Terms<TRACE> t;
    t.score[WHITE] = t.score[BLACK] = 0;
    t.trace = TRACE ? trace->count : NULL;
    t.trace_danger = TRACE ? &trace->danger[0][0] : NULL;
    t.trace_danger_on = TRACE ? trace->danger_on : NULL;
    if (TRACE) memset(trace, 0, sizeof *trace);

    // the pawn entry loads while the pieces are counted, which never read it
    PawnEntry *e = TRACE || !table ? NULL : &table->entry[pawn_index(&b)];
    if (e) __builtin_prefetch(e);
    Attacks a;
    piece_terms<TRACE, HW, WHITE>(&b, &t, &a);
    piece_terms<TRACE, HW, BLACK>(&b, &t, &a);

    Bitboard passed[2];
    Score pawns;
    if (e && e->pawns[WHITE] == b.piece[WHITE][PAWN] && e->pawns[BLACK] == b.piece[BLACK][PAWN]) {
        pawns = e->score;
        passed[WHITE] = e->passed[WHITE];
        passed[BLACK] = e->passed[BLACK];
    } else {
        Terms<TRACE> pt = t;  // the same trace, a score of the pawns' own
        pt.score[WHITE] = pt.score[BLACK] = 0;
        passed[WHITE] = pawn_terms<TRACE, WHITE>(&b, &pt);
        passed[BLACK] = pawn_terms<TRACE, BLACK>(&b, &pt);
        pawns = pt.score[WHITE] - pt.score[BLACK];
        if (e) {
            e->pawns[WHITE] = b.piece[WHITE][PAWN];
            e->pawns[BLACK] = b.piece[BLACK][PAWN];
            e->score = pawns;
            e->passed[WHITE] = passed[WHITE];
            e->passed[BLACK] = passed[BLACK];
            e->shelter_king[WHITE] = e->shelter_king[BLACK] = 0;
        }
    }
    int white_open, black_open;
    if (e) {
        white_open = cached_shelter<WHITE>(&b, e, &t);
        black_open = cached_shelter<BLACK>(&b, e, &t);
    } else {
        white_open = king_shelter<TRACE, WHITE>(&b, &t);
        black_open = king_shelter<TRACE, BLACK>(&b, &t);
    }
    second_pass<TRACE, HW, WHITE>(&b, &t, &a, passed[WHITE], black_open);
    second_pass<TRACE, HW, BLACK>(&b, &t, &a, passed[BLACK], white_open);
    t.add(p->color == 1 ? WHITE : BLACK, W_TEMPO);

    const Score total = pawns + t.score[WHITE] - t.score[BLACK];
    const int mg = mg_of(total), eg = eg_of(total);
    const int phase = phase_of<HW>(&b);
    const int scale = scale_of<HW>(&b, eg > 0 ? WHITE : BLACK);
    if (TRACE) {
        trace->phase = phase;
        trace->scale = scale;
    }
    int v = (mg * phase + eg * (PHASE_MAX - phase) * scale / SCALE_MAX) / PHASE_MAX;
    if (v > 19000) v = 19000;
    if (v < -19000) v = -19000;
    return p->color == 1 ? v : -v;
}

void pawn_table_clear(PawnTable *t) { memset(t, 0, sizeof *t); }

#if defined(__x86_64__)
__attribute__((target("popcnt"))) static int evaluate_popcnt(const Position *p, PawnTable *t)
{
    return evaluate<false, true>(p, t, NULL);
}
static bool processor_has_popcnt()
{
    unsigned a, b, c, d;  // cpuid leaf 1 names popcnt in ecx
    return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_POPCNT);
}
// Chosen before main, so that threads only ever read it.
static const bool use_popcnt = processor_has_popcnt();
#endif

// The search meets many positions again (re-searches, transpositions, the
// next iteration): their scores come from the cache by the position key,
// which covers the board and the side to move.
int eval_tapered(const Position *p, PawnTable *t)
{
    static_assert(SCORE_CACHE_BITS == 16, "the score entry keeps the key's bits from 16 up");
    uint64_t *cached = NULL;
    if (t) {
        cached = &t->scores[p->hash_key & (SCORE_CACHE_SIZE - 1)];
        const uint64_t w = *cached;
        if (((w ^ p->hash_key) >> 16) == 0 && (w & 0xffff) != 0) return (int)(w & 0xffff) - 0x8000;
    }
#if defined(__x86_64__)
    const int v = use_popcnt ? evaluate_popcnt(p, t) : evaluate<false, false>(p, t, NULL);
#else
    const int v = evaluate<false, false>(p, t, NULL);
#endif
    if (cached) *cached = (p->hash_key & ~0xffffull) | (uint64_t)(v + 0x8000);
    return v;
}

int eval_trace(const Position *p, EvalTrace *trace) { return evaluate<true, false>(p, NULL, trace); }
