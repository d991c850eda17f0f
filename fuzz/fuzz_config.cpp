// fuzz/fuzz_config.cpp: arbitrary "Vemo.cfg" contents read at start-up, then
// the log opened under the name it gives and a short search with the piece
// values it set. The log name stays inside the private working folder.
#include <string.h>
#include "console/console.h"
#include "eval/eval.h"
#include "fuzz_support.h"
#include "io/io.h"
#include "search/search.h"
#include "uci/uci.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz_initialize(argc, argv);
    return 0;
}

static void short_search(Position *p, const char *fen)
{
    init(p);
    fenread(p, fen);
    state(p);
    memset(p->null_cut, 0, sizeof p->null_cut);
    clear_killers();
    inc_totalmoves = inc_qnodes = 0;
    exit_search = 0;
    checknodes = 256;
    start_clock(99999999);
    for (int d = 1; d <= 2 && exit_search == 0; d++) {
        ply = 0;
        search_depth = d;
        root(p, -9999999, 9999999, d);
    }
    fuzz_check_position(p, fen);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192) return 0;
    static Position console;
    fuzz_start_engine(&console, 0);
    fuzz_close_log();
    fuzz_write_file("Vemo.cfg", data, size);
    config();
    // any name without a folder part is written here and nowhere else
    if (strchr(log_file, '/') == NULL) open_log();
    else LOGGING = 0;
    CONSOLE = 0;
    short_search(&console, start_fen);
    short_search(&console, "setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    fuzz_finish_input();
    return 0;
}
