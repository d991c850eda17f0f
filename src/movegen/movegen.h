// movegen/movegen.h: move records, move lists, the undo stack, the board's lines, attack tests,
// the direction table, legality probes, the generators, make and unmake.
#pragma once
#include <assert.h>
#include <string.h>
#include "position/position.h"

// ---- records ----------------------------------------------------------------
// kind: 0 ordinary, 2/3 white short/long castling, 4/5 black short/long,
// 6 en passant, 7..10 white promotion to Q R B N, 17..20 black promotion to q r b n.
struct Move {
    int16_t from;      // origin square
    int16_t to;        // target square (the castling rook's square for Chess960 castling)
    int16_t captured;  // code of the captured piece (the pawn for en passant), 0 for none
    int16_t value;     // ordering score, written by the raters
    int16_t kind;
};
static_assert(sizeof(Move) == 10, "Move is five 16-bit fields");

typedef Move MoveList[256];

// No move: from 0, the mark every "none" test reads (a pass, no table move, no killer yet).
inline constexpr Move MOVE_NONE = {0, 0, 0, 0, 0};

// The one way a move record is built: unrated, value 0.
static inline Move make_move(int from, int to, int captured, int kind)
{
    Move m;
    m.from = (int16_t)from;
    m.to = (int16_t)to;
    m.captured = (int16_t)captured;
    m.value = 0;
    m.kind = (int16_t)kind;
    return m;
}

// Whether a and b are the same move: squares and kind; the captured code
// follows from them on one board, the rating is no part of a move.
static inline bool move_equal(const Move &a, const Move &b)
{
    return a.from == b.from && a.to == b.to && a.kind == b.kind;
}

// ---- castling ------------------------------------------------------------------
// The squares of each castling kind (KIND_WHITE_SHORT .. KIND_BLACK_LONG) in
// standard chess, and which rooks[] entry holds its rook's start square (the
// Chess960 form). The king and the rook always land on king_to and rook_to.
struct CastlingSquares {
    int king_from, king_to, rook_from, rook_to, rook_index;
};
static constexpr CastlingSquares castling_squares[6] = {
    {0, 0, 0, 0, 0},     {0, 0, 0, 0, 0},     {95, 97, 98, 96, 1},
    {95, 93, 91, 94, 0}, {25, 27, 28, 26, 3}, {25, 23, 21, 24, 2},
};
static constexpr bool is_castling_kind(int kind) { return kind >= KIND_WHITE_SHORT && kind <= KIND_BLACK_LONG; }
static constexpr bool is_promotion_kind(int kind) { return kind >= KIND_WHITE_QUEEN; }
// The castling kind of side C (1 white, -1 black), short or long.
static constexpr int castling_kind(int C, bool short_side)
{
    return C == 1 ? (short_side ? KIND_WHITE_SHORT : KIND_WHITE_LONG)
                  : (short_side ? KIND_BLACK_SHORT : KIND_BLACK_LONG);
}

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
// The undo stack and its key filter are per thread: each search thread makes
// moves on its own copy of the game. __thread rather than thread_local: the
// compiler then knows there is nothing to construct and reads them directly.
extern __thread StackEntry movestack[STACK_SIZE];  // entry k: undo record of the k-th move; entry 0: key of the loaded position
extern MoveList list_test[MAX_PLY];                // full-width search, one per ply
extern MoveList list_qs[MAX_PLY];                  // quiescence search, one per ply
extern MoveList list2;                             // move text checks (scan_input)
extern MoveList list22;                            // console analysis
void reset_moves_globals();                        // all of them emptied

// The keys of undo entries 0..stack_ply - 1, counted by their low bits and
// kept by every push and pop of the stack, so that the repetition test learns
// from one look that no entry below the top holds a key (most nodes); a count
// above 0 may be another key with the same low bits. Counts reach at most
// STACK_SIZE.
enum { KEY_FILTER_SIZE = 1024 };
extern __thread uint16_t key_filter[KEY_FILTER_SIZE];
static inline uint16_t &key_filter_count(uint64_t key) { return key_filter[key & (KEY_FILTER_SIZE - 1)]; }
// Counts entries 0..top - 1 from scratch: after the stack was set some other way.
void key_filter_rebuild(int top);
// The stack has just grown to n entries above entry 0, with entry n - 1
// written: it joins the count. At n == 1 nothing below the loaded position
// counts, whatever the counts held before.
static inline void key_filter_push(int n)
{
    if (n == 1) key_filter_rebuild(1);
    else key_filter_count(movestack[n - 1].hash_key)++;
}
// The stack is about to shrink from n to n - 1: entry n - 1 leaves the count.
static inline void key_filter_pop(int n) { key_filter_count(movestack[n - 1].hash_key)--; }

