// The Hash option as a host uses it: sizes accepted and refused, the table
// cleared by a new game and by the Clear Hash button, and legal moves from the
// search with a table.
#include <gtest/gtest.h>
#include <algorithm>
#include <regex>
#include <string>
#include <vector>
#include "uci_host.h"

namespace {

// The node count of the last finished iteration of a "go" answer.
long long last_iteration_nodes(const std::string &text)
{
    static const std::regex line("info depth \\d+ seldepth \\d+ nodes (\\d+) ");
    long long nodes = -1;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        nodes = std::stoll((*it)[1]);
    return nodes;
}

TEST(UciHash, SizesAcceptedAndRefused)
{
    UciHost host;
    struct Case {
        const char *line, *answer;
    };
    static const Case cases[] = {
        {"setoption name Hash value 2", "readyok\n"},
        {"setoption name Hash value 1025", "info string Hash must be 0 to 1024 MB; the table stays at 2 MB\nreadyok\n"},
        {"setoption name Hash value -3", "info string Hash needs a number of MB; the table stays at 2 MB\nreadyok\n"},
        {"setoption name Hash value 0x10", "info string Hash needs a number of MB; the table stays at 2 MB\nreadyok\n"},
        {"setoption name Hash value 16MB", "info string Hash needs a number of MB; the table stays at 2 MB\nreadyok\n"},
        {"setoption name Hash value", "info string Hash needs a number of MB; the table stays at 2 MB\nreadyok\n"},
        {"setoption name Hash value 99999999999",
         "info string Hash must be 0 to 1024 MB; the table stays at 2 MB\nreadyok\n"},
        {"setoption name Hash value 0", "readyok\n"},
        {"setoption name Hash value 2000", "info string Hash must be 0 to 1024 MB; the table stays at 0 MB\nreadyok\n"},
        {"setoption name Clear Hash", "readyok\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(after_setoption(host, c.line), c.answer);
    }
}

// The table makes a repeated search cheaper; a new game or the button empties
// it, and the search then repeats its first tree node for node.
TEST(UciHash, NewGameAndClearHashEmptyTheTable)
{
    UciHost host;
    const std::string position = "position fen r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9";
    after_setoption(host, "setoption name Hash value 1");
    auto search = [&]() {
        host.send(position);
        host.send("go depth 8");
        return last_iteration_nodes(host.until_bestmove());
    };
    const long long first = search();
    ASSERT_GT(first, 0);
    EXPECT_LT(search(), first);
    host.send("ucinewgame");
    EXPECT_EQ(search(), first);
    EXPECT_LT(search(), first);
    after_setoption(host, "setoption name Clear Hash");
    EXPECT_EQ(search(), first);
}

// Every answer of the search with a table is a legal move, under a clock and
// to a depth, through castling, en passant, promotions, checks and Chess960.
// The configuration file's Hash key sizes the table at start-up, as the
// option would: the same search, node for node, and not the original one.
TEST(UciHash, ConfigurationKeySizesTheTable)
{
    const char *fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    auto search = [&](UciHost &host) {
        host.send(std::string("position fen ") + fen);
        host.send("go depth 6");
        return last_iteration_nodes(host.until_bestmove());
    };
    UciHost configured(std::map<std::string, std::string>{{"Vemo.cfg", "Hash = 16\n"}});
    UciHost by_option, original;
    after_setoption(by_option, "setoption name Hash value 16");
    long long from_key = search(configured), from_option = search(by_option), without = search(original);
    EXPECT_GT(from_key, 0);
    EXPECT_EQ(from_key, from_option);
    EXPECT_NE(from_key, without);
    configured.send("quit");
    exit_status(configured.engine);
    EXPECT_NE(configured.dir.read("Vemo.log").find("\nhashsize: 16 MB\n"), std::string::npos);
    // a size the table cannot take is refused with the option's message, and the original search runs
    UciHost too_large(std::map<std::string, std::string>{{"Vemo.cfg", "Hash = 5000\n"}});
    EXPECT_NE(too_large.engine.seen.find("info string Hash must be 0 to 1024 MB; the table stays at 0 MB\n"),
              std::string::npos)
        << too_large.engine.seen;
    EXPECT_EQ(search(too_large), without);
}

TEST(UciHash, BestMovesAreLegal)
{
    struct Case {
        const char *fen;
        const char *moves;
        const char *go;
        int chess960;
    };
    static const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", "go movetime 300", 0},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "",
         "go wtime 2000 btime 2000 winc 20 binc 20", 0},
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3", "", "go depth 7", 0},
        {"8/2P3k1/8/8/8/8/5Kp1/8 w - - 0 1", "", "go movetime 300", 0},
        {"8/2P3k1/8/8/8/8/5Kp1/8 b - - 0 1", "", "go depth 9", 0},
        {"4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", "", "go movetime 100", 0},
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", "", "go depth 6", 0},
        {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", "", "go movetime 300", 1},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", " moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1",
         "go movetime 200", 0},
    };
    UciHost host;
    after_setoption(host, "setoption name Hash value 4");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        if (c.chess960) host.send("setoption name UCI_Chess960 value true");
        host.send(std::string("position fen ") + c.fen + c.moves);
        host.send(c.go);
        std::string out = host.until_bestmove();
        ASSERT_FALSE(out.empty());
        std::string best = UciHost::bestmove_of(out);
        std::vector<std::string> moves;
        std::string rest = c.moves;
        if (!rest.empty()) {
            rest = rest.substr(7);
            for (size_t at = 0; at < rest.size();) {
                size_t end = rest.find(' ', at);
                if (end == std::string::npos) end = rest.size();
                moves.push_back(rest.substr(at, end - at));
                at = end + 1;
            }
        }
        std::vector<std::string> legal = legal_texts(c.fen, moves, c.chess960);
        EXPECT_NE(std::find(legal.begin(), legal.end(), best), legal.end()) << out;
        if (c.chess960) host.send("setoption name UCI_Chess960 value false");
    }
}

