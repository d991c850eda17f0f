// console/game.cpp: the console's game record (each move's SAN and the keys
// that tell repeated positions apart), how a game ends, and the record as PGN.
// The record is indexed like the undo stack: entry k belongs to the k-th move
// since the position was set up, so "undo" keeps it in step by itself.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include "console/console.h"
#include "io/io.h"

enum { RECORD_SIZE = GAME_PLY_LIMIT + 2 };  // the user's last move and the engine's reply

static char san_record[RECORD_SIZE][SAN_TEXT];
static uint64_t position_key[RECORD_SIZE];  // entry k: the position after move k (0: the set-up one)
static unsigned char castling_rights[RECORD_SIZE];
static unsigned char engine_moved[RECORD_SIZE];
static char setup_fen[120];    // FEN of the position the record starts from
static int setup_given;        // the record starts elsewhere than the start position
static int setup_move_number;  // full-move number of the record's first move
static int setup_color;        // side to move at the start of the record
int game_over = GAME_ON;

static MoveList record_list;

// Every global above back to its start-up value, for a fresh start within one process.
void reset_game_globals()
{
    memset(san_record, 0, sizeof san_record);
    memset(position_key, 0, sizeof position_key);
    memset(castling_rights, 0, sizeof castling_rights);
    memset(engine_moved, 0, sizeof engine_moved);
    memset(setup_fen, 0, sizeof setup_fen);
    setup_given = setup_move_number = setup_color = 0;
    game_over = GAME_ON;
}

static const char *const END_TEXT[] = {
    "",
    "1-0 {White mates}",
    "0-1 {Black mates}",
    "1/2-1/2 {Stalemate}",
    "1/2-1/2 {Draw by repetition}",
    "1/2-1/2 {Draw by fifty-move rule}",
    "1/2-1/2 {Insufficient material}",
};

const char *game_end_text(int end) { return end > GAME_ON && end <= GAME_DEAD ? END_TEXT[end] : ""; }

void game_announce(int end)
{
    if (end != GAME_ON) printf("\n%s\n", game_end_text(end));
}

static const char *result_of(int end)
{
    if (end == GAME_WHITE_MATES) return "1-0";
    if (end == GAME_BLACK_MATES) return "0-1";
    if (end >= GAME_STALEMATE && end <= GAME_DEAD) return "1/2-1/2";
    return "*";
}

static int rights_of(const Position *p)
{
    return (!p->moved_K && !p->moved_RL) | (!p->moved_K && !p->moved_RR) << 1 |
           (!p->moved_k && !p->moved_rL) << 2 | (!p->moved_k && !p->moved_rR) << 3;
}

// Positions repeat when the same pieces stand on the same squares with the same
// side to move, the same castling rights and the same en-passant capture. The
// key carries an en-passant square after every double step; it only counts
// here when a pawn can really take there.
static uint64_t repetition_key(Position *p)
{
    uint64_t key = p->hash_key;
    if (p->ep_field) {
        const int n = makemovelist(p, record_list);
        int can_take = 0;
        for (int i = 0; i < n; i++)
            if (record_list[i].kind == KIND_EN_PASSANT) can_take = 1;
        if (!can_take) key ^= ephashkey[p->ep_field];
    }
    return key;
}

static void remember_position(Position *p)
{
    const int k = p->stack_ply;
    if (k < 0 || k >= RECORD_SIZE) return;
    position_key[k] = repetition_key(p);
    castling_rights[k] = (unsigned char)rights_of(p);
}

