// movegen/count.cpp: count_legal_moves, the leaf counter of perft, and
// count_replies, the leaf counter one ply up. They count the same moves as
// makemovelist without writing them: bitboards of the position give each
// piece's legal targets at once; only Chess960 castling is tried on the
// board, with the generator's own tests.
#include "movegen/bitboard.h"
#include "movegen/rules.h"
#if defined(__x86_64__)
#include <cpuid.h>
#endif

// Everything below is inlined into the two entry points, so that each gets
// its own popcount.
#define COUNT_INLINE inline __attribute__((always_inline))

template <bool HW> static COUNT_INLINE int bits(Bitboard b)
{
    return HW ? __builtin_popcountll(b) : popcount_portable(b);
}

static COUNT_INLINE int lowest(Bitboard b) { return __builtin_ctzll(b); }

static const Bitboard FILE_A = 0x0101010101010101ull, FILE_H = 0x8080808080808080ull;

// The targets of the pawns in `pawns`, each promotion counted four times;
// `allowed` limits the targets (the pin line, the answers to a check).
template <int C, bool HW>
static COUNT_INLINE int pawn_moves(Bitboard pawns, Bitboard occupied, Bitboard enemy, Bitboard allowed)
{
    const Bitboard passed = C == 1 ? 0xffull << 40 : 0xffull << 16;  // the square a double step crosses
    const Bitboard last = C == 1 ? 0xffull : 0xffull << 56;
    const Bitboard forward = C == 1 ? pawns >> 8 : pawns << 8;  // toward the enemy's back rank
    const Bitboard step = forward & ~occupied;
    const Bitboard pushes = (step | ((C == 1 ? (step & passed) >> 8 : (step & passed) << 8) & ~occupied)) & allowed;
    const Bitboard left = (forward >> 1) & ~FILE_H & enemy & allowed;
    const Bitboard right = (forward << 1) & ~FILE_A & enemy & allowed;
    int n = bits<HW>(pushes) + bits<HW>(left) + bits<HW>(right);
    if ((pushes | left | right) & last)
        n += 3 * (bits<HW>(pushes & last) + bits<HW>(left & last) + bits<HW>(right & last));
    return n;
}

// The enemy's pieces of one position, by kind (index 0 unused).
struct Enemy {
    Bitboard kind[7];
    Bitboard straight, diagonal;  // rooks and queens, bishops and queens
};

// Whether an enemy piece attacks square s when the pieces stand on `occupied`;
// `pawns` stands for the enemy's pawns. A piece standing on s attacks nothing there.
template <int C> static COUNT_INLINE bool attacked(const Enemy &e, Bitboard pawns, int s, Bitboard occupied)
{
    const BitboardTables &t = bitboards;
    return (t.pawn_takes[C == 1 ? 0 : 1][s] & pawns) || (t.knight[s] & e.kind[KNIGHT]) ||
           (t.king[s] & e.kind[KING]) || (slider_attacks(t.rook[s], occupied) & e.straight) ||
           (slider_attacks(t.bishop[s], occupied) & e.diagonal);
}

// Castling rights of the mover in the standard rules.
enum { CASTLE_SHORT = 1, CASTLE_LONG = 2 };

