// annotate/run.cpp: the annotate command: the file read whole and every game
// checked first (so that a bad one is told at once and the work ahead is
// known), then each good game searched position by position with a progress
// line, its annotation written to a new PGN file and its picture beside it,
// and a summary per player. The input is only ever read, and no file that
// exists is written.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include "annotate/annotate.h"
#include "uci/uci.h"

// Runs the annotation in two passes over one text held in memory. check_games records the numbers
// of the usable games in good and adds up the positions to search; annotate_games then starts a
// second reader, matches game numbers against that list, and for a match chooses the plies,
// searches, makes the notes and writes. The passes share the static game, analysis, needed and
// game_board, so one game is held at a time. annotate_run puts save_state and restore_state around
// both, as the searches run on the engine's global settings.
enum { ANNOTATE_FILE_MAX = 64 << 20 };  // bytes: larger files are split first
enum { PROGRESS_PIPE_MS = 10000 };      // between two progress lines into a pipe or file
enum { NAME_MAX_TRIES = 99 };           // free default names tried: -annotated, -annotated-2, ...
enum { NAME_SIZE = ANNOTATE_PATH + 32, TEXT_SIZE = 2048 };

static PgnGame game;
static GameAnalysis analysis;
static PgnNote notes[PGN_PLIES_MAX + 1];
static int needed[PGN_PLIES_MAX + 1];  // position k is searched
static Position game_board;

// What the command changes and gives back: the search's settings, the
// castling rules and the caller's undo stack.
static struct {
    int hash_mb, threads, multipv, level, uci_mode, console, chess960;
    int rooks[4], kings[2];
    int64_t calctime;
    StackEntry stack[STACK_SIZE];
    uint16_t filter[KEY_FILTER_SIZE];
} saved;

static void save_state()
{
    saved.hash_mb = hash_mb;
    saved.threads = deep_threads;
    saved.multipv = deep_multipv;
    saved.level = deep_level_elo;
    saved.uci_mode = UCI_mode;
    saved.console = CONSOLE;
    saved.chess960 = UCI_Chess960;
    memcpy(saved.rooks, rooks, sizeof rooks);
    memcpy(saved.kings, kings, sizeof kings);
    saved.calctime = calctime;
    memcpy(saved.stack, movestack, sizeof saved.stack);
    memcpy(saved.filter, key_filter, sizeof saved.filter);
}

// The table size and thread count go back through their own functions, and just when they differ,
// while the rest are plain copies. It reads what save_state stored, so that call must come first.
static void restore_state()
{
    if (hash_mb != saved.hash_mb) hash_resize(saved.hash_mb);
    if (deep_threads != saved.threads) deep_set_threads(saved.threads);
    deep_multipv = saved.multipv;
    deep_level_elo = saved.level;
    UCI_mode = saved.uci_mode;
    CONSOLE = saved.console;
    UCI_Chess960 = saved.chess960;
    memcpy(rooks, saved.rooks, sizeof rooks);
    memcpy(kings, saved.kings, sizeof kings);
    calctime = saved.calctime;
    memcpy(movestack, saved.stack, sizeof saved.stack);
    memcpy(key_filter, saved.filter, sizeof saved.filter);
}

// Returns a buffer the caller frees, or NULL with the reason in why.
static char *read_whole(const char *name, size_t *len, char *why, size_t cap)
{
    struct stat st;
    if (stat(name, &st) != 0) {
        snprintf(why, cap, "cannot read %s: %s", name, strerror(errno));
        return NULL;
    }
    // Directories, pipes and devices are refused, since the size from stat sets how much is
    // allocated and read.
    if (!S_ISREG(st.st_mode)) {
        snprintf(why, cap, "%s is not a file", name);
        return NULL;
    }
    if (st.st_size > ANNOTATE_FILE_MAX) {
        snprintf(why, cap, "%s is larger than %d MB: split it first", name, ANNOTATE_FILE_MAX >> 20);
        return NULL;
    }
    FILE *f = fopen(name, "rb");
    if (f == NULL) {
        snprintf(why, cap, "cannot read %s: %s", name, strerror(errno));
        return NULL;
    }
    char *text = (char *)malloc((size_t)st.st_size + 1);
    if (text == NULL) {
        fclose(f);
        snprintf(why, cap, "no memory to read %s", name);
        return NULL;
    }
    const size_t n = fread(text, 1, (size_t)st.st_size, f);
    const int failed = ferror(f);
    fclose(f);
    if (failed) {
        free(text);
        snprintf(why, cap, "cannot read %s: a read error", name);
        return NULL;
    }
    // The extra byte allocated holds this null. The length is what fread delivered, so a file that
    // shrank since stat still gets a matching length.
    text[n] = 0;
    *len = n;
    return text;
}

