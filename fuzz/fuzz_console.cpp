// fuzz/fuzz_console.cpp: arbitrary lines at the console prompt, from the start
// position, with the protocol log open; "uci" hands the rest to the UCI loop.
// Searches end at the node cap; the console and UCI positions must stay whole.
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
    if (size > 4096 || fuzz_asks_deep_count(data, size, 3)) return 0;
    static Position console;
    fuzz_start_engine(&console, 1);
    input_from_memory((const char *)data, size);
    console_loop(&console);
    fuzz_check_position(&console, "console position");
    if (UCI_mode) fuzz_check_position(&p2, "UCI position");
    fuzz_finish_input();
    return 0;
}