// ---- the board's lines: one vocabulary for every attack, pin and check test ----
// Steps in the generators' orders. A slider moves along unit steps; each unit
// step runs along a diagonal or a straight line.
inline constexpr int mv_s[8] = {19, -19, 8, -8, 12, -12, 21, -21};  // knight jumps
inline constexpr int mv_k[8] = {1, -1, 10, -10, 9, -9, 11, -11};    // king steps: every unit step
inline constexpr int mv_r[4] = {1, -1, 10, -10};                    // rook directions
inline constexpr int mv_b[4] = {9, -9, 11, -11};                    // bishop directions
inline constexpr int mv_q[8] = {1, -1, 9, 10, 11, -9, -10, -11};    // queen directions
enum { LINE_DIAGONAL = 1, LINE_STRAIGHT = 2 };
// The line kind joining two squares dx columns and dy rows apart (0 for none,
// and for a square and itself).
static constexpr int line_of_offset(int dx, int dy)
{
    return dx == 0 && dy == 0 ? 0 : dx == 0 || dy == 0 ? LINE_STRAIGHT : dx == dy || dx == -dy ? LINE_DIAGONAL : 0;
}
// The line kind of a unit step (0 for any other number).
static constexpr int line_of_step(int d)
{
    return d == 9 || d == -9 || d == 11 || d == -11   ? LINE_DIAGONAL
           : d == 1 || d == -1 || d == 10 || d == -10 ? LINE_STRAIGHT
                                                      : 0;
}
// The lines a piece kind (a positive code) moves on: 0 for the non-sliders.
static constexpr int lines_of_kind(int kind)
{
    return kind == BISHOP  ? LINE_DIAGONAL
           : kind == ROOK  ? LINE_STRAIGHT
           : kind == QUEEN ? LINE_DIAGONAL | LINE_STRAIGHT
                           : 0;
}
struct LineTables {
    unsigned char of_kind[8];   // lines_of_kind by kind 0..7
    unsigned char of_step[23];  // line_of_step by step + 11
};
static constexpr LineTables make_line_tables()
{
    LineTables t{};
    for (int k = 0; k < 8; k++) t.of_kind[k] = (unsigned char)lines_of_kind(k);
    for (int d = -11; d <= 11; d++) t.of_step[d + 11] = (unsigned char)line_of_step(d);
    return t;
}
static constexpr LineTables line_tables = make_line_tables();
// The knight's jumps (mv_s) by offset + 21: whether a knight on a square s
// attacks s + d.
struct LeapTable {
    bool knight[43];
};
static constexpr LeapTable make_leap_table()
{
    LeapTable t{};
    for (int d : mv_s) t.knight[d + 21] = true;
    return t;
}
static constexpr LeapTable leap_table = make_leap_table();
static inline bool knight_jump(int d) { return d >= -21 && d <= 21 && leap_table.knight[d + 21]; }

// Filled once at start-up (init_d_table), by a * 99 + b for two squares:
extern signed char ray_step[99 * 99];     // the unit step from a toward b along their common line, else 0
extern unsigned char line_kind[99 * 99];  // line_of_step of that step: LINE_DIAGONAL, LINE_STRAIGHT or 0
extern unsigned char direction[99 * 99];  // 10 when a and b share a line, else 0

