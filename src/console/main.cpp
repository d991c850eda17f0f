// console/main.cpp: program start. Arguments are ignored.
#include <stdio.h>
#include "console/console.h"
#include "io/io.h"
#include "uci/uci.h"

int main()
{
    static Position console_position;  // the console's game, alive for the whole run
    Position *p = &console_position;

    set_default_settings();
    init(p);
    fenread(p, start_fen);
    init_d_table();
    init_hash();
    sethash(p);

    printf("Vemo ");
    printf("version: ");
    printf("%s", VERSION);
    printf(" - Quillet Chess Engine\n");
    printf("Type help for the commands, uci for the UCI protocol.\n");

    LOGGING = 1;
    snprintf(log_file, sizeof log_file, "%s", "Vemo.log");
    set_default_piece_values();
    config();
    printf("\n");
    open_log();

    setvbuf(stdin, NULL, _IONBF, 0);
    setvbuf(stdout, NULL, _IONBF, 0);
    return console_loop(p);
}
