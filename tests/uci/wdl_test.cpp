// The win/draw/loss estimate of UCI_ShowWDL: the model's own laws (shares
// that add up, symmetry between the sides, more score never less winning,
// mates as certainties), the material it reads off the board, and the option
// as a host drives it through the built program; and the fitting script's
// replay of the games it learns from.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>
#include <regex>
#include <string>
#include <vector>
#include "uci/uci.h"
#include "uci_host.h"

namespace {

TEST(WdlModel, SharesAddUpAreSymmetricAndGrowWithTheScore)
{
    // below, inside and above the fitted material range
    static const int materials[] = {0, 3, 10, 11, 20, 30, 44, 58, 70, 77, 78, 79, 120};
    for (int m : materials) {
        SCOPED_TRACE(m);
        Wdl before = wdl_estimate(-4000, m);
        for (int s = -4000; s <= 4000; s += 7) {
            SCOPED_TRACE(s);
            Wdl e = wdl_estimate(s, m), mirror = wdl_estimate(-s, m);
            EXPECT_EQ(e.win + e.draw + e.loss, 1000);
            EXPECT_GE(e.win, 0);
            EXPECT_GE(e.draw, 0);
            EXPECT_GE(e.loss, 0);
            EXPECT_EQ(e.win, mirror.loss);
            EXPECT_EQ(e.loss, mirror.win);
            EXPECT_GE(e.win, before.win);
            EXPECT_LE(e.loss, before.loss);
            before = e;
        }
        Wdl even = wdl_estimate(0, m);
        EXPECT_EQ(even.win, even.loss);
        // a score of many pawns is nearly a certain win, its opposite a loss
        EXPECT_GE(wdl_estimate(3000, m).win, 900);
        EXPECT_GE(wdl_estimate(-3000, m).loss, 900);
        EXPECT_GT(wdl_estimate(200, m).win, wdl_estimate(0, m).win);
    }
}

TEST(WdlModel, MatesAreCertain)
{
    struct Case {
        int score, win, draw, loss;
    };
    static const Case cases[] = {
        {MATE - 1, 1000, 0, 0},           // mate in one
        {MATE_BOUND + 1, 1000, 0, 0},     // the longest mate the search reports
        {-(MATE - 2), 0, 0, 1000},        // mated on the next move
        {-(MATE_BOUND + 1), 0, 0, 1000},  // mated at the last ply
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        for (int m : {0, 14, 40, 78}) {
            Wdl e = wdl_estimate(c.score, m);
            EXPECT_EQ(e.win, c.win);
            EXPECT_EQ(e.draw, c.draw);
            EXPECT_EQ(e.loss, c.loss);
        }
    }
    // just inside the bound a score is not a mate: no certainty yet
    EXPECT_LT(wdl_estimate(100, 40).win, 1000);
}

TEST(WdlModel, MaterialCountsBothSides)
{
    engine_setup();
    struct Case {
        const char *fen;
        int material;
    };
    static const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 78},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", 1},
        {"r3k3/1q6/8/2n5/8/5B2/6PP/4K2R w - - 0 1", 5 + 9 + 3 + 3 + 2 + 5},
        {"4k3/8/8/8/8/8/8/QQQQK3 w - - 0 1", 36},  // promoted pieces count as what they are
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        Position pos;
        load(&pos, c.fen);
        EXPECT_EQ(wdl_material(&pos), c.material);
    }
}

