// tests/support/support.h: what every test shares: the start-up sequence, a
// plain leaf counter, and drivers that run the built program as a user would.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "movegen/movegen.h"

// Everything f prints on standard output, flushed before and after.
std::string stdout_of(const std::function<void()> &f);

// The program's start-up steps that the tests need (tables, keys, defaults).
void engine_setup();
// init + fenread (no data-model check), then material from scratch.
void load(Position *p, const char *fen);
// The board as output_board prints it, for the position after the given
// coordinate moves (a move that is not legal fails the calling test).
std::string board_of(const char *fen, const std::vector<std::string> &moves = {});
// Leaf count by plain make/unmake, independent of the engine's perft code.
uint64_t leaves(Position *p, int depth);

// Everything left to read from a stream (a pipe or a temporary file).
std::string read_stream(FILE *f);

// A fresh temporary working folder holding the given files; removed by the destructor.
struct TempDir {
    std::string path;
    explicit TempDir(const std::map<std::string, std::string> &files = {});
    ~TempDir();
    std::string read(const std::string &name) const;  // a file's contents, "" when missing
    bool exists(const std::string &name) const;
};

// Runs build/vemo in dir with the whole script on standard input (then end of
// input) and returns everything it printed. Suits scripts whose commands do not
// search, since a search polls the input and would read the next lines.
// `arg`, when given, is the program's one command-line argument.
std::string run_vemo(const std::string &script, const std::string &dir, const char *arg = nullptr);

// The engine as a chess GUI drives it: a child process behind two pipes, fed a
// line at a time, read until an expected text shows up.
struct EngineProcess {
    int pid = -1, to_engine = -1, from_engine = -1;
    std::string seen;  // everything read so far
    size_t consumed = 0;
    explicit EngineProcess(const std::string &dir, const char *arg = nullptr);
    EngineProcess(const std::string &dir, const std::vector<std::string> &args);  // the program's arguments
    ~EngineProcess();
    void send(const std::string &line);  // the line and a newline
    // Reads until `needle` appears after what earlier calls consumed; returns the
    // text up to and including it, or "" after timeout_ms.
    std::string read_until(const std::string &needle, int timeout_ms = 10000);
    int wait_exit(int timeout_ms = 10000);  // the exit status, -1 on timeout
};

// What the engine says to a "setoption" line, up to its "readyok": the
// line, then "isready", is sent; the log's echo of the option (its "arg5:"
// record, when the log is on) is left out.
std::string after_setoption(EngineProcess &engine, const std::string &line);

// The perft suites of tests/data, one entry per line.
struct SuiteLine {
    std::string fen;
    uint64_t expected[10];
    int depths;
};
std::map<int, SuiteLine> read_suite(const std::string &file);  // keyed by line number
// Replaces every run of digits after `marker` up to the next blank by "#", so
// that timings can be compared.
std::string mask_after(std::string text, const std::string &marker);

// The exchange on m's target square by plain swap-off, written apart from the
// engine's: each side takes back with its least valuable attacker, found
// afresh on the board as pieces leave it (x-rays come by themselves), either
// side may stop, and a king never takes when the other side still attacks
// the square; pins are ignored; of two attackers of equal worth the one on a
// straight line goes first. values: a piece's worth by kind 0..6.
// The value for the side to move, who plays m.
int swap_off(const Position *p, const Move &m, const int values[7]);