// The first square from s along unit step d that is not empty: a piece or
// the border.
static inline int first_piece(const int *sq, int s, int d)
{
    int x = s + d;
    while (sq[x] == 0) x += d;
    return x;
}
// Whether every square from a toward b along unit step d, b left out, is
// empty: a slider on a reaches b.
static inline bool clear_to(const int *sq, int a, int b, int d)
{
    int x = a + d;
    while (x != b && sq[x] == 0) x += d;
    return x == b;
}
// clear_to with the square `lifted` counted as empty: a piece lifted from it
// (the king whose squares are tested, a piece about to move).
static inline bool clear_to_lifted(const int *sq, int a, int b, int d, int lifted)
{
    int x = a + d;
    while (x != b && (sq[x] == 0 || x == lifted)) x += d;
    return x == b;
}
// Whether the piece of code c, seen from its own side (c times its colour:
// 1..6 its own pieces), moves along the line of unit step d.
static inline bool slides_along(int c, int d)
{
    return (unsigned)c < 8 && (line_tables.of_kind[c] & line_tables.of_step[d + 11]) != 0;
}
// Whether the first piece from s along unit step d is a slider of the side
// `color` (1 white, -1 black) that moves along that line: the slider behind
// s, which attacks s (and whatever stands on s hides from it).
static inline bool slider_behind(const int *sq, int s, int d, int color)
{
    return slides_along(sq[first_piece(sq, s, d)] * color, d);
}
// Whether a bishop, rook or queen (piece: its positive code) on `from` reaches
// `to` along one of its lines with every square between empty.
static inline bool slider_reaches(const int *sq, int piece, int from, int to)
{
    if (!(line_kind[from * 99 + to] & line_tables.of_kind[piece])) return false;
    return clear_to(sq, from, to, ray_step[from * 99 + to]);
}

// ---- attack.cpp ------------------------------------------------------------------
int attack_w(Position *p, int sq);  // 1 when a black piece attacks sq
int attack_b(Position *p, int sq);  // 1 when a white piece attacks sq
int imschach(Position *p);          // "in check": the side to move's king is attacked
int direct(int a, int b);           // direction entry of (a, b)
// After make, whether move m gave check: the moved (or promoted) piece attacks
// the enemy king, or a line to that king opened through a square the move
// emptied. Equals imschach only when the side now to move was not attacked
// before the move, as in every position reached by legal moves from a legal
// one; castling is tested on the whole board.
int gives_check(Position *p, const Move *m);
void init_d_table();  // builds the line tables once at start-up

// After make of a move from makepseudocaptures by a side that was not in
// check: 1 when that side's king is attacked now (the move was not legal).
// Only a piece that stood on a line with its own king can expose it: a king
// move and en passant are tested on the whole board, any other move by the
// slider behind the square it left. With EP_OFF_LINE false, an en-passant
// capture by a pawn off every line of its king is passed as legal although
// the taken pawn alone can open a line to it: the plain search's quiescence
// has always passed that corner, and keeps it so that its node counts stay.
template <bool EP_OFF_LINE> static inline int exposed_after_make(Position *p, const Move &m)
{
    const int white_moved = p->color == -1;
    const int k = white_moved ? p->wking : p->bking;
    if (!direction[m.from * 99 + k] && !(EP_OFF_LINE && m.kind == KIND_EN_PASSANT)) return 0;
    if (m.to == k || m.kind == KIND_EN_PASSANT) return white_moved ? attack_w(p, k) : attack_b(p, k);
    return slider_behind(p->squares, k, ray_step[k * 99 + m.from], white_moved ? -1 : 1);
}

// ---- legal.cpp: probes (nonzero = the move leaves the mover's king attacked) ----
int t_mv_p_w(Position *p, int a, int b);  // knight, bishop, rook, queen move of white
int t_mv_p_b(Position *p, int a, int b);
int t_mv_B_w(Position *p, int a, int b);  // pawn move of white, en passant included
int t_mv_B_b(Position *p, int a, int b);
int t_mv_k_w(Position *p, int a, int b);  // king move of white
int t_mv_k_b(Position *p, int a, int b);
// Whether a capture or en-passant capture from makepseudocaptures keeps the
// mover's king safe, for a side not in check: 1 = legal.
int capture_is_legal(Position *p, const Move *m);
// For a side not in check: 1 when makemovelist lists the ordinary quiet
// move from -> to (not castling, not a promotion), else 0; any squares may be asked.
int quiet_is_legal(Position *p, int from, int to);
// Chess960 castling of the given kind for the side to castle, whose rights
// and rook on rooks[] the caller has checked, not in check: 1 = allowed.
int castle960_ok(Position *p, int kind);

