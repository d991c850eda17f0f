// eval/see.cpp: a rough static exchange estimate on one square, used only by
// the console's exchange diagnostic. It collects every piece bearing on the
// square (sliders through other pieces too) and sums the two lists pairwise.
#include <string.h>
#include "eval/eval.h"
#include "movegen/movegen.h"

const int see_values[13] = {-6, -9, -5, -3, -3, -1, 0, 1, 3, 3, 5, 9, 6};

enum { SEE_LIST = 32 };

struct SeeList {
    int v[SEE_LIST + 1];  // one spare zero so that "the entry after the last" reads 0
    int n;
};

static inline void see_add(SeeList *l, int value)
{
    if (l->n < SEE_LIST) l->v[l->n++] = value;
}

static inline int see_value_of(int code) { return code >= -6 && code <= 6 ? see_values[code + 6] : 0; }

// Every piece of code `code` on the rays from t, walking to the border. No
// line of the board is longer than seven steps from a playing square.
static void see_rays(const Position *p, int t, const int *dirs, int ndirs, int code, int value, SeeList *l)
{
    for (int k = 0; k < ndirs; k++) {
        int s = t;
        for (int step = 0; step < 7; step++) {
            s += dirs[k];
            if (p->squares[s] == 7) break;
            if (p->squares[s] == code) see_add(l, value);
        }
    }
}

// side 1 collects white pieces with positive values, -1 black ones with negative values.
static void see_collect(const Position *p, int t, int side, SeeList *l)
{
    const int *sq = p->squares;
    if (side == 1) {
        if (sq[t + 9] == 1) see_add(l, 1);
        if (sq[t + 11] == 1) see_add(l, 1);
    } else {
        if (sq[t - 9] == -1) see_add(l, -1);
        if (sq[t - 11] == -1) see_add(l, -1);
    }
    for (int k = 0; k < 8; k++)
        if (sq[t + mv_s[k]] == 2 * side) see_add(l, 3 * side);
    see_rays(p, t, mv_b, 4, 3 * side, 3 * side, l);
    see_rays(p, t, mv_r, 4, 4 * side, 5 * side, l);
    see_rays(p, t, mv_q, 8, 5 * side, 9 * side, l);
    for (int k = 0; k < 8; k++)
        if (sq[t + mv_k[k]] == 6 * side) see_add(l, 6 * side);
}

int see(Position *p, int t, int u)
{
    // Only playing squares have neighbours inside the board on every side.
    if (t < 21 || t > 98 || board[t] != 0 || u < 0 || u > 119) return 1;

    int v = see_value_of(p->squares[t]);
    if (see_value_of(p->squares[u]) <= v) return 1;

    SeeList w, b;
    memset(&w, 0, sizeof w);
    memset(&b, 0, sizeof b);
    see_collect(p, t, 1, &w);
    see_collect(p, t, -1, &b);

    // The index count - 1 is -1 for an empty list: nothing is subtracted then.
    if (v <= 0) {
        if (v + w.v[0] < 0) return 1;
        int s = v;
        for (int i = 0; i < b.n; i++) s += b.v[i] + w.v[i];
        int last = b.n > 0 ? (w.n <= b.n ? b.v[b.n - 1] : w.v[b.n - 1]) : 0;
        return -(s - last);
    }
    if (v + b.v[0] > 0) return 1;
    int s = v;
    for (int i = 0; i < w.n; i++) s += b.v[i] + w.v[i];
    int last = w.n > 0 ? (b.n <= w.n ? w.v[w.n - 1] : b.v[w.n - 1]) : 0;
    return s - last;
}
