// nnue/stack.cpp: a searching thread's accumulators along its line. A make
// only notes which inputs its move changed; the accumulator follows when the
// node evaluates, so that nodes cut off before their evaluation cost nothing.
#include <assert.h>
#include <string.h>
#include "movegen/movegen.h"
#include "nnue/nnue.h"

// The input of a piece code (-6..6, not 0) on a mailbox square, in each view.
struct FeatureTable {
    int16_t of[2][13][120];
};
static FeatureTable make_feature_table()
{
    FeatureTable t{};
    for (int view = 0; view < 2; view++)
        for (int code = -6; code <= 6; code++)
            for (int s = 21; s <= 98; s++) {
                if (code == 0 || s % 10 < 1 || s % 10 > 8) continue;
                const int s64 = (s / 10 - 2) * 8 + s % 10 - 1;
                t.of[view][code + 6][s] = (int16_t)net_feature(view == 0, code > 0, (code > 0 ? code : -code) - 1,
                                                               s64);
            }
    return t;
}
// Filled before main, so that the searching threads only ever read it.
static const FeatureTable features = make_feature_table();

static inline void add(NetDelta *d, int code, int s)
{
    d->add[0][d->adds] = features.of[0][code + 6][s];
    d->add[1][d->adds] = features.of[1][code + 6][s];
    d->adds++;
}

static inline void sub(NetDelta *d, int code, int s)
{
    d->sub[0][d->subs] = features.of[0][code + 6][s];
    d->sub[1][d->subs] = features.of[1][code + 6][s];
    d->subs++;
}

void net_stack_root(NetStack *s, const Position *p)
{
    net_refresh(p, &s->at[0].acc);
    s->at[0].computed = 1;
}

// The move is read back from its undo entry and the board after it, so that
// every kind (castling in both forms, en passant, promotions) is one reading.
void net_stack_move(NetStack *s, int ply, const Position *p)
{
    NetPly *n = &s->at[ply];
    NetDelta *d = &n->delta;
    n->computed = 0;
    d->adds = d->subs = 0;
    const StackEntry *e = &movestack[p->stack_ply];
    const int code = e->undo_code, from = e->from, to = e->to;
    const int *sq = p->squares;
    const int moved = sq[to];
    if (code <= 0) {
        // an ordinary move (a negative code: it took castling rights)
        sub(d, moved, from);
        add(d, moved, to);
        if (e->captured != 0) sub(d, e->captured, to);
    } else if (code == KIND_EN_PASSANT) {
        sub(d, moved, from);
        add(d, moved, to);
        sub(d, -moved, moved > 0 ? to + 10 : to - 10);
    } else if (is_castling_kind(code)) {
        // in Chess960 a square may be left and entered again: the two cancel
        const int rook = moved > 0 ? ROOK : -ROOK;
        sub(d, moved, from);
        add(d, moved, to);
        sub(d, rook, e->rook_from);
        add(d, rook, castling_squares[code].rook_to);
    } else {
        sub(d, moved > 0 ? PAWN : -PAWN, from);
        add(d, moved, to);
        if (e->captured != 0) sub(d, e->captured, to);
    }
}

#ifndef NDEBUG
// The accumulator against one made from scratch.
static bool accumulator_ok(const NetAccumulator *a, const Position *p)
{
    static thread_local NetAccumulator fresh;
    net_refresh(p, &fresh);
    const size_t bytes = sizeof(int16_t) * net.header.hidden;
    return memcmp(a->v[0], fresh.v[0], bytes) == 0 && memcmp(a->v[1], fresh.v[1], bytes) == 0;
}
#endif

// The rows a refresh reads and writes at most: 32 men, the bias, the store.
enum { REFRESH_ROWS = 34 };

const NetAccumulator *net_stack_get(NetStack *s, int ply, const Position *p)
{
    NetPly *at = s->at;
    if (!at[ply].computed) {
        // each ply's update reads its parent and its rows and writes itself;
        // a line longer than a refresh is made from scratch instead
        int k = ply, rows = 0;
        while (!at[k].computed && rows <= REFRESH_ROWS) {
            rows += at[k].delta.adds + at[k].delta.subs + 2;
            k--;
        }
        if (rows > REFRESH_ROWS) {
            net_refresh(p, &at[ply].acc);
        } else {
            for (k++; k < ply; k++) {
                net_update(&at[k - 1].acc, &at[k].acc, &at[k].delta);
                at[k].computed = 1;
            }
            net_update(&at[ply - 1].acc, &at[ply].acc, &at[ply].delta);
        }
        at[ply].computed = 1;
    }
    assert(accumulator_ok(&at[ply].acc, p));
    return &at[ply].acc;
}
