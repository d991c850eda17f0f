// fuzz/fuzz_ucisearch.cpp: arbitrary host lines that arrive while a search
// runs. The first byte picks the search (its kind, the Hash search or the
// original one, one thread or two); the rest comes in during it, and may
// stop, ask, set options or flood. The poll must obey what it obeys and keep
// the rest in order for the command loop; the UCI position stays whole.
#include <string>
#include "console/console.h"
#include "fuzz_lines.h"
#include "fuzz_support.h"
#include "io/io.h"
#include "search/search.h"
#include "uci/uci.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz_initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 65536 || fuzz_asks_deep_count(data, size, 3)) return 0;
    static const char *const searches[] = {
        "go infinite",    "go ponder wtime 1000 btime 1000",    "go depth 6", "go nodes 3000",
        "go movetime 20", "go wtime 50 btime 50 winc 5 binc 5", "go mate 2",  "go depth 0",
    };
    const unsigned pick = data[0];
    std::string script = "uci\n";
    if (pick & 8) script += "setoption name Hash value 1\n";
    if (pick & 16) script += "setoption name Threads value 2\n";
    script += "position startpos moves e2e4 e7e5\n";
    script += searches[pick & 7];
    script += "\n";
    script.append((const char *)data + 1, size - 1);
    static Position console;
    fuzz_start_engine(&console, 0);
    input_from_memory(script.data(), script.size());
    uci();
    if (UCI_mode) fuzz_check_position(&p2, "UCI position");
    fuzz_finish_input();
    return 0;
}
