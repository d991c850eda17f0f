// eval/eval.h: static evaluation, the full material recount with its endgame
// switch, and the static exchange estimate. Piece values and square tables
// live with the position record (position.h), because make needs them too.
#pragma once
#include "position/position.h"

// ---- evaluate.cpp -------------------------------------------------------------
int evalnega(Position *p);          // score for the side to move: material + king shelter + unstoppable pawns
void state(Position *p);            // recounts material, then may switch pawn/king tables to their endgame forms
int material_recount(Position *p);  // the recount of state without its switch: the material of p with the current tables

// ---- see.cpp --------------------------------------------------------------------
extern const int see_values[13];  // piece values in pawns by code + 6
int see(Position *p, int t, int u);

// ---- tapered.cpp: the evaluation of the table's search --------------------------------
// The evaluation's caches, one set per search thread: the caller owns them,
// and they are never shared between threads. The pawn table (256 KB) and the
// scores of whole positions (512 KB) stay in a core's own cache.
enum { PAWN_TABLE_BITS = 12, PAWN_TABLE_SIZE = 1 << PAWN_TABLE_BITS };
// An entry is found by the pawns themselves: no two sets of pawns share
// one. A cleared entry is the true one of a board without pawns.
struct alignas(64) PawnEntry {
    uint64_t pawns[2];        // white's, black's pawns (bit 0 = a8, 63 = h1)
    uint64_t passed[2];       // passed pawns of white, black
    int32_t score;            // the pawns' packed middlegame and endgame score, white minus black
    int32_t shelter[2];       // packed shelter and storm score of white's, black's king on shelter_king
    uint8_t shelter_king[2];  // that king's square (0..63) + 1; 0: not counted yet
    uint8_t shelter_open[2];  // files before that king without a pawn of its side
    uint8_t unused[16];       // pads the entry to a cache line
};
static_assert(sizeof(PawnEntry) == 64, "a pawn entry is a cache line");
// A score entry is one word: the position key's bits above the index's 16,
// and below them the score + 0x8000 (never 0, so a cleared word matches no
// position). Index and stored bits together are the whole key.
enum { SCORE_CACHE_BITS = 16, SCORE_CACHE_SIZE = 1 << SCORE_CACHE_BITS };
struct PawnTable {
    PawnEntry entry[PAWN_TABLE_SIZE];
    uint64_t scores[SCORE_CACHE_SIZE];
};
void pawn_table_clear(PawnTable *t);
// Starts loading the score cache's word for the position key `key`.
static inline void eval_prefetch(const PawnTable *t, uint64_t key)
{
    __builtin_prefetch(&t->scores[key & (SCORE_CACHE_SIZE - 1)]);
}
// The score of p in centipawns for the side to move, a function of the board
// and the side to move only (never the search's history, nor square_value);
// |score| < 20000. Thread-safe given its own table; t may be NULL (no cache).
int eval_tapered(const Position *p, PawnTable *t);
