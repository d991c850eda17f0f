// tests/uci/uci_host.cpp
#include "uci_host.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include "io/io.h"
#include "position/position.h"

static std::string square(int sq) { return {char('a' + sq % 10 - 1), char('0' + 10 - sq / 10)}; }

std::string uci_move_text(const Move &m)
{
    std::string s = square(m.from) + square(m.to);
    const char *letters = "qrbn";
    if (m.kind >= 7 && m.kind <= 10) s += letters[m.kind - 7];
    if (m.kind >= 17 && m.kind <= 20) s += letters[m.kind - 17];
    return s;
}

static void play_texts(Position *p, const char *fen, const std::vector<std::string> &moves)
{
    load(p, fen);
    for (const std::string &m : moves) {
        int i = scan_input(m.c_str(), p);
        if (i < 0) ADD_FAILURE() << "illegal in the test itself: " << m;
        else domove(list2[i], p);
    }
}

std::vector<std::string> legal_texts(const char *fen, const std::vector<std::string> &moves, int chess960)
{
    UCI_Chess960 = chess960;
    Position p;
    play_texts(&p, fen, moves);
    Move list[256];
    int n = makemovelist(&p, list);
    std::vector<std::string> texts;
    for (int i = 0; i < n; i++) texts.push_back(uci_move_text(list[i]));
    UCI_Chess960 = 0;
    return texts;
}

std::string listing(const char *fen, const std::vector<std::string> &moves, int chess960)
{
    UCI_Chess960 = chess960;
    Position p;
    play_texts(&p, fen, moves);
    Move list[256];
    int n = makemovelist(&p, list);
    std::string s = "\n" + std::to_string(n) + " legal moves:\n";
    for (int i = 0; i < n; i++) s += square(list[i].from) + square(list[i].to) + "\n";
    UCI_Chess960 = 0;
    return s;
}

UciHost::UciHost() : UciHost(std::map<std::string, std::string>{}) {}

UciHost::UciHost(const std::map<std::string, std::string> &files) : dir(files), engine(dir.path)
{
    engine.send("uci");
    engine.read_until("uciok\n");
}

std::string UciHost::until_bestmove(int timeout_ms)
{
    std::string text = engine.read_until("bestmove ", timeout_ms);
    if (text.empty()) return "";
    return text + engine.read_until("\n", 2000);
}

std::string UciHost::bestmove_of(const std::string &text)
{
    size_t at = text.rfind("bestmove ");
    if (at == std::string::npos) return "<none>";
    size_t end = text.find_first_of(" \n", at + 9);
    return text.substr(at + 9, end - at - 9);
}

std::string UciHost::log() const
{
    std::string log = dir.read("Vemo.log");
    size_t at = log.find("\nvemo: uci");
    return at == std::string::npos ? "<no uci record>\n" + log : log.substr(at + 10);
}

int exit_status(EngineProcess &e, int timeout_ms)
{
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        int r = e.wait_exit(20);
        if (r >= 0) return r;
        usleep(20000);
    }
    return -1;
}

int ms_since(Clock::time_point t)
{
    return (int)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

std::vector<std::string> iteration_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = text.find("info depth ", at)) != std::string::npos) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at + 1);
        if (line.find(" seldepth ") != std::string::npos) lines.push_back(line);
        at = end;
    }
    return lines;
}