void game_reset(Position *p)
{
    char text[100];
    fenwrite_console(p, text);
    const int move_number = (p->halfmove_nr + 1) / 2;
    snprintf(setup_fen, sizeof setup_fen, "%s%d %d", text, p->fifty, move_number);
    setup_given = strcmp(setup_fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1") != 0 ||
                  UCI_Chess960 == 1;
    setup_move_number = move_number;
    setup_color = p->color;
    game_over = GAME_ON;
    remember_position(p);
}

void game_play(Position *p, Move m, int by_engine)
{
    const int k = p->stack_ply + 1;
    if (k < RECORD_SIZE) {
        san_write(p, m, san_record[k]);
        engine_moved[k] = (unsigned char)by_engine;
    }
    domove(m, p);
    remember_position(p);
}

static int repetitions(const Position *p)
{
    const int k = p->stack_ply;
    if (k < 0 || k >= RECORD_SIZE) return 0;
    int seen = 1;
    // only positions since the last capture or pawn move can repeat, and only
    // an even number of plies back has the same side to move
    for (int i = k - 2; i >= 0 && i >= k - p->fifty; i -= 2)
        if (position_key[i] == position_key[k] && castling_rights[i] == castling_rights[k]) seen++;
    return seen;
}

int game_end(Position *p)
{
    if (count_legal_moves(p) == 0) {
        if (!imschach(p)) return GAME_STALEMATE;
        return p->color == 1 ? GAME_BLACK_MATES : GAME_WHITE_MATES;
    }
    if (dead_position(p)) return GAME_DEAD;
    if (p->fifty >= 100) return GAME_FIFTY;
    if (repetitions(p) >= 3) return GAME_REPETITION;
    return GAME_ON;
}

// Whoever made the first recorded move of a colour plays that colour.
static const char *player(const Position *p, int color)
{
    for (int k = 1; k <= p->stack_ply && k < RECORD_SIZE; k++) {
        const int mover = (k % 2 == 1) ? setup_color : -setup_color;
        if (mover == color) return engine_moved[k] ? "Vemo" : "Player";
    }
    return "?";
}

// PGN lines stay within 79 characters.
static void put_token(FILE *f, const char *token, int *column)
{
    const int len = (int)strlen(token);
    if (*column > 0 && *column + 1 + len > 79) {
        fputc('\n', f);
        *column = 0;
    } else if (*column > 0) {
        fputc(' ', f);
        (*column)++;
    }
    fputs(token, f);
    *column += len;
}

static void write_pgn(FILE *f, const Position *p)
{
    char date[16] = "????.??.??";
    time_t now = time(NULL);
    struct tm t;
    if (localtime_r(&now, &t)) strftime(date, sizeof date, "%Y.%m.%d", &t);
    const char *result = result_of(game_over);
    fprintf(f, "[Event \"Vemo console game\"]\n");
    fprintf(f, "[Site \"?\"]\n");
    fprintf(f, "[Date \"%s\"]\n", date);
    fprintf(f, "[Round \"-\"]\n");
    fprintf(f, "[White \"%s\"]\n", player(p, 1));
    fprintf(f, "[Black \"%s\"]\n", player(p, -1));
    fprintf(f, "[Result \"%s\"]\n", result);
    if (UCI_Chess960 == 1) fprintf(f, "[Variant \"Chess960\"]\n");
    if (setup_given) {
        fprintf(f, "[SetUp \"1\"]\n");
        fprintf(f, "[FEN \"%s\"]\n", setup_fen);
    }
    fprintf(f, "\n");
    int column = 0;
    char token[24 + SAN_TEXT];
    for (int k = 1; k <= p->stack_ply && k < RECORD_SIZE; k++) {
        const int white = ((k % 2 == 1) ? setup_color : -setup_color) == 1;
        const int move_number = setup_move_number + (k - (setup_color == 1 ? 1 : 0)) / 2;
        // a move number stays on the line of its move
        if (white) snprintf(token, sizeof token, "%d. %.11s", move_number, san_record[k]);
        else if (k == 1) snprintf(token, sizeof token, "%d... %.11s", move_number, san_record[k]);
        else snprintf(token, sizeof token, "%.11s", san_record[k]);
        put_token(f, token, &column);
    }
    put_token(f, result, &column);
    fputc('\n', f);
}

static int has_path_separator(const char *name) { return strchr(name, '/') != NULL || strchr(name, '\\') != NULL; }

// "pgn" prints the game; "pgn <file>" writes it to a new file in the working
// folder and never replaces one that exists.
void cmd_pgn(Position *p, const char *line)
{
    char name[256], extra[256];
    name[0] = extra[0] = 0;
    sscanf(line, "%*s %255s %255s", name, extra);
    if (name[0] == 0) {
        printf("\n");
        write_pgn(stdout, p);
        return;
    }
    if (extra[0] != 0) {
        printf("\npgn: one file name only, without blanks\n");
        return;
    }
    if (has_path_separator(name)) {
        printf("\npgn: %s: give a file name in the working folder, without a path\n", name);
        return;
    }
    FILE *f = fopen(name, "wx");
    if (f == NULL) {
        if (errno == EEXIST) printf("\npgn: %s already exists, not overwritten; choose another name\n", name);
        else printf("\npgn: %s cannot be written: %s\n", name, strerror(errno));
        return;
    }
    write_pgn(f, p);
    if (fclose(f) != 0) {
        printf("\npgn: error while writing %s\n", name);
        return;
    }
    printf("\ngame written to %s\n", name);
}