// ---- probe.cpp ----------------------------------------------------------------------
// For a side not in check: 1 when makemovelist lists the ordinary move (kind
// KIND_NORMAL, a capture or not) from -> to, with the move written to *m;
// else 0. Any squares may be asked: a remembered move is checked this way.
int ordinary_move_is_legal(Position *p, int from, int to, Move *m);

// ---- generate.cpp ----------------------------------------------------------------
int makemovelist(Position *p, Move *list);  // legal moves in the fixed order; returns count
// The same, told whether the side to move is in check: 1 or 0, or -1 to test it.
int makemovelist_known(Position *p, Move *list, int in_check);
// ---- captures.cpp ----------------------------------------------------------------
int makepseudocaptures(Position *p, Move *list);  // captures, en passant, queen promotions; not legality-tested
// ---- dead.cpp ----------------------------------------------------------------------
// 1 when no sequence of legal moves can mate, for either side: no pawn, rook or
// queen, and either at most one minor piece on the board or only bishops, all
// on squares of one colour (the draw rules' insufficient material).
int dead_position(const Position *p);
// ---- count.cpp --------------------------------------------------------------------
int count_legal_moves(Position *p);  // same count as makemovelist, no list written
// The sum of count_legal_moves over the positions after each legal move of p,
// and the number of those moves in *moves; p is the same record afterwards.
int count_two_plies(Position *p, int *moves);
// The counters use the popcnt instruction where the processor has one (chosen
// at the first count). true: the portable form every processor runs, as
// tests use it; false: the processor's choice again. Both count the same.
void use_portable_counters(bool portable);

// ---- domove.cpp ---------------------------------------------------------------------
// domove plays a generated move and trusts it; undomove takes back entry
// stack_ply. Both update the board, slots, counts, flags, material and the key
// in place; the undo entry keeps what cannot be recomputed cheaply. An ordinary
// move takes the short paths below, which the search's loops take inline
// (domove_inline, undomove_inline); castling, en passant and promotions go out
// of line.
void domove(Move m, Position *p);
void undomove(Position *p);
void domove_special(Move m, Position *p);
void undomove_special(Position *p);
// The castling flags after a king move or a move from or to a castling rook's
// square; returns the undo code (0 when no right went) and saves the old flags
// in the entry when one changed.
int update_rights(Position *p, StackEntry *e, int P, int a, int b, int k);
// The key rows by piece code + 6, so that a key is two loads and no branch;
// the empty square's row is all zero, so a capture's key needs no test.
extern const uint64_t *const key_row[13];
static inline uint64_t make_key(int c, int s) { return key_row[c + 6][s]; }
// The rows of square_value by piece code + 7: a row is one load.
extern int *const square_value_row[15];

// The six castling flags as the bits of StackEntry.old_flags, and back.
static inline int pack_flags(const Position *p)
{
    return p->moved_K | p->moved_k << 1 | p->moved_RL << 2 | p->moved_RR << 3 | p->moved_rL << 4 | p->moved_rR << 5;
}

static inline void unpack_flags(Position *p, int f)
{
    p->moved_K = f & 1;
    p->moved_k = f >> 1 & 1;
    p->moved_RL = f >> 2 & 1;
    p->moved_RR = f >> 3 & 1;
    p->moved_rL = f >> 4 & 1;
    p->moved_rR = f >> 5 & 1;
}

// Whether a or b is one of the castling rooks' start squares: one look in
// marks that are remade whenever rooks[] differs from what they were made for.
static inline int on_rook_start(int a, int b)
{
    if (memcmp(rook_start_marked, rooks, sizeof rook_start_marked) != 0) {
        memset(rook_start_mark, 0, sizeof rook_start_mark);
        for (int i = 0; i < 4; i++)
            if (rooks[i] >= 0 && rooks[i] < 120) rook_start_mark[rooks[i]] = 1;
        memcpy(rook_start_marked, rooks, sizeof rook_start_marked);
    }
    return rook_start_mark[a] | rook_start_mark[b];
}

