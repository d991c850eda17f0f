// search/draw.cpp: the draw test of the searches, by the fifty-move rule and
// by repetition, from the counters and the keys on the undo stack.
#include "search/search.h"

int check_draw(Position *p)
{
    if (p->fifty > 100) return 1;
    int n = p->fifty + ply;
    if (n <= 4) return 0;
    // Only positions an even number of plies back have the same side to move;
    // two plies back cannot repeat, and nothing before the loaded position is known.
    const int top = p->stack_ply, last = n - 1 < top ? n - 1 : top;
    const uint64_t key = p->hash_key;
    for (int j = top - 4; j >= top - last; j -= 2)
        if (movestack[j].hash_key == key) return 1;
    return 0;
}
