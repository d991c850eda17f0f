// The tuning build's options (VEMO_SPSA, `make spsa`): every number of
// deep/params.def is listed as a spin with its default and range, each one
// steers the search, and set back to its default gives the same search
// again. The normal build lists none of them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <regex>
#include <string>
#include "uci_host.h"

namespace {

struct Listed {
    const char *name;
    int value, min, max;
};
const Listed listed[] = {
#define PARAM(name, value, min, max, step) {#name, value, min, max},
#include "deep/params.def"
#undef PARAM
};

#if VEMO_SPSA
std::string spin_line(const Listed &p)
{
    return "option name " + std::string(p.name) + " type spin default " + std::to_string(p.value) + " min " +
           std::to_string(p.min) + " max " + std::to_string(p.max) + "\n";
}

// The node count of the last "info ... nodes N" before the bestmove.
long long nodes_of(const std::string &text)
{
    static const std::regex nodes(" nodes (\\d+) ");
    long long n = -1;
    for (std::sregex_iterator it(text.begin(), text.end(), nodes), end; it != end; ++it) n = std::stoll((*it)[1]);
    return n;
}
#endif

TEST(SearchParams, ListedOnlyInTheTuningBuild)
{
    UciHost host;
    host.send("uci");
    const std::string text = host.engine.read_until("uciok\n");
    ASSERT_NE(text, "");
    for (const Listed &p : listed) {
        SCOPED_TRACE(p.name);
#if VEMO_SPSA
        EXPECT_NE(text.find(spin_line(p)), std::string::npos);
#else
        EXPECT_EQ(text.find("option name " + std::string(p.name) + " "), std::string::npos);
#endif
    }
}

#if VEMO_SPSA
// Two middlegames with swings of score wide enough to open the aspiration
// window, with the tapered evaluation and with a net, searched deep enough
// for every pruning, reduction and extension.
const char *const POSITIONS[] = {
    "position fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};
const int DEPTH = 11;

long long search_nodes(UciHost &host)
{
    long long sum = 0;
    for (const char *position : POSITIONS) {
        host.send("ucinewgame");
        host.send(position);
        host.send("go depth " + std::to_string(DEPTH));
        sum += nodes_of(host.until_bestmove());
    }
    return sum;
}

// Each number at one end of its range or the other changes the tree: none
// is read from a copy made at start (the reduction table, the exchange
// values) and left stale, and at its default again the tree is the same.
TEST(SearchParams, EachOneSteersTheSearchAndItsDefaultRestoresIt)
{
    UciHost host;
    after_setoption(host, "setoption name Hash value 16");
    const long long normal = search_nodes(host);
    ASSERT_GT(normal, 0);
    for (const Listed &p : listed) {
        // the clock's numbers steer only a search with a clock, whose nodes no test can pin
        if (std::string(p.name).rfind("TIME_", 0) == 0) continue;
        SCOPED_TRACE(p.name);
        const std::string set = "setoption name " + std::string(p.name) + " value ";
        bool changed = false;
        for (int end : {p.min, p.max}) {
            EXPECT_EQ(after_setoption(host, set + std::to_string(end)), "readyok\n");
            changed = search_nodes(host) != normal;
            if (changed) break;
        }
        EXPECT_TRUE(changed) << "neither end of the range changes the search";
        EXPECT_EQ(after_setoption(host, set + std::to_string(p.value)), "readyok\n");
    }
    EXPECT_EQ(search_nodes(host), normal);
}

TEST(SearchParams, ValuesOutOfRangeAreRefused)
{
    UciHost host;
    const Listed &p = listed[0];
    const std::string set = "setoption name " + std::string(p.name) + " value ";
    const std::string refused = "info string " + std::string(p.name) + " must be " + std::to_string(p.min) + " to " +
                                std::to_string(p.max) + "; it stays at " + std::to_string(p.value) + "\nreadyok\n";
    for (const std::string &value :
         {std::to_string(p.min - 1), std::to_string(p.max + 1), std::string("ten"), std::string("")}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(after_setoption(host, set + value), refused);
    }
    // the name in any case, as the protocol compares them
    EXPECT_EQ(after_setoption(host, "setoption name see_pawn value " + std::to_string(p.min)), "readyok\n");
}
#endif

}  // namespace
