// "go" as a host drives it: through pipes, with real clocks, one search at a time.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>
#include "io/io.h"
#include "uci_host.h"

namespace {

const std::regex ITERATION(
    "info depth (\\d+) seldepth \\d+ nodes \\d+ nps \\d+ score (cp -?\\d+|mate -?\\d+) time \\d+ pv "
    "([a-h][1-8][a-h][1-8][qrbn]? )+\n");

bool contains(const std::vector<std::string> &v, const std::string &s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(UciGo, DepthGivesOneLinePerIterationThenPlaysTheMove)
{
    UciHost host;
    host.send("position startpos moves e2e4");
    host.send("go depth 4");
    std::string out = host.until_bestmove();
    std::vector<std::string> lines = iteration_lines(out);
    ASSERT_EQ(lines.size(), 4u) << out;
    for (int d = 1; d <= 4; d++) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[d - 1], m, ITERATION)) << lines[d - 1];
        EXPECT_EQ(m[1], std::to_string(d));
    }
    std::string best = UciHost::bestmove_of(out);
    EXPECT_TRUE(contains(legal_texts(start_fen, {"e2e4"}), best)) << best;
    // the principal variation starts with the move answered
    EXPECT_NE(lines[3].find(" pv " + best + " "), std::string::npos) << lines[3];
    // the move is played on the game position
    host.send("moves");
    std::string want = listing(start_fen, {"e2e4", best});
    EXPECT_EQ(host.engine.read_until(want), want);
}

TEST(UciGo, MateScoresAndPromotionLetters)
{
    struct Case {
        const char *fen;
        const char *go;
        const char *score;
        const char *best;
    };
    const Case cases[] = {
        {"6br/5Ppk/6pp/8/8/8/8/K7 w - - 0 1", "go depth 3", "score mate 1 ", "f7f8n"},  // only the knight mates
        {"k7/8/8/8/8/6PP/5pPK/6BR b - - 0 1", "go depth 3", "score mate 1 ", "f2f1n"},
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", "go depth 4", "score mate -1 ", "a8b8"},  // mated next move
        {"k7/2P5/1K6/8/8/8/8/8 w - - 0 1", "go depth 3", "score mate 1 ", "c7c8q"},
        {"8/8/8/4k3/8/8/8/R3K3 w Q - 0 1", "go depth 2", "score cp ", ""},
    };
    UciHost host;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        host.send(std::string("position fen ") + c.fen);
        host.send(c.go);
        std::string out = host.until_bestmove();
        std::vector<std::string> lines = iteration_lines(out);
        ASSERT_FALSE(lines.empty()) << out;
        EXPECT_TRUE(std::regex_match(lines.back(), ITERATION)) << lines.back();
        EXPECT_NE(lines.back().find(c.score), std::string::npos) << lines.back();
        if (*c.best) {
            EXPECT_EQ(UciHost::bestmove_of(out), c.best);
        }
        EXPECT_TRUE(contains(legal_texts(c.fen), UciHost::bestmove_of(out))) << out;
    }
}

// Castling that mates: written king to target square, or king to rook square in Chess960.
TEST(UciGo, CastlingBestMove)
{
    UciHost host;
    host.send("position fen 4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1");
    host.send("go depth 2");
    EXPECT_EQ(UciHost::bestmove_of(host.until_bestmove()), "e1g1");
    host.send("setoption name UCI_Chess960 value true");
    host.send("position fen 4rkr1/4p1p1/8/8/8/8/8/4K2R w H - 0 1");
    host.send("go depth 2");
    std::string out = host.until_bestmove();
    EXPECT_NE(out.find(" pv e1h1 \n"), std::string::npos) << out;
    EXPECT_EQ(UciHost::bestmove_of(out), "e1h1");
    host.send("moves");  // played: black is mated
    EXPECT_EQ(host.engine.read_until("\n0 legal moves:\n"), "\n0 legal moves:\n");
}

TEST(UciGo, NoLegalMoveAnswersNone)
{
    UciHost host;
    for (const char *fen : {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "k7/8/1Q6/8/8/8/8/7K b - - 0 1"}) {
        SCOPED_TRACE(fen);
        host.send(std::string("position fen ") + fen);
        host.send("go");
        host.send("moves");
        std::string want = "bestmove (none)\n\n0 legal moves:\n";
        EXPECT_EQ(host.engine.read_until(want, 5000), want);
    }
}

