// deep/lone.cpp: the search with the table run by one thread on its own: its
// own record, table, node cap and stop flag, never the shared ones, so that
// the self-play threads neither wait for nor disturb each other.
#include <new>
#include "deep/tree.h"

struct LoneSearch {
    ThreadRecord record;
    OwnTable table;
};

LoneSearch *lone_make(int table_mb)
{
    // the tables the nodes read, made here, before any thread searches with them
    build_reductions();
    on_rook_start(0, 0);
    LoneSearch *s = new (std::nothrow) LoneSearch();
    if (s == NULL) return NULL;
    s->record.index = -1;
    s->record.stop = &s->record.own_stop;
    if (!own_table_make(&s->table, table_mb)) {
        delete s;
        return NULL;
    }
    clear_histories(&s->record);
    return s;
}

void lone_free(LoneSearch *s)
{
    if (s == NULL) return;
    own_table_free(&s->table);
    delete s;
}

void lone_new_game(LoneSearch *s)
{
    own_table_clear(&s->table);
    clear_histories(&s->record);
}

LoneResult lone_search(LoneSearch *s, const Position *p, uint64_t soft_nodes, uint64_t hard_nodes)
{
    LoneResult r = {MOVE_NONE, 0, 0, 0};
    ThreadRecord *t = &s->record;
    s->table.generation++;
    own_table_attach(&s->table);
    t->own_stop.store(0, std::memory_order_relaxed);
    t->node_cap = hard_nodes > 0 ? hard_nodes : 1;
    ply = 0;
    null_moves = 0;
    start_record(t, p);
    node_counts_poll(t);  // the first check as near the cap as the cap asks
    int previous = 0;
    for (int d = 1; d < MAX_PLY && t->root_count > 0; d++) {
        const int v = root_iteration(t, d, previous, 0);
        if (stopped(t)) break;
        previous = v;
        r.best = t->pv[0].moves[0];
        r.score = v;
        r.depth = d;
        t->completed.store(d, std::memory_order_relaxed);
        if (t->nodes.load(std::memory_order_relaxed) >= soft_nodes) break;
    }
    r.nodes = t->nodes.load(std::memory_order_relaxed);
    ply = 0;
    return r;
}
