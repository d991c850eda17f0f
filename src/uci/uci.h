// uci/uci.h: the UCI front end, "go", the configuration file and the protocol log records.
#pragma once
#include <stdint.h>
#include "movegen/movegen.h"
#include "deep/deep.h"
#include "io/io.h"
#include "search/search.h"

// ---- the front end's globals back to their start-up values, each next to its definitions ----
void reset_uci_globals();
void reset_line_globals();
void reset_go_globals();
void reset_config_globals();
void reset_ownbook_globals();  // the book options and the book itself

// ---- uci.cpp ------------------------------------------------------------------
extern int own_book;        // OwnBook (or useInternalOpeningBook) option / config key: 1 plays from the book
extern int RESEARCH_VALUE;  // Research Value option; nothing in the search reads it
extern int show_wdl;        // UCI_ShowWDL option: 1 adds "wdl W D L" to the Hash search's iteration lines
extern int eval_named;      // 1 once a search has named the net in use (EvalFile) in an info string
int uci();                  // runs until "quit" or end of input

// ---- line.cpp: what the loop and "go" share ----------------------------------------
extern Position p2;  // the UCI game position
// 1 after a refused "position": "go" then answers no move rather than one for
// the position the host no longer means. Any position set up clears it.
extern int position_refused;
// The host's line. A whole game fits in one line: a host resends every move of
// the game with each "position".
enum { UCI_LINE_SIZE = INPUT_LINE_SIZE, UCI_WORD_SIZE = 32 };
extern char uci_line[UCI_LINE_SIZE];
extern int uci_line_len;                  // characters in the current line, its newline included
extern char uci_param[5][UCI_WORD_SIZE];  // parameter words 1 to 5 (index 0 to 4)
extern MoveList uci_list;                 // the front end's own move list ("position fen", "go")
int uci_read_line();                      // the next line into uci_line (blocking); its length, <= 0 at the end
// The next white-space-delimited word at or after *at: its length (0 when the
// line has no more words), *at left on its first character.
int uci_next_word(int *at);
void uci_copy_word(char *dst, int cap, int start, int len);  // cut to cap - 1 characters, terminated
void read_param_words(int skip);   // the five words after the first `skip` words of the line
int uci_number(const char *word);  // decimal with blanks and sign, 0 without digits; saturates

// ---- go.cpp ----------------------------------------------------------------------
extern int32_t w_time, b_time, w_inc, b_inc;
extern int S_DEPTH, M_DEPTH;
extern int go_ponder;    // 1: the "go" line holds the word "ponder"
extern int go_infinite;  // 1: the "go" line holds the word "infinite"
// With Hash above 0, the plies of "go mate N" (2N - 1), else 0: the table's
// pruned search cannot answer the question at a fixed depth, so it searches
// until it proves such a mate (or another limit ends it).
extern int go_mate_plies;
enum { MOVE_OVERHEAD_DEFAULT = 30, MOVE_OVERHEAD_MAX = 5000 };
extern int move_overhead;  // Move Overhead option: ms of each move's time lost to the host and the line
void uci_go();             // "go": budget, deepening, info lines, bestmove
// The search of "go" on p without its answer: the reset, the limits of the
// "go" line in uci_line (parameter words already read), the deepening, and the
// move in pv[0][0] (a legal one whenever p has one). `report` (may be null) runs
// after each finished iteration. Nothing is played.
struct GoSearch {
    int root_moves;  // legal moves of p, left in the caller's list
    int no_play;     // infinite or mate: the move is only announced
    int next_depth;  // the deepening loop's counter after the loop (the log's statistics)
    int completed;   // iterations finished
    Move reply;      // the second move of the last finished iteration's line; from 0 when none
};
GoSearch go_search(Position *p, Move *root_moves, IterationReport report);
// The two limits of one move from a side's clock and increment (ms; negative
// counts as 0), "movestogo" (0: none) and the overhead: the soft one is the
// usual share, the hard one at most a few soft ones and never more than the
// clock minus the overhead; an empty clock lives on the increment. Both >= 1.
struct ClockLimits {
    uint64_t soft, hard;
};
ClockLimits clock_limits(int64_t clock, int64_t inc, int movestogo, int overhead);
// Reads the limits of the "go" line in uci_line (parameter words already read;
// every keyword, in any order, the first limit reached ends the search):
// calctime (the budget the search starts with), search_soft_ms and
// search_hard_ms, S_DEPTH, M_DEPTH, the clocks' shares (w_time, b_time) and
// bkup_time for the side `color`, go_ponder, and search_node_limit from
// "nodes N" (0 without). Returns 1 when the move found is only announced, not
// played (infinite, mate).
int go_limits(int color);

