// bench/net_bench.cpp: speed of the net's arithmetic on each path this
// processor has (an update by one move, the output, a refresh), beside the
// tapered evaluation without its cache, on a random net of 256 hidden units.
// Prints figures; asserts nothing.
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/time.h>
#include "console/console.h"
#include "eval/eval.h"
#include "nnue/nnue.h"
#include "nnue/random_net.h"
#include "search/search.h"

// Wall-clock seconds with the microseconds as the fraction. Only the difference between two calls
// is used.
static double now_s()
{
    struct timeval tv;
    gettimeofday(&tv, 0);
    return tv.tv_sec + tv.tv_usec / 1e6;
}

static const char *const fens[] = {
    "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "setboard rqb2rk1/5ppp/8/8/8/8/5PPP/RQB2RK1 w - - 0 1",
    "setboard 7k/8/8/PP6/8/8/8/K7 w - - 0 1",
};
// The loops pick a position with k & (NPOS - 1), which visits the whole array only while NPOS is a
// power of two: with 4 entries the mask is 3, so k = 5 takes entry 1.
enum { NPOS = sizeof fens / sizeof fens[0] };

int main()
{
    static Position pos[NPOS];
    engine_start();
    for (int i = 0; i < NPOS; i++) {
        init(&pos[i]);
        fenread(&pos[i], fens[i]);
        pos[i].material = material_recount(&pos[i]);
    }
    const std::string bytes = random_net(256, NET_ACT_SCRELU, 1);
    // mkstemp writes the final name over the X's, so this has to be a writable array.
    char path[] = "/tmp/vemo-net-bench-XXXXXX";
    const int fd = mkstemp(path);
    FILE *f = fd >= 0 ? fdopen(fd, "wb") : NULL;
    // fclose is part of the test because buffered bytes may reach the file only then, and
    // eval_choose is handed the path next.
    if (f == NULL || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) return 1;
    const char *why;
    const int loaded = eval_choose(path, &why);
    // Removed before the result is looked at, so a refused net leaves no file behind either.
    remove(path);
    if (!loaded) {
        printf("net not loaded: %s\n", why);
        return 1;
    }

    static NetAccumulator acc[NPOS], child;
    // a knight's move and a capture's change, as the stack notes them
    NetDelta move = {1,
                     1,
                     {{(int16_t)net_feature(1, 1, 1, 62), 0}, {(int16_t)net_feature(0, 1, 1, 62), 0}},
                     {{(int16_t)net_feature(1, 1, 1, 45), 0}, {(int16_t)net_feature(0, 1, 1, 45), 0}}};
    // Takes in a value from every timed call and is printed at the end, so the compiler cannot
    // drop the work as unused.
    long sink = 0;
    static const char *const names[NET_PATHS] = {"plain", "SSE2", "AVX2"};
    for (int p = 0; p < NET_PATHS; p++) {
        if (!net_use_path(p)) continue;
        // Filled on the path just chosen and outside the timing; the update and output loops below
        // read these.
        for (int i = 0; i < NPOS; i++) net_refresh(&pos[i], &acc[i]);
        const long N = 10000000, R = 1000000;
        double t0 = now_s();
        for (long k = 0; k < N; k++) {
            // The same change is applied whatever the position holds, as only its cost matters.
            // child is overwritten each time, so changes do not pile up.
            net_update(&acc[k & (NPOS - 1)], &child, &move);
            // The mask keeps the index in 0 to 255, within the 256 hidden units asked of
            // random_net.
            sink += child.v[0][k & 255];
        }
        double t1 = now_s();
        const double update = (t1 - t0) * 1e9 / N;
        t0 = now_s();
        for (long k = 0; k < N; k++) sink += net_evaluate(&pos[k & (NPOS - 1)], &acc[k & (NPOS - 1)]);
        t1 = now_s();
        const double output = (t1 - t0) * 1e9 / N;
        t0 = now_s();
        // Refreshes run R times, a tenth of N, so their time is divided by R when printed.
        for (long k = 0; k < R; k++) {
            net_refresh(&pos[k & (NPOS - 1)], &child);
            sink += child.v[1][k & 255];
        }
        t1 = now_s();
        printf("net %-5s: update %.1f ns, output %.1f ns, refresh %.1f ns\n", names[p], update, output,
               (t1 - t0) * 1e9 / R);
    }
    const long T = 2000000;
    double t0 = now_s();
    for (long k = 0; k < T; k++) sink += eval_tapered(&pos[k & (NPOS - 1)], NULL);
    double t1 = now_s();
    printf("eval_tapered without its cache: %.1f ns per call\n", (t1 - t0) * 1e9 / T);
    printf("(checksum %ld)\n", sink);
    return 0;
}
