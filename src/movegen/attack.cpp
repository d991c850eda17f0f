// movegen/attack.cpp: step tables, the attack tests and the direction table.
#include "movegen/rules.h"

const int mv_s[8] = {19, -19, 8, -8, 12, -12, 21, -21};
const int mv_k[8] = {1, -1, 10, -10, 9, -9, 11, -11};
const int mv_r[4] = {1, -1, 10, -10};
const int mv_b[4] = {9, -9, 11, -11};
const int mv_q[8] = {1, -1, 9, 10, 11, -9, -10, -11};

unsigned char direction[99 * 99];
signed char ray_step[99 * 99];
unsigned char line_kind[99 * 99];
Position p_test;

// One ray, unrolled: the first non-empty square ends it (the border holds 7, and
// seven steps reach the border from any playing square), and the ray attacks
// when that square holds slider a or slider b.
#define RAY(sq, s, d, a, b)                                                                                       \
    do {                                                                                                          \
        int c_;                                                                                                   \
        if ((c_ = sq[s + (d)]) != 0) {                                                                            \
            if (c_ == a || c_ == b) return 1;                                                                     \
            break;                                                                                                \
        }                                                                                                         \
        if ((c_ = sq[s + 2 * (d)]) != 0) {                                                                        \
            if (c_ == a || c_ == b) return 1;                                                                     \
            break;                                                                                                \
        }                                                                                                         \
        if ((c_ = sq[s + 3 * (d)]) != 0) {                                                                        \
            if (c_ == a || c_ == b) return 1;                                                                     \
            break;                                                                                                \
        }                                                                                                         \
        if ((c_ = sq[s + 4 * (d)]) != 0) {                                                                        \
            if (c_ == a || c_ == b) return 1;                                                                     \
            break;                                                                                                \
        }                                                                                                         \
        if ((c_ = sq[s + 5 * (d)]) != 0) {                                                                        \
            if (c_ == a || c_ == b) return 1;                                                                     \
            break;                                                                                                \
        }                                                                                                         \
        if ((c_ = sq[s + 6 * (d)]) != 0) {                                                                        \
            if (c_ == a || c_ == b) return 1;                                                                     \
            break;                                                                                                \
        }                                                                                                         \
        if ((c_ = sq[s + 7 * (d)]) != 0) {                                                                        \
            if (c_ == a || c_ == b) return 1;                                                                     \
            break;                                                                                                \
        }                                                                                                         \
    } while (0)

// The eight rays of the black attack test: a black bishop or queen on a
// diagonal, a black rook or queen on a line. The direction table is built
// from these rays alone, on a board that holds only a queen and a king.
static inline int black_ray_attack(const int *sq, int s)
{
    RAY(sq, s, -11, -3, -5);
    RAY(sq, s, -9, -3, -5);
    RAY(sq, s, 9, -3, -5);
    RAY(sq, s, 11, -3, -5);
    RAY(sq, s, 10, -4, -5);
    RAY(sq, s, -10, -4, -5);
    RAY(sq, s, 1, -4, -5);
    RAY(sq, s, -1, -4, -5);
    return 0;
}

// Is s attacked by a black piece? Cheap tests first: knights, pawns, the king
// (by its square: the probes move only the king of the side attacked), then
// the eight rays. The piece on s itself plays no part. A kind the piece
// counts show none of is not looked for: the counts never fall below the
// board's pieces (the probes lift pieces off for a moment and leave them).
int attack_w(Position *p, int s)
{
    const int *sq = p->squares;
    const int *count = p->piece_count;  // by code + 5
    if (count[-2 + 5] && (sq[s - 12] == -2 || sq[s - 19] == -2 || sq[s - 21] == -2 || sq[s - 8] == -2 ||
                          sq[s + 12] == -2 || sq[s + 19] == -2 || sq[s + 21] == -2 || sq[s + 8] == -2))
        return 1;
    if (sq[s - 9] == -1 || sq[s - 11] == -1) return 1;
    if (leaps(p->bking, s, 1)) return 1;
    if (count[-3 + 5] | count[-5 + 5]) {
        RAY(sq, s, -11, -3, -5);
        RAY(sq, s, -9, -3, -5);
        RAY(sq, s, 9, -3, -5);
        RAY(sq, s, 11, -3, -5);
    }
    if (count[-4 + 5] | count[-5 + 5]) {
        RAY(sq, s, 10, -4, -5);
        RAY(sq, s, -10, -4, -5);
        RAY(sq, s, 1, -4, -5);
        RAY(sq, s, -1, -4, -5);
    }
    return 0;
}

