// tests/verify/suite_run_test.cpp: the "testmovegen" runner on small suite
// files: its console text, its log, its counters and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "support/support.h"
#include "verify/verify.h"

namespace {

struct SuiteRun {
    std::string out;  // console text, times masked
    std::string log;  // log_epd.txt, times masked
    bool log_exists;
};

std::string masked(const std::string &text) { return mask_after(mask_after(text, "Time: "), "Time "); }

// Runs the command in a fresh folder holding the given files; make_log_dir puts
// a folder where the log should go, so that it cannot be created.
SuiteRun run_suite(Position *p, const std::map<std::string, std::string> &files, bool make_log_dir = false)
{
    TempDir dir(files);
    if (make_log_dir) mkdir((dir.path + "/log_epd.txt").c_str(), 0700);
    char old[4096];
    EXPECT_NE(getcwd(old, sizeof old), nullptr);
    EXPECT_EQ(chdir(dir.path.c_str()), 0);
    SuiteRun r;
    r.out = masked(stdout_of([&] { cmd_testmovegen(p); }));
    EXPECT_EQ(chdir(old), 0);
    r.log_exists = dir.exists("log_epd.txt");
    r.log = make_log_dir ? "" : masked(dir.read("log_epd.txt"));
    return r;
}

std::string summary(int positions, int calls, int failed)
{
    return "\nlog written to log_epd.txt\n\nsummary:\ntested " + std::to_string(positions) +
           " different position(s) and made " + std::to_string(calls) + " perft call(s)\n" +
           std::to_string(failed) + " position(s) failed\n";
}

std::string log_summary(int positions, int calls, int failed)
{
    return "\n\ntested " + std::to_string(positions) + " different position(s) and made " + std::to_string(calls) +
           " perft call(s)\n" + std::to_string(failed) + " position(s) failed";
}

const char START[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char START_OUT[] = "\n\nfen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0";

class SuiteRunner : public ::testing::Test {
protected:
    Position pos;
    void SetUp() override { load(&pos, START); }
};

TEST_F(SuiteRunner, EmptySuite)
{
    SuiteRun r = run_suite(&pos, {{"perftsuite.epd", ""}});
    EXPECT_EQ(r.out, summary(0, 0, 0));
    EXPECT_EQ(r.log, log_summary(0, 0, 0));
}

// One suite with the cases that matter: all depths matching, a skipped depth,
// a lone D1, no field, a wrong count, a glued field, depth characters that are
// no depth, a position without moves, and a line the record cannot hold.
TEST_F(SuiteRunner, EveryKindOfLine)
{
    const std::string kiwi = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
    const std::string mate = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
    const std::string lines[] = {
        std::string(START) + " ;D1 20 ;D2 400 ;D3 8902\n",
        kiwi + " 0 1 ;D1 48 ;D3 97862\n",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - ;D1 14\n",
        "4k3/8/8/8/8/8/8/4K2R w K - 12 40\n",
        std::string(START) + " ;D1 20 ;D2 401\n",
        std::string(START) + " ;D1 20;D2 400 ;D3 8902\n",
        std::string(START) + " ;D0 1 ;Dx 5\n",
        mate + " ;D1 0 ;D2 0\n",
        "8/8/8/8/8/8/8/8 w - - ;D1 0 ;D2 0\n",
    };
    std::string suite;
    for (const std::string &l : lines) suite += l;
    const char *why = fen_refusal(lines[8].c_str());
    ASSERT_NE(why, nullptr);
    const std::string refused = std::string("fen refused, not tested: ") + why;

    const std::string never = "18446744073709551516";
    const std::string tests[9] = {
        "\nPerft (1): 20 nodes, Time: # s, [20], OK"
        "\nPerft (2): 400 nodes, Time # s, [400], OK"
        "\nPerft (3): 8902 nodes, Time # s, [8902], OK",
        "\nPerft (1): 48 nodes, Time: # s, [48], OK"
        "\nPerft (2): 2039 nodes, Time # s, [" +
            never +
            "], FALSE"
            "\nPerft (3): 97862 nodes, Time # s, [97862], OK",
        "",
        "",
        "\nPerft (1): 20 nodes, Time: # s, [20], OK"
        "\nPerft (2): 400 nodes, Time # s, [401], FALSE",
        "\nPerft (1): 20 nodes, Time: # s, [20], OK"
        "\nPerft (2): 400 nodes, Time # s, [" +
            never +
            "], FALSE"
            "\nPerft (3): 8902 nodes, Time # s, [8902], OK",
        "",
        "\nPerft (1): 0 nodes, Time: # s, [0], OK"
        "\nPerft (2): 0 nodes, Time # s, [0], OK",
        "",
    };
    const std::string fens[9] = {
        START_OUT,
        "\n\nfen: " + kiwi + " 0",
        "\n\nfen: 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0",
        "\n\nfen: 4k3/8/8/8/8/8/8/4K2R w K - 12",
        START_OUT,
        START_OUT,
        START_OUT,
        "\n\nfen: rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1",
        "\n\n" + refused,
    };
    std::string out, log;
    for (int i = 0; i < 9; i++) {
        out += fens[i] + tests[i];
        log += "\n\nfen: " + lines[i] + (i == 8 ? "\n" + refused : "") + tests[i];
    }
    SuiteRun r = run_suite(&pos, {{"perftsuite.epd", suite}});
    EXPECT_EQ(r.out, out + summary(9, 13, 3));
    EXPECT_EQ(r.log, log + log_summary(9, 13, 3));

    // the refused line left the last loaded position in place
    char text[100];
    EXPECT_STREQ(fenwrite(&pos, text), "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - ");
    EXPECT_EQ(pos.stack_ply, 0);
}

// A line longer than one read arrives in pieces; each is a line of its own, and
// a piece holding no position is refused, not loaded.
TEST_F(SuiteRunner, LongLineComesInPieces)
{
    std::string line = std::string(START) + " ;D1 20 ;D2 400";
    line += std::string(260 - line.size(), ' ') + ";D3 8902\n";
    SuiteRun r = run_suite(&pos, {{"perftsuite.epd", line}});
    const std::string head = std::string(START_OUT) +
                             "\nPerft (1): 20 nodes, Time: # s, [20], OK"
                             "\nPerft (2): 400 nodes, Time # s, [400], OK"
                             "\n\nfen refused, not tested: ";
    EXPECT_EQ(r.out.rfind(head, 0), 0u) << r.out;
    EXPECT_NE(r.out.find(summary(2, 2, 0)), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Perft (3)"), std::string::npos);
}

// Lines no suite should hold still end in a summary: blank and one-letter
// lines, the console's own word in front, a run of separators over several
// reads, a DOS line end, a NUL inside a line, a count too large for 64 bits,
// and a last line without its end. A line with only a D2 field tests depth 1
// against the never-matching count.
TEST_F(SuiteRunner, HostileLines)
{
    const std::string mate = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
    std::string suite = "\n";
    suite += "s\n";
    suite += "setboard " + std::string(START) + " ;D2 400\n";
    suite += std::string(600, ';') + "\n";
    suite += std::string(START) + " ;D1 20\r\n";
    suite += "8/8/8/8/8/8/8/K6k w - - ;D1 3 ;D2 9";
    suite += '\0';
    suite += " ;D3 999\n";
    suite += mate + " ;D9 99999999999999999999999\n";
    suite += std::string(START) + " ;D2 400";
    SuiteRun r = run_suite(&pos, {{"perftsuite.epd", suite}});
    EXPECT_NE(r.out.find(summary(10, 15, 3)), std::string::npos) << r.out;
    size_t refused = 0;
    for (size_t at = r.out.find("fen refused"); at != std::string::npos; at = r.out.find("fen refused", at + 1))
        refused++;
    EXPECT_EQ(refused, 5u) << r.out;
    EXPECT_NE(r.out.find("\nPerft (9): 0 nodes, Time # s, [200376420520689663], FALSE"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[999]"), std::string::npos) << r.out;  // the field after the NUL is not seen
    EXPECT_NE(r.log.find(log_summary(10, 15, 3)), std::string::npos) << r.log;
}

TEST_F(SuiteRunner, FileFailures)
{
    SuiteRun missing = run_suite(&pos, {});
    EXPECT_EQ(missing.out, "\nerror opening file perftsuite.epd (testmovegen reads it from the working folder)\n");
    EXPECT_TRUE(missing.log_exists);
    EXPECT_EQ(missing.log, "");

    SuiteRun no_log = run_suite(&pos, {{"perftsuite.epd", std::string(START) + " ;D1 20 ;D2 400\n"}}, true);
    EXPECT_EQ(no_log.out, "\nerror writing to file");
}

// The summary counts every perft call and the positions with a wrong count,
// whatever the number of wrong depths in one of them.
TEST_F(SuiteRunner, SummaryCountsCallsAndFailedPositions)
{
    struct Case {
        std::string suite;
        int positions, calls, failed;
    };
    const Case cases[] = {
        {std::string(START) + " ;D1 21 ;D2 401\n", 1, 2, 1},
        {std::string(START) + " ;D1 21 ;D2 401\n" + START + " ;D1 20 ;D2 400 ;D3 8903\n", 2, 5, 2},
        {std::string(START) + " ;D1 20 ;D2 400\n" + START + " ;D1 20 ;D2 400\n", 2, 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.suite);
        SuiteRun r = run_suite(&pos, {{"perftsuite.epd", c.suite}});
        EXPECT_NE(r.out.find(summary(c.positions, c.calls, c.failed)), std::string::npos) << r.out;
        EXPECT_NE(r.log.find(log_summary(c.positions, c.calls, c.failed)), std::string::npos) << r.log;
    }
}

// A pipe where the suite or the log should be is not opened: opening it
// would wait for a writer (or a reader) for ever.
TEST(SuiteConsole, APipeIsNoSuite)
{
    for (const char *name : {"perftsuite.epd", "log_epd.txt"}) {
        SCOPED_TRACE(name);
        TempDir dir({{"perftsuite.epd", std::string(START) + " ;D1 20\n"}});
        unlink((dir.path + "/" + name).c_str());
        ASSERT_EQ(mkfifo((dir.path + "/" + name).c_str(), 0600), 0);
        std::string out = run_vemo("testmovegen\nver\nquit\n", dir.path);
        EXPECT_NE(out.find(name[0] == 'p' ? "\nerror opening file perftsuite.epd" : "\nerror writing to file"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("Version: "), std::string::npos);
    }
}

// The command as the console runs it, on a suite in the working folder.
TEST(SuiteConsole, TestmovegenCommand)
{
    TempDir dir({{"perftsuite.epd", std::string(START) + " ;D1 20 ;D2 400 ;D3 8902\n"
                                                         "8/8/8/8/8/8/8/K6k b - - 3 60 ;D1 3 ;D2 9\n"}});
    std::string out = masked(run_vemo("testmovegen\nfen\nquit\n", dir.path));
    std::string expected = std::string(START_OUT) +
                           "\nPerft (1): 20 nodes, Time: # s, [20], OK"
                           "\nPerft (2): 400 nodes, Time # s, [400], OK"
                           "\nPerft (3): 8902 nodes, Time # s, [8902], OK"
                           "\n\nfen: 8/8/8/8/8/8/8/K6k b - - 3"
                           "\nPerft (1): 3 nodes, Time: # s, [3], OK"
                           "\nPerft (2): 9 nodes, Time # s, [9], OK" +
                           summary(2, 5, 0) + "\nvemo: " + "\nfen: 8/8/8/8/8/8/8/K6k b - - 3 60\n";
    EXPECT_NE(out.find("\nvemo: " + expected), std::string::npos) << out;
    EXPECT_TRUE(dir.exists("log_epd.txt"));
}

}  // namespace

namespace {

std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps a suite line's fields up to depth `depth`.
std::string cut_to_depth(const std::string &line, int depth)
{
    size_t at = line.find(";D" + std::to_string(depth + 1));
    return at == std::string::npos ? line : line.substr(0, at > 0 && line[at - 1] == ' ' ? at - 1 : at);
}

// Standard lines (KQkq castling) and Chess960 lines (rooks by file letters)
// in one file: each runs under its own castling rules, the whole Chess960
// suite included, and the console's mode is as before afterwards.
TEST(SuiteConsole, MixedStandardAndChess960Suite)
{
    std::vector<std::string> standard, chess960;
    std::stringstream a(file_text(std::string(VEMO_DATA_DIR) + "/standard.epd"));
    std::stringstream b(file_text(std::string(VEMO_DATA_DIR) + "/chess960.epd"));
    for (std::string l; std::getline(a, l);) standard.push_back(cut_to_depth(l, 3));
    for (std::string l; std::getline(b, l);) chess960.push_back(l);
    ASSERT_FALSE(chess960.empty());
    std::vector<std::string> mixed;
    for (size_t i = 0; i < standard.size() || i < chess960.size(); i++) {
        if (i < standard.size()) mixed.push_back(standard[i]);
        if (i < chess960.size()) mixed.push_back(chess960[i]);
    }
    mixed.push_back(chess960[0]);  // so that the run ends on a Chess960 line
    std::string suite, last = mixed.back();
    int lines = 0, tests = 0;
    for (const std::string &l : mixed) {
        suite += l + "\n";
        lines++;
        tests += (int)std::count(l.begin(), l.end(), ';');
    }
    ASSERT_GT(lines, 60);
    ASSERT_EQ(suite_line_is_chess960(last.c_str()), 1) << "the last line is a Chess960 one";
    TempDir dir({{"perftsuite.epd", suite}});
    std::string out = run_vemo("testmovegen\nchess960\nfen\nquit\n", dir.path);
    EXPECT_NE(out.find("\nsummary:\ntested " + std::to_string(lines) + " different position(s) and made " +
                       std::to_string(tests) + " perft call(s)\n0 position(s) failed\n"),
              std::string::npos)
        << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    EXPECT_EQ(out.find(", FALSE"), std::string::npos);
    EXPECT_NE(out.find("\nfen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0"), std::string::npos)
        << "a Chess960 line shows its file letters";
    // afterwards: standard rules, and the last position read under them (the
    // file letters of the corner rooks are the usual rights)
    const std::string placement = last.substr(0, last.find(' '));
    ASSERT_EQ(placement, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    EXPECT_NE(out.find("\nvemo: \nchess960 off\n\nvemo: \nfen: " + placement + " w KQkq - "), std::string::npos)
        << out;
}

TEST(SuiteConsole, CastlingFieldDecidesTheRules)
{
    const char *const standard[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ;D1 20",
                                    "8/8/8/8/8/8/8/K6k w - - 0 1 ;D1 3", "8/8/8/8/8/8/8/K6k w", "",
                                    "r3k2r/8/8/8/8/8/8/R3K2R b Kq"};
    const char *const chess960[] = {"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1 ;D1 20",
                                    "4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", "4k3/8/8/8/8/8/8/R3K2R  b  a"};
    for (const char *l : standard) EXPECT_EQ(suite_line_is_chess960(l), 0) << l;
    for (const char *l : chess960) EXPECT_EQ(suite_line_is_chess960(l), 1) << l;
}

}  // namespace
