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

struct Game {
    Position p;
    std::vector<std::string> moves;
    std::map<uint64_t, int> seen;  // repetitions by key
    std::string fen;               // "" for the start position
    Game()
    {
        load(&p, start_fen);
        seen[p.hash_key] = 1;
    }
    explicit Game(const std::string &from) : fen(from)
    {
        load(&p, from.c_str());
        seen[p.hash_key] = 1;
    }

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
        std::string line = fen.empty() ? "position startpos" : "position fen " + fen;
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
            if (out.find("readyok\n") != std::string::npos || engine.engine.read_until("readyok\n", 2000) == "readyok\n")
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
    printf("game: %s after %d half-moves, clocks %d and %d ms\n", end.c_str(), (int)game.moves.size(), clock[0],
           clock[1]);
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

// A host that checks every command with "isready": sends the line and
// "isready" and returns what came up to "readyok" (a whole bestmove line
// included, if it came first); "" when readyok does not come.
std::string say(UciHost &h, const std::string &line)
{
    h.send(line);
    h.send("isready");
    std::string text = h.engine.read_until("readyok\n", 5000);
    EXPECT_NE(text, "") << "no readyok after " << line;
    return text;
}

// The "bestmove" line of a search whose command say() sent.
std::string answer_of(UciHost &h, const std::string &said)
{
    if (said.find("bestmove ") != std::string::npos) return said;
    return h.until_bestmove(10000);
}

// "bestmove A ponder B": B, or "".
std::string ponder_of(const std::string &text)
{
    size_t at = text.rfind("bestmove ");
    if (at == std::string::npos) return "";
    std::string line = text.substr(at, text.find('\n', at) - at);
    size_t p = line.find(" ponder ");
    return p == std::string::npos ? "" : line.substr(p + 8);
}

// Two engines play a game as a pondering GUI runs it: each one ponders on the
// reply it expects; "ponderhit" when the opponent plays it, "stop" otherwise.
// Every command is followed by "isready". Returns the number of ponderhits.
int play_pondering_game(UciHost *engines[2], Game &game, int max_plies, int chess960)
{
    const char *go_clocks = "wtime 2000 btime 2000 winc 50 binc 50";
    std::string expected[2];  // the reply each engine ponders on, "" when it does not ponder
    int hits = 0;
    UCI_Chess960 = chess960;
    while (game.over().empty() && (int)game.moves.size() < max_plies) {
        int side = game.p.color == 1 ? 0 : 1;
        UciHost &e = *engines[side];
        std::string out;
        if (!expected[side].empty() && game.moves.back() == expected[side]) {
            out = answer_of(e, say(e, "ponderhit"));
            hits++;
        } else {
            if (!expected[side].empty()) {
                std::string stopped = answer_of(e, say(e, "stop"));
                EXPECT_NE(stopped, "") << "no answer to stop after " << game.position_line();
            }
            say(e, game.position_line());
            out = answer_of(e, say(e, std::string("go ") + go_clocks));
        }
        expected[side] = "";
        if (out.empty()) {
            ADD_FAILURE() << "no bestmove after " << game.position_line();
            break;
        }
        std::string best = UciHost::bestmove_of(out), reply = ponder_of(out);
        if (!game.play(best)) {
            ADD_FAILURE() << "illegal bestmove '" << best << "' after " << game.position_line();
            break;
        }
        if (reply.empty() || !game.over().empty()) continue;
        Game after = game;
        if (!after.play(reply)) {
            ADD_FAILURE() << "illegal ponder move '" << reply << "' after " << game.position_line();
            continue;
        }
        std::string said = say(e, after.position_line());
        said += say(e, std::string("go ponder ") + go_clocks);
        EXPECT_EQ(said.find("bestmove"), std::string::npos) << "answered while pondering: " << said;
        expected[side] = reply;
    }
    for (int side = 0; side < 2; side++) {
        if (!expected[side].empty()) {
            EXPECT_NE(answer_of(*engines[side], say(*engines[side], "stop")), "");
        }
    }
    UCI_Chess960 = 0;
    printf("game (%s): %s after %d half-moves, %d ponderhits\n", chess960 ? "Chess960" : "standard",
           game.over().empty() ? "move limit" : game.over().c_str(), (int)game.moves.size(), hits);
    return hits;
}

// Standard and Chess960 games in turn on the same two engines, switching the
// option on and off between games: no hang, no illegal move, every isready answered.
TEST(UciSelfPlay, PonderingHostSwitchingChess960BetweenGames)
{
    engine_setup();
    UciHost white, black;
    UciHost *engines[2] = {&white, &black};
    int hits = 0;
    for (int game_nr = 0; game_nr < 3; game_nr++) {
        int chess960 = game_nr == 1;
        for (UciHost *h : engines) {
            say(*h, std::string("setoption name UCI_Chess960 value ") + (chess960 ? "true" : "false"));
            say(*h, "ucinewgame");
        }
        UCI_Chess960 = chess960;
        // a Chess960 start whose castling letters are the X-FEN KQkq
        Game game = chess960 ? Game("nrbbqkrn/pppppppp/8/8/8/8/PPPPPPPP/NRBBQKRN w KQkq - 0 1") : Game();
        if (game_nr == 2) {
            for (const char *m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"}) EXPECT_TRUE(game.play(m));
        }
        UCI_Chess960 = 0;
        hits += play_pondering_game(engines, game, 36, chess960);
    }
    EXPECT_GT(hits, 0) << "no ponderhit in three games: the ponder moves are never the replies";
    for (UciHost *h : engines) {
        h->send("quit");
        EXPECT_EQ(exit_status(h->engine), 0);
    }
}

}  // namespace
