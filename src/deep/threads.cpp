// deep/threads.cpp: the threads of the search with the table. The caller's
// thread is the main one: it reads the clock and the input, reports, and
// answers. Each helper searches the same root on its own record and board,
// sharing only the table (lazy SMP), from the first "go" that needs it until
// the number of threads changes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include "deep/tree.h"
#include "io/io.h"

int deep_threads = 1;
int deep_threads_limit = THREADS_MAX;
int deep_multipv = 1;

static ThreadRecord *records[THREADS_MAX];  // [0] the main thread's; allocated when first needed
static std::thread *workers[THREADS_MAX];   // [1..] the helpers, started with their records
static int workers_started = 1;             // records 1..workers_started - 1 have a running helper

// The start and end of a search, as the helpers see them.
static std::mutex pool_mutex;
static std::condition_variable pool_wake, pool_done;
static int pool_generation = 0;  // counts searches started
static int pool_busy = 0;        // helpers still searching
static int pool_quit = 0;        // the helpers end
static int pool_last_depth = 0;  // the deepest iteration a helper may start
static int pool_mate_plies = 0;  // the search's DeepeningPlan::mate_plies

// The game as the main thread had it when the search began: helpers copy it
// to their own undo stacks, so that the draw test sees the whole game.
static Position game_position;
static StackEntry game_stack[STACK_SIZE];

static ThreadRecord *record(int i)
{
    if (records[i] == NULL) {
        records[i] = new (std::nothrow) ThreadRecord();
        if (records[i] == NULL) return NULL;
        records[i]->index = i;
        clear_histories(records[i]);
    }
    return records[i];
}

static uint64_t total_nodes()
{
    uint64_t n = 0;
    for (int i = 0; i < deep_threads; i++)
        if (records[i]) n += records[i]->nodes.load(std::memory_order_relaxed);
    return n;
}

// The nearer of the two node limits (0: none).
static uint64_t node_limit()
{
    const uint64_t a = search_node_limit, b = search_node_cap;
    return a == 0 || (b != 0 && b < a) ? b : a;
}

// This search's node limit (0: none), set before the helpers wake.
static uint64_t nodes_allowed = 0;

// A ponder search that reached its soft limit (counted from the "go ponder")
// while it pondered: "ponderhit" ends it at once, with the search already done.
static bool stop_on_ponderhit = false;

// Sets a thread's nodes to its next check, `searched` nodes (of every thread)
// into the search. Near a node limit every thread checks as the threads
// together reach it, so that "go nodes" searches the nodes it names however
// the threads are scheduled. The main thread's first iteration is spared (a
// helper at the limit waits for it), so that even a tiny limit answers with
// a searched move.
static void plan_poll(ThreadRecord *t, uint64_t searched)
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
    const uint64_t searched = total_nodes();
    if (t->index != 0) {
        // a helper only watches the node limit (the clock and the input are the
        // main thread's); at the limit it stops every thread, or waits for the
        // main thread's first iteration to end
        if (nodes_allowed != 0 && searched >= nodes_allowed) {
            while (records[0]->completed.load(std::memory_order_relaxed) == 0 &&
                   !deep_stop.load(std::memory_order_relaxed))
                std::this_thread::yield();
            deep_stop.store(1, std::memory_order_relaxed);
        }
        plan_poll(t, searched);
        return;
    }
    inc_totalmoves = searched;
    if (clock_check(CLOCK_MARGIN) || (stop_on_ponderhit && !pondering))
        deep_stop.store(1, std::memory_order_relaxed);
    plan_poll(t, searched);
    if (t->report_countdown < 0 && exit_search == 0) {
        sel_depth = t->sel_depth;
        progress_report();
        t->report_countdown = REPORT_INTERVAL;
    }
}

