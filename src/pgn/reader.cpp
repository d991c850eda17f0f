// pgn/reader.cpp: the PGN reader. A scanner cuts the text into the format's
// tokens; the game reader takes the tag section, then the movetext, whose
// main-line moves it plays on a board (so that each is checked against the
// rules and written again in this engine's SAN) and whose main-line comments
// it keeps. Variations, NAGs and move numbers are passed over. Every table
// has a fixed size and every copy is bounded: any bytes at all give games or
// refusals, never a write past a table.
#include <ctype.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include "pgn/pgn.h"

enum {
    TK_END,
    TK_TAG_OPEN,         // [
    TK_TAG_CLOSE,        // ]
    TK_STRING,           // "..." with \" and \\ read
    TK_COMMENT,          // {...} or ; to the end of the line
    TK_VARIATION_OPEN,   // (
    TK_VARIATION_CLOSE,  // )
    TK_NAG,              // $ and digits
    TK_DOTS,             // the dots after a move number
    TK_SUFFIX,           // ! and ? standing alone
    TK_SYMBOL,           // moves, move numbers, results, tag names
    TK_STAR,             // the result *
    TK_UNCLOSED,         // a comment or string that never ends: text[0] says which
    TK_BAD               // a byte the format has no use for: text[0]
};

// The longest symbol kept whole; a longer one is no move and no tag name.
enum { SYMBOL_MAX = 40 };

struct Token {
    int kind;
    int line;                  // where it starts
    char text[PGN_TAG_VALUE];  // symbol or string, cut to fit
    int cut;                   // 1: text was cut
    size_t start, length;      // a comment's text in the source
};

static MoveList read_list;  // the legal moves of the position a move text is looked up in

void pgn_reader_start(PgnReader *r, const char *text, size_t len)
{
    r->text = text;
    r->len = len;
    r->at = 0;
    r->line = 1;
    r->games = 0;
}

// (strchr finds the terminator too: a zero byte is no symbol's)
static int symbol_char(unsigned char c) { return c != 0 && (isalnum(c) || strchr("_+#=:-/!?", c) != NULL); }

// Blanks, line ends and the escape lines (a '%' in a line's first column).
static void skip_space(PgnReader *r)
{
    while (r->at < r->len) {
        const unsigned char c = (unsigned char)r->text[r->at];
        if (c == '\n') {
            r->line++;
            r->at++;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            r->at++;
        } else if (c == '%' && (r->at == 0 || r->text[r->at - 1] == '\n')) {
            while (r->at < r->len && r->text[r->at] != '\n') r->at++;
        } else {
            return;
        }
    }
}

static void next_token(PgnReader *r, Token *t)
{
    skip_space(r);
    t->line = r->line;
    t->cut = 0;
    t->text[0] = 0;
    t->start = t->length = 0;
    if (r->at >= r->len) {
        t->kind = TK_END;
        return;
    }
    const char *s = r->text;
    const unsigned char c = (unsigned char)s[r->at];
    if (c == '[' || c == ']' || c == '(' || c == ')' || c == '*') {
        t->kind = c == '['   ? TK_TAG_OPEN
                  : c == ']' ? TK_TAG_CLOSE
                  : c == '(' ? TK_VARIATION_OPEN
                  : c == ')' ? TK_VARIATION_CLOSE
                             : TK_STAR;
        r->at++;
        return;
    }
    if (c == '{') {
        r->at++;
        t->start = r->at;
        while (r->at < r->len && s[r->at] != '}') {
            if (s[r->at] == '\n') r->line++;
            r->at++;
        }
        if (r->at >= r->len) {
            t->kind = TK_UNCLOSED;
            t->text[0] = '{';
            t->text[1] = 0;
            return;
        }
        t->length = r->at - t->start;
        r->at++;
        t->kind = TK_COMMENT;
        return;
    }
    if (c == ';') {
        r->at++;
        t->start = r->at;
        while (r->at < r->len && s[r->at] != '\n') r->at++;
        t->length = r->at - t->start;
        t->kind = TK_COMMENT;
        return;
    }
    if (c == '"') {
        r->at++;
        int n = 0;
        while (r->at < r->len && s[r->at] != '"' && s[r->at] != '\n') {
            char ch = s[r->at++];
            if (ch == '\\' && r->at < r->len && (s[r->at] == '"' || s[r->at] == '\\')) ch = s[r->at++];
            if (n < PGN_TAG_VALUE - 1) t->text[n++] = ch;
            else t->cut = 1;
        }
        t->text[n] = 0;
        if (r->at >= r->len || s[r->at] != '"') {
            t->kind = TK_UNCLOSED;
            t->text[0] = '"';
            t->text[1] = 0;
            return;
        }
        r->at++;
        t->kind = TK_STRING;
        return;
    }
    if (c == '$') {
        r->at++;
        while (r->at < r->len && isdigit((unsigned char)s[r->at])) r->at++;
        t->kind = TK_NAG;
        return;
    }
    if (c == '.') {
        while (r->at < r->len && s[r->at] == '.') r->at++;
        t->kind = TK_DOTS;
        return;
    }
    if (c == '!' || c == '?') {
        while (r->at < r->len && (s[r->at] == '!' || s[r->at] == '?')) r->at++;
        t->kind = TK_SUFFIX;
        return;
    }
    if (symbol_char(c)) {
        int n = 0;
        while (r->at < r->len && symbol_char((unsigned char)s[r->at])) {
            if (n < SYMBOL_MAX) t->text[n++] = s[r->at];
            else t->cut = 1;
            r->at++;
        }
        t->text[n] = 0;
        t->kind = TK_SYMBOL;
        return;
    }
    r->at++;
    t->kind = TK_BAD;
    t->text[0] = (char)c;
    t->text[1] = 0;
}

