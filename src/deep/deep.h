// deep/deep.h: the search that runs while the UCI option Hash is above 0: a
// transposition table shared by its threads, a principal-variation search
// with a staged move picker, exchange evaluation and history tables, run by
// one or more threads on the same root (the option Threads). It shares the
// limits, the clock, the reports and the answer with the original search
// through control/, and includes nothing of that search.
#pragma once
#include <stdint.h>
#include "control/control.h"

// ---- table.cpp: the transposition table behind the UCI option Hash -------------------------
enum { HASH_MAX_MB = 1024, TABLE_BUCKET = 4 };
enum { BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3 };
// An entry as read back from the table.
struct TableHit {
    int score;           // mate scores counted from the probing node
    int from, to, kind;  // best or refuting move; from 0 when none
    int depth;           // remaining depth of the search that stored it
    int bound;           // BOUND_*
};
extern int hash_mb;               // table size in MB; 0: no table, the original search runs
extern int hash_mb_limit;         // largest size hash_resize tries to allocate; the fuzz harness lowers it
extern uint8_t table_generation;  // counts searches, so that old entries are replaced first
void reset_table_globals();       // frees the table
// Allocates mb megabytes (0 frees the table) and clears it; 1 on success. A size
// out of range or not allocatable prints one "info string" line and keeps the table.
int hash_resize(int mb);
void hash_clear();         // empties every entry
uint64_t table_entries();  // entries in the table, 0 without one
// The UCI hashfull: per mille of the first 1,000 entries (or of all, in a smaller
// table) that hold a position stored by the current search; 0 without a table.
int table_hashfull();
uint64_t table_key(const Position *p);  // the position key with the castling rights folded in
// The entry of this key into *hit, with its mate scores made relative to the
// node at at_ply; 1 when there is one. Safe while other threads write.
int table_probe(uint64_t key, int at_ply, TableHit *hit);
// Starts loading the bucket of the position after the move m from p, whose
// table key is `key`, so that the load overlaps the work before the probe.
// Returns the change of the position key it guessed (0: no guess).
uint64_t table_prefetch_child(const Position *p, uint64_t key, const Move &m);
void table_store(uint64_t key, int score, int depth, int bound, Move m, int at_ply);
int score_to_table(int v, int at_ply);    // a root-relative mate score made node-relative
int score_from_table(int v, int at_ply);  // and back

// ---- threads.cpp, iteration.cpp, level.cpp: the searching threads, their deepening, weaker levels ----
enum { THREADS_MAX = 256, MULTIPV_MAX = 256 };
extern int deep_threads;        // threads the next search runs with (the UCI option Threads)
extern int deep_threads_limit;  // most threads deep_set_threads starts; the fuzz harness lowers it
extern int deep_multipv;        // lines each iteration reports (the UCI option MultiPV), 1..MULTIPV_MAX
// A weaker level (UCI_LimitStrength with UCI_Elo): LEVEL_ELO_MIN..LEVEL_ELO_MAX,
// 0 for full strength. The level's searches are limited in nodes and choose
// among the near-best root moves by a seeded draw.
enum { LEVEL_ELO_MIN = 1000, LEVEL_ELO_MAX = 2330 };
extern int deep_level_elo;
uint64_t level_nodes(int elo);   // nodes a search of that level may use
int level_margin(int elo);       // how far below the best score a chosen move may be, centipawns
int level_lines(int elo);        // root lines the level searches and chooses among (1: the best alone)
void level_seed(uint64_t seed);  // the draws' seed (tests)
// The next search evaluates with the net: one is chosen and no weaker level
// plays (a level's nodes were measured with the tapered evaluation).
bool level_uses_net();
// The number of threads, 1..THREADS_MAX; out of range prints one "info string"
// line and keeps the old number. 1 on success.
int deep_set_threads(int n);
// The records and helper threads of deep_threads threads, made when a table
// is set, so that no search allocates.
void deep_prepare();
void deep_new_game();       // histories and killers of every thread forgotten (ucinewgame, Clear Hash)
void reset_deep_globals();  // one thread, every record forgotten
// Tablebase probes that answered, over every thread, as the last report counts them.
extern uint64_t deep_tb_hits;
// A won position by the tables, as the search scores it (less the plies to
// it) and reports it: above every evaluation, short of any mate.
enum { TB_WIN_SCORE = 30000 };
// The whole search of a "go" with the table: iterative deepening by every
// thread on the root p, reported through plan.report after each iteration the
// main thread completes (pv row 0, alpha_value, sel_depth and inc_totalmoves
// set as the original search sets them). Leaves the move to play in pv[0][0].
Deepening deep_deepen(Position *p, const DeepeningPlan &plan);

// ---- lone.cpp: a search on its own, for self-play -----------------------------------------------
// One thread's search on its own record and its own small table, with its
// own node limits and no clock, input, reports or helpers, so that several
// run side by side, one per thread, without touching the shared search.
// Made and freed outside any search; a lone search is used by one thread at a time.
struct LoneSearch;
LoneSearch *lone_make(int table_mb);  // NULL when out of memory
void lone_free(LoneSearch *s);
void lone_new_game(LoneSearch *s);  // an empty table and no histories: every game starts from the same state
struct LoneResult {
    Move best;       // the move of the last completed iteration; from 0 when there is none
    int score;       // its score, side to move's view
    int depth;       // the iterations completed
    uint64_t nodes;  // nodes searched
};
// Iterative deepening from p, with the calling thread's undo stack as the game
// before it, until an iteration ends past soft_nodes, or cut off at hard_nodes.
// Deterministic: the same state and position give the same result.
LoneResult lone_search(LoneSearch *s, const Position *p, uint64_t soft_nodes, uint64_t hard_nodes);

// ---- params.cpp: the tuning build's options -------------------------------------------------------
// The tuning build (VEMO_SPSA, `make spsa`) makes every number of deep/params.def
// a UCI spin option of its name; the normal build has none of them.
struct SearchParam {
    const char *name;
    int *value;              // the variable the search reads
    int fallback, min, max;  // the built-in default and the range
};
// The list into *list and its length; 0 in the normal build. Set a value only
// through search_param_set, which also remakes the tables computed from it.
int search_params(const SearchParam **list);
void search_param_set(const SearchParam &param, int value);
