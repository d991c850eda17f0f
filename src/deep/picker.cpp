// deep/picker.cpp: the moves of a node one at a time, in stages, so that a
// node that cuts off early never lists the rest: the table's move before
// any list, then captures by victim and capture history with the ones that
// lose material put last, the killers, the counter move, the quiet moves by
// their histories. In check every legal reply is listed and ordered at once.
#include "deep/tree.h"

enum {
    SCORE_CAPTURE = 1 << 28,
    SCORE_KILLER = 1 << 27,
    SCORE_UNDERPROMOTION = -(1 << 28),
};

static inline int capture_score(const ThreadRecord *t, const Move &m)
{
    const int victim = m.captured < 0 ? -m.captured : m.captured;
    const int code = t->pos.squares[m.from];
    const int promo = is_queen_promotion(m.kind) ? SEE_QUEEN : 0;
    return CAPTURE_VICTIM_SCALE * (see_value(victim) + promo) +
           t->capture_history[code + 6][sq64(m.to)][victim] / CAPTURE_HISTORY_DIVISOR;
}

// The table's move when it is a legal move here: an ordinary move is checked
// without a list; any other kind is looked for in the legal list.
static bool table_move_legal(ThreadRecord *t, const Move &tm, int in_check, Move *out, int ply)
{
    if (tm.from == 0) return false;
    Position *p = &t->pos;
    if (tm.kind == KIND_NORMAL && !in_check) return ordinary_move_is_legal(p, tm.from, tm.to, out) != 0;
    Move *list = t->quiets[ply];
    const int n = makemovelist_known(p, list, in_check);
    for (int i = 0; i < n; i++)
        if (move_equal(list[i], tm)) {
            *out = list[i];
            return true;
        }
    return false;
}

static void start(Picker *k, ThreadRecord *t, uint64_t key, const Move &table_move, int in_check, int ply, int qs)
{
    k->t = t;
    k->key = key;
    k->ply = ply;
    k->in_check = in_check;
    k->qs = qs;
    k->caps = t->captures[ply];
    k->cap_score = t->capture_scores[ply];
    k->quiets = t->quiets[ply];
    k->quiet_score = t->quiet_scores[ply];
    k->cap_n = k->cap_next = k->bad_n = k->bad_next = k->quiet_n = k->quiet_next = 0;
    k->skip_quiets = 0;
    k->futile = -MATE;
    k->killer1 = k->killer2 = k->counter = MOVE_NONE;
    Move m;
    const bool ok = table_move_legal(t, table_move, in_check, &m, ply) && (!qs || in_check || is_tactical(m));
    k->table_move = ok ? m : MOVE_NONE;
    k->stage = ok         ? STAGE_TABLE
               : in_check ? STAGE_EVASIONS_MAKE
               : qs       ? STAGE_QS_CAPTURES_MAKE
                          : STAGE_CAPTURES_MAKE;
}

void picker_init(Picker *k, ThreadRecord *t, uint64_t key, const Move &table_move, int in_check, int ply)
{
    start(k, t, key, table_move, in_check, ply, 0);
    k->killer1 = t->killers[ply][0];
    k->killer2 = t->killers[ply][1];
    const Frame *f = &t->frame[ply + 2];
    if (f[-1].moved >= 0) k->counter = t->counter[f[-1].moved / 64][f[-1].move.to];
}

void picker_init_qs(Picker *k, ThreadRecord *t, uint64_t key, const Move &table_move, int in_check, int ply)
{
    start(k, t, key, table_move, in_check, ply, 1);
}

// The index of the best-scored entry from *next on, swapped to *next.
static inline int take_best(Move *moves, int *score, int *next, int n)
{
    int best = *next;
    for (int j = best + 1; j < n; j++)
        if (score[j] > score[best]) best = j;
    const int i = *next;
    if (best != i) {
        const Move m = moves[i];
        moves[i] = moves[best];
        moves[best] = m;
        const int s = score[i];
        score[i] = score[best];
        score[best] = s;
    }
    (*next)++;
    return i;
}

// A killer or counter move: quiet, not tried already, legal here.
static bool quiet_candidate(Picker *k, const Move &m, Move *out)
{
    if (m.from == 0 || m.kind != KIND_NORMAL || move_equal(m, k->table_move)) return false;
    if (k->t->pos.squares[m.to] != 0) return false;
    return ordinary_move_is_legal(&k->t->pos, m.from, m.to, out) != 0;
}

static inline bool tried_early(const Picker *k, const Move &m)
{
    return move_equal(m, k->table_move) || move_equal(m, k->killer1) || move_equal(m, k->killer2) ||
           move_equal(m, k->counter);
}

