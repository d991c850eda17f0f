// uci/go.cpp: "go": the time budget from the host's clocks, iterative
// deepening over root, the info lines, the best move and playing it.
#include <stdio.h>
#include <string.h>
#include "eval/eval.h"
#include "io/io.h"
#include "nnue/nnue.h"
#include "search/search.h"
#include "syzygy/syzygy.h"
#include "uci/uci.h"

int32_t w_time = 0, b_time = 0, w_inc = 0, b_inc = 0;
int S_DEPTH = MAX_PLY;
int M_DEPTH = 1;
int go_ponder = 0;
int go_infinite = 0;
int go_mate_plies = 0;

// A clock that is spent, negative or unreadable still gets a search, the
// shortest there is, rather than the keyword's default.
enum { SMALLEST_BUDGET = 1 };
static const int INFINITE_BUDGET = 99999999;
static const int DEFAULT_BUDGET = 6000;  // a "go" with no limit at all
// The moves a clock without "movestogo" is shared over, and the most moves a
// "movestogo" counts (a host that sends more means "the rest of the game").
enum { MOVES_LEFT_GUESS = 30, MOVES_LEFT_MAX = 50 };
// The hard limit: at most this many soft limits, at least the floor (when the
// clock has it), so that a share too small for one iteration still gets one.
enum { HARD_PER_SOFT = 4, HARD_FLOOR = 50 };
// The part of the overhead each move to come is taken to lose: one in this many.
enum { OVERHEAD_SHARE = 3 };
// Below this many overheads on the clock, a move spends half the increment.
enum { LOW_CLOCK_OVERHEADS = 10 };

int move_overhead = MOVE_OVERHEAD_DEFAULT;

// The next blank-separated word of the line at or after *at: its start and
// length (0 at the end of the line); *at moves past it.
static int go_word(int *at, int *start)
{
    int i = *at;
    while (i < uci_line_len &&
           (uci_line[i] == ' ' || uci_line[i] == '\t' || uci_line[i] == '\n' || uci_line[i] == '\r'))
        i++;
    *start = i;
    while (i < uci_line_len && uci_line[i] != 0 && uci_line[i] != ' ' && uci_line[i] != '\t' &&
           uci_line[i] != '\n' && uci_line[i] != '\r')
        i++;
    *at = i;
    return i - *start;
}

static int word_is(int start, int len, const char *w)
{
    return (int)strlen(w) == len && strncmp(uci_line + start, w, (size_t)len) == 0;
}

// The words that end a "searchmoves" list.
static int go_keyword(int start, int len)
{
    static const char *const words[] = {"searchmoves", "ponder", "wtime", "btime", "winc",     "binc",
                                        "movestogo",   "depth",  "nodes", "mate",  "movetime", "infinite"};
    for (const char *w : words)
        if (word_is(start, len, w)) return 1;
    return 0;
}

