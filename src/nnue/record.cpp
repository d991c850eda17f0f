// nnue/record.cpp: the training record of a position and the net's inputs,
// read from a position or from a record. Square order is the record's
// (a8 = 0 .. h1 = 63), so both lists come out in the same order.
#include <stdio.h>
#include <string.h>
#include "nnue/nnue.h"

// The mailbox square 21..98 of square 0..63, and back.
static inline int mailbox_of(int s) { return 21 + (s / 8) * 10 + s % 8; }

// A piece code (1..6 white, -1..-6 black) as its nibble, and back.
static inline int nibble_of(int code) { return code > 0 ? code - 1 : 8 + (-code - 1); }
static inline int kind_of_nibble(int n) { return n & 7; }
static inline int white_nibble(int n) { return n < 8; }

void record_pack(const Position *p, int score_white, int result, int ply, TrainingRecord *r)
{
    memset(r, 0, sizeof *r);
    int n = 0;
    for (int s = 0; s < 64; s++) {
        const int code = p->squares[mailbox_of(s)];
        if (code == EMPTY) continue;
        r->occupied |= 1ull << s;
        if (n < 32) r->pieces[n / 2] |= (uint8_t)(nibble_of(code) << (n % 2 * 4));
        n++;
    }
    r->score = (int16_t)(score_white > 32000 ? 32000 : score_white < -32000 ? -32000 : score_white);
    r->result = (uint8_t)result;
    r->black = p->color == -1;
    r->fifty = (uint8_t)(p->fifty > 255 ? 255 : p->fifty < 0 ? 0 : p->fifty);
    r->ply = (uint16_t)(ply < 0 ? 0 : ply > 65535 ? 65535 : ply);
}

int record_features(const TrainingRecord *r, int view_white, int *features)
{
    int n = 0;
    uint64_t occ = r->occupied;
    while (occ != 0 && n < 32) {
        const int s = __builtin_ctzll(occ);
        occ &= occ - 1;
        const int nib = r->pieces[n / 2] >> (n % 2 * 4) & 15;
        features[n++] = net_feature(view_white, white_nibble(nib), kind_of_nibble(nib), s);
    }
    return n;
}

int position_features(const Position *p, int view_white, int *features)
{
    int n = 0;
    for (int s = 0; s < 64; s++) {
        const int code = p->squares[mailbox_of(s)];
        if (code == EMPTY) continue;
        features[n++] = net_feature(view_white, code > 0, (code > 0 ? code : -code) - 1, s);
    }
    return n;
}

char *record_fen(const TrainingRecord *r, char *buf)
{
    static const char letters[] = "PNBRQK..pnbrqk..";
    char *o = buf;
    int n = 0;
    for (int row = 0; row < 8; row++) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const int s = row * 8 + file;
            if (!(r->occupied >> s & 1) || n >= 32) {
                empty++;
                continue;
            }
            if (empty) *o++ = (char)('0' + empty);
            empty = 0;
            *o++ = letters[r->pieces[n / 2] >> (n % 2 * 4) & 15];
            n++;
        }
        if (empty) *o++ = (char)('0' + empty);
        if (row < 7) *o++ = '/';
    }
    sprintf(o, " %c - - %d %d", r->black ? 'b' : 'w', r->fifty, r->ply / 2 + 1);
    return buf;
}
