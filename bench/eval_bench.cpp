// bench/eval_bench.cpp: speed of the static evaluations (the original
// search's and the tapered one of the search with the table, with its pawn
// table and score cache and without), the recount and the rating and sorting
// of move lists. Prints figures; asserts nothing.
#include <stdio.h>
#include <sys/time.h>
#include "console/console.h"
#include "eval/eval.h"
#include "search/search.h"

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
    "setboard 7k/8/8/PP6/8/8/8/K7 w - - 0 1",  // pawn ending: the slot loop runs
};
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

    const long N = 20000000;
    long sink = 0;
    double t0 = now_s();
    for (long k = 0; k < N; k++) sink += evalnega(&pos[k & (NPOS - 1)]);
    double t1 = now_s();
    printf("evalnega: %.1f ns per call (%ld calls)\n", (t1 - t0) * 1e9 / N, N);

    // the tapered evaluation: without a table every call scores the pawns; with
    // one, the positions repeat, as transpositions do, and the cache answers
    const long T = 5000000;
    t0 = now_s();
    for (long k = 0; k < T; k++) sink += eval_tapered(&pos[k & (NPOS - 1)], NULL);
    t1 = now_s();
    printf("eval_tapered, no pawn table: %.1f ns per call\n", (t1 - t0) * 1e9 / T);
    static PawnTable pawns;
    pawn_table_clear(&pawns);
    t0 = now_s();
    for (long k = 0; k < T; k++) sink += eval_tapered(&pos[k & (NPOS - 1)], &pawns);
    t1 = now_s();
    printf("eval_tapered, pawn table: %.1f ns per call\n", (t1 - t0) * 1e9 / T);

    const long R = 2000000;
    t0 = now_s();
    for (long k = 0; k < R; k++) sink += material_recount(&pos[k & (NPOS - 1)]);
    t1 = now_s();
    printf("material_recount: %.1f ns per call\n", (t1 - t0) * 1e9 / R);

    static MoveList lists[NPOS];
    int counts[NPOS], total = 0;
    for (int i = 0; i < NPOS; i++) total += counts[i] = makemovelist(&pos[i], lists[i]);
    const long S = 1000000;
    static MoveList work;
    t0 = now_s();
    for (long k = 0; k < S; k++) {
        int i = k & (NPOS - 1);
        for (int j = 0; j < counts[i]; j++) work[j] = lists[i][j];
        rate_moves(&pos[i], work, counts[i], 4);
        shellsort(work, counts[i]);
        sink += work[0].value;
    }
    t1 = now_s();
    printf("rate_moves + shellsort: %.1f ns per list (%.1f moves on average)\n", (t1 - t0) * 1e9 / S,
           total / (double)NPOS);
    printf("(checksum %ld)\n", sink);
    return 0;
}
