// deep/node.cpp: the nodes of the search with the table: a fail-soft
// principal-variation search with table cut-offs, reverse futility, a null
// move, singular extension of the table's move, pruning and
// reductions of late moves, and a quiescence search of captures that do not
// lose material. Every thread runs them on its own record.
#include <math.h>
#include "deep/tree.h"
#include "eval/eval.h"

std::atomic<int> deep_stop{0};

static unsigned char reduction[64][64];

void build_reductions()
{
    for (int d = 1; d < 64; d++)
        for (int m = 1; m < 64; m++)
            reduction[d][m] = (unsigned char)(LMR_BASE_X100 / 100.0 +
                                              log((double)d) * log((double)m) / (LMR_DIVISOR_X100 / 100.0));
}

static inline void count_node(ThreadRecord *t)
{
    t->nodes.store(t->nodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// The main thread looks at the clock and the input now and then, every
// thread at the node limit; a stop either finds reaches every thread through
// deep_stop (a lone search: through its own flag).
static inline void poll(ThreadRecord *t)
{
    if (--t->poll_countdown > 0) return;
    node_counts_poll(t);
}

// The table's search has an evaluation of its own, a function of the board
// alone: the net's (EvalFile) or the tapered one.
static inline int evaluate(ThreadRecord *t)
{
    if (t->net_on) return net_evaluate(&t->pos, net_stack_get(&t->accumulators, ply, &t->pos));
    return eval_tapered(&t->pos, &t->pawns);
}

// The side to move still has a piece besides pawns and king: without one a
// pass can be the best move (zugzwang) and pruning by it would lie.
static inline bool has_pieces(const Position *p)
{
    const int *c = p->piece_count;
    return p->color == 1 ? (c[7] | c[8] | c[9] | c[10]) != 0 : (c[3] | c[2] | c[1] | c[0]) != 0;
}

// A rook or queen, or two minor pieces: with a lone minor piece zugzwang is
// common enough (a bishop that must leave its post) that a pass proves nothing.
static inline bool may_pass(const Position *p)
{
    const int *c = p->piece_count;
    return p->color == 1 ? (c[9] | c[10]) != 0 || c[7] + c[8] >= 2 : (c[1] | c[0]) != 0 || c[3] + c[2] >= 2;
}

static inline int child_in_check(ThreadRecord *t, const Move &m)
{
    return (t->checks_by_move ? gives_check(&t->pos, &m) : imschach(&t->pos)) ? 1 : 0;
}

// A pass, played on the undo stack like a move so that the keys below it and
// the draw test stay consistent.
struct NullUndo {
    uint64_t key;
    int ep_field, fifty;
};

static inline void make_null(Position *p, NullUndo *u)
{
    u->key = p->hash_key;
    u->ep_field = p->ep_field;
    u->fifty = p->fifty;
    uint64_t h = p->hash_key ^ hash_side;
    if (p->ep_field) h ^= ephashkey[p->ep_field];
    p->ep_field = 0;
    p->fifty = 0;
    p->color = -p->color;
    p->hash_key = h;
    const int n = ++p->stack_ply;
    movestack[n].hash_key = h;
    key_filter_push(n);
    ply++;
}

static inline void unmake_null(Position *p, const NullUndo *u)
{
    key_filter_pop(p->stack_ply);
    p->stack_ply--;
    ply--;
    p->color = -p->color;
    p->hash_key = u->key;
    p->ep_field = u->ep_field;
    p->fifty = u->fifty;
}

// A searched move's score against the node's best and alpha: true when it
// cuts off; a move that raises alpha becomes the node's move and line.
static inline bool improve(ThreadRecord *t, const Move &m, int v, bool pv_node, int beta, int *best, int *alpha,
                           Move *best_move)
{
    if (v <= *best) return false;
    *best = v;
    if (v <= *alpha) return false;
    *best_move = m;
    if (pv_node) line_raise(t, ply, m);
    if (v >= beta) return true;
    *alpha = v;
    return false;
}

static inline bool bound_allows(int bound, int score, int alpha, int beta)
{
    return bound == BOUND_EXACT || (bound == BOUND_LOWER && score >= beta) ||
           (bound == BOUND_UPPER && score <= alpha);
}

// What every node does first: its line starts, the clock, a stop, the draw
// test, the deepest ply; true with *v the node's value when it ends there.
static inline bool node_ends(ThreadRecord *t, int in_check, int *v)
{
    t->pv[ply].length = ply;
    poll(t);
    *v = 0;
    if (stopped(t) || draw_at_node(&t->pos)) return true;
    if (ply > t->sel_depth) t->sel_depth = ply;
    if (ply < MAX_PLY - 1) return false;
    *v = in_check ? 0 : evaluate(t);
    return true;
}

static inline int clamp_int(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

int quiesce(ThreadRecord *t, int alpha, int beta, int in_check)
{
    Position *p = &t->pos;
    int early;
    if (node_ends(t, in_check, &early)) return early;

    const bool pv_node = beta - alpha > 1;
    const uint64_t key = table_key(p);
    TableHit h;
    const bool hit = table_probe(key, ply, &h) != 0;
    if (!pv_node && hit && bound_allows(h.bound, h.score, alpha, beta)) return h.score;

    int best, stand = 0;
    const int old_alpha = alpha;
    if (in_check) {
        best = -MATE;
    } else {
        stand = evaluate(t);
        if (hit && bound_allows(h.bound, h.score, stand, stand)) stand = h.score;
        if (stand >= beta) return stand;
        if (stand > alpha) alpha = stand;
        best = stand;
    }

    Picker k;
    picker_init_qs(&k, t, key,
                   Move{(int16_t)(hit ? h.from : 0), (int16_t)(hit ? h.to : 0), 0, 0, (int16_t)(hit ? h.kind : 0)},
                   in_check, ply);
    Move m, best_move = MOVE_NONE;
    int moves = 0;
    for (;;) {
        // the picker passes over the captures the test below would skip,
        // before it spends an exchange estimate on them
        k.futile = alpha - stand - QS_DELTA;
        if (!picker_next(&k, &m)) break;
        moves++;
        // a capture that cannot lift the score near alpha
        if (!in_check && qs_futile(m, k.futile)) continue;
        prefetch_child(t, key, m);
        domove_inline(m, p);
        net_after_move(t);
        count_node(t);
        const int v = -quiesce(t, -beta, -alpha, child_in_check(t, m));
        undomove_inline(p);
        if (stopped(t)) return 0;
        if (improve(t, m, v, pv_node, beta, &best, &alpha, &best_move)) break;
    }
    if (in_check && moves == 0) return ply - MATE;
    const int bound = best >= beta ? BOUND_LOWER : best > old_alpha ? BOUND_EXACT : BOUND_UPPER;
    table_store(key, best, 0, bound, best_move, ply);
    return best;
}

// What a node knows of itself once its table entry and its evaluation are
// read; its steps take it and the node's window from here.
struct Node {
    int alpha, beta, depth, cut_node, in_check;
    bool pv_node, improving, hit;
    int eval;  // the static evaluation, or the table's score where its bound is closer to the truth
    TableHit h;
    Move table_move, excluded;
    uint64_t key;
    Frame *f;
};

// ---- step: the table --------------------------------------------------------------------------
// The node's entry and its move; true when the entry's bound settles the node
// at this depth.
static inline bool table_cut(Node *n)
{
    TableHit &h = n->h;
    n->hit = n->excluded.from == 0 && table_probe(n->key, ply, &h);
    n->table_move = Move{(int16_t)(n->hit ? h.from : 0), (int16_t)(n->hit ? h.to : 0), 0, 0,
                         (int16_t)(n->hit ? h.kind : 0)};
    return !n->pv_node && n->hit && h.depth >= n->depth && bound_allows(h.bound, h.score, n->alpha, n->beta);
}

// ---- step: the endgame tables --------------------------------------------------------------------
// A bound from the tables that cuts off ends the node; at a principal node
// one that does not still bounds its value (the record's tb_floor and
// tb_ceiling at the ply, set here for every principal node).
static inline bool tablebase_cut(ThreadRecord *t, Node *n, int *v)
{
    if (n->pv_node) {
        t->tb_floor[ply] = -MATE;
        t->tb_ceiling[ply] = MATE;
    }
    if (t->tb_pieces == 0 || n->excluded.from != 0) return false;
    const TbAnswer a = tb_node(t, n->depth, n->alpha, n->beta, n->key, n->pv_node);
    if (a.cut) {
        *v = a.value;
        return true;
    }
    if (a.floor > n->alpha) n->alpha = a.floor;
    return false;
}

// ---- step: the static evaluation ----------------------------------------------------------------
// The evaluation (kept in the frame; a singular test reuses its node's), and
// whether it improved on the side's evaluation two plies back.
static inline void evaluate_node(ThreadRecord *t, Node *n)
{
    Frame *f = n->f;
    if (n->in_check) {
        n->eval = f->static_eval = EVAL_NONE;
    } else if (n->excluded.from != 0) {
        n->eval = f->static_eval;
    } else {
        n->eval = f->static_eval = evaluate(t);
        if (n->hit && bound_allows(n->h.bound, n->h.score, n->eval, n->eval)) n->eval = n->h.score;
    }
    n->improving = !n->in_check && f[-2].static_eval != EVAL_NONE && f->static_eval > f[-2].static_eval;
}

// ---- step: pruning before the moves ---------------------------------------------------------------
// Far above beta near the leaves: the opponent will not allow it.
static inline bool reverse_futility(const Node *n)
{
    return n->depth <= RFP_DEPTH && n->eval - RFP_MARGIN * (n->depth - n->improving) >= n->beta;
}

// A pass that still fails high: the position is good enough to stop here.
// True with *v the node's value when it does (or when a stop came).
static inline bool null_move_cut(ThreadRecord *t, const Node *n, int *v)
{
    Position *p = &t->pos;
    Frame *f = n->f;
    const int depth = n->depth, beta = n->beta;
    if (depth < NULL_MIN_DEPTH || n->eval < beta || f->static_eval < beta || f[-1].moved < 0 || !may_pass(p))
        return false;
    const int over = (n->eval - beta) / NULL_EVAL_DIVISOR;
    const int r = NULL_BASE_R + depth / NULL_DEPTH_DIVISOR + (over < NULL_EVAL_CAP ? over : NULL_EVAL_CAP);
    NullUndo u;
    f->move = MOVE_NONE;
    f->moved = -1;
    make_null(p, &u);
    net_after_pass(t);
    const int s = -search_node(t, -beta, -beta + 1, depth - r, !n->cut_node, 0);
    unmake_null(p, &u);
    const bool stop = stopped(t);
    *v = stop ? 0 : s > MATE_BOUND ? beta : s;
    return stop || s >= beta;
}

// Reverse futility and the null move, at nodes off the principal line out of
// check and away from mate scores; true with *v the node's value when one cuts.
static inline bool prune_before_moves(ThreadRecord *t, const Node *n, int *v)
{
    if (n->pv_node || n->in_check || n->excluded.from != 0 || n->beta <= -MATE_BOUND || n->beta >= MATE_BOUND)
        return false;
    if (reverse_futility(n)) {
        *v = n->eval;
        return true;
    }
    return null_move_cut(t, n, v);
}

static inline int reduction_at(int depth, int moves)
{
    return reduction[depth < 63 ? depth : 63][moves < 63 ? moves : 63];
}

// ---- step: pruning of one move ----------------------------------------------------------------------
// Late, hopeless and losing moves near the leaves, once a line is known to
// hold; never the table's move nor one that may give check, which may be the
// point. True when m is passed over (late quiet moves: the rest of them too).
static inline bool prune_move(ThreadRecord *t, const Node *n, Picker *k, const Move &m, bool quiet, int moves, int best)
{
    const Position *p = &t->pos;
    const int depth = n->depth;
    if (n->in_check || best <= -MATE_BOUND || !has_pieces(p) || move_equal(m, n->table_move)) return false;
    if (!quiet) return depth <= SEE_PRUNE_DEPTH && !see_at_least(p, m, -SEE_CAPTURE_MARGIN * depth);
    if (may_give_check(p, m)) return false;
    const int r = reduction_at(depth, moves);
    const int lmr_depth = depth - 1 - r > 0 ? depth - 1 - r : 0;
    // late-move pruning: (base + depth^2) / (2 - improving), without a division by a variable
    if (depth <= LMP_DEPTH && moves >= (n->improving ? LMP_BASE + depth * depth : (LMP_BASE + depth * depth) / 2)) {
        if (!n->pv_node) k->skip_quiets = 1;
        return true;
    }
    // futility
    if (lmr_depth <= FUTILITY_DEPTH && n->f->static_eval + FUTILITY_BASE + FUTILITY_PER_DEPTH * lmr_depth <= n->alpha)
        return true;
    // the exchange
    return lmr_depth <= SEE_PRUNE_DEPTH && !see_at_least(p, m, -SEE_QUIET_MARGIN * lmr_depth);
}

// ---- step: the singular extension ---------------------------------------------------------------------
// The table's move, deep enough and with a lower bound not far shallower than
// the node, is tested against every other move.
static inline bool singular_candidate(const ThreadRecord *t, const Node *n, const Move &m)
{
    const TableHit &h = n->h;
    return ply < 2 * t->root_depth && n->depth >= SINGULAR_DEPTH && move_equal(m, n->table_move) && n->hit &&
           (h.bound & BOUND_LOWER) && h.depth >= n->depth - SINGULAR_TABLE_SLACK && h.score > -MATE_BOUND &&
           h.score < MATE_BOUND;
}

// The table's move, when every other move falls well short of it, is worth a
// ply more (two off the principal line, when far short), and one less when
// the others only fall short of the table's score and it beats beta anyway.
// True with *v the node's value when the node ends (several moves beat beta,
// or a stop).
static inline bool singular_extension(ThreadRecord *t, const Node *n, const Move &m, int *ext, int *v)
{
    Frame *f = n->f;
    const int s_beta = n->h.score - SINGULAR_MARGIN * n->depth;
    f->excluded = m;
    const int s = search_node(t, s_beta - 1, s_beta, (n->depth - 1) / 2, n->cut_node, n->in_check);
    f->excluded = MOVE_NONE;
    *v = 0;
    if (stopped(t)) return true;
    if (s < s_beta) {
        *ext = !n->pv_node && s < s_beta - SINGULAR_DOUBLE_MARGIN && f->double_ext < DOUBLE_EXT_MAX ? 2 : 1;
    } else if (s_beta >= n->beta) {
        *v = s_beta;  // several moves beat beta: this node will
        return true;
    } else if (n->h.score >= n->beta) {
        *ext = -1;
    }
    return false;
}

// ---- step: the reduction ------------------------------------------------------------------------------
// How many plies less a late move is searched with the null window: more off
// the principal line, at expected cut nodes and without improvement, less for
// checks, killers, the counter move and a good history; captures half as much.
static inline int late_move_reduction(const Node *n, const Picker *k, const Move &m, bool quiet, int check,
                                      int history, int moves)
{
    int r = reduction_at(n->depth, moves);
    if (!quiet) return r / 2 + (n->cut_node ? 1 : 0);
    r += !n->pv_node + (n->cut_node ? 1 : 0) + !n->improving - (check ? 1 : 0);
    if (move_equal(m, k->killer1) || move_equal(m, k->killer2) || move_equal(m, k->counter)) r--;
    return r - history / LMR_HISTORY_DIVISOR;
}

// The child's value, made: late moves reduced first with the null window, the
// rest with the null window, and the principal line's moves (the first, and
// any that lands inside the window) again with the full one.
static inline int search_child(ThreadRecord *t, const Node *n, const Picker *k, const Move &m, bool quiet,
                               int check, int history, int moves, int new_depth)
{
    const int alpha = n->alpha, beta = n->beta;
    int v;
    if (n->depth >= LMR_MIN_DEPTH && moves > 1 + (n->pv_node ? 1 : 0)) {
        const int r = late_move_reduction(n, k, m, quiet, check, history, moves);
        const int d = clamp_int(new_depth - r, 1, new_depth);
        v = -search_node(t, -alpha - 1, -alpha, d, 1, check);
        if (v > alpha && d < new_depth) v = -search_node(t, -alpha - 1, -alpha, new_depth, !n->cut_node, check);
    } else if (!n->pv_node || moves > 1) {
        v = -search_node(t, -alpha - 1, -alpha, new_depth, !n->cut_node, check);
    } else {
        v = alpha + 1;  // the first move of a principal node: searched with the full window below
    }
    if (n->pv_node && (moves == 1 || (v > alpha && v < beta)))
        v = -search_node(t, -beta, -alpha, new_depth, 0, check);
    return v;
}

// ---- step: what a cut teaches ---------------------------------------------------------------------------
// The moves searched before the best one, for the histories.
struct Tried {
    Move quiets[64], captures[32];
    int quiet_codes[64], capture_codes[32], quiet_n, capture_n;
};

static inline void note_tried(Tried *s, const Move &m, bool quiet, int code)
{
    if (quiet && s->quiet_n < 64) {
        s->quiet_codes[s->quiet_n] = code;
        s->quiets[s->quiet_n++] = m;
    } else if (!quiet && s->capture_n < 32) {
        s->capture_codes[s->capture_n] = code;
        s->captures[s->capture_n++] = m;
    }
}

// A quiet best move becomes a killer and the counter to the last move; the
// histories reward it and punish the moves tried before it.
static inline void learn_from_cut(ThreadRecord *t, const Node *n, const Move &best_move, const Tried *s)
{
    Frame *f = n->f;
    const int code = t->pos.squares[best_move.from];
    if (!is_tactical(best_move)) {
        if (!move_equal(t->killers[ply][0], best_move)) {
            t->killers[ply][1] = t->killers[ply][0];
            t->killers[ply][0] = best_move;
        }
        if (f[-1].moved >= 0) t->counter[f[-1].moved / 64][f[-1].move.to] = best_move;
        update_quiet_histories(t, f, best_move, code, s->quiets, s->quiet_codes, s->quiet_n, n->depth);
    }
    update_capture_histories(t, best_move, code, s->captures, s->capture_codes, s->capture_n, n->depth);
}

int search_node(ThreadRecord *t, int alpha, int beta, int depth, int cut_node, int in_check)
{
    if (depth <= 0) return quiesce(t, alpha, beta, in_check);
    Position *p = &t->pos;
    int v;
    if (node_ends(t, in_check, &v)) return v;

    // no line from here can be better than a mate at the next ply
    if (alpha < ply - MATE) alpha = ply - MATE;
    if (beta > MATE - ply - 1) beta = MATE - ply - 1;
    if (alpha >= beta) return alpha;

    Node n;
    n.alpha = alpha;
    n.beta = beta;
    n.depth = depth;
    n.cut_node = cut_node;
    n.in_check = in_check;
    n.pv_node = beta - alpha > 1;
    n.f = &t->frame[ply + 2];
    n.excluded = n.f->excluded;
    n.key = table_key(p);
    // the table, the evaluation, pruning before the moves
    if (table_cut(&n)) return n.h.score;
    if (tablebase_cut(t, &n, &v)) return v;
    evaluate_node(t, &n);
    t->killers[ply + 1][0] = t->killers[ply + 1][1] = MOVE_NONE;
    n.f[1].excluded = MOVE_NONE;
    if (prune_before_moves(t, &n, &v)) return v;

    // without a move from the table the order is a guess: search it shallower
    if (n.depth >= IIR_DEPTH && n.table_move.from == 0 && (n.pv_node || cut_node)) n.depth--;

    // the moves
    Picker k;
    picker_init(&k, t, n.key, n.table_move, in_check, ply);
    int best = -MATE, moves = 0;
    Move m, best_move = MOVE_NONE;
    Tried tried;
    tried.quiet_n = tried.capture_n = 0;
    while (picker_next(&k, &m)) {
        if (move_equal(m, n.excluded)) continue;
        moves++;
        const bool quiet = !is_tactical(m);
        const int code = p->squares[m.from];
        const int history = quiet ? quiet_score(t, n.f, m, code) : 0;
        // pruning of this move, the singular extension
        if (prune_move(t, &n, &k, m, quiet, moves, best)) continue;
        int ext = 0;
        if (singular_candidate(t, &n, m) && singular_extension(t, &n, m, &ext, &v)) return v;

        // the child, reduced when it is late; checks extended
        prefetch_child(t, n.key, m);
        n.f->move = m;
        n.f->moved = piece_to(code, m.to);
        n.f[1].double_ext = n.f->double_ext + (ext == 2 ? 1 : 0);
        domove_inline(m, p);
        net_after_move(t);
        const int check = child_in_check(t, m);
        if (check && ext == 0) ext = 1;
        count_node(t);
        v = search_child(t, &n, &k, m, quiet, check, history, moves, n.depth - 1 + ext);
        undomove_inline(p);
        if (stopped(t)) return 0;

        if (improve(t, m, v, n.pv_node, n.beta, &best, &n.alpha, &best_move)) break;
        note_tried(&tried, m, quiet, code);
    }
    if (moves == 0) return n.excluded.from != 0 ? n.alpha : in_check ? ply - MATE : 0;

    // what a cut teaches, and the table
    if (best >= n.beta) learn_from_cut(t, &n, best_move, &tried);
    if (n.pv_node) best = clamp_int(best, t->tb_floor[ply], t->tb_ceiling[ply]);
    if (n.excluded.from == 0) {
        const int bound = best >= n.beta ? BOUND_LOWER : best > alpha ? BOUND_EXACT : BOUND_UPPER;
        table_store(n.key, best, n.depth, bound, best_move, ply);
    }
    return best;
}
