// deep/params.h: private to deep/. Every margin, depth limit and scale of the
// search with the table, named, in one place. Scores are in centipawns.
#pragma once

// ---- the numbers games can tune -------------------------------------------------------------
// Listed with their ranges in deep/params.def: constants here, variables set
// by UCI options in the tuning build (VEMO_SPSA, `make spsa`).
#if VEMO_SPSA
#define PARAM(name, value, min, max, step) extern int name;
#include "deep/params.def"
#undef PARAM
#else
enum {
#define PARAM(name, value, min, max, step) name = value,
#include "deep/params.def"
#undef PARAM
};
#endif

// ---- exchange values (see.cpp) -----------------------------------------------------------------
// The king's is above any exchange's sum: not a number to tune.
enum { SEE_KING = 20000 };

// ---- move order (root.cpp) -----------------------------------------------------------------------
enum {
    ROOT_TABLE_MOVE = 1 << 20,  // the root's order: the table's move above every capture,
    ROOT_CAPTURE = 1000,        // captures by victim above the quiet moves (scored 0)
};

// ---- weaker levels (level.cpp) ---------------------------------------------------------------
enum {
    // measured against stockfish's levels at 10 s + 0.1 s
    LEVEL_ANCHOR_ELO = 1800,      // the level whose nodes are given: the others double or halve them
    LEVEL_ANCHOR_NODES = 10095,   // its nodes
    LEVEL_ELO_PER_HALVING = 105,  // Elo lost with each halving of the nodes
    LEVEL_MIN_NODES = 64,
    LEVEL_HARD_FACTOR = 4,       // a level's search stops within this many times its nodes
    LEVEL_HARD_MIN = 20000,      // but not before these: its first iteration must end
    LEVEL_CANDIDATES = 4,        // root lines a level chooses among
    LEVEL_ONE_LINE_MARGIN = 20,  // a level with a smaller margin searches and plays the best line alone
    LEVEL_MARGIN_DIVISOR = 10,   // margin = (max - elo) / divisor centipawns
};

// ---- threads and the clock -----------------------------------------------------------------
enum {
    TIME_STABLE_ITERATIONS = 6,  // the soft limit shrinks over this many iterations with the same best move
    TIME_MATE_SLACK = 2,         // a mate in n plies is taken as proven from depth n + slack
    TIME_PERIOD_END = 4,         // with this many moves to go or fewer the soft limit is never shrunk
    POLL_INTERVAL = 1024,        // most nodes of a thread between checks (the main thread's: of the clock)
    REPORT_INTERVAL = 262144,    // nodes of the main thread between progress reports
};
// A level's line within the margin is drawn with weight exp(-slope * shortfall / (margin + 1)).
static const double LEVEL_WEIGHT_SLOPE = 3.0;