// Where no sequence of legal moves can win, the estimate is a certain draw,
// whatever the score says; where a mate can still be helped along (two
// knights' worth, bishops on both colours, a pawn), the model speaks.
TEST(WdlModel, DeadPositionsAreCertainDraws)
{
    engine_setup();
    struct Case {
        const char *fen;
        int dead;
    };
    static const Case cases[] = {
        {"8/8/8/8/8/8/8/K6k w - - 0 1", 1},          // bare kings
        {"8/8/8/8/8/8/2B5/K6k b - - 0 1", 1},        // K+B v K
        {"8/8/8/8/8/8/2n5/K6k w - - 0 1", 1},        // K v K+N
        {"8/8/8/8/8/5b2/2B5/K6k w - - 0 1", 1},      // K+B v K+B, both on light squares
        {"8/8/2b5/3b4/8/5B2/2B5/K6k w - - 0 1", 1},  // four bishops, all on light squares
        {"8/8/8/8/5b2/8/2B5/K6k w - - 0 1", 0},      // bishops on squares of both colours
        {"8/8/8/8/8/8/2N2n2/K6k w - - 0 1", 0},      // K+N v K+N
        {"8/8/8/8/8/8/2NN4/K6k w - - 0 1", 0},       // two knights
        {"8/8/8/8/8/8/P7/K6k w - - 0 1", 0},         // a pawn
        {"8/8/8/8/8/8/7r/K6k w - - 0 1", 0},         // a rook
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        Position pos;
        load(&pos, c.fen);
        EXPECT_EQ(dead_position(&pos), c.dead);
        for (int score : {-300, 0, 150}) {
            const Wdl e = position_wdl(&pos, score), model = wdl_estimate(score, wdl_material(&pos));
            if (c.dead) {
                EXPECT_EQ(e.win, 0);
                EXPECT_EQ(e.draw, 1000);
                EXPECT_EQ(e.loss, 0);
            } else {
                EXPECT_EQ(e.win, model.win);
                EXPECT_EQ(e.draw, model.draw);
                EXPECT_EQ(e.loss, model.loss);
            }
        }
    }
}

// ---- through the program --------------------------------------------------------

std::string search(UciHost &host, const std::string &position, const std::string &go)
{
    host.send(position);
    host.send(go);
    return host.until_bestmove();
}

// Every iteration line carries "wdl W D L" right after the score, three shares
// adding up to 1000 that agree with the score's sign; mates are certain.
void expect_wdl_on_every_line(const std::string &out, size_t lines_wanted)
{
    static const std::regex wdl(" score (cp|mate) (-?\\d+) wdl (\\d+) (\\d+) (\\d+) time ");
    std::vector<std::string> lines = iteration_lines(out);
    ASSERT_EQ(lines.size(), lines_wanted) << out;
    for (const std::string &line : lines) {
        SCOPED_TRACE(line);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, wdl));
        int score = std::stoi(m[2]), w = std::stoi(m[3]), d = std::stoi(m[4]), l = std::stoi(m[5]);
        EXPECT_EQ(w + d + l, 1000);
        if (m[1] == "mate") {
            EXPECT_EQ(score > 0 ? w : l, 1000);
        } else {
            // the side ahead is the likelier winner (rounding may tie them at a tiny score)
            if (score > 0) {
                EXPECT_GE(w, l);
            } else if (score < 0) {
                EXPECT_LE(w, l);
            }
        }
    }
}

