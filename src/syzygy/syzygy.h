// syzygy/syzygy.h: Syzygy endgame tablebases, probed through Debian's Fathom
// library (libfathom1), which is opened at run time: a program copied to a
// machine without it still runs, without tablebases. The search with the
// table (deep/) is the only user; the original search never probes.
#pragma once
#include <stdint.h>
#include "movegen/movegen.h"
#include "position/position.h"

// ---- the options (UCI SyzygyProbeDepth, Syzygy50MoveRule, SyzygyProbeLimit) ------------------
enum { SYZYGY_DEPTH_MIN = 1, SYZYGY_DEPTH_MAX = 100, SYZYGY_LIMIT_MAX = 7, SYZYGY_PATH_MAX = 4096 };
extern int syzygy_probe_depth;  // the search probes the largest tables' piece count from this depth on
extern int syzygy_rule50;       // 1: a win the fifty-move rule spoils counts as a draw (so does such a loss)
extern int syzygy_probe_limit;  // the search probes positions of at most this many pieces

// ---- load.cpp: the library and the tables -------------------------------------------------------
// The largest piece count the loaded tables cover; 0 without tables. Written
// only by syzygy_set_path, which the command loop runs between searches.
extern int syzygy_largest;
// Loads the tables of `path` (folders joined by ':'; "" or "<empty>" for
// none), replacing the ones loaded before, and answers with one "info string"
// line: the tables found and the largest piece count, or why there are none.
// A damaged table that would bring the library down is caught by a trial
// load in a child process first. Returns the number of table files found.
int syzygy_set_path(const char *path);
void reset_syzygy_globals();  // tables freed, options at their defaults
// This build reads tables and the library opens: tests that need tables skip otherwise.
bool syzygy_supported();

// ---- probe.cpp: what the search asks ----------------------------------------------------------
// The library's results, from the side to move's view.
enum { WDL_LOSS = 0, WDL_BLESSED_LOSS = 1, WDL_DRAW = 2, WDL_CURSED_WIN = 3, WDL_WIN = 4, WDL_FAILED = -1 };
// Kings included.
static inline int syzygy_pieces(const Position *p)
{
    const int *c = p->piece_count;
    return 2 + c[0] + c[1] + c[2] + c[3] + c[4] + c[6] + c[7] + c[8] + c[9] + c[10];
}
// Some side may still castle: the tables know no castling.
static inline bool syzygy_castling(const Position *p)
{
    return (!p->moved_K && (!p->moved_RL || !p->moved_RR)) || (!p->moved_k && (!p->moved_rL || !p->moved_rR));
}
// The win/draw/loss table's value of p, WDL_FAILED when the tables cannot
// tell (no table, castling rights, a fifty-move count above 0). Thread-safe.
int syzygy_probe_wdl(const Position *p);
// Ranks the n legal moves of p by the tables into rank[]: the higher the
// better, as the library ranks them (DTZ tables where present: a win that
// the fifty-move rule lets through ranks 1000, a slower one lower, a draw 0,
// losses below; WDL tables otherwise). `repeated`: a position since the last
// capture or pawn move has occurred twice. With DTZ tables dtz[] (when not
// null) gets each move's plies to the next capture or pawn move, as the
// tables count them. Returns 2 when ranked by DTZ, 1 by WDL, 0 when the
// tables cannot rank them. Not thread-safe: the main thread calls it once
// per search, before the helpers start.
int syzygy_rank_root(const Position *p, const Move *moves, int n, int repeated, int *rank, int *dtz);
// The least rank of a win (the rest are draws, or losses when negative):
// with the fifty-move rule a win must come in time.
static inline int syzygy_win_rank() { return syzygy_rule50 ? 900 : 1; }