// ---- wdl.cpp: the win/draw/loss estimate of UCI_ShowWDL ---------------------------------
struct Wdl {
    int win, draw, loss;  // per mille for the side to move, summing to 1000
};
// From a score for the side to move (centipawns, or a mate score: 1000 0 0 for
// a mate it gives, 0 0 1000 for one it gets) and the material of both sides.
Wdl wdl_estimate(int score, int material);
int wdl_material(const Position *p);  // pawns 1, knights and bishops 3, rooks 5, queens 9, both sides
// The estimate for p with this score: a certain draw where no sequence of legal
// moves can win (dead_position), else wdl_estimate with p's material.
Wdl position_wdl(const Position *p, int score);

// ---- perft.cpp -----------------------------------------------------------------------
// "go perft N": "<move>: <leaves>" per legal move of p in generation order, a
// blank line, "Nodes searched: <total>". A depth out of range, or a refused
// position, gets one "info string" line instead. p and the search are untouched.
void go_perft(Position *p, const char *depth_word);

// ---- bench.cpp ---------------------------------------------------------------------
struct BenchResult {
    uint64_t nodes;     // inc_totalmoves
    int score;          // root score of the last finished iteration (0 without one)
    int completed;      // iterations finished
    char line[64 * 6];  // pv row 0 as UCI move texts separated by blanks
};
// Searches p as "go depth <depth>" does, without printing or playing; the
// position is unchanged afterwards.
BenchResult bench_search(Position *p, int depth);
extern const char *const bench_fens[];  // the positions of the "bench" command
extern const int bench_count;
// The "bench" command: every bench position searched to `depth`, one line each,
// then "<nodes> nodes <nps> nps". Returns the exit status.
// the original search to BENCH_DEPTH, then the table's (Hash BENCH_HASH_MB, one
// thread) to BENCH_DEEP_DEPTH: a few seconds for the whole list
enum { BENCH_DEPTH = 6, BENCH_DEEP_DEPTH = 12, BENCH_HASH_MB = 16 };
int run_bench(int depth);

// ---- config.cpp ------------------------------------------------------------------
extern int PONDER;      // config flag "Ponder"; nothing else reads it
extern int book_depth;  // config "BookDepth": the book answers up to this move number; 0 sets no limit
extern int hash_size;   // config "Hash"; main sizes the table from it
int config();           // reads "Vemo.cfg" from the working folder

// ---- ownbook.cpp: the opening book's options and its answer at "go" ------------------
enum { BOOK_FILE_MAX = 1024 };
extern char book_file[BOOK_FILE_MAX];  // BookFile option / config key: the book's path, "" for none
// Names the book file (len characters of name; "<empty>" names none); it is
// opened when next needed. 0 when the name is too long and the old one stays.
int book_set_file(const char *name, int len);
// "setoption" of OwnBook, useInternalOpeningBook or BookFile (name word given,
// parameter words read): 1 when it was one of them and has been handled.
int book_option(const char *name);
// The value of a string option whose name is one word: everything after the
// word "value" to the end of the line, blanks at either end left out, so that
// a path may hold blanks; *start and *len in uci_line.
void value_text(int *start, int *len);
// At "go", before any search: with the book on, a game's "go" (clocks or
// movetime) in a book position gets a book move at once: an "info string" line,
// the move played on p2, "bestmove". Returns 1 then, else 0 and "go" searches.
int book_go();

// ---- syzygy.cpp: the tablebase options --------------------------------------------------
// "setoption" of SyzygyPath, SyzygyProbeDepth, Syzygy50MoveRule or
// SyzygyProbeLimit (name word given, parameter words read): 1 when it was one
// of them and has been handled. A bad value keeps the old one, with one line.
int syzygy_option(const char *name);

// ---- log.cpp: log records ---------------------------------------------------------
// Opens the log named log_file when LOGGING is set (clearing LOGGING when it
// cannot be created) and writes the start-up report.
void open_log();
void log_iteration(int d, double nps, uint32_t elapsed);
void log_statistics(int d);  // d: the deepening loop's counter after the loop
void log_bestmove(Move m);
void log_position(Position *p);
void log_stack(Position *p, int last);  // undo stack entries 0..last
void log_move_text(Move m);             // squares and promotion letter into the log
