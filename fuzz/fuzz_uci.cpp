// fuzz/fuzz_uci.cpp: arbitrary lines to the UCI loop, as a host sends them,
// lines during a search included: the search's poll reads them from the same
// buffer. Searches end at the node cap; the UCI position must stay whole.
#include "console/console.h"
#include "fuzz_lines.h"
#include "fuzz_support.h"
#include "search/search.h"
#include "io/io.h"
#include "uci/uci.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz_initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // room for lines longer than the 4111-character line buffer; "go perft" counts stay shallow
    if (size > 16384 || fuzz_asks_deep_count(data, size, 3)) return 0;
    static Position console;
    fuzz_start_engine(&console, 1);
    input_from_memory((const char *)data, size);
    uci();
    if (UCI_mode) fuzz_check_position(&p2, "UCI position");  // set once the loop really ran
    fuzz_finish_input();
    return 0;
}
