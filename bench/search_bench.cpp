// bench/search_bench.cpp: fixed-depth searches run as "go depth N": nodes,
// nodes per second and the line found. Speed is printed, never asserted.
#include <stdio.h>
#include "console/console.h"
#include "eval/eval.h"
#include "io/io.h"
#include "search/search.h"
#include "uci/uci.h"

struct BenchCase {
    const char *name;
    const char *fen;
    int depth;
};

static const BenchCase cases[] = {
    {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5},
    {"rook endgame", "8/8/4k3/8/2R5/4K3/8/6r1 w - - 0 1", 8},
};

int main()
{
    engine_start();
    static Position p;
    init(&p);
    UCI_mode = 0;
    CONSOLE = 0;
    QS_SEARCH = 1;
    Null_move = 1;
    input_silent();  // nothing to poll: the bench reads no input

    uint64_t all_nodes = 0;
    double all_ms = 0;
    for (const BenchCase &c : cases) {
        init(&p);
        fenread(&p, c.fen);
        uint32_t t0 = get_ms();
        BenchResult r = bench_search(&p, c.depth);
        uint32_t ms = get_ms() - t0;
        double rate = ms ? r.nodes * 1000.0 / ms : 0.0;
        all_nodes += r.nodes;
        all_ms += ms;
        printf("%-15s depth %2d  nodes %12llu  %7u ms  %10.0f nps  score %8d  pv %s\n", c.name, c.depth,
               (unsigned long long)r.nodes, ms, rate, r.score, r.line);
    }
    printf("%-15s           nodes %12llu  %7.0f ms  %10.0f nps\n", "total", (unsigned long long)all_nodes, all_ms,
           all_ms > 0 ? all_nodes * 1000.0 / all_ms : 0.0);
    return 0;
}
