// search/root.cpp: the root search of one iteration.
#include <string.h>
#include "search/search.h"

static MoveList root_list;  // the root's own list, apart from the per-ply lists of the search below

void reset_root_globals() { memset(root_list, 0, sizeof root_list); }

// Searches every root move with the given window; the best move and its line
// are left in pv row 0. Killers are indexed by the depth, so it is kept within
// their tables whatever the caller asks for.
int root(Position *p, int alpha, int beta, int d)
{
    if (d > MAX_PLY) d = MAX_PLY;
    if (d < 0) d = 0;
    pv_length[ply] = ply;
    if (poll_clock(checknodes, CLOCK_MARGIN)) return alpha;
    sel_depth = search_depth;
    poll_report();

    // With the side not to move safe here, every position below is reached by
    // legal moves (or a pass by a side not in check), so a move gives check
    // exactly when its own piece or a line it opened attacks the king.
    const int by_move = !(p->color == 1 ? attack_b(p, p->bking) : attack_w(p, p->wking));
    int n = makemovelist(p, root_list);
    if (n == 0) return imschach(p) ? ply - MATE : 0;
    n = root_move_filter(root_list, n);
    if (n > 1) {
        rate_moves(p, root_list, n, d);
        shellsort(root_list, n);
    }

    int permission = 1;
    int number = 1;
    for (int i = n - 1; i >= 0; i--) {
        Move m = root_list[i];
        current_move_show = m;
        currmove_number = number;
        legal_moves = n;
        domove(m, p);
        const int check = imschach(p) ? 1 : 0;
        if (check) permission = 0;  // and for every later root move too
        inc_totalmoves++;
        int v = -alphabeta_node(p, -beta, -alpha, d - 1, permission, check, by_move);
        undomove(p);

        // with the full window this happens only while a stop unwinds the search
        if (v >= beta) {
            note_cut(m, v, d);
            if (number == 1) beta_one++;
            else beta_not_one++;
        }
        if (v > alpha) {
            ALPHA_VAL = v;
            pv_record(ply, m);
            alpha = v;
        }
        number++;
    }
    return alpha;
}