static void start_record(ThreadRecord *t, const Position *p)
{
    t->pos = *p;
    t->nodes.store(0, std::memory_order_relaxed);
    t->completed.store(0, std::memory_order_relaxed);
    t->sel_depth = 0;
    t->poll_step = POLL_INTERVAL;
    t->poll_countdown = POLL_INTERVAL;
    t->report_countdown = REPORT_INTERVAL;
    t->pv_length[0] = 0;
    for (int i = 0; i < MAX_PLY + 4; i++) {
        t->frame[i].move = Move{0, 0, 0, 0, 0};
        t->frame[i].moved = -1;
        t->frame[i].static_eval = EVAL_NONE;
        t->frame[i].excluded = Move{0, 0, 0, 0, 0};
        t->frame[i].double_ext = 0;
    }
    age_histories(t);
    // the root's side not to move is safe: every check after a move can be read from the move
    const Position *q = &t->pos;
    t->checks_by_move = !(q->color == 1 ? attack_b(&t->pos, q->bking) : attack_w(&t->pos, q->wking));
    root_prepare(t);
}

// Whether v proves the mate that "go mate" asks for (mate_plies > 0).
static bool mate_proven(int v, int mate_plies)
{
    return mate_plies > 0 && v > MATE_BOUND && MATE - v <= mate_plies;
}

// A helper's whole search: iterations on its own until the main thread stops.
static void helper_search(ThreadRecord *t, int last_depth, int mate_plies)
{
    const int top = game_position.stack_ply;
    memcpy(movestack, game_stack, sizeof(StackEntry) * (size_t)(top + 1));
    key_filter_rebuild(top);
    ply = 0;
    null_moves = 0;
    start_record(t, &game_position);
    if (t->root_count == 0) return;
    int previous = 0;
    // odd helpers start a ply deeper, so that the threads spread over two depths
    for (int d = 1 + (t->index & 1); d <= last_depth && !deep_stop.load(std::memory_order_relaxed); d++) {
        const int v = root_iteration(t, d, previous, 0);
        if (deep_stop.load(std::memory_order_relaxed)) break;
        previous = v;
        t->done_length = t->pv_length[0];
        for (int i = 0; i < t->pv_length[0]; i++) t->done_pv[i] = t->pv[0][i];
        t->done_score = v;
        t->completed.store(d, std::memory_order_relaxed);
        // the deepest iteration asked for is done, or the mate asked for is
        // found: the search has its answer
        if (d >= last_depth || mate_proven(v, mate_plies)) deep_stop.store(1, std::memory_order_relaxed);
    }
}

// `seen`: the searches started before the helper was made, which are not its own.
static void helper_loop(int index, int seen)
{
    for (;;) {
        int last_depth, mate_plies;
        {
            std::unique_lock<std::mutex> lock(pool_mutex);
            pool_wake.wait(lock, [&] { return pool_quit || pool_generation != seen; });
            if (pool_quit) return;
            seen = pool_generation;
            last_depth = pool_last_depth;
            mate_plies = pool_mate_plies;
        }
        helper_search(records[index], last_depth, mate_plies);
        {
            std::lock_guard<std::mutex> lock(pool_mutex);
            if (--pool_busy == 0) pool_done.notify_all();
        }
    }
}

static void stop_workers()
{
    {
        std::lock_guard<std::mutex> lock(pool_mutex);
        pool_quit = 1;
    }
    pool_wake.notify_all();
    for (int i = 1; i < workers_started; i++) {
        workers[i]->join();
        delete workers[i];
        workers[i] = NULL;
    }
    workers_started = 1;
    pool_quit = 0;
}

// Records and helpers for deep_threads threads; fewer when memory runs out.
static int ensure_threads()
{
    int n = 0;
    while (n < deep_threads && record(n) != NULL) n++;
    if (n < deep_threads) {
        printf("info string no memory for %d threads; searching with %d\n", deep_threads, n);
        deep_threads = n > 0 ? n : 1;
    }
    static bool ends_with_program = false;
    if (!ends_with_program && workers_started < deep_threads) {
        // helpers waiting on the pool's condition would keep its destructor
        // from returning at exit: they end first
        atexit(stop_workers);
        ends_with_program = true;
    }
    while (workers_started < deep_threads) {
        const int i = workers_started;
        workers[i] = new std::thread(helper_loop, i, pool_generation);
        workers_started++;
    }
    return deep_threads;
}

