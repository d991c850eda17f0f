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
// then the eight rays. The piece on s itself plays no part.
int attack_w(Position *p, int s)
{
    const int *sq = p->squares;
    if (sq[s - 12] == -2 || sq[s - 19] == -2 || sq[s - 21] == -2 || sq[s - 8] == -2 || sq[s + 12] == -2 ||
        sq[s + 19] == -2 || sq[s + 21] == -2 || sq[s + 8] == -2)
        return 1;
    if (sq[s - 9] == -1 || sq[s - 11] == -1) return 1;
    if (sq[s + 1] == -6 || sq[s - 1] == -6 || sq[s + 10] == -6 || sq[s - 10] == -6 || sq[s + 9] == -6 ||
        sq[s - 9] == -6 || sq[s + 11] == -6 || sq[s - 11] == -6)
        return 1;
    return black_ray_attack(sq, s);
}

// Is s attacked by a white piece? The mirror image of attack_w.
int attack_b(Position *p, int s)
{
    const int *sq = p->squares;
    if (sq[s - 12] == 2 || sq[s - 19] == 2 || sq[s - 21] == 2 || sq[s - 8] == 2 || sq[s + 12] == 2 ||
        sq[s + 19] == 2 || sq[s + 21] == 2 || sq[s + 8] == 2)
        return 1;
    if (sq[s + 9] == 1 || sq[s + 11] == 1) return 1;
    if (sq[s + 1] == 6 || sq[s - 1] == 6 || sq[s + 10] == 6 || sq[s - 10] == 6 || sq[s + 9] == 6 ||
        sq[s - 9] == 6 || sq[s + 11] == 6 || sq[s - 11] == 6)
        return 1;
    RAY(sq, s, 11, 3, 5);
    RAY(sq, s, 9, 3, 5);
    RAY(sq, s, -9, 3, 5);
    RAY(sq, s, -11, 3, 5);
    RAY(sq, s, -10, 4, 5);
    RAY(sq, s, 10, 4, 5);
    RAY(sq, s, 1, 4, 5);
    RAY(sq, s, -1, 4, 5);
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

// Does the piece standing on s attack square k? Only the piece's own reach
// and the squares between count.
static inline int piece_attacks(const int *sq, int s, int k)
{
    const int c = sq[s];
    const int diff = k - s;
    switch (c < 0 ? -c : c) {
    case 1: return c > 0 ? (diff == -9 || diff == -11) : (diff == 9 || diff == 11);
    case 2:
        return diff == 8 || diff == -8 || diff == 12 || diff == -12 || diff == 19 || diff == -19 || diff == 21 ||
               diff == -21;
    case 6:
        return diff == 1 || diff == -1 || diff == 9 || diff == -9 || diff == 10 || diff == -10 || diff == 11 ||
               diff == -11;
    case 3:
    case 4:
    case 5: {
        // one look tells whether s and k share a line this piece moves along
        static const unsigned char lines[6] = {
            0, 0, 0, LINE_DIAGONAL, LINE_STRAIGHT, LINE_DIAGONAL | LINE_STRAIGHT};
        if (!(line_kind[s * 99 + k] & lines[c < 0 ? -c : c])) return 0;
        const int d = ray_step[s * 99 + k];
        int x = s + d;
        while (sq[x] == 0) x += d;
        return x == k;
    }
    }
    return 0;
}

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

int gives_check(Position *p, const Move *m)
{
    const int kind = m->kind;
    if (kind >= 2 && kind <= 5) return imschach(p);  // castling: rare, test the whole board
    const int *sq = p->squares;
    const int mover = -p->color;
    const int k = mover == 1 ? p->bking : p->wking;
    if (piece_attacks(sq, m->to, k)) return 1;
    if (line_attack(sq, mover, m->from, k)) return 1;
    if (kind == 6) return line_attack(sq, mover, mover == 1 ? m->to + 10 : m->to - 10, k);
    return 0;
}
