// verify/perft.cpp: perft, divide and bench, and the console commands that
// print their counts. perft returns a position's number of legal moves and adds
// its children's results to `nodes`; exact counts at one depth come from the
// difference of two runs one ply apart.
#include <stdio.h>
#include <string.h>
#include "io/io.h"
#include "verify/verify.h"

uint64_t nodes;
uint64_t upper;
uint64_t lower;
uint64_t result[256];
uint64_t result2[256];
int count_abandoned = 0;

// While a command counts, the input is looked at every so many inner nodes:
// once it has ended, nobody waits for the count, and it stops.
enum { WATCH_INTERVAL = 64 };
static int watch_input = 0, watch_countdown = 0;

static inline bool abandoned()
{
    if (!watch_input || count_abandoned) return count_abandoned;
    if (--watch_countdown > 0) return false;
    watch_countdown = WATCH_INTERVAL;
    if (input_ended()) count_abandoned = 1;
    return count_abandoned;
}

void count_watch_input(int on)
{
    watch_input = on;
    watch_countdown = 0;
    if (on) count_abandoned = 0;
}

// Every global above back to its start-up value, for a fresh start within one process.
void reset_perft_globals()
{
    nodes = upper = lower = 0;
    count_abandoned = watch_input = watch_countdown = 0;
    memset(result, 0, sizeof result);
    memset(result2, 0, sizeof result2);
}

// The deepest count the commands accept: the recursion makes one move less than
// the number given, and must stay inside the undo stack.
enum { PERFT_MAX = VERIFY_PERFT_MAX };

// One list per remaining depth, so that the recursion needs no list on the stack.
static MoveList perft_lists[PERFT_MAX + 1];
static MoveList divide_list;

int perft(Position *p, int d)
{
    if (d == 0) return count_legal_moves(p);
    if (d == 1) {
        int n;
        nodes += (uint64_t)count_two_plies(p, &n);
        return n;
    }
    if (abandoned()) return 0;
    Move *list = perft_lists[d <= PERFT_MAX ? d : PERFT_MAX];
    const int n = makemovelist(p, list);
    for (int i = 0; i < n; i++) {
        domove(list[i], p);
        nodes += (uint64_t)perft(p, d - 1);
        undomove(p);
    }
    return n;
}

uint64_t perft_leaves(Position *p, int d)
{
    if (d <= 1) return d == 1 ? (uint64_t)count_legal_moves(p) : 1;
    if (d == 2) {
        int n;
        return (uint64_t)count_two_plies(p, &n);
    }
    if (abandoned()) return 0;
    Move *list = perft_lists[d <= PERFT_MAX ? d : PERFT_MAX];
    const int n = makemovelist(p, list);
    uint64_t total = 0;
    for (int i = 0; i < n; i++) {
        domove(list[i], p);
        total += perft_leaves(p, d - 1);
        undomove(p);
    }
    return total;
}

int perft_total(Position *p, int d)
{
    if (d == 0) return count_legal_moves(p);
    return makemovelist(p, perft_lists[0]);
}

int bench(Position *p, int d)
{
    const int r = perft(p, d);
    upper = (uint64_t)r + nodes;
    nodes = 0;
    perft(p, d - 1);
    lower = (uint64_t)r + nodes;
    nodes = lower;
    return r;
}

int divide(Position *p, int d)
{
    if (d == 0) return count_legal_moves(p);
    static MoveList list;
    const int n = makemovelist(p, list);
    for (int i = 0; i < n && !count_abandoned; i++) {
        domove(list[i], p);
        const int r = perft(p, d - 1);
        undomove(p);
        if (count_abandoned) break;
        translate(list[i].from);
        translate(list[i].to);
        const uint64_t t = (uint64_t)r + nodes;
        upper += t;
        nodes = t;
        printf(" %llu\n", (unsigned long long)t);
        nodes = 0;
    }
    return n;
}

// The per-move totals of divide2 and divide3, without printing.
static int divide_totals(Position *p, int d, uint64_t *table, uint64_t *total)
{
    const int n = makemovelist(p, divide_list);
    for (int i = 0; i < n; i++) {
        domove(divide_list[i], p);
        const int r = perft(p, d - 1);
        const uint64_t t = (uint64_t)r + nodes;
        table[i] = t;
        *total += t;
        nodes = 0;
        undomove(p);
    }
    return n;
}

