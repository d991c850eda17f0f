// deep/tablebase.cpp: the endgame tablebases in the search with the table.
// At the root the tables rank the moves and only those that keep the best
// result are searched; the search itself then still has to find the mate.
// Inside the search a win/draw/loss probe ends a node where the tables
// answer and their bound cuts off.
#include "deep/tree.h"
#include "syzygy/syzygy.h"

int tb_cardinality = 0;
uint64_t deep_tb_hits = 0;

// The root of the current search, as the main thread ranked it before the
// helpers started: they read it only.
static int root_ranked = 0;  // 2: by DTZ, 1: by WDL, 0: not in the tables
static int root_class = 0;   // the kept moves' result: 1 win, 0 draw, -1 loss
static Move kept[256];
static int kept_n = 0;

static int rank_class(int r)
{
    const int w = syzygy_win_rank();
    return r >= w ? 1 : r <= -w ? -1 : 0;
}

// A position since the last capture or pawn move has occurred twice: the
// tables' ranking must then hurry, since a third time would draw.
static int root_repeated(const Position *p)
{
    const int top = p->stack_ply, from = top - p->fifty > 0 ? top - p->fifty : 0;
    for (int i = from; i <= top; i++)
        for (int j = i + 4; j <= top; j += 2)
            if (movestack[i].hash_key == movestack[j].hash_key) return 1;
    return 0;
}

static int keep_listed(Move *moves, int n)
{
    int k = 0;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < kept_n; j++)
            if (move_equal(moves[i], kept[j])) {
                moves[k++] = moves[i];
                break;
            }
    return k;
}

int tb_root_filter(ThreadRecord *t, Move *moves, int n)
{
    t->tb_pieces = 0;
    if (t->index < 0) return n;  // a lone search (self-play) reads no tables
    if (t->index != 0) {
        t->tb_pieces = tb_cardinality;
        return root_ranked ? keep_listed(moves, n) : n;
    }
    root_ranked = 0;
    kept_n = 0;
    tb_cardinality = syzygy_largest < syzygy_probe_limit ? syzygy_largest : syzygy_probe_limit;
    t->tb_pieces = tb_cardinality;
    if (tb_cardinality == 0 || syzygy_pieces(&t->pos) > tb_cardinality) return n;
    int rank[256], dtz[256];
    root_ranked = syzygy_rank_root(&t->pos, moves, n, root_repeated(&t->pos), rank, dtz);
    if (!root_ranked) return n;
    // each move's ranking was a probe of the tables
    t->tb_hits.store(t->tb_hits.load(std::memory_order_relaxed) + (uint64_t)n, std::memory_order_relaxed);
    int best = rank[0];
    for (int i = 1; i < n; i++)
        if (rank[i] > best) best = rank[i];
    root_class = rank_class(best);
    // a win: the moves nearest the next capture, pawn move or mate, so that
    // every move makes progress (the evaluation alone may not know how to
    // mate); a loss: the ones farthest from it, the longest defence; a draw:
    // every drawing move, a spoilt win among them
    const bool by_distance = root_class != 0 && root_ranked == 2;
    int target = 0;
    for (int i = 0; i < n; i++)
        if (by_distance && rank[i] == best && (target == 0 || (root_class > 0 ? dtz[i] < target : dtz[i] > target)))
            target = dtz[i];
    for (int i = 0; i < n; i++) {
        const bool keep = root_class == 0 ? rank_class(rank[i]) == 0
                          : by_distance   ? rank[i] == best && dtz[i] == target
                                          : rank[i] == best;
        if (keep) kept[kept_n++] = moves[i];
    }
    for (int i = 0; i < kept_n; i++) moves[i] = kept[i];
    // with DTZ the kept moves alone keep the result, and probes below would
    // make every winning line look alike where the search must find a mate;
    // with WDL alone a win is kept by probing on
    if (root_ranked == 2 || root_class <= 0) tb_cardinality = t->tb_pieces = 0;
    return kept_n;
}

int tb_root_score(int v)
{
    if (!root_ranked || v > MATE_BOUND || v < -MATE_BOUND) return v;
    return root_class > 0 ? TB_WIN_SCORE : root_class < 0 ? -TB_WIN_SCORE : 0;
}

TbAnswer tb_node(ThreadRecord *t, int depth, int alpha, int beta, uint64_t key, bool pv_node)
{
    TbAnswer a = {false, 0, -MATE};
    const Position *p = &t->pos;
    const int n = syzygy_pieces(p);
    if (n > t->tb_pieces || (n == t->tb_pieces && depth < syzygy_probe_depth)) return a;
    const int wdl = syzygy_probe_wdl(p);
    if (wdl == WDL_FAILED) return a;
    t->tb_hits.store(t->tb_hits.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // -2 loss .. 2 win; a spoilt win (or loss) is a draw under the fifty-move
    // rule, a shade better (or worse) than a plain one
    const int s = wdl - WDL_DRAW, draw = syzygy_rule50 ? 1 : 0;
    int value, bound;
    if (s > draw) {
        value = TB_WIN_SCORE - ply;
        bound = BOUND_LOWER;
    } else if (s < -draw) {
        value = ply - TB_WIN_SCORE;
        bound = BOUND_UPPER;
    } else {
        value = s;
        bound = BOUND_EXACT;
    }
    if (bound == BOUND_EXACT || (bound == BOUND_LOWER ? value >= beta : value <= alpha)) {
        table_store(key, value, depth + TB_DEPTH_BONUS < MAX_PLY ? depth + TB_DEPTH_BONUS : MAX_PLY - 1, bound,
                    Move{0, 0, 0, 0, 0}, ply);
        a.cut = true;
        a.value = value;
        return a;
    }
    // a principal node searches on, within what the tables allow: its line
    // must show the tables' result, not the evaluation's guess
    if (pv_node && bound == BOUND_LOWER) a.floor = t->tb_floor[ply] = value;
    else if (pv_node) t->tb_ceiling[ply] = value;
    return a;
}
