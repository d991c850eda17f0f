// console/console.cpp: the settings' defaults, the console command loop and
// the small commands it answers itself.
#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include "console/console.h"
#include "eval/eval.h"
#include "io/io.h"
#include "nnue/nnue.h"
#include "search/search.h"
#include "uci/uci.h"
#include "verify/verify.h"

const char VERSION[] = "0.0380";

enum { CONSOLE_LINE = 250 };

void set_default_settings()
{
    UCI_Chess960 = 0;
    CONSOLE = 1;
    Null_move = 1;
    QS_SEARCH = 1;
    PONDER = 0;
    RESEARCH_VALUE = 50;
    calctime = 15000;
    a_depth = MAX_PLY;
}

void engine_start()
{
    static int built;
    if (!built) {
        init_d_table();
        init_hash();
        built = 1;
    }
    build_square_tables();
    set_default_settings();
    set_default_piece_values();
    reset_nnue_globals();
    LOGGING = 1;
    snprintf(log_file, sizeof log_file, "%s", "Vemo.log");
}

void engine_reset()
{
    reset_position_globals();
    reset_moves_globals();
    reset_control_globals();
    reset_ordering_globals();
    reset_pv_globals();
    reset_filter_globals();
    reset_root_globals();
    reset_table_globals();
    reset_deep_globals();
    reset_nnue_globals();
    reset_uci_globals();
    reset_line_globals();
    reset_go_globals();
    reset_config_globals();
    reset_ownbook_globals();
    reset_log_globals();
    reset_perft_globals();
    reset_play_globals();
    reset_game_globals();
}

// The number after the command word ("%*s %d"); a line without one gives 0,
// and a number beyond the int range is taken as the nearest int.
static int read_number(const char *line)
{
    const char *s = line;
    while (isspace((unsigned char)*s)) s++;
    while (*s && !isspace((unsigned char)*s)) s++;
    while (isspace((unsigned char)*s)) s++;
    int sign = 1;
    if (*s == '+' || *s == '-') {
        if (*s == '-') sign = -1;
        s++;
    }
    if (!isdigit((unsigned char)*s)) return 0;
    long long v = 0;
    while (isdigit((unsigned char)*s)) {
        v = v * 10 + (*s - '0');
        if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1;
        s++;
    }
    v *= sign;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return (int)v;
}

static void first_word(const char *line, char *word)
{
    const char *s = line;
    while (isspace((unsigned char)*s)) s++;
    while (*s && !isspace((unsigned char)*s)) *word++ = *s++;
    *word = 0;
}

void help_info()
{
    printf("Vemo %s - Quillet Chess Engine", VERSION);
    printf("\nquit............terminates the program");
    printf("\nuci.............switch to uci-mode");
    printf("\ne2e4............moves piece");
    printf("\ne7e8Q...........promotion move resulting in Queen [Q,R,B,N]");
    printf("\nNf3, O-O, e8=Q..moves in standard notation; e2-e4 and E2E4 work too");
    printf("\nst #............sets search time per move (1-300s)");
    printf("\nsd #............sets search depth (1-9)");
    printf("\nundo............takes back last move");
    printf("\nnew.............resets board to initial state");
    printf("\ngo..............the engine plays the side to move");
    printf("\nforce...........the engine answers no moves until go");
    printf("\nclear...........redraws the console");
    printf("\ndisp............shows the board");
    printf("\ndivide #........outputs the numbers of child moves");
    printf("\ndivide2 #.......outputs the total numbers of child moves");
    printf("\nperft #.........counts nodes at given depth");
    printf("\nperft2 #........counts all nodes to given depth");
    printf("\nsetboard <FEN>..reads a fen-string");
    printf("\nfen.............outputs FEN of board position");
    printf("\ninfo............outputs data-structure");
    printf("\neval............evaluates position");
    printf("\nanalyze.........infinite analysis");
    printf("\ntestmovegen.....runs a testsuite file (perft for different positions)");
    printf("\nstack...........shows move-stack");
    printf("\nsort............gives sorted move-list for Alpha-Beta");
    printf("\nshow............gives valid moves for current pos.");
    printf("\nver.............shows the version");
    printf("\nd...............shows the board (as disp)");
    printf("\nvalues..........shows the piece values");
    printf("\nvalue...........shows the piece-value table");
    printf("\ntestsort........shows the piece values in brackets");
    printf("\npv..............shows the principal variation as square numbers");
    printf("\ncap.............gives pseudo-legal captures for current pos.");
    printf("\nse..............gives the exchange value of e2 takes e4");
    printf("\npiece...........outputs the piece list");
    printf("\nshowPiece.......outputs the piece list in short");
    printf("\nhash............outputs sample hash keys");
    printf("\nhelp............lists the commands");
    printf("\npgn [file]......outputs the game as PGN, or writes it to a new file");
    printf("\nannotate <file>.annotates the games of a PGN file into a new one, with pictures");
    printf("\nchess960 on|off.switches Chess960 castling on or off\n");
}

