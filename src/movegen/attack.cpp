// movegen/attack.cpp: step tables, the attack tests and the direction table.
#include "movegen/movegen.h"

const int mv_s[8] = {19, -19, 8, -8, 12, -12, 21, -21};
const int mv_k[8] = {1, -1, 10, -10, 9, -9, 11, -11};
const int mv_r[4] = {1, -1, 10, -10};
const int mv_b[4] = {9, -9, 11, -11};
const int mv_q[8] = {1, -1, 9, 10, 11, -9, -10, -11};

unsigned char direction[99 * 99];
signed char ray_step[99 * 99];
Position p_test;

// One ray, unrolled: the first non-empty square ends it (the border holds 7, and
// seven steps reach the border from any playing square), and the ray attacks
// when that square holds slider a or slider b.
#define RAY(sq, s, d, a, b)                                                   \
    do {                                                                      \
        int c_;                                                               \
        if ((c_ = sq[s + (d)]) != 0) { if (c_ == a || c_ == b) return 1; break; }     \
        if ((c_ = sq[s + 2 * (d)]) != 0) { if (c_ == a || c_ == b) return 1; break; } \
        if ((c_ = sq[s + 3 * (d)]) != 0) { if (c_ == a || c_ == b) return 1; break; } \
        if ((c_ = sq[s + 4 * (d)]) != 0) { if (c_ == a || c_ == b) return 1; break; } \
        if ((c_ = sq[s + 5 * (d)]) != 0) { if (c_ == a || c_ == b) return 1; break; } \
        if ((c_ = sq[s + 6 * (d)]) != 0) { if (c_ == a || c_ == b) return 1; break; } \
        if ((c_ = sq[s + 7 * (d)]) != 0) { if (c_ == a || c_ == b) return 1; break; } \
    } while (0)

// Is s attacked by a black piece? Cheap tests first: knights, pawns, the king,
// then the eight rays. The piece on s itself plays no part.
int attack_w(Position *p, int s)
{
    const int *sq = p->squares;
    if (sq[s - 12] == -2 || sq[s - 19] == -2 || sq[s - 21] == -2 || sq[s - 8] == -2 ||
        sq[s + 12] == -2 || sq[s + 19] == -2 || sq[s + 21] == -2 || sq[s + 8] == -2)
        return 1;
    if (sq[s - 9] == -1 || sq[s - 11] == -1) return 1;
    if (sq[s + 1] == -6 || sq[s - 1] == -6 || sq[s + 10] == -6 || sq[s - 10] == -6 ||
        sq[s + 9] == -6 || sq[s - 9] == -6 || sq[s + 11] == -6 || sq[s - 11] == -6)
        return 1;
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

// Is s attacked by a white piece? The mirror image of attack_w.
int attack_b(Position *p, int s)
{
    const int *sq = p->squares;
    if (sq[s - 12] == 2 || sq[s - 19] == 2 || sq[s - 21] == 2 || sq[s - 8] == 2 ||
        sq[s + 12] == 2 || sq[s + 19] == 2 || sq[s + 21] == 2 || sq[s + 8] == 2)
        return 1;
    if (sq[s + 9] == 1 || sq[s + 11] == 1) return 1;
    if (sq[s + 1] == 6 || sq[s - 1] == 6 || sq[s + 10] == 6 || sq[s - 10] == 6 ||
        sq[s + 9] == 6 || sq[s - 9] == 6 || sq[s + 11] == 6 || sq[s - 11] == 6)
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

int imschach(Position *p)
{
    return p->color == 1 ? attack_w(p, p->wking) : attack_b(p, p->bking);
}

int direct(int a, int b)
{
    return direction[a * 99 + b];
}

// Rays 4 and 5 of the black attack test from b, on the scratch board that holds
// only a white king on b and a black queen on a.
static int queen_ray_attack(const int *sq, int s)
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

int attack2(int a, int b)
{
    int *sq = p_test.squares;
    for (int s = 21; s <= 98; s++)
        if (sq[s] == -5 || sq[s] == 6) sq[s] = 0;
    sq[b] = 6;
    sq[a] = -5;
    return queen_ray_attack(sq, b);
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
}
