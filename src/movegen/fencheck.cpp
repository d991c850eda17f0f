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

    // The placement holds piece letters, digits 1 to 8 and slashes only: the
    // loader passes over anything else, and a word read as pieces (a second
    // "setboard") would set up a position nobody gave.
    const char *t = text;
    if (t[0] == 's')  // the loader's optional "setboard"
        for (int i = 0; i < 8 && *t; i++) t++;
    while (*t == ' ' || *t == '\t') t++;
    for (; *t && *t != ' ' && *t != '\t' && *t != '\n' && *t != '\r'; t++) {
        if (strchr("KQRBNPkqrbnp12345678/", *t)) continue;
        if (*t > ' ' && *t < 127)
            snprintf(reason, sizeof reason, "the placement holds '%c', which is no piece", *t);
        else snprintf(reason, sizeof reason, "the placement holds a character that is no piece");
        return reason;
    }

    // fenread writes these game-wide values; a refused text must not change them
    int saved_rooks[4], saved_kings[2];
    memcpy(saved_rooks, rooks, sizeof rooks);
    memcpy(saved_kings, kings, sizeof kings);
    int saved_ply = ply, saved_hash_hit = hash_hit;

    memcpy(scratch.squares, board, sizeof scratch.squares);
    fenread(&scratch, text);

    int pawns[2] = {0, 0}, others[2] = {0, 0}, king_count[2] = {0, 0}, back_rank_pawn = 0;
    for (int sq = 21; sq <= 98; sq++) {
        int c = scratch.squares[sq];
        if (c == 0 || c == 7) continue;
        int side = c > 0 ? 0 : 1;
        int kind = c > 0 ? c : -c;
        // a pawn there would step off the board's ranks (a double step from rank 1)
        if (kind == PAWN && (sq <= 28 || sq >= 91)) back_rank_pawn = sq;
        if (kind == PAWN) pawns[side]++;
        else if (kind == KING) king_count[side]++;
        else others[side]++;
    }

    const char *names[2] = {"white", "black"};
    const char *result = NULL;
    for (int side = 0; side < 2 && !result; side++) {
        if (king_count[side] != 1) {
            snprintf(reason, sizeof reason, "%s has %d kings, exactly one is needed", names[side], king_count[side]);
            result = reason;
        } else if (scratch.squares[side == 0 ? scratch.wking : scratch.bking] != (side == 0 ? 6 : -6)) {
            // the placement put a later piece on the king's square
            snprintf(reason, sizeof reason, "the %s king is overwritten by a later piece", names[side]);
            result = reason;
        } else if (pawns[side] > 8) {
            snprintf(reason, sizeof reason, "%s has %d pawns, at most 8 fit", names[side], pawns[side]);
            result = reason;
        } else if (pawns[side] + others[side] > 15) {
            // promoted pieces take the free pawn slots, as in a game
            snprintf(reason, sizeof reason, "%s has %d men besides the king, at most 15 fit", names[side],
                     pawns[side] + others[side]);
            result = reason;
        }
    }
    if (!result && back_rank_pawn) {
        snprintf(reason, sizeof reason, "a pawn on %c%d, no pawn can stand on rank 1 or 8",
                 file_coord[back_rank_pawn % 10 - 1], 10 - back_rank_pawn / 10);
        result = reason;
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
