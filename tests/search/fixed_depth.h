// tests/search/fixed_depth.h: a search set up exactly as the UCI "go depth N"
// sets it up (the resets before the search, then the iteration protocol), but
// without its printing. Shared by the search tests and the search benchmark.
#pragma once
#include <stdio.h>
#include "eval/eval.h"
#include "io/io.h"
#include "search/search.h"

struct FixedDepthResult {
    uint64_t nodes;      // inc_totalmoves
    int score;           // alpha_value of the last completed iteration
    int completed;       // iterations completed
    char line[64 * 6];   // pv row 0 in coordinate notation, moves separated by blanks
};

inline void fixed_depth_move_text(Move m, char *out)
{
    static const char promo[21] = {0, 0, 0, 0, 0, 0, 0, 'q', 'r', 'b', 'n', 0, 0, 0, 0, 0, 0, 'q', 'r', 'b', 'n'};
    int n = 0;
    out[n++] = (char)('a' + m.from % 10 - 1);
    out[n++] = (char)('0' + 10 - m.from / 10);
    out[n++] = (char)('a' + m.to % 10 - 1);
    out[n++] = (char)('0' + 10 - m.to / 10);
    if (m.kind >= 0 && m.kind <= 20 && promo[m.kind]) out[n++] = promo[m.kind];
    out[n] = 0;
}

// Searches p to `depth` from depth 1 up; the position is unchanged afterwards.
// With a table (hash_mb > 0) it runs the search behind the Hash option, as "go" does.
inline FixedDepthResult search_fixed_depth(Position *p, int depth)
{
    static MoveList root_moves;
    // reset of "go"
    calctime = 99999999;
    PONDER_STOP = 0;
    exit_search = 0;
    checknodes = 256;
    update_output = 16384;
    state(p);
    inc_totalmoves = 0;
    inc_qnodes = 0;
    int n = makemovelist(p, root_moves);
    beta_one = beta_not_one = null_move_calls = null_move_cutoffs = 0;
    pv[0][0].from = pv[0][0].to = 0;
    for (int i = 0; i < 64; i++) p->null_cut[i] = 0;
    clear_killers();
    bkup.from = bkup.to = 0;
    sethash(p);
    hash_hit = 0;
    bkup_time = (uint64_t)calctime * 7 / 10;
    start_clock((uint64_t)calctime);
    if (hash_mb > 0) deep_new_search();

    FixedDepthResult r = {};
    alpha_value = 0;
    if (n > 0) {
        for (int d = 1; d <= depth && exit_search == 0; d++) {
            bkup = pv[0][0];
            ply = 0;
            search_depth = d;
            for (int i = 0; i < 64; i++) p->null_cut[i] = 0;
            alpha_value = hash_mb > 0 ? deep_root(p, d, alpha_value) : root(p, -9999999, 9999999, d);
            if (exit_search == 0) r.completed++;
        }
        if (exit_search == 1) pv[0][0] = bkup;
    }
    r.nodes = inc_totalmoves;
    r.score = alpha_value;
    int at = 0;
    for (int i = 0; i < pv_length[0] && r.completed > 0; i++) {
        if (i) r.line[at++] = ' ';
        fixed_depth_move_text(pv[0][i], r.line + at);
        while (r.line[at]) at++;
    }
    r.line[at] = 0;
    return r;
}
