// eval/evaluate.cpp: the static evaluation and the full material recount.
// Almost all of the score is the incrementally kept material; evalnega adds
// only the king shelter and, in pawn endings, the unstoppable pawns.
#include <string.h>
#include "eval/eval.h"

// Squares by name, so that the shelter patterns read like the board.
enum {
    A8 = 21,
    B8,
    C8,
    D8,
    E8,
    F8,
    G8,
    H8,
    A7 = 31,
    B7,
    C7,
    D7,
    E7,
    F7,
    G7,
    H7,
    A6 = 41,
    B6,
    C6,
    D6,
    E6,
    F6,
    G6,
    H6,
    A3 = 71,
    B3,
    C3,
    D3,
    E3,
    F3,
    G3,
    H3,
    A2 = 81,
    B2,
    C2,
    D2,
    E2,
    F2,
    G2,
    H2,
    A1 = 91,
    B1,
    C1,
    D1,
    E1,
    F1,
    G1,
    H1,
};

// Shelter weights: fixed counts, independent of the configured piece values.
static inline int shelter_material_w(const Position *p)
{
    const int *c = p->piece_count;
    return 9 * c[10] + 5 * c[9] + 3 * (c[8] + c[7]) + c[6];
}

static inline int shelter_material_b(const Position *p)
{
    const int *c = p->piece_count;
    return 9 * c[0] + 5 * c[1] + 3 * (c[2] + c[3]) + c[4];
}

// The shelter squares a1, b1, c1, g1, h1 (bit 0, white's) and a8, b8, c8, g8,
// h8 (bit 1, black's) by square, so that each king's test is one look.
enum { SHELTER_W = 1, SHELTER_B = 2 };
struct ShelterSquares {
    unsigned char of[120];
};
static constexpr ShelterSquares make_shelter_squares()
{
    ShelterSquares t{};
    const int files[5] = {0, 1, 2, 6, 7};  // a, b, c, g and h
    for (int f : files) {
        t.of[A1 + f] = SHELTER_W;
        t.of[A8 + f] = SHELTER_B;
    }
    return t;
}
static constexpr ShelterSquares shelter = make_shelter_squares();
static inline bool shelter_square_w(int k) { return shelter.of[k] & SHELTER_W; }
static inline bool shelter_square_b(int k) { return shelter.of[k] & SHELTER_B; }

static inline int king_shelter_w(const Position *p)
{
    const int *sq = p->squares;
    int k = p->wking;
    int holds = 0;
    if (k == G1 || k == H1)
        holds = (sq[G2] == 1 && (sq[H2] == 1 || sq[H3] == 1)) || (sq[F2] == 1 && sq[G3] == 1 && sq[H2] == 1);
    else if (k == A1 || k == B1)
        holds = (sq[B2] == 1 && (sq[A2] == 1 || sq[A3] == 1)) || (sq[C2] == 1 && sq[B3] == 1 && sq[A2] == 1);
    int bonus = 0;
    if (k == G1 && sq[F1] == 4) bonus = 30;
    else if (k == C1 && sq[D1] == 4) bonus = 20;
    if (holds) bonus += 80;
    return bonus;
}

static inline int king_shelter_b(const Position *p)
{
    const int *sq = p->squares;
    int k = p->bking;
    int holds = 0;
    if (k == G8 || k == H8)
        holds = (sq[G7] == -1 && (sq[H7] == -1 || sq[H6] == -1)) || (sq[F7] == -1 && sq[G6] == -1 && sq[H7] == -1);
    else if (k == A8 || k == B8)
        holds = (sq[B7] == -1 && (sq[A7] == -1 || sq[A6] == -1)) || (sq[C7] == -1 && sq[B6] == -1 && sq[A7] == -1);
    int bonus = 0;
    if (k == G8 && sq[F8] == -4) bonus = 30;
    else if (k == C8 && sq[D8] == -4) bonus = 20;
    if (holds) bonus += 80;
    return bonus;
}

