// io/movetext.cpp: squares and moves as text, and typed moves matched against
// the legal moves.
#include <stdio.h>
#include "io/io.h"

const char *const wert_figur2[13] = {" . ", "P", "N", "B", "R", "Q", "K", "k", "q", "r", "b", "n", "p"};

static char file_letter(int sq)
{
    const int f = sq % 10;
    return f >= 1 && f <= 8 ? file_coord[f - 1] : '?';
}

static char rank_digit(int sq)
{
    if (sq >= 91 && sq <= 98) return '1';
    if (sq >= 81 && sq <= 88) return '2';
    if (sq >= 71 && sq <= 78) return '3';
    if (sq >= 61 && sq <= 68) return '4';
    if (sq >= 51 && sq <= 58) return '5';
    if (sq >= 41 && sq <= 48) return '6';
    if (sq >= 31 && sq <= 38) return '7';
    if (sq >= 21 && sq <= 28) return '8';
    return 0;
}

void translate(int sq)
{
    const char r = rank_digit(sq);
    printf("%c%c", file_letter(sq), r ? r : '8');
}

void translate3(int sq)
{
    const int f = sq % 10;
    if (f >= 1 && f <= 8) printf("%c", file_coord[f - 1]);
    const char r = rank_digit(sq);
    if (r) printf("%c", r);
}

void promotion(int kind)
{
    switch (kind) {
    case 7: printf("=Q"); break;
    case 17: printf("=q"); break;
    case 8: printf("=R"); break;
    case 18: printf("=r"); break;
    case 9: printf("=B"); break;
    case 19: printf("=b"); break;
    case 10: printf("=N"); break;
    case 20: printf("=n"); break;
    }
    fflush(stdout);
}

void figur3(int code)
{
    if (code >= 0 && code <= 6) printf("%s", wert_figur2[code]);
    else if (code >= -6 && code < 0) printf("%s", wert_figur2[13 + code]);
}

// The promotion letter alone, upper case for white and lower case for black;
// nothing for a kind that is no promotion.
void promotion_letter(int kind)
{
    switch (kind) {
    case 7: printf("Q"); break;
    case 17: printf("q"); break;
    case 8: printf("R"); break;
    case 18: printf("r"); break;
    case 9: printf("B"); break;
    case 19: printf("b"); break;
    case 10: printf("N"); break;
    case 20: printf("n"); break;
    default: break;
    }
}

// Each move is played on a private copy to mark checks, mates and stalemates.
// The copy shares the undo stack: entry 0 is the only one at or below the
// caller's stack_ply that making a move can write, so it is put back.
void zugausgabe(Position *p, Move *list, int n)
{
    static Position copy;
    static MoveList replies;
    copy = *p;
    const uint64_t entry0_key = movestack[0].hash_key;
    printf("\n");
    for (int i = 0; i < n; i++) {
        const Move m = list[i];
        const int piece = copy.squares[m.from];
        const int target = copy.squares[m.to];
        if (piece != 1 && piece != -1) {
            figur3(piece);
            if (target != 0) printf("x");
        } else if (target != 0) {
            translate(m.from);
            printf("x");
        }
        if (m.kind > 6) promotion_letter(m.kind);
        if (m.kind == 0 || m.kind == 1 || m.captured != 0) translate(m.to);
        domove(m, &copy);
        const int replies_n = makemovelist(&copy, replies);
        const int check = imschach(&copy);
        if (check && replies_n > 0) printf("+");
        else if (check) printf("#");
        else if (replies_n == 0) printf("S");
        undomove(&copy);
        printf(" ");
    }
    printf("\n");
    movestack[0].hash_key = entry0_key;
}

static int promotion_offset(char c)
{
    switch (c) {
    case 'R':
    case 'r': return 1;
    case 'B':
    case 'b': return 2;
    case 'N':
    case 'n': return 3;
    }
    return 0;
}

// The text's first four characters name the squares; a fifth may choose the
// promotion piece, and is ignored for a move that is no promotion.
int scan_input(const char *text, Position *p)
{
    static Position copy;
    copy = *p;
    const int n = makemovelist(&copy, list2);
    if (n == 0 || text == NULL) return -1;
    if (!(text[0] >= 'a' && text[0] <= 'h')) return -1;
    if (!(text[1] >= '1' && text[1] <= '8')) return -1;
    if (!(text[2] >= 'a' && text[2] <= 'h')) return -1;
    if (!(text[3] >= '1' && text[3] <= '8')) return -1;
    const int from = 10 * (10 - (text[1] - '0')) + (text[0] - 'a' + 1);
    const int to = 10 * (10 - (text[3] - '0')) + (text[2] - 'a' + 1);
    const int offset = promotion_offset(text[4]);
    for (int i = 0; i < n; i++) {
        if (list2[i].from != from || list2[i].to != to) continue;
        const int kind = list2[i].kind;
        const bool promoting = (kind >= 7 && kind <= 10) || (kind >= 17 && kind <= 20);
        if (!promoting) return i;
        if (i + offset < n) return i + offset;
    }
    return -1;
}
