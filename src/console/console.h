// console/console.h: the console front end: the command loop, the board
// display, play and analysis, and the diagnostic listings.
#pragma once
#include "movegen/movegen.h"

// ---- console.cpp --------------------------------------------------------------
extern const char VERSION[];            // "0.0380"
void set_default_settings();            // the start-up values of the settings
int console_loop(Position *p);          // prompt, line, command; returns the exit status
void help_info();
void cmd_eval(Position *p);
void cmd_fen(Position *p);

// ---- board.cpp -------------------------------------------------------------------
void output_board(Position *p);
void nr_to_square(int sq);

// ---- play.cpp: console play and analysis --------------------------------------------
extern int a_depth;                     // iteration limit of the console search
void console_user_move(Position *p, const char *word);
void cmd_st(int n);
void cmd_sd(int n);
void cmd_analyze(Position *p);
void cmd_undo(Position *p);
void cmd_new(Position *p);
void pv_output(Position *p);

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
