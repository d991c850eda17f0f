// io/logtext.cpp: board and move text for the protocol log, and the
// lower-case promotion letters of UCI move texts.
#include <stdio.h>
#include "io/io.h"

const char *const wert_figur2b[13] = {" . ", "[P]", "[N]", "[B]", "[R]", "[Q]", "[K]",
                                      "{k}", "{q}", "{r}", "{b}", "{n}", "{p}"};

static char square_text[3];  // translate2's result, shared by all calls

// File letter when the number mod 10 is 1..8, else 0 (the number alone decides,
// so a letter can come without a digit).
static char file_char(int sq)
{
    int f = sq % 10;
    return (f >= 1 && f <= 8) ? (char)('a' + f - 1) : 0;
}

// Rank digit for the eight rank ranges 21..28 (8) down to 91..98 (1), else 0.
static char rank_char(int sq)
{
    if (sq < 21 || sq > 98 || sq % 10 < 1 || sq % 10 > 8) return 0;
    return (char)('0' + 10 - sq / 10);
}

// Promotion letter of a move kind, 0 for a kind that is no promotion. UCI
// writes both colours' promotions in lower case.
static char promotion_char(int kind)
{
    switch (kind) {
    case 7:
    case 17: return 'q';
    case 8:
    case 18: return 'r';
    case 9:
    case 19: return 'b';
    case 10:
    case 20: return 'n';
    default: return 0;
    }
}

void ausgabe_file(Position p, FILE *f)
{
    fprintf(f, "\n\n%d   ", 8);
    for (int rank = 8; rank >= 1; rank--) {
        int first = 21 + 10 * (8 - rank);
        for (int sq = first; sq < first + 8; sq++) {
            int c = p.squares[sq];
            // A sound board holds only -6..6 here; anything else must not index outside the table.
            const char *cell = c >= 0 && c <= 6   ? wert_figur2b[c]
                               : c >= -6 && c < 0 ? wert_figur2b[13 + c]
                                                  : " ? ";
            fputs(cell, f);
        }
        if (rank > 1) fprintf(f, "\n\n%d   ", rank - 1);
    }
    fprintf(f, "\n\n    ");
    for (char c = 'a'; c <= 'h'; c++) fprintf(f, "%2c ", c);
    fprintf(f, "\n\n");
}

void translate_file(int sq, FILE *f)
{
    char file = file_char(sq), rank = rank_char(sq);
    if (file) fputc(file, f);
    if (rank) fputc(rank, f);
}

void promotion_file(int kind, FILE *f)
{
    char c = promotion_char(kind);
    if (c) fputc(c, f);
    fflush(f);
}

void promotion2(int kind)
{
    char c = promotion_char(kind);
    if (c) printf("%c", c);
    fflush(stdout);
}

void uci_move_text(Move m, char *out)
{
    int n = 0;
    const int squares[2] = {m.from, m.to};
    for (int sq : squares) {
        char file = file_char(sq), rank = rank_char(sq);
        if (file) out[n++] = file;
        if (rank) out[n++] = rank;
    }
    char c = m.kind > 6 ? promotion_char(m.kind) : 0;
    if (c) out[n++] = c;
    out[n] = 0;
}

// A character that the number does not determine keeps the previous call's value.
char *translate2(int sq)
{
    char file = file_char(sq), rank = rank_char(sq);
    if (file) square_text[0] = file;
    if (rank) square_text[1] = rank;
    square_text[2] = 0;
    return square_text;
}
