// console/main.cpp: program start. The arguments read are "bench", "annotate ..."
// and "datagen ..." (self-play data, datagen/); any other is ignored.
#include <stdio.h>
#include <string.h>
#include "console/console.h"
#include "datagen/datagen.h"
#include "io/io.h"
#include "search/search.h"
#include "uci/uci.h"

int main(int argc, char **argv)
{
    static Position console_position;  // the console's game, alive for the whole run
    Position *p = &console_position;

    engine_start();
    init(p);
    fenread(p, start_fen);

    if (argc > 1 && strcmp(argv[1], "bench") == 0) {
        // Built-in settings only: a Vemo.cfg in the working folder must not move
        // the node count, and the bench writes no log.
        set_default_piece_values();
        LOGGING = 0;
        CONSOLE = 0;
        UCI_mode = 0;
        input_silent();  // the searches' polls see no input: nothing typed can stop them
        return run_bench(BENCH_DEPTH);
    }
    if (argc > 1 && strcmp(argv[1], "datagen") == 0) {
        // built-in settings, as for the bench: the data must not depend on a Vemo.cfg
        set_default_piece_values();
        LOGGING = 0;
        CONSOLE = 0;
        UCI_mode = 0;
        input_silent();
        return datagen_command(argc - 2, argv + 2);
    }

    if (argc > 1 && strcmp(argv[1], "annotate") == 0) return annotate_main(argc - 2, argv + 2);

    printf("Vemo ");
    printf("version: ");
    printf("%s", VERSION);
    printf(" - Quillet Chess Engine\n");
    printf("Type help for the commands, uci for the UCI protocol.\n");

    config();
    // the key Hash sizes the table as "setoption name Hash" would
    if (hash_size != 0) hash_resize(hash_size);
    printf("\n");
    open_log();

    setvbuf(stdin, NULL, _IONBF, 0);
    setvbuf(stdout, NULL, _IONBF, 0);
    return console_loop(p);
}
