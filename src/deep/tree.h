// deep/tree.h: private to deep/. The record each searching thread owns (its
// board, stacks, killers, histories, line and node count), the move picker,
// the exchange evaluation and the node functions.
#pragma once
#include <atomic>
#include "deep/deep.h"
#include "deep/params.h"
#include "eval/eval.h"
#include "nnue/nnue.h"

// ---- squares and pieces as the history tables index them ------------------------------------
// A mailbox square 21..98 as 0..63 (a8 = 0, h1 = 63), looked up: the
// history tables ask for it several times per move scored.
struct Square64 {
    unsigned char of[120];
};
static constexpr Square64 make_square64()
{
    Square64 t{};
    for (int s = 21; s <= 98; s++)
        if (s % 10 >= 1 && s % 10 <= 8) t.of[s] = (unsigned char)((s / 10 - 2) * 8 + (s % 10 - 1));
    return t;
}
inline constexpr Square64 square64 = make_square64();
static inline int sq64(int s) { return square64.of[s]; }
// A piece code -6..6 and a target square as one index of the continuation tables.
static inline int piece_to(int code, int to) { return (code + 6) * 64 + sq64(to); }
enum { PIECE_TO = 13 * 64 };

static inline bool is_promotion(int kind) { return is_promotion_kind(kind); }
static inline bool is_queen_promotion(int kind) { return kind == KIND_WHITE_QUEEN || kind == KIND_BLACK_QUEEN; }
// The moves the capture stage lists: captures, en passant, queen promotions.
static inline bool is_tactical(const Move &m) { return m.captured != 0 || is_queen_promotion(m.kind); }

// ---- a line of moves and its score --------------------------------------------------------------
// The best line below a node (the score unused), a helper's last completed
// iteration, one of several best root lines (MultiPV).
struct Line {
    Move moves[MAX_PLY + 1];
    int length;
    int score;
};

// ---- one ply of a thread's search ---------------------------------------------------------------
struct Frame {
    Move move;        // the move that led to the next ply; from 0 for a pass
    int moved;        // piece_to of that move, -1 for a pass or none
    int static_eval;  // the node's corrected static evaluation; -MATE in check
    Move excluded;    // the move a singular test leaves out; from 0 for none
    int double_ext;   // double extensions on the way here
};
enum { EVAL_NONE = -MATE - 1 };  // static_eval of a node in check

// ---- the move picker (picker.cpp) -----------------------------------------------------------------
enum {
    STAGE_TABLE,
    STAGE_CAPTURES_MAKE,
    STAGE_CAPTURES,
    STAGE_KILLER1,
    STAGE_KILLER2,
    STAGE_COUNTER,
    STAGE_QUIETS_MAKE,
    STAGE_QUIETS,
    STAGE_BAD_CAPTURES,
    STAGE_EVASIONS_MAKE,
    STAGE_EVASIONS,
    STAGE_QS_CAPTURES_MAKE,
    STAGE_QS_CAPTURES,
    STAGE_DONE,
};
struct ThreadRecord;
struct Picker {
    ThreadRecord *t;
    int ply;
    int stage;
    int in_check;
    int qs;                          // quiescence: winning and even captures only, unless in check
    Move table_move;                 // from 0 when none or not legal here
    Move killer1, killer2, counter;  // from 0 when none
    Move *caps;                      // the captures of the ply, and their scores
    int *cap_score;
    int cap_n, cap_next;
    int bad[256];  // indices of captures the exchange test put last
    int bad_n, bad_next;
    Move *quiets;  // the quiet moves (or, in check, every reply) and their scores
    int *quiet_score;
    int quiet_n, quiet_next;
    int skip_quiets;  // set by the node once late quiet moves are pruned
    uint64_t key;     // the node's table key
    // quiescence out of check: a capture (not a promotion) whose victim is
    // worth at most this is not returned, as the node would skip it
    int futile;
};

