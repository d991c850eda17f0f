// deep/iteration.cpp: the deepening of the search with the table: each
// thread's iterations with their aspiration windows (root.cpp), several root
// lines at once (MultiPV), the end of the search on the soft limit, the
// answer of the main thread or of a helper that went deeper, and a weaker
// level's choice among its best lines.
#include <string.h>
#include "deep/tree.h"

void start_record(ThreadRecord *t, const Position *p)
{
    t->pos = *p;
    t->net_on = level_uses_net();
    if (t->index >= 0) t->stop = &deep_stop;
    t->nodes.store(0, std::memory_order_relaxed);
    t->tb_hits.store(0, std::memory_order_relaxed);
    t->completed.store(0, std::memory_order_relaxed);
    t->sel_depth = 0;
    t->poll_step = POLL_INTERVAL;
    t->poll_countdown = POLL_INTERVAL;
    t->report_countdown = REPORT_INTERVAL;
    t->pv[0].length = 0;
    for (int i = 0; i < MAX_PLY + 4; i++) {
        t->frame[i].move = MOVE_NONE;
        t->frame[i].moved = -1;
        t->frame[i].static_eval = EVAL_NONE;
        t->frame[i].excluded = MOVE_NONE;
        t->frame[i].double_ext = 0;
    }
    age_histories(t);
    if (t->net_on) net_stack_root(&t->accumulators, &t->pos);
    // the root's side not to move is safe: every check after a move can be read from the move
    const Position *q = &t->pos;
    t->checks_by_move = !(q->color == 1 ? attack_b(&t->pos, q->bking) : attack_w(&t->pos, q->wking));
    root_prepare(t);
}

void helper_search(ThreadRecord *t, const Position *game, const StackEntry *stack, int last_depth, int mate_plies)
{
    const int top = game->stack_ply;
    memcpy(movestack, stack, sizeof(StackEntry) * (size_t)(top + 1));
    key_filter_rebuild(top);
    ply = 0;
    null_moves = 0;
    table_attach_shared();
    start_record(t, game);
    if (t->root_count == 0) return;
    int previous = 0;
    // odd helpers start a ply deeper, so that the threads spread over two depths
    for (int d = 1 + (t->index & 1); d <= last_depth && !stopped(t); d++) {
        const int v = root_iteration(t, d, previous, 0);
        if (stopped(t)) break;
        previous = v;
        t->done = t->pv[0];
        t->done.score = v;
        t->completed.store(d, std::memory_order_relaxed);
        // the deepest iteration asked for is done, or the mate asked for is
        // found: the search has its answer
        if (d >= last_depth || mate_proven(v, mate_plies)) deep_stop.store(1, std::memory_order_relaxed);
    }
}

// One iteration of several lines: line k searches the root moves the lines
// before it left, with a window around its own last score; the lines are
// then ordered by score (a later line can come out better than an earlier
// one at a new depth). Returns the best line's score.
static int multipv_iteration(ThreadRecord *t, int d, int lines)
{
    for (int k = 0; k < lines; k++) {
        const int v = root_iteration(t, d, d > 1 ? t->lines[k].score : 0, k);
        if (stopped(t)) return 0;
        t->lines[k] = t->pv[0];
        t->lines[k].score = v;
    }
    // a stable insertion sort of the lines, the root moves in the same order
    for (int k = 1; k < lines; k++)
        for (int j = k; j > 0 && t->lines[j].score > t->lines[j - 1].score; j--) {
            const Line l = t->lines[j];
            t->lines[j] = t->lines[j - 1];
            t->lines[j - 1] = l;
            const Move m = t->root_moves[j];
            t->root_moves[j] = t->root_moves[j - 1];
            t->root_moves[j - 1] = m;
        }
    if (lines > 0) table_store(table_key(&t->pos), t->lines[0].score, d, BOUND_EXACT, t->lines[0].moves[0], 0);
    return t->lines[0].score;
}

// How one search deepens: what the main thread searches and shows, and what
// it remembers between iterations.
struct Deepener {
    ThreadRecord *t;
    const DeepeningPlan *plan;
    Position *root;
    int level;            // a weaker level's Elo, 0 at full strength
    uint64_t level_soft;  // the level stops after the iteration that reaches these nodes
    bool shown;           // every line is reported (the option MultiPV above 1)
    bool multi;           // several lines are searched: shown, or a level's to choose among
    int lines;
    int previous, stable;  // the last iteration's score; iterations with the same best move
    Move last_best;
};

// The lines a search runs: with the option above 1 every line is named,
// however many moves there are; a weaker level searches a few lines to
// choose among and shows one.
static void plan_lines(Deepener *g)
{
    g->level = deep_level_elo;
    g->shown = deep_multipv > 1;
    const int choices = g->level > 0 ? level_lines(g->level) : 1;
    g->multi = g->shown || choices > 1;
    const int wanted = deep_multipv < choices ? choices : deep_multipv;
    g->lines = wanted < g->t->root_count ? wanted : g->t->root_count;
    g->level_soft = g->level > 0 ? level_nodes(g->level) : 0;
    g->previous = g->stable = 0;
    g->last_best = MOVE_NONE;
    for (int k = 0; k < g->lines; k++) g->t->lines[k].score = 0;
}

static void report(const Deepener *g, int d, int v)
{
    if (g->plan->report && d >= g->plan->first_depth) g->plan->report(g->root, d, v);
}