// Is s attacked by a white piece? The mirror image of attack_w.
int attack_b(Position *p, int s)
{
    const int *sq = p->squares;
    const int *count = p->piece_count;
    if (count[2 + 5] && (sq[s - 12] == 2 || sq[s - 19] == 2 || sq[s - 21] == 2 || sq[s - 8] == 2 ||
                         sq[s + 12] == 2 || sq[s + 19] == 2 || sq[s + 21] == 2 || sq[s + 8] == 2))
        return 1;
    if (sq[s + 9] == 1 || sq[s + 11] == 1) return 1;
    if (leaps(p->wking, s, 1)) return 1;
    if (count[3 + 5] | count[5 + 5]) {
        RAY(sq, s, 11, 3, 5);
        RAY(sq, s, 9, 3, 5);
        RAY(sq, s, -9, 3, 5);
        RAY(sq, s, -11, 3, 5);
    }
    if (count[4 + 5] | count[5 + 5]) {
        RAY(sq, s, -10, 4, 5);
        RAY(sq, s, 10, 4, 5);
        RAY(sq, s, 1, 4, 5);
        RAY(sq, s, -1, 4, 5);
    }
    return 0;
}

int imschach(Position *p) { return p->color == 1 ? attack_w(p, p->wking) : attack_b(p, p->bking); }

int direct(int a, int b) { return direction[a * 99 + b]; }

int attack2(int a, int b)
{
    int *sq = p_test.squares;
    for (int s = 21; s <= 98; s++)
        if (sq[s] == -5 || sq[s] == 6) sq[s] = 0;
    sq[b] = 6;
    sq[a] = -5;
    return black_ray_attack(sq, b);
}

void init_d_table()
{
    for (int s = 0; s < 120; s++) p_test.squares[s] = board[s];
    for (int i = 0; i < 99 * 99; i++) direction[i] = 0;
    for (int a = 21; a <= 98; a++) {
        if (board[a] != 0) continue;
        for (int b = 21; b <= 98; b++) {
            if (board[b] != 0 || a == b) continue;
            direction[a * 99 + b] = attack2(a, b) ? 10 : 0;
        }
    }
    // The unit step along each such line, for the generators' pin test.
    static const int steps[8] = {1, -1, 10, -10, 9, -9, 11, -11};
    for (int i = 0; i < 99 * 99; i++) ray_step[i] = 0;
    for (int a = 21; a <= 98; a++) {
        if (board[a] != 0) continue;
        for (int k = 0; k < 8; k++)
            for (int b = a + steps[k]; b >= 21 && b <= 98 && board[b] == 0; b += steps[k])
                ray_step[a * 99 + b] = (signed char)steps[k];
    }
    for (int i = 0; i < 99 * 99; i++) {
        const int d = ray_step[i];
        line_kind[i] = d == 0 ? 0 : (d == 9 || d == -9 || d == 11 || d == -11) ? LINE_DIAGONAL : LINE_STRAIGHT;
    }
}

// Which pieces standing on s attack the king on k, by k * 99 + s: a bit for
// each leaper (a white pawn, a black pawn, a knight, a king) and one for each
// kind of line, on which only the squares between decide. By piece code + 6:
// the bits of that piece.
enum {
    HITS_WHITE_PAWN = 1,
    HITS_BLACK_PAWN = 2,
    HITS_KNIGHT = 4,
    HITS_KING = 8,
    HITS_DIAGONAL = 16,
    HITS_STRAIGHT = 32,
    HITS_LEAP = 15
};
struct Hits {
    unsigned char by_squares[99 * 99];
    unsigned char of_code[13];
};
static constexpr Hits make_hits()
{
    Hits h{};
    const int knight[8] = {19, -19, 8, -8, 12, -12, 21, -21};
    const int king[8] = {1, -1, 10, -10, 9, -9, 11, -11};
    for (int k = 21; k <= 98; k++)
        for (int s = 21; s <= 98; s++) {
            const int kr = k / 10, kc = k % 10, sr = s / 10, sc = s % 10;
            if (kc < 1 || kc > 8 || sc < 1 || sc > 8 || k == s) continue;
            const int dr = kr - sr, dc = kc - sc, diff = k - s;
            unsigned char bits = 0;
            if (dr == -1 && (dc == 1 || dc == -1)) bits |= HITS_WHITE_PAWN;  // a white pawn takes upward
            if (dr == 1 && (dc == 1 || dc == -1)) bits |= HITS_BLACK_PAWN;
            const bool near = dr >= -2 && dr <= 2 && dc >= -2 && dc <= 2;
            for (int i = 0; i < 8; i++) {
                if (near && diff == knight[i]) bits |= HITS_KNIGHT;
                if (near && diff == king[i]) bits |= HITS_KING;
            }
            if (dr == dc || dr == -dc) bits |= HITS_DIAGONAL;
            if (dr == 0 || dc == 0) bits |= HITS_STRAIGHT;
            h.by_squares[k * 99 + s] = bits;
        }
    h.of_code[1 + 6] = HITS_WHITE_PAWN;
    h.of_code[-1 + 6] = HITS_BLACK_PAWN;
    h.of_code[2 + 6] = h.of_code[-2 + 6] = HITS_KNIGHT;
    h.of_code[3 + 6] = h.of_code[-3 + 6] = HITS_DIAGONAL;
    h.of_code[4 + 6] = h.of_code[-4 + 6] = HITS_STRAIGHT;
    h.of_code[5 + 6] = h.of_code[-5 + 6] = HITS_DIAGONAL | HITS_STRAIGHT;
    h.of_code[6 + 6] = h.of_code[-6 + 6] = HITS_KING;
    return h;
}
static constexpr Hits hits = make_hits();

