// uci/uci.cpp: the UCI front end: entering UCI mode, the read loop and every
// command but "go" (go.cpp).
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include "io/io.h"
#include "nnue/nnue.h"
#include "search/search.h"
#include "syzygy/syzygy.h"
#include "uci/uci.h"

int own_book = 0;
// UCI_LimitStrength and UCI_Elo as set; the level in force is deep_level_elo
static int limit_strength = 0;
static int uci_elo = LEVEL_ELO_MAX;
int RESEARCH_VALUE = 50;
int show_wdl = 0;
int eval_named = 0;

enum { COMMAND_WORD_MAX = 1024, FEN_MAX = 187 };
static char command_word[COMMAND_WORD_MAX + 1];
static char fen_buffer[FEN_MAX + 1];

// Every global above back to its start-up value, for a fresh start within one process.
void reset_uci_globals()
{
    limit_strength = 0;
    uci_elo = LEVEL_ELO_MAX;
    deep_level_elo = 0;
    own_book = 0;
    RESEARCH_VALUE = 50;
    show_wdl = 0;
    eval_named = 0;
    reset_syzygy_globals();
    command_word[0] = fen_buffer[0] = 0;
}

static const char *const option_lines[] = {
    "option name useInternalOpeningBook type check default false",
    "option name OwnBook type check default false",
    "option name BookFile type string default <empty>",
    "option name Ponder type check default true",
    "option name Quiescent Search type check default true",
    "option name Logging type check default true",
    "option name NullMove Reduction type spin default 2 min 0 max 4",
    "option name Research Value type spin default 50 min 0 max 150",
    "option name UCI_Chess960 type check default false",
    "option name Hash type spin default 0 min 0 max 1024",
    "option name Clear Hash type button",
    "option name Threads type spin default 1 min 1 max 256",
    "option name Move Overhead type spin default 30 min 0 max 5000",
    "option name MultiPV type spin default 1 min 1 max 256",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 2330 min 1000 max 2330",
    "option name UCI_ShowWDL type check default false",
    "option name SyzygyPath type string default <empty>",
    "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
    "option name Syzygy50MoveRule type check default true",
    "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
};

// ---- commands ------------------------------------------------------------------

static void start_position()
{
    position_refused = 0;
    fenread(&p2, start_fen);
}

// What a new game forgets besides the position: the table and the history
// of the search behind the Hash option.
static void new_game_tables()
{
    hash_clear();
    deep_new_game();
}

// EvalFile: the tapered evaluation, the embedded net or a net file for the
// Hash search; a refused value leaves the evaluation in use.
static void eval_option()
{
    int start, len;
    value_text(&start, &len);
    char value[NET_NAME_MAX];
    if (len >= NET_NAME_MAX) {
        printf("info string EvalFile names of %d characters and more are not read; the evaluation stays %s\n",
               NET_NAME_MAX, eval_name());
        return;
    }
    memcpy(value, uci_line + start, (size_t)len);
    value[len] = 0;
    // a host that sends the option again at each game keeps the net it has:
    // it is named once, not again at every game
    const int was_active = net_active;
    const uint32_t was_sum = net.header.checksum;
    char was_name[NET_NAME_MAX];
    snprintf(was_name, sizeof was_name, "%s", eval_name());
    const char *why;
    if (!eval_choose(value, &why)) {
        printf("info string EvalFile %s: %s; the evaluation stays %s\n", value, why, eval_name());
        return;
    }
    if (net_active != was_active || net.header.checksum != was_sum || strcmp(was_name, eval_name()) != 0)
        eval_named = 0;
}

// The options that steer only the original search: with a table they are
// kept for Hash 0, and the host hears once that they do nothing now.
static void original_search_only(const char *option)
{
    if (hash_mb > 0) printf("info string %s steers only the search of Hash 0; it is kept for that\n", option);
}

static int all_digits(const char *word)
{
    if (!*word) return 0;
    for (; *word; word++)
        if (*word < '0' || *word > '9') return 0;
    return 1;
}

// The tuning build's numbers of the search (the normal build has none): a
// value out of range changes nothing.
static void search_param_option(const char *name, const char *value)
{
    const SearchParam *list;
    const int n = search_params(&list);
    for (int i = 0; i < n; i++) {
        const SearchParam &param = list[i];
        if (strcasecmp(name, param.name) != 0) continue;
        const int v = uci_number(value);
        if (!all_digits(value) || v < param.min || v > param.max)
            printf("info string %s must be %d to %d; it stays at %d\n", param.name, param.min, param.max,
                   *param.value);
        else search_param_set(param, v);
        return;
    }
}

