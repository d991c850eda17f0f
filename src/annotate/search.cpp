// annotate/search.cpp: one position searched as "go" searches it, with the
// Hash search, and the verdict kept: the score and line of the last
// iteration reported (the last "info" line of "go") and the answer.
#include <stdio.h>
#include <string.h>
#include "annotate/annotate.h"
#include "uci/uci.h"

static MoveList annotate_moves;       // the root moves, apart from the UCI front end's list
static PositionEval *current = NULL;  // the verdict the running search reports into

static void keep_iteration(Position *, int, int score)
{
    if (current == NULL) return;
    current->state = EVAL_SEARCHED;
    current->score = score;
    const int n = pv_length[0] < LINE_SHOWN ? pv_length[0] : LINE_SHOWN;
    for (int i = 0; i < n; i++) current->line[i] = pv[0][i];
    current->line_length = n > 0 ? n : 0;
}

int annotate_search(Position *p, const AnnotateSettings *s, PositionEval *e)
{
    e->state = EVAL_NONE;
    e->score = 0;
    e->line_length = 0;
    e->nodes = 0;
    e->best = make_move(0, 0, 0, 0);
    e->material = wdl_material(p);
    if (count_legal_moves(p) == 0) {
        // mated: the score of being mated at once
        e->state = imschach(p) ? EVAL_MATED : EVAL_STALEMATE;
        e->score = e->state == EVAL_MATED ? -MATE : 0;
        return 1;
    }
    // as after "ucinewgame": each verdict stands alone, whatever was searched before
    hash_clear();
    deep_new_game();
    if (s->nodes > 0) snprintf(uci_line, sizeof uci_line, "go nodes %llu\n", (unsigned long long)s->nodes);
    else snprintf(uci_line, sizeof uci_line, "go movetime %d\n", s->movetime);
    uci_line_len = (int)strlen(uci_line);
    read_param_words(1);
    current = e;
    GoSearch g = go_search(p, annotate_moves, keep_iteration);
    current = NULL;
    e->nodes = inc_totalmoves;
    if (g.completed == 0) e->state = EVAL_NONE;
    e->best = pv[0][0];
    // the answer may be a move that finished best in an iteration cut short:
    // the last line is not its line then
    if (e->line_length == 0 || !move_equal(e->line[0], e->best)) {
        e->line[0] = e->best;
        e->line_length = 1;
    }
    // a typed "stop" or "quit" stops the clock at once
    return !(search_budget == 0 || quit_pending);
}
