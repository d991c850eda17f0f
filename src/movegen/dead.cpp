// movegen/dead.cpp: the positions that no sequence of legal moves can win for
// either side, as the draw rules count insufficient material.
#include "movegen/movegen.h"

int dead_position(const Position *p)
{
    int minors = 0, knights = 0, light = 0, dark = 0;
    for (int sq = 21; sq <= 98; sq++) {
        const int c = p->squares[sq] < 0 ? -p->squares[sq] : p->squares[sq];
        if (c == EMPTY || c == KING || c == BORDER) continue;
        if (c == PAWN || c == ROOK || c == QUEEN) return 0;
        minors++;
        if (c == KNIGHT) knights++;
        if (((sq % 10) + (sq / 10)) % 2) dark++;
        else light++;
    }
    return minors <= 1 || (knights == 0 && (light == 0 || dark == 0));
}
