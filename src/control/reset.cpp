// control/reset.cpp: the reset before every search, and the root moves a host
// allows ("go searchmoves"), which every root passes its list through.
#include <string.h>
#include "control/control.h"
#include "eval/eval.h"

MoveList root_only;
int root_only_count = 0;

void reset_filter_globals()
{
    memset(root_only, 0, sizeof root_only);
    root_only_count = 0;
}

static void clear_null_cut(Position *p)
{
    for (int i = 0; i < MAX_PLY; i++) p->null_cut[i] = 0;
}

int search_reset(Position *p, Move *root_moves, int check_countdown, int what)
{
    if (what & RESET_RECORDS) PONDER_STOP = 0;
    exit_search = 0;
    checknodes = check_countdown;
    if (what & RESET_RECORDS) update_output = PROGRESS_FIRST;
    state(p);
    key_filter_rebuild(p->stack_ply);  // the repetition filter from the stack as it stands
    inc_totalmoves = 0;
    if (what & RESET_RECORDS) inc_qnodes = 0;
    int n = makemovelist(p, root_moves);
    if (what & RESET_RECORDS) {
        beta_one = beta_not_one = null_move_calls = null_move_cutoffs = 0;
        pv[0][0].from = pv[0][0].to = 0;
    }
    if (what & RESET_ORDERING) clear_null_cut(p);
    if (what & RESET_RECORDS) {
        bkup.from = bkup.to = 0;
        sethash(p);
        hash_hit = 0;
    }
    return n;
}

int root_move_filter(Move *list, int n)
{
    if (root_only_count == 0) return n;
    int kept = 0;
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < root_only_count; j++) {
            if (move_equal(root_only[j], list[i])) {
                list[kept++] = list[i];
                break;
            }
        }
    }
    return kept > 0 ? kept : n;  // none of them legal here: every move
}
