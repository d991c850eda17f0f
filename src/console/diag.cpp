// console/diag.cpp: the console's inspection listings: piece values, the
// principal variation, moves and captures, the search's move order, one
// exchange estimate, the position record, the piece list, the undo stack and
// sample hash keys. None of them changes the position or a setting.
#include <assert.h>
#include <stdio.h>
#include "console/console.h"
#include "eval/eval.h"
#include "io/io.h"
#include "search/search.h"

// The listings' own move list, so that no search or front-end list is disturbed.
static MoveList diag_list;

void cmd_values()
{
    printf("\nPiece values:");
    printf("\nwhite pawn: %d", value_piece[8]);
    printf("\nwhite knight: %d", value_piece[9]);
    printf("\nwhite bishop: %d", value_piece[10]);
    printf("\nwhite rook: %d", value_piece[11]);
    printf("\nwhite queen: %d", value_piece[12]);
    printf("\nblack queen: %d", -value_piece[2]);
    printf("\nblack rook: %d", -value_piece[3]);
    printf("\nblack bishop: %d", -value_piece[4]);
    printf("\nblack knight: %d", -value_piece[5]);
    printf("\nblack pawn: %d", -value_piece[6]);
}

void cmd_value()
{
    for (int i = 0; i <= 13; i++) printf("\nvalue_piece[%i: %d]\n", i, value_piece[i]);
}

// The bracket holds the value, not the index.
void cmd_testsort()
{
    for (int i = 0; i <= 14; i++) printf("\nvalue_piece[%d]", value_piece[i]);
    printf("\n");
}

void cmd_pv()
{
    for (int j = 0; j < 9; j++) printf("\n%d-%d", pv[0][j].from, pv[0][j].to);
}

void cmd_show(Position *p)
{
    int n = makemovelist(p, diag_list);
    printf("\n%d legal moves: ", n);
    zugausgabe(p, diag_list, n);
}

void cmd_cap(Position *p)
{
    int n = makepseudocaptures(p, diag_list);
    printf("\n%d pseudo legal moves: ", n);
    zugausgabe(p, diag_list, n);
}

// The order the search would use at the current ply: the list is searched from
// its end, so the listing runs from the last entry back to the first.
void cmd_sort(Position *p)
{
    int n = makemovelist(p, diag_list);
    int d = ply;  // 0 between searches; kept inside the killer tables all the same
    if (d < 0) d = 0;
    if (d >= KILLER_SIZE) d = KILLER_SIZE - 1;
    rate_moves(p, diag_list, n, d);
    shellsort(diag_list, n);
    printf("\nMoves sorted for Alpha-Beta");
    printf("\n%d legal moves\n", n);
    for (int i = n - 1; i >= 0; i--) {
        const Move *m = &diag_list[i];
        printf("\n");
        translate(m->from);
        translate(m->to);
        if (m->kind > 6) promotion(m->kind);
        printf(" value: %3d", m->value);
    }
}

void cmd_se(Position *p) { printf("\nsee(e4): %d\n", see(p, 85, 65)); }