// lstat does not follow links, so a link whose target is gone still counts as a taken name.
static int exists(const char *name)
{
    struct stat st;
    return lstat(name, &st) == 0;
}

// The name without a final ".pgn" (any case).
static void stem_of(const char *name, char *out, size_t cap)
{
    snprintf(out, cap, "%s", name);
    const size_t n = strlen(out);
    // A name that is just .pgn keeps it, as the stem would be empty otherwise; games.PGN becomes
    // games.
    if (n > 4 && strcasecmp(out + n - 4, ".pgn") == 0) out[n - 4] = 0;
}

// Returns 0 when the name was cut short, since snprintf gives the length it wanted. With stem x
// and number 3 the name is x-3.svg when several is set, else x.svg.
static int svg_name(const char *stem, int number, int several, char *out, size_t cap)
{
    const int n = several ? snprintf(out, cap, "%s-%d.svg", stem, number) : snprintf(out, cap, "%s.svg", stem);
    return n > 0 && (size_t)n < cap;
}

// The good games' numbers, from the first pass.
static int good[1 << 16];
// games_read counts refused games too, and a value above 1 puts numbers in the picture names: a
// file with one bad and one good game gets a numbered picture.
static int good_count, games_read;

// Depends on the first pass, since the pictures tested are those of the games in good. The first
// name found in use, or one that does not fit, goes into taken.
static int names_free(const char *pgn, const char *stem, char *taken, size_t cap)
{
    if (exists(pgn)) {
        snprintf(taken, cap, "%s", pgn);
        return 0;
    }
    char svg[NAME_SIZE];
    for (int i = 0; i < good_count; i++) {
        if (!svg_name(stem, good[i], games_read > 1, svg, sizeof svg) || exists(svg)) {
            snprintf(taken, cap, "%s", svg);
            return 0;
        }
    }
    return 1;
}

// The output's names: the one asked for, else the first free one beside the input.
static int choose_names(const AnnotateSettings *s, char *pgn, char *stem, char *why, size_t cap)
{
    char taken[NAME_SIZE];
    if (s->output[0]) {
        snprintf(pgn, NAME_SIZE, "%s", s->output);
        stem_of(s->output, stem, NAME_SIZE);
        if (names_free(pgn, stem, taken, sizeof taken)) return 1;
        snprintf(why, cap, "%s exists already and is not overwritten: give another name with out", taken);
        return 0;
    }
    char in[NAME_SIZE];
    stem_of(s->input, in, sizeof in);
    for (int i = 1; i <= NAME_MAX_TRIES; i++) {
        const int n = i == 1 ? snprintf(stem, NAME_SIZE, "%s-annotated", in)
                             : snprintf(stem, NAME_SIZE, "%s-annotated-%d", in, i);
        // Keeping 8 bytes back leaves room for .pgn and its null behind the stem.
        if (n <= 0 || n >= NAME_SIZE - 8) {
            snprintf(why, cap, "the file name is too long");
            return 0;
        }
        if (snprintf(pgn, NAME_SIZE, "%s.pgn", stem) >= NAME_SIZE) return 0;
        if (names_free(pgn, stem, taken, sizeof taken)) return 1;
    }
    snprintf(why, cap, "%s-annotated.pgn to -annotated-%d.pgn all exist: give a name with out", in, NAME_MAX_TRIES);
    return 0;
}

static const char *tag_or(const PgnGame *g, const char *name, const char *otherwise)
{
    const char *v = pgn_tag(g, name);
    return v && v[0] ? v : otherwise;
}

