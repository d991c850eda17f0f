// verify/suite.cpp: the perft test-suite runner. Each line of "perftsuite.epd"
// is a position and its known leaf counts; every depth up to the last one given
// is counted, compared, printed and written to "log_epd.txt".
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include "io/io.h"
#include "verify/verify.h"

// One read takes at most 249 characters; a longer line arrives in pieces and
// every piece is a suite line of its own.
enum { SUITE_LINE = 250 };

// An expected count that no real count can equal, so that a depth without a
// field always reports FALSE.
static const uint64_t NEVER_MATCHES = (uint64_t)-100;

static int is_digit(char c) { return c >= '0' && c <= '9'; }

// A field is ";D", a depth digit, one separator and the count's digits. The
// character that ends a count is skipped unseen, so a field written straight
// after a count is lost. Only the first SUITE_LINE characters are looked at,
// and never one past the text's end.
int suite_parse_line(const char *line, uint64_t expected[SUITE_DEPTHS + 1])
{
    for (int k = 0; k <= SUITE_DEPTHS; k++) expected[k] = NEVER_MATCHES;
    int test_depth = 0;
    int i = 0;
    while (i < SUITE_LINE && line[i] != 0) {
        if (line[i] != ';' || i + 1 >= SUITE_LINE || line[i + 1] != 'D') {
            i++;
            continue;
        }
        int at = i + 2;  // the depth digit
        if (at >= SUITE_LINE || line[at] == 0) break;
        int depth = line[at] - '0';
        if (depth < 1 || depth > 9) {  // not a depth this table holds: skip the field
            i = at;
            continue;
        }
        test_depth = depth;
        uint64_t count = 0;
        int k = at + 1;  // the separator
        if (k < SUITE_LINE && line[k] != 0) {
            k++;
            while (k < SUITE_LINE && is_digit(line[k])) {
                count = count * 10 + (uint64_t)(line[k] - '0');
                k++;
            }
        }
        expected[depth] = count;
        if (k >= SUITE_LINE || line[k] == 0) break;
        i = k + 1;
    }
    return test_depth;
}

static void both(FILE *log, const char *text)
{
    printf("%s", text);
    fprintf(log, "%s", text);
}

// Depth 1 is the generator's own count; deeper counts are the difference of
// the two totals bench leaves behind.
static void depth_test(Position *p, int k, uint64_t expected, FILE *log, int *passed, int *failed)
{
    nodes = lower = upper = 0;
    uint32_t t0 = get_ms();
    uint64_t count;
    if (k == 1) count = (uint64_t)(int64_t)perft(p, 1);
    else {
        bench(p, k - 1);
        count = upper - lower;
    }
    uint32_t t1 = get_ms();
    double seconds = (uint32_t)(t1 - t0) / 1000.0;

    char text[160];
    if (k == 1)
        snprintf(text, sizeof text, "\nPerft (1): %d nodes, Time: %2.3f s, [%llu]", (int)count, seconds,
                 (unsigned long long)expected);
    else
        snprintf(text, sizeof text, "\nPerft (%d): %llu nodes, Time %2.3f s, [%llu]", k, (unsigned long long)count,
                 seconds, (unsigned long long)expected);
    both(log, text);
    if (count == expected) {
        both(log, ", OK");
        (*passed)++;
    } else {
        both(log, ", FALSE");
        (*failed)++;
    }
}

// A line is a Chess960 position when its castling field (the third field)
// names rooks by file letters; KQkq and "-" are standard.
int suite_line_is_chess960(const char *line)
{
    const char *s = line;
    for (int field = 0; field < 2; field++) {
        while (*s == ' ' || *s == '\t') s++;
        while (*s && *s != ' ' && *s != '\t') s++;
    }
    while (*s == ' ' || *s == '\t') s++;
    for (; *s && *s != ' ' && *s != '\t' && *s != ';'; s++)
        if ((*s >= 'A' && *s <= 'H') || (*s >= 'a' && *s <= 'h')) return 1;
    return 0;
}

// 1 when `name` is missing or a regular file: opening a pipe or a device
// could wait for ever.
static int plain_or_missing(const char *name)
{
    struct stat st;
    return stat(name, &st) != 0 || S_ISREG(st.st_mode);
}

void cmd_testmovegen(Position *p)
{
    FILE *log = plain_or_missing("log_epd.txt") ? fopen("log_epd.txt", "w") : NULL;
    if (log == NULL) {
        printf("\nerror writing to file");
        return;
    }
    struct stat st;
    FILE *suite = stat("perftsuite.epd", &st) == 0 && S_ISREG(st.st_mode) ? fopen("perftsuite.epd", "r") : NULL;
    if (suite == NULL) {
        printf("\nerror opening file perftsuite.epd (testmovegen reads it from the working folder)\n");
        fclose(log);
        return;
    }

    int positions = 0, passed = 0, failed = 0, calls = 0, failed_positions = 0;
    char line[SUITE_LINE];
    char copy[SUITE_LINE];
    char fen[100];
    uint64_t expected[SUITE_DEPTHS + 1];
    // Each line runs in the castling mode its castling field asks for; the
    // switch is put back afterwards, and the console position (the last line
    // that loaded) is read again in that mode, so its castling rights agree with it.
    const int mode = UCI_Chess960;
    int loaded_mode = mode;
    char loaded[SUITE_LINE];
    loaded[0] = 0;
    while (fgets(line, sizeof line, suite) != NULL) {
        int test_depth = suite_parse_line(line, expected);
        int position_failed = 0;
        memcpy(copy, line, sizeof copy);
        UCI_Chess960 = suite_line_is_chess960(copy);
        // A line the record cannot hold is reported and tests nothing; the
        // console position keeps the last line that loaded.
        const char *why = fen_refusal(copy);
        if (why != NULL) {
            printf("\n\nfen refused, not tested: %s", why);
            fprintf(log, "\n\nfen: %s", line);
            fprintf(log, "\nfen refused, not tested: %s", why);
            positions++;
            continue;
        }
        init(p);
        fenread(p, copy);
        memcpy(loaded, copy, sizeof loaded);
        loaded_mode = UCI_Chess960;
        printf("\n\nfen: %s", UCI_Chess960 ? fenwrite_chess960(p, fen) : fenwrite(p, fen));
        printf("%d", p->fifty);
        fprintf(log, "\n\nfen: %s", line);
        if (test_depth >= 2)
            for (int k = 1; k <= test_depth; k++) {
                const int before = failed;
                depth_test(p, k, expected[k], log, &passed, &failed);
                calls++;
                if (failed > before && !position_failed) {
                    position_failed = 1;
                    failed_positions++;
                }
            }
        positions++;
    }

    UCI_Chess960 = mode;
    if (loaded_mode != mode) {
        init(p);
        fenread(p, loaded);
    }

    printf("\nlog written to log_epd.txt\n");
    printf("\nsummary:\n");
    printf("tested %d different position(s) and made %d perft call(s)\n", positions, calls);
    printf("%d position(s) failed\n", failed_positions);
    fprintf(log, "\n\ntested %d different position(s) and made %d perft call(s)\n", positions, calls);
    fprintf(log, "%d position(s) failed", failed_positions);

    if (fclose(suite) != 0) printf("\nerror while closing the file\n");
    if (fclose(log) != 0) printf("\nerror while closing the file\n");
}
