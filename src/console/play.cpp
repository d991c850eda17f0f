// console/play.cpp: playing against the engine at the console, analysis, the
// search limits "st" and "sd", "undo", "new", and the line printer of both.
#include <stdio.h>
#include <stdlib.h>
#include "console/console.h"
#include "eval/eval.h"
#include "io/io.h"
#include "search/search.h"

int a_depth = MAX_PLY;
int force_mode = 0;

static MoveList user_list;        // the console position's moves, to play the typed one
static MoveList reply_list;       // the engine's legal replies
static MoveList line_list;        // pv_output's legality check and check marks
static uint32_t iteration_since;  // the iteration lines count their time from here

// Every global above back to its start-up value, for a fresh start within one process.
void reset_play_globals()
{
    a_depth = MAX_PLY;
    force_mode = 0;
    iteration_since = 0;
}

static void print_header()
{
    printf("\n D.");
    printf("   ");
    printf("Time");
    printf("    ");
    printf("Score");
    printf("  ");
    printf("Best line\n");
}

static int same_squares(Move a, Move b) { return a.from == b.from && a.to == b.to; }

// The engine's iteration line: score from the side to move's point of view.
static void print_iteration_line(Position *p, int depth, int v)
{
    console_status_clear();
    printf("%3d", depth);
    showtime((uint32_t)(get_ms() - iteration_since) / 1000.0);
    if (is_mate_score(v)) {
        printf("    ");
        printf(v > 0 ? "+" : "-");
        printf("M%d", mate_moves(v));
    } else {
        printf("%8.2f", v / 100.0);
    }
    printf("   ");
    pv_output(p);
}

// The analysis line: only a mate by White takes the mate form, and a near
// mate gets a leading zero.
static void print_analysis_line(Position *p, int depth, int v)
{
    console_status_clear();
    printf("%3d", depth);
    showtime((uint32_t)(get_ms() - iteration_since) / 1000.0);
    if (v * p->color > MATE_BOUND) {
        printf("    ");
        printf(v > 0 ? "+" : "-");
        int moves = mate_moves(v);
        if (MATE - v * p->color <= 29) printf("M0%d", moves);
        else printf("M%d", moves);
    } else {
        printf("%8.2f", v / 100.0);
    }
    printf("   ");
    pv_output(p);
}

// One line for a text that fits several legal moves, naming each in SAN.
static void print_candidates(Position *p, const char *word, const int *candidates, int count)
{
    makemovelist(p, user_list);
    printf("\nambiguous move %s, it could be:", word);
    for (int i = 0; i < count; i++) {
        char san[SAN_TEXT];
        san_write(p, user_list[candidates[i]], san);
        printf(" %s", san);
    }
    printf("\n");
}

// The engine's move for the side to move: the search, the move played and
// shown, and the end of the game told. Killers and the records of the last
// search stay: the search goes on from them.
static void engine_move(Position *p)
{
    // once "quit" has been read, no search queued before it starts
    if (quit_pending) return;
    int replies = search_reset(p, reply_list, CLOCK_FIRST_REPLY, 0);
    start_clock((uint64_t)calctime);
    Move first_reply = reply_list[0];
    print_header();
    iteration_since = get_ms();

    if (replies == 0) {
        if (imschach(p)) {
            if (attack_b(p, p->bking)) printf("\n1-0 {White mates}\n");
            if (attack_w(p, p->wking)) printf("\n0-1 {Black mates}\n");
        } else {
            printf("\n1/2-1/2 {Stalemate}\n");
        }
        game_over = game_end(p);
        return;
    }

    DeepeningPlan plan = {replies, 1, a_depth - 1, 0, print_iteration_line, 0};
    Deepening r = deepen(p, plan);
    // Before the first iteration completes, bkup still holds an earlier
    // search's move, which need not be legal here.
    if (exit_search == 1 && (r.completed == 0 || same_squares(pv[0][0], first_reply))) pv[0][0] = first_reply;

    console_status_clear();
    Move m = pv[0][0];
    game_play(p, m, 1);
    printf("\nVemo moves: ");
    translate3(m.from);
    translate3(m.to);
    promotion(m.kind);
    printf("\n");
    output_board(p);
    game_over = game_end(p);
    game_announce(game_over);
}

// A game that has ended, or whose undo stack is full, takes no more moves:
// says so and returns false.
static bool game_may_go_on(const Position *p)
{
    if (game_over != GAME_ON) {
        printf("\nthe game is over (%s): undo, new or setboard to go on\n", game_end_text(game_over));
        return false;
    }
    if (p->stack_ply >= GAME_PLY_LIMIT) {
        printf("\ngame too long: %d half-moves played, take some back with undo or start a new game\n", p->stack_ply);
        return false;
    }
    return true;
}

