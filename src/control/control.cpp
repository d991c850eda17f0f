// control/control.cpp: the globals through which the front ends start, limit
// and observe a search, the clock check of every node, and the input poll.
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include "io/io.h"
#include "control/control.h"

// ---- control variables (start-up values) -----------------------------------------
uint32_t search_time = 0;
uint32_t start_search = 0;
uint64_t search_budget = 0;
uint32_t deadline_base = 0;
int search_depth = 0;
int exit_search = 0;
int checknodes = 0;
int checknodes_qs = 0;
int update_output = 0;
int UCI_mode = 0;
int CONSOLE = 1;
int QS_SEARCH = 1;
int Null_move = 1;
int ponder_mode = 0;
int PONDER_STOP = 0;
uint64_t bkup_time = 0;
uint64_t search_soft_ms = 0;
uint64_t search_hard_ms = 0;
int search_moves_to_go = 0;
int DEBUG = 0;
int64_t calctime = 15000;

// ---- observation variables -----------------------------------------------------------
uint64_t inc_totalmoves = 0;
uint64_t inc_qnodes = 0;
int null_move_calls = 0, null_move_cutoffs = 0, beta_one = 0, beta_not_one = 0;
int sel_depth = 0;
int ALPHA_VAL = 0;
int alpha_value = 0;
Move current_move_show = MOVE_NONE;
int currmove_number = 0;
int legal_moves = 0;
Move bkup = MOVE_NONE;
uint64_t search_node_cap = 0;

// A stop makes the budget 0: every later test then fails, whatever the clock says,
// because the margin alone already exceeds it.
static void stop_clock()
{
    search_time = 0;
    search_budget = 0;
}

int pondering = 0;
int awaiting_stop = 0;
int report_multipv = 0;
int quit_pending = 0;
uint64_t search_node_limit = 0;

// Every global of this file back to its start-up value, for a fresh start within one process.
void reset_control_globals()
{
    search_time = start_search = deadline_base = 0;
    search_budget = 0;
    search_depth = exit_search = 0;
    checknodes = checknodes_qs = update_output = 0;
    UCI_mode = 0;
    CONSOLE = 1;
    QS_SEARCH = 1;
    Null_move = 1;
    ponder_mode = PONDER_STOP = 0;
    bkup_time = 0;
    search_soft_ms = search_hard_ms = 0;
    search_moves_to_go = 0;
    DEBUG = 0;
    calctime = 15000;
    inc_totalmoves = inc_qnodes = 0;
    null_move_calls = null_move_cutoffs = beta_one = beta_not_one = 0;
    sel_depth = ALPHA_VAL = alpha_value = 0;
    current_move_show = MOVE_NONE;
    currmove_number = legal_moves = 0;
    bkup = MOVE_NONE;
    search_node_cap = 0;
    pondering = awaiting_stop = quit_pending = 0;
    search_node_limit = 0;
}

// no whole line ready; a line looked at (kept or obeyed); a stop; the end of input
enum { POLL_NONE, POLL_KEPT, POLL_STOP, POLL_END };
// The most lines one poll looks at: a host that floods the input still gets
// its "stop" read soon, and a search is never held in the poll for long.
enum { POLL_LINES_MAX = 1 << 16 };

// The first word of a line (blanks and tabs around it, a CR of CR LF) into word.
static void first_word(const char *line, char *word, int cap)
{
    while (*line == ' ' || *line == '\t') line++;
    int n = 0;
    while (line[n] && line[n] != ' ' && line[n] != '\t' && line[n] != '\n' && line[n] != '\r' && n < cap - 1) {
        word[n] = line[n];
        n++;
    }
    word[n] = 0;
}