void deep_prepare()
{
    if (hash_mb > 0) ensure_threads();
}

int deep_set_threads(int n)
{
    if (n < 1 || n > THREADS_MAX) {
        printf("info string Threads must be 1 to %d; it stays at %d\n", THREADS_MAX, deep_threads);
        return 0;
    }
    if (n > deep_threads_limit) {
        printf("info string no memory for %d threads; it stays at %d\n", n, deep_threads);
        return 0;
    }
    if (n < workers_started) stop_workers();
    for (int i = n; i < THREADS_MAX; i++) {
        delete records[i];
        records[i] = NULL;
    }
    deep_threads = n;
    deep_prepare();
    return 1;
}

void deep_new_game()
{
    for (int i = 0; i < THREADS_MAX; i++)
        if (records[i]) clear_histories(records[i]);
}

void reset_deep_globals()
{
    deep_set_threads(1);
    deep_threads_limit = THREADS_MAX;
    deep_multipv = 1;
    delete records[0];
    records[0] = NULL;
    deep_stop.store(0);
}

// The main thread's iteration becomes the engine's: the line in pv row 0 and
// the figures the reports print.
static void publish(ThreadRecord *t, int d, int v)
{
    for (int i = 0; i < t->pv_length[0] && i < MAX_PLY; i++) pv[0][i] = t->pv[0][i];
    pv_length[0] = t->pv_length[0];
    alpha_value = v;
    ALPHA_VAL = v;
    search_depth = d;
    sel_depth = t->sel_depth;
    inc_totalmoves = total_nodes();
}

// One iteration of several lines: line k searches the root moves the lines
// before it left, with a window around its own last score; the lines are
// then ordered by score (a later line can come out better than an earlier
// one at a new depth). Returns the best line's score.
static int multipv_iteration(ThreadRecord *t, int d, int lines)
{
    for (int k = 0; k < lines; k++) {
        const int v = root_iteration(t, d, d > 1 ? t->line_score[k] : 0, k);
        if (deep_stop.load(std::memory_order_relaxed)) return 0;
        t->line_score[k] = v;
        t->line_length[k] = t->pv_length[0];
        for (int i = 0; i < t->pv_length[0]; i++) t->line_pv[k][i] = t->pv[0][i];
    }
    // a stable insertion sort of the lines, the root moves in the same order
    for (int k = 1; k < lines; k++)
        for (int j = k; j > 0 && t->line_score[j] > t->line_score[j - 1]; j--) {
            const int s = t->line_score[j];
            t->line_score[j] = t->line_score[j - 1];
            t->line_score[j - 1] = s;
            const int n = t->line_length[j];
            t->line_length[j] = t->line_length[j - 1];
            t->line_length[j - 1] = n;
            Move tmp[MAX_PLY + 1];
            memcpy(tmp, t->line_pv[j], sizeof tmp);
            memcpy(t->line_pv[j], t->line_pv[j - 1], sizeof tmp);
            memcpy(t->line_pv[j - 1], tmp, sizeof tmp);
            const Move m = t->root_moves[j];
            t->root_moves[j] = t->root_moves[j - 1];
            t->root_moves[j - 1] = m;
        }
    if (lines > 0) table_store(table_key(&t->pos), t->line_score[0], d, BOUND_EXACT, t->line_pv[0][0], 0);
    return t->line_score[0];
}