// By a unit step + 11: the slider other than the queen that moves along it.
struct SliderAlong {
    signed char code[23];
};
static constexpr SliderAlong make_slider_along()
{
    SliderAlong a{};
    const int straight[4] = {1, -1, 10, -10}, diagonal[4] = {9, -9, 11, -11};
    for (int i = 0; i < 4; i++) {
        a.code[straight[i] + 11] = ROOK;
        a.code[diagonal[i] + 11] = BISHOP;
    }
    return a;
}
static constexpr SliderAlong slider_along = make_slider_along();

// Is k attacked along the line from k through the square v, by a slider of the
// side `color` that is the first piece on that line?
static inline int line_attack(const int *sq, int color, int v, int k)
{
    const int d = ray_step[k * 99 + v];
    if (d == 0) return 0;
    int x = k + d;
    while (sq[x] == 0) x += d;
    const int c = sq[x] * color;
    return c == 5 || c == slider_along.code[d + 11];
}

// The commonest rest of gives_check: an ordinary move off the line from k
// with unit step d, the moved piece attacking nothing there. A move along the
// line still stands between the king and what lies behind; otherwise the
// first piece from the king decides. Out of line and needing no saved registers.
static __attribute__((noinline)) int line_opened(const Position *p, int k, int to, int d)
{
    if (ray_step[k * 99 + to] == d) return 0;
    const int *sq = p->squares;
    int x = k + d;
    while (sq[x] == 0) x += d;
    const int c = sq[x] * -p->color;
    return c == QUEEN || c == slider_along.code[d + 11];
}

// The rest of gives_check, for a move whose slider shares a line with the king
// k (direct), that left the line from k with unit step `opened`, or of a kind
// other than ordinary: the squares between decide. Out of line, so that the
// common answer, no line at all, costs no register saves.
static __attribute__((noinline)) int check_along_lines(Position *p, const Move *m, int k, int direct, int opened)
{
    if (m->kind >= 2 && m->kind <= 5) return imschach(p);  // castling: rare, test the whole board
    const int *sq = p->squares;
    const int mover = -p->color, to = m->to;
    if (direct) {
        const int d = ray_step[to * 99 + k];
        int x = to + d;
        while (sq[x] == 0) x += d;
        if (x == k) return 1;
    }
    // a move along the line it left still stands between the king and what lies behind
    if (opened != 0 && ray_step[k * 99 + to] != opened) {
        int x = k + opened;
        while (sq[x] == 0) x += opened;
        const int c = sq[x] * mover;
        if (c == 5 || c == slider_along.code[opened + 11]) return 1;
    }
    if (m->kind == 6) return line_attack(sq, mover, mover == 1 ? to + 10 : to - 10, k);
    return 0;
}

int gives_check(Position *p, const Move *m)
{
    const int k = p->color == -1 ? p->bking : p->wking, k99 = k * 99;
    const int to = m->to;
    // castling never puts its king next to the other, so that a leap is a real check
    const int direct = hits.by_squares[k99 + to] & hits.of_code[p->squares[to] + 6];
    if (direct & HITS_LEAP) return 1;
    const int opened = ray_step[k99 + m->from];
    if (direct == 0) {
        if (opened == 0 && m->kind == 0) return 0;
        if (m->kind == 0) return line_opened(p, k, to, opened);
    }
    return check_along_lines(p, m, k, direct, opened);
}