TEST(UciShowWdl, HashSearchLinesCarryTheEstimate)
{
    UciHost host;
    EXPECT_EQ(after_setoption(host, "setoption name Hash value 16"), "readyok\n");
    EXPECT_EQ(after_setoption(host, "setoption name UCI_ShowWDL value true"), "readyok\n");
    expect_wdl_on_every_line(search(host, "position startpos", "go depth 5"), 5);
    // a lost position (a knight against a queen) and both mates, in the option name's other case
    EXPECT_EQ(after_setoption(host, "setoption name uci_showwdl value TRUE"), "readyok\n");
    expect_wdl_on_every_line(search(host, "position fen 4k3/8/8/3n4/8/8/3Q4/4K3 b - - 0 1", "go depth 6"), 6);
    std::string mated = search(host, "position fen k7/8/1K6/8/8/8/8/7R b - - 0 1", "go depth 4");
    expect_wdl_on_every_line(mated, 4);
    EXPECT_NE(mated.find("score mate -1 wdl 0 0 1000 time "), std::string::npos) << mated;
    std::string mates = search(host, "position fen 7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", "go depth 3");
    expect_wdl_on_every_line(mates, 3);
    EXPECT_NE(mates.find("score mate 1 wdl 1000 0 0 time "), std::string::npos) << mates;
    // bare kings, K+B v K, K+N v K and bishops of one colour: no line can win
    for (const char *dead : {"8/8/8/8/8/8/8/K6k w - - 0 1", "8/8/8/8/8/8/2B5/K6k b - - 0 1",
                             "8/8/8/8/8/8/2n5/K6k w - - 0 1", "8/8/8/8/8/5b2/2B5/K6k w - - 0 1"}) {
        const std::string out = search(host, std::string("position fen ") + dead, "go depth 4");
        const std::vector<std::string> lines = iteration_lines(out);
        ASSERT_EQ(lines.size(), 4u) << out;
        for (const std::string &line : lines) EXPECT_NE(line.find(" wdl 0 1000 0 "), std::string::npos) << line;
    }

    // several lines per iteration: each its own estimate
    EXPECT_EQ(after_setoption(host, "setoption name MultiPV value 3"), "readyok\n");
    expect_wdl_on_every_line(search(host, "position startpos", "go depth 4"), 12);
    EXPECT_EQ(after_setoption(host, "setoption name MultiPV value 1"), "readyok\n");

    // a value that is neither true nor false keeps the setting, with one line
    EXPECT_EQ(after_setoption(host, "setoption name UCI_ShowWDL value yes"),
              "info string UCI_ShowWDL takes true or false, not \"yes\"; it stays true\nreadyok\n");
    expect_wdl_on_every_line(search(host, "position startpos", "go depth 3"), 3);
    EXPECT_EQ(after_setoption(host, "setoption name UCI_ShowWDL value false"), "readyok\n");
    std::string off = search(host, "position startpos", "go depth 5");
    EXPECT_EQ(iteration_lines(off).size(), 5u);
    EXPECT_EQ(off.find("wdl"), std::string::npos) << off;
    EXPECT_EQ(after_setoption(host, "setoption name UCI_ShowWDL value"),
              "info string UCI_ShowWDL takes true or false, not \"\"; it stays false\nreadyok\n");
    EXPECT_EQ(search(host, "position startpos", "go depth 3").find("wdl"), std::string::npos);
}

TEST(UciShowWdl, OffByDefault)
{
    UciHost host;
    EXPECT_EQ(after_setoption(host, "setoption name Hash value 16"), "readyok\n");
    std::string out = search(host, "position startpos", "go depth 5");
    EXPECT_EQ(iteration_lines(out).size(), 5u);
    EXPECT_EQ(out.find("wdl"), std::string::npos) << out;
}

// The original search's lines stay exactly as they were: the option only says
// that it waits for a table, and takes effect once there is one.
TEST(UciShowWdl, HashZeroSaysItNeedsTheTableAndChangesNothing)
{
    const std::string position = "position fen r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9";
    auto masked = [](std::string text) { return mask_after(mask_after(text, " nps "), " time "); };
    UciHost plain, asked;
    EXPECT_EQ(after_setoption(asked, "setoption name UCI_ShowWDL value true"),
              "info string UCI_ShowWDL needs Hash above 0: the lines show no wdl until then\nreadyok\n");
    std::string want = search(plain, position, "go depth 5"), got = search(asked, position, "go depth 5");
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got.find("wdl"), std::string::npos) << got;
    EXPECT_EQ(masked(got), masked(want));
    EXPECT_EQ(after_setoption(asked, "setoption name Hash value 16"), "readyok\n");
    expect_wdl_on_every_line(search(asked, position, "go depth 4"), 4);
    // back to no table: the original search's text again
    EXPECT_EQ(after_setoption(asked, "setoption name Hash value 0"), "readyok\n");
    EXPECT_EQ(masked(search(asked, position, "go depth 5")), masked(want));
}

// ---- the fitting script -----------------------------------------------------------

