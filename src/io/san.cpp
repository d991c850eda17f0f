// io/san.cpp: moves in standard algebraic notation, as PGN writes them, and the
// wider range of move texts people type: SAN with or without marks, castling
// with letters or zeros, and coordinates with a hyphen or in capitals.
#include <string.h>
#include "io/io.h"

static MoveList san_list;     // the position's legal moves, for disambiguation and matching
static MoveList san_replies;  // the replies after a move, for its check mark

static const char PIECE_LETTERS[] = "  NBRQK";  // by piece kind, KNIGHT .. KING

static int is_castling(const Move &m) { return m.kind >= KIND_WHITE_SHORT && m.kind <= KIND_BLACK_LONG; }
static int is_promotion(const Move &m)
{
    return (m.kind >= KIND_WHITE_QUEEN && m.kind <= KIND_WHITE_KNIGHT) ||
           (m.kind >= KIND_BLACK_QUEEN && m.kind <= KIND_BLACK_KNIGHT);
}
static int is_short_castling(const Move &m) { return m.kind == KIND_WHITE_SHORT || m.kind == KIND_BLACK_SHORT; }

// The piece a promotion makes (KNIGHT .. QUEEN); the kinds run queen, rook, bishop, knight.
static int promoted_kind(const Move &m)
{
    const int k = m.kind >= KIND_BLACK_QUEEN ? m.kind - KIND_BLACK_QUEEN : m.kind - KIND_WHITE_QUEEN;
    return QUEEN - k;
}

static int kind_on(const Position *p, int sq)
{
    const int c = p->squares[sq];
    return c < 0 ? -c : c;
}

static char file_of(int sq) { return (char)('a' + sq % 10 - 1); }
static char rank_of(int sq) { return (char)('0' + 10 - sq / 10); }

int san_write(Position *p, Move m, char *out)
{
    char *w = out;
    const int n = makemovelist(p, san_list);
    const int piece = kind_on(p, m.from);
    if (is_castling(m)) {
        strcpy(w, is_short_castling(m) ? "O-O" : "O-O-O");
        w += strlen(w);
    } else if (piece == PAWN) {
        if (p->squares[m.to] != EMPTY || m.kind == KIND_EN_PASSANT) {
            *w++ = file_of(m.from);
            *w++ = 'x';
        }
        *w++ = file_of(m.to);
        *w++ = rank_of(m.to);
        if (is_promotion(m)) {
            *w++ = '=';
            *w++ = PIECE_LETTERS[promoted_kind(m)];
        }
    } else {
        *w++ = PIECE_LETTERS[piece];
        // The fewest characters that tell this piece from its twins: the file,
        // else the rank, else both.
        int twins = 0, same_file = 0, same_rank = 0;
        for (int i = 0; i < n; i++) {
            const Move &o = san_list[i];
            if (is_castling(o) || o.to != m.to || o.from == m.from || kind_on(p, o.from) != piece) continue;
            twins++;
            if (o.from % 10 == m.from % 10) same_file++;
            if (o.from / 10 == m.from / 10) same_rank++;
        }
        if (twins > 0) {
            if (same_file == 0) *w++ = file_of(m.from);
            else if (same_rank == 0) *w++ = rank_of(m.from);
            else {
                *w++ = file_of(m.from);
                *w++ = rank_of(m.from);
            }
        }
        if (p->squares[m.to] != EMPTY) *w++ = 'x';
        *w++ = file_of(m.to);
        *w++ = rank_of(m.to);
    }

    // The copy shares the undo stack; entry 0 is the only entry at or below the
    // caller's stack_ply that a make can write, so it is put back.
    static Position copy;
    copy = *p;
    const uint64_t entry0_key = movestack[0].hash_key;
    domove(m, &copy);
    const int replies = makemovelist(&copy, san_replies);
    if (imschach(&copy)) *w++ = replies == 0 ? '#' : '+';
    undomove(&copy);
    movestack[0].hash_key = entry0_key;
    *w = 0;
    return (int)(w - out);
}

// A promotion piece letter, either case, as a piece kind; 0 for anything else.
static int promotion_piece(char c)
{
    switch (c) {
    case 'Q':
    case 'q': return QUEEN;
    case 'R':
    case 'r': return ROOK;
    case 'B':
    case 'b': return BISHOP;
    case 'N':
    case 'n': return KNIGHT;
    }
    return 0;
}

static int is_file(char c) { return c >= 'a' && c <= 'h'; }
static int is_rank(char c) { return c >= '1' && c <= '8'; }
static int square_of(char f, char r) { return 10 * (10 - (r - '0')) + (f - 'a' + 1); }

// What the text asks for; 0 in a field means "not given".
struct MoveText {
    int castling;   // 1 short, 2 long
    int piece;      // PAWN .. KING, the moving piece
    int from_file;  // 1..8
    int from_rank;  // mailbox row 2..9
    int to;         // target square
    int promote;    // KNIGHT .. QUEEN
    int squares;    // both squares given as coordinates
};