char *fenwrite_console(Position *p, char *buf)
{
    return UCI_Chess960 == 1 ? fenwrite_chess960(p, buf) : fenwrite(p, buf);
}

void cmd_fen(Position *p)
{
    char text[100];
    fenwrite_console(p, text);
    printf("\nfen: %s", text);
    printf("%d", p->fifty);
    // the game's move number: from the loaded FEN's, advanced by the moves since
    printf(" %d\n", p->color == 1 ? (p->halfmove_nr + 1) / 2 : p->halfmove_nr / 2);
}

// "material" is only current after a recount, so "eval" recounts first; the
// recount switches no table, so "eval" changes nothing a search would see.
void cmd_eval(Position *p)
{
    p->material = material_recount(p);
    printf("\nevalnega: %2.2f", (double)evalnega(p));
}

// The loader skips the word "setboard" only when the text starts with it, so
// blanks typed before the word are dropped here rather than read as pieces.
static void cmd_setboard(Position *p, const char *text)
{
    // the words after the command, separated by single blanks as the reader takes them
    char line[CONSOLE_LINE];
    int n = 0;
    while (isspace((unsigned char)*text)) text++;
    while (*text && !isspace((unsigned char)*text)) text++;  // "setboard"
    for (;;) {
        while (isspace((unsigned char)*text)) text++;
        if (!*text) break;
        if (n > 0) line[n++] = ' ';
        while (*text && !isspace((unsigned char)*text) && n < CONSOLE_LINE - 1) line[n++] = *text++;
    }
    line[n] = 0;
    const char *reason = fen_refusal(line);
    if (reason == NULL) reason = fen_side_refusal(line);
    if (reason) {
        printf("\nsetboard refused, position unchanged: %s\n", reason);
        return;
    }
    fenread(p, line);
    game_reset(p);
}

// The switch holds for every position loaded afterwards. The position on the
// board is read again in the new mode, keeping the castling rights the new mode
// can express; the game record then starts from it, which the answer says when
// moves had been played.
void cmd_chess960(Position *p, const char *line)
{
    char arg[CONSOLE_LINE];
    arg[0] = 0;
    sscanf(line, "%*s %249s", arg);
    int on;
    if (!strcmp(arg, "on")) on = 1;
    else if (!strcmp(arg, "off")) on = 0;
    else if (arg[0] == 0) {
        printf("\nchess960 %s\n", UCI_Chess960 == 1 ? "on" : "off");
        return;
    } else {
        printf("\nchess960: say on or off, not %s\n", arg);
        return;
    }
    const int in_game = on != UCI_Chess960 && p->stack_ply > 0;
    if (on != UCI_Chess960) {
        // written in the new mode's form, which the new mode reads back
        UCI_Chess960 = on;
        char text[100];
        fenwrite_console(p, text);
        char fen[120];
        snprintf(fen, sizeof fen, "%s%d %d", text, p->fifty, (p->halfmove_nr + 1) / 2);
        fenread(p, fen);
        game_reset(p);
    }
    printf("\nchess960 %s\n", on ? "on" : "off");
    if (in_game) printf("a new game starts from the position on the board\n");
}