// Every legal reply to a check, ordered at once: captures by victim, then
// the killers, then the quiet moves by history.
static void list_evasions(Picker *k)
{
    ThreadRecord *t = k->t;
    Position *p = &t->pos;
    const Frame *f = &t->frame[k->ply + 2];
    const int n = makemovelist_known(p, k->quiets, 1);
    int q = 0;
    for (int i = 0; i < n; i++) {
        const Move m = k->quiets[i];
        if (move_equal(m, k->table_move)) continue;
        int s;
        if (is_tactical(m)) s = SCORE_CAPTURE + capture_score(t, m);
        else if (is_promotion(m.kind)) s = SCORE_UNDERPROMOTION;
        else if (move_equal(m, t->killers[k->ply][0]) || move_equal(m, t->killers[k->ply][1])) s = SCORE_KILLER;
        else s = quiet_score(t, f, m, p->squares[m.from]);
        k->quiets[q] = m;
        k->quiet_score[q++] = s;
    }
    k->quiet_n = q;
    k->quiet_next = 0;
}

static void list_quiets(Picker *k)
{
    ThreadRecord *t = k->t;
    Position *p = &t->pos;
    const Frame *f = &t->frame[k->ply + 2];
    // the legal list holds the captures too: they were taken already
    const int n = makemovelist_known(p, k->quiets, 0);
    int q = 0;
    for (int i = 0; i < n; i++) {
        const Move m = k->quiets[i];
        if (is_tactical(m) || tried_early(k, m)) continue;
        k->quiets[q] = m;
        k->quiet_score[q++] = is_promotion(m.kind) ? SCORE_UNDERPROMOTION : quiet_score(t, f, m, p->squares[m.from]);
    }
    k->quiet_n = q;
    k->quiet_next = 0;
}

bool picker_next(Picker *k, Move *out)
{
    ThreadRecord *t = k->t;
    Position *p = &t->pos;
    for (;;) {
        switch (k->stage) {
        case STAGE_TABLE:
            k->stage = k->in_check ? STAGE_EVASIONS_MAKE : k->qs ? STAGE_QS_CAPTURES_MAKE : STAGE_CAPTURES_MAKE;
            *out = k->table_move;
            return true;

        case STAGE_CAPTURES_MAKE:
        case STAGE_QS_CAPTURES_MAKE:
            k->cap_n = makepseudocaptures(p, k->caps);
            k->cap_next = 0;
            for (int i = 0; i < k->cap_n; i++) k->cap_score[i] = capture_score(t, k->caps[i]);
            k->stage = k->stage == STAGE_CAPTURES_MAKE ? STAGE_CAPTURES : STAGE_QS_CAPTURES;
            break;

        case STAGE_CAPTURES:
        case STAGE_QS_CAPTURES:
            while (k->cap_next < k->cap_n) {
                const int i = take_best(k->caps, k->cap_score, &k->cap_next, k->cap_n);
                const Move m = k->caps[i];
                if (move_equal(m, k->table_move)) continue;
                if (k->qs && !k->in_check && qs_futile(m, k->futile)) continue;
                // the child's bucket loads during the legality and exchange tests
                prefetch_child(t, k->key, m);
                if (!capture_is_legal(p, &m)) continue;
                if (!see_at_least(p, m, 0)) {
                    // quiescence leaves out captures that lose material; a full node tries them last
                    if (!k->qs) k->bad[k->bad_n++] = i;
                    continue;
                }
                *out = m;
                return true;
            }
            if (k->qs) {
                k->stage = STAGE_DONE;
                return false;
            }
            k->stage = STAGE_KILLER1;
            break;

        case STAGE_KILLER1:
            k->stage = STAGE_KILLER2;
            if (!k->skip_quiets && quiet_candidate(k, k->killer1, out)) return true;
            break;

        case STAGE_KILLER2:
            k->stage = STAGE_COUNTER;
            if (!k->skip_quiets && !move_equal(k->killer2, k->killer1) && quiet_candidate(k, k->killer2, out))
                return true;
            break;

        case STAGE_COUNTER:
            k->stage = STAGE_QUIETS_MAKE;
            if (!k->skip_quiets && !move_equal(k->counter, k->killer1) && !move_equal(k->counter, k->killer2) &&
                quiet_candidate(k, k->counter, out))
                return true;
            break;

        case STAGE_QUIETS_MAKE:
            k->stage = STAGE_QUIETS;
            if (!k->skip_quiets) list_quiets(k);
            break;

        case STAGE_QUIETS:
            if (!k->skip_quiets && k->quiet_next < k->quiet_n) {
                const int i = take_best(k->quiets, k->quiet_score, &k->quiet_next, k->quiet_n);
                *out = k->quiets[i];
                return true;
            }
            k->stage = STAGE_BAD_CAPTURES;
            break;

        case STAGE_BAD_CAPTURES:
            if (k->bad_next < k->bad_n) {
                *out = k->caps[k->bad[k->bad_next++]];
                return true;
            }
            k->stage = STAGE_DONE;
            return false;

        case STAGE_EVASIONS_MAKE:
            list_evasions(k);
            k->stage = STAGE_EVASIONS;
            break;

        case STAGE_EVASIONS:
            if (k->quiet_next < k->quiet_n) {
                const int i = take_best(k->quiets, k->quiet_score, &k->quiet_next, k->quiet_n);
                *out = k->quiets[i];
                return true;
            }
            k->stage = STAGE_DONE;
            return false;

        default: return false;
        }
    }
}
