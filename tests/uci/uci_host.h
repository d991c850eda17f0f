// tests/uci/uci_host.h: a test host for the UCI front end: the built program
// behind pipes, put into UCI mode, plus move texts worked out in-process with
// the engine's own generator to check what it answers.
#pragma once
#include <chrono>
#include <string>
#include <vector>
#include "support/support.h"

// The UCI text of a generated move: squares and a lower-case promotion letter.
std::string uci_move_text(const Move &m);
// The UCI texts of the legal moves after `moves` from `fen`, in generator order.
std::vector<std::string> legal_texts(const char *fen, const std::vector<std::string> &moves = {}, int chess960 = 0);
// The "moves" listing of that position as the front end prints it.
std::string listing(const char *fen, const std::vector<std::string> &moves = {}, int chess960 = 0);

struct UciHost {
    TempDir dir;
    EngineProcess engine;
    UciHost();
    explicit UciHost(const std::map<std::string, std::string> &files);
    void send(const std::string &line) { engine.send(line); }
    // Everything up to and including the next "bestmove" line; "" on timeout.
    std::string until_bestmove(int timeout_ms = 20000);
    // The move of a "bestmove" line, without a ponder move after it.
    static std::string bestmove_of(const std::string &text);
    // The log after the start-up report and the console's "uci" record.
    std::string log() const;
};

// after_setoption (tests/support) on the host's engine.
inline std::string after_setoption(UciHost &host, const std::string &line)
{
    return after_setoption(host.engine, line);
}

// wait_exit can give up at once when the pipe closes a moment before the
// process can be reaped; this asks again until a real deadline.
int exit_status(EngineProcess &e, int timeout_ms = 5000);

typedef std::chrono::steady_clock Clock;
int ms_since(Clock::time_point t);  // milliseconds since t
// The info lines of finished iterations (progress lines carry no seldepth).
std::vector<std::string> iteration_lines(const std::string &text);
