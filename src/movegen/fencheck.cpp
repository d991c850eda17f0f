// movegen/fencheck.cpp: whether outside FEN text fits the position record.
// The loader itself is lenient and never refuses; the front ends ask here first,
// so that a text the record cannot hold is refused with a reason and the
// previous position stays.
#include <stdio.h>
#include <string.h>
#include "movegen/movegen.h"

const char *fen_refusal(const char *text)
{
    static Position scratch;
    static char reason[120];

    // fenread writes these game-wide values; a refused text must not change them
    int saved_rooks[4], saved_kings[2];
    memcpy(saved_rooks, rooks, sizeof rooks);
    memcpy(saved_kings, kings, sizeof kings);
    int saved_ply = ply, saved_hash_hit = hash_hit;

    memcpy(scratch.squares, board, sizeof scratch.squares);
    fenread(&scratch, text);

    int pawns[2] = {0, 0}, others[2] = {0, 0}, king_count[2] = {0, 0};
    for (int sq = 21; sq <= 98; sq++) {
        int c = scratch.squares[sq];
        if (c == 0 || c == 7) continue;
        int side = c > 0 ? 0 : 1;
        int kind = c > 0 ? c : -c;
        if (kind == 1) pawns[side]++;
        else if (kind == 6) king_count[side]++;
        else others[side]++;
    }

    const char *names[2] = {"white", "black"};
    const char *result = NULL;
    for (int side = 0; side < 2 && !result; side++) {
        if (king_count[side] != 1) {
            snprintf(reason, sizeof reason, "%s has %d kings, exactly one is needed", names[side], king_count[side]);
            result = reason;
        } else if (pawns[side] > 8) {
            snprintf(reason, sizeof reason, "%s has %d pawns, at most 8 fit", names[side], pawns[side]);
            result = reason;
        } else if (others[side] > 7) {
            snprintf(reason, sizeof reason, "%s has %d pieces besides the king, at most 7 fit", names[side], others[side]);
            result = reason;
        }
    }
    if (!result) {
        int attacked = scratch.color == 1 ? attack_b(&scratch, scratch.bking) : attack_w(&scratch, scratch.wking);
        if (attacked) {
            snprintf(reason, sizeof reason, "%s is in check but it is %s's turn",
                     scratch.color == 1 ? "black" : "white", scratch.color == 1 ? "white" : "black");
            result = reason;
        }
    }

    memcpy(rooks, saved_rooks, sizeof rooks);
    memcpy(kings, saved_kings, sizeof kings);
    ply = saved_ply;
    hash_hit = saved_hash_hit;
    return result;
}
