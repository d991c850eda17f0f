// uci/syzygy.cpp: the tablebase options. Setting SyzygyPath loads the tables
// at once; the command loop reads it only between searches (a line that
// arrives while one runs waits in the input), so no search sees them change.
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include "syzygy/syzygy.h"
#include "uci/uci.h"

// A spin value lo..hi into *v, or one line and *v kept.
static void read_spin(const char *name, const char *word, int lo, int hi, int *v)
{
    const int n = word[0] >= '0' && word[0] <= '9' ? uci_number(word) : -1;
    if (n < lo || n > hi) printf("info string %s must be %d to %d; it stays at %d\n", name, lo, hi, *v);
    else *v = n;
}

int syzygy_option(const char *name)
{
    const char *value = uci_param[2];  // after "value": each name is one word
    if (strcasecmp(name, "SyzygyPath") == 0) {
        int start, len;
        value_text(&start, &len);
        char path[SYZYGY_PATH_MAX + 2];
        if (len > SYZYGY_PATH_MAX) len = SYZYGY_PATH_MAX + 1;  // too long: refused by the loader
        memcpy(path, uci_line + start, (size_t)len);
        path[len] = 0;
        syzygy_set_path(path);
    } else if (strcasecmp(name, "SyzygyProbeDepth") == 0) {
        read_spin("SyzygyProbeDepth", value, SYZYGY_DEPTH_MIN, SYZYGY_DEPTH_MAX, &syzygy_probe_depth);
    } else if (strcasecmp(name, "SyzygyProbeLimit") == 0) {
        read_spin("SyzygyProbeLimit", value, 0, SYZYGY_LIMIT_MAX, &syzygy_probe_limit);
    } else if (strcasecmp(name, "Syzygy50MoveRule") == 0) {
        if (strcasecmp(value, "true") == 0) syzygy_rule50 = 1;
        else if (strcasecmp(value, "false") == 0) syzygy_rule50 = 0;
        else
            printf("info string Syzygy50MoveRule takes true or false, not \"%s\"; it stays %s\n", value,
                   syzygy_rule50 ? "true" : "false");
    } else {
        return 0;
    }
    return 1;
}
