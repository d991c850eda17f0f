// bench/perft_bench.cpp: leaves per second of "perft 6" from the start position
// and "perft 5" of Kiwipete, counted by bench() as the console's "perft" does.
// Median of several runs, one thread.
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include "console/console.h"
#include "eval/eval.h"
#include "io/io.h"
#include "verify/verify.h"

struct BenchCase {
    const char *name;
    const char *fen;
    int depth;
    uint64_t leaves;
};

static const BenchCase cases[] = {
    {"start, perft 6", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324ull},
    {"kiwipete, perft 5", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 193690690ull},
};

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? atoi(argv[1]) : 5;
    static Position p;
    engine_start();
    init(&p);
    fenread(&p, start_fen);
    for (const BenchCase &c : cases) {
        double rates[32];
        int done = 0;
        for (int r = 0; r < runs && r < 32; r++) {
            init(&p);
            fenread(&p, c.fen);
            p.material = material_recount(&p);
            nodes = lower = upper = 0;
            const uint32_t start = get_ms();
            bench(&p, c.depth - 1);
            const uint32_t ms = get_ms() - start;
            const uint64_t leaves = upper - lower;
            if (leaves != c.leaves) {
                printf("%s: %llu leaves, expected %llu\n", c.name, (unsigned long long)leaves,
                       (unsigned long long)c.leaves);
                return 1;
            }
            rates[done++] = (double)leaves / (ms ? ms : 1) / 1000.0;
        }
        std::sort(rates, rates + done);
        printf("%-20s %llu leaves, median %.1f million leaves/s over %d runs (min %.1f, max %.1f)\n", c.name,
               (unsigned long long)c.leaves, rates[done / 2], done, rates[0], rates[done - 1]);
    }
    return 0;
}
