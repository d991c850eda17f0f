// movegen/count.cpp: count_legal_moves, the leaf counter of perft. It counts
// the same moves as makemovelist without writing them: bitboards of the
// position give each piece's legal targets at once; only en passant and
// Chess960 castling are tried on the board, with the generator's own tests.
#include "movegen/bitboard.h"
#include "movegen/rules.h"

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

// Whether an enemy piece attacks square s when the pieces stand on `occupied`.
// A piece standing on s itself attacks nothing there.
template <int C> static COUNT_INLINE bool attacked(const Enemy &e, int s, Bitboard occupied)
{
    const BitboardTables &t = bitboards;
    return (t.pawn_takes[C == 1 ? 0 : 1][s] & e.kind[PAWN]) || (t.knight[s] & e.kind[KNIGHT]) ||
           (t.king[s] & e.kind[KING]) || (slider_attacks(t.rook[s], occupied) & e.straight) ||
           (slider_attacks(t.bishop[s], occupied) & e.diagonal);
}

template <int C> static inline int probe_pawn(Position *p, int a, int b)
{
    return C == 1 ? t_mv_B_w(p, a, b) : t_mv_B_b(p, a, b);
}

template <int C, bool HW> static COUNT_INLINE int count(Position *p)
{
    const BitboardTables &t = bitboards;
    const int *sq = p->squares;
    const int K = C == 1 ? p->wking : p->bking;

    // the board by piece code; an empty slot holds square 0, a border square
    // (code 7) without a bit
    Bitboard by_code[14] = {0};
    for (int slot = SLOT_WHITE_PAWNS; slot <= SLOT_LAST; slot++) {
        const int s = p->piece_list[slot];
        by_code[sq[s] + 6] |= t.bit[s];
    }
    const Bitboard *code = by_code + 6;
    Enemy e;
    e.kind[0] = 0;
    for (int kind = PAWN; kind < KING; kind++) e.kind[kind] = code[-kind * C];
    e.kind[KING] = t.bit[C == 1 ? p->bking : p->wking];
    e.straight = e.kind[ROOK] | e.kind[QUEEN];
    e.diagonal = e.kind[BISHOP] | e.kind[QUEEN];
    const Bitboard pawns = code[C], knights = code[2 * C], bishops = code[3 * C], rooks_ = code[4 * C],
                   queens = code[5 * C], king = t.bit[K];
    const Bitboard own = pawns | knights | bishops | rooks_ | queens | king;
    const Bitboard enemy = e.kind[PAWN] | e.kind[KNIGHT] | e.diagonal | e.kind[ROOK] | e.kind[KING];
    const Bitboard occupied = own | enemy;
    const int k = t.square[K];

    // king moves, each target tested with the king lifted off its square
    int n = 0;
    const Bitboard lifted = occupied ^ king;
    for (Bitboard targets = t.king[k] & ~own; targets; targets &= targets - 1)
        n += !attacked<C>(e, lowest(targets), lifted);

    // en passant, always tried on the board: the capturing pawns stand on
    // either side of the pawn to be taken
    const int up = -10 * C;
    const int ep = en_passant_square<C>(p);
    if (ep >= 0) {
        if (sq[ep - up - 1] == C && !probe_pawn<C>(p, ep - up - 1, ep)) n++;
        if (sq[ep - up + 1] == C && !probe_pawn<C>(p, ep - up + 1, ep)) n++;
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
        int to[2], kind[2];
        n += castling_moves<C>(
            p, K, [&e, lifted](int s) { return attacked<C>(e, bitboards.square[s], lifted); }, to, kind);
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

static int count_plain(Position *p) { return p->color == 1 ? count<1, false>(p) : count<-1, false>(p); }

#if defined(__x86_64__)
__attribute__((target("popcnt"))) static int count_popcnt(Position *p)
{
    return p->color == 1 ? count<1, true>(p) : count<-1, true>(p);
}
#endif

typedef int (*Counter)(Position *p);

// The tables once, and the counter the processor runs fastest: both give the
// same counts.
static Counter choose_counter()
{
    build_bitboards();
#if defined(__x86_64__)
    if (__builtin_cpu_supports("popcnt")) return count_popcnt;
#endif
    return count_plain;
}

int count_legal_moves(Position *p)
{
    static const Counter counter = choose_counter();
    return counter(p);
}