// Games that need the replay's every rule: a double step and the en-passant
// capture after it, castling on both wings for both sides (the rooks must land
// where the next moves take them from), a promotion by capture, a knight move
// that names no origin because the other knight is pinned, a repeated game
// (counted once), a mate score (left out) and an unfinished game at the end.
const char FIXTURE[] =
    "[Event \"t\"]\n"
    "[Result \"1/2-1/2\"]\n"
    "[SetUp \"1\"]\n"
    "[FEN \"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1\"]\n"
    "\n"
    "1. e4 {+0.10/5 0.01s} dxe3 {-0.05/5 0.01s} 2. Kd1 {+0.00/5 0.01s} 1/2-1/2\n"
    "\n"
    "[Event \"t\"]\n"
    "[Result \"1/2-1/2\"]\n"
    "[SetUp \"1\"]\n"
    "[FEN \"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1\"]\n"
    "\n"
    "1. e4 {+0.10/5 0.01s} dxe3 {-0.05/5 0.01s} 2. Kd1 {+0.00/5 0.01s} 1/2-1/2\n"
    "\n"
    "[Event \"t\"]\n"
    "[Result \"1-0\"]\n"
    "[SetUp \"1\"]\n"
    "[FEN \"r3k2r/6P1/8/8/8/8/8/R3K2R w KQkq - 0 1\"]\n"
    "\n"
    "1. O-O {+1.50/5 0.01s} O-O-O {-1.40/5 0.01s} 2. gxh8=Q {+5.00/5 0.01s} Rxh8\n"
    "{-0.20/5 0.01s} 3. Kg2 {+0.25/5 0.01s} 1-0\n"
    "\n"
    "[Event \"t\"]\n"
    "[Result \"0-1\"]\n"
    "[SetUp \"1\"]\n"
    "[FEN \"4k3/8/8/8/1b6/8/3N3N/4K3 w - - 0 1\"]\n"
    "\n"
    "1. Nf3 {-0.50/5 0.01s} Bxd2+ {+3.00/5 0.01s} 2. Kxd2 {+0.00/5 0.01s} Kd7 {+M1/1 0.01s} 0-1\n"
    "\n"
    "[Event \"t\"]\n"
    "[Result \"1/2-1/2\"]\n"
    "[SetUp \"1\"]\n"
    "[FEN \"4k2r/8/8/8/8/8/8/R3K3 w Qk - 0 1\"]\n"
    "\n"
    "1. O-O-O {+0.01/5 0.01s} O-O {-0.01/5 0.01s} 2. Rd8 {+0.10/5 0.01s} Rxd8\n"
    "{+4.00/5 0.01s} 3. Kb1 {-4.00/5 0.01s} 1/2-1/2\n"
    "\n"
    "[Event \"t\"]\n"
    "[Result \"1-0\"]\n"
    "\n"
    "1. e4 {+0.30/5 0.01s} e5 {-0.30/5 0.01s}\n";

// "game score material result" per position, the result for the side to move;
// checked against an independent replay of the same games.
const char POSITIONS[] =
    "0 10 2 0\n0 -5 2 0\n0 0 1 0\n"
    "1 150 21 1\n1 -140 21 -1\n1 500 21 1\n1 -20 24 -1\n1 25 15 1\n"
    "2 -50 9 -1\n2 300 9 1\n2 0 6 -1\n"
    "3 1 10 0\n3 -1 10 0\n3 10 10 0\n3 400 10 0\n3 -400 5 0\n";

TEST(WdlFit, ReplaysTheGamesMaterialAndResults)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "python3 is not installed (apt-get install python3)";
    TempDir dir(std::map<std::string, std::string>{{"games.pgn", FIXTURE}});
    std::string command = "python3 " VEMO_SOURCE_DIR "/tools/wdl/fit_wdl.py --skip 0 --dump " + dir.path +
                          "/games.pgn 2>&1";
    FILE *f = popen(command.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string out = read_stream(f);
    EXPECT_EQ(pclose(f), 0) << out;
    EXPECT_EQ(out, POSITIONS);
}

}  // namespace
