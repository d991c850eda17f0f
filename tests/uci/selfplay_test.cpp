// Whole games of the engine against itself, driven as a GUI drives two
// engines: pipes, real clocks, the whole game resent with every "position".
#include <gtest/gtest.h>
#include <chrono>
#include <map>
#include <string>
#include <vector>
#include "io/io.h"
#include "uci_host.h"

namespace {

typedef std::chrono::steady_clock Clock;

struct Game {
    Position p;
    std::vector<std::string> moves;
    std::map<uint64_t, int> seen;  // repetitions by key
    Game() { load(&p, start_fen); seen[p.hash_key] = 1; }

    // Plays a move text; false when it is not legal here.
    bool play(const std::string &text)
    {
        Move list[256];
        int n = makemovelist(&p, list);
        for (int i = 0; i < n; i++) {
            if (uci_move_text(list[i]) != text) continue;
            domove(list[i], &p);
            moves.push_back(text);
            seen[p.hash_key]++;
            return true;
        }
        return false;
    }

    // Why the game is over, or "" while it goes on.
    std::string over()
    {
        Move list[256];
        if (makemovelist(&p, list) == 0) return "mate or stalemate";
        if (p.fifty >= 100) return "fifty moves";
        if (seen[p.hash_key] >= 3) return "repetition";
        int pieces = 0;
        for (int sq = 21; sq <= 98; sq++)
            if (p.squares[sq] != 0 && p.squares[sq] != 7) pieces++;
        if (pieces == 2) return "bare kings";
        return "";
    }

    std::string position_line() const
    {
        std::string line = "position startpos";
        if (!moves.empty()) line += " moves";
        for (const std::string &m : moves) line += " " + m;
        return line;
    }
};

// Plays one game under base + increment; returns how it ended.
std::string play_game(int base_ms, int inc_ms, int max_plies, const std::vector<std::string> &opening)
{
    UciHost white, black;
    for (UciHost *h : {&white, &black}) {
        h->send("ucinewgame");
        h->send("isready");
        EXPECT_EQ(h->engine.read_until("readyok\n", 5000), "readyok\n");
    }
    Game game;
    for (const std::string &m : opening) EXPECT_TRUE(game.play(m)) << m;
    int clock[2] = {base_ms, base_ms};  // 0 white, 1 black
    int isready_sent = 2, readyok_seen = 2;
    std::string end;
    while ((end = game.over()).empty() && (int)game.moves.size() < max_plies) {
        int side = game.p.color == 1 ? 0 : 1;
        UciHost &engine = side == 0 ? white : black;
        engine.send(game.position_line());
        engine.send("isready");
        isready_sent++;
        if (engine.engine.read_until("readyok\n", 5000) == "readyok\n") readyok_seen++;

        char go[128];
        snprintf(go, sizeof go, "go wtime %d btime %d winc %d binc %d", clock[0], clock[1], inc_ms, inc_ms);
        Clock::time_point start = Clock::now();
        engine.send(go);
        bool asked_during = game.moves.size() % 7 == 3;
        if (asked_during) {  // a GUI may ask while the engine thinks
            engine.send("isready");
            isready_sent++;
        }
        std::string out = engine.until_bestmove(clock[side] + 2000);
        int took = (int)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (out.empty()) {
            ADD_FAILURE() << "no bestmove after " << game.position_line();
            return "no answer";
        }
        if (asked_during) {
            if (out.find("readyok\n") != std::string::npos ||
                engine.engine.read_until("readyok\n", 2000) == "readyok\n")
                readyok_seen++;
        }
        clock[side] -= took;
        EXPECT_GT(clock[side], 0) << (side ? "black" : "white") << " overstayed after " << game.position_line();
        if (clock[side] <= 0) return "flag fell";
        clock[side] += inc_ms;

        std::string best = UciHost::bestmove_of(out);
        if (!game.play(best)) {
            ADD_FAILURE() << "illegal bestmove '" << best << "' after " << game.position_line();
            return "illegal move";
        }
    }
    EXPECT_EQ(readyok_seen, isready_sent);
    for (UciHost *h : {&white, &black}) {
        h->send("quit");
        EXPECT_EQ(exit_status(h->engine), 0);
    }
    if (end.empty()) end = "move limit";
    printf("game: %s after %d half-moves, clocks %d and %d ms\n", end.c_str(), (int)game.moves.size(), clock[0], clock[1]);
    return end;
}

TEST(UciSelfPlay, FastGamesUnderARealClock)
{
    engine_setup();
    std::string first = play_game(2000, 20, 120, {});
    std::string second = play_game(2000, 20, 120, {"d2d4", "g8f6", "c2c4", "e7e6"});
    for (const std::string &end : {first, second})
        EXPECT_TRUE(end == "move limit" || end == "mate or stalemate" || end == "fifty moves" ||
                    end == "repetition" || end == "bare kings")
            << end;
}

}  // namespace
