// uci/config.cpp: the optional configuration file "Vemo.cfg", read once at
// start-up, before the log is opened.
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <strings.h>
#include "io/io.h"
#include "search/search.h"
#include "uci/uci.h"

int PONDER = 0;
int book_depth = 0;
int hash_size = 0;

// Every global above back to its start-up value, for a fresh start within one process.
void reset_config_globals() { PONDER = book_depth = hash_size = 0; }

enum KeyType {
    K_NUMBER,
    K_VALUE,
    K_NEGATED,
    K_NULLMOVE,
    K_FLAG,
    K_FILE,
    K_SET,
    K_CHECK,
    K_BOOK_DEPTH,
    K_BOOK_FILE
};

struct ConfigKey {
    const char *key;
    KeyType type;
    int *target;
};

// Compared in this order; no key is the beginning of another, so at most one matches.
static const ConfigKey keys[] = {
    {"Nullmove", K_NULLMOVE, &Null_move},
    {"WhitePawn", K_VALUE, &value_piece[8]},
    {"WhiteKnight", K_VALUE, &value_piece[9]},
    {"WhiteRook", K_VALUE, &value_piece[11]},
    {"WhiteBishop", K_VALUE, &value_piece[10]},
    {"WhiteQueen", K_VALUE, &value_piece[12]},
    {"BlackQueen", K_NEGATED, &value_piece[2]},
    {"BlackBishop", K_NEGATED, &value_piece[4]},
    {"BlackRook", K_NEGATED, &value_piece[3]},
    {"BlackKnight", K_NEGATED, &value_piece[5]},
    {"BlackPawn", K_NEGATED, &value_piece[6]},
    {"Logging", K_FLAG, &LOGGING},
    {"Logfile", K_FILE, NULL},
    {"OwnBook", K_CHECK, &own_book},
    {"BookDepth", K_BOOK_DEPTH, &book_depth},
    {"BookFile", K_BOOK_FILE, NULL},
    {"Ponder", K_SET, &PONDER},
    {"Hash", K_NUMBER, &hash_size},
};

// The Nullmove numbers the search can use; others leave the setting as it was.
enum { NULLMOVE_MIN = 0, NULLMOVE_MAX = 5 };

// The leading digits as a number; no sign; 0 without digits. A run too long
// for an int gives INT_MAX instead of overflowing.
static int config_number(const char *v)
{
    long long n = 0;
    for (; *v >= '0' && *v <= '9'; v++) {
        n = n * 10 + (*v - '0');
        if (n > INT_MAX) n = INT_MAX;
    }
    return (int)n;
}

// BookDepth counts moves of a game; the longest game has fewer.
enum { BOOK_DEPTH_MAX = 9999 };

// The value's length without the blanks, carriage return and newline that end the line.
static int value_length(const char *v)
{
    int n = (int)strlen(v);
    while (n > 0 && (v[n - 1] == ' ' || v[n - 1] == '\t' || v[n - 1] == '\r' || v[n - 1] == '\n')) n--;
    return n;
}

// A value the key cannot take: one line, and the setting stays.
static void bad_value(const char *key, const char *v, const char *wanted)
{
    printf("\ninfo string Vemo.cfg: %s takes %s, not \"%.*s\"; the setting stays\n", key, wanted,
           v ? value_length(v) : 0, v ? v : "");
}

// 1 when `name` is the configuration file itself, under any name that reaches it.
static int names_config_file(const char *name)
{
    struct stat a, b;
    if (stat(name, &a) != 0 || stat("Vemo.cfg", &b) != 0) return strcmp(name, "Vemo.cfg") == 0;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "true"/"false" or 1/0, in any case; -1 for anything else.
static int check_value(const char *v)
{
    int n = value_length(v);
    if ((n == 4 && strncasecmp(v, "true", 4) == 0) || (n == 1 && *v == '1')) return 1;
    if ((n == 5 && strncasecmp(v, "false", 5) == 0) || (n == 1 && *v == '0')) return 0;
    return -1;
}

// A larger piece value would let the material of a full board reach the mate
// scores, and the search's int arithmetic overflow; such a value is capped.
enum { PIECE_VALUE_MAX = 99999 };

static int piece_value(const char *key, const char *v)
{
    int n = v ? config_number(v) : 0;
    if (n > PIECE_VALUE_MAX) {
        printf("\nwarning: %s above %d, %d taken\n", key, PIECE_VALUE_MAX, PIECE_VALUE_MAX);
        n = PIECE_VALUE_MAX;
    }
    return n;
}

// One line (or one piece of a longer line) of the file.
static void config_line(const char *line)
{
    for (const ConfigKey &k : keys) {
        size_t n = strlen(k.key);
        if (strncmp(line, k.key, n) != 0) continue;

        // Only the first "=" counts: a second one is part of the value.
        const char *eq = strchr(line, '=');
        const char *v = NULL;
        if (eq != NULL) {
            v = eq + 1;
            while (*v == ' ') v++;
        }
        switch (k.type) {
        case K_NUMBER: *k.target = v ? config_number(v) : 0; break;
        case K_VALUE: *k.target = piece_value(k.key, v); break;
        case K_NEGATED: *k.target = -piece_value(k.key, v); break;
        case K_NULLMOVE:
            if (v) {
                int r = config_number(v);
                if (r >= NULLMOVE_MIN && r <= NULLMOVE_MAX) *k.target = r;
            }
            break;
        case K_FLAG: *k.target = v && (*v == '1' || *v == 't' || *v == 'T'); break;
        case K_FILE:
            if (v) {
                size_t len = 0;
                // A carriage return from a file edited elsewhere ends the name too.
                while (v[len] && v[len] != ' ' && v[len] != '\n' && v[len] != '\r' && len < sizeof log_file - 1)
                    len++;
                char name[sizeof log_file];
                memcpy(name, v, len);
                name[len] = 0;
                // the log would overwrite the settings it was named in
                if (names_config_file(name)) bad_value(k.key, v, "a file name other than the configuration's");
                else memcpy(log_file, name, len + 1);
            }
            break;
        case K_SET: *k.target = 1; break;
        case K_CHECK: {
            int on = v == NULL ? 1 : check_value(v);  // the key alone switches it on
            if (on < 0) bad_value(k.key, v, "true or false");
            else *k.target = on;
            break;
        }
        case K_BOOK_DEPTH: {
            int n = v ? value_length(v) : 0, digits = 0;
            while (digits < n && v[digits] >= '0' && v[digits] <= '9') digits++;
            int d = digits == n && n > 0 ? config_number(v) : -1;
            if (d < 0 || d > BOOK_DEPTH_MAX) bad_value(k.key, v, "a number of moves from 0 (no limit) to 9999");
            else *k.target = d;
            break;
        }
        case K_BOOK_FILE:
            if (v == NULL || !book_set_file(v, value_length(v))) bad_value(k.key, v, "a file name");
            break;
        }
        return;
    }
}

int config()
{
    FILE *f = fopen("Vemo.cfg", "r");
    if (f == NULL) {
        printf("warning: couldn't open Vemo.cfg");
        return 0;
    }
    printf("loading: Vemo.cfg");
    char line[250];
    while (fgets(line, sizeof line, f) != NULL) config_line(line);
    if (fclose(f) != 0) {
        printf("\nwarning while closing the file\n");
        return 1;
    }
    return 0;
}