static inline void domove_inline(Move m, Position *p)
{
    if (m.kind != KIND_NORMAL) {
        domove_special(m, p);
        return;
    }
    // an ordinary move or capture: the board, what the piece codes decide,
    // then the undo entry and the counters
    // squares and slots are never negative: read without sign extension
    const int a = (uint16_t)m.from, b = (uint16_t)m.to;
    int *sq = p->squares;
    const int P = sq[a], T = sq[b];
    int *slot = p->slot, *list = p->piece_list;
    const int s = slot[b], mover = slot[a];
    list[s] = 0;
    list[mover] = b;
    slot[b] = mover;
    slot[a] = 0;
    sq[b] = P;
    sq[a] = 0;
    const int *row = square_value_row[P + 7];
    const int d = row[b] - row[a];
    const int material = p->material, fifty = p->fifty, old_ep = p->ep_field;
    p->material = material + (P > 0 ? d : -d) - value_piece[T + 7];
    p->fifty = (T != 0 || P == PAWN || P == -PAWN) ? 0 : fifty + 1;
    const uint64_t old_key = p->hash_key;
    uint64_t h = old_key ^ hash_side ^ make_key(P, a) ^ make_key(P, b) ^ make_key(T, b);
    int ep = 0;
    if (P == PAWN && b - a == -20) ep = a - 10;
    else if (P == -PAWN && b - a == 20) ep = a + 10;
    else if (P == KING) p->wking = b;
    else if (P == -KING) p->bking = b;
    p->ep_field = ep;
    if (old_ep != ep) {
        if (old_ep) h ^= ephashkey[old_ep];
        if (ep) h ^= ephashkey[ep];
    }
    p->hash_key = h;

    const int n = ++p->stack_ply;
    assert(n < STACK_SIZE);
    StackEntry *e = &movestack[n];
    if (n == 1) {
        movestack[0].hash_key = old_key;
        key_filter_rebuild(1);
    } else {
        assert(movestack[n - 1].hash_key == old_key);  // the key below is the one just left
        key_filter_count(old_key)++;
    }
    e->hash_key = h;
    e->from = (int16_t)a;
    e->to = (int16_t)b;
    e->captured = (int16_t)T;
    e->undo_code = 0;
    e->old_flags = 0;
    e->captured_slot = (int16_t)s;
    // neighbouring fields are written apart: side by side the compiler would
    // gather them into a vector store, which costs more than the plain stores
    e->material = material;
    p->piece_count[m.captured + 5]--;
    e->fifty = fifty;
    p->halfmove_nr++;
    e->ep_field = old_ep;
    p->color = -p->color;
    ply++;
    if ((p->moved_K & p->moved_k) == 0 && (P == KING || P == -KING || on_rook_start(a, b)))
        e->undo_code = (int16_t)update_rights(p, e, P, a, b, KIND_NORMAL);
    assert(position_ok(p));
}

static inline void undomove_inline(Position *p)
{
    const int n = p->stack_ply;
    const StackEntry *e = &movestack[n];
    if (e->undo_code > 0) {
        undomove_special(p);
        return;
    }
    // an ordinary move: a code of 0, or -1..-6 for the castling flags it took
    const uint64_t below = e[-1].hash_key;
    p->hash_key = below;
    key_filter_count(below)--;
    p->stack_ply = n - 1;
    p->color = -p->color;
    ply--;
    int *sq = p->squares, *slot = p->slot, *list = p->piece_list;
    const int from = (uint16_t)e->from, to = (uint16_t)e->to, T = e->captured, s = (uint16_t)e->captured_slot;
    const int P = sq[to], mover = slot[to];
    slot[from] = mover;
    list[mover] = from;
    // the counters between the board's stores, for the reason make has
    p->material = e->material;
    sq[from] = P;
    slot[to] = s;
    p->fifty = e->fifty;
    list[s] = to;
    sq[to] = T;
    p->ep_field = e->ep_field;
    p->halfmove_nr--;
    if (P == KING) p->wking = from;
    else if (P == -KING) p->bking = from;
    p->piece_count[T + 5]++;
    if (e->old_flags & FLAGS_SAVED) unpack_flags(p, e->old_flags);
    assert(position_ok(p));
}

// ---- fencheck.cpp ---------------------------------------------------------------------
// The front ends' check before loading outside FEN text: NULL when the text fits
// the data model (at most 8 pawns and 7 other pieces a side, one king each, the
// side not to move not in check), else a one-line reason. Changes no global.
const char *fen_refusal(const char *text);