// After a refused "position" there is no position the host means: no move is
// given for the previous one. Any legal position loads, nine queens included.
TEST(UciGo, RefusedPositionAnswersNoneAndAnyLegalPositionLoads)
{
    UciHost host;
    host.send("position startpos moves e2e4");
    host.send("position fen 8/8/8/8/8/8/8/8 w - -");
    host.send("go depth 3");
    std::string out = host.until_bestmove(5000);
    EXPECT_NE(out.find("info string no position to search: the last position command was refused\nbestmove (none)\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("info depth"), std::string::npos) << out;
    host.send("position fen k7/8/8/8/4K3/5QQQ/5QQQ/5QQQ w - - 0 1");
    host.send("go depth 2");
    out = host.until_bestmove(5000);
    EXPECT_EQ(out.find("refused"), std::string::npos) << out;
    EXPECT_NE(out.find("score mate 1 "), std::string::npos) << out;
    std::vector<std::string> legal = legal_texts("k7/8/8/8/4K3/5QQQ/5QQQ/5QQQ w - - 0 1");
    EXPECT_TRUE(contains(legal, UciHost::bestmove_of(out))) << out;
}

TEST(UciGo, InfiniteAndMateSearchesDoNotPlayTheirMove)
{
    UciHost host;
    host.send("position startpos moves d2d4");
    host.send("go infinite");
    usleep(300 * 1000);
    std::string before_stop = host.engine.read_until("info depth 1 ", 100);
    EXPECT_FALSE(before_stop.empty());
    EXPECT_EQ(host.engine.seen.find("bestmove"), std::string::npos);
    host.send("stop");
    std::string out = host.until_bestmove(5000);
    EXPECT_TRUE(contains(legal_texts(start_fen, {"d2d4"}), UciHost::bestmove_of(out))) << out;
    host.send("moves");
    std::string want = listing(start_fen, {"d2d4"});
    EXPECT_EQ(host.engine.read_until(want), want);

    // mate in two: the one iteration for two moves, depth 3, and the answer without a stop
    const char *fen = "k7/8/2K5/8/8/8/8/7R w - - 0 1";
    host.send(std::string("position fen ") + fen);
    host.send("go mate 2");
    out = host.until_bestmove(10000);
    std::vector<std::string> lines = iteration_lines(out);
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_EQ(lines[0].rfind("info depth 3 ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("score mate 2 "), std::string::npos) << lines[0];
    host.send("moves");
    want = listing(fen);
    EXPECT_EQ(host.engine.read_until(want), want);
    // no mate within the moves asked for: the iteration ends the search all the same
    host.send("position startpos");
    host.send("go mate 1");
    out = host.until_bestmove(10000);
    lines = iteration_lines(out);
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_EQ(lines[0].find("score mate"), std::string::npos) << lines[0];
    host.send(std::string("position fen ") + fen);

    // mate in 33 would start beyond the deepest iteration: no iteration, yet a legal move
    host.send("go mate 33");
    out = host.until_bestmove();
    EXPECT_TRUE(iteration_lines(out).empty()) << out;
    EXPECT_TRUE(contains(legal_texts(fen), UciHost::bestmove_of(out))) << out;
}

// A stop at once, or a budget too small for one iteration: the answer is
// still a legal move, and it is played.
TEST(UciGo, BestMoveIsNeverEmptyWhileThereIsALegalMove)
{
    UciHost host;
    std::vector<std::string> moves;
    for (const char *go : {"go movetime 5000\nstop", "go wtime 1 btime 1", "go wtime -50 btime -50"}) {
        SCOPED_TRACE(go);
        std::string line = "position startpos";
        if (!moves.empty()) {
            line += " moves";
            for (const std::string &m : moves) line += " " + m;
        }
        host.send(line);
        Clock::time_point start = Clock::now();
        host.send(go);
        std::string out = host.until_bestmove(3000);
        EXPECT_LT(ms_since(start), 1000);
        EXPECT_TRUE(iteration_lines(out).empty()) << out;  // cut off in the first iteration
        std::string best = UciHost::bestmove_of(out);
        EXPECT_TRUE(contains(legal_texts(start_fen, moves), best)) << out;
        moves.push_back(best);
        host.send("moves");
        std::string want = listing(start_fen, moves);
        EXPECT_EQ(host.engine.read_until(want), want);
    }
}

TEST(UciGo, TimeBudgets)
{
    UciHost host;
    struct Case {
        const char *go;
        int at_least, at_most;
    };
    const Case cases[] = {
        {"go movetime 1000", 850, 1400},
        {"go wtime 900 btime 900", 0, 250},    // a share of 30 ms
        {"go wtime 30000 btime 900", 0, 250},  // black to move: black's clock counts
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.go);
        host.send("position startpos moves g1f3");
        Clock::time_point start = Clock::now();
        host.send(c.go);
        std::string out = host.until_bestmove(5000);
        int took = ms_since(start);
        ASSERT_FALSE(out.empty());
        EXPECT_GE(took, c.at_least);
        EXPECT_LE(took, c.at_most);
    }
}

// "ponderhit" gives seven tenths of the budget again, counted from its arrival.
TEST(UciGo, PonderhitMovesTheDeadline)
{
    UciHost host;
    host.send("position startpos");
    Clock::time_point start = Clock::now();
    host.send("go ponder wtime 30000 btime 30000");  // 1000 ms budget, 700 after ponderhit
    usleep(800 * 1000);
    EXPECT_EQ(host.engine.seen.find("bestmove"), std::string::npos);
    host.send("ponderhit");
    std::string out = host.until_bestmove(5000);
    int took = ms_since(start);
    ASSERT_FALSE(out.empty());
    EXPECT_GE(took, 1250);  // not the original deadline at 1000
    EXPECT_LE(took, 2100);  // about 800 + 700
    host.send("quit");
    exit_status(host.engine);
    EXPECT_NE(host.log().find("\nPONDERHIT: search_time: "), std::string::npos);
}

// With Hash above 0 the soft limit counts from "go ponder": the time pondered
// on the move the opponent played is search done. A ponder longer than the
// whole hard limit is answered at once on "ponderhit" (it used to search on
// for up to a hard limit counted from the ponderhit).
TEST(UciGo, PonderhitAfterALongPonderAnswersAtOnce)
{
    UciHost host;
    host.send("setoption name Hash value 16");
    host.send("position startpos moves e2e4 e7e5");
    host.send("go ponder wtime 10000 btime 10000 winc 100 binc 100");  // soft about 400 ms, hard 1600
    usleep(2000 * 1000);
    EXPECT_EQ(host.engine.seen.find("bestmove"), std::string::npos);
    Clock::time_point hit = Clock::now();
    host.send("ponderhit");
    std::string out = host.until_bestmove(5000);
    ASSERT_FALSE(out.empty());
    EXPECT_LE(ms_since(hit), 150) << out;
}

TEST(UciGo, IsreadyDuringASearchIsAnsweredAtOnce)
{
    UciHost host;
    host.send("position startpos");
    host.send("go infinite");
    usleep(200 * 1000);
    Clock::time_point asked = Clock::now();
    host.send("isready");
    EXPECT_EQ(host.engine.read_until("readyok\n", 2000).find("bestmove"), std::string::npos);
    EXPECT_LT(ms_since(asked), 500);
    host.send("stop");
    EXPECT_FALSE(host.until_bestmove(3000).empty());
}

// Lines that come with or after "stop" are obeyed in order once the search has answered.
TEST(UciGo, CommandsAfterStopAreNotLost)
{
    UciHost host;
    host.send("position startpos");
    host.send("go infinite");
    usleep(200 * 1000);
    host.send("stop\nisready\nposition startpos moves e2e4\nmoves\ngo depth 1\nisready");
    std::string want = listing(start_fen, {"e2e4"});
    std::string out = host.engine.read_until(want, 5000);
    ASSERT_FALSE(out.empty()) << host.engine.seen;
    size_t best = out.find("bestmove "), ready = out.find("readyok\n");
    ASSERT_NE(best, std::string::npos);
    ASSERT_NE(ready, std::string::npos);
    EXPECT_LT(best, ready);
    // the last "isready" may come while "go depth 1" runs: answered either way
    std::string rest = host.until_bestmove(5000);
    EXPECT_EQ(iteration_lines(rest).size(), 1u) << rest;
    if (rest.find("readyok\n") == std::string::npos) {
        EXPECT_EQ(host.engine.read_until("readyok\n", 5000), "readyok\n");
    }
}

TEST(UciGo, LogRecordsOfASearch)
{
    UciHost host;
    host.send("position fen 6br/5Ppk/6pp/8/8/8/8/K7 w - - 0 1");
    host.send("go depth 2");
    host.until_bestmove();
    host.send("position startpos");
    host.send("go depth 1");
    host.until_bestmove();
    // a stopped search with the ponder option on leaves no statistics and no best move
    host.send("go infinite");
    usleep(100 * 1000);
    host.send("stop");
    host.until_bestmove();
    host.send("quit");
    exit_status(host.engine);
    std::string log = mask_after(mask_after(host.log(), "nps "), "time ");
    std::string mate_iteration =
        "infos\nalpha: 9999998\nnull-move-calls: 0\nnull-move-cutoffs: 0\n"
        "score mate 1  time # pv f7f8n \n";
    std::regex stats(
        "\n\\{additional infos\\} search nodes \\d+\nQS-nodes: \\d+\nnull move calls: \\d+\n"
        "null move cut-off: \\d+\nfirst moves beta nodes: \\d+\nother beta-cutoffs: \\d+\n"
        "(cut-off ratio \\d+\\.\\d{6}\n)?<<< SENT TO GUI <<< bestmove ");
    size_t first = log.find("<<< SENT TO GUI <<< depth 1  hash-hits 0 nps # \n" + std::string(mate_iteration));
    size_t second = log.find("<<< SENT TO GUI <<< depth 2  hash-hits 0 nps # \n" + std::string(mate_iteration));
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(second, std::string::npos) << log;
    EXPECT_NE(log.find("<<< SENT TO GUI <<< bestmove f7f8n\n"), std::string::npos) << log;
    // a centipawn score has one blank before "time"
    std::regex cp_iteration(
        "<<< SENT TO GUI <<< depth 1  hash-hits 0 nps # \ninfos\nalpha: (-?\\d+)\n"
        "null-move-calls: \\d+\nnull-move-cutoffs: \\d+\nscore cp \\1 time # pv [a-h][1-8][a-h][1-8] \n");
    EXPECT_TRUE(std::regex_search(log, cp_iteration)) << log;
    std::sregex_iterator it(log.begin(), log.end(), stats), end;
    EXPECT_EQ(std::distance(it, end), 2) << log;  // the stopped search wrote none
    size_t stop = log.find(">>> RECEIVED FROM GUI >>> stop\n");
    ASSERT_NE(stop, std::string::npos) << log;
    EXPECT_EQ(log.find("{additional infos}", stop), std::string::npos) << log;
}

}  // namespace

namespace {

// "go infinite" and a ponder search end only on the host's word; a host that
// has gone cannot send it, so the end of input ends them (and then the program). A mate search ends by
// itself, and a depth search still runs to its depth after the input has ended.
// "Think no time": a zero depth, node count or move time answers at once
// with the move of the smallest search, one iteration, in both searches.
TEST(UciGo, ZeroLimitsAnswerAtOnceWithALegalMove)
{
    for (const char *hash : {"0", "16"}) {
        UciHost host;
        host.send(std::string("setoption name Hash value ") + hash);
        for (const char *go : {"go depth 0", "go nodes 0", "go movetime 0",
                               "go movetime 0 wtime 60000 btime 60000", "go depth 0 mate 3"}) {
            SCOPED_TRACE(std::string(hash) + " / " + go);
            host.send("position startpos moves e2e4");
            host.send(go);
            Clock::time_point sent = Clock::now();
            std::string out = host.until_bestmove(5000);
            EXPECT_LT(ms_since(sent), 3000);  // the default is 6 s
            std::vector<std::string> lines = iteration_lines(out);
            ASSERT_EQ(lines.size(), 1u) << out;
            EXPECT_EQ(lines[0].rfind("info depth 1 ", 0), 0u) << lines[0];
            EXPECT_TRUE(contains(legal_texts(start_fen, {"e2e4"}), UciHost::bestmove_of(out))) << out;
        }
    }
}

// The end of input is a "quit" at once, for every kind of search and count,
// with one thread and with eight: a host that has died must not leave the
// engine burning its cores. A search still answers (nobody reads it, but a
// log may); the program then ends.
TEST(UciGo, EndOfInputEndsEverySearchAndCount)
{
    const char *const fen = "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1";
    struct Case {
        const char *go;
        bool answers;  // a search answers; a count stops without its total
    };
    const Case cases[] = {
        {"go infinite", true},         {"go ponder wtime 600000 btime 600000", true},
        {"go depth 2 ponder", true},   {"go depth 60", true},
        {"go nodes 2000000000", true}, {"go mate 30", true},
        {"go movetime 600000", true},  {"go wtime 6000000 btime 6000000 movestogo 1", true},
        {"go perft 64", false},
    };
    for (const char *threads :
         {"setoption name Hash value 0", "setoption name Hash value 16\nsetoption name Threads value 8"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(threads) + " / " + c.go);
            UciHost host;
            host.send(threads);
            host.send(std::string("position fen ") + fen);
            host.send(c.go);
            usleep(300 * 1000);  // under way
            close(host.engine.to_engine);
            host.engine.to_engine = -1;
            Clock::time_point closed = Clock::now();
            EXPECT_EQ(exit_status(host.engine, 10000), 0);
            EXPECT_LT(ms_since(closed), 10000);
            EXPECT_EQ(host.engine.seen.find("\nbestmove ") != std::string::npos, c.answers) << host.engine.seen;
            EXPECT_EQ(host.engine.seen.find("Nodes searched"), std::string::npos);
        }
    }
}

}  // namespace
namespace {

// Sent at once: the stop ends the infinite search, the clock search reads the
// quit and stops, and neither queued depth search is started; the line
// between them that is no search is still obeyed.
TEST(UciGo, QuitIsNeverLost)
{
    UciHost host;
    host.send("position startpos\ngo infinite\ngo wtime 100 btime 100\ngo depth 99\nmoves\ngo depth 99\nstop\nquit");
    EXPECT_EQ(exit_status(host.engine, 10000), 0) << host.engine.seen;
    const std::string &out = host.engine.seen;
    size_t answers = 0;
    for (size_t at = out.find("bestmove "); at != std::string::npos; at = out.find("bestmove ", at + 1)) answers++;
    // the clock search reads the quit at its first clock check (the poll comes before the deadline test)
    EXPECT_EQ(answers, 2u) << out;
    size_t listed = out.find(" legal moves:\n");
    EXPECT_NE(listed, std::string::npos) << out;
    EXPECT_GT(listed, out.rfind("bestmove ")) << out;
}

// "go" reads every keyword wherever it stands; the first limit reached ends the search.
TEST(UciGo, EveryKeywordIsRead)
{
    UciHost host;
    host.send("position startpos");
    host.send("go searchmoves e2e4 d2d4 depth 4");
    std::string out = host.until_bestmove();
    EXPECT_EQ(iteration_lines(out).size(), 4u) << out;
    std::string best = UciHost::bestmove_of(out);
    EXPECT_TRUE(best == "e2e4" || best == "d2d4") << out;
    struct Case {
        const char *go;
        size_t lines;  // 0: any number below the depth
    };
    const Case cases[] = {
        {"go movetime 60000 depth 2", 2}, {"go depth 2 wtime 600000 btime 600000", 2},
        {"go nodes 60000000 depth 3", 3}, {"go depth 60 nodes 3000", 0},
        {"go depth 60 movetime 200", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.go);
        host.send("position startpos moves d2d4");
        host.send(c.go);
        out = host.until_bestmove(20000);
        ASSERT_FALSE(out.empty());
        if (c.lines) EXPECT_EQ(iteration_lines(out).size(), c.lines) << out;
        else EXPECT_LT(iteration_lines(out).size(), 20u) << out;
        EXPECT_TRUE(contains(legal_texts(start_fen, {"d2d4"}), UciHost::bestmove_of(out))) << out;
    }
}

// Whenever the last line has a second move, "bestmove" names it as the
// ponder move, in every kind of search.
TEST(UciGo, BestmoveNamesThePonderMoveOfTheLine)
{
    const std::regex line_moves(" pv ([a-h][1-8][a-h][1-8][qrbn]?) ([a-h][1-8][a-h][1-8][qrbn]?)");
    UciHost host;
    const char *positions[] = {"position startpos moves e2e4", "position startpos",
                               "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"};
    int checked = 0;
    for (const char *position : positions) {
        for (const char *go : {"go depth 1", "go depth 2", "go depth 3", "go depth 4", "go movetime 300",
                               "go mate 1", "go nodes 20000"}) {
            SCOPED_TRACE(std::string(position) + " / " + go);
            host.send(position);
            host.send(go);
            std::string out = host.until_bestmove();
            std::vector<std::string> lines = iteration_lines(out);
            if (lines.empty()) continue;
            std::smatch m;
            std::string last = lines.back();
            if (!std::regex_search(last, m, line_moves)) continue;
            checked++;
            std::string answer = out.substr(out.rfind("bestmove "));
            EXPECT_EQ(answer, "bestmove " + m[1].str() + " ponder " + m[2].str() + "\n") << out;
        }
    }
    EXPECT_GE(checked, 10);
}

// No legal move under "go infinite" or "go ponder": the answer waits for the
// host's word like that of any other such search, and that word is no
// "Illegal move" then. A refused position answers the same way.
TEST(UciGo, NoLegalMoveWaitsForTheHostsWord)
{
    struct Case {
        const char *position, *go, *word;
    };
    const Case cases[] = {
        {"position fen k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "go infinite", "stop"},
        {"position fen k7/8/1Q6/8/8/8/8/7K b - - 0 1", "go ponder wtime 1000 btime 1000", "ponderhit"},
        {"position fen k7/8/1Q6/8/8/8/8/7K b - - 0 1", "go ponder wtime 1000 btime 1000", "stop"},
        {"position fen 8/8/8/8/8/8/8/8 w - -", "go infinite", "stop"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.position) + " / " + c.go + " / " + c.word);
        UciHost host;
        host.send(c.position);
        host.send(c.go);
        host.send("isready");
        host.engine.read_until("readyok\n", 5000);
        usleep(200 * 1000);
        host.send("isready");
        host.engine.read_until("readyok\n", 5000);
        EXPECT_EQ(host.engine.seen.find("bestmove"), std::string::npos) << host.engine.seen;
        host.send(c.word);
        host.send("isready");
        std::string want = "bestmove (none)\nreadyok\n";
        EXPECT_NE(host.engine.read_until(want, 5000), "") << host.engine.seen;
        EXPECT_EQ(host.engine.seen.find("Illegal move"), std::string::npos) << host.engine.seen;
    }
}

// A search that reaches its end by itself under "go infinite" answers only on "stop".
TEST(UciGo, InfiniteAnswersOnlyOnStop)
{
    UciHost host;
    host.send("position fen 7k/8/8/8/8/8/8/K7 w - - 0 1");  // two kings: the deepest iteration comes soon
    host.send("go infinite");
    host.send("isready");
    host.engine.read_until("readyok\n", 5000);
    usleep(1500 * 1000);
    EXPECT_EQ(host.engine.seen.find("bestmove"), std::string::npos);
    host.send("stop");
    std::string out = host.until_bestmove(5000);
    EXPECT_TRUE(contains(legal_texts("7k/8/8/8/8/8/8/K7 w - - 0 1"), UciHost::bestmove_of(out))) << out;
}

}  // namespace
namespace {

// The log is written through: a host reading it while the engine runs finds
// every record, the search's statistics and best move included.
TEST(UciGo, LogIsWrittenThrough)
{
    UciHost host;
    host.send("position startpos moves e2e4");
    host.send("go depth 3");
    std::string out = host.until_bestmove();
    std::string want = "<<< SENT TO GUI <<< bestmove " + UciHost::bestmove_of(out) + "\n";
    // no line is sent meanwhile (a received line's record would flush the ones before it)
    std::string log;
    for (int tries = 0; tries < 100 && log.find(want) == std::string::npos; tries++) {
        usleep(20 * 1000);
        log = host.dir.read("Vemo.log");  // the engine is still running
    }
    EXPECT_NE(log.find(want), std::string::npos) << log;
    EXPECT_NE(log.find("<<< SENT TO GUI <<< depth 3 "), std::string::npos) << log;
    EXPECT_NE(log.find("\nother beta-cutoffs: "), std::string::npos) << log;
}

}  // namespace