// ---- a thread's record ------------------------------------------------------------------------------
struct ThreadRecord {
    Position pos;            // this thread's board
    int index;               // 0 for the main thread; -1 for a lone search (lone.cpp)
    std::atomic<int> *stop;  // the flag the search unwinds on: deep_stop, or a lone search's own
    std::atomic<uint64_t> nodes;
    std::atomic<uint64_t> tb_hits;  // tablebase probes that answered
    int tb_pieces;                  // this search probes the tables up to this many pieces; 0: not at all
    // by ply, a principal node's bounds from the tables (set at its start)
    int tb_floor[MAX_PLY + 1], tb_ceiling[MAX_PLY + 1];
    std::atomic<int> completed;  // depth of the last iteration completed
    int sel_depth;
    int poll_countdown;         // nodes to the next check of the node limit (the main thread's: and the clock)
    int poll_step;              // nodes from the last check to the next
    uint64_t node_cap;          // a lone search: the nodes at which it stops
    std::atomic<int> own_stop;  // a lone search's stop
    int report_countdown;       // main thread: nodes to the next progress report
    int checks_by_move;         // the root's side not to move is safe: checks after a move are read from the move
    int root_depth;
    // the root
    Move root_moves[256];
    int root_count;
    Line done;                // a helper's last completed iteration
    Line lines[MULTIPV_MAX];  // the lines of several best moves (MultiPV), by rank; line 0 is the best
    Line pv[MAX_PLY + 1];     // pv[r]: the best line below the node at ply r, its moves from index r on
    // move ordering
    Frame frame[MAX_PLY + 4];  // frame[ply + 2]: two frames before the root stay empty
    Move killers[MAX_PLY + 1][2];
    Move counter[13][120];                     // by the previous move's piece and target
    int16_t history[2][64][64];                // [white to move][from][to]
    int16_t capture_history[13][64][7];        // [mover][to][victim kind]
    int16_t continuation[PIECE_TO][PIECE_TO];  // [previous piece_to][this piece_to]
    PawnTable pawns;                           // the evaluation's pawn table and score cache
    NetStack accumulators;                     // the net's, by ply beside the frames (while net_on)
    bool net_on;                               // this search evaluates with the net (see start_record)
    MoveList captures[MAX_PLY];                // the picker's lists by ply
    int capture_scores[MAX_PLY][256];
    MoveList quiets[MAX_PLY];
    int quiet_scores[MAX_PLY][256];
};

// ---- table.cpp: the table of a lone search, its own -------------------------------------------
struct OwnTable {
    void *slots;
    uint64_t buckets;
    uint8_t generation;  // counts its searches, as table_generation counts the shared table's
};
int own_table_make(OwnTable *o, int mb);  // 1 on success; empty
void own_table_free(OwnTable *o);
void own_table_clear(OwnTable *o);         // every entry empty, generation 0
void own_table_attach(const OwnTable *o);  // this thread's searches use it
void table_attach_shared();                // this thread's searches use the shared table

// m raised alpha at ply r: it and the child's line become the node's line.
static inline void line_raise(ThreadRecord *t, int r, const Move &m)
{
    Line *row = &t->pv[r];
    const Line *child = row + 1;
    row->moves[r] = m;
    const int n = child->length;
    for (int j = r + 1; j < n; j++) row->moves[j] = child->moves[j];
    row->length = n > r + 1 ? n : r + 1;
}

// The child's table bucket and its word of the score cache, loading while
// the move is tested, made and the child begins.
static inline void prefetch_child(ThreadRecord *t, uint64_t key, const Move &m)
{
    const uint64_t d = table_prefetch_child(&t->pos, key, m);
    if (d != 0) eval_prefetch(&t->pawns, t->pos.hash_key ^ d);
}

// The net's inputs after a move or a pass to the current ply; the
// accumulator itself waits until the node evaluates.
static inline void net_after_move(ThreadRecord *t)
{
    if (t->net_on) net_stack_move(&t->accumulators, ply, &t->pos);
}
static inline void net_after_pass(ThreadRecord *t)
{
    if (t->net_on) net_stack_pass(&t->accumulators, ply);
}

