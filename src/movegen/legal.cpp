// movegen/legal.cpp: the legality probes (try a move on the board for a moment,
// ask the attack test about the mover's king, put everything back) and the
// Chess960 castling tests.
#include "movegen/movegen.h"

int t_mv_p_w(Position *p, int a, int b)
{
    int *sq = p->squares;
    int target = sq[b];
    sq[b] = sq[a];
    sq[a] = 0;
    int r = attack_w(p, p->wking);
    sq[a] = sq[b];
    sq[b] = target;
    return r;
}

int t_mv_p_b(Position *p, int a, int b)
{
    int *sq = p->squares;
    int target = sq[b];
    sq[b] = sq[a];
    sq[a] = 0;
    int r = attack_b(p, p->bking);
    sq[a] = sq[b];
    sq[b] = target;
    return r;
}

// A diagonal pawn step onto an empty square is en passant: the captured pawn
// behind the target leaves the board for the test as well.
int t_mv_B_w(Position *p, int a, int b)
{
    int *sq = p->squares;
    if (sq[a] == 1 && (b - a == -9 || b - a == -11) && sq[b] == 0) {
        int behind = sq[b + 10];
        sq[b] = 1;
        sq[a] = 0;
        sq[b + 10] = 0;
        int r = attack_w(p, p->wking);
        sq[a] = 1;
        sq[b] = 0;
        sq[b + 10] = behind;
        return r;
    }
    return t_mv_p_w(p, a, b);
}

int t_mv_B_b(Position *p, int a, int b)
{
    int *sq = p->squares;
    if (sq[a] == -1 && (b - a == 9 || b - a == 11) && sq[b] == 0) {
        int behind = sq[b - 10];
        sq[b] = -1;
        sq[a] = 0;
        sq[b - 10] = 0;
        int r = attack_b(p, p->bking);
        sq[a] = -1;
        sq[b] = 0;
        sq[b - 10] = behind;
        return r;
    }
    return t_mv_p_b(p, a, b);
}

int t_mv_k_w(Position *p, int a, int b)
{
    int *sq = p->squares;
    int king = p->wking, from = sq[a], target = sq[b];
    p->wking = b;
    sq[b] = 6;
    sq[a] = 0;
    int r = attack_w(p, b);
    p->wking = king;
    sq[a] = from;
    sq[b] = target;
    return r;
}

int t_mv_k_b(Position *p, int a, int b)
{
    int *sq = p->squares;
    int king = p->bking, from = sq[a], target = sq[b];
    p->bking = b;
    sq[b] = -6;
    sq[a] = 0;
    int r = attack_b(p, b);
    p->bking = king;
    sq[a] = from;
    sq[b] = target;
    return r;
}

// Chess960 castling of king K to g and rook R to r, all on one back rank: every
// square on either way is empty apart from K and R themselves, and no square the
// king crosses or lands on is attacked while the rook is lifted off (a rook
// left standing could shield a square that it uncovers by castling, the king's
// own square too when the king does not move). The caller has checked the
// rights, the rook on R, and that the king is not in check.
static int castle960_ok(Position *p, int K, int R, int g, int r, int white)
{
    int *sq = p->squares;
    int first = (white ? 91 : 21), last = first + 7;
    if (K < first || K > last || R < first || R > last || K == R) return 0;
    int lo = K < g ? K : g, hi = K < g ? g : K;
    for (int x = lo; x <= hi; x++)
        if (sq[x] != 0 && x != K && x != R) return 0;
    int rlo = R < r ? R : r, rhi = R < r ? r : R;
    for (int x = rlo; x <= rhi; x++)
        if (sq[x] != 0 && x != K && x != R) return 0;
    int rook = sq[R];
    sq[R] = 0;
    int ok = 1;
    for (int x = lo; x <= hi && ok; x++)
        if (white ? attack_w(p, x) : attack_b(p, x)) ok = 0;
    sq[R] = rook;
    return ok;
}

int t_mv_RW_s(Position *p) { return castle960_ok(p, p->wking, rooks[1], 97, 96, 1); }
int t_mv_RW_l(Position *p) { return castle960_ok(p, p->wking, rooks[0], 93, 94, 1); }
int t_mv_RB_s(Position *p) { return castle960_ok(p, p->bking, rooks[3], 27, 26, 0); }
int t_mv_RB_l(Position *p) { return castle960_ok(p, p->bking, rooks[2], 23, 24, 0); }
