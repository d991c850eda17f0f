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
            reduction[d][m] = (unsigned char)(LMR_BASE + log((double)d) * log((double)m) / LMR_DIVISOR);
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
    if (net_active) return net_evaluate(&t->pos, net_stack_get(&t->accumulators, ply, &t->pos));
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

// Before the move is made: false only when the ordinary move m surely gives
// no check (no direct attack on the enemy king from its target, and its
// square on no line through that king); pruning spares every other move.
static inline bool may_give_check(const Position *p, const Move &m)
{
    if (m.kind != KIND_NORMAL) return true;
    const int K = p->color == 1 ? p->bking : p->wking, from = m.from, to = m.to;
    if (direction[from * 99 + K]) return true;
    const int code = p->squares[from], kind = code < 0 ? -code : code, d = K - to;
    switch (kind) {
    case PAWN: return d == -10 * p->color + 1 || d == -10 * p->color - 1;
    case KNIGHT: return d == 8 || d == -8 || d == 12 || d == -12 || d == 19 || d == -19 || d == 21 || d == -21;
    case KING: return false;
    default: {
        const int lines = kind == BISHOP ? LINE_DIAGONAL
                          : kind == ROOK ? LINE_STRAIGHT
                                         : LINE_DIAGONAL | LINE_STRAIGHT;
        if (!(line_kind[to * 99 + K] & lines)) return false;
        const int step = ray_step[to * 99 + K];
        int x = to + step;
        while (x != K && (p->squares[x] == 0 || x == from)) x += step;
        return x == K;
    }
    }
}

static inline int child_in_check(ThreadRecord *t, const Move &m)
{
    return (t->checks_by_move ? gives_check(&t->pos, &m) : imschach(&t->pos)) ? 1 : 0;
}