// "game 2 (Carlsen - Nakamura)"
static char *game_title(const PgnGame *g, char *out, size_t cap)
{
    snprintf(out, cap, "game %d (%.80s - %.80s)", g->number, tag_or(g, "White", "?"), tag_or(g, "Black", "?"));
    return out;
}

static char *duration(uint32_t ms, char *out, size_t cap)
{
    // Rounds to the nearest second: 1500 ms is 0:02, and 3725000 ms is 3725 s, shown as 1:02:05.
    const unsigned s = (ms + 500) / 1000;
    if (s >= 3600) snprintf(out, cap, "%u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
    else snprintf(out, cap, "%u:%02u", s / 60, s % 60);
    return out;
}

// Ply k's side and move number decide whether it is annotated.
static void choose_plies(const AnnotateSettings *s, const PgnGame *g, GameAnalysis *a)
{
    // Clears just the part this game uses; entries past its last ply may be left from a longer
    // game.
    memset(needed, 0, sizeof(int) * (size_t)(g->plies + 1));
    for (int k = 1; k <= g->plies; k++) {
        const int mover = (k % 2 == 1) == (g->start_color == 1) ? 1 : -1;
        // Starting with Black at move 10, ply 1 gives 10 + 1 / 2 = 10 and plies 2 and 3 give 11;
        // starting with White at move 1, plies 1 and 2 both give 1.
        const int number = g->start_move_number + (g->start_color == 1 ? (k - 1) / 2 : k / 2);
        a->annotated[k] = (s->side == 0 || s->side == mover) && (s->first_move == 0 || number >= s->first_move) &&
                          (s->last_move == 0 || number <= s->last_move);
        // A loss needs the position before the ply and the one after. Neighbouring plies share
        // one: four plies all chosen need 5 positions, the first and third alone need 4.
        if (a->annotated[k]) needed[k - 1] = needed[k] = 1;
    }
}

static int count_needed(int plies)
{
    int n = 0;
    for (int k = 0; k <= plies; k++) n += needed[k];
    return n;
}

struct Progress {
    int total, done;
    uint32_t start, last_line;
    int tty, shown;
    const AnnotateSettings *s;
};

static void progress_clear(Progress *pr)
{
    if (pr->tty && pr->shown) printf("\r%78s\r", "");
    pr->shown = 0;
}

// A terminal gets one line written over; a pipe a plain line now and then.
static void progress_show(Progress *pr, int game_number)
{
    // Unsigned subtraction keeps these differences right when the millisecond counter wraps.
    const uint32_t now = get_ms(), spent = now - pr->start;
    if (!pr->tty && now - pr->last_line < PROGRESS_PIPE_MS) return;
    pr->last_line = now;
    char left[24];
    const int rest = pr->total - pr->done;
    // The mean time so far times what is left: 10 positions in 12 s with 30 to go gives 36 s.
    if (pr->done > 0) duration((uint32_t)((double)spent / pr->done * rest), left, sizeof left);
    else if (pr->s->nodes == 0) duration((uint32_t)rest * (uint32_t)pr->s->movetime, left, sizeof left);
    else snprintf(left, sizeof left, "?");
    char text[120];
    snprintf(text, sizeof text, "annotate: game %d, %d/%d positions, %s left", game_number, pr->done, pr->total, left);
    if (pr->tty) {
        printf("\r%-78s", text);
        pr->shown = 1;
    } else {
        printf("%s\n", text);
    }
    fflush(stdout);
}

// The budget and the search, as the heading and the summaries say them.
static void about_text(const AnnotateSettings *s, const char *engine, char *out, size_t cap)
{
    char budget[48];
    if (s->nodes) snprintf(budget, sizeof budget, "%llu nodes", (unsigned long long)s->nodes);
    else snprintf(budget, sizeof budget, "%d ms", s->movetime);
    snprintf(out, cap, "%s, Hash search, %s a position (Hash %d MB, %d thread%s)", engine, budget, s->hash_mb,
             s->threads, s->threads == 1 ? "" : "s");
}

// Searches the chosen positions of the game on the board. 0 when a typed stop ended it.
static int search_game(const AnnotateSettings *s, Progress *pr)
{
    pgn_start_position(&game, &game_board);
    int going = 1;
    for (int k = 0; k <= game.plies; k++) {
        // Reset even when not searched, as analysis may still hold an earlier game's results. For
        // this reason the walk goes on after a stop, leaving the later positions at EVAL_NONE.
        analysis.evals[k].state = EVAL_NONE;
        analysis.evals[k].line_length = 0;
        if (going && needed[k]) {
            going = annotate_search(&game_board, s, &analysis.evals[k]);
            pr->done++;
            progress_show(pr, game.number);
        }
        // Moves are numbered from 1, so move k + 1 leads from position k to the next, and the last
        // position has none.
        if (k < game.plies) domove(game.moves[k + 1], &game_board);
    }
    return going;
}

// The first pass: every game read and played; the bad ones told.
static int check_games(const char *text, size_t len, const AnnotateSettings *s, int *positions)
{
    PgnReader r;
    pgn_reader_start(&r, text, len);
    int refused = 0;
    good_count = games_read = 0;
    *positions = 0;
    while (pgn_read_game(&r, &game, &game_board)) {
        games_read++;
        char title[200];
        if (game.refused) {
            printf("annotate: %s, from line %d, is left out: %s\n", game_title(&game, title, sizeof title),
                   game.line, game.message);
            refused++;
            continue;
        }
        if (good_count < (int)(sizeof good / sizeof good[0])) {
            good[good_count++] = game.number;
            // Run here for the count alone; annotate_games chooses again, because the next usable
            // game overwrites needed and annotated.
            choose_plies(s, &game, &analysis);
            *positions += count_needed(game.plies);
        } else {
            printf("annotate: %s is left out: more than %d games in one file\n",
                   game_title(&game, title, sizeof title), (int)(sizeof good / sizeof good[0]));
            refused++;
        }
    }
    return refused;
}

static int annotate_games(const char *text, size_t len, const AnnotateSettings *s, const char *engine, int positions)
{
    char pgn_name[NAME_SIZE], stem[NAME_SIZE], why[TEXT_SIZE];
    if (!choose_names(s, pgn_name, stem, why, sizeof why)) {
        printf("annotate: %s\n", why);
        return 0;
    }
    // The x mode makes fopen fail if the file has appeared since choose_names looked.
    FILE *out = fopen(pgn_name, "wx");
    if (out == NULL) {
        printf("annotate: %s cannot be written: %s\n", pgn_name, strerror(errno));
        return 0;
    }
    char about[256];
    about_text(s, engine, about, sizeof about);
    // What follows the first comma and space of about is printed, which leaves out the engine's
    // name; about_text must keep that comma, and the name must hold none.
    printf("annotate: %d game%s, %d positions to search at %s; into %s\n", good_count, good_count == 1 ? "" : "s",
           positions, strchr(about, ',') + 2, pgn_name);
    fflush(stdout);

    Progress pr = {positions, 0, get_ms(), 0, isatty(fileno(stdout)), 0, s};
    // A pipe thus gets its first line after 10 s at the earliest, not with the first position.
    pr.last_line = pr.start;
    PgnTag annotator;
    snprintf(annotator.name, sizeof annotator.name, "Annotator");
    snprintf(annotator.value, sizeof annotator.value, "%s", engine);
    PgnReader r;
    pgn_reader_start(&r, text, len);
    int written = 0, going = 1, ok = 1, next_good = 0;
    while (going && next_good < good_count && pgn_read_game(&r, &game, &game_board)) {
        // The same text gives the same numbers and good is ascending, so games refused in the
        // first pass are skipped by comparing with one entry.
        if (game.number != good[next_good]) continue;
        next_good++;
        const uint32_t game_start = get_ms();
        choose_plies(s, &game, &analysis);
        analysis.game = &game;
        // The text is local to this call, so the pointer holds until it returns.
        analysis.about = about;
        going = search_game(s, &pr);
        // Runs after a stop as well, so the stopped game is still written with what was evaluated;
        // plies without both evaluations get no loss.
        annotate_notes(&analysis, &game_board, notes);

        char white[TEXT_SIZE / 2], black[TEXT_SIZE / 2], head[TEXT_SIZE * 2];
        summary_text(&analysis.white, "White", tag_or(&game, "White", "?"), white, sizeof white);
        summary_text(&analysis.black, "Black", tag_or(&game, "Black", "?"), black, sizeof black);
        snprintf(head, sizeof head,
                 "Annotated by %s%s. Marks by the win probability lost: %s %.0f%%, %s %.0f%%, %s %.0f%%. %s. %s.",
                 about, going ? "" : ", stopped before the end", nag_levels[2].mark, 100 * nag_levels[2].loss,
                 nag_levels[1].mark, 100 * nag_levels[1].loss, nag_levels[0].mark, 100 * nag_levels[0].loss, white,
                 black);
        PgnWriting w = {notes, head, &annotator, 1, 1};
        // Flushing after each game brings out write errors here and hands the finished games to
        // the system before the next long search.
        if (!pgn_write_game(out, &game, &w) || fflush(out) != 0) {
            progress_clear(&pr);
            printf("annotate: error while writing %s\n", pgn_name);
            ok = 0;
            break;
        }
        written++;

        char svg[NAME_SIZE], title[200], spent[24];
        svg_name(stem, game.number, games_read > 1, svg, sizeof svg);
        FILE *picture = fopen(svg, "wx");
        // A picture that fails clears ok but the games go on, unlike a PGN failure, which ends the
        // loop.
        const int drawn = picture != NULL && write_svg(picture, &analysis);
        if (picture != NULL && fclose(picture) != 0) ok = 0;
        progress_clear(&pr);
        printf("%s, %s: %s in %s%s\n", game_title(&game, title, sizeof title), tag_or(&game, "Result", "*"),
               drawn ? svg : "no picture", duration(get_ms() - game_start, spent, sizeof spent),
               going ? "" : ", stopped");
        if (!drawn) {
            printf("annotate: %s cannot be written: %s\n", svg, strerror(errno));
            ok = 0;
        }
        printf("  %s\n  %s\n", white, black);
        fflush(stdout);
    }
    if (fclose(out) != 0) {
        printf("annotate: error while writing %s\n", pgn_name);
        ok = 0;
    }
    printf("annotate: %d game%s annotated into %s%s\n", written, written == 1 ? "" : "s", pgn_name,
           going ? "" : " (stopped)");
    // A stopped game counts as written, so going has to be tested besides the number.
    return ok && going && written == good_count;
}

int annotate_run(const AnnotateSettings *s, const char *engine)
{
    char why[TEXT_SIZE];
    size_t len = 0;
    char *text = read_whole(s->input, &len, why, sizeof why);
    if (text == NULL) {
        printf("annotate: %s\n", why);
        return 1;
    }
    // Comes before the first pass, which already plays the games' moves; every path from here on
    // reaches restore_state.
    save_state();
    int positions = 0;
    const int refused = check_games(text, len, s, &positions);
    // A refused game does not hold up the others but makes the exit status 1: of three games with
    // one bad, two can still be annotated.
    int ok = refused == 0;
    if (games_read == 0) {
        printf("annotate: %s holds no game\n", s->input);
        ok = 0;
    } else if (good_count == 0) {
        printf("annotate: no game of %s can be annotated\n", s->input);
        ok = 0;
    } else {
        UCI_mode = 0;  // no info or status lines from the searches
        CONSOLE = 0;
        deep_multipv = 1;
        deep_level_elo = 0;  // full strength
        // A setter is called just when its value differs, and the threads are tried once the table
        // size is right; a failure skips the games and goes on to the restore.
        if ((hash_mb == s->hash_mb || hash_resize(s->hash_mb)) &&
            (deep_threads == s->threads || deep_set_threads(s->threads))) {
            if (!annotate_games(text, len, s, engine, positions)) ok = 0;
        } else {
            printf("annotate: the search cannot be set up with Hash %d MB and %d threads\n", s->hash_mb, s->threads);
            ok = 0;
        }
    }
    restore_state();
    free(text);
    return ok ? 0 : 1;
}