void console_user_move(Position *p, const char *word)
{
    int index = scan_input(word, p);
    if (index == -1) {
        // the plain coordinate form failed: standard notation, capitals, a hyphen
        int candidates[SAN_CANDIDATES], count = 0;
        index = read_move_text(word, p, candidates, &count);
        if (index == -2) {
            print_candidates(p, word, candidates, count);
            return;
        }
    }
    if (index == -1) {
        printf("\ninput correct ?: ");
        printf("%s", word);
        return;
    }
    // the user's move, the engine's reply and the search's plies must fit the undo stack
    if (!game_may_go_on(p)) return;
    makemovelist(p, user_list);
    game_play(p, user_list[index], 0);
    output_board(p);
    // a draw ends the game before the engine thinks; mate and stalemate are told below
    const int end = game_end(p);
    if (end >= GAME_REPETITION) {
        game_over = end;
        game_announce(end);
        return;
    }

    // in force mode the engine plays no move: the game's end is told here
    if (force_mode) {
        game_over = end;
        game_announce(end);
        return;
    }
    engine_move(p);
}

void cmd_go(Position *p)
{
    force_mode = 0;
    if (!game_may_go_on(p)) return;
    engine_move(p);
}

void cmd_force()
{
    force_mode = 1;
    printf("\nforce: the engine plays no move until go\n");
}

void cmd_st(int n)
{
    if (n >= 1 && n <= 300) {
        calctime = (int64_t)n * 1000;
        a_depth = MAX_PLY;
        printf("\nset search time per move to %ds\n", n);
    } else {
        printf("\nsearch time out of bounds, valid values: 1-300s\n");
    }
}

void cmd_sd(int n)
{
    printf("\nsd %d", n);
    if (n >= 2 && n < MAX_PLY) {
        a_depth = n;
        calctime = 99999999999999LL;  // only the depth limits the search
        printf("\nset search depth to %ds\n", n);
    } else {
        printf("\nsearch depth out of bounds, valid depths: 1-64\n");
    }
}

void cmd_analyze(Position *p)
{
    if (quit_pending) return;  // a search queued before "quit"
    int64_t saved_calctime = calctime;
    int saved_halfmove_nr = p->halfmove_nr;

    int n = search_reset(p, list22, CLOCK_FIRST_ANALYSIS, RESET_ORDERING);
    clear_killers();
    calctime = 99999999;

    print_header();
    start_clock((uint64_t)calctime);
    iteration_since = start_search;

    DeepeningPlan plan = {n, 1, MAX_PLY - 1, 0, print_analysis_line, 0};
    deepen(p, plan);
    console_status_clear();

    p->halfmove_nr = saved_halfmove_nr;
    calctime = saved_calctime;
}

void cmd_undo(Position *p)
{
    if (p->stack_ply > 0) undomove(p);
    game_over = GAME_ON;
    output_board(p);
}

void cmd_new(Position *p)
{
    init(p);
    fenread(p, start_fen);
    game_reset(p);
}

static int find_move(Move *list, int n, Move m)
{
    for (int i = 0; i < n; i++)
        if (move_equal(list[i], m)) return 1;
    return 0;
}

// Long algebraic notation with piece letters, played out on a copy. Every move
// made on the copy is taken back at the end, since make and unmake also move the
// global ply and write the shared undo stack.
void pv_output(Position *p)
{
    Position c = *p;
    if (c.color == -1) printf("...  ");
    int n = makemovelist(&c, line_list);
    int made = 0;
    for (int k = 0; k < pv_length[0] && k < MAX_PLY; k++) {
        Move m = pv[0][k];
        if (!find_move(line_list, n, m)) break;  // a line left from another position
        if (k > 0 && k % 7 == 0) printf("\n%21s", "");

        int piece = c.squares[m.from];
        int white = piece > 0;
        int kind_of = abs(piece);
        if (kind_of == 1 && m.kind == 0) {
            translate3(m.from);
        } else if (m.kind >= 2 && m.kind <= 5) {
            static const char *const castles[4] = {"O-O ", "O--O ", "o-o ", "o--o "};
            printf("%s", castles[m.kind - 2]);
        } else if (kind_of >= 2 && kind_of <= 5) {
            static const char letters[] = "NBRQ";
            char letter = letters[kind_of - 2];
            printf("%c", white ? letter : letter - 'A' + 'a');
        } else if (kind_of == 6 && m.kind == 0) {
            printf(white ? "K" : "k");
        }
        if ((m.kind == 0 && kind_of != 1) || m.kind > 5) translate3(m.from);
        if (m.kind == 0 || m.kind > 5) {
            printf(c.squares[m.to] == 0 ? "-" : "x");
            translate3(m.to);
        }
        promotion(m.kind);

        domove(m, &c);
        made++;
        n = makemovelist(&c, line_list);
        if (imschach(&c)) printf(n == 0 ? "#" : "+");
        printf(" ");
    }
    printf("\n");
    while (made-- > 0) undomove(&c);
}