// One clock value: the digits from `start` up to the next blank, newline or
// line end. Anything but a digit in it (a minus sign once a flag has fallen)
// marks it unreadable. Saturates instead of overflowing.
static int32_t clock_field(int start, int *unreadable)
{
    int64_t v = 0;
    *unreadable = 0;
    for (int i = start; i < uci_line_len; i++) {
        char c = uci_line[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') break;
        if (c < '0' || c > '9') {
            *unreadable = 1;
            continue;
        }
        v = v * 10 + (c - '0');
        if (v > INT32_MAX) v = INT32_MAX;
    }
    return (int32_t)v;
}

// The original search's share of its clock; 0 for a zero clock, where the
// clock limits below decide.
static int32_t clock_share(int32_t clock, int32_t inc, int unreadable)
{
    if (unreadable) return SMALLEST_BUDGET;
    if (clock == 0) return 0;
    int64_t s = inc != 0 ? clock / 40 + (int64_t)inc : clock / 30;
    // With an increment the clock shrinks by a fortieth a move, until the share
    // would exceed what is left: never spend more than half of the clock.
    if (s > clock / 2) s = clock / 2;
    if (s < SMALLEST_BUDGET) s = SMALLEST_BUDGET;  // a clock under 30 ms must not fall back to the default
    if (s > INT32_MAX) s = INT32_MAX;
    return (int32_t)s;
}

ClockLimits clock_limits(int64_t clock, int64_t inc, int movestogo, int overhead)
{
    if (clock < 0) clock = 0;
    if (inc < 0) inc = 0;
    if (overhead < 0) overhead = 0;
    // A clock that cannot even pay the overhead: a host that sends an empty
    // clock with an increment (increment-only games, or a clock run down to
    // nothing) grants the increment for this move.
    int64_t own = clock <= overhead && inc > clock ? inc : clock;
    int64_t cap = own - overhead;
    if (cap < SMALLEST_BUDGET) cap = SMALLEST_BUDGET;

    int64_t avail = clock - overhead > 0 ? clock - overhead : 0;
    int moves = movestogo > 0 ? (movestogo < MOVES_LEFT_MAX ? movestogo : MOVES_LEFT_MAX) : MOVES_LEFT_GUESS;
    // The moves to come each bring the increment and lose some of the
    // overhead (the host's lag, which the overhead bounds, is seldom all of
    // it): the pool is what is left of the clock after that, shared over
    // them with one move more, so that the last move of a period keeps a
    // reserve. Without the lag's share an increment smaller than the lag
    // drains the clock; with the whole overhead the engine plays too fast.
    int64_t pool = clock + inc * (moves - 1) - (int64_t)overhead * (moves + 2) / OVERHEAD_SHARE;
    if (pool < 0) pool = 0;
    int64_t soft = pool / (moves + 1);
    if (soft > cap) soft = cap;
    if (soft < SMALLEST_BUDGET) soft = SMALLEST_BUDGET;

    int64_t hard = soft * HARD_PER_SOFT;
    // with moves still to come in the period, half of it stays for them
    if (movestogo > 1 && hard > avail / 2) hard = avail / 2;
    // time for one iteration whenever the clock has it, however small the
    // share, but never more than a quarter of what is left
    const int64_t floor_ms = HARD_FLOOR, quarter = cap / 4;
    const int64_t floor = floor_ms < quarter ? floor_ms : quarter;
    if (hard < floor) hard = floor;
    if (hard > cap) hard = cap;
    // A clock down to a few overheads lives on the increment: each move
    // spends about half of it, so that the host's lag cannot run it down.
    if (clock < LOW_CLOCK_OVERHEADS * (int64_t)overhead) {
        const int64_t half = inc / 2, least = SMALLEST_BUDGET;
        const int64_t live = half > least ? half : least;
        if (soft > live) soft = live;
        if (hard > live + avail / 20) hard = live + avail / 20;
    }
    if (hard < soft) hard = soft;
    return ClockLimits{(uint64_t)soft, (uint64_t)hard};
}

int go_limits(int color)
{
    int no_play = 0;
    w_time = b_time = w_inc = b_inc = 0;
    S_DEPTH = MAX_PLY;
    M_DEPTH = 1;
    go_ponder = go_infinite = 0;
    go_mate_plies = 0;
    search_node_limit = 0;

    // Every word of the line, in any order; a keyword's number is the next
    // word unless that is a keyword itself.
    int depth = 0, mate = 0, movetime = 0, nodes = 0, movestogo = 0;
    int no_time = 0;  // "depth 0", "nodes 0" or "movetime 0": think no time
    search_moves_to_go = 0;
    int has_clock[2] = {0, 0}, bad_clock[2] = {0, 0}, bad_inc[2] = {0, 0};
    int at = 0, start, len;
    go_word(&at, &start);  // "go"
    while ((len = go_word(&at, &start)) > 0) {
        if (word_is(start, len, "ponder")) go_ponder = 1;
        else if (word_is(start, len, "infinite")) go_infinite = 1;
        else if (word_is(start, len, "searchmoves")) continue;  // read_searchmoves takes the list
        else if (go_keyword(start, len)) {
            int key_start = start, key_len = len;
            int next_at = at, value_start;
            int value_len = go_word(&next_at, &value_start);
            if (value_len == 0 || go_keyword(value_start, value_len)) continue;
            at = next_at;
            char number[UCI_WORD_SIZE];
            int n = value_len < UCI_WORD_SIZE - 1 ? value_len : UCI_WORD_SIZE - 1;
            memcpy(number, uci_line + value_start, (size_t)n);
            number[n] = 0;
            int bad, k = uci_number(number);
            if (word_is(key_start, key_len, "wtime")) {
                w_time = clock_field(value_start, &bad);
                bad_clock[0] = bad;
                has_clock[0] = 1;
            } else if (word_is(key_start, key_len, "btime")) {
                b_time = clock_field(value_start, &bad);
                bad_clock[1] = bad;
                has_clock[1] = 1;
            } else if (word_is(key_start, key_len, "winc")) {
                w_inc = clock_field(value_start, &bad);
                bad_inc[0] = bad;
                has_clock[0] = 1;
            } else if (word_is(key_start, key_len, "binc")) {
                b_inc = clock_field(value_start, &bad);
                bad_inc[1] = bad;
                has_clock[1] = 1;
            } else if (word_is(key_start, key_len, "movestogo")) movestogo = k;
            else if (word_is(key_start, key_len, "depth")) depth = k;
            else if (word_is(key_start, key_len, "nodes")) nodes = k;
            else if (word_is(key_start, key_len, "mate")) mate = k;
            else if (word_is(key_start, key_len, "movetime")) movetime = k;
            const char *digits = number + (number[0] == '-' || number[0] == '+');
            const int numeric = *digits >= '0' && *digits <= '9';
            if (numeric && k <= 0 &&
                (word_is(key_start, key_len, "depth") || word_is(key_start, key_len, "nodes") ||
                 word_is(key_start, key_len, "movetime")))
                no_time = 1;
        }
        // any other word (a searchmoves move, garbage) is passed over
    }

    // the limits that are no time: each ends the search when it is reached first
    int limited = 0;
    if (depth > 0) {
        S_DEPTH = depth < MAX_PLY ? depth : MAX_PLY;  // the per-ply tables end there
        limited = 1;
    }
    if (mate > 0) {
        // keep 2k - 1 from overflowing
        const int plies = mate <= MAX_PLY ? 2 * mate - 1 : 2 * MAX_PLY + 1;
        if (hash_mb > 0) {
            go_mate_plies = plies;
        } else {
            // Beyond S_DEPTH no iteration runs; the iteration for k moves
            // answers the question: found or not, it is the last.
            M_DEPTH = plies;
            if (M_DEPTH <= S_DEPTH) S_DEPTH = M_DEPTH;
        }
        limited = 1;
        no_play = 1;
    }
    if (nodes > 0) {
        search_node_limit = (uint64_t)nodes;
        limited = 1;
    }
    if (no_time) {
        // the smallest search that still gives a move: one iteration, at once
        S_DEPTH = 1;
        if (M_DEPTH > S_DEPTH) M_DEPTH = S_DEPTH;
        limited = 1;
    }

    // the time: the keyword's default, else the smallest of movetime and the clock's
    uint64_t budget = limited ? (uint64_t)INFINITE_BUDGET : (uint64_t)DEFAULT_BUDGET;
    uint64_t soft = budget, hard = budget;
    int timed = 0;
    if (movetime > 0) {
        budget = soft = hard = (uint64_t)movetime;
        timed = 1;
    }
    const int side = color == 1 ? 0 : 1;
    int32_t clock = side == 0 ? w_time : b_time, inc = side == 0 ? w_inc : b_inc;
    w_time = clock_share(w_time, w_inc, bad_clock[0] || bad_inc[0]);
    b_time = clock_share(b_time, b_inc, bad_clock[1] || bad_inc[1]);
    if (has_clock[side]) {
        // an unreadable clock counts as spent, an unreadable increment as none
        ClockLimits c = clock_limits(bad_clock[side] ? 0 : clock, bad_inc[side] ? 0 : inc, movestogo, move_overhead);
        search_moves_to_go = movestogo;
        int32_t share = side == 0 ? w_time : b_time;
        // The table's search runs to the hard limit and stops at the soft one
        // itself; the original search keeps its share within the hard limit
        // (an empty clock, where it has none, gets the soft limit).
        uint64_t own = c.hard;
        if (hash_mb == 0) own = share == 0 ? c.soft : (uint64_t)share < c.hard ? (uint64_t)share : c.hard;
        if (!timed || own < budget) budget = own;
        if (!timed || c.soft < soft) soft = c.soft;
        if (!timed || c.hard < hard) hard = c.hard;
        timed = 1;
    }
    if (go_infinite) {
        budget = soft = hard = (uint64_t)INFINITE_BUDGET;
        no_play = 1;
    }
    calctime = (int64_t)budget;
    search_soft_ms = soft;
    search_hard_ms = hard;
    // the budget granted on "ponderhit": the table's search runs to its hard
    // limit, the original one to seven tenths of its share
    bkup_time = hash_mb > 0 ? hard : budget * 7 / 10;
    return no_play;
}

// The microsecond clock at the start of the last go_search: the table's
// search is often done within a millisecond, and its rate must not read 0.
static uint64_t go_start_us = 0;

// The info line of a finished iteration, and its log record. With the table,
// seldepth is never below the iteration's depth: a line cut short by the
// table or a mate still counts the depth searched.
static void report_iteration(Position *p, int d, int)
{
    uint32_t elapsed = get_ms() - start_search;
    double nps = elapsed > 0 ? (double)inc_totalmoves * 1000.0 / (double)elapsed : 0.0;
    int seldepth = sel_depth;
    if (hash_mb > 0) {
        const uint64_t us = get_us() - go_start_us;
        nps = us > 0 ? (double)inc_totalmoves * 1000000.0 / (double)us : 0.0;
        if (seldepth < d) seldepth = d;
    }
    printf("info depth %d ", d);
    printf("seldepth %d ", seldepth);
    if (report_multipv > 0) printf("multipv %d ", report_multipv);
    printf("nodes %lld ", (long long)inc_totalmoves);
    printf("nps %.0f ", nps);
    if (hash_mb > 0) printf("hashfull %d ", table_hashfull());
    if (hash_mb > 0 && syzygy_largest > 0) printf("tbhits %llu ", (unsigned long long)deep_tb_hits);
    print_score(alpha_value);
    if (show_wdl && hash_mb > 0) {
        Wdl e = position_wdl(p, alpha_value);
        printf("wdl %d %d %d ", e.win, e.draw, e.loss);
    }
    printf("time %0.f pv ", (double)elapsed);
    for (int i = 0; i < pv_length[0] && i < MAX_PLY; i++) {
        translate3(pv[0][i].from);
        translate3(pv[0][i].to);
        if (pv[0][i].kind > 6) promotion2(pv[0][i].kind);
        printf(" ");
    }
    printf("\n");
    if (LOGGING && fz1) log_iteration(d, nps, elapsed);
}

// Without a finished iteration there is still a move to answer: the one the
// cut-off iteration preferred when it is legal here, else the first legal move.
static Move fallback_move(const Move *list, Move preferred, int n)
{
    for (int i = 0; i < n; i++)
        if (move_equal(list[i], preferred)) return list[i];
    return list[0];
}

// "searchmoves m1 m2 ...": the legal ones among them become the root's only
// moves, up to the next keyword of the line.
static void read_searchmoves(Position *p)
{
    root_only_count = 0;
    int at = 0, start, len;
    int in_list = 0;
    while ((len = go_word(&at, &start)) > 0) {
        if (go_keyword(start, len)) {
            in_list = word_is(start, len, "searchmoves");
            continue;
        }
        if (!in_list) continue;
        char text[6];  // scan_input reads two squares and a promotion letter
        int n = len < 5 ? len : 5;
        memcpy(text, uci_line + start, (size_t)n);
        text[n] = 0;
        int i = len <= 5 ? scan_input(text, p) : -1;
        if (i >= 0 && root_only_count < (int)(sizeof root_only / sizeof root_only[0]))
            root_only[root_only_count++] = list2[i];
    }
}

// The caller's report, and the first two moves of the last completed iteration's line.
static IterationReport caller_report;
static Move last_reply, last_line_move;

// Every global of this file back to its start-up value, for a fresh start within one process.
void reset_go_globals()
{
    w_time = b_time = w_inc = b_inc = 0;
    S_DEPTH = MAX_PLY;
    M_DEPTH = 1;
    go_ponder = go_infinite = 0;
    go_mate_plies = 0;
    move_overhead = MOVE_OVERHEAD_DEFAULT;
    caller_report = NULL;
    last_reply = last_line_move = MOVE_NONE;
}

static void report_and_keep_reply(Position *p, int d, int v)
{
    if (report_multipv > 1) {  // not the best line: its reply is not the answer's
        if (caller_report) caller_report(p, d, v);
        return;
    }
    last_line_move = pv[0][0];
    last_reply = pv_length[0] > 1 ? pv[0][1] : MOVE_NONE;
    // The original search started with the hard limit, so that even a tiny
    // share finishes one iteration; from here on its own share counts.
    if (hash_mb == 0 && !pondering) limit_budget((uint64_t)calctime);
    if (caller_report) caller_report(p, d, v);
}

GoSearch go_search(Position *p, Move *root_moves, IterationReport report)
{
    GoSearch g;
    g.root_moves = search_reset(p, root_moves, CLOCK_FIRST_UCI, RESET_FRESH);
    clear_killers();  // the original search's own ordering, fresh at every "go"
    g.no_play = go_limits(p->color);
    read_searchmoves(p);
    // an infinite search answers only on "stop", even when it has ended by itself
    awaiting_stop = go_infinite;
    // while pondering the clock does not run: "ponderhit" starts the share
    pondering = go_ponder;
    start_clock(go_ponder ? (uint64_t)INFINITE_BUDGET : search_hard_ms);
    go_start_us = get_us();

    caller_report = report;
    last_reply = last_line_move = MOVE_NONE;
    DeepeningPlan plan = {g.root_moves, M_DEPTH, S_DEPTH, 1, report_and_keep_reply, go_mate_plies};
    // the table's search runs while the option Hash is above 0
    Deepening r = hash_mb > 0 ? deep_deepen(p, plan) : deepen(p, plan);
    // no answer while the host may still say "ponderhit" or, for "go infinite", "stop"
    wait_while_pondering();
    pondering = awaiting_stop = 0;
    search_node_limit = 0;
    g.reply = last_reply;
    // the table's search may answer a better move than its last line's: that line's reply is not for it
    if (!move_equal(pv[0][0], last_line_move)) g.reply.from = 0;
    if (g.root_moves > 0 && r.completed == 0) {
        pv[0][0] = fallback_move(root_moves, r.cut_off, root_move_filter(root_moves, g.root_moves));
        g.reply.from = 0;
    }
    root_only_count = 0;
    g.next_depth = r.next_depth;
    g.completed = r.completed;
    return g;
}

// The answer when there is no move to give: the host must not take any move
// for one from a position it did not mean.
static void answer_no_move() { printf("bestmove (none)\n"); }

// The reply the line expects, when it is legal after `best`: the host ponders on it.
static Move ponder_reply_after(Move best, Move reply, int played)
{
    Move none = MOVE_NONE;
    if (reply.from == 0 || p2.stack_ply >= GAME_PLY_LIMIT - 1) return none;
    if (!played) domove(best, &p2);
    int n = makemovelist(&p2, list2);
    Move found = none;
    for (int i = 0; i < n; i++)
        if (move_equal(list2[i], reply)) found = list2[i];
    if (!played) undomove(&p2);
    return found;
}

void uci_go()
{
    read_param_words(1);
    if (strcmp(uci_param[0], "perft") == 0) {
        go_perft(&p2, uci_param[1]);  // a count, not a search: no bestmove
        return;
    }
    // once "quit" has been read, the searches queued before it are not started
    if (quit_pending) return;
    if (position_refused) {
        printf("info string no position to search: the last position command was refused\n");
        // an infinite or ponder search answers on the host's word, with a move or without
        go_limits(p2.color);
        pondering = go_ponder;
        awaiting_stop = go_infinite;
        wait_while_pondering();
        pondering = awaiting_stop = 0;
        search_node_limit = 0;
        answer_no_move();
        return;
    }
    if (book_go()) return;  // a book move, before any search
    if (hash_mb > 0 && level_uses_net() && !eval_named) {
        char shape[64];
        printf("info string evaluation: net %s, %s\n", eval_name(), net_describe(shape, sizeof shape));
        eval_named = 1;
    }

    GoSearch g = go_search(&p2, uci_list, report_iteration);
    int n = g.root_moves, no_play = g.no_play, d = g.next_depth;
    Move reply = g.reply;

    // the answer
    Move best = pv[0][0];
    int played = 0;
    if (n == 0) {
        best.from = best.to = best.kind = 0;
    } else if (!no_play) {
        if (p2.stack_ply < GAME_PLY_LIMIT) {
            domove(best, &p2);
            played = 1;
        } else {
            printf("info string game too long: the move is not played on the board\n");
        }
    }
    if (n == 0) {
        answer_no_move();
    } else {
        if (!played && p2.stack_ply >= GAME_PLY_LIMIT) reply.from = 0;
        Move ponder = ponder_reply_after(best, reply, played);
        printf("bestmove ");
        translate3(best.from);
        translate3(best.to);
        if (best.kind > 6) promotion2(best.kind);
        if (ponder.from != 0) {
            printf(" ponder ");
            translate3(ponder.from);
            translate3(ponder.to);
            if (ponder.kind > 6) promotion2(ponder.kind);
        }
        printf("\n");
    }
    if (PONDER_STOP == 0 && LOG && fz1) {
        log_statistics(d);
        log_bestmove(best);
    }
}
