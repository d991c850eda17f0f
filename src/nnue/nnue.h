// nnue/nnue.h: the neural evaluation of the table's search: its training
// record (what the self-play games write and the trainer reads) and its net
// file. Both are little-endian and fixed here, so that the engine, the data
// and the trainer agree on them byte for byte.
#pragma once
#include <stdint.h>
#include "position/position.h"

// ---- the training record ----------------------------------------------------------------------
// One quiet position of a self-play game, 32 bytes. Squares are numbered as
// the history tables number them: a8 = 0 .. h8 = 7, .., a1 = 56 .. h1 = 63.
// The pieces of the occupied squares, in increasing square order, are 4-bit
// codes: 0..5 a white pawn, knight, bishop, rook, queen, king; 8..13 black's.
// The piece on the n-th occupied square is in byte n / 2, the low nibble for
// an even n. Score and result are from White's side.
enum { RECORD_BYTES = 32 };
enum { RESULT_BLACK_WINS = 0, RESULT_DRAW = 1, RESULT_WHITE_WINS = 2 };
struct TrainingRecord {
    uint64_t occupied;   // bit s set: a piece on square s
    uint8_t pieces[16];  // the nibbles, at most 32 pieces
    int16_t score;       // the search's score, centipawns, White's side
    uint8_t result;      // RESULT_*
    uint8_t black;       // 1: Black to move
    uint8_t fifty;       // half-moves since the last capture or pawn move (capped at 255)
    uint8_t unused;      // 0
    uint16_t ply;        // half-moves played since the game's start
};
static_assert(sizeof(TrainingRecord) == RECORD_BYTES, "a training record is 32 bytes");

// ---- the net's inputs -------------------------------------------------------------------------
// 768 inputs per side: (own piece or the other side's) x 6 kinds x 64
// squares, seen from that side: Black's view mirrors the board top to bottom
// (square ^ 56), so that both sides see their own pieces marching up.
enum { NET_INPUTS = 768 };
// kind 0..5 (pawn .. king), white 1 for White's piece, s the square (a8 = 0),
// view_white 1 for White's view.
static inline int net_feature(int view_white, int white, int kind, int s)
{
    return (white == view_white ? 0 : 384) + kind * 64 + (view_white ? s : s ^ 56);
}

// ---- the net file -----------------------------------------------------------------------------
// A header, then the parameters, little-endian:
//   int16 feature_weights[NET_INPUTS][hidden]   scaled by quant_a
//   int16 feature_bias[hidden]                  scaled by quant_a
//   int16 output_weights[2 * hidden]            side to move's half first, scaled by quant_b
//   int32 output_bias                           scaled by quant_a * quant_b
// With a = clamp(accumulator, 0, quant_a) for every hidden unit of both halves,
// the score in centipawns for the side to move is
//   screlu: (sum(a * a * w) / quant_a + output_bias) * scale / (quant_a * quant_b)
//   crelu:  (sum(a * w) + output_bias) * scale / (quant_a * quant_b)
// in 64-bit integers, division rounding toward zero.
#define NET_MAGIC "VEMONNUE"
enum { NET_VERSION = 1, NET_ACT_CRELU = 0, NET_ACT_SCRELU = 1 };
struct NetHeader {
    char magic[8];        // NET_MAGIC, no terminating zero
    uint32_t version;     // NET_VERSION
    uint32_t inputs;      // NET_INPUTS
    uint32_t hidden;      // units per side
    uint32_t buckets;     // output buckets; 1
    uint32_t activation;  // NET_ACT_*
    int32_t quant_a;      // e.g. 255
    int32_t quant_b;      // e.g. 64
    int32_t scale;        // e.g. 400
    uint32_t checksum;    // FNV-1a (32 bits) of every byte after the header
    uint32_t unused;      // 0
};
static_assert(sizeof(NetHeader) == 48, "the net header is 48 bytes");

// ---- record.cpp: records and inputs from positions ---------------------------------------------
// The record of p: score in centipawns from White's side, result RESULT_*,
// ply the half-moves since the game's start.
void record_pack(const Position *p, int score_white, int result, int ply, TrainingRecord *r);
// The active inputs of the record's position in view_white's view, into
// features (at most 32); returns their number. The same list, in the same
// order, as position_features of the position the record was packed from.
int record_features(const TrainingRecord *r, int view_white, int *features);
// The active inputs of p, by increasing square; returns their number.
int position_features(const Position *p, int view_white, int *features);
// The record's position as the FEN fenread reads (no castling, no en
// passant: the record keeps neither), into buf of at least 96 bytes.
char *record_fen(const TrainingRecord *r, char *buf);