// After a completed iteration of a search on the clock: whether to answer
// now. The soft limit is the target; it shrinks while the best move stays,
// grows when the score falls, and no iteration starts that could not end
// near it. A single legal move or a proven mate ends the search at once.
// It counts from the start of the search, so that the time spent pondering
// on the move the opponent played counts as search done.
static bool soft_limit_reached(const ThreadRecord *t, int d, int v, int previous, int stable)
{
    if (search_soft_ms >= search_hard_ms) return false;  // no clock of its own, or movetime
    if (t->root_count == 1) return true;
    const int mate_plies = v > MATE_BOUND ? MATE - v : v < -MATE_BOUND ? MATE + v : 0;
    if (mate_plies > 0 && d >= mate_plies + TIME_MATE_SLACK) return true;
    double factor = TIME_STABILITY[stable < TIME_STABLE_ITERATIONS ? stable : TIME_STABLE_ITERATIONS];
    // the last moves of a period spend their share: nothing is saved for later
    if (search_moves_to_go > 0 && search_moves_to_go <= TIME_PERIOD_END && factor < 1.0) factor = 1.0;
    if (d > 1 && v < previous && previous < MATE_BOUND && v > -MATE_BOUND) {
        const int drop = previous - v < TIME_DROP_CAP ? previous - v : TIME_DROP_CAP;
        factor *= 1.0 + (double)drop / TIME_DROP_DIVISOR;
    }
    const double elapsed = (double)(uint32_t)(get_ms() - start_search);
    return elapsed >= (double)search_soft_ms * factor * TIME_NEXT_PERCENT / 100.0;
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
    ensure_threads();
    table_generation++;
    // tables the helpers read must be complete before they start
    on_rook_start(0, 0);

    ThreadRecord *t = records[0];
    deep_stop.store(0, std::memory_order_relaxed);
    stop_on_ponderhit = false;
    ply = 0;
    start_record(t, p);
    int previous = 0, stable = 0;
    Move last_best = {0, 0, 0, 0, 0};
    // with the option above 1 every line is named, however many moves there
    // are; a weaker level searches a few lines to choose among and shows one
    const bool shown = deep_multipv > 1;
    const int level = deep_level_elo;
    const int choices = level > 0 ? level_lines(level) : 1;
    const bool multi = shown || choices > 1;
    const int wanted = deep_multipv < choices ? choices : deep_multipv;
    const int lines = wanted < t->root_count ? wanted : t->root_count;
    // a level stops after the iteration that reaches its nodes, and within
    // a few times them in any case; the first iteration always ends
    const uint64_t level_soft = level > 0 ? level_nodes(level) : 0;
    if (level > 0) {
        const uint64_t hard = level_soft * LEVEL_HARD_FACTOR, floor = LEVEL_HARD_MIN;
        const uint64_t n = hard > floor ? hard : floor;
        if (search_node_limit == 0 || search_node_limit > n) search_node_limit = n;
    }
    nodes_allowed = node_limit();
    const int helpers = deep_threads - 1;
    if (helpers > 0) {
        game_position = *p;
        memcpy(game_stack, movestack, sizeof(StackEntry) * (size_t)(p->stack_ply + 1));
        // a helper not yet awake must not count its last search's nodes
        // towards this one's limit
        for (int i = 1; i <= helpers; i++) {
            records[i]->nodes.store(0, std::memory_order_relaxed);
            records[i]->completed.store(0, std::memory_order_relaxed);
        }
        std::lock_guard<std::mutex> lock(pool_mutex);
        pool_busy = helpers;
        pool_last_depth = plan.last_depth;
        pool_mate_plies = plan.mate_plies;
        pool_generation++;
        pool_wake.notify_all();
    }

    for (int k = 0; k < lines; k++) t->line_score[k] = 0;
    if (t->root_count > 0) {
        for (int d = 1; d <= plan.last_depth && exit_search == 0; d++) {
            r.next_depth = d;
            search_depth = d;
            const int v = multi ? multipv_iteration(t, d, lines) : root_iteration(t, d, previous, 0);
            if (deep_stop.load(std::memory_order_relaxed) || exit_search) break;
            const int previous_score = previous;
            previous = v;
            r.completed++;
            t->completed.store(d, std::memory_order_relaxed);
            inc_totalmoves = total_nodes();
            plan_poll(t, inc_totalmoves);
            if (multi) {
                // every line, best first; then the best line again as the engine's
                for (int k = 0; k < lines && shown; k++) {
                    t->pv_length[0] = t->line_length[k];
                    for (int i = 0; i < t->line_length[k]; i++) t->pv[0][i] = t->line_pv[k][i];
                    publish(t, d, t->line_score[k]);
                    report_multipv = k + 1;
                    if (plan.report && d >= plan.first_depth) plan.report(p, d, t->line_score[k]);
                }
                report_multipv = 0;
                t->pv_length[0] = t->line_length[0];
                for (int i = 0; i < t->line_length[0]; i++) t->pv[0][i] = t->line_pv[0][i];
                publish(t, d, v);
            } else {
                publish(t, d, v);
            }
            stable = move_equal(pv[0][0], last_best) ? stable + 1 : 0;
            last_best = pv[0][0];
            bkup = pv[0][0];
            if (!shown && plan.report && d >= plan.first_depth) plan.report(p, d, v);
            if (mate_proven(v, plan.mate_plies)) break;
            if (d >= plan.first_depth && soft_limit_reached(t, d, v, previous_score, stable)) {
                // while pondering the answer waits: the search goes on until "ponderhit" ends it
                if (!pondering) break;
                stop_on_ponderhit = true;
            }
            if (stop_on_ponderhit && !pondering) break;
            if (level > 0 && inc_totalmoves >= level_soft) break;
            if (nodes_allowed != 0 && inc_totalmoves >= nodes_allowed) break;
        }
        r.next_depth++;
    }
    deep_stop.store(1, std::memory_order_relaxed);
    if (helpers > 0) {
        std::unique_lock<std::mutex> lock(pool_mutex);
        pool_done.wait(lock, [] { return pool_busy == 0; });
    }
    inc_totalmoves = total_nodes();
    // a helper that completed a deeper iteration than the main thread answers
    // instead (with several lines the main thread's stand); for "go mate" one
    // that proved the mate answers for threads that did not, and one that did
    // not never answers for one that did
    const ThreadRecord *deepest = NULL;
    int deepest_depth = r.completed > 0 ? t->completed.load(std::memory_order_relaxed) : 0;
    bool mates = r.completed > 0 && mate_proven(alpha_value, plan.mate_plies);
    for (int i = 1; i < helpers + 1 && !multi; i++) {
        const int c = records[i]->completed.load(std::memory_order_relaxed);
        if (c == 0 || records[i]->done_length == 0) continue;
        const bool helper_mates = mate_proven(records[i]->done_score, plan.mate_plies);
        if (mates && !helper_mates) continue;
        if (c > deepest_depth || (helper_mates && !mates)) {
            mates = helper_mates;
            deepest = records[i];
            deepest_depth = c;
        }
    }
    if (deepest != NULL) {
        pv_length[0] = deepest->done_length;
        for (int i = 0; i < deepest->done_length; i++) pv[0][i] = deepest->done_pv[i];
        alpha_value = ALPHA_VAL = deepest->done_score;
        search_depth = deepest_depth;
        sel_depth = deepest->sel_depth;
        bkup = pv[0][0];
        // the iterations up to the helper's count as done
        const int done = deepest_depth - plan.first_depth + 1;
        if (done > r.completed) r.completed = done;
        if (plan.report && deepest_depth >= plan.first_depth) plan.report(p, deepest_depth, deepest->done_score);
        r.cut_off = pv[0][0];
        ply = 0;
        return r;
    }
    r.cut_off = t->root_count > 0 ? t->root_moves[0] : pv[0][0];
    // a cut-off iteration still keeps a root move that finished best in it
    if (r.completed > 0) pv[0][0] = t->root_moves[0];
    // a weaker level plays one of its near-best lines
    if (level > 0 && r.completed > 0) {
        const int k = level_choice(t, lines, level);
        if (k > 0) {
            pv_length[0] = t->line_length[k];
            for (int i = 0; i < t->line_length[k]; i++) pv[0][i] = t->line_pv[k][i];
            bkup = pv[0][0];
            if (plan.report) plan.report(p, search_depth, t->line_score[k]);
        }
    }
    ply = 0;
    return r;
}