// The first reason a game is refused is the one it is told with.
static void refuse(PgnGame *g, const char *format, ...)
{
    if (g->refused) return;
    g->refused = 1;
    va_list args;
    va_start(args, format);
    vsnprintf(g->message, sizeof g->message, format, args);
    va_end(args);
}

// A byte as text fit for a message: itself when printable, else its code.
static const char *byte_text(unsigned char c, char *out)
{
    if (c >= 0x20 && c < 0x7f) snprintf(out, 8, "'%c'", c);
    else snprintf(out, 8, "0x%02x", c);
    return out;
}

const char *pgn_tag(const PgnGame *g, const char *name)
{
    for (int i = 0; i < g->tag_count; i++)
        if (strcmp(g->tags[i].name, name) == 0) return g->tags[i].value;
    return NULL;
}

char *pgn_move_number(const PgnGame *g, int k, char *out)
{
    const int white = (k % 2 == 1) == (g->start_color == 1);
    const long long n = (long long)g->start_move_number + (g->start_color == 1 ? (k - 1) / 2 : k / 2);
    snprintf(out, 16, "%lld%s", n, white ? "." : "...");
    return out;
}

// The names that mean the ordinary rules, and those of Chess960 (case aside).
static int standard_variant(const char *v)
{
    static const char *const names[] = {"", "standard", "chess", "normal", "from position", "fromposition"};
    for (const char *n : names)
        if (strcasecmp(v, n) == 0) return 1;
    return 0;
}

static int chess960_variant(const char *v)
{
    static const char *const names[] = {"chess960",     "chess 960",      "960",
                                        "fischerandom", "fischer random", "fischer random chess",
                                        "fischerrandom"};
    for (const char *n : names)
        if (strcasecmp(v, n) == 0) return 1;
    return 0;
}

// The FEN text fenread takes at most: a longer one cannot be read whole.
enum { FEN_TEXT_MAX = 120 };

int pgn_start_position(const PgnGame *g, Position *p)
{
    UCI_Chess960 = g->chess960;
    const char *fen = g->start_fen[0] ? g->start_fen : start_fen;
    if (g->start_fen[0] && (fen_refusal(fen) || fen_side_refusal(fen))) return 0;
    init(p);
    fenread(p, fen);
    return 1;
}