// The legal moves of side C, whose king stands on k (0..63), with the pieces
// `code` (indexed by piece code, kings included). `ep` is the square a pawn
// may take en passant on (0..63) or -1; `rights` the standard castling rights,
// or, in Chess960, `board` is the position itself for its castling tests.
template <int C, bool HW>
static COUNT_INLINE int count_pieces(const Bitboard *code, int k, int ep, int rights, Position *board)
{
    const BitboardTables &t = bitboards;
    Enemy e;
    e.kind[0] = 0;
    for (int kind = PAWN; kind <= KING; kind++) e.kind[kind] = code[-kind * C];
    e.straight = e.kind[ROOK] | e.kind[QUEEN];
    e.diagonal = e.kind[BISHOP] | e.kind[QUEEN];
    const Bitboard pawns = code[C], knights = code[2 * C], bishops = code[3 * C], rooks_ = code[4 * C],
                   queens = code[5 * C], king = 1ull << k;
    const Bitboard own = pawns | knights | bishops | rooks_ | queens | king;
    const Bitboard enemy = e.kind[PAWN] | e.kind[KNIGHT] | e.diagonal | e.kind[ROOK] | e.kind[KING];
    const Bitboard occupied = own | enemy;

    // king moves, each target tested with the king lifted off its square
    int n = 0;
    const Bitboard lifted = occupied ^ king;
    for (Bitboard targets = t.king[k] & ~own; targets; targets &= targets - 1)
        n += !attacked<C>(e, e.kind[PAWN], lowest(targets), lifted);

    // en passant: the king must not stand open once both pawns are gone
    if (ep >= 0) {
        const int taken = C == 1 ? ep + 8 : ep - 8;
        const Bitboard gone = 1ull << taken, arrived = 1ull << ep;
        for (Bitboard from = t.pawn_takes[C == 1 ? 1 : 0][ep] & pawns; from; from &= from - 1)
            n += !attacked<C>(e, e.kind[PAWN] ^ gone, k, occupied ^ (from & -from) ^ gone ^ arrived);
    }

    const Bitboard checkers = (t.pawn_takes[C == 1 ? 0 : 1][k] & e.kind[PAWN]) | (t.knight[k] & e.kind[KNIGHT]) |
                              (t.king[k] & e.kind[KING]) | (slider_attacks(t.rook[k], occupied) & e.straight) |
                              (slider_attacks(t.bishop[k], occupied) & e.diagonal);
    if (checkers & (checkers - 1)) return n;  // double check: the king alone moves
    Bitboard allowed;
    if (checkers) {
        allowed = checkers | t.between[k][lowest(checkers)];
    } else {
        allowed = ~own;
        const int home = C == 1 ? 60 : 4;  // e1, e8
        if (board) {
            int to[2], kind[2];
            const int K = C == 1 ? board->wking : board->bking;
            n += castling_moves<C>(
                board, K, [&e, lifted](int s) { return attacked<C>(e, e.kind[PAWN], bitboards.square[s], lifted); },
                to, kind);
        } else if (rights && k == home) {
            const int a = home - 4;  // the a-file square of the back rank
            if ((rights & CASTLE_SHORT) && !(occupied & (3ull << (a + 5))) && (rooks_ & (1ull << (a + 7))) &&
                !attacked<C>(e, e.kind[PAWN], a + 5, lifted) && !attacked<C>(e, e.kind[PAWN], a + 6, lifted))
                n++;
            if ((rights & CASTLE_LONG) && !(occupied & (7ull << (a + 1))) && (rooks_ & (1ull << a)) &&
                !attacked<C>(e, e.kind[PAWN], a + 3, lifted) && !attacked<C>(e, e.kind[PAWN], a + 2, lifted))
                n++;
        }
    }

    // pins: an enemy slider on a line from the king, with exactly one piece
    // between them, the mover's. That piece keeps the squares up to the
    // slider, the slider's own included.
    Bitboard pinned = 0;
    Bitboard snipers = (t.rook[k].attacks[0] & e.straight) | (t.bishop[k].attacks[0] & e.diagonal);
    for (; snipers; snipers &= snipers - 1) {
        const int s = lowest(snipers);
        const Bitboard inside = t.between[k][s] & occupied;
        if (inside == 0 || (inside & (inside - 1)) || !(inside & own)) continue;
        pinned |= inside;
        const Bitboard keep = (t.between[k][s] | (snipers & -snipers)) & allowed;
        const int x = lowest(inside);
        if (inside & pawns) {
            n += pawn_moves<C, HW>(inside, occupied, enemy, keep);
        } else {
            Bitboard a = 0;
            if (inside & (bishops | queens)) a |= slider_attacks(t.bishop[x], occupied);
            if (inside & (rooks_ | queens)) a |= slider_attacks(t.rook[x], occupied);
            n += bits<HW>(a & keep);  // a pinned knight has no move on its line
        }
    }

    const Bitboard free = ~pinned;
    n += pawn_moves<C, HW>(pawns & free, occupied, enemy, allowed);
    for (Bitboard b = knights & free; b; b &= b - 1) n += bits<HW>(t.knight[lowest(b)] & allowed);
    for (Bitboard b = bishops & free; b; b &= b - 1)
        n += bits<HW>(slider_attacks(t.bishop[lowest(b)], occupied) & allowed);
    for (Bitboard b = rooks_ & free; b; b &= b - 1)
        n += bits<HW>(slider_attacks(t.rook[lowest(b)], occupied) & allowed);
    for (Bitboard b = queens & free; b; b &= b - 1) {
        const int s = lowest(b);
        n += bits<HW>((slider_attacks(t.rook[s], occupied) | slider_attacks(t.bishop[s], occupied)) & allowed);
    }
    return n;
}