// The iteration lines of the table's search: seldepth never below the depth
// (a mate found early or the table's cut-offs used to leave it at 3 while
// the depth reached 12), and a rate above 0 even when the search took less
// than a millisecond.
TEST(UciHash, IterationLinesCountSeldepthAndRate)
{
    UciHost host;
    after_setoption(host, "setoption name Hash value 4");
    static const std::regex line("info depth (\\d+) seldepth (\\d+) nodes \\d+ nps (\\d+) ");
    for (const char *fen :
         {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}) {
        SCOPED_TRACE(fen);
        host.send(std::string("position fen ") + fen);
        host.send("go depth 12");
        const std::string out = host.until_bestmove();
        int lines = 0;
        for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it, lines++) {
            EXPECT_GE(std::stoi((*it)[2]), std::stoi((*it)[1])) << (*it)[0];
            EXPECT_GT(std::stoll((*it)[3]), 0) << (*it)[0];
        }
        EXPECT_EQ(lines, 12) << out;
        host.send("ucinewgame");
    }
}

// hashfull: the per mille of entries this search has stored. It grows with the
// search and starts again with the next one; with Hash 0 there is none.
TEST(UciHash, HashfullCountsTheEntriesOfThisSearch)
{
    UciHost host;
    static const std::regex line("info depth \\d+ seldepth \\d+ nodes \\d+ nps \\d+ hashfull (\\d+) ");
    auto hashfull = [&](const std::string &go) {
        host.send("position startpos");
        host.send(go);
        const std::string out = host.until_bestmove();
        std::vector<int> v;
        for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
            v.push_back(std::stoi((*it)[1]));
        return v;
    };
    EXPECT_TRUE(hashfull("go depth 3").empty());
    after_setoption(host, "setoption name Hash value 1");
    const std::vector<int> first = hashfull("go depth 15");
    ASSERT_EQ(first.size(), 15u);
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    EXPECT_LE(first.front(), 10);
    EXPECT_GE(first.back(), 300);
    EXPECT_LE(first.back(), 1000);
    // the next search's first iteration stores few entries of its own
    const std::vector<int> next = hashfull("go depth 2");
    ASSERT_EQ(next.size(), 2u);
    EXPECT_LE(next.front(), 10);
}

}  // namespace