// The rules and the start position from the tags, before the first move.
static void set_up(PgnGame *g, Position *p)
{
    const char *variant = pgn_tag(g, "Variant");
    g->chess960 = 0;
    if (variant && !standard_variant(variant)) {
        if (chess960_variant(variant)) g->chess960 = 1;
        else refuse(g, "the variant \"%.60s\" is not played here (standard chess and Chess960 are)", variant);
    }
    UCI_Chess960 = g->chess960;
    const char *fen = pgn_tag(g, "FEN");
    g->start_fen[0] = 0;
    if (fen && !g->refused) {
        const char *why = strlen(fen) > FEN_TEXT_MAX ? "longer than a position needs" : fen_refusal(fen);
        if (why == NULL) why = fen_side_refusal(fen);
        if (why) refuse(g, "the FEN tag \"%.100s\" is no position: %s", fen, why);
        else snprintf(g->start_fen, sizeof g->start_fen, "%s", fen);
    }
    if (g->refused) return;
    pgn_start_position(g, p);
    g->start_move_number = (p->halfmove_nr + 1) / 2;
    if (g->start_move_number < 1) g->start_move_number = 1;
    g->start_color = p->color;
}

// Joins a comment's text to the one after ply k: blank runs as one blank, a
// '}' (possible in a ';' comment) as ')'. What does not fit is dropped.
static void keep_comment(PgnGame *g, int k, const char *text, size_t len)
{
    const int join = g->comment_at[k] >= 0;
    // an earlier comment of this ply is the last text in the pool: the new
    // one goes on from its terminator
    const int begin = join ? g->comment_at[k] : g->comments_used;
    int at = join ? g->comments_used - 1 : g->comments_used;
    const int last = PGN_COMMENTS_SIZE - 1;  // the terminator's place when the pool is full
    if (at >= last) return;
    if (join) g->comments[at++] = ' ';
    int blank = 1;  // no blank at the start
    for (size_t i = 0; i < len && at < last; i++) {
        unsigned char c = (unsigned char)text[i];
        if (c == '}') c = ')';
        if (isspace(c) || c == 0) {
            if (!blank) g->comments[at++] = ' ';
            blank = 1;
            continue;
        }
        g->comments[at++] = (char)c;
        blank = 0;
    }
    while (at > begin && g->comments[at - 1] == ' ') at--;
    if (at == begin) return;  // nothing but blanks
    g->comments[at++] = 0;
    g->comment_at[k] = begin;
    g->comments_used = at;
}

static int is_result(const char *s)
{
    return strcmp(s, "1-0") == 0 || strcmp(s, "0-1") == 0 || strcmp(s, "1/2-1/2") == 0;
}

static int all_digits(const char *s)
{
    if (!*s) return 0;
    for (; *s; s++)
        if (!isdigit((unsigned char)*s)) return 0;
    return 1;
}

// One move text of the main line, played on p.
static void play_text(PgnGame *g, Position *p, const Token *t)
{
    char number[16], where[80];
    snprintf(where, sizeof where, "move %s %.*s (line %d)", pgn_move_number(g, g->plies + 1, number), SYMBOL_MAX,
             t->text, t->line);
    if (g->plies >= PGN_PLIES_MAX) {
        refuse(g, "%s: the game is longer than %d half-moves", where, PGN_PLIES_MAX);
        return;
    }
    if (strcmp(t->text, "--") == 0 || strcmp(t->text, "Z0") == 0 || strcmp(t->text, "0000") == 0) {
        refuse(g, "%s: a null move, which no position can be analysed after", where);
        return;
    }
    int candidates[SAN_CANDIDATES], count = 0;
    const int i = t->cut ? -1 : read_move_text(t->text, p, candidates, &count);
    if (i == -2) {
        char a[SAN_TEXT], b[SAN_TEXT];
        makemovelist(p, read_list);
        const Move first = read_list[candidates[0]], second = read_list[candidates[1]];
        san_write(p, first, a);
        san_write(p, second, b);
        refuse(g, "%s: ambiguous, it could be %s or %s", where, a, b);
        return;
    }
    if (i < 0) {
        refuse(g, "%s: not a legal move in this position", where);
        return;
    }
    makemovelist(p, read_list);
    const Move m = read_list[i];
    g->plies++;
    g->moves[g->plies] = m;
    san_write(p, m, g->san[g->plies]);
    domove(m, p);
}

static void clear_game(PgnGame *g, int number, int line)
{
    g->number = number;
    g->line = line;
    g->tag_count = 0;
    g->chess960 = 0;
    g->start_fen[0] = 0;
    g->start_move_number = 1;
    g->start_color = 1;
    g->plies = 0;
    memset(g->comment_at, 0xff, sizeof g->comment_at);  // every entry -1
    g->comments_used = 0;
    g->result[0] = 0;
    g->refused = 0;
    g->message[0] = 0;
}