// ---- history.cpp ----------------------------------------------------------------------------------
// Gravity update: an entry moves toward +-HISTORY_LIMIT by bonus and decays by its size.
static inline void history_add(int16_t *h, int bonus)
{
    const int b = bonus > HISTORY_LIMIT ? HISTORY_LIMIT : bonus < -HISTORY_LIMIT ? -HISTORY_LIMIT : bonus;
    *h = (int16_t)(*h + b - *h * (b < 0 ? -b : b) / HISTORY_LIMIT);
}
static inline int history_bonus(int depth)
{
    const int b = HISTORY_BONUS_SCALE * depth - HISTORY_BONUS_OFFSET;
    return b > HISTORY_BONUS_CAP ? HISTORY_BONUS_CAP : b < 0 ? 0 : b;
}
// The continuation entries of a quiet move at the node of frame f: one and two plies back.
int quiet_score(const ThreadRecord *t, const Frame *f, const Move &m, int code);
void update_quiet_histories(ThreadRecord *t, Frame *f, const Move &best, int code, const Move *quiets,
                            const int *codes, int n, int depth);
void update_capture_histories(ThreadRecord *t, const Move &best, int best_code, const Move *captures,
                              const int *codes, int n, int depth);
void clear_histories(ThreadRecord *t);
void age_histories(ThreadRecord *t);

// ---- see.cpp ----------------------------------------------------------------------------------------
// The exchange on m's target square, as the side to move sees it, is at least threshold.
bool see_at_least(const Position *p, const Move &m, int threshold);
int see_value(int code);        // exchange value of a piece code
void refill_exchange_values();  // the tuning build: the values again from their options
// Quiescence out of check: a capture that cannot lift the score to alpha,
// futile = alpha - stand pat - QS_DELTA.
static inline bool qs_futile(const Move &m, int futile)
{
    return !is_promotion(m.kind) && see_value(m.captured) <= futile;
}

// ---- node.cpp: the check guess of the pruning -----------------------------------------------------
// Before the move is made: false only when the ordinary move m surely gives
// no check (no direct attack on the enemy king from its target, and its
// square on no line through that king); pruning spares every other move.
// The lines and jumps are movegen's, the ones gives_check reads after the move.
static inline bool may_give_check(const Position *p, const Move &m)
{
    if (m.kind != KIND_NORMAL) return true;
    const int K = p->color == 1 ? p->bking : p->wking, from = m.from, to = m.to;
    if (direction[from * 99 + K]) return true;  // it may open a line to the king
    const int code = p->squares[from], kind = code < 0 ? -code : code, d = K - to;
    switch (kind) {
    case PAWN: return d == -10 * p->color + 1 || d == -10 * p->color - 1;
    case KNIGHT: return knight_jump(d);
    case KING: return false;
    default:
        // a slider reaches the king along one of its lines, its own square lifted
        if (!(line_kind[to * 99 + K] & line_tables.of_kind[kind])) return false;
        return clear_to_lifted(p->squares, to, K, ray_step[to * 99 + K], from);
    }
}

// ---- picker.cpp -------------------------------------------------------------------------------------
// key: the node's table key, for the children's prefetches
void picker_init(Picker *k, ThreadRecord *t, uint64_t key, const Move &table_move, int in_check, int ply);
void picker_init_qs(Picker *k, ThreadRecord *t, uint64_t key, const Move &table_move, int in_check, int ply);
// The next move to try (legal), or false when none is left.
bool picker_next(Picker *k, Move *out);

// ---- threads.cpp: the pool of threads and their records ---------------------------------------------
ThreadRecord *thread_record(int i);  // record i (0: the main thread's), once pool_ensure made it
int pool_ensure();                   // records and helpers for deep_threads threads; their number
// Wakes the helpers on the root p with the game as it stands, each to search
// up to last_depth (or, with mate_plies above 0, to a mate in that many
// plies) on its own until deep_stop.
void pool_start(const Position *p, int last_depth, int mate_plies);
void pool_finish();        // waits until every helper has stopped
uint64_t total_nodes();    // the nodes of every thread of this search
uint64_t total_tb_hits();  // and their tablebase probes that answered

