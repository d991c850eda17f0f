// uci/ownbook.cpp: the opening book's options (OwnBook, useInternalOpeningBook,
// BookFile) and its answer at "go", before any search.
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include "book/book.h"
#include "io/io.h"
#include "uci/uci.h"

char book_file[BOOK_FILE_MAX] = "";

// Where the book named in book_file stands: opened only when first needed, so
// that a name read from the configuration file is reported in UCI mode.
enum { BOOK_UNTRIED, BOOK_IN_USE, BOOK_NOT_USED };
static int book_status = BOOK_UNTRIED;
static int told_no_file = 0;  // the "no BookFile" line was printed since the last change

void reset_ownbook_globals()
{
    book_file[0] = 0;
    book_status = BOOK_UNTRIED;
    told_no_file = 0;
    reset_book_globals();
}

int book_set_file(const char *name, int len)
{
    if (len >= BOOK_FILE_MAX) return 0;
    memcpy(book_file, name, (size_t)len);
    book_file[len] = 0;
    // the host's way of saying "no file" for a string option
    if (strcmp(book_file, "<empty>") == 0) book_file[0] = 0;
    book_close();
    book_status = BOOK_UNTRIED;
    told_no_file = 0;
    return 1;
}

// Opens the named book unless that was done since it was named; 1 when it is in use.
static int book_ready()
{
    if (book_status == BOOK_UNTRIED && book_file[0] != 0) {
        const char *why = book_open(book_file);
        if (why == NULL) {
            printf("info string book %s: %ld entries\n", book_file, book_entry_count());
            book_status = BOOK_IN_USE;
        } else {
            printf("info string book %s not used: %s; the engine searches\n", book_file, why);
            book_status = BOOK_NOT_USED;
        }
    }
    return book_status == BOOK_IN_USE;
}

// ---- setoption ----------------------------------------------------------------------

// "true" or "false" in any case into *flag; anything else keeps it, with one line.
static void read_check(const char *name, const char *value, int *flag)
{
    if (strcasecmp(value, "true") == 0) *flag = 1;
    else if (strcasecmp(value, "false") == 0) *flag = 0;
    else
        printf("info string %s takes true or false, not \"%s\"; it stays %s\n", name, value, *flag ? "true" : "false");
    told_no_file = 0;
}

// Also EvalFile's; the option names are one word each.
void value_text(int *start, int *len)
{
    int at = 0, n = 0;
    for (int w = 0; w < 4; w++) {  // setoption name BookFile value
        n = uci_next_word(&at);
        if (w == 3 && !(n == 5 && strncmp(uci_line + at, "value", 5) == 0)) {
            at = uci_line_len;  // no "value": the empty text
            break;
        }
        at += n;
    }
    while (at < uci_line_len && (uci_line[at] == ' ' || uci_line[at] == '\t')) at++;
    int end = uci_line_len;
    while (end > at && (uci_line[end - 1] == '\n' || uci_line[end - 1] == '\r' || uci_line[end - 1] == ' ' ||
                        uci_line[end - 1] == '\t'))
        end--;
    *start = at;
    *len = end - at;
}

int book_option(const char *name)
{
    const char *value = uci_param[2];  // after "value": every book option has a one-word name
    if (strcasecmp(name, "OwnBook") == 0 || strcasecmp(name, "useInternalOpeningBook") == 0) {
        read_check(name, value, &own_book);
        return 1;
    }
    if (strcasecmp(name, "BookFile") != 0) return 0;
    int start, len;
    value_text(&start, &len);
    if (!book_set_file(uci_line + start, len)) {
        printf("info string BookFile names of %d characters and more are not read; the book stays %s\n",
               BOOK_FILE_MAX, book_file[0] ? book_file : "<empty>");
        return 1;
    }
    book_ready();
    return 1;
}

// ---- go ----------------------------------------------------------------------------

// A book move answers a game's "go" only: the clocks, movestogo and movetime.
// Analysis (infinite), pondering and the searches that ask for a depth, nodes,
// a mate or a set of root moves want the search's answer.
static int go_takes_book()
{
    static const char *const search_words[] = {"infinite", "ponder", "depth", "nodes", "mate", "searchmoves"};
    int at = 0, n;
    while ((n = uci_next_word(&at)) > 0) {
        for (const char *w : search_words)
            if ((int)strlen(w) == n && strncmp(uci_line + at, w, (size_t)n) == 0) return 0;
        at += n;
    }
    return 1;
}

int book_go()
{
    if (!own_book || !go_takes_book()) return 0;
    if (!book_ready()) {
        if (book_file[0] == 0 && !told_no_file) {
            printf("info string OwnBook is on but BookFile names no book; the engine searches\n");
            told_no_file = 1;
        }
        return 0;
    }
    // the move number of the game; BookDepth 0 sets no limit
    if (book_depth > 0 && (p2.halfmove_nr + 1) / 2 > book_depth) return 0;
    if (p2.stack_ply >= GAME_PLY_LIMIT) return 0;
    Move m;
    int weight, total;
    if (!book_choose(&p2, &m, &weight, &total)) return 0;
    char text[8];
    uci_move_text(m, text);
    printf("info string book move %s (weight %d of %d)\n", text, weight, total);
    domove(m, &p2);
    printf("bestmove %s\n", text);
    if (LOG && fz1) log_bestmove(m);
    return 1;
}
