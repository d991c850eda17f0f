// fuzz/fuzz_lines.h: the harness's own limit on what an input may ask for.
// Counting commands run as long as they are told (a perft of depth 8 takes
// minutes, and the user asked for it), so inputs that ask for more than a
// shallow count are skipped rather than run.
#pragma once
#include <ctype.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

// 1 when some "perft"/"divide" word in the data is followed (after blanks) by a
// number above max_depth. Looks everywhere, not only at line starts, because a
// long line is read in pieces and a piece can begin with the word.
static inline int fuzz_asks_deep_count(const uint8_t *data, size_t size, int max_depth)
{
    static const char *const words[] = {"perft", "divide"};
    for (size_t i = 0; i < size; i++) {
        for (const char *w : words) {
            size_t n = strlen(w);
            if (i + n > size || memcmp(data + i, w, n) != 0) continue;
            size_t j = i + n;
            while (j < size && !isspace(data[j])) j++;  // "perft2", "divide2" and any longer word
            while (j < size && isspace(data[j])) j++;
            if (j < size && (data[j] == '+' || data[j] == '-')) j++;
            long long v = 0;
            while (j < size && isdigit(data[j]) && v <= max_depth) v = v * 10 + (data[j++] - '0');
            if (v > max_depth) return 1;
        }
    }
    return 0;
}
