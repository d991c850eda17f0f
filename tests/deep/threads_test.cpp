// The search with several threads: a search to a depth, stop, ponder and
// quit while the helpers run, through the program as a host drives it, and
// in-process. ThreadSanitizer runs these (make tsan).
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>
#include <string>
#include "deep/params.h"
#include "io/io.h"
#include "nnue/random_net.h"
#include "uci/uci.h"
#include "support/support.h"

namespace {

// The move of a "bestmove" line, which must be a legal move of fen.
void expect_legal_answer(const std::string &out, const char *fen)
{
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("bestmove ([a-h][1-8][a-h][1-8][qrbn]?)"))) << out;
    Position p;
    load(&p, fen);
    Move list[256];
    const int n = makemovelist(&p, list);
    bool found = false;
    for (int i = 0; i < n && !found; i++) {
        char text[8];
        uci_move_text(list[i], text);
        found = m[1].str() == text;
    }
    EXPECT_TRUE(found) << m[1] << " in " << fen;
}

// Everything up to the end of the next "bestmove" line, "" on timeout.
std::string answer(EngineProcess &e, int timeout_ms)
{
    std::string out = e.read_until("bestmove", timeout_ms);
    if (out.empty()) return out;
    return out + e.read_until("\n", 2000);
}

// The host's start: uci, then Hash 8 and the given options.
bool start_uci(EngineProcess &e, std::initializer_list<std::string> options)
{
    e.send("uci");
    if (e.read_until("uciok").empty()) return false;
    e.send("setoption name Hash value 8");
    for (const std::string &o : options) e.send("setoption name " + o);
    return true;
}

const char *const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

struct HostThreads : ::testing::Test {
    void SetUp() override { engine_setup(); }
};

TEST_F(HostThreads, DepthStopPonderAndQuitWithHelpersRunning)
{
    TempDir dir;
    EngineProcess e(dir.path);
    ASSERT_TRUE(start_uci(e, {"Threads value 6"}));
    e.send("position fen " + std::string(KIWIPETE));
    // to a depth: every thread ends with the main one
    e.send("go depth 9");
    std::string out = answer(e, 60000);
    ASSERT_NE(out, "") << e.seen;
    EXPECT_NE(out.find("info depth 9 "), std::string::npos) << out;
    expect_legal_answer(out, KIWIPETE);
    // an infinite search answers a stop, and isready while it runs
    e.send("position fen " + std::string(KIWIPETE));
    e.send("go infinite");
    ASSERT_NE(e.read_until("info depth 3 "), "");
    e.send("isready");
    ASSERT_NE(e.read_until("readyok"), "");
    e.send("stop");
    out = answer(e, 10000);
    ASSERT_NE(out, "") << e.seen;
    expect_legal_answer(out, KIWIPETE);
    // a ponder search waits for ponderhit, then its clock runs
    e.send("position fen " + std::string(KIWIPETE));
    e.send("go ponder wtime 2000 btime 2000");
    ASSERT_NE(e.read_until("info depth 2 "), "");
    e.send("ponderhit");
    out = answer(e, 10000);
    ASSERT_NE(out, "") << e.seen;
    expect_legal_answer(out, KIWIPETE);
    // fewer threads, then more again, between searches
    e.send("setoption name Threads value 2");
    e.send("setoption name Threads value 4");
    e.send("position startpos");
    e.send("go depth 8");
    ASSERT_NE(answer(e, 60000), "") << e.seen;
    // quit while every thread searches
    e.send("go infinite");
    ASSERT_NE(e.read_until("info depth 4 "), "");
    e.send("quit");
    EXPECT_EQ(e.wait_exit(10000), 0) << e.seen;
}