// The board by piece code + 6. An empty slot holds square 0, a border square
// (code 7) without a bit, so index 13 gathers nothing.
static COUNT_INLINE void gather(const Position *p, Bitboard *by_code)
{
    const BitboardTables &t = bitboards;
    const int *sq = p->squares;
    for (int i = 0; i < 14; i++) by_code[i] = 0;
    for (int slot = SLOT_WHITE_PAWNS; slot <= SLOT_LAST; slot++) {
        const int s = p->piece_list[slot];
        by_code[sq[s] + 6] |= t.bit[s];
    }
    by_code[6 + 6] = t.bit[p->wking];
    by_code[-6 + 6] = t.bit[p->bking];
}

// The standard castling rights of side C as the record holds them.
template <int C> static COUNT_INLINE int castling_rights(const Position *p)
{
    if ((C == 1 ? p->moved_K : p->moved_k) != 0) return 0;
    return ((C == 1 ? p->moved_RL : p->moved_rL) == 0 ? CASTLE_SHORT : 0) |
           ((C == 1 ? p->moved_RR : p->moved_rR) == 0 ? CASTLE_LONG : 0);
}

template <int C, bool HW> static COUNT_INLINE int count(Position *p)
{
    Bitboard by_code[14];
    gather(p, by_code);
    const int ep = en_passant_square<C>(p);
    const int k = bitboards.square[C == 1 ? p->wking : p->bking];
    const int e = ep >= 0 ? bitboards.square[ep] : -1;
    if (UCI_Chess960) return count_pieces<C, HW>(by_code + 6, k, e, 0, p);
    return count_pieces<C, HW>(by_code + 6, k, e, castling_rights<C>(p), nullptr);
}

static const signed char promoted_code[21] = {0, 0, 0, 0, 0, 0, 0, 5, 4, 3, 2, 0, 0, 0, 0, 0, 0, -5, -4, -3, -2};

