// "go perft N" as perft tools drive it: per-move counts in generation order
// that sum to the total, the suites' counts at every depth, refusals, and a
// position and search left as they were.
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>
#include "uci_host.h"

namespace {

struct PerftAnswer {
    std::vector<std::string> moves;
    uint64_t sum = 0;    // of the per-move counts
    uint64_t total = 0;  // "Nodes searched"
    bool well_formed = false;
    std::string text;
};

PerftAnswer go_perft(UciHost &host, int depth, int timeout_ms = 60000)
{
    PerftAnswer a;
    host.send("go perft " + std::to_string(depth));
    a.text = host.engine.read_until("Nodes searched: ", timeout_ms);
    if (a.text.empty()) return a;
    a.text += host.engine.read_until("\n", 2000);
    static const std::regex whole("((?:[a-h][1-8][a-h][1-8][qrbn]?: [0-9]+\n)*)\nNodes searched: ([0-9]+)\n");
    static const std::regex line("([a-h][1-8][a-h][1-8][qrbn]?): ([0-9]+)\n");
    std::smatch m;
    if (!std::regex_match(a.text, m, whole)) return a;
    a.well_formed = true;
    a.total = std::stoull(m[2]);
    const std::string lines = m[1];
    for (std::sregex_iterator it(lines.begin(), lines.end(), line), end; it != end; ++it) {
        a.moves.push_back((*it)[1]);
        a.sum += std::stoull((*it)[2]);
        if (depth == 1) {
            EXPECT_EQ((*it)[2], "1");
        }
    }
    return a;
}

// Every line of a suite, each depth up to `budget` leaves (0: all depths).
void check_suite(const char *file, int chess960, uint64_t budget)
{
    std::map<int, SuiteLine> suite = read_suite(std::string(VEMO_DATA_DIR) + "/" + file);
    ASSERT_FALSE(suite.empty());
    UciHost host;
    if (chess960) {
        host.send("setoption name UCI_Chess960 value true");
        host.send("isready");
        host.engine.read_until("readyok\n");
    }
    for (const auto &entry : suite) {
        const SuiteLine &s = entry.second;
        SCOPED_TRACE(std::string(file) + " line " + std::to_string(entry.first) + ": " + s.fen);
        host.send("position fen " + s.fen);
        const std::vector<std::string> legal = legal_texts(s.fen.c_str(), {}, chess960);
        for (int k = 1; k <= s.depths; k++) {
            if (budget && k > 1 && s.expected[k] > budget) break;
            PerftAnswer a = go_perft(host, k, 30 * 60 * 1000);
            ASSERT_TRUE(a.well_formed) << "depth " << k << ":\n" << a.text;
            EXPECT_EQ(a.total, s.expected[k]) << "depth " << k;
            EXPECT_EQ(a.sum, a.total) << "depth " << k;
            EXPECT_EQ(a.moves, legal) << "depth " << k;
        }
    }
}

TEST(GoPerft, StandardSuiteAtShallowDepths) { check_suite("standard.epd", 0, 200000); }
TEST(GoPerft, Chess960SuiteAtShallowDepths) { check_suite("chess960.epd", 1, 200000); }

// The whole suites: run by `make perft-deep`.
TEST(PerftDeep, DISABLED_GoPerftStandardSuite) { check_suite("standard.epd", 0, 0); }
TEST(PerftDeep, DISABLED_GoPerftChess960Suite) { check_suite("chess960.epd", 1, 0); }

TEST(GoPerft, BadDepthsGetOneLineAndNoCount)
{
    UciHost host;
    for (const char *line :
         {"go perft 0", "go perft -3", "go perft", "go perft x", "go perft 65", "go perft 99999999999"}) {
        SCOPED_TRACE(line);
        host.send(line);
        host.send("isready");
        EXPECT_EQ(host.engine.read_until("readyok\n"), "info string go perft needs a depth from 1 to 64\nreadyok\n");
    }
    host.send("position fen 8/8/8/8/8/8/8/8 w - - 0 1");  // no kings: refused
    host.send("go perft 2");
    host.send("isready");
    std::string text = host.engine.read_until("readyok\n");
    EXPECT_NE(text.find("info string no position to count: the last position command was refused\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("Nodes searched"), std::string::npos) << text;
}

// Search output with the clock's numbers masked.
std::string masked(std::string text) { return std::regex_replace(text, std::regex("(nps|time) [0-9]+"), "$1 #"); }

TEST(GoPerft, PositionAndSearchStayAsTheyWere)
{
    const std::string position = "position startpos moves e2e4 e7e5 g1f3";
    UciHost plain;
    plain.send(position);
    plain.send("disp");
    plain.send("go depth 4");
    const std::string want = masked(plain.until_bestmove());

    UciHost host;
    host.send(position);
    PerftAnswer a = go_perft(host, 3);
    EXPECT_EQ(a.total, 23193u);  // after 1.e4 e5 2.Nf3
    EXPECT_EQ(a.text.find("bestmove"), std::string::npos);
    host.send("disp");
    host.send("go depth 4");
    EXPECT_EQ(masked(host.until_bestmove()), want);
}

TEST(GoPerft, LinesSentDuringTheCountWaitForIt)
{
    UciHost host;
    host.send("go perft 5");
    host.send("isready");
    host.send("quit");
    EXPECT_EQ(exit_status(host.engine, 60000), 0);
    const std::string &out = host.engine.seen;
    size_t total = out.find("\nNodes searched: 4865609\n");
    ASSERT_NE(total, std::string::npos) << out;
    EXPECT_NE(out.find("readyok\n", total), std::string::npos) << out;
}

}  // namespace