int divide2(Position *p, int d) { return divide_totals(p, d, result, &upper); }

int divide3(Position *p, int d)
{
    const int n = divide_totals(p, d, result2, &lower);
    if (count_abandoned) return n;
    printf("\n");
    for (int i = 0; i < n; i++) {
        translate(divide_list[i].from);
        translate(divide_list[i].to);
        printf(" %llu\n", (unsigned long long)(result[i] - result2[i]));
    }
    printf("\nMoves: %u", (unsigned)n);
    printf("\nNodes: %llu", (unsigned long long)(upper - lower));
    return n;
}

// ---- console commands ----------------------------------------------------------

// A depth the commands can run: at least 1, and shallow enough that the moves
// made below the console position stay inside the undo stack.
int perft_depth_limit(const Position *p)
{
    const int room = STACK_SIZE - 1 - p->stack_ply;
    return room < PERFT_MAX ? room : PERFT_MAX;
}

static bool depth_ok(const Position *p, int n) { return n >= 1 && n <= perft_depth_limit(p); }

static float seconds_since(uint32_t start) { return (float)(uint32_t)(get_ms() - start) / 1000.0f; }

// The depth-1 listing: every move with the count 1.
static int list_moves_once(Position *p)
{
    const int n = makemovelist(p, divide_list);
    for (int i = 0; i < n; i++) {
        translate(divide_list[i].from);
        translate(divide_list[i].to);
        printf(" %d\n", 1);
    }
    return n;
}

// "perft 1" and "perft2 1": the legal moves of the position, timed.
static void perft_depth_one(Position *p)
{
    const uint32_t start = get_ms();
    const int r = perft_total(p, 1);
    const float t = seconds_since(start);
    printf("\nPerft (1): %d nodes", r);
    printf(", Time: %3.3f s", t);
}

// The count behind "perft N" and "perft2 N" (N >= 2): bench one ply less, timed.
static float timed_bench(Position *p, int n)
{
    const uint32_t start = get_ms();
    count_watch_input(1);
    bench(p, n - 1);
    count_watch_input(0);
    return seconds_since(start);
}

void cmd_perft(Position *p, int n)
{
    nodes = lower = upper = 0;
    if (!depth_ok(p, n)) {
        printf("\nwrong input for perft\n");
        return;
    }
    if (n == 1) {
        perft_depth_one(p);
        return;
    }
    const float t = timed_bench(p, n);
    if (count_abandoned) return;
    printf("\nPerft (%d): %llu", n, (unsigned long long)(upper - lower));
    printf(", Time: %3.3f s", t);
}

void cmd_perft2(Position *p, int n)
{
    upper = nodes = 0;
    if (!depth_ok(p, n)) {
        printf("\nwrong input for perft2\n");
        return;
    }
    if (n == 1) {
        perft_depth_one(p);
        return;
    }
    const float t = timed_bench(p, n);
    if (count_abandoned) return;
    printf("\nPerft (2): %d total nodes: %llu", n, (unsigned long long)upper);
    printf(", Time: %3.3f s", t);
}

void cmd_divide(Position *p, int n)
{
    for (int i = 0; i < 256; i++) result[i] = result2[i] = 0;
    nodes = lower = upper = 0;
    if (!depth_ok(p, n)) {
        printf("\nwrong input for divide\n");
        return;
    }
    if (n == 1) {
        printf("\n");
        const int moves = list_moves_once(p);
        printf("Moves: %d\n", moves);
    } else if (n == 2) {
        const int moves = divide(p, 1);
        printf("Moves: %d\n", moves);
        printf("Nodes: %llu\n", (unsigned long long)upper);
    } else {
        count_watch_input(1);
        divide2(p, n - 1);
        nodes = 0;
        if (!count_abandoned) divide3(p, n - 2);
        count_watch_input(0);
    }
}

void cmd_divide2(Position *p, int n)
{
    upper = nodes = 0;
    printf("\n");
    if (!depth_ok(p, n)) return;
    if (n == 1) {
        const int moves = list_moves_once(p);
        printf("Nodes: %d\n", moves);
    } else {
        count_watch_input(1);
        const int moves = divide(p, n - 1);
        count_watch_input(0);
        if (count_abandoned) return;
        printf("Nodes: %llu\n", (unsigned long long)(upper + (uint64_t)moves));
    }
}