// The square rule: a pawn the defending king cannot catch. A pawn on its
// first rank is as far as one a rank ahead, thanks to the double step.
static int unstoppable_w(const Position *p)
{
    int bonus = 0;
    int tempo = p->color != 1;
    int krow = p->bking / 10 - 2, kcol = p->bking % 10;
    for (int k = SLOT_WHITE_PAWNS; k < SLOT_BLACK_PAWNS; k++) {
        int s = p->piece_list[k];
        if (p->squares[s] != 1) continue;
        int d = (s > 80 ? 5 : s / 10 - 2) + tempo;
        int file = kcol - s % 10;
        if (file < 0) file = -file;
        int king = krow > file ? krow : file;
        if (d < king) bonus += 900;
    }
    return bonus;
}

static int unstoppable_b(const Position *p)
{
    int bonus = 0;
    int tempo = p->color != -1;
    int krow = 9 - p->wking / 10, kcol = p->wking % 10;
    for (int k = SLOT_BLACK_PAWNS; k <= SLOT_LAST; k++) {
        int s = p->piece_list[k];
        if (p->squares[s] != -1) continue;
        int d = (s <= 38 ? 5 : 9 - s / 10) + tempo;
        int file = kcol - s % 10;
        if (file < 0) file = -file;
        int king = krow > file ? krow : file;
        if (d < king) bonus += 900;
    }
    return bonus;
}

// Pawn endings only: the score with the pawns the defending king cannot
// catch added to the shelter bonus found so far.
__attribute__((noinline)) static int pawn_ending_score(const Position *p, int bonus)
{
    const int *c = p->piece_count;
    if (c[4] == 0) bonus += unstoppable_w(p);
    if (c[6] == 0) bonus -= unstoppable_b(p);
    return (bonus + p->material) * p->color;
}

int evalnega(Position *p)
{
    // The shelter counts only with the king on a1, b1, c1, g1 or h1 (a8 .. h8
    // for black): elsewhere the enemy material need not be summed.
    int bonus = 0;
    if (shelter_square_w(p->wking) && shelter_material_b(p) >= 15) bonus += king_shelter_w(p);
    if (shelter_square_b(p->bking) && shelter_material_w(p) >= 15) bonus -= king_shelter_b(p);

    // pawn endings only: no knight, bishop, rook or queen on either side
    const int *c = p->piece_count;
    // the four counts of each side read as two 64-bit words
    static_assert(sizeof(int) == 4, "four counts in 16 bytes");
    uint64_t black[2], white[2];
    memcpy(black, c, sizeof black);
    memcpy(white, c + 7, sizeof white);
    if ((black[0] | black[1] | white[0] | white[1]) == 0) return pawn_ending_score(p, bonus);
    return (bonus + p->material) * p->color;
}

// What one walk over the board yields: the material balance with the square
// tables as they stand, and what the endgame switch needs to know.
struct Recount {
    int material;
    long long white_total, black_total;  // piece values including the kings
    int white_queen, black_queen;
};

static void recount(const Position *p, Recount *r)
{
    int sum = 0, white_sq = 0, black_sq = 0;
    long long wt = 0, bt = 0;
    int wq = 0, bq = 0;
    for (int s = 21; s <= 98; s++) {
        int c = p->squares[s];
        if (c == 0 || c == 7) continue;  // empty squares and the border add nothing
        int v = value_piece[c + 7];
        sum += v;
        if (c > 0) {
            white_sq += square_value[c + 7][s];
            wt += v;
            if (c == 5) wq = 1;
        } else {
            black_sq += square_value[c + 7][s];
            bt += v;
            if (c == -5) bq = 1;
        }
    }
    r->material = white_sq + sum - black_sq;
    r->white_total = wt;
    r->black_total = bt;
    r->white_queen = wq;
    r->black_queen = bq;
}

int material_recount(Position *p)
{
    Recount r;
    recount(p, &r);
    return r.material;
}

// The switch is one-way and shared by every position until the next init.
void state(Position *p)
{
    Recount r;
    recount(p, &r);
    p->material = r.material;

    if (!r.white_queen || r.white_total - MATE < 1500) {
        memcpy(square_value[8], white_pawn_endgame, sizeof square_value[8]);
        memcpy(square_value[13], white_king_endgame, sizeof square_value[13]);
    }
    if (!r.black_queen || r.black_total + MATE > -1500) {
        for (int s = 0; s < 120; s++) {
            square_value[6][s] = white_pawn_endgame[reflect_square(s)];
            square_value[1][s] = white_king_endgame[reflect_square(s)];
        }
    }
}
