// annotate/settings.cpp: the words of "annotate", at the console and on the
// command line alike.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "annotate/annotate.h"
#include "deep/deep.h"

const char annotate_usage[] =
    "annotate <file.pgn> [movetime MS | nodes N] [side white|black] [moves A-B] [hash MB] [threads N] [out FILE]";

void annotate_defaults(AnnotateSettings *s, int hash_as_set)
{
    s->input[0] = s->output[0] = 0;
    s->movetime = ANNOTATE_MOVETIME_DEFAULT;
    s->nodes = 0;
    s->side = 0;
    s->first_move = s->last_move = 0;
    s->hash_mb = hash_as_set > 0 ? hash_as_set : ANNOTATE_HASH_DEFAULT;
    s->threads = ANNOTATE_THREADS_DEFAULT;
}

// The next blank-separated word at *s into word (cut to cap - 1); 0 at the end.
static int next_word(const char **s, char *word, size_t cap)
{
    const char *p = *s;
    while (isspace((unsigned char)*p)) p++;
    if (!*p) return 0;
    size_t n = 0;
    while (*p && !isspace((unsigned char)*p)) {
        if (n + 1 < cap) word[n++] = *p;
        p++;
    }
    word[n] = 0;
    *s = p;
    return 1;
}

// A whole number from lo to hi, nothing else in the word.
static int read_count(const char *word, long long lo, long long hi, long long *out)
{
    if (!isdigit((unsigned char)word[0])) return 0;
    char *end;
    const long long v = strtoll(word, &end, 10);
    if (*end || v < lo || v > hi) return 0;
    *out = v;
    return 1;
}

// "A-B", "A-" or "A": the move numbers from A to B.
static int read_range(const char *word, int *first, int *last)
{
    char *end;
    if (!isdigit((unsigned char)word[0])) return 0;
    const long a = strtol(word, &end, 10);
    long b = a;
    if (*end == '-') {
        const char *rest = end + 1;
        if (*rest == 0) b = 0;
        else if (!isdigit((unsigned char)*rest)) return 0;
        else b = strtol(rest, &end, 10);
        if (*rest && *end) return 0;
    } else if (*end) {
        return 0;
    }
    if (a < 1 || a > 100000 || b < 0 || b > 100000 || (b && b < a)) return 0;
    *first = (int)a;
    *last = (int)b;
    return 1;
}

int annotate_parse(const char *words, AnnotateSettings *s, char *why, size_t why_cap)
{
    char word[ANNOTATE_PATH], value[ANNOTATE_PATH];
    const char *at = words;
    if (!next_word(&at, word, sizeof word)) {
        snprintf(why, why_cap, "name a PGN file: %s", annotate_usage);
        return 0;
    }
    if (strlen(word) + 1 >= sizeof s->input) {
        snprintf(why, why_cap, "the file name is too long");
        return 0;
    }
    snprintf(s->input, sizeof s->input, "%s", word);
    while (next_word(&at, word, sizeof word)) {
        if (!next_word(&at, value, sizeof value)) {
            snprintf(why, why_cap, "%.40s needs a value: %s", word, annotate_usage);
            return 0;
        }
        long long n = 0;
        if (strcmp(word, "movetime") == 0) {
            if (!read_count(value, ANNOTATE_MOVETIME_MIN, 3600000, &n)) {
                snprintf(why, why_cap, "movetime takes %d to 3600000 ms, not %.40s", ANNOTATE_MOVETIME_MIN, value);
                return 0;
            }
            s->movetime = (int)n;
            s->nodes = 0;
        } else if (strcmp(word, "nodes") == 0) {
            if (!read_count(value, 1, ANNOTATE_NODES_MAX, &n)) {
                snprintf(why, why_cap, "nodes takes 1 to %d, not %.40s", ANNOTATE_NODES_MAX, value);
                return 0;
            }
            s->nodes = (uint64_t)n;
        } else if (strcmp(word, "side") == 0) {
            if (strcmp(value, "white") == 0) s->side = 1;
            else if (strcmp(value, "black") == 0) s->side = -1;
            else if (strcmp(value, "both") == 0) s->side = 0;
            else {
                snprintf(why, why_cap, "side takes white, black or both, not %.40s", value);
                return 0;
            }
        } else if (strcmp(word, "moves") == 0) {
            if (!read_range(value, &s->first_move, &s->last_move)) {
                snprintf(why, why_cap, "moves takes move numbers A-B, A- or A, not %.40s", value);
                return 0;
            }
        } else if (strcmp(word, "hash") == 0) {
            if (!read_count(value, 1, HASH_MAX_MB, &n)) {
                snprintf(why, why_cap, "hash takes 1 to %d MB, not %.40s", HASH_MAX_MB, value);
                return 0;
            }
            s->hash_mb = (int)n;
        } else if (strcmp(word, "threads") == 0) {
            if (!read_count(value, 1, THREADS_MAX, &n)) {
                snprintf(why, why_cap, "threads takes 1 to %d, not %.40s", THREADS_MAX, value);
                return 0;
            }
            s->threads = (int)n;
        } else if (strcmp(word, "out") == 0) {
            snprintf(s->output, sizeof s->output, "%s", value);
        } else {
            snprintf(why, why_cap, "%.40s is no setting of annotate: %s", word, annotate_usage);
            return 0;
        }
    }
    return 1;
}
