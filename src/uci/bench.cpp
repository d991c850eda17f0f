// uci/bench.cpp: fixed-depth searches exactly as "go depth N" runs them, for the
// tests, the benchmarks and the "bench" command.
#include <stdio.h>
#include <string.h>
#include "io/io.h"
#include "uci/uci.h"

static MoveList bench_moves;  // the root moves, apart from the UCI front end's list

BenchResult bench_search(Position *p, int depth)
{
    snprintf(uci_line, sizeof uci_line, "go depth %d\n", depth);
    uci_line_len = (int)strlen(uci_line);
    read_param_words(1);
    GoSearch g = go_search(p, bench_moves, nullptr);

    BenchResult r;
    r.nodes = inc_totalmoves;
    r.completed = g.completed;
    r.score = g.completed > 0 ? alpha_value : 0;
    int at = 0;
    r.line[0] = 0;
    for (int i = 0; i < pv_length[0] && i < 64 && g.completed > 0; i++) {
        if (i) r.line[at++] = ' ';
        uci_move_text(pv[0][i], r.line + at);
        while (r.line[at]) at++;
    }
    return r;
}
