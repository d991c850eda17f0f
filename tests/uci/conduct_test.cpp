// What real hosts send and wait for, through pipes: searches that must end by
// themselves, pondering, quit during a search, lines sent while the engine
// thinks, the node limit and the root moves a host allows.
#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <vector>
#include "io/io.h"
#include "uci_host.h"

namespace {

// The word after `key` in a line, or "".
std::string word_after(const std::string &line, const std::string &key)
{
    size_t at = line.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    return line.substr(at, line.find_first_of(" \n", at) - at);
}

const char *MATE_IN_TWO = "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1";

// "go mate N" answers by itself once the iteration for N moves is done.
TEST(UciConduct, MateSearchAnswersWithoutAStop)
{
    UciHost host;
    host.send(std::string("position fen ") + MATE_IN_TWO);
    host.send("go mate 2");
    std::string out = host.until_bestmove(10000);
    ASSERT_FALSE(out.empty()) << host.engine.seen;
    std::vector<std::string> lines = iteration_lines(out);
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_NE(lines[0].find(" score mate 2 "), std::string::npos) << out;
    std::string best = UciHost::bestmove_of(out);
    EXPECT_EQ(word_after(lines[0], " pv "), best);
    // a mate search does not play its move
    host.send("moves");
    std::string want = listing(MATE_IN_TWO);
    EXPECT_EQ(host.engine.read_until(want), want);
}

// A ponder search answers only after "ponderhit" or "stop", even when it has
// run out of depth; isready is answered meanwhile; the answer names the reply
// the engine expects, legal after its move.
TEST(UciConduct, PonderingWaitsForTheHost)
{
    UciHost host;
    const char *fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    struct Case {
        const char *go, *word;
    };
    const Case cases[] = {
        {"go depth 2 ponder", "ponderhit"},  // the depth is done long before the host speaks
        {"go depth 2 ponder", "stop"},
        {"go ponder wtime 3000 btime 3000", "ponderhit"},  // a clock share of 100 ms, running only after ponderhit
        {"go ponder wtime 3000 btime 3000", "stop"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.go) + " / " + c.word);
        host.send(std::string("position fen ") + fen);
        host.send(c.go);
        EXPECT_EQ(host.engine.read_until("bestmove", 600), "");
        host.send("isready");
        std::string ready = host.engine.read_until("readyok\n", 2000);
        EXPECT_NE(ready, "");
        EXPECT_EQ(ready.find("bestmove"), std::string::npos) << ready;
        Clock::time_point said = Clock::now();
        host.send(c.word);
        std::string out = host.until_bestmove(5000);
        ASSERT_FALSE(out.empty()) << host.engine.seen;
        EXPECT_LT(ms_since(said), 2000);
        size_t at = out.rfind("bestmove ");
        std::string line = out.substr(at, out.find('\n', at) - at);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(
            line, m, std::regex("bestmove ([a-h][1-8][a-h][1-8][qrbn]?) ponder ([a-h][1-8][a-h][1-8][qrbn]?)")))
            << line;
        std::vector<std::string> replies = legal_texts(fen, {m[1].str()});
        EXPECT_NE(std::find(replies.begin(), replies.end(), m[2].str()), replies.end()) << line;
        // nothing is left over for the idle loop: no "Illegal move: ponderhit"
        host.send("isready");
        EXPECT_EQ(host.engine.read_until("readyok\n", 2000), "readyok\n");
    }
    // a line of one move has no reply to ponder on
    host.send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    host.send("go depth 1");
    std::string out = host.until_bestmove(5000);
    EXPECT_NE(out.find("\nbestmove a1a8\n"), std::string::npos) << out;
}

// "quit" during a search: the search unwinds, its answer goes out, the program ends.
TEST(UciConduct, QuitDuringASearchQuitsAfterTheAnswer)
{
    for (const char *go : {"go infinite", "go depth 40", "go ponder wtime 60000 btime 60000"}) {
        SCOPED_TRACE(go);
        UciHost host;
        host.send("position startpos moves e2e4");
        host.send(go);
        usleep(300 * 1000);
        host.send("quit");
        EXPECT_NE(host.until_bestmove(5000), "");
        EXPECT_EQ(exit_status(host.engine, 5000), 0);
    }
}

// Lines sent while the engine thinks are obeyed in order after its answer.
TEST(UciConduct, LinesSentDuringASearchAreObeyedAfterIt)
{
    TempDir dir;
    std::string out = run_vemo("uci\ngo depth 1\nposition startpos moves e2e4 e7e5 g1f3\nmoves\n", dir.path);
    size_t best = out.find("bestmove ");
    ASSERT_NE(best, std::string::npos) << out;
    EXPECT_NE(out.find(listing(start_fen, {"e2e4", "e7e5", "g1f3"}), best), std::string::npos) << out;

    UciHost host;
    host.send("position startpos");
    host.send("go infinite");
    usleep(200 * 1000);
    host.send("position startpos moves d2d4\nsetoption name UCI_Chess960 value true\nmoves");
    host.send("isready");
    EXPECT_EQ(host.engine.read_until("readyok\n", 2000).find("bestmove"), std::string::npos);
    usleep(200 * 1000);
    EXPECT_EQ(host.engine.seen.find("arg1"), std::string::npos) << "obeyed during the search";
    host.send("stop");
    std::string rest = host.engine.read_until(listing(start_fen, {"d2d4"}, 1), 5000);
    ASSERT_FALSE(rest.empty()) << host.engine.seen;
    size_t answer = rest.find("bestmove "), echo = rest.find("\narg1: UCI_Chess960");
    EXPECT_NE(answer, std::string::npos);
    EXPECT_LT(answer, echo);
}

