// deep/threads.cpp: the pool of threads of the search with the table and their
// records. The caller's thread is the main one: it reads the clock and the
// input, reports, and answers. Each helper searches the same root on its own
// record and board, sharing only the table (lazy SMP), from the first "go"
// that needs it until the number of threads changes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include "deep/tree.h"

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
static int pool_helpers = 0;     // helpers woken for the running search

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

ThreadRecord *thread_record(int i) { return records[i]; }

uint64_t total_tb_hits()
{
    uint64_t n = 0;
    for (int i = 0; i < deep_threads; i++)
        if (records[i]) n += records[i]->tb_hits.load(std::memory_order_relaxed);
    return n;
}

uint64_t total_nodes()
{
    uint64_t n = 0;
    for (int i = 0; i < deep_threads; i++)
        if (records[i]) n += records[i]->nodes.load(std::memory_order_relaxed);
    return n;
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
        helper_search(records[index], &game_position, game_stack, last_depth, mate_plies);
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
int pool_ensure()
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
    if (hash_mb > 0) pool_ensure();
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

void pool_start(const Position *p, int last_depth, int mate_plies)
{
    const int helpers = deep_threads - 1;
    pool_helpers = helpers;
    if (helpers <= 0) return;
    game_position = *p;
    memcpy(game_stack, movestack, sizeof(StackEntry) * (size_t)(p->stack_ply + 1));
    // a helper not yet awake must not count its last search's nodes
    // towards this one's limit
    for (int i = 1; i <= helpers; i++) {
        records[i]->nodes.store(0, std::memory_order_relaxed);
        records[i]->tb_hits.store(0, std::memory_order_relaxed);
        records[i]->completed.store(0, std::memory_order_relaxed);
    }
    std::lock_guard<std::mutex> lock(pool_mutex);
    pool_busy = helpers;
    pool_last_depth = last_depth;
    pool_mate_plies = mate_plies;
    pool_generation++;
    pool_wake.notify_all();
}

void pool_finish()
{
    if (pool_helpers <= 0) return;
    std::unique_lock<std::mutex> lock(pool_mutex);
    pool_done.wait(lock, [] { return pool_busy == 0; });
}
