// console/console.h: the console front end: the command loop, play and
// analysis, and the diagnostic listings.
#pragma once
#include "movegen/movegen.h"

// ---- console.cpp --------------------------------------------------------------
extern const char VERSION[];  // "0.0380"
void set_default_settings();  // the start-up values of the settings
// The program's start, for main, the tests, the benchmarks and the fuzz targets:
// the direction table and the hash keys (built on the first call only: the keys
// come from the unseeded rand, as in one run of the program), the square tables,
// the default settings, the piece values and the log's switch and name.
void engine_start();
// Every global of the engine back to its start-up value, the tables built once
// excepted; the fuzz targets start each input from here. An open log stays open.
void engine_reset();
int console_loop(Position *p);  // prompt, line, command; returns the exit status
void help_info();
void cmd_eval(Position *p);
void cmd_fen(Position *p);
void cmd_chess960(Position *p, const char *line);
char *fenwrite_console(Position *p, char *buf);  // FEN in the form of the current mode

// ---- game.cpp: the game record, the end of a game, PGN -------------------------------
enum { GAME_ON, GAME_WHITE_MATES, GAME_BLACK_MATES, GAME_STALEMATE, GAME_REPETITION, GAME_FIFTY, GAME_DEAD };
extern int game_over;                                // how the game ended once announced, else GAME_ON
void reset_game_globals();                           // no record, GAME_ON
void game_reset(Position *p);                        // a new record that starts from p
void game_play(Position *p, Move m, int by_engine);  // records the move's SAN, then makes it
int game_end(Position *p);                           // how the game stands in p: GAME_ON or how it ended
const char *game_end_text(int end);                  // "1-0 {White mates}" ...; "" for GAME_ON
void game_announce(int end);                         // the end as a line of its own; nothing for GAME_ON
void cmd_pgn(Position *p, const char *line);

// ---- play.cpp: console play and analysis --------------------------------------------
extern int a_depth;         // iteration limit of the console search
extern int force_mode;      // 1 after "force": the engine answers no move until "go"
void reset_play_globals();  // a_depth, force_mode and the iteration clock as the program starts
// Plays the typed move, then (unless in force mode) the engine's reply.
void console_user_move(Position *p, const char *word);
void cmd_go(Position *p);  // force mode off, and the engine plays the side to move
void cmd_force();
void cmd_st(int n);
void cmd_sd(int n);
void cmd_analyze(Position *p);
void cmd_undo(Position *p);
void cmd_new(Position *p);
void pv_output(Position *p);

// ---- annotate.cpp: the annotate command ------------------------------------------------
void cmd_annotate(const char *line);       // "annotate <file> [settings]": a new annotated PGN and its pictures
int annotate_main(int argc, char **argv);  // "vemo annotate <file> [settings]": the exit status

// ---- diag.cpp: diagnostic listings ----------------------------------------------------
void cmd_values();
void cmd_value();
void cmd_testsort();
void cmd_pv();
void cmd_show(Position *p);
void cmd_cap(Position *p);
void cmd_sort(Position *p);
void cmd_se(Position *p);
void cmd_info(Position *p);
void cmd_stack(Position *p);
void cmd_piece(Position *p);
void cmd_showPiece(Position *p);
void cmd_hash();