// Looks at the next line no poll has seen and obeys it when the search is the
// one to obey it: "stop", "ponderhit", "isready" and "debug" are taken out of
// the input; "quit" stops the search and stays, so that the command loop
// quits once the answer is out; every other line stays for the command loop.
// Only the first word counts, as in the command loop. `now` is the clock
// reading of the check that polls, so a ponderhit counts its new deadline
// from that same reading.
static int obey_next_line(uint32_t now)
{
    char line[256];
    int n = input_poll_line(line, sizeof line);
    if (n < 0) return POLL_END;
    if (n == 0) return POLL_NONE;
    char word[16];
    first_word(line, word, sizeof word);

    // "stop" in capitals too: a person at the console types it so
    int stop = strcasecmp(word, "stop") == 0 || strncmp(word, "top", 3) == 0;
    int quit = strcmp(word, "quit") == 0;
    int hit = strcmp(word, "ponderhit") == 0;
    int ready = strcmp(word, "isready") == 0 && UCI_mode;
    int debug = strcmp(word, "debug") == 0;
    if (!(stop || quit || hit || ready || debug)) return POLL_KEPT;  // logged when the loop reads it

    char *nl = strchr(line, '\n');
    if (nl) *nl = 0;
    if (LOG && fz1) log_received(line, (int)strlen(line));
    if (!quit) input_drop_polled();

    if (stop || quit) {
        if (stop && ponder_mode) PONDER_STOP = 1;
        if (quit) quit_pending = 1;
        pondering = awaiting_stop = 0;
        stop_clock();
        return POLL_STOP;
    }
    if (hit) {
        // outside a ponder search it changes nothing, as when no search runs
        if (!pondering) return POLL_KEPT;
        pondering = 0;
        deadline_base = now;
        search_budget = (uint32_t)bkup_time;
        search_time = now + (uint32_t)bkup_time;
        if (LOG && fz1)
            fprintf(fz1, "\nPONDERHIT: search_time: %lu, bkup_time: %lu\n", (unsigned long)search_time,
                    (unsigned long)(uint32_t)bkup_time);
        checknodes = CLOCK_FIRST_UCI;
        return POLL_KEPT;
    }
    if (ready) {
        // a host may ask at any time; the answer must not wait for the search
        printf("readyok\n");
        fflush(stdout);
        return POLL_KEPT;
    }
    DEBUG = DEBUG ? 0 : 1;
    return POLL_KEPT;
}

// Reads and obeys the lines that have arrived, up to the first that stops.
static int poll_lines(uint32_t now)
{
    if (exit_search) return 1;  // lines after a stop belong to the command loop
    if (quit_pending) {
        stop_clock();
        return 1;
    }
    if (!bioskey()) return 0;
    for (int k = 0; k < POLL_LINES_MAX; k++) {
        int r = obey_next_line(now);
        if (r == POLL_END) {
            // nobody is left to read the answer: the end of input is a "quit"
            quit_pending = 1;
            pondering = awaiting_stop = 0;
            stop_clock();
            return 1;
        }
        if (r == POLL_STOP) return 1;
        if (r == POLL_NONE) break;  // no whole line yet
    }
    return 0;
}

void wait_while_pondering()
{
    while (pondering || awaiting_stop) {
        int r = obey_next_line(get_ms());
        if (r == POLL_END) {
            quit_pending = 1;  // the host has gone
            pondering = awaiting_stop = 0;
        } else if (r == POLL_NONE && (pondering || awaiting_stop)) input_wait();
    }
}

int bioskey() { return input_has_data(); }

int check_input() { return poll_lines(get_ms()); }

void start_clock(uint64_t budget_ms)
{
    uint32_t now = get_ms();
    start_search = now;
    deadline_base = now;
    search_budget = budget_ms;
    search_time = now + (uint32_t)budget_ms;
}

void limit_budget(uint64_t budget_ms)
{
    if (search_budget <= budget_ms) return;
    search_budget = budget_ms;
    search_time = deadline_base + (uint32_t)budget_ms;
}

uint32_t search_elapsed() { return get_ms() - start_search; }

// Elapsed time against the budget rather than the clock against start + budget:
// the 32-bit clock wraps every 49.7 days, and the difference survives the wrap.
int time_is_up(uint32_t now, int margin)
{
    uint64_t elapsed = (uint32_t)(now - deadline_base);
    return elapsed + (uint64_t)margin > search_budget;
}

int clock_check(int margin)
{
    uint32_t now = get_ms();
    int node_limit = (search_node_cap && inc_totalmoves >= search_node_cap) ||
                     (search_node_limit && inc_totalmoves >= search_node_limit);
    if (poll_lines(now) || time_is_up(now, margin) || node_limit) {
        exit_search = 1;
        return 1;
    }
    return 0;
}