static void cmd_setoption()
{
    read_param_words(2);
    printf("\narg1: %s", uci_param[0]);
    printf("\narg2: %s", uci_param[1]);
    printf("\narg3: %s", uci_param[2]);
    printf("\narg4: %s", uci_param[3]);
    printf("\narg5: %s\n", uci_param[4]);

    // the protocol compares option names without regard to case
    const char *name = uci_param[0];
    const char *value1 = uci_param[2];  // after "value" for a one-word name
    const char *value2 = uci_param[3];  // after "value" for a two-word name
    if (strcasecmp(name, "UCI_Chess960") == 0) {
        printf("Chess 960\n");
        if (strcmp(value1, "true") == 0) {
            UCI_Chess960 = 1;
            printf("ok 960\n");
        } else {
            // the next standard game must get standard castling back
            UCI_Chess960 = 0;
        }
    } else if (strcasecmp(name, "Logging") == 0) {
        // "false" stops every record, the iteration records included
        int on = strcmp(value1, "false") != 0;
        if (!on && fz1) fflush(fz1);
        LOG = on;
        LOGGING = on;
        printf("ok logging\n");
    } else if (strcasecmp(name, "Research") == 0) {
        RESEARCH_VALUE = 50;
        int k = uci_number(value2);
        if (k >= 0 && k <= 150) RESEARCH_VALUE = k;
        printf("\nk: %d\n", k);
        original_search_only("Research Value");
    } else if (strcasecmp(name, "NullMove") == 0) {
        Null_move = 2;
        int k = uci_number(value2);
        if (k >= 0 && k <= 5) Null_move = k;
        printf("\nk: %d\n", k);
        original_search_only("NullMove Reduction");
    } else if (strcasecmp(name, "Quiescent") == 0) {
        QS_SEARCH = strcmp(value2, "false") == 0 ? 0 : 1;
        original_search_only("Quiescent Search");
    } else if (strcasecmp(name, "EvalFile") == 0) {
        eval_option();
    } else if (book_option(name)) {
        // OwnBook, useInternalOpeningBook, BookFile: ownbook.cpp
    } else if (syzygy_option(name)) {
        // SyzygyPath, SyzygyProbeDepth, Syzygy50MoveRule, SyzygyProbeLimit: syzygy.cpp
    } else if (strcasecmp(name, "Ponder") == 0) {
        ponder_mode = strcmp(value1, "true") == 0;
    } else if (strcasecmp(name, "Hash") == 0) {
        if (all_digits(value1)) hash_resize(uci_number(value1));  // "0x10" is no number of MB
        else printf("info string Hash needs a number of MB; the table stays at %d MB\n", hash_mb);
    } else if (strcasecmp(name, "Clear") == 0 && strcasecmp(uci_param[1], "Hash") == 0) {
        new_game_tables();
    } else if (strcasecmp(name, "Move") == 0 && strcasecmp(uci_param[1], "Overhead") == 0) {
        int k = uci_number(value2);
        if (value2[0] < '0' || value2[0] > '9' || k > MOVE_OVERHEAD_MAX)
            printf("info string Move Overhead must be 0 to %d ms; it stays at %d\n", MOVE_OVERHEAD_MAX, move_overhead);
        else move_overhead = k;
    } else if (strcasecmp(name, "UCI_LimitStrength") == 0) {
        if (strcasecmp(value1, "true") != 0 && strcasecmp(value1, "false") != 0) {
            printf("info string UCI_LimitStrength must be true or false; it stays %s\n",
                   limit_strength ? "true" : "false");
        } else {
            limit_strength = strcasecmp(value1, "true") == 0;
            if (limit_strength && hash_mb == 0)
                printf("info string UCI_LimitStrength needs Hash above 0: full strength\n");
        }
        deep_level_elo = limit_strength && uci_elo < LEVEL_ELO_MAX ? uci_elo : 0;
    } else if (strcasecmp(name, "UCI_Elo") == 0) {
        const int n = value1[0] >= '0' && value1[0] <= '9' ? uci_number(value1) : 0;
        if (n < LEVEL_ELO_MIN || n > LEVEL_ELO_MAX)
            printf("info string UCI_Elo must be %d to %d; it stays at %d\n", LEVEL_ELO_MIN, LEVEL_ELO_MAX, uci_elo);
        else uci_elo = n;
        deep_level_elo = limit_strength && uci_elo < LEVEL_ELO_MAX ? uci_elo : 0;
    } else if (strcasecmp(name, "MultiPV") == 0) {
        // several lines come from the table's search only
        const int n = value1[0] >= '0' && value1[0] <= '9' ? uci_number(value1) : 0;
        if (n < 1 || n > MULTIPV_MAX) {
            printf("info string MultiPV must be 1 to %d; it stays at %d\n", MULTIPV_MAX, deep_multipv);
        } else {
            deep_multipv = n;
            if (n > 1 && hash_mb == 0)
                printf("info string MultiPV above 1 needs Hash above 0: one line is shown\n");
        }
    } else if (strcasecmp(name, "UCI_ShowWDL") == 0) {
        // the estimate is fitted to the Hash search's scores; the original search's lines stay as they are
        if (strcasecmp(value1, "true") == 0) {
            show_wdl = 1;
            if (hash_mb == 0)
                printf("info string UCI_ShowWDL needs Hash above 0: the lines show no wdl until then\n");
        } else if (strcasecmp(value1, "false") == 0) {
            show_wdl = 0;
        } else {
            printf("info string UCI_ShowWDL takes true or false, not \"%s\"; it stays %s\n", value1,
                   show_wdl ? "true" : "false");
        }
    } else if (strcasecmp(name, "Threads") == 0) {
        // the original search has one thread; the number waits for a Hash above 0
        if (value1[0] < '0' || value1[0] > '9') {
            printf("info string Threads needs a number; it stays at %d\n", deep_threads);
        } else if (deep_set_threads(uci_number(value1)) && deep_threads > 1 && hash_mb == 0) {
            printf("info string Threads above 1 needs Hash above 0: the search runs in one thread\n");
        }
    } else {
        search_param_option(name, value1);  // the tuning build's numbers of the search
    }
}

