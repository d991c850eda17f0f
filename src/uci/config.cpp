// uci/config.cpp: the optional configuration file "Vemo.cfg", read once at
// start-up, before the log is opened.
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include "io/io.h"
#include "search/search.h"
#include "uci/uci.h"

int PONDER = 0;
int book_depth = 0;
int hash_size = 0;

// Every global above back to its start-up value, for a fresh start within one process.
void reset_config_globals() { PONDER = book_depth = hash_size = 0; }

enum KeyType { K_NUMBER, K_VALUE, K_NEGATED, K_NULLMOVE, K_FLAG, K_FILE, K_SET };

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
    {"OwnBook", K_SET, &own_book},
    {"BookDepth", K_NUMBER, &book_depth},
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
                memcpy(log_file, v, len);
                log_file[len] = 0;
            }
            break;
        case K_SET: *k.target = 1; break;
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