// The standard escape sequence (cursor home, clear screen); no shell is started.
static void cmd_clear() { printf("\033[H\033[2J"); }

int console_loop(Position *p)
{
    static char line[CONSOLE_LINE];
    static char word[CONSOLE_LINE];
    game_reset(p);
    for (;;) {
        printf("\nvemo: ");
        const int n = input_read_line(line, CONSOLE_LINE);
        if (n == INPUT_LINE_DROPPED) {
            printf("\nline longer than %d characters: ignored", CONSOLE_LINE - 2);
            continue;
        }
        if (n < 0) return 0;  // end of input ends the program as "quit"
        first_word(line, word);
        if (LOGGING && fz1) fprintf(fz1, "\nvemo: %s", word);
        if (word[0] == 0) continue;

        if (!strcmp(word, "quit")) return 0;
        else if (!strcmp(word, "uci")) {
            uci();
            return 0;
        } else if (!strcmp(word, "setboard")) cmd_setboard(p, line);
        else if (!strcmp(word, "divide")) cmd_divide(p, read_number(line));
        else if (!strcmp(word, "divide2")) cmd_divide2(p, read_number(line));
        else if (!strcmp(word, "perft")) cmd_perft(p, read_number(line));
        else if (!strcmp(word, "perft2")) cmd_perft2(p, read_number(line));
        else if (!strcmp(word, "clear")) cmd_clear();
        else if (!strcmp(word, "st")) cmd_st(read_number(line));
        else if (!strcmp(word, "sd")) cmd_sd(read_number(line));
        else if (!strcmp(word, "testmovegen")) {
            cmd_testmovegen(p);
            game_reset(p);
        } else if (!strcmp(word, "eval")) cmd_eval(p);
        else if (!strcmp(word, "values")) cmd_values();
        else if (!strcmp(word, "analyze")) cmd_analyze(p);
        else if (!strcmp(word, "ver")) printf("Version: %s", VERSION);
        else if (!strcmp(word, "disp")) output_board(p);
        else if (!strcmp(word, "value")) cmd_value();
        else if (!strcmp(word, "pv")) cmd_pv();
        else if (!strcmp(word, "d")) output_board(p);
        else if (!strcmp(word, "show")) cmd_show(p);
        else if (!strcmp(word, "cap")) cmd_cap(p);
        else if (!strcmp(word, "se")) cmd_se(p);
        else if (!strcmp(word, "info")) cmd_info(p);
        else if (!strcmp(word, "stack")) cmd_stack(p);
        else if (!strcmp(word, "piece")) cmd_piece(p);
        else if (!strcmp(word, "hash")) cmd_hash();
        else if (!strcmp(word, "new")) cmd_new(p);
        else if (!strcmp(word, "fen")) cmd_fen(p);
        else if (!strcmp(word, "undo")) cmd_undo(p);
        else if (!strcmp(word, "showPiece")) cmd_showPiece(p);
        else if (!strcmp(word, "sort")) cmd_sort(p);
        else if (!strcmp(word, "testsort")) cmd_testsort();
        else if (!strcmp(word, "help")) help_info();
        else if (!strcmp(word, "pgn")) cmd_pgn(p, line);
        else if (!strcmp(word, "annotate")) cmd_annotate(line);
        else if (!strcmp(word, "chess960")) cmd_chess960(p, line);
        else if (!strcmp(word, "go")) cmd_go(p);
        else if (!strcmp(word, "force")) cmd_force();
        else console_user_move(p, word);
    }
}
