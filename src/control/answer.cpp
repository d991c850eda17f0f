// control/answer.cpp: the triangular principal-variation table, in which the
// original search builds its line (row r: the best line below the node at ply
// r), and the one function through which the table's search, which keeps its
// lines in its thread records, publishes its answer into row 0.
#include <string.h>
#include "control/control.h"

Move pv[MAX_PLY][MAX_PLY];
int pv_length[MAX_PLY + 1];

void reset_pv_globals()
{
    memset(pv, 0, sizeof pv);
    memset(pv_length, 0, sizeof pv_length);
}

void pv_open(int r)
{
    if (r >= 0 && r <= MAX_PLY) pv_length[r] = r;
}

// m raised alpha at ply r: it and the child's line become this node's line.
// The quiescence search opens ply 64 but never records there, so row 64 is
// always empty and needs no storage.
void pv_record(int r, Move m)
{
    if (r < 0 || r >= MAX_PLY) return;
    int len = pv_length[r + 1];
    if (len > MAX_PLY) len = MAX_PLY;
    if (len < r + 1) len = r + 1;
    pv[r][r] = m;
    for (int j = r + 1; j < len; j++) pv[r][j] = pv[r + 1][j];
    pv_length[r] = len;
}

void answer_publish(const Move *line, int length, int score, int depth, int sel)
{
    for (int i = 0; i < length && i < MAX_PLY; i++) pv[0][i] = line[i];
    pv_length[0] = length;
    alpha_value = score;
    ALPHA_VAL = score;
    search_depth = depth;
    sel_depth = sel;
}
