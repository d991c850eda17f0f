// movegen/attack.cpp: step tables, the attack tests and the direction table.
#include "movegen/movegen.h"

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

// Is s attacked by a black piece? Cheap tests first: knights, pawns, the king,
// then the eight rays. The piece on s itself plays no part. A kind the piece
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
    if (sq[s + 1] == -6 || sq[s - 1] == -6 || sq[s + 10] == -6 || sq[s - 10] == -6 || sq[s + 9] == -6 ||
        sq[s - 9] == -6 || sq[s + 11] == -6 || sq[s - 11] == -6)
        return 1;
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
    if (sq[s + 1] == 6 || sq[s - 1] == 6 || sq[s + 10] == 6 || sq[s - 10] == 6 || sq[s + 9] == 6 ||
        sq[s - 9] == 6 || sq[s + 11] == 6 || sq[s - 11] == 6)
        return 1;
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

// By piece code + 6 and the difference of the target's and the square's
// places on a 16-column grid (+ 119; on that grid no difference wraps around
// the board's edge): REACH_LEAP when a pawn, knight or king of that code
// attacks the target from the square, REACH_LINE when a slider of that code
// shares one of its lines with it, so that only the squares between decide.
enum { REACH_LEAP = 1, REACH_LINE = 2 };
struct Reach {
    unsigned char by_code[13][240];
    unsigned char grid[120];  // mailbox square -> 16 * row + column
};
static constexpr Reach make_reach()
{
    Reach r{};
    for (int s = 0; s < 120; s++) r.grid[s] = (unsigned char)(s / 10 * 16 + s % 10);
    const int knight[8] = {19, -19, 8, -8, 12, -12, 21, -21};
    const int king[8] = {1, -1, 10, -10, 9, -9, 11, -11};
    for (int dr = -7; dr <= 7; dr++)
        for (int dc = -7; dc <= 7; dc++) {
            if (dr == 0 && dc == 0) continue;
            const int mailbox = dr * 10 + dc, at = dr * 16 + dc + 119;
            const bool near = dr >= -2 && dr <= 2 && dc >= -2 && dc <= 2;
            for (int i = 0; i < 8; i++) {
                if (near && mailbox == knight[i]) r.by_code[2 + 6][at] = r.by_code[-2 + 6][at] = REACH_LEAP;
                if (near && mailbox == king[i]) r.by_code[6 + 6][at] = r.by_code[-6 + 6][at] = REACH_LEAP;
            }
            if (dr == -1 && (dc == 1 || dc == -1)) r.by_code[1 + 6][at] = REACH_LEAP;  // a white pawn takes upward
            if (dr == 1 && (dc == 1 || dc == -1)) r.by_code[-1 + 6][at] = REACH_LEAP;
            const bool straight = dr == 0 || dc == 0, diagonal = dr == dc || dr == -dc;
            if (straight) r.by_code[4 + 6][at] = r.by_code[-4 + 6][at] = REACH_LINE;
            if (diagonal) r.by_code[3 + 6][at] = r.by_code[-3 + 6][at] = REACH_LINE;
            if (straight || diagonal) r.by_code[5 + 6][at] = r.by_code[-5 + 6][at] = REACH_LINE;
        }
    return r;
}
static constexpr Reach reach = make_reach();

// Is k attacked along the line from k through the square v, by a slider of the
// side `color` that is the first piece on that line?
static inline int line_attack(const int *sq, int color, int v, int k)
{
    if (direction[k * 99 + v] == 0) return 0;
    const int d = ray_step[k * 99 + v];
    int x = k + d;
    while (sq[x] == 0) x += d;
    const int c = sq[x] * color;
    if (c == 5) return 1;
    return d == 9 || d == -9 || d == 11 || d == -11 ? c == 3 : c == 4;
}

// The rest of gives_check, for a move whose piece shares a line with the king
// k (direct), that left a line to k (from), or en passant: the squares
// between decide. Out of line, so that the common answer, no line at all,
// costs no register saves.
static __attribute__((noinline)) int check_along_lines(const int *sq, int mover, const Move *m, int k, int direct)
{
    if (direct) {
        const int s = m->to, d = ray_step[s * 99 + k];
        int x = s + d;
        while (sq[x] == 0) x += d;
        if (x == k) return 1;
    }
    if (line_attack(sq, mover, m->from, k)) return 1;
    if (m->kind == 6) return line_attack(sq, mover, mover == 1 ? m->to + 10 : m->to - 10, k);
    return 0;
}

int gives_check(Position *p, const Move *m)
{
    const int kind = m->kind;
    if (kind >= 2 && kind <= 5) return imschach(p);  // castling: rare, test the whole board
    const int *sq = p->squares;
    const int mover = -p->color;
    const int k = mover == 1 ? p->bking : p->wking;
    const int gk = reach.grid[k] + 119;
    const int r = reach.by_code[sq[m->to] + 6][gk - reach.grid[m->to]];
    if (r == REACH_LEAP) return 1;
    // the queen's row answers whether the square left shares a line with the king
    const int opened = reach.by_code[QUEEN + 6][gk - reach.grid[m->from]];
    if (r == 0 && opened == 0 && kind != 6) return 0;
    return check_along_lines(sq, mover, m, k, r);
}
