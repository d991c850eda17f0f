// uci/uci.h: the UCI front end, "go", the configuration file and the protocol log records.
#pragma once
#include <stdint.h>
#include "movegen/movegen.h"

// ---- uci.cpp ------------------------------------------------------------------
extern Position p2;          // the UCI game position
extern int own_book;         // OwnBook option / config key; nothing plays from a book
extern int RESEARCH_VALUE;   // Research Value option; nothing in the search reads it
int uci();                   // runs until "quit" or end of input

// ---- go.cpp ----------------------------------------------------------------------
extern int32_t w_time, b_time, w_inc, b_inc;
extern int S_DEPTH, M_DEPTH;

// ---- config.cpp ------------------------------------------------------------------
extern int PONDER;           // config flag "Ponder"; nothing else reads it
extern int book_depth;       // config "BookDepth"; reported only
extern int hash_size;        // config "Hash"; reported only
int config();                // reads "Vemo.cfg" from the working folder

// ---- log records ------------------------------------------------------------------
// Opens the log named log_file when LOGGING is set (clearing LOGGING when it
// cannot be created) and writes the start-up report.
void open_log();
