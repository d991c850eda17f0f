// pgn/writer.cpp: a game as PGN again: its tags, then the movetext with what
// an annotator adds to each move (a NAG, a comment, a variation) and the
// game's own comments, in lines of at most 79 characters.
#include <string.h>
#include "pgn/pgn.h"

enum { LINE_WIDTH = 79 };

struct Out {
    FILE *f;
    int column;
};

// Words are joined by one blank and wrapped before the line would grow too
// long. A '%' first on a line would make it an escape line, which readers
// pass over: such a line starts with a blank.
static void put_word(Out *o, const char *word, size_t len)
{
    if (o->column > 0 && o->column + 1 + (int)len > LINE_WIDTH) {
        fputc('\n', o->f);
        o->column = 0;
        if (word[0] == '%') {
            fputc(' ', o->f);
            o->column++;
        }
    } else if (o->column > 0) {
        fputc(' ', o->f);
        o->column++;
    }
    fwrite(word, 1, len, o->f);
    o->column += (int)len;
}

static void put(Out *o, const char *word) { put_word(o, word, strlen(word)); }

// Text that may hold blanks, cut into words; `open` glued before the first
// and `close` after the last, so that "{" and "}" never stand alone.
static void put_text(Out *o, const char *open, const char *text, const char *close)
{
    char word[PGN_NOTE_VARIATION + 8];
    const char *s = text;
    int first = 1;
    while (*s) {
        while (*s == ' ') s++;
        if (!*s) break;
        const char *e = s;
        while (*e && *e != ' ') e++;
        const char *after = e;
        while (*after == ' ') after++;
        const int last = *after == 0;
        const size_t len = (size_t)(e - s);
        // a word longer than the buffer goes out in pieces of one line each
        if (len + 8 > sizeof word) {
            if (first) put(o, open);
            put_word(o, s, len);
            if (last) put(o, close);
        } else {
            snprintf(word, sizeof word, "%s%.*s%s", first ? open : "", (int)len, s, last ? close : "");
            put(o, word);
        }
        first = 0;
        s = e;
    }
}

// The game's own comment without the engine commands "[%eval ...]": an
// annotated game read again must not carry two evaluations of a move.
static void drop_evals(const char *text, char *out, size_t cap)
{
    size_t n = 0;
    const char *s = text;
    while (*s && n + 1 < cap) {
        if (strncmp(s, "[%eval", 6) == 0) {
            const char *end = strchr(s, ']');
            if (end) {
                s = end + 1;
                continue;
            }
        }
        out[n++] = *s++;
    }
    out[n] = 0;
    // blank runs left behind become one blank, none at the ends
    size_t w = 0;
    int blank = 1;
    for (size_t i = 0; i < n; i++) {
        if (out[i] == ' ') {
            if (!blank) out[w++] = ' ';
            blank = 1;
        } else {
            out[w++] = out[i];
            blank = 0;
        }
    }
    while (w > 0 && out[w - 1] == ' ') w--;
    out[w] = 0;
}

static void put_tag(FILE *f, const char *name, const char *value)
{
    fprintf(f, "[%s \"", name);
    for (const char *s = value; *s; s++) {
        if (*s == '"' || *s == '\\') fputc('\\', f);
        fputc(*s, f);
    }
    fprintf(f, "\"]\n");
}

static int valid_result(const char *s)
{
    return s && (strcmp(s, "1-0") == 0 || strcmp(s, "0-1") == 0 || strcmp(s, "1/2-1/2") == 0 || strcmp(s, "*") == 0);
}

// The game's own comment after ply k, as it is written (evals dropped when asked).
static const char *own_comment(const PgnGame *g, int k, int evals_out, char *buf, size_t cap)
{
    if (g->comment_at[k] < 0) return "";
    const char *c = g->comments + g->comment_at[k];
    if (!evals_out) return c;
    drop_evals(c, buf, cap);
    return buf;
}

int pgn_write_game(FILE *f, const PgnGame *g, const PgnWriting *w)
{
    static char own[PGN_COMMENTS_SIZE];
    static char joined[PGN_COMMENTS_SIZE + PGN_NOTE_COMMENT + 2];
    for (int i = 0; i < g->tag_count; i++) put_tag(f, g->tags[i].name, g->tags[i].value);
    for (int i = 0; w && i < w->extra_count; i++)
        if (!pgn_tag(g, w->extra_tags[i].name)) put_tag(f, w->extra_tags[i].name, w->extra_tags[i].value);
    fputc('\n', f);

    Out o = {f, 0};
    const int evals_out = w && w->drop_evals;
    if (w && w->head_comment && w->head_comment[0]) put_text(&o, "{", w->head_comment, "}");
    const char *c = own_comment(g, 0, evals_out, own, sizeof own);
    if (c[0]) put_text(&o, "{", c, "}");
    int need_number = 1;  // the first move, and Black's after any comment or variation
    char token[32];
    for (int k = 1; k <= g->plies; k++) {
        const PgnNote *note = w && w->notes ? &w->notes[k] : NULL;
        const int white = (k % 2 == 1) == (g->start_color == 1);
        if (white || need_number) {
            pgn_move_number(g, k, token);
            snprintf(token + strlen(token), sizeof token - strlen(token), " %s", g->san[k]);
            // a number stays on the line of its move
            put(&o, token);
        } else {
            put(&o, g->san[k]);
        }
        need_number = 0;
        if (note && note->nag > 0) {
            snprintf(token, sizeof token, "$%d", note->nag);
            put(&o, token);
        }
        c = own_comment(g, k, evals_out, own, sizeof own);
        const char *added = note ? note->comment : "";
        if (added[0] || c[0]) {
            snprintf(joined, sizeof joined, "%s%s%s", added, added[0] && c[0] ? " " : "", c);
            put_text(&o, "{", joined, "}");
            need_number = 1;
        }
        if (note && note->variation[0]) {
            put_text(&o, "(", note->variation, ")");
            need_number = 1;
        }
    }
    const char *tag = pgn_tag(g, "Result");
    put(&o, g->result[0] ? g->result : valid_result(tag) ? tag : "*");
    fputs("\n\n", f);
    return ferror(f) ? 0 : 1;
}
