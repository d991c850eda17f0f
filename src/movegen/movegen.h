// movegen/movegen.h: move records, move lists, the undo stack, attack tests,
// the direction table, legality probes, the generators, make and unmake.
#pragma once
#include "position/position.h"

// ---- records ----------------------------------------------------------------
// kind: 0 ordinary, 2/3 white short/long castling, 4/5 black short/long,
// 6 en passant, 7..10 white promotion to Q R B N, 17..20 black promotion to q r b n.
struct Move {
    int16_t from;       // origin square
    int16_t to;         // target square (the castling rook's square for Chess960 castling)
    int16_t captured;   // code of the captured piece (the pawn for en passant), 0 for none
    int16_t value;      // ordering score, written by the raters
    int16_t kind;
};
static_assert(sizeof(Move) == 10, "Move is five 16-bit fields");

typedef Move MoveList[256];

// One undo record. Wider than the 16-bit original where a value can exceed
// 16 bits (material with configured piece values, a large FEN clock).
struct StackEntry {
    int16_t from;           // origin; the king's start square for castling
    int16_t to;             // target; the king's target square for castling
    int16_t captured;       // code of the piece taken
    int16_t undo_code;      // 0, -1..-6 castling flags taken, or the kind 2..20
    int16_t captured_slot;  // slot of the captured piece before the move
    int16_t rook_from;      // castling: the rook's start square
    uint8_t old_flags;      // FLAGS_SAVED and the six castling flags before the move, when it changed one
    int fifty;              // fifty before the move
    int ep_field;           // ep_field before the move
    int material;           // material before the move
    uint64_t hash_key;      // hash_key after the move
};

// Bits of StackEntry.old_flags: the flags in the order moved_K, moved_k,
// moved_RL, moved_RR, moved_rL, moved_rR, and the mark that they were saved.
enum { FLAGS_SAVED = 0x80 };

// The undo stack holds the longest legal game (under 6,000 moves) plus the
// search's 64 plies. Front ends refuse moves once a game reaches GAME_PLY_LIMIT.
enum { STACK_SIZE = 12160, GAME_PLY_LIMIT = STACK_SIZE - 80 };

// ---- moves.cpp: global lists and the undo stack -------------------------------
extern StackEntry movestack[STACK_SIZE];  // entry k: undo record of the k-th move; entry 0: key of the loaded position
extern MoveList list_test[64];            // full-width search, one per ply
extern MoveList list_qs[64];              // quiescence search, one per ply
extern MoveList list2;                    // move text checks (scan_input)
extern MoveList list22;                   // console analysis

// ---- attack.cpp ------------------------------------------------------------------
extern const int mv_s[8];                 // knight steps
extern const int mv_k[8];                 // king steps
extern const int mv_r[4];                 // rook directions
extern const int mv_b[4];                 // bishop directions
extern const int mv_q[8];                 // queen directions
extern unsigned char direction[99 * 99];  // 10 when two playing squares share a line, else 0
extern signed char ray_step[99 * 99];     // unit step from a toward b along their common line, else 0
extern Position p_test;                   // scratch board for init_d_table
int attack_w(Position *p, int sq);        // 1 when a black piece attacks sq
int attack_b(Position *p, int sq);        // 1 when a white piece attacks sq
int imschach(Position *p);                // "in check": the side to move's king is attacked
int direct(int a, int b);                 // direction entry of (a, b)
int attack2(int a, int b);                // used only while building direction
void init_d_table();                      // builds direction once at start-up

// The pieces of the side `color` pinned against its own king K: a piece is
// pinned when it is the only piece between K and an enemy slider that moves
// along their common line. Writes the pinned squares and their steps from K,
// returns how many (at most one per line). A pinned piece may move only to
// squares t with ray_step[K * 99 + t] equal to its step.
static inline int find_pins(const Position *p, int K, int color, int *pinned, int *step)
{
    const int *sq = p->squares;
    const int first = color == 1 ? SLOT_BLACK_PAWNS : SLOT_WHITE_PAWNS;
    const int last = color == 1 ? SLOT_LAST : SLOT_BLACK_PAWNS - 1;
    int n = 0;
    for (int slot = first; slot <= last; slot++) {
        const int e = p->piece_list[slot];
        if (e == 0 || direction[e * 99 + K] == 0) continue;
        const int kind = -sq[e] * color;  // the enemy piece seen as a positive code
        if (kind < 3 || kind > 5) continue;
        const int d = ray_step[K * 99 + e];
        const bool diagonal = d == 9 || d == -9 || d == 11 || d == -11;
        if ((kind == 3 && !diagonal) || (kind == 4 && diagonal)) continue;
        int x = K + d;
        while (sq[x] == 0) x += d;
        if (x == e || sq[x] * color < 0) continue;
        int y = x + d;
        while (sq[y] == 0) y += d;
        if (y != e) continue;
        pinned[n] = x;
        step[n] = d;
        n++;
    }
    return n;
}

// The pin step of the piece on s, 0 when it is free.
static inline int pin_of(int s, int pins, const int *pinned, const int *step)
{
    for (int j = 0; j < pins; j++)
        if (pinned[j] == s) return step[j];
    return 0;
}

// ---- legal.cpp: probes (nonzero = the move leaves the mover's king attacked) ----
int t_mv_p_w(Position *p, int a, int b);  // knight, bishop, rook, queen move of white
int t_mv_p_b(Position *p, int a, int b);
int t_mv_B_w(Position *p, int a, int b);  // pawn move of white, en passant included
int t_mv_B_b(Position *p, int a, int b);
int t_mv_k_w(Position *p, int a, int b);  // king move of white
int t_mv_k_b(Position *p, int a, int b);
// Chess960 castling tests: 1 = allowed
int t_mv_RW_s(Position *p);
int t_mv_RW_l(Position *p);
int t_mv_RB_s(Position *p);
int t_mv_RB_l(Position *p);

// ---- generate.cpp ----------------------------------------------------------------
int makemovelist(Position *p, Move *list);        // legal moves in the fixed order; returns count
// ---- captures.cpp ----------------------------------------------------------------
int makepseudocaptures(Position *p, Move *list);  // captures, en passant, queen promotions; not legality-tested
// ---- count.cpp --------------------------------------------------------------------
int count_legal_moves(Position *p);               // same count as makemovelist, no list written

// ---- domove.cpp ---------------------------------------------------------------------
void domove(Move m, Position *p);   // plays a generated move; trusts it
void undomove(Position *p);         // takes back entry stack_ply

// ---- fencheck.cpp ---------------------------------------------------------------------
// The front ends' check before loading outside FEN text: NULL when the text fits
// the data model (at most 8 pawns and 7 other pieces a side, one king each, the
// side not to move not in check), else a one-line reason. Changes no global.
const char *fen_refusal(const char *text);