// "go mate N" with the table, one thread and four: the pruned search may not
// see a mate at depth 2N - 1, so it searches on until the mate is proven and
// answers with it at once, its last line saying the mate. Each of these
// positions used to be answered at depth 2N - 1 without a mate.
TEST_F(HostThreads, GoMateSearchesUntilTheMateIsProven)
{
    struct Case {
        const char *fen;
        int moves;
        const char *first;  // the mating move, where it is the only one
    };
    static const Case cases[] = {
        {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3, "f8c5"},
        {"8/8/8/pN6/Pp2p1k1/3r1n1p/R4P2/5K2 b - - 1 59", 2, nullptr},
        {"2r1r2k/6bp/NB3np1/1p1b1p2/6P1/N3PPq1/PP2B1P1/1Q1R1RK1 b - - 0 32", 4, nullptr},
        {"2b5/1k5p/4p1pn/2Q1Pp2/pBp5/P6P/6P1/7K w - - 2 46", 5, nullptr},
    };
    for (const char *threads : {"1", "4"}) {
        TempDir dir;
        EngineProcess e(dir.path);
        ASSERT_TRUE(start_uci(e, {std::string("Threads value ") + threads}));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.fen) + ", Threads " + threads);
            e.send("ucinewgame");
            e.send(std::string("position fen ") + c.fen);
            e.send("go mate " + std::to_string(c.moves));
            const std::string out = answer(e, 60000);
            ASSERT_NE(out, "") << e.seen;
            static const std::regex score_of("info depth \\d+ [^\\n]* score (\\w+ -?\\d+) ");
            std::smatch m;
            std::string last;
            for (std::sregex_iterator it(out.begin(), out.end(), score_of), end; it != end; ++it) last = (*it)[1];
            ASSERT_TRUE(std::regex_match(last, m, std::regex("mate (\\d+)"))) << out;
            EXPECT_GE(std::stoi(m[1]), 1) << out;
            EXPECT_LE(std::stoi(m[1]), c.moves) << out;
            expect_legal_answer(out, c.fen);
            if (c.first) {
                EXPECT_NE(out.find(std::string("bestmove ") + c.first), std::string::npos) << out;
            }
        }
        // without a mate, another limit of the same "go" ends the search
        e.send("position startpos");
        e.send("go mate 1 nodes 30000");
        const std::string out = answer(e, 60000);
        ASSERT_NE(out, "") << e.seen;
        EXPECT_EQ(out.find("score mate"), std::string::npos) << out;
        expect_legal_answer(out, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    }
}

// In-process: several threads search to a depth and every one stops; the
// table and the records are reused by the next search with fewer threads.
TEST_F(HostThreads, InProcessSearchesWithSeveralThreads)
{
    UCI_mode = 0;
    CONSOLE = 0;
    input_silent();
    ASSERT_EQ(hash_resize(4), 1);
    for (int threads : {3, 1, 5}) {
        SCOPED_TRACE(threads);
        ASSERT_EQ(deep_set_threads(threads), 1);
        Position p;
        load(&p, KIWIPETE);
        BenchResult r = bench_search(&p, 8);
        EXPECT_EQ(r.completed, 8);
        EXPECT_GT(r.nodes, 0u);
        std::string line(r.line);
        ASSERT_GE(line.size(), 4u);
        expect_legal_answer("bestmove " + line.substr(0, line.find(' ')), KIWIPETE);
    }
    deep_set_threads(1);
    hash_resize(0);
    CONSOLE = 1;
    input_reset_for_tests();
}

// With the net each thread keeps its own accumulators (a checked build
// recounts them at every evaluation) and reads the one net.
TEST_F(HostThreads, SeveralThreadsSearchWithTheNet)
{
    TempDir dir({{"random.nnue", random_net(64, NET_ACT_SCRELU, 4)}});
    const char *why = NULL;
    ASSERT_EQ(eval_choose((dir.path + "/random.nnue").c_str(), &why), 1) << why;
    UCI_mode = 0;
    CONSOLE = 0;
    input_silent();
    ASSERT_EQ(hash_resize(4), 1);
    ASSERT_EQ(deep_set_threads(4), 1);
    Position p;
    load(&p, KIWIPETE);
    BenchResult r = bench_search(&p, 9);
    EXPECT_EQ(r.completed, 9);
    std::string line(r.line);
    ASSERT_GE(line.size(), 4u);
    expect_legal_answer("bestmove " + line.substr(0, line.find(' ')), KIWIPETE);
    deep_set_threads(1);
    hash_resize(0);
    eval_choose(EVAL_TAPERED, &why);
    CONSOLE = 1;
    input_reset_for_tests();
}