// Plays the move texts from column `start` to the end of the line, words
// separated by any run of blanks and tabs. The list stops at a move that is
// not legal: playing on would hand the move to the wrong side. scan_input
// looks each text up among the legal moves it generates into list2.
static void apply_moves(int start)
{
    int at = start, len;
    while ((len = uci_next_word(&at)) > 0) {
        if (p2.stack_ply >= GAME_PLY_LIMIT) {
            // The undo stack must keep room for the search.
            printf("info string game longer than %d half-moves: the remaining moves are not played\n", GAME_PLY_LIMIT);
            return;
        }
        char text[6];  // scan_input reads two squares and a promotion letter
        uci_copy_word(text, sizeof text, at, len);
        int index = len < (int)sizeof text ? scan_input(text, &p2) : -1;
        if (index < 0) {
            printf("info string Illegal move: %.*s; the position stays after the moves before it\n", len,
                   uci_line + at);
            return;
        }
        domove(list2[index], &p2);
        at += len;
    }
}

static int word_is(int at, int len, const char *w)
{
    return (int)strlen(w) == len && strncmp(uci_line + at, w, (size_t)len) == 0;
}

// "position startpos [moves ...]" and "position fen <fields> [moves ...]", its
// words separated by any run of blanks and tabs.
static void cmd_position()
{
    int at = 0, len = uci_next_word(&at);  // "position"
    at += len;
    len = uci_next_word(&at);
    if (word_is(at, len, "fen")) {
        // the fields up to "moves", joined by single blanks as the reader takes them
        int n = 0;
        at += len;
        while ((len = uci_next_word(&at)) > 0 && !word_is(at, len, "moves")) {
            if (n > 0 && n < FEN_MAX) fen_buffer[n++] = ' ';
            int copy = len < FEN_MAX - n ? len : FEN_MAX - n;
            memcpy(fen_buffer + n, uci_line + at, (size_t)copy);
            n += copy;
            at += len;
        }
        fen_buffer[n] = 0;
        const char *why = fen_refusal(fen_buffer);
        if (why == NULL) why = fen_side_refusal(fen_buffer);
        if (why != NULL) {
            printf("info string position refused, the previous one stays: %s\n", why);
            position_refused = 1;
            return;
        }
        position_refused = 0;
        fenread(&p2, fen_buffer);
        if (len > 0) apply_moves(at + len);
        return;
    }
    if (!word_is(at, len, "startpos")) return;
    start_position();
    at += len;
    len = uci_next_word(&at);
    if (word_is(at, len, "moves")) {
        apply_moves(at + len);
        if (LOG && fz1) log_position(&p2);
    }
}

