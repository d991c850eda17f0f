// deep/time.cpp: the limits of one search with the table: its node limit
// (the front end's, or a weaker level's own cap), the checks of every
// thread as the threads near it, the hard limit through the clock check of
// the main thread's poll, and the soft limit after each iteration.
#include <thread>
#include "deep/tree.h"

// This search's node limit (0: none), set before the helpers wake: the
// nearer of the front end's and, at a weaker level, the level's own cap,
// which only this search knows of.
static uint64_t nodes_allowed = 0;

bool stop_on_ponderhit = false;

void limits_start(int elo)
{
    // the nearer of the front end's two node limits
    const uint64_t a = search_node_limit, b = search_node_cap;
    nodes_allowed = a == 0 || (b != 0 && b < a) ? b : a;
    if (elo > 0) {
        // a level stops within a few times its nodes; its first iteration must end
        const uint64_t hard = level_nodes(elo) * LEVEL_HARD_FACTOR, floor = LEVEL_HARD_MIN;
        const uint64_t n = hard > floor ? hard : floor;
        if (nodes_allowed == 0 || nodes_allowed > n) nodes_allowed = n;
    }
}

bool node_limit_reached(uint64_t nodes) { return nodes_allowed != 0 && nodes >= nodes_allowed; }

// Sets a thread's nodes to its next check, `searched` nodes (of every thread)
// into the search. Near a node limit every thread checks as the threads
// together reach it, so that "go nodes" searches the nodes it names however
// the threads are scheduled. The main thread's first iteration is spared (a
// helper at the limit waits for it), so that even a tiny limit answers with
// a searched move.
void plan_poll(ThreadRecord *t, uint64_t searched)
{
    if (t->index == 0) t->report_countdown -= t->poll_step - t->poll_countdown;
    const uint64_t limit = nodes_allowed, threads = (uint64_t)deep_threads;
    int step = POLL_INTERVAL;
    if ((t->index != 0 || t->completed.load(std::memory_order_relaxed) > 0) && limit > searched) {
        const uint64_t share = (limit - searched + threads - 1) / threads;
        if (share < (uint64_t)step) step = (int)share;
    }
    t->poll_step = step;
    t->poll_countdown = step;
}

void node_counts_poll(ThreadRecord *t)
{
    if (t->index < 0) {
        // a lone search watches its own nodes only, and stops exactly at its
        // cap, once its first iteration has given it a move
        const uint64_t n = t->nodes.load(std::memory_order_relaxed);
        if (n >= t->node_cap && t->completed.load(std::memory_order_relaxed) > 0)
            t->own_stop.store(1, std::memory_order_relaxed);
        const uint64_t left = n < t->node_cap ? t->node_cap - n : 1;
        t->poll_step = t->poll_countdown = left < POLL_INTERVAL ? (int)left : POLL_INTERVAL;
        return;
    }
    const uint64_t searched = total_nodes();
    if (t->index != 0) {
        // a helper only watches the node limit (the clock and the input are the
        // main thread's); at the limit it stops every thread, or waits for the
        // main thread's first iteration to end
        if (node_limit_reached(searched)) {
            while (thread_record(0)->completed.load(std::memory_order_relaxed) == 0 &&
                   !deep_stop.load(std::memory_order_relaxed))
                std::this_thread::yield();
            deep_stop.store(1, std::memory_order_relaxed);
        }
        plan_poll(t, searched);
        return;
    }
    inc_totalmoves = searched;
    // the level's cap stops the search as the front end's limits do
    if (clock_check(CLOCK_MARGIN) || node_limit_reached(searched) || (stop_on_ponderhit && !pondering)) {
        exit_search = 1;
        deep_stop.store(1, std::memory_order_relaxed);
    }
    plan_poll(t, searched);
    if (t->report_countdown < 0 && exit_search == 0) {
        sel_depth = t->sel_depth;
        progress_report();
        t->report_countdown = REPORT_INTERVAL;
    }
}

// The soft limit is the target; it shrinks while the best move stays, grows
// when the score falls, and no iteration starts that could not end near it.
// A single legal move or a proven mate ends the search at once. It counts
// from the start of the search, so that the time spent pondering on the move
// the opponent played counts as search done.
bool soft_limit_reached(const ThreadRecord *t, int d, int v, int previous, int stable)
{
    if (search_soft_ms >= search_hard_ms) return false;  // no clock of its own, or movetime
    if (t->root_count == 1) return true;
    const int mate_plies = v > MATE_BOUND ? MATE - v : v < -MATE_BOUND ? MATE + v : 0;
    if (mate_plies > 0 && d >= mate_plies + TIME_MATE_SLACK) return true;
    // the soft limit's factor by iterations of the same best move, in hundredths
    const int stability[] = {TIME_STABILITY_0_X100, TIME_STABILITY_1_X100, TIME_STABILITY_2_X100,
                             TIME_STABILITY_3_X100, TIME_STABILITY_4_X100, TIME_STABILITY_5_X100,
                             TIME_STABILITY_6_X100};
    static_assert(sizeof stability / sizeof stability[0] == TIME_STABLE_ITERATIONS + 1, "a factor per count");
    double factor = stability[stable < TIME_STABLE_ITERATIONS ? stable : TIME_STABLE_ITERATIONS] / 100.0;
    // the last moves of a period spend their share: nothing is saved for later
    if (search_moves_to_go > 0 && search_moves_to_go <= TIME_PERIOD_END && factor < 1.0) factor = 1.0;
    if (d > 1 && v < previous && previous < MATE_BOUND && v > -MATE_BOUND) {
        const int drop = previous - v < TIME_DROP_CAP ? previous - v : TIME_DROP_CAP;
        factor *= 1.0 + (double)drop / TIME_DROP_DIVISOR;
    }
    const double elapsed = (double)search_elapsed();
    return elapsed >= (double)search_soft_ms * factor * TIME_NEXT_PERCENT / 100.0;
}