// "[Name "value"]", its opening bracket read.
static void read_tag(PgnReader *r, PgnGame *g, Token *t)
{
    const int line = t->line;
    next_token(r, t);
    if (t->kind != TK_SYMBOL || t->cut || strlen(t->text) >= PGN_TAG_NAME) {
        refuse(g, "a tag that is not [Name \"value\"] (line %d)", line);
        return;
    }
    char name[PGN_TAG_NAME];
    snprintf(name, sizeof name, "%.*s", PGN_TAG_NAME - 1, t->text);
    next_token(r, t);
    if (t->kind != TK_STRING) {
        refuse(g, "tag %s (line %d): its value is not one string in quotes", name, line);
        return;
    }
    if (t->cut) {
        refuse(g, "tag %s (line %d): a value longer than %d characters", name, line, PGN_TAG_VALUE - 1);
        return;
    }
    if (g->tag_count >= PGN_TAGS_MAX) {
        refuse(g, "tag %s (line %d): more than %d tags", name, line, PGN_TAGS_MAX);
    } else {
        PgnTag &tag = g->tags[g->tag_count++];
        snprintf(tag.name, sizeof tag.name, "%s", name);
        snprintf(tag.value, sizeof tag.value, "%s", t->text);
    }
    const size_t at = r->at;
    const int at_line = r->line;
    next_token(r, t);
    if (t->kind != TK_TAG_CLOSE) {
        refuse(g, "tag %s (line %d): no ']' after its value", name, line);
        // what follows is read again: a move or the next tag
        r->at = at;
        r->line = at_line;
    }
}

int pgn_read_game(PgnReader *r, PgnGame *g, Position *p)
{
    static Token t;
    skip_space(r);
    clear_game(g, r->games + 1, r->line);
    int seen = 0, in_moves = 0, ready = 0, depth = 0;
    for (;;) {
        const size_t token_at = r->at;
        const int token_line = r->line;
        next_token(r, &t);
        if (t.kind == TK_END) break;
        if (!in_moves && t.kind == TK_TAG_OPEN) {
            seen = 1;
            read_tag(r, g, &t);
            continue;
        }
        if (!in_moves) {
            in_moves = 1;
            if (!g->refused) {
                set_up(g, p);
                ready = !g->refused;
            }
        }
        // a tag at the top level after the movetext starts the next game
        if (t.kind == TK_TAG_OPEN && depth == 0) {
            r->at = token_at;
            r->line = token_line;
            break;
        }
        seen = 1;
        char byte[8];
        switch (t.kind) {
        case TK_VARIATION_OPEN:
            if (depth < INT_MAX) depth++;
            break;
        case TK_VARIATION_CLOSE:
            if (depth > 0) depth--;
            else refuse(g, "a ')' that closes no variation (line %d)", t.line);
            break;
        case TK_COMMENT:
            if (depth == 0) keep_comment(g, g->plies, r->text + t.start, t.length);
            break;
        case TK_UNCLOSED:
            refuse(g, "a %s opened on line %d is never closed", t.text[0] == '{' ? "comment '{'" : "string '\"'",
                   t.line);
            break;
        case TK_STAR:
            if (depth == 0) {
                snprintf(g->result, sizeof g->result, "*");
                goto done;
            }
            break;
        case TK_SYMBOL:
            if (depth > 0) break;
            if (is_result(t.text)) {
                snprintf(g->result, sizeof g->result, "%.*s", PGN_RESULT - 1, t.text);
                goto done;
            }
            if (all_digits(t.text)) break;  // a move number
            if (ready && !g->refused) play_text(g, p, &t);
            break;
        case TK_BAD:
            if (depth == 0)
                refuse(g, "the character %s on line %d", byte_text((unsigned char)t.text[0], byte), t.line);
            break;
        case TK_STRING:
        case TK_TAG_OPEN:
        case TK_TAG_CLOSE:
            if (depth == 0) refuse(g, "text that belongs in a tag, on line %d among the moves", t.line);
            break;
        default:  // NAGs, dots, ! and ?: the annotator's own replace them
            break;
        }
    }
done:
    if (!seen) return 0;
    if (!in_moves && !g->refused) set_up(g, p);
    r->games++;
    return 1;
}