// "go nodes": the search stops at the first clock check past the limit; the
// count, and so the answer, is the same every time. Both searches (Hash 0 and
// the table's) keep the limit.
TEST(UciConduct, NodeLimit)
{
    for (const char *hash : {"0", "16"}) {
        SCOPED_TRACE(std::string("Hash ") + hash);
        UciHost host;
        host.send(std::string("setoption name Hash value ") + hash);
        std::string answers[2];
        for (std::string &answer : answers) {
            host.send("ucinewgame");  // the same empty table for both
            host.send("isready");
            ASSERT_NE(host.engine.read_until("readyok\n"), "");
            host.send("position startpos moves e2e4 c7c5");
            Clock::time_point start = Clock::now();
            host.send("go nodes 30000");
            std::string out = host.until_bestmove(10000);
            ASSERT_FALSE(out.empty());
            EXPECT_LT(ms_since(start), 5000);
            std::vector<std::string> lines = iteration_lines(out);
            ASSERT_FALSE(lines.empty()) << out;
            for (const std::string &line : lines)
                EXPECT_LT(std::stoull(word_after(line, "nodes ")), 30000u + 1024) << line;
            // the net in use is named at the first search only
            answer = std::regex_replace(out, std::regex("(nps|time) \\d+"), "$1 #");
            answer = std::regex_replace(answer, std::regex("info string evaluation: [^\n]*\n"), "");
        }
        EXPECT_EQ(answers[0], answers[1]);
        // the limit counts for that search only: the next one runs to its depth
        host.send("position startpos");
        host.send("go depth 5");
        std::vector<std::string> lines = iteration_lines(host.until_bestmove(20000));
        ASSERT_EQ(lines.size(), 5u);
    }
}

// "go searchmoves": the root looks only at the legal moves named; none legal, all.
TEST(UciConduct, SearchmovesLimitTheRoot)
{
    for (const char *hash : {"0", "16"}) {
        SCOPED_TRACE(std::string("Hash ") + hash);
        UciHost host;
        host.send(std::string("setoption name Hash value ") + hash);
        struct Case {
            const char *go;
            std::set<std::string> allowed;
        };
        const Case cases[] = {
            {"go depth 3 searchmoves a2a3 h2h4", {"a2a3", "h2h4"}},
            {"go depth 3 searchmoves g1h3 ponderx", {"g1h3"}},
            {"go depth 3 searchmoves b1a3 e2e5 zz", {"b1a3"}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.go);
            host.send("position startpos");
            host.send(c.go);
            std::string out = host.until_bestmove(10000);
            std::vector<std::string> lines = iteration_lines(out);
            ASSERT_EQ(lines.size(), 3u) << out;
            for (const std::string &line : lines) EXPECT_EQ(c.allowed.count(word_after(line, " pv ")), 1u) << line;
            EXPECT_EQ(c.allowed.count(UciHost::bestmove_of(out)), 1u) << out;
        }
        // none of them legal: every move, as without the list
        host.send("position startpos");
        host.send("go depth 3");
        std::string plain = UciHost::bestmove_of(host.until_bestmove(10000));
        host.send("position startpos");
        host.send("go depth 3 searchmoves e2e5 a1a1");
        EXPECT_EQ(UciHost::bestmove_of(host.until_bestmove(10000)), plain);
        // and the list lasts one search only
        host.send("position startpos");
        host.send("go depth 3");
        EXPECT_EQ(UciHost::bestmove_of(host.until_bestmove(10000)), plain);
    }
}

// Progress lines give mate scores in the form of the iteration lines.
TEST(UciConduct, ProgressLinesPrintMateScores)
{
    UciHost host;
    host.send(std::string("position fen ") + MATE_IN_TWO);
    host.send("go depth 6");
    std::string out = host.until_bestmove(60000);
    ASSERT_FALSE(out.empty());
    std::regex progress("info depth \\d+ nodes \\d+ score (cp -?\\d+|mate -?\\d+) nps \\d+ currmove ");
    std::sregex_iterator it(out.begin(), out.end(), progress), end;
    int mates = 0, lines = 0;
    for (; it != end; ++it, lines++) mates += (*it)[1].str().rfind("mate ", 0) == 0;
    EXPECT_GT(lines, 0) << out;
    EXPECT_GT(mates, 0) << out;
    EXPECT_FALSE(std::regex_search(out, std::regex("score cp -?\\d{7}"))) << out;
}

}  // namespace
