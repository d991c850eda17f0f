// control/report.cpp: the progress reports printed while a search runs, and the
// console's time format.
#include <stdio.h>
#include "io/io.h"
#include "control/control.h"

// Milliseconds since start_search, never 0, so a rate taken at once stays finite.
static uint32_t elapsed_for_rate()
{
    uint32_t ms = get_ms() - start_search;
    return ms ? ms : 1;
}

void uci_output()
{
    printf("info depth %d ", search_depth);
    printf("nodes %lld ", (long long)inc_totalmoves);
    print_score(alpha_value);
    printf("nps %.0f ", (double)inc_totalmoves * 1000.0 / (double)elapsed_for_rate());
    printf("currmove ");
    translate3(current_move_show.from);
    translate3(current_move_show.to);
    if (current_move_show.kind > 6) promotion2(current_move_show.kind);  // lower case, as every UCI move
    printf(" currmovenumber %d", currmove_number);
    printf("\n");
    fflush(stdout);
}

// The width of the status line on the terminal; 0 when none is shown.
static int status_width;

// The status line overwrites itself: each one is padded to the width of the
// one before, so a shorter line leaves nothing of a longer one behind.
void console_output()
{
    uint32_t ms = get_ms() - start_search;
    int n = printf(">%2d", search_depth);
    showtime(ms / 1000.0);
    n += 7;  // showtime's width
    char score[SCORE_TEXT_SIZE];
    if (is_mate_score(ALPHA_VAL))
        snprintf(score, sizeof score, "%cM%d", ALPHA_VAL > 0 ? '+' : '-', mate_moves(ALPHA_VAL));
    else snprintf(score, sizeof score, "%.2f", ALPHA_VAL / 100.0);
    n += printf(" %7s", score);  // at least one blank after the time, whatever the score
    n += printf("   ");
    char move[8];
    uci_move_text(pv[0][0], move);
    // the console's promotion letter is upper case for White
    const int k = pv[0][0].kind;
    if (k >= 7 && k <= 10 && move[4]) move[4] = (char)(move[4] - 'a' + 'A');
    n += printf("%s", move);
    if (search_depth > 3) n += printf(" [%d/%d]", currmove_number, legal_moves);
    if (n < status_width) printf("%*s", status_width - n, "");
    else status_width = n;
    printf("\r");
    fflush(stdout);
}

void console_status_clear()
{
    if (status_width == 0) return;
    printf("%*s\r", status_width, "");
    status_width = 0;
}

void showtime(double t)
{
    if (t < 59.0) {
        printf("%7.2f", t);
        return;
    }
    int s = (int)t;
    if (s % 60 <= 9) printf("%4d:0%1d", s / 60, s % 60);
    else printf("%4d:%2d", s / 60, s % 60);
}

void progress_report()
{
    if (UCI_mode) uci_output();
    if (CONSOLE) console_output();
}
