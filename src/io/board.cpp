// io/board.cpp: the board diagram, always drawn from White's side; the console
// and the UCI "disp" both print it.
#include <stdio.h>
#include "io/io.h"

void nr_to_square(int sq)
{
    int file = sq % 10;
    if (file < 1 || file > 8) {
        printf("??");
        return;
    }
    printf("%c%d", file_coord[file - 1], 9 - (sq - 10) / 10);
}

void output_board(Position *p)
{
    printf("\n %d  ", 8);
    for (int rank = 8; rank >= 1; rank--) {
        int first = 10 * (10 - rank) + 1;
        for (int sq = first; sq < first + 8; sq++) printf(" %c ", pieces[p->squares[sq] + 6]);
        if (rank > 1) printf("\n %d  ", rank - 1);
    }
    printf("\n\n     A  B  C  D  E  F  G  H\n");
    if (p->color == 1) printf("\nmove: %d, turn: white\n", (p->stack_ply + 2) / 2);
    else printf("\nmove: %d, turn: black\n", (p->stack_ply + 1) / 2);
    printf("castling: ");
    if (p->moved_K == 0) {
        if (p->moved_RL == 0) printf("K");
        if (p->moved_RR == 0) printf("Q");
    }
    if (p->moved_k == 0) {
        if (p->moved_rL == 0) printf("k");
        if (p->moved_rR == 0) printf("q");
    }
    if (p->ep_field == 0) {
        printf(", ep-file: - \n");
    } else {
        printf(", ep-file: ");
        nr_to_square(p->ep_field);
        printf("\n");
    }
}
