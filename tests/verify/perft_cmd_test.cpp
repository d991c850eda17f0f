// tests/verify/perft_cmd_test.cpp: the counting functions' totals and the exact
// texts of the console's perft, perft2, divide and divide2 (times masked).
#include <gtest/gtest.h>
#include <stdio.h>
#include <regex>
#include <string>
#include "io/io.h"
#include "support/support.h"
#include "verify/verify.h"

static const char *START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// What f prints, its timings masked.
template <class F> static std::string output_of(F f)
{
    return std::regex_replace(stdout_of(f), std::regex("Time: [0-9]+\\.[0-9]{3} s"), "Time: # s");
}

struct PerftFixture : ::testing::Test {
    Position pos;
    void SetUp() override
    {
        engine_setup();
        UCI_Chess960 = 0;
        load(&pos, START);
        nodes = lower = upper = 0;
        input_silent();  // the commands watch the input: a host that is there and says nothing
    }
    void TearDown() override { input_reset_for_tests(); }
    // "a2a3" and so on, with the count after each move from the plain leaf counter.
    std::string per_move(int depth, bool ones = false)
    {
        Move list[256];
        int n = makemovelist(&pos, list);
        std::string s;
        for (int i = 0; i < n; i++) {
            s += std::string(1, 'a' + list[i].from % 10 - 1) + char('0' + 10 - list[i].from / 10);
            s += std::string(1, 'a' + list[i].to % 10 - 1) + char('0' + 10 - list[i].to / 10);
            uint64_t c = 1;
            if (!ones) {
                domove(list[i], &pos);
                c = leaves(&pos, depth);
                undomove(&pos);
            }
            s += " " + std::to_string(c) + "\n";
        }
        return s;
    }
};

TEST_F(PerftFixture, TotalsOfTheCountingFunctions)
{
    EXPECT_EQ(perft(&pos, 1), 20);
    EXPECT_EQ(nodes, 400u);
    nodes = 0;
    EXPECT_EQ(perft(&pos, 0), 20);
    EXPECT_EQ(nodes, 0u);
    EXPECT_EQ(bench(&pos, 1), 20);
    EXPECT_EQ(upper, 420u);
    EXPECT_EQ(lower, 20u);
    nodes = 0;
    bench(&pos, 2);
    EXPECT_EQ(upper - lower, 8902u);
    EXPECT_EQ(perft_total(&pos, 1), 20);
    nodes = upper = 0;
    output_of([&] { EXPECT_EQ(divide(&pos, 1), 20); });
    EXPECT_EQ(upper, 400u);
    EXPECT_EQ(pos.stack_ply, 0);
    // a mated side: nothing to count
    load(&pos, "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
    nodes = 0;
    EXPECT_EQ(perft(&pos, 3), 0);
    EXPECT_EQ(nodes, 0u);
}

TEST_F(PerftFixture, PerftTexts)
{
    EXPECT_EQ(output_of([&] { cmd_perft(&pos, 4); }), "\nPerft (4): 197281, Time: # s");
    EXPECT_EQ(output_of([&] { cmd_perft(&pos, 1); }), "\nPerft (1): 20 nodes, Time: # s");
    EXPECT_EQ(output_of([&] { cmd_perft(&pos, 0); }), "\nwrong input for perft\n");
    EXPECT_EQ(output_of([&] { cmd_perft(&pos, -3); }), "\nwrong input for perft\n");
    EXPECT_EQ(output_of([&] { cmd_perft2(&pos, 3); }), "\nPerft (2): 3 total nodes: 9322, Time: # s");
    EXPECT_EQ(output_of([&] { cmd_perft2(&pos, 1); }), "\nPerft (1): 20 nodes, Time: # s");
    EXPECT_EQ(output_of([&] { cmd_perft2(&pos, 0); }), "\nwrong input for perft2\n");
}

TEST_F(PerftFixture, DivideTexts)
{
    EXPECT_EQ(output_of([&] { cmd_divide(&pos, 3); }), "\n" + per_move(2) + "\nMoves: 20\nNodes: 8902");
    EXPECT_NE(per_move(2).find("e2e4 600\n"), std::string::npos);
    EXPECT_EQ(output_of([&] { cmd_divide(&pos, 2); }), per_move(1) + "Moves: 20\nNodes: 400\n");
    EXPECT_EQ(output_of([&] { cmd_divide(&pos, 1); }), "\n" + per_move(0, true) + "Moves: 20\n");
    EXPECT_EQ(output_of([&] { cmd_divide(&pos, 0); }), "\nwrong input for divide\n");
    EXPECT_EQ(output_of([&] { cmd_divide2(&pos, 2); }), "\n" + per_move(1) + "Nodes: 420\n");
    EXPECT_EQ(output_of([&] { cmd_divide2(&pos, 1); }), "\n" + per_move(0, true) + "Nodes: 20\n");
    EXPECT_EQ(output_of([&] { cmd_divide2(&pos, 0); }), "\n");
    // promotions print one square pair per promotion piece
    load(&pos, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_NE(output_of([&] { cmd_divide(&pos, 1); }).find("a7a8 1\na7a8 1\na7a8 1\na7a8 1\n"), std::string::npos);
    // no legal move: only the closing lines
    load(&pos, "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(output_of([&] { cmd_divide(&pos, 3); }), "\n\nMoves: 0\nNodes: 0");
}

// The recursion must stay inside the undo stack and the per-depth lists.
TEST_F(PerftFixture, DepthsBeyondTheLimitAreWrongInput)
{
    EXPECT_EQ(output_of([&] { cmd_perft(&pos, 65); }), "\nwrong input for perft\n");
    EXPECT_EQ(output_of([&] { cmd_perft2(&pos, 1000000); }), "\nwrong input for perft2\n");
    EXPECT_EQ(output_of([&] { cmd_divide(&pos, 65); }), "\nwrong input for divide\n");
    EXPECT_EQ(output_of([&] { cmd_divide2(&pos, 65); }), "\n");
    // near the end of the stack even a small depth is refused
    pos.stack_ply = STACK_SIZE - 3;
    movestack[pos.stack_ply].hash_key = pos.hash_key;  // the key an undo there goes back to
    EXPECT_EQ(output_of([&] { cmd_perft(&pos, 3); }), "\nwrong input for perft\n");
    EXPECT_EQ(output_of([&] { cmd_perft(&pos, 2); }), "\nPerft (2): 400, Time: # s");
}

// The same commands typed at the console of the real program.
TEST(PerftConsole, CommandsThroughTheProgram)
{
    TempDir dir;
    std::string out = run_vemo("perft 3\ndivide 1\nperft 0\nquit\n", dir.path);
    out = std::regex_replace(out, std::regex("Time: [0-9]+\\.[0-9]{3} s"), "Time: # s");
    EXPECT_NE(out.find("\nPerft (3): 8902, Time: # s"), std::string::npos) << out;
    EXPECT_NE(out.find("\na2a3 1\na2a4 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("g1f3 1\nMoves: 20\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nwrong input for perft\n"), std::string::npos) << out;
}
