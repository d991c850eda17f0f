// deep/params.h: private to deep/. Every margin, depth limit and scale of the
// search with the table, named, in one place. Scores are in centipawns.
#pragma once

// ---- exchange values (see.cpp and the move picker) ----------------------------------------
enum { SEE_PAWN = 100, SEE_KNIGHT = 320, SEE_BISHOP = 330, SEE_ROOK = 500, SEE_QUEEN = 950, SEE_KING = 20000 };

// ---- move order (picker.cpp, root.cpp) -----------------------------------------------------
enum {
    CAPTURE_VICTIM_SCALE = 16,  // a capture's score: scale * victim value + capture history / divisor
    CAPTURE_HISTORY_DIVISOR = 8,
    ROOT_TABLE_MOVE = 1 << 20,  // the root's order: the table's move above every capture,
    ROOT_CAPTURE = 1000,        // captures by victim above the quiet moves (scored 0)
};

// ---- histories (history.h) ----------------------------------------------------------------
enum {
    HISTORY_LIMIT = 16384,      // every history entry stays within +-this
    HISTORY_BONUS_SCALE = 170,  // bonus per depth: min(scale * depth - offset, cap)
    HISTORY_BONUS_OFFSET = 120,
    HISTORY_BONUS_CAP = 1600,
};

// ---- the node ---------------------------------------------------------------------------------
enum {
    ASPIRATION_FIRST_DEPTH = 4,  // iterations from this depth on start with a window
    ASPIRATION_DELTA = 20,       // its half-width, doubled at every failure
    ASPIRATION_WIDE = 1000,      // past this half-width the window opens fully
    RFP_DEPTH = 8,               // reverse futility: depths up to this
    RFP_MARGIN = 120,            // margin per depth (less one depth when improving)
    NULL_MIN_DEPTH = 3,          // null move: from this depth
    NULL_BASE_R = 3,             // its reduction: base + depth / divisor + min((eval - beta) / 200, 3)
    NULL_DEPTH_DIVISOR = 3,
    NULL_EVAL_DIVISOR = 200,
    NULL_EVAL_CAP = 3,
    IIR_DEPTH = 4,                // without a table move from this depth on: one ply less
    SINGULAR_DEPTH = 8,           // singular extension: from this depth
    SINGULAR_TABLE_SLACK = 3,     // with a table entry at most this much shallower
    SINGULAR_MARGIN = 2,          // the excluded search's beta: table score - margin * depth
    SINGULAR_DOUBLE_MARGIN = 20,  // off the principal line, this far below it: two plies more
    DOUBLE_EXT_MAX = 6,           // but not past this many double extensions on the way
    LMP_DEPTH = 8,                // late-move pruning of quiet moves up to this depth
    LMP_BASE = 3,                 // quiet moves tried before it: (base + depth^2) / (2 - improving)
    FUTILITY_DEPTH = 8,           // futility pruning of quiet moves up to this depth
    FUTILITY_BASE = 90,           // eval + base + per_depth * depth <= alpha
    FUTILITY_PER_DEPTH = 100,
    SEE_QUIET_MARGIN = 60,     // quiet moves losing more than margin * depth are pruned
    SEE_CAPTURE_MARGIN = 100,  // captures losing more than margin * depth are pruned
    SEE_PRUNE_DEPTH = 8,
    LMR_MIN_DEPTH = 3,           // late-move reductions: from this depth
    LMR_HISTORY_DIVISOR = 8192,  // history / divisor plies less reduction
    QS_DELTA = 200,              // quiescence: captures that cannot lift the score near alpha are skipped
};
// The reduction table: base + log(depth) * log(moves) / divisor.
static const double LMR_BASE = 0.75;
static const double LMR_DIVISOR = 2.25;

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
    TIME_NEXT_PERCENT = 55,      // no iteration starts past this share of the moved soft limit
    TIME_DROP_CAP = 120,         // a score drop stretches the limit by up to drop / divisor
    TIME_DROP_DIVISOR = 150,
    TIME_MATE_SLACK = 2,       // a mate in n plies is taken as proven from depth n + slack
    TIME_PERIOD_END = 4,       // with this many moves to go or fewer the soft limit is never shrunk
    POLL_INTERVAL = 1024,      // most nodes of a thread between checks (the main thread's: of the clock)
    REPORT_INTERVAL = 262144,  // nodes of the main thread between progress reports
};
// A level's line within the margin is drawn with weight exp(-slope * shortfall / (margin + 1)).
static const double LEVEL_WEIGHT_SLOPE = 3.0;
// The soft limit's factor by iterations of the same best move (0, 1, ... TIME_STABLE_ITERATIONS).
static const double TIME_STABILITY[TIME_STABLE_ITERATIONS + 1] = {1.9, 1.45, 1.15, 0.95, 0.8, 0.7, 0.6};
