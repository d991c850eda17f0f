// verify/verify.h: perft, divide and bench, and the perft test-suite runner.
#pragma once
#include <stdint.h>
#include "movegen/movegen.h"

// ---- perft.cpp --------------------------------------------------------------
extern uint64_t nodes;         // accumulator of the counting functions
extern uint64_t upper;         // total of the deeper of two runs
extern uint64_t lower;         // total of the shallower run
extern uint64_t result[256];   // per root move, the deeper run
extern uint64_t result2[256];  // per root move, the shallower run
void reset_perft_globals();    // the five above and the watch below back to 0
// 1 once a count that watched the input stopped because the input had ended
// (nobody waits for it then): its numbers are not whole and are not printed.
extern int count_abandoned;
// 1: perft and perft_leaves look at the input every so many inner nodes and
// stop when it has ended (count_abandoned is cleared here); 0: they never look.
void count_watch_input(int on);
int perft(Position *p, int d);
// The exact number of leaves d plies below p (d >= 1), the last ply counted by
// the leaf counter; 1 for d = 0. Changes nothing else.
uint64_t perft_leaves(Position *p, int d);
enum { VERIFY_PERFT_MAX = 64 };
// The deepest count p allows: 64, or less when the undo stack has less room.
int perft_depth_limit(const Position *p);
int perft_total(Position *p, int d);
int bench(Position *p, int d);
int divide(Position *p, int d);
int divide2(Position *p, int d);
int divide3(Position *p, int d);
// The console commands; n is the command's number.
void cmd_perft(Position *p, int n);
void cmd_perft2(Position *p, int n);
void cmd_divide(Position *p, int n);
void cmd_divide2(Position *p, int n);

// ---- suite.cpp ------------------------------------------------------------------
enum { SUITE_DEPTHS = 100 };
// Reads the depth fields of one suite line: expected[k] for k = 1..100 (missing
// depths keep the never-matching value), returns the test depth (the last
// depth field's digit), or 0 when the line has no valid depth field.
int suite_parse_line(const char *line, uint64_t expected[SUITE_DEPTHS + 1]);
int suite_line_is_chess960(const char *line);  // 1 when the castling field names rooks by file letters
void cmd_testmovegen(Position *p);             // "perftsuite.epd" -> console and "log_epd.txt"