// A completed iteration becomes the engine's answer: every line, best first,
// then the best line again as the engine's; or the one line.
static void publish_iteration(Deepener *g, int d, int v)
{
    ThreadRecord *t = g->t;
    inc_totalmoves = total_nodes();
    deep_tb_hits = total_tb_hits();
    for (int k = 0; k < g->lines && g->shown; k++) {
        const Line &l = t->lines[k];
        answer_publish(l.moves, l.length, tb_root_score(l.score), d, t->sel_depth);
        report_multipv = k + 1;
        report(g, d, l.score);
    }
    report_multipv = 0;
    const Line &best = g->multi ? t->lines[0] : t->pv[0];
    answer_publish(best.moves, best.length, tb_root_score(v), d, t->sel_depth);
    g->stable = move_equal(pv[0][0], g->last_best) ? g->stable + 1 : 0;
    g->last_best = pv[0][0];
    if (!g->shown) report(g, d, v);
}

// The main thread's iterations; their number and the depth after the last.
static void iterate(Deepener *g, Deepening *r)
{
    ThreadRecord *t = g->t;
    const DeepeningPlan &plan = *g->plan;
    for (int d = 1; d <= plan.last_depth && exit_search == 0; d++) {
        r->next_depth = d;
        search_depth = d;
        const int v = g->multi ? multipv_iteration(t, d, g->lines) : root_iteration(t, d, g->previous, 0);
        if (stopped(t) || exit_search) break;
        const int previous = g->previous;
        g->previous = v;
        r->completed++;
        t->completed.store(d, std::memory_order_relaxed);
        plan_poll(t, total_nodes());
        publish_iteration(g, d, v);
        // the mate of "go mate", the soft limit (while pondering the answer
        // waits for "ponderhit"), a level's nodes, the node limit
        if (mate_proven(v, plan.mate_plies)) break;
        if (d >= plan.first_depth && soft_limit_reached(t, d, v, previous, g->stable)) {
            if (!pondering) break;
            stop_on_ponderhit = true;
        }
        if (stop_on_ponderhit && !pondering) break;
        if (g->level > 0 && inc_totalmoves >= g->level_soft) break;
        if (node_limit_reached(inc_totalmoves)) break;
    }
    r->next_depth++;
}

// A helper that completed a deeper iteration than the main thread answers
// instead (with several lines the main thread's stand); for "go mate" one
// that proved the mate answers for threads that did not, and one that did
// not never answers for one that did. True when a helper answers.
static bool helper_answer(const Deepener *g, Deepening *r)
{
    if (g->multi) return false;
    const int mate_plies = g->plan->mate_plies;
    const ThreadRecord *deepest = NULL;
    int depth = r->completed > 0 ? g->t->completed.load(std::memory_order_relaxed) : 0;
    bool mates = r->completed > 0 && mate_proven(alpha_value, mate_plies);
    for (int i = 1; i < deep_threads; i++) {
        const ThreadRecord *h = thread_record(i);
        const int c = h->completed.load(std::memory_order_relaxed);
        if (c == 0 || h->done.length == 0) continue;
        const bool helper_mates = mate_proven(h->done.score, mate_plies);
        if (mates && !helper_mates) continue;
        if (c > depth || (helper_mates && !mates)) {
            mates = helper_mates;
            deepest = h;
            depth = c;
        }
    }
    if (deepest == NULL) return false;
    answer_publish(deepest->done.moves, deepest->done.length, tb_root_score(deepest->done.score), depth,
                   deepest->sel_depth);
    deep_tb_hits = total_tb_hits();
    // the iterations up to the helper's count as done
    const int done = depth - g->plan->first_depth + 1;
    if (done > r->completed) r->completed = done;
    report(g, depth, deepest->done.score);
    r->cut_off = pv[0][0];
    return true;
}

// The main thread's answer: a cut-off iteration still keeps a root move that
// finished best in it, and a weaker level plays one of its near-best lines.
static void main_answer(const Deepener *g, Deepening *r)
{
    const ThreadRecord *t = g->t;
    r->cut_off = t->root_count > 0 ? t->root_moves[0] : pv[0][0];
    if (r->completed == 0) return;
    // the move alone: the line and the figures stay the completed iteration's
    pv[0][0] = t->root_moves[0];
    if (g->level == 0) return;
    const int k = level_choice(t, g->lines, g->level);
    if (k == 0) return;
    const Line &l = t->lines[k];
    answer_publish(l.moves, l.length, alpha_value, search_depth, sel_depth);
    if (g->plan->report) g->plan->report(g->root, search_depth, l.score);
}

Deepening deep_deepen(Position *p, const DeepeningPlan &plan)
{
    Deepening r = {0, plan.first_depth, pv[0][0]};
    if (plan.root_moves <= 0) return r;
    static bool built = false;
    if (!built) {
        build_reductions();
        built = true;
    }
    pool_ensure();
    table_generation++;
    table_attach_shared();
    // tables the helpers read must be complete before they start
    on_rook_start(0, 0);

    // the main thread's record, its lines and limits, then the helpers
    Deepener g;
    g.t = thread_record(0);
    g.plan = &plan;
    g.root = p;
    deep_stop.store(0, std::memory_order_relaxed);
    deep_tb_hits = 0;
    stop_on_ponderhit = false;
    ply = 0;
    start_record(g.t, p);
    plan_lines(&g);
    limits_start(g.level);
    pool_start(p, plan.last_depth, plan.mate_plies);

    if (g.t->root_count > 0) iterate(&g, &r);
    deep_stop.store(1, std::memory_order_relaxed);
    pool_finish();
    inc_totalmoves = total_nodes();
    if (!helper_answer(&g, &r)) main_answer(&g, &r);
    ply = 0;
    return r;
}