// One thread is deterministic: the same search twice from an empty table
// gives the same nodes and line.
TEST_F(HostThreads, OneThreadRepeatsItself)
{
    UCI_mode = 0;
    CONSOLE = 0;
    input_silent();
    ASSERT_EQ(hash_resize(4), 1);
    ASSERT_EQ(deep_set_threads(1), 1);
    BenchResult r[2];
    for (BenchResult &x : r) {
        hash_clear();
        deep_new_game();
        Position p;
        load(&p, KIWIPETE);
        x = bench_search(&p, 9);
    }
    EXPECT_EQ(r[0].nodes, r[1].nodes);
    EXPECT_STREQ(r[0].line, r[1].line);
    hash_resize(0);
    CONSOLE = 1;
    input_reset_for_tests();
}

// "go nodes": the search stops as the threads together reach the limit, not
// up to a clock check's worth of nodes past it; a limit too small for the
// first iteration still gets that iteration's move.
TEST_F(HostThreads, NodeLimitIsKept)
{
    UCI_mode = 0;
    CONSOLE = 0;
    input_silent();
    ASSERT_EQ(hash_resize(4), 1);
    const char *const fens[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", KIWIPETE,
                                "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
    for (int threads : {1, 4}) {
        ASSERT_EQ(deep_set_threads(threads), 1);
        for (const char *fen : fens) {
            // the first iteration's nodes: a smaller limit still lets it end
            hash_clear();
            deep_new_game();
            Position p;
            load(&p, fen);
            const uint64_t first = bench_search(&p, 1).nodes;
            for (uint64_t limit : {1, 300, 1000, 1500, 7777, 40000}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(limit) + " nodes, " + fen);
                hash_clear();
                deep_new_game();
                load(&p, fen);
                snprintf(uci_line, sizeof uci_line, "go nodes %llu\n", (unsigned long long)limit);
                uci_line_len = (int)strlen(uci_line);
                read_param_words(1);
                static MoveList moves;
                GoSearch g = go_search(&p, moves, nullptr);
                EXPECT_GE(g.completed, 1);
                char text[8];
                uci_move_text(pv[0][0], text);
                expect_legal_answer(std::string("bestmove ") + text, fen);
                // one thread stops at the limit. With several, none counts its
                // last search's nodes, and each checks the limit within 1,024
                // of its own nodes, however the threads are scheduled.
                if (limit < first * threads + (threads == 1 ? 0 : 1024)) continue;
                EXPECT_GE(inc_totalmoves, limit);
                EXPECT_LE(inc_totalmoves, threads == 1 ? limit + 1 : limit + 1024 * threads);
            }
        }
    }
    deep_set_threads(1);
    hash_resize(0);
    CONSOLE = 1;
    input_reset_for_tests();
}

