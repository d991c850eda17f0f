// nnue/nnue.h: the neural evaluation of the table's search: its training
// record (what the self-play games write and the trainer reads) and its net
// file. Both are little-endian and fixed here, so that the engine, the data
// and the trainer agree on them byte for byte.
#pragma once
#include <stddef.h>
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

// ---- net.cpp: the net in use and the choice of evaluation ---------------------------------------
// The engine takes nets of one output bucket with hidden a multiple of 16 up
// to NET_HIDDEN_MAX, and only parameters small enough that the integer
// formula above never overflows on any path (see net_check).
enum { NET_HIDDEN_MAX = 1024, NET_HIDDEN_STEP = 16, NET_NAME_MAX = 256 };
struct Net {
    NetHeader header;          // as read; hidden 0 while no net is loaded
    int16_t *feature_weights;  // [NET_INPUTS][hidden], 64-byte aligned
    int16_t *feature_bias;     // [hidden]
    int16_t *output_weights;   // [2 * hidden]
    int32_t output_bias;
    void *memory;             // the block the arrays above live in
    char name[NET_NAME_MAX];  // the EvalFile value it came from
};
extern Net net;  // the loaded net; read by every searching thread, written only between searches
// 1: the Hash search evaluates with `net`; 0: with the tapered evaluation.
// Written only between searches (the option EvalFile).
extern int net_active;
// The EvalFile value of the tapered evaluation.
#define EVAL_TAPERED "tapered"
// The net built into the program (the file at nets/vemo.nnue when the
// program was built), or size 0 when there was none.
const unsigned char *net_embedded(size_t *size);
// The embedded net's EvalFile value, "vemo-<checksum>.nnue", or NULL when none.
const char *net_embedded_name();
// The assembler text that puts a file's bytes between two global symbols of
// the read-only data, the first on a cache line (embed.cpp, and the tests).
#define NET_INCBIN(start, end, file)                                                                              \
    ".pushsection .rodata\n.balign 64\n.globl " start "\n" start ":\n.incbin \"" file "\"\n.globl " end "\n" end  \
    ":\n.byte 0\n.popsection\n"
// What EvalFile starts as: the embedded net once NET_BY_DEFAULT says so,
// else the tapered evaluation.
const char *eval_default_name();
// Why data of `size` bytes is not a net this engine takes, or NULL when it is one.
const char *net_check(const unsigned char *data, size_t size);
// Sets the evaluation by an EvalFile value: EVAL_TAPERED, the embedded net's
// name, or a file's path; empty is the default. On a refusal the evaluation in
// use stays and *why says what was wrong. 1 on success.
int eval_choose(const char *value, const char **why);
// The evaluation in use, as EvalFile names it.
const char *eval_name();
// The architecture of the net in use, e.g. "(768 -> 256) x 2 -> 1, SCReLU", into buf.
char *net_describe(char *buf, int size);
void reset_nnue_globals();  // the default evaluation back

// ---- infer.cpp: accumulators and the output, on the fastest path the processor has ------------
// The hidden units of both views: [0] White's, [1] Black's; `hidden` of each are used.
struct alignas(64) NetAccumulator {
    int16_t v[2][NET_HIDDEN_MAX];
};
// The inputs that change with one move, in both views: at most two come
// (castling: king and rook) and two go (a capture, en passant, castling).
struct NetDelta {
    int adds, subs;
    int16_t add[2][2], sub[2][2];  // [view][k], view 0 White's
};
enum { NET_PATH_PLAIN = 0, NET_PATH_SSE2 = 1, NET_PATH_AVX2 = 2, NET_PATHS = 3 };
// Picks a path for the tests: 1 when this build and processor have it. The
// program starts on the fastest one; every path gives the same numbers.
int net_use_path(int path);
int net_path();                                          // the path in use
void net_refresh(const Position *p, NetAccumulator *a);  // from scratch
void net_update(const NetAccumulator *parent, NetAccumulator *child, const NetDelta *d);
// The seam: the net's score of p in centipawns for the side to move, from
// its accumulator alone; the formula above, clamped to +-NET_SCORE_LIMIT
// (the search keeps every static score far from the mate scores).
enum { NET_SCORE_LIMIT = 19000 };
int net_evaluate(const Position *p, const NetAccumulator *a);

// ---- stack.cpp: a search thread's accumulators by ply ---------------------------------------------
// Each make records its inputs' change; an accumulator is only computed when
// its node evaluates, from the nearest computed one below it on the line, or
// from scratch when catching up would cost more.
struct NetPly {
    NetAccumulator acc;
    NetDelta delta;  // from the ply below
    int computed;
};
struct NetStack {
    NetPly at[MAX_PLY + 1];
};
void net_stack_root(NetStack *s, const Position *p);  // ply 0 from scratch
// After the move that reached ply `ply`: its change read from the undo entry.
void net_stack_move(NetStack *s, int ply, const Position *p);
// After a pass to ply `ply`: the same inputs as the ply below.
static inline void net_stack_pass(NetStack *s, int ply)
{
    s->at[ply].delta.adds = s->at[ply].delta.subs = 0;
    s->at[ply].computed = 0;
}
// The accumulator of ply `ply`, whose position is p, computed if it is not yet.
const NetAccumulator *net_stack_get(NetStack *s, int ply, const Position *p);
