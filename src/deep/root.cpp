// deep/root.cpp: one iteration at the root: the legal moves in order, a
// principal-variation pass over them inside an aspiration window that widens
// on failure, the best move moved to the front for the next pass.
#include "deep/tree.h"

void root_prepare(ThreadRecord *t)
{
    Position *p = &t->pos;
    t->root_count = makemovelist(p, t->root_moves);
    // the host's "go searchmoves" is the shared search's; a lone search has no host
    if (t->index >= 0) t->root_count = root_move_filter(t->root_moves, t->root_count);
    t->root_count = tb_root_filter(t, t->root_moves, t->root_count);
    // the table's move first, then captures by victim, the rest as generated
    TableHit h;
    const bool hit = table_probe(table_key(p), 0, &h) != 0;
    int score[256];
    for (int i = 0; i < t->root_count; i++) {
        const Move &m = t->root_moves[i];
        score[i] = hit && move_equal(m, make_move(h.from, h.to, 0, h.kind)) ? ROOT_TABLE_MOVE
                   : is_tactical(m)                                         ? see_value(m.captured) + ROOT_CAPTURE
                                                                            : 0;
    }
    // a stable insertion sort: equal moves keep the generator's order
    for (int i = 1; i < t->root_count; i++) {
        const Move m = t->root_moves[i];
        const int s = score[i];
        int j = i;
        for (; j > 0 && score[j - 1] < s; j--) {
            t->root_moves[j] = t->root_moves[j - 1];
            score[j] = score[j - 1];
        }
        t->root_moves[j] = m;
        score[j] = s;
    }
}

static int root_pass(ThreadRecord *t, int alpha, int beta, int d, int first)
{
    Position *p = &t->pos;
    Frame *f = &t->frame[2];
    t->pv[0].length = 0;
    int best = -MATE;
    for (int i = first; i < t->root_count; i++) {
        const Move m = t->root_moves[i];
        if (t->index == 0) {
            current_move_show = m;
            currmove_number = i + 1;
            legal_moves = t->root_count;
        }
        f->move = m;
        f->moved = piece_to(p->squares[m.from], m.to);
        f[1].double_ext = 0;
        domove_inline(m, p);
        net_after_move(t);
        t->nodes.store(t->nodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        const int check = imschach(p) ? 1 : 0;
        int v;
        if (i == first) {
            v = -search_node(t, -beta, -alpha, d - 1 + check, 0, check);
        } else {
            v = -search_node(t, -alpha - 1, -alpha, d - 1 + check, 1, check);
            if (v > alpha && v < beta && !stopped(t)) v = -search_node(t, -beta, -alpha, d - 1 + check, 0, check);
        }
        undomove_inline(p);
        if (stopped(t)) return best > -MATE ? best : alpha;
        if (v > best) best = v;
        if (v > alpha) {
            line_raise(t, 0, m);
            for (int j = i; j > first; j--) t->root_moves[j] = t->root_moves[j - 1];
            t->root_moves[first] = m;
            if (v >= beta) return v;
            alpha = v;
        }
    }
    return best;
}

int root_iteration(ThreadRecord *t, int d, int previous, int first)
{
    if (d > MAX_PLY - 1) d = MAX_PLY - 1;
    t->root_depth = d;
    t->sel_depth = 0;
    int v;
    if (d >= ASPIRATION_FIRST_DEPTH && previous > -MATE_BOUND && previous < MATE_BOUND) {
        int delta = ASPIRATION_DELTA;
        int alpha = previous - delta, beta = previous + delta;
        for (;;) {
            v = root_pass(t, alpha, beta, d, first);
            if (stopped(t)) break;
            if (v <= alpha) {
                beta = (alpha + beta) / 2;
                alpha = v - delta > -MATE ? v - delta : -MATE;
            } else if (v >= beta) {
                beta = v + delta < MATE ? v + delta : MATE;
            } else {
                break;
            }
            delta *= 2;
            if (delta > ASPIRATION_WIDE) {
                alpha = -MATE;
                beta = MATE;
            }
        }
    } else {
        v = root_pass(t, -MATE, MATE, d, first);
    }
    if (!stopped(t)) table_store(table_key(&t->pos), v, d, BOUND_EXACT, t->pv[0].moves[0], 0);
    return v;
}
