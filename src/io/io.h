// io/io.h: what the front ends and the search share above move generation:
// the one standard-input buffer, the clock, the protocol log handle, and move
// text in and out. It sits here, not in a front end, so that the search can
// print moves and log polled lines without including a front end.
#pragma once
#include <stdio.h>
#include <stdint.h>
#include "movegen/movegen.h"

// ---- input.cpp: standard input --------------------------------------------
// All reads of file descriptor 0 go through one buffer, so a line read ahead by
// the search's poll is never lost: it waits here for the next poll or the next
// command loop read.
// Lines are kept up to INPUT_LINE_SIZE - 1 characters, the newline included;
// a longer one is cut down as it arrives, so a host cannot fill the memory
// with one line, and the readers report it instead of returning it.
enum { INPUT_LINE_SIZE = 256 * 1024, INPUT_LINE_DROPPED = -2 };
// Blocking: copies the next line (the newline included) and NUL-terminates it.
// Returns the number of characters; INPUT_LINE_DROPPED for a line longer than
// cap - 1, which is thrown away whole; -1 at end of input with nothing left.
int input_read_line(char *buf, int cap);
// Never blocks: the next whole line that no poll has looked at yet (buffered, or
// readable now), copied like input_read_line (its head when longer; "" for a
// line too long to keep); returns its length (1 for that ""), 0 when no line is
// ready, -1 when input has ended and every line has been looked at. The line
// stays buffered for the command loop, after the lines kept before it, unless
// input_drop_polled removes it. The buffer grows to hold every line kept.
int input_poll_line(char *buf, int cap);
void input_drop_polled();  // removes the line the last poll returned (a command the search obeyed)
void input_wait();         // blocks until a line for the poll is ready or input has ended
int input_has_data();      // never blocks: 1 when a byte no poll has looked at is buffered, or fd 0 is readable
// Never blocks: 1 when the input has ended and every line of it has been read
// (what is readable now is taken into the buffer first). Counts that poll no
// line ask this, so that a host that has gone does not leave them running.
int input_ended();
void input_reset_for_tests();  // forgets buffered input and the end-of-input mark; back to fd 0
// Fuzzing, tests: input comes from memory, then ends; with ends 0 it stays
// open with nothing more in it (a host that has sent its lines and waits).
void input_from_memory(const char *data, size_t len, int ends = 1);
void input_silent();  // the bench, tests: no line ever comes and the input never ends, so nothing stops a search

// ---- clock.cpp ---------------------------------------------------------------
uint32_t get_ms();  // wall clock: seconds * 1000 + microseconds / 1000, modulo 2^32
uint64_t get_us();  // wall clock in microseconds, for rates over searches shorter than a millisecond

// ---- log.cpp: the protocol log ----------------------------------------------
extern FILE *fz1;                              // the open log, or NULL
extern int LOGGING;                            // the log is wanted (config); gates console and iteration records
extern int LOG;                                // the UCI front end's log switch
extern char log_file[250];                     // the log's file name
void reset_log_globals();                      // LOGGING, LOG and log_file as the program starts; fz1 untouched
void log_received(const char *line, int len);  // the host's line as read, one record, one line

// ---- movetext.cpp: move text ----------------------------------------------------
extern const char *const wert_figur2[13];         // piece texts " . ", "P" ... "p"
void translate(int sq);                           // "e4"
void translate3(int sq);                          // "e4"; nothing for a square off the board (0 included)
void promotion(int kind);                         // "=Q" ... "=n"; flushes
void promotion_letter(int kind);                  // "Q" ... "n" without "="; nothing for other kinds
void figur3(int code);                            // the wert_figur2 text of a code
void zugausgabe(Position *p, Move *list, int n);  // move listing with +, # and S marks
int scan_input(const char *text, Position *p);    // index in list2 of the typed move, or -1

// ---- score.cpp: scores as text ---------------------------------------------------
enum { SCORE_TEXT_SIZE = 24 };
int is_mate_score(int score);            // beyond MATE_BOUND either way
int mate_moves(int score);               // the mating side's moves to the mate, its last one included
int mate_count(int score);               // the n of "mate n" / "mate -n" for a mate score
char *score_text(int score, char *buf);  // "cp N", "mate N" or "mate -N" into buf[SCORE_TEXT_SIZE]
void print_score(int score);             // "score " and its text and a blank: the iteration and progress lines

// ---- board.cpp: the board diagram --------------------------------------------------
void output_board(Position *p);  // the diagram, move number, side, castling and en-passant square
void nr_to_square(int sq);       // "e3"; "??" off the files

// ---- logtext.cpp: move and board text for the log and the UCI answers -----------
extern const char *const wert_figur2b[13];  // board-dump cells " . ", "[P]" ... "{p}"
void ausgabe_file(Position p, FILE *f);     // board dump
void translate_file(int sq, FILE *f);       // a square's text into f
void promotion_file(int kind, FILE *f);     // lower-case promotion letter into f; flushes f
void promotion2(int kind);                  // lower-case promotion letter on stdout; flushes
char *translate2(int sq);                   // a square's text in a shared static buffer
// The move as "bestmove" prints it ("e2e4", "e7e8q"; castling as the generator
// encodes it, so king takes rook in Chess960) into out, NUL-terminated (6 bytes).
void uci_move_text(Move m, char *out);

// ---- san.cpp: standard algebraic notation -----------------------------------------
enum { SAN_TEXT = 12, SAN_CANDIDATES = 32 };
// The SAN of the legal move m in p ("Nbd2", "exd6", "O-O", "e8=Q+"), with "+"
// or "#" after a check or a mate; at most SAN_TEXT - 1 characters. Returns the length.
int san_write(Position *p, Move m, char *out);
// Finds the legal move a typed text names: SAN with or without "+ # ! ?",
// castling as O-O / 0-0 / O-O-O, coordinates with "-" or in capitals. Returns
// the move's index in makemovelist's order, -1 when no legal move fits, and -2
// when several do (their indices in candidates, their number in count).
int read_move_text(const char *text, Position *p, int *candidates, int *count);
