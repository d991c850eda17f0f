// fuzz/fuzz_suite.cpp: arbitrary "perftsuite.epd" contents run by "testmovegen".
// Depth fields above 3 are skipped by the harness (a deep count is slow, not
// wrong); the console position must be whole afterwards.
#include "console/console.h"
#include "fuzz_support.h"
#include "verify/verify.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz_initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192) return 0;
    for (size_t i = 0; i + 2 < size; i++)
        if (data[i] == ';' && data[i + 1] == 'D' && data[i + 2] > '3' && data[i + 2] <= '9') return 0;
    static Position console;
    fuzz_start_engine(&console, 0);
    fuzz_close_log();
    fuzz_write_file("perftsuite.epd", data, size);
    cmd_testmovegen(&console);
    fuzz_check_position(&console, "console position after the suite");
    fuzz_finish_input();
    return 0;
}
