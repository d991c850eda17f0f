// tests/support/swap_off.cpp: the reference exchange evaluation the tests
// hold the engine's against. It scans the whole board at every step, as slow
// as it is plain.
#include "support.h"

static int sign(int x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

// Whether the piece on s attacks `to` on this board.
static bool attacks(const int *sq, int s, int to)
{
    const int c = sq[s], kind = c < 0 ? -c : c;
    const int dx = to % 10 - s % 10, dy = to / 10 - s / 10;
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    switch (kind) {
    case PAWN: return ax == 1 && dy == (c > 0 ? -1 : 1);  // white moves toward the low rows
    case KNIGHT: return (ax == 1 && ay == 2) || (ax == 2 && ay == 1);
    case KING: return ax <= 1 && ay <= 1 && (ax | ay) != 0;
    case BISHOP:
    case ROOK:
    case QUEEN: {
        const bool straight = (ax == 0) != (ay == 0), diagonal = ax == ay && ax != 0;
        if (!((straight && kind != BISHOP) || (diagonal && kind != ROOK))) return false;
        const int step = sign(dy) * 10 + sign(dx);
        for (int x = s + step; x != to; x += step)
            if (sq[x] != 0) return false;
        return true;
    }
    default: return false;
    }
}

// Which of two attackers of equal worth takes first can change what the
// exchange reveals; ties go by the line from the target to the attacker: up,
// down, left, right, then the diagonals up-left, up-right, down-left,
// down-right, then the knights.
static int tie_rank(int to, int s)
{
    static const int order[8] = {-10, 10, -1, 1, -11, -9, 9, 11};
    const int dx = s % 10 - to % 10, dy = s / 10 - to / 10;
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    if (!(ax == 0 || ay == 0 || ax == ay)) return 8;
    const int step = sign(dy) * 10 + sign(dx);
    for (int i = 0; i < 8; i++)
        if (order[i] == step) return i;
    return 8;
}

// The least valuable piece of `side` (1 white, -1 black) attacking `to`: its
// square, or 0.
static int least_attacker(const int *sq, int to, int side, const int values[7])
{
    int best = 0, best_value = 0;
    for (int s = 21; s <= 98; s++) {
        const int c = sq[s];
        if (c == BORDER || c * side <= 0 || !attacks(sq, s, to)) continue;
        const int v = values[c < 0 ? -c : c];
        if (best == 0 || v < best_value || (v == best_value && tie_rank(to, s) < tie_rank(to, best))) {
            best = s;
            best_value = v;
        }
    }
    return best;
}

int swap_off(const Position *p, const Move &m, const int values[7])
{
    int sq[120];
    for (int i = 0; i < 120; i++) sq[i] = p->squares[i];
    const int to = m.to;
    int gain[40], d = 0;
    gain[0] = values[sq[to] < 0 ? -sq[to] : sq[to]];
    sq[to] = sq[m.from];
    sq[m.from] = 0;
    int side = -p->color;
    for (;;) {
        const int s = least_attacker(sq, to, side, values);
        if (s == 0) break;
        const int on_target = sq[to];
        const int mover = sq[s];
        sq[to] = mover;
        sq[s] = 0;
        if ((mover == KING || mover == -KING) && least_attacker(sq, to, -side, values) != 0) break;
        d++;
        gain[d] = values[on_target < 0 ? -on_target : on_target] - gain[d - 1];
        side = -side;
    }
    for (; d > 0; d--) gain[d - 1] = -(-gain[d - 1] > gain[d] ? -gain[d - 1] : gain[d]);
    return gain[0];
}