static inline void pv_update(ThreadRecord *t, const Move &m)
{
    const int r = ply;
    t->pv[r][r] = m;
    const int n = t->pv_length[r + 1];
    for (int j = r + 1; j < n; j++) t->pv[r][j] = t->pv[r + 1][j];
    t->pv_length[r] = n > r + 1 ? n : r + 1;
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
    if (pv_node) pv_update(t, m);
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
    t->pv_length[ply] = ply;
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
    Move m, best_move = {0, 0, 0, 0, 0};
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

int search_node(ThreadRecord *t, int alpha, int beta, int depth, int cut_node, int in_check)
{
    if (depth <= 0) return quiesce(t, alpha, beta, in_check);
    Position *p = &t->pos;
    const bool pv_node = beta - alpha > 1;
    int early;
    if (node_ends(t, in_check, &early)) return early;

    // no line from here can be better than a mate at the next ply
    if (alpha < ply - MATE) alpha = ply - MATE;
    if (beta > MATE - ply - 1) beta = MATE - ply - 1;
    if (alpha >= beta) return alpha;

    Frame *f = &t->frame[ply + 2];
    const Move excluded = f->excluded;
    const uint64_t key = table_key(p);
    TableHit h;
    const bool hit = excluded.from == 0 && table_probe(key, ply, &h);
    const Move table_move = {(int16_t)(hit ? h.from : 0), (int16_t)(hit ? h.to : 0), 0, 0,
                             (int16_t)(hit ? h.kind : 0)};
    if (!pv_node && hit && h.depth >= depth && bound_allows(h.bound, h.score, alpha, beta)) return h.score;
    if (pv_node) {
        t->tb_floor[ply] = -MATE;
        t->tb_ceiling[ply] = MATE;
    }
    if (t->tb_pieces != 0 && excluded.from == 0) {
        const TbAnswer a = tb_node(t, depth, alpha, beta, key, pv_node);
        if (a.cut) return a.value;
        if (a.floor > alpha) alpha = a.floor;
    }

    // the static evaluation, and the table's score where its bound says it
    // is closer to the truth
    int eval;
    if (in_check) {
        eval = f->static_eval = EVAL_NONE;
    } else if (excluded.from != 0) {
        eval = f->static_eval;
    } else {
        eval = f->static_eval = evaluate(t);
        if (hit && bound_allows(h.bound, h.score, eval, eval)) eval = h.score;
    }
    const bool improving = !in_check && f[-2].static_eval != EVAL_NONE && f->static_eval > f[-2].static_eval;
    t->killers[ply + 1][0] = t->killers[ply + 1][1] = Move{0, 0, 0, 0, 0};
    f[1].excluded = Move{0, 0, 0, 0, 0};

    if (!pv_node && !in_check && excluded.from == 0 && beta > -MATE_BOUND && beta < MATE_BOUND) {
        // far above beta near the leaves: the opponent will not allow it
        if (depth <= RFP_DEPTH && eval - RFP_MARGIN * (depth - improving) >= beta) return eval;

        // a pass that still fails high: the position is good enough to stop here
        if (depth >= NULL_MIN_DEPTH && eval >= beta && f->static_eval >= beta && f[-1].moved >= 0 && may_pass(p)) {
            const int over = (eval - beta) / NULL_EVAL_DIVISOR;
            const int r = NULL_BASE_R + depth / NULL_DEPTH_DIVISOR + (over < NULL_EVAL_CAP ? over : NULL_EVAL_CAP);
            NullUndo u;
            f->move = Move{0, 0, 0, 0, 0};
            f->moved = -1;
            make_null(p, &u);
            net_after_pass(t);
            const int v = -search_node(t, -beta, -beta + 1, depth - r, !cut_node, 0);
            unmake_null(p, &u);
            if (stopped(t)) return 0;
            if (v >= beta) return v > MATE_BOUND ? beta : v;
        }
    }

    // without a move from the table the order is a guess: search it shallower
    if (depth >= IIR_DEPTH && table_move.from == 0 && (pv_node || cut_node)) depth--;

    Picker k;
    picker_init(&k, t, key, table_move, in_check, ply);
    const int old_alpha = alpha;
    int best = -MATE, moves = 0;
    Move m, best_move = {0, 0, 0, 0, 0};
    Move quiets[64], captures[32];
    int quiet_codes[64], capture_codes[32], quiet_n = 0, capture_n = 0;
    while (picker_next(&k, &m)) {
        if (move_equal(m, excluded)) continue;
        moves++;
        const bool quiet = !is_tactical(m);
        const int code = p->squares[m.from];
        const int history = quiet ? quiet_score(t, f, m, code) : 0;

        // late, hopeless and losing moves near the leaves, once a line is known
        // to hold; never one that may give check, which may be the point
        if (!in_check && best > -MATE_BOUND && has_pieces(p) && !move_equal(m, table_move)) {
            const bool quiet_move = quiet && !may_give_check(p, m);
            const int r = reduction[depth < 63 ? depth : 63][moves < 63 ? moves : 63];
            const int lmr_depth = depth - 1 - r > 0 ? depth - 1 - r : 0;
            if (quiet_move) {
                // (base + depth^2) / (2 - improving), without a division by a variable
                if (depth <= LMP_DEPTH &&
                    moves >= (improving ? LMP_BASE + depth * depth : (LMP_BASE + depth * depth) / 2)) {
                    if (!pv_node) k.skip_quiets = 1;
                    continue;
                }
                if (lmr_depth <= FUTILITY_DEPTH &&
                    f->static_eval + FUTILITY_BASE + FUTILITY_PER_DEPTH * lmr_depth <= alpha)
                    continue;
                if (lmr_depth <= SEE_PRUNE_DEPTH && !see_at_least(p, m, -SEE_QUIET_MARGIN * lmr_depth)) continue;
            } else if (!quiet && depth <= SEE_PRUNE_DEPTH && !see_at_least(p, m, -SEE_CAPTURE_MARGIN * depth)) {
                continue;
            }
        }

        // the table's move, when every other move falls well short of it, is worth a ply more
        int ext = 0;
        if (ply < 2 * t->root_depth && depth >= SINGULAR_DEPTH && move_equal(m, table_move) && hit &&
            (h.bound & BOUND_LOWER) && h.depth >= depth - SINGULAR_TABLE_SLACK && h.score > -MATE_BOUND &&
            h.score < MATE_BOUND) {
            const int s_beta = h.score - SINGULAR_MARGIN * depth;
            f->excluded = m;
            const int v = search_node(t, s_beta - 1, s_beta, (depth - 1) / 2, cut_node, in_check);
            f->excluded = Move{0, 0, 0, 0, 0};
            if (stopped(t)) return 0;
            if (v < s_beta) {
                ext = 1;
                if (!pv_node && v < s_beta - 20 && f->double_ext < 6) ext = 2;
            } else if (s_beta >= beta) {
                return s_beta;  // several moves beat beta: this node will
            } else if (h.score >= beta) {
                ext = -1;
            }
        }

        prefetch_child(t, key, m);
        f->move = m;
        f->moved = piece_to(code, m.to);
        f[1].double_ext = f->double_ext + (ext == 2 ? 1 : 0);
        domove_inline(m, p);
        net_after_move(t);
        const int check = child_in_check(t, m);
        if (check && ext == 0) ext = 1;
        count_node(t);
        const int new_depth = depth - 1 + ext;

        int v;
        if (depth >= LMR_MIN_DEPTH && moves > 1 + (pv_node ? 1 : 0)) {
            int r = reduction[depth < 63 ? depth : 63][moves < 63 ? moves : 63];
            if (quiet) {
                if (!pv_node) r++;
                if (cut_node) r++;
                if (!improving) r++;
                if (check) r--;
                if (move_equal(m, k.killer1) || move_equal(m, k.killer2) || move_equal(m, k.counter)) r--;
                r -= history / LMR_HISTORY_DIVISOR;
            } else {
                r = r / 2;
                if (cut_node) r++;
            }
            const int d = clamp_int(new_depth - r, 1, new_depth);
            v = -search_node(t, -alpha - 1, -alpha, d, 1, check);
            if (v > alpha && d < new_depth) v = -search_node(t, -alpha - 1, -alpha, new_depth, !cut_node, check);
        } else if (!pv_node || moves > 1) {
            v = -search_node(t, -alpha - 1, -alpha, new_depth, !cut_node, check);
        } else {
            v = alpha + 1;  // the first move of a principal node: searched with the full window below
        }
        if (pv_node && (moves == 1 || (v > alpha && v < beta)))
            v = -search_node(t, -beta, -alpha, new_depth, 0, check);
        undomove_inline(p);
        if (stopped(t)) return 0;

        if (improve(t, m, v, pv_node, beta, &best, &alpha, &best_move)) break;
        if (quiet && quiet_n < 64) {
            quiet_codes[quiet_n] = code;
            quiets[quiet_n++] = m;
        } else if (!quiet && capture_n < 32) {
            capture_codes[capture_n] = code;
            captures[capture_n++] = m;
        }
    }
    if (moves == 0) return excluded.from != 0 ? alpha : in_check ? ply - MATE : 0;

    if (best >= beta) {
        const int code = p->squares[best_move.from];
        if (!is_tactical(best_move)) {
            if (!move_equal(t->killers[ply][0], best_move)) {
                t->killers[ply][1] = t->killers[ply][0];
                t->killers[ply][0] = best_move;
            }
            if (f[-1].moved >= 0) t->counter[f[-1].moved / 64][f[-1].move.to] = best_move;
            update_quiet_histories(t, f, best_move, code, quiets, quiet_codes, quiet_n, depth);
        }
        update_capture_histories(t, best_move, code, captures, capture_codes, capture_n, depth);
    }

    if (pv_node) best = clamp_int(best, t->tb_floor[ply], t->tb_ceiling[ply]);
    if (excluded.from == 0) {
        const int bound = best >= beta ? BOUND_LOWER : best > old_alpha ? BOUND_EXACT : BOUND_UPPER;
        table_store(key, best, depth, bound, best_move, ply);
    }
    return best;
}
