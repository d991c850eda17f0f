// uci/line.cpp: what the command loop and "go" share: the host's current line
// and its words, the front end's move list and the game position.
#include <ctype.h>
#include <limits.h>
#include <string.h>
#include "io/io.h"
#include "uci/uci.h"

Position p2;
MoveList uci_list;
int position_refused = 0;
char uci_line[UCI_LINE_SIZE];
int uci_line_len = 0;
char uci_param[5][UCI_WORD_SIZE];

// Every global above back to its start-up value, for a fresh start within one process.
void reset_line_globals()
{
    memset(&p2, 0, sizeof p2);
    memset(uci_list, 0, sizeof uci_list);
    position_refused = 0;
    memset(uci_line, 0, sizeof uci_line);
    uci_line_len = 0;
    memset(uci_param, 0, sizeof uci_param);
}

int uci_read_line()
{
    int n = input_read_line(uci_line, UCI_LINE_SIZE);
    if (n > 0) uci_line_len = n;
    return n;
}

// ---- words of the current line ------------------------------------------------

int uci_next_word(int *at)
{
    int i = *at;
    while (i < uci_line_len && isspace((unsigned char)uci_line[i])) i++;
    int start = i;
    while (i < uci_line_len && uci_line[i] != 0 && !isspace((unsigned char)uci_line[i])) i++;
    *at = start;
    return i - start;
}

void uci_copy_word(char *dst, int cap, int start, int len)
{
    if (len > cap - 1) len = cap - 1;
    memcpy(dst, uci_line + start, (size_t)len);
    dst[len] = 0;
}

void read_param_words(int skip)
{
    int at = 0;
    for (int w = 0; w < skip; w++) {
        int len = uci_next_word(&at);
        at += len;
    }
    for (int w = 0; w < 5; w++) {
        int len = uci_next_word(&at);
        uci_copy_word(uci_param[w], UCI_WORD_SIZE, at, len);
        at += len;
    }
}

// Like atoi, but a number too large for an int saturates instead of overflowing.
int uci_number(const char *word)
{
    const char *s = word;
    while (isspace((unsigned char)*s)) s++;
    int negative = 0;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    long long n = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        n = n * 10 + (*s - '0');
        if (n > (long long)INT_MAX + 1) n = (long long)INT_MAX + 1;
    }
    if (negative) return (int)-n;
    return n > INT_MAX ? INT_MAX : (int)n;
}
