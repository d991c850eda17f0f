// console/annotate.cpp: "annotate" at the console and "vemo annotate" on the
// command line: the words read into the settings, then the annotation.
#include <stdio.h>
#include <string.h>
#include "annotate/annotate.h"
#include "console/console.h"
#include "io/io.h"
#include "search/search.h"
#include "uci/uci.h"

static void engine_name(char *out, size_t cap) { snprintf(out, cap, "Vemo %s", VERSION); }

void cmd_annotate(const char *line)
{
    // the words after the command's
    const char *s = line;
    while (*s == ' ' || *s == '\t') s++;
    while (*s && *s != ' ' && *s != '\t' && *s != '\n') s++;
    AnnotateSettings settings;
    // the table at the size Vemo.cfg set, else the analysis default
    annotate_defaults(&settings, hash_mb);
    char why[512], name[32];
    if (!annotate_parse(s, &settings, why, sizeof why)) {
        printf("\nannotate: %s\n", why);
        return;
    }
    printf("\n");
    engine_name(name, sizeof name);
    annotate_run(&settings, name);
}

int annotate_main(int argc, char **argv)
{
    // Built-in settings, as for the bench: no Vemo.cfg, no log, no search lines.
    LOGGING = 0;
    CONSOLE = 0;
    UCI_mode = 0;
    // a script's standard input, ended or not, must not stop the work
    input_silent();
    static char words[4096];
    size_t at = 0;
    for (int i = 0; i < argc; i++) {
        const size_t n = strlen(argv[i]);
        if (at + n + 2 > sizeof words) {
            printf("annotate: the arguments are too long\n");
            return 2;
        }
        if (at) words[at++] = ' ';
        memcpy(words + at, argv[i], n);
        at += n;
    }
    words[at] = 0;
    AnnotateSettings settings;
    annotate_defaults(&settings, 0);
    char why[512], name[32];
    if (!annotate_parse(words, &settings, why, sizeof why)) {
        printf("annotate: %s\n", why);
        return 2;
    }
    engine_name(name, sizeof name);
    return annotate_run(&settings, name);
}