// Several lines: at every depth line k comes with "multipv k", the lines'
// first moves are distinct legal moves, their scores in order, and the
// answer is line 1's move; a position with fewer moves than lines shows them all.
TEST_F(HostThreads, MultiPvLinesAreDistinctOrderedAndLegal)
{
    struct Case {
        const char *fen;
        int lines, depth, expected;
    };
    static const Case cases[] = {
        {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9", 3, 10, 3},
        {"7k/8/8/8/8/8/1q6/K7 w - - 0 1", 4, 6, 1},  // one legal move
        {"7k/8/8/8/8/8/r7/K7 w - - 0 1", 5, 6, 2},   // two
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        TempDir dir;
        EngineProcess e(dir.path);
        ASSERT_TRUE(start_uci(e, {"MultiPV value " + std::to_string(c.lines)}));
        e.send(std::string("position fen ") + c.fen);
        e.send("go depth " + std::to_string(c.depth));
        const std::string out = answer(e, 60000);
        ASSERT_NE(out, "") << e.seen;
        const std::regex line(
            "info depth ([0-9]+) seldepth [0-9]+ multipv ([0-9]+) .*score cp (-?[0-9]+) .*pv ([a-h][1-8][a-h][1-8][qrbn]?)");
        std::map<int, std::vector<std::pair<int, std::string>>> by_depth;
        std::istringstream in(out);
        std::string text;
        while (std::getline(in, text)) {
            std::smatch m;
            if (std::regex_search(text, m, line)) by_depth[std::stoi(m[1])].push_back({std::stoi(m[3]), m[4]});
        }
        ASSERT_EQ((int)by_depth.size(), c.depth);
        for (const auto &d : by_depth) {
            SCOPED_TRACE(d.first);
            ASSERT_EQ((int)d.second.size(), c.expected);
            std::set<std::string> moves;
            for (size_t k = 0; k < d.second.size(); k++) {
                expect_legal_answer("bestmove " + d.second[k].second, c.fen);
                EXPECT_TRUE(moves.insert(d.second[k].second).second) << d.second[k].second;
                if (k > 0) {
                    EXPECT_LE(d.second[k].first, d.second[k - 1].first);
                }
            }
        }
        std::smatch best;
        ASSERT_TRUE(std::regex_search(out, best, std::regex("bestmove ([a-h][1-8][a-h][1-8][qrbn]?)")));
        EXPECT_EQ(best[1].str(), by_depth.rbegin()->second[0].second);
        e.send("quit");
        EXPECT_EQ(e.wait_exit(10000), 0);
    }
}

// A weaker level: its searches stay within the level's nodes, whatever the
// depth asked, and still play legal moves; full strength asks no limit.
TEST_F(HostThreads, WeakerLevelsSearchFewNodesAndPlayLegalMoves)
{
    EXPECT_LT(level_nodes(1000), level_nodes(1600));
    EXPECT_LT(level_nodes(1600), level_nodes(2000));
    EXPECT_LT(level_nodes(2200), level_nodes(LEVEL_ELO_MAX - 1));
    // near the top a level searches the best line alone
    EXPECT_EQ(level_lines(1400), LEVEL_CANDIDATES);
    EXPECT_EQ(level_lines(2100), LEVEL_CANDIDATES);
    EXPECT_EQ(level_lines(2200), 1);
    EXPECT_GT(level_margin(1000), level_margin(2000));
    EXPECT_EQ(level_margin(LEVEL_ELO_MAX), 0);
    for (int elo : {1000, 1600, 2100}) {
        SCOPED_TRACE(elo);
        TempDir dir;
        EngineProcess e(dir.path);
        ASSERT_TRUE(start_uci(e, {"UCI_LimitStrength value true", "UCI_Elo value " + std::to_string(elo)}));
        e.send("position fen " + std::string(KIWIPETE));
        e.send("go depth 30");
        const std::string out = answer(e, 60000);
        ASSERT_NE(out, "") << e.seen;
        expect_legal_answer(out, KIWIPETE);
        const std::regex iteration("info depth [0-9]+ seldepth.* nodes ([0-9]+) ");
        std::string last;
        for (std::sregex_iterator i(out.begin(), out.end(), iteration), end; i != end; ++i) last = (*i)[1];
        ASSERT_NE(last, "") << out;
        // the iteration that reaches the level's nodes is the last
        EXPECT_LE(std::stoull(last), std::max<uint64_t>(4 * level_nodes(elo), 20000) + 2048) << out;
        e.send("quit");
        EXPECT_EQ(e.wait_exit(10000), 0);
    }
}

}  // namespace