void cmd_info(Position *p)
{
    printf("info board-data:");
    printf("\nply: %d", p->stack_ply);
    printf("\nfifty: %d", p->fifty);
    printf("\ncolor: %d", p->color);
    printf("\nmoved: [K:%d,k:%d,RL:%d,RR:%d,rL:%d,rR:%d]", p->moved_K, p->moved_k, p->moved_RL, p->moved_RR,
           p->moved_rL, p->moved_rR);
    printf("\npos. kings: w-k:%d, b-k:%d", p->wking, p->bking);
    printf("\nmaterial: %d", p->material);
    printf("\nep-field: %d, ", p->ep_field);
    printf("\nhash-key: %llu", (unsigned long long)p->hash_key);

    // piece_count is indexed by code + 5: white kinds above 5, black below
    printf("\n\npiece count: \n");
    printf("w-p: %d, b-p: %d\n", p->piece_count[1 + 5], p->piece_count[-1 + 5]);
    printf("w-n: %d, b-n: %d\n", p->piece_count[2 + 5], p->piece_count[-2 + 5]);
    printf("w-b: %d, b-b: %d\n", p->piece_count[3 + 5], p->piece_count[-3 + 5]);
    printf("w-r: %d, b-r: %d\n", p->piece_count[4 + 5], p->piece_count[-4 + 5]);
    printf("w-q: %d, b-q: %d\n", p->piece_count[5 + 5], p->piece_count[-5 + 5]);

    printf("\nwhite pieces: \n");
    for (int s = SLOT_WHITE_PAWNS; s < SLOT_BLACK_PAWNS; s++) printf("%4d", s);
    printf("\n");
    for (int s = SLOT_WHITE_PAWNS; s < SLOT_BLACK_PAWNS; s++) printf("-%2d-", p->piece_list[s]);

    printf("\nblack pieces: \n");
    for (int s = SLOT_BLACK_PAWNS; s <= SLOT_LAST; s++) printf("%4d", s);
    printf("\n");
    for (int s = SLOT_BLACK_PAWNS; s <= SLOT_LAST; s++) printf("-%2d-", p->piece_list[s]);

    printf("\n\nslot-adress:");
    for (int rank = 8; rank >= 1; rank--) {
        printf("\n %d  ", rank);
        for (int file = 1; file <= 8; file++) printf("%3d", p->slot[10 * (10 - rank) + file]);
    }
    printf("\n\n     A  B  C  D  E  F  G  H\n");
}

// The code on a slot's square; an empty slot points at square 0, a border square.
static int code_on_slot(const Position *p, int s)
{
    int sq = p->piece_list[s];
    assert(sq >= 0 && sq < 120);
    return p->squares[sq];
}

void cmd_piece(Position *p)
{
    printf("\nwhite pieces: ");
    for (int s = 0; s < SLOT_BLACK_PAWNS; s++)
        printf("\npiece_nr[%2d]-piece[%2d]- field[%2d]", s, code_on_slot(p, s), p->piece_list[s]);
    printf("\nblack pieces: ");
    for (int s = SLOT_BLACK_PAWNS; s <= SLOT_LAST; s++)
        printf("\npiece_nr[%2d]-piece[%2d]- field[%2d]", s, code_on_slot(p, s), p->piece_list[s]);
}

void cmd_showPiece(Position *p)
{
    printf("\n");
    for (int s = 1; s <= SLOT_LAST; s++) printf("%d-", p->piece_list[s]);
    printf("\n");
    for (int s = 1; s <= SLOT_LAST; s++) printf("%d-", code_on_slot(p, s));
    printf("\n");
}

// Entry i of the undo stack holds the key after the i-th move; entry 0 is only
// written once a move is made, so a fresh record shows its own key there.
void cmd_stack(Position *p)
{
    printf("\ncurrent key: %llu\n", (unsigned long long)p->hash_key);
    for (int i = 0; i <= p->stack_ply && i < STACK_SIZE; i++) {
        printf("\n[%d ", i);
        if (i == 0) printf("i.p.");
        else {
            translate(movestack[i].from);
            translate(movestack[i].to);
        }
        printf("]");
        uint64_t key = p->stack_ply == 0 ? p->hash_key : movestack[i].hash_key;
        printf(", hashkey: %llu", (unsigned long long)key);
    }
    printf("\n");
}

void cmd_hash()
{
    for (int kind = 1; kind <= 5; kind++)
        for (int side = 0; side <= 1; side++)
            printf("%shashkey[%d][%d][21]: %llu", kind == 1 && side == 0 ? "" : "\n", side, kind,
                   (unsigned long long)hashkeys[side][kind][21]);
    printf("\nhashkey_side: %llu", (unsigned long long)hash_side);
    printf("\n");
}
