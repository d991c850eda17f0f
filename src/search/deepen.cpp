// search/deepen.cpp: the iterative deepening over root, run by "go" (with the
// option Hash at 0), the console's play and analysis, and the bench.
#include "eval/eval.h"
#include "search/search.h"

static void clear_null_cut(Position *p)
{
    for (int i = 0; i < MAX_PLY; i++) p->null_cut[i] = 0;
}

Deepening deepen(Position *p, const DeepeningPlan &plan)
{
    Deepening r = {0, plan.first_depth, pv[0][0]};
    if (plan.root_moves > 0) {
        for (; r.next_depth <= plan.last_depth && exit_search == 0; r.next_depth++) {
            const int d = r.next_depth;
            bkup = pv[0][0];
            ply = 0;
            search_depth = d;
            if (plan.uci) clear_null_cut(p);
            const int v = root(p, -MATE, MATE, d);
            if (plan.uci) alpha_value = v;
            if (exit_search == 0) {
                r.completed++;
                if (plan.report) plan.report(p, d, v);
            }
        }
    }
    r.cut_off = pv[0][0];
    // an abandoned iteration's line means nothing: the last completed one counts
    if (exit_search == 1) pv[0][0] = bkup;
    return r;
}