static void cmd_stack()
{
    printf("fuer Debug-Zwecke\n");
    int last = p2.halfmove_nr < STACK_SIZE - 1 ? p2.halfmove_nr : STACK_SIZE - 1;
    for (int j = 0; j <= last; j++) {
        printf("\nvon: %d nach: %d", movestack[j].from, movestack[j].to);
        printf(" [%d", j + 1);
        printf(" %s-", translate2(movestack[j].from));
        printf("%s]", translate2(movestack[j].to));
        printf("\nzug_nr: %d", p2.halfmove_nr);
    }
    printf("\n");
    if (LOG && fz1) log_stack(&p2, last);
}

static void cmd_val()
{
    printf("\n");
    for (int k = 1; k <= 13; k++) {
        printf("\nk: %d", k);
        for (int rank = 8; rank >= 1; rank--) {
            printf("\n\n%d   ", rank);
            int first = 21 + 10 * (8 - rank);
            for (int s = first; s < first + 8; s++) printf("%3d", square_value[k][s]);
        }
    }
    printf("\n\n    ");
    for (char c = 'a'; c <= 'h'; c++) printf("%2c ", c);
    printf("\n\n    \n");
}

static void cmd_moves()
{
    int n = makemovelist(&p2, list2);
    printf("\n%d legal moves:\n", n);
    for (int i = 0; i < n; i++) {
        translate(list2[i].from);
        translate(list2[i].to);
        printf("\n");
    }
}

// A word that is no command: a move is recognised but not played.
static void cmd_other()
{
    if (scan_input(command_word, &p2) == -1) printf("\nIllegal move: %s\n", command_word);
    else printf("\not yet implemented\n");
}

// ---- the front end ----------------------------------------------------------------

// The engine's name and options, as the answer to every "uci".
static void identify()
{
    printf("id name Vemo 0.0380\n");
    printf("id author Tolmar\n");
    for (const char *line : option_lines) printf("%s\n", line);
    printf("option name EvalFile type string default %s\n", eval_default_name());
    const SearchParam *list;
    const int n = search_params(&list);
    for (int i = 0; i < n; i++)
        printf("option name %s type spin default %d min %d max %d\n", list[i].name, list[i].fallback, list[i].min,
               list[i].max);
}

static void enter_uci_mode()
{
    init(&p2);
    p2.color = 1;
    UCI_mode = 1;
    CONSOLE = 0;
    UCI_Chess960 = 0;
    LOG = 1;
    ponder_mode = 1;
    DEBUG = 0;
    // Standard input and output are unbuffered since start-up; changing a
    // stream's buffering after it has been used is undefined, so it is not redone.
    printf("\nVEMO-Quillet Chess Engine");
    printf("\nhave fun\n");
    identify();
    start_position();
    printf("uciok\n");
}

int uci()
{
    enter_uci_mode();
    for (;;) {
        int n = uci_read_line();
        if (n == INPUT_LINE_DROPPED) {
            // none of it runs: a tail read as a command would do what the host never sent
            printf("info string line longer than %d characters: ignored\n", UCI_LINE_SIZE - 2);
            continue;
        }
        if (n <= 0) return 0;
        if (uci_line[0] == '\n') continue;
        if (LOG && fz1) log_received(uci_line, n);
        int at = 0;
        int len = uci_next_word(&at);
        if (len == 0) continue;
        uci_copy_word(command_word, sizeof command_word, at, len);

        const char *w = command_word;
        if (strcmp(w, "quit") == 0) return 0;
        else if (strcmp(w, "new") == 0) start_position();
        else if (strcmp(w, "isready") == 0) printf("readyok\n");
        else if (strcmp(w, "uci") == 0) {
            // a host may ask again (after a restart of its own); the game and the settings stay
            identify();
            printf("uciok\n");
        } else if (strcmp(w, "debug") == 0) DEBUG = !DEBUG;
        else if (strcmp(w, "ucinewgame") == 0) {
            start_position();
            new_game_tables();
        } else if (strcmp(w, "go") == 0) uci_go();
        else if (strcmp(w, "setoption") == 0) cmd_setoption();
        else if (strcmp(w, "stack") == 0) cmd_stack();
        else if (strcmp(w, "disp") == 0) {
            printf("\n");
            output_board(&p2);
            printf("\n");
        } else if (strcmp(w, "val") == 0) cmd_val();
        else if (strcmp(w, "moves") == 0) cmd_moves();
        else if (strcmp(w, "position") == 0) cmd_position();
        else cmd_other();
    }
}
