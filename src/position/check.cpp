// position/check.cpp: the record's promises, checked from scratch. Debug and
// sanitizer builds assert them after every load, make and unmake; the tests and
// the fuzz targets ask for the broken one by name.
#include <stddef.h>
#include "position/position.h"

static bool on_back_rank(int sq, int white) { return white ? sq >= 91 && sq <= 98 : sq >= 21 && sq <= 28; }

const char *position_fault(const Position *p)
{
    int count[11] = {0};
    int kings_seen[2] = {0, 0};
    for (int s = 0; s < 120; s++) {
        const int c = p->squares[s];
        if ((c == BORDER) != (board[s] == BORDER)) return "border square wrong";
        if (c == BORDER) continue;
        if (c < -KING || c > KING) return "no piece code on a square";
        if (c == EMPTY || c == KING || c == -KING) {
            if (p->slot[s] != 0) return "empty or king square holds a slot";
            kings_seen[0] += c == KING;
            kings_seen[1] += c == -KING;
            continue;
        }
        const int k = p->slot[s];
        if (k < SLOT_WHITE_PAWNS || k > SLOT_LAST) return "piece without a slot";
        if (p->piece_list[k] != s) return "piece_list does not point back to the square";
        if ((c > 0) != (k < SLOT_BLACK_PAWNS)) return "piece in a slot of the other colour";
        count[c + 5]++;
    }
    for (int k = SLOT_WHITE_PAWNS; k <= SLOT_LAST; k++) {
        const int s = p->piece_list[k];
        if (s == 0) continue;
        if (s < 21 || s > 98 || p->slot[s] != k) return "piece_list entry without its piece";
    }
    for (int i = 0; i < 11; i++)
        if (i != 5 && count[i] != p->piece_count[i]) return "piece_count differs from the board";
    if (kings_seen[0] != 1 || kings_seen[1] != 1) return "not one king each";
    if (p->wking < 21 || p->wking > 98 || p->squares[p->wking] != KING)
        return "wking is not the white king's square";
    if (p->bking < 21 || p->bking > 98 || p->squares[p->bking] != -KING)
        return "bking is not the black king's square";
    if (p->color != 1 && p->color != -1) return "side to move neither 1 nor -1";
    const int ep = p->ep_field;
    if (ep != 0 && !(ep >= 41 && ep <= 48) && !(ep >= 71 && ep <= 78)) return "ep_field off ranks 3 and 6";
    const int flags[6] = {p->moved_K, p->moved_k, p->moved_RL, p->moved_RR, p->moved_rL, p->moved_rR};
    for (int f : flags)
        if (f != 0 && f != 1) return "castling flag neither 0 nor 1";
    for (int i = 0; i < 4; i++)
        if (rooks[i] != 0 && !on_back_rank(rooks[i], i < 2)) return "castling rook square off its back rank";
    if (p->stack_ply < 0) return "stack_ply negative";
    Position copy = *p;
    sethash(&copy);
    // under a pass of the search the side is flipped and the key is not
    if ((copy.hash_key ^ (null_moves & 1 ? hash_side : 0)) != p->hash_key) return "hash_key differs from sethash";
    return NULL;
}

bool position_ok(const Position *p) { return position_fault(p) == NULL; }
