// control/control.h: what both searches share: the limits, the clock and the
// input poll the front ends set and every node looks at, the flags, the
// progress reports, the engine's line (the answer), the draw test, the root
// move filter and the reset before a search. The searches include this and
// never each other.
#pragma once
#include <assert.h>
#include <stdint.h>
#include "movegen/movegen.h"

// ---- the globals back to their start-up values, each next to its definitions ----
void reset_control_globals();
void reset_pv_globals();
void reset_filter_globals();

// ---- control.cpp: globals the front ends set to start, limit and observe a search ----
extern uint32_t search_time;    // deadline (start + budget, modulo 2^32); 0 after stop; kept for the log
extern uint32_t start_search;   // clock reading at the start of the search; the reports count from it
extern uint64_t search_budget;  // ms granted from deadline_base; 0 after stop
extern uint32_t deadline_base;  // clock reading the budget runs from: the start, or the last ponderhit
extern int search_depth;        // depth of the running iteration
extern int exit_search;         // 1 once the search must unwind
extern int checknodes;          // full-width nodes to the next clock check
extern int checknodes_qs;       // quiescence nodes to the next clock check
extern int update_output;       // full-width nodes to the next progress report
extern int UCI_mode;            // reports as UCI info lines
extern int CONSOLE;             // reports as console status lines
extern int QS_SEARCH;           // 1: leaves call the quiescence search
extern int Null_move;           // null-move reduction R
extern int ponder_mode;         // UCI Ponder setting
extern int PONDER_STOP;         // stop arrived while ponder_mode was set
extern uint64_t bkup_time;      // budget granted on ponderhit: the hard limit for the table's search
// The limits of one move in ms, set by the front end before the search starts:
// the soft one is the target, counted from start_search (a ponder's time is
// search done); the hard one, counted like search_budget from deadline_base
// (the start, or the ponderhit), is never passed.
extern uint64_t search_soft_ms;
extern uint64_t search_hard_ms;
// "movestogo" of the last go on the clock, 0 without one: near the end of a
// period the soft limit is spent, not saved.
extern int search_moves_to_go;
extern int DEBUG;                // the UCI debug switch
extern int64_t calctime;         // thinking time per move in ms (console "st", UCI "go")
extern uint64_t inc_totalmoves;  // moves made in this search ("nodes")
extern uint64_t inc_qnodes;      // quiescence nodes since the last full-width node
extern int null_move_calls, null_move_cutoffs, beta_one, beta_not_one;
extern int sel_depth;           // selective depth of the last node visited
extern int ALPHA_VAL;           // last value that raised alpha anywhere
extern int alpha_value;         // result of the last completed root call (UCI)
extern Move current_move_show;  // root move being searched
extern int currmove_number;     // its number
extern int legal_moves;         // number of root moves
extern Move bkup;               // best root move of the last completed iteration
// 0: no cap. The fuzz harnesses set it so that a search the input never stops
// ("go infinite", "analyze" at the end of input) still ends: the clock check
// stops once inc_totalmoves reaches it. Nothing else sets it.
extern uint64_t search_node_cap;

// The node limit of one search ("go nodes"; 0: none). Every root, whatever
// search runs below it, stops at the first clock check (clock_check) at or
// after that many nodes, as at a deadline; the table's search checks as its
// threads reach the limit. search_node_cap is the harnesses' own cap and
// works the same way.
extern uint64_t search_node_limit;
// 1 while a "go ponder" search has had neither "ponderhit" nor "stop": the
// search may end by itself then, but its answer must wait.
extern int pondering;
// 1 while a "go infinite" search has had neither "stop" nor "quit": its answer
// waits for one of them, even when the search has ended by itself.
extern int awaiting_stop;
// 0 while a search reports one line per iteration; k while it reports line k
// of several (the option MultiPV), so that the iteration line names it.
extern int report_multipv;
// 1 once a poll has read "quit": the front end starts no search queued before
// it, and every poll stops the running one.
extern int quit_pending;
// After a search has ended while pondering or awaiting a stop: reads and obeys
// lines as the poll does until the word it waits for ("ponderhit" or "stop"),
// or "quit", arrives, or the input ends. Returns at once when neither flag is set.
void wait_while_pondering();

int bioskey();  // 1 when input is waiting
// Polls the whole lines that have arrived in the shared input buffer, by their
// first word, and obeys them up to the first that stops: "stop" (any case),
// "top..." and "quit" return 1; "ponderhit" moves the deadline of a ponder
// search (and changes nothing in any other); "isready" is answered at once in
// UCI mode; "quit" and every other line stay in the buffer for the command
// loop, which obeys them in order after the search. The end of input acts as
// "quit". Once exit_search is set it reads nothing and returns 1.
int check_input();
// Starts the clock of a search: start_search = deadline_base = now, search_budget =
// budget_ms, search_time = now + budget_ms. Every front end calls it before a search.
void start_clock(uint64_t budget_ms);
// Lowers the budget (counted from deadline_base) to budget_ms; never raises it.
void limit_budget(uint64_t budget_ms);
// The clock check at the head of every node: reads the clock, polls, and returns 1
// (setting exit_search) when the search must stop; margin is 20 ms at full-width
// nodes and the root, 10 in quiescence. The caller keeps its own countdown.
int clock_check(int margin);
// Milliseconds since start_search (the "go"; a ponder's time included), unsigned 32-bit.
uint32_t search_elapsed();
// The deadline test alone: elapsed (now - deadline_base, unsigned 32-bit) + margin
// against the 64-bit budget, so neither a clock wrap nor a huge budget misfires.
int time_is_up(uint32_t now, int margin);