// Coordinates in either case with an optional "-", "x" or ":" between the
// squares, then an optional promotion letter, with or without "=". A piece
// letter may come first, in either case, as the console's own lines write
// moves ("Ng1-f3", "ng8-f6").
static int parse_coordinates(const char *s, MoveText *t)
{
    memset(t, 0, sizeof *t);
    const char *letter = s[0] ? strchr("NBRQKnbrqk", s[0]) : NULL;
    if (letter && s[1] && (is_file(s[1]) || (s[1] >= 'A' && s[1] <= 'H')) && is_rank(s[2])) {
        t->piece = KNIGHT + (int)(letter - "NBRQKnbrqk") % 5;
        s++;
    }
    char c[10];
    int n = 0;
    for (; s[n] && n < 9; n++) c[n] = (char)(s[n] >= 'A' && s[n] <= 'H' ? s[n] - 'A' + 'a' : s[n]);
    if (s[n]) return 0;
    c[n] = 0;
    if (n < 4 || !is_file(c[0]) || !is_rank(c[1])) return 0;
    int i = 2;
    if (c[i] == '-' || c[i] == 'x' || c[i] == ':') i++;
    if (!is_file(c[i]) || !is_rank(c[i + 1])) return 0;
    const int from = square_of(c[0], c[1]);
    t->from_file = from % 10;
    t->from_rank = from / 10;
    t->to = square_of(c[i], c[i + 1]);
    t->squares = 1;
    i += 2;
    if (c[i] == '=') i++;
    if (c[i]) {
        t->promote = promotion_piece(s[i]);
        if (!t->promote || c[i + 1]) return 0;
    }
    return 1;
}

static int parse_san(const char *s, MoveText *t)
{
    memset(t, 0, sizeof *t);
    if (!strcmp(s, "O-O") || !strcmp(s, "0-0") || !strcmp(s, "o-o")) {
        t->castling = 1;
        return 1;
    }
    if (!strcmp(s, "O-O-O") || !strcmp(s, "0-0-0") || !strcmp(s, "o-o-o") || !strcmp(s, "O--O") || !strcmp(s, "o--o")) {
        t->castling = 2;  // the last two as the console's own lines write long castling
        return 1;
    }
    int len = (int)strlen(s);
    int i = 0;
    t->piece = PAWN;
    const char *letter = strchr("NBRQK", s[0]);
    if (s[0] && letter) {
        t->piece = KNIGHT + (int)(letter - "NBRQK");
        i = 1;
    }
    // a promotion piece at the end, after the target's rank or after "="
    if (t->piece == PAWN && len - i >= 3 && promotion_piece(s[len - 1])) {
        if (s[len - 2] == '=') {
            t->promote = promotion_piece(s[len - 1]);
            len -= 2;
        } else if (is_rank(s[len - 2])) {
            t->promote = promotion_piece(s[len - 1]);
            len -= 1;
        }
    }
    if (len - i < 2 || !is_file(s[len - 2]) || !is_rank(s[len - 1])) return 0;
    t->to = square_of(s[len - 2], s[len - 1]);
    len -= 2;
    if (i < len && is_file(s[i])) {
        t->from_file = s[i] - 'a' + 1;
        i++;
    }
    if (i < len && is_rank(s[i])) {
        t->from_rank = 10 - (s[i] - '0');
        i++;
    }
    if (i < len && (s[i] == 'x' || s[i] == ':' || s[i] == '-')) i++;
    return i == len;
}

static int matches(const Position *p, const Move &m, const MoveText &t)
{
    if (t.castling) return is_castling(m) && (t.castling == 1) == (is_short_castling(m) != 0);
    if (t.squares) {
        // exactly as the plain coordinate form: the king's move, or in Chess960 king takes rook
        if (m.from % 10 != t.from_file || m.from / 10 != t.from_rank || m.to != t.to) return 0;
        if (t.piece && kind_on(p, m.from) != t.piece) return 0;
    } else {
        if (m.to != t.to || kind_on(p, m.from) != t.piece) return 0;
        // Castling is "O-O" / "O-O-O"; in Chess960 also the king taking its own rook.
        if (is_castling(m) && !(UCI_Chess960 == 1 && t.piece == KING)) return 0;
        if (t.from_file && m.from % 10 != t.from_file) return 0;
        if (t.from_rank && m.from / 10 != t.from_rank) return 0;
        // a pawn without a file stays on its own file: "d5" is never a capture
        if (t.piece == PAWN && !t.from_file && m.from % 10 != m.to % 10) return 0;
    }
    if (is_promotion(m)) return promoted_kind(m) == (t.promote ? t.promote : QUEEN);
    return t.promote == 0;
}

int read_move_text(const char *text, Position *p, int *candidates, int *count)
{
    *count = 0;
    if (text == NULL) return -1;
    char s[16];
    int len = (int)strnlen(text, sizeof s);
    if (len >= (int)sizeof s) return -1;
    memcpy(s, text, (size_t)len);
    s[len] = 0;
    // the marks a writer adds: check, mate, and the annotations ! and ?
    while (len > 0 && strchr("+#!?", s[len - 1])) s[--len] = 0;
    if (len == 0) return -1;

    MoveText t;
    const int n = makemovelist(p, san_list);
    for (int pass = 0; pass < 2; pass++) {
        if (pass == 0 ? !parse_coordinates(s, &t) : !parse_san(s, &t)) continue;
        *count = 0;
        for (int i = 0; i < n && *count < SAN_CANDIDATES; i++)
            if (matches(p, san_list[i], t)) candidates[(*count)++] = i;
        if (*count == 1) return candidates[0];
        if (*count > 1) return -2;
    }
    return -1;
}
