// The search's signature: a fixed list of positions searched to a fixed depth
// through the path "go depth" takes. The summed node count and every line are kept in
// tests/signature.txt; any change to ordering, pruning or evaluation shows here.
// A change that means to alter the search rewrites that file in the same commit
// (run the test with VEMO_UPDATE_SIGNATURE=1 to write it).
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <fstream>
#include <sstream>
#include <string>
#include "io/io.h"
#include "uci/uci.h"
#include "support/support.h"

namespace {

const int SIGNATURE_DEPTH = 5;
// the search with the table (Hash 16, one thread), each position from an empty table
const int SIGNATURE_DEEP_DEPTH = 9;

const char *const SIGNATURE_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/8/4k3/8/2R5/4K3/8/6r1 w - - 0 1",
    "2r3k1/pp3ppp/8/3q4/8/1B6/PP3PPP/3R2K1 b - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
};

std::string signature_text()
{
    std::ostringstream out;
    uint64_t total = 0;
    std::ostringstream lines;
    for (const char *fen : SIGNATURE_FENS) {
        Position p;
        load(&p, fen);
        BenchResult r = bench_search(&p, SIGNATURE_DEPTH);
        total += r.nodes;
        lines << fen << " | nodes " << r.nodes << " | score " << r.score << " | pv " << r.line << "\n";
    }
    out << "depth " << SIGNATURE_DEPTH << " total " << total << "\n" << lines.str();
    total = 0;
    lines.str("");
    EXPECT_EQ(hash_resize(16), 1);
    for (const char *fen : SIGNATURE_FENS) {
        hash_clear();
        deep_new_game();
        Position p;
        load(&p, fen);
        BenchResult r = bench_search(&p, SIGNATURE_DEEP_DEPTH);
        total += r.nodes;
        lines << fen << " | nodes " << r.nodes << " | score " << r.score << " | pv " << r.line << "\n";
    }
    hash_resize(0);
    out << "hash 16 depth " << SIGNATURE_DEEP_DEPTH << " total " << total << "\n" << lines.str();
    return out.str();
}

TEST(Signature, SummedNodesAndLinesAreUnchanged)
{
    engine_setup();
    UCI_mode = 0;
    CONSOLE = 0;
    QS_SEARCH = 1;
    Null_move = 1;
    input_silent();
    std::string now = signature_text();
    CONSOLE = 1;
    input_reset_for_tests();

    std::string file = std::string(VEMO_SOURCE_DIR) + "/tests/signature.txt";
    if (getenv("VEMO_UPDATE_SIGNATURE")) {
        std::ofstream(file) << now;
        return;
    }
    std::ifstream in(file);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), now) << "the search changed; if that is meant, rewrite " << file;
}

}  // namespace