// The replies after each move of `list`, side C to move in p. Each move's
// change to the pieces is applied to the bitboards and taken back, instead of
// making it on the record; castling, and Chess960 positions where the replying
// side may still castle, go through make and unmake.
template <int C, bool HW> static COUNT_INLINE int replies(Position *p, const Move *list, int n)
{
    const BitboardTables &t = bitboards;
    const int *sq = p->squares;
    Bitboard by_code[14];
    gather(p, by_code);
    const int k = t.square[C == 1 ? p->bking : p->wking];  // the replying king stays where it is
    const int rights = castling_rights<-C>(p);
    const bool on_board = UCI_Chess960 && rights;
    const int short_rook = rooks[C == 1 ? 3 : 1], long_rook = rooks[C == 1 ? 2 : 0];
    int total = 0;
    for (int i = 0; i < n; i++) {
        const Move m = list[i];
        if (on_board || (m.kind >= KIND_WHITE_SHORT && m.kind <= KIND_BLACK_LONG)) {
            domove(m, p);
            total += count<-C, HW>(p);
            undomove(p);
            continue;
        }
        const int a = m.from, b = m.to, P = sq[a], T = sq[b];
        Bitboard *code = by_code + 6;
        const Bitboard from = t.bit[a], to = t.bit[b];
        int gone = 0;  // the en-passant capture's square
        int ep = -1;
        if (m.kind == KIND_EN_PASSANT) {
            gone = C == 1 ? b + 10 : b - 10;
            code[P] ^= from | to;
            code[-P] ^= t.bit[gone];
        } else if (m.kind >= KIND_WHITE_QUEEN) {
            code[P] ^= from;
            code[promoted_code[m.kind]] ^= to;
            code[T] ^= to;  // code 0 is a spare row
        } else {
            code[P] ^= from | to;
            code[T] ^= to;
            if (P == C && (b - a == 20 || a - b == 20)) ep = t.square[(a + b) / 2];
        }
        // a move from or onto a castling rook's square takes that right, as
        // make has it
        int r = rights;
        if (a == short_rook || b == short_rook) r &= ~CASTLE_SHORT;
        if (a == long_rook || b == long_rook) r &= ~CASTLE_LONG;
        total += count_pieces<-C, HW>(code, k, ep, UCI_Chess960 ? 0 : r, nullptr);
        if (m.kind == KIND_EN_PASSANT) {
            code[P] ^= from | to;
            code[-P] ^= t.bit[gone];
        } else if (m.kind >= KIND_WHITE_QUEEN) {
            code[P] ^= from;
            code[promoted_code[m.kind]] ^= to;
            code[T] ^= to;
        } else {
            code[P] ^= from | to;
            code[T] ^= to;
        }
    }
    return total;
}

static int count_plain(Position *p) { return p->color == 1 ? count<1, false>(p) : count<-1, false>(p); }
static int replies_plain(Position *p, const Move *list, int n)
{
    return p->color == 1 ? replies<1, false>(p, list, n) : replies<-1, false>(p, list, n);
}

#if defined(__x86_64__)
__attribute__((target("popcnt"))) static int count_popcnt(Position *p)
{
    return p->color == 1 ? count<1, true>(p) : count<-1, true>(p);
}
__attribute__((target("popcnt"))) static int replies_popcnt(Position *p, const Move *list, int n)
{
    return p->color == 1 ? replies<1, true>(p, list, n) : replies<-1, true>(p, list, n);
}
#endif

struct Counters {
    int (*count)(Position *p);
    int (*replies)(Position *p, const Move *list, int n);
};

static int count_first(Position *p);
static int replies_first(Position *p, const Move *list, int n);

// Until the first count: the two entries that build the tables and choose.
// A plain global, not a guarded local static, keeps the C++ runtime library
// out of the program.
static Counters counters = {count_first, replies_first};

// The tables once, and the counters the processor runs fastest: both give the
// same counts.
static void choose_counters()
{
    build_bitboards();
    counters = Counters{count_plain, replies_plain};
#if defined(__x86_64__)
    unsigned a, b, c, d;  // cpuid leaf 1 names popcnt in ecx
    if (__get_cpuid(1, &a, &b, &c, &d) && (c & bit_POPCNT)) counters = Counters{count_popcnt, replies_popcnt};
#endif
}

static int count_first(Position *p)
{
    choose_counters();
    return counters.count(p);
}

static int replies_first(Position *p, const Move *list, int n)
{
    choose_counters();
    return counters.replies(p, list, n);
}

int count_legal_moves(Position *p) { return counters.count(p); }

int count_replies(Position *p, const Move *list, int n) { return counters.replies(p, list, n); }