// ---- iteration.cpp: a thread's deepening -------------------------------------------------------------
// The record set for a search from p: board, counts, frames, aged histories, root moves.
void start_record(ThreadRecord *t, const Position *p);
// A helper's whole search of game (stack: the game's undo stack) up to
// last_depth, or until it proves the mate of "go mate" (mate_plies above 0).
void helper_search(ThreadRecord *t, const Position *game, const StackEntry *stack, int last_depth, int mate_plies);
// Whether v proves the mate that "go mate" asks for (mate_plies above 0).
static inline bool mate_proven(int v, int mate_plies)
{
    return mate_plies > 0 && v > MATE_BOUND && MATE - v <= mate_plies;
}

// ---- time.cpp: the limits of one search -----------------------------------------------------------------
// The node limit of this search from the front end's limits and, at a weaker
// level (elo above 0), the level's own cap: set before the helpers wake.
void limits_start(int elo);
bool node_limit_reached(uint64_t nodes);             // this search's node limit, 0: none
void plan_poll(ThreadRecord *t, uint64_t searched);  // the nodes to t's next check
// After a completed iteration of depth d with score v (the one before:
// previous; `stable` iterations with the same best move): whether to answer now.
bool soft_limit_reached(const ThreadRecord *t, int d, int v, int previous, int stable);
// A ponder search that reached its soft limit (counted from the "go ponder")
// while it pondered: "ponderhit" ends it at once, with the search already done.
extern bool stop_on_ponderhit;

// ---- node.cpp ----------------------------------------------------------------------------------------
extern std::atomic<int> deep_stop;  // 1 once every thread must unwind
int search_node(ThreadRecord *t, int alpha, int beta, int depth, int cut_node, int in_check);
int quiesce(ThreadRecord *t, int alpha, int beta, int in_check);
void node_counts_poll(ThreadRecord *t);  // the node limit; the main thread's: the clock, the input, the reports
static inline bool stopped(const ThreadRecord *t) { return t->stop->load(std::memory_order_relaxed) != 0; }
void build_reductions();

// ---- tablebase.cpp --------------------------------------------------------------------------------
// Pieces (kings included) up to which the shared search probes the tables;
// 0: it does not. Set by the main thread's root before the helpers start,
// which copy it to their records (tb_pieces); a lone search never probes.
extern int tb_cardinality;
enum { TB_DEPTH_BONUS = 6 };  // a probe's table entry counts as this much deeper: no search beats it
// The root moves that keep the tables' best result, in their order, and the
// record's tb_pieces; the main thread ranks them, the helpers keep the same
// ones. Returns how many.
int tb_root_filter(ThreadRecord *t, Move *moves, int n);
int tb_root_score(int v);  // the score to report: the tables' result unless the search found a mate
// A node where the tables answer: `cut` when their bound cuts off, with the
// node's value (stored in the table under `key`); at a principal node a
// bound that does not cut off limits its value instead (the record's
// tb_floor and tb_ceiling at the ply; floor: alpha is raised to it).
struct TbAnswer {
    bool cut;
    int value, floor;
};
TbAnswer tb_node(ThreadRecord *t, int depth, int alpha, int beta, uint64_t key, bool pv_node);

// ---- level.cpp ----------------------------------------------------------------------------------------
int level_choice(const ThreadRecord *t, int lines, int elo);

// ---- root.cpp -----------------------------------------------------------------------------------------
// One iteration of depth d with aspiration around `previous`; the root's line in t->pv[0].
// first: the root moves before it are the earlier lines' and are left out.
int root_iteration(ThreadRecord *t, int d, int previous, int first);
void root_prepare(ThreadRecord *t);  // the root moves, legal, filtered and ordered