// ---- report.cpp ---------------------------------------------------------------------
void uci_output();
void console_output();        // the status line, ended by a carriage return so that the next overwrites it
void console_status_clear();  // blanks a status line still on the terminal before a line of record is printed
void showtime(double t);
void progress_report();  // uci_output and/or console_output, as UCI_mode and CONSOLE say

// ---- the poll points ----------------------------------------------------------------
// How often a search looks at the clock and the input, and reports, in nodes;
// and the margins of the clock check.
enum {
    CLOCK_INTERVAL = 1024,        // between two clock checks of a running search
    CLOCK_FIRST_UCI = 256,        // to the first check of a UCI search, and after a ponderhit
    CLOCK_FIRST_REPLY = 16384,    // to the first check of the console's reply search
    CLOCK_FIRST_ANALYSIS = 4096,  // to the first check of the console's analysis
    PROGRESS_FIRST = 16384,       // full-width nodes to the first progress report
    PROGRESS_INTERVAL = 262144,   // between two progress reports
    CLOCK_MARGIN = 20,            // ms: full-width nodes and the root
    CLOCK_MARGIN_QS = 10          // ms: quiescence nodes
};
// The clock's poll point of a node: `countdown` (checknodes, or checknodes_qs
// in quiescence) is counted down by the nodes; once below 0 the clock and the
// input are looked at and it starts again. True when the search must stop.
static inline bool poll_clock(int &countdown, int margin)
{
    if (countdown >= 0) return false;
    if (clock_check(margin)) return true;
    countdown = CLOCK_INTERVAL;
    return false;
}
// The progress report's poll point of the full-width nodes and the root.
static inline void poll_report()
{
    if (update_output < 0 && exit_search == 0) {
        progress_report();
        update_output = PROGRESS_INTERVAL;
    }
}

// ---- answer.cpp: the engine's line and the one way a search publishes its answer ----------
extern Move pv[MAX_PLY][MAX_PLY];  // triangular principal-variation table; pv[0][0] is the engine's move
extern int pv_length[MAX_PLY + 1];
void pv_open(int r);            // pv_length[r] = r
void pv_record(int r, Move m);  // m and the child's line become row r
// A search that keeps its line apart (the table's) answers through this: the
// line becomes pv row 0, its score alpha_value (the reports and the bench read
// it) and ALPHA_VAL (the console's status line), its depth and selective depth
// search_depth and sel_depth.
void answer_publish(const Move *line, int length, int score, int depth, int sel);

// ---- draw.cpp -------------------------------------------------------------------------------
int check_draw(Position *p);  // fifty-move rule or repetition
// The plain test, check_draw's. Only positions an even number of plies back
// have the same side to move; two plies back cannot repeat, and nothing before
// the loaded position is known.
static inline int draw_by_scan(const Position *p)
{
    if (p->fifty > 100) return 1;
    const int n = p->fifty + ply;
    if (n <= 4) return 0;
    const int top = p->stack_ply, last = n - 1 < top ? n - 1 : top;
    const uint64_t key = p->hash_key;
    for (int j = top - 4; j >= top - last; j -= 2)
        if (movestack[j].hash_key == key) return 1;
    return 0;
}
// The same answer, inline for the nodes of the searches: the entries the scan
// compares lie below the top, so a key the filter has not counted is no
// repetition, and the scan runs only for the few keys it has.
static inline int draw_at_node(const Position *p)
{
    if (p->fifty > 100) return 1;
    if (key_filter_count(p->hash_key) == 0) {
        assert(draw_by_scan(p) == 0);
        return 0;
    }
    return draw_by_scan(p);
}

// ---- reset.cpp: the root moves a host allows ------------------------------------------------
// The root moves a host allows ("go searchmoves"): root_only_count 0 allows
// every move. Every root search, whichever search runs below it, passes its
// list through root_move_filter, which keeps the allowed moves in list order
// (from, to and kind must match) and returns their number; when none of them
// is in the list, the whole list stays.
extern MoveList root_only;
extern int root_only_count;
int root_move_filter(Move *list, int n);

// ---- reset.cpp: the set-up every search runs, and the plan of its deepening ------------------
// What search_reset clears besides what every search resets (exit_search,
// checknodes, state, inc_totalmoves, the root moves).
enum {
    RESET_ORDERING = 1,  // the position's null_cut flags (the original search's killers: clear_killers)
    RESET_RECORDS = 2,  // PONDER_STOP, update_output, inc_qnodes, the statistics, pv[0][0], bkup, the key, hash_hit
    RESET_FRESH = RESET_ORDERING | RESET_RECORDS,  // "go" and the bench
};
// Prepares a search of p: checknodes = check_countdown (nodes to the first
// clock check), plus what `what` names. The front end still sets its limits and
// starts the clock. Returns the number of legal root moves, left in root_moves.
int search_reset(Position *p, Move *root_moves, int check_countdown, int what);

// Called after every completed iteration with its depth and root score.
typedef void (*IterationReport)(Position *p, int depth, int score);
struct DeepeningPlan {
    int root_moves;   // search_reset's count; no iteration runs without a move
    int first_depth;  // iterations first_depth..last_depth (at most 64) while exit_search is 0
    int last_depth;
    int uci;                 // 1: null_cut cleared before each iteration, each root score kept in alpha_value
    IterationReport report;  // may be null
    // deep_deepen: 0, or the plies of "go mate": the search answers once a mate
    // in at most that many plies is proven (the original search ignores it)
    int mate_plies;
};
struct Deepening {
    int completed;   // iterations completed
    int next_depth;  // one past the last depth started; first_depth when none ran
    Move cut_off;    // pv[0][0] as the last iteration left it, before the restore
};
