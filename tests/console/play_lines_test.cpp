// The console's line printer and the guards of console play, in process: the
// notation of pv_output, that it leaves every global as it found it, the move
// played when a search is cut off at once, and the game-length limit.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include "console/console.h"
#include "io/io.h"
#include "search/search.h"
#include "support/support.h"

namespace {

// Fills pv row 0 with the typed moves, played out from p (which is left as it was).
void set_line(Position *p, const std::vector<std::string> &moves)
{
    Position c = *p;
    int n = 0;
    for (const std::string &m : moves) {
        int i = scan_input(m.c_str(), &c);
        ASSERT_GE(i, 0) << m;
        MoveList list;
        makemovelist(&c, list);
        pv[0][n++] = list[i];
        domove(list[i], &c);
    }
    for (int k = 0; k < n; k++) undomove(&c);
    pv_length[0] = n;
}

struct Lines : ::testing::Test {
    Position pos;
    void SetUp() override
    {
        engine_setup();
        ply = 0;
    }
    void TearDown() override { ply = 0; }
};

TEST_F(Lines, Notation)
{
    struct Case {
        const char *fen;
        std::vector<std::string> moves;
        const char *text;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"},
         "e2-e4 e7-e5 Ng1-f3 nb8-c6 Bf1-b5 \n"},
        {"r1bqkbnr/ppp2ppp/2np4/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4",
         {"b5c6", "b7c6", "e1g1"},
         "Bb5xc6+ b7xc6 O-O  \n"},
        {"r1bqkbnr/ppp2ppp/2np4/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 0 4", {"a7a6"}, "...  a7-a6 \n"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1c1", "e8g8"}, "O--O  o-o  \n"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {"e8c8", "a1a8"}, "...  o--o  Ra1-a8+ \n"},
        {"8/4P1k1/8/8/8/8/8/K7 w - - 0 1", {"e7e8q", "g7h6", "e8e6"}, "e7-e8=Q kg7-h6 Qe8-e6+ \n"},
        {"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", {"b2b1n", "e1d1"}, "...  b2-b1=n Ke1-d1 \n"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", {"e5d6", "e8d7"}, "e5-d6 ke8-d7 \n"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", {"a1a8"}, "Ra1-a8# \n"},
        {"k7/8/8/2Q5/8/8/8/7K w - - 0 1", {"c5b6"}, "Qc5-b6 \n"},  // stalemate has no mark
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        load(&pos, c.fen);
        set_line(&pos, c.moves);
        EXPECT_EQ(stdout_of([&] { pv_output(&pos); }), c.text);
    }
}

TEST_F(Lines, SevenMovesALineThenTwentyOneBlanks)
{
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    set_line(&pos, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3"});
    EXPECT_EQ(stdout_of([&] { pv_output(&pos); }),
              "Ng1-f3 ng8-f6 Nf3-g1 nf6-g8 Ng1-f3 ng8-f6 Nf3-g1 \n"
              "                     nf6-g8 Ng1-f3 \n");
}

TEST_F(Lines, LeavesEveryGlobalAsItFoundIt)
{
    load(&pos, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    MoveList list;
    makemovelist(&pos, list);
    domove(list[scan_input("a2a3", &pos)], &pos);  // a game move first, so the stack is not empty
    set_line(&pos, {"e8g8", "e2a6", "b4c3", "d2c3"});
    Position before = pos;
    StackEntry stack_before[2];
    memcpy(stack_before, movestack, sizeof stack_before);
    ply = 5;
    for (int k = 0; k < 3; k++) stdout_of([&] { pv_output(&pos); });
    EXPECT_EQ(ply, 5);
    EXPECT_EQ(memcmp(&before, &pos, sizeof pos), 0);
    EXPECT_EQ(memcmp(stack_before, movestack, sizeof stack_before), 0);
    EXPECT_EQ(pv_length[0], 4);
}

TEST_F(Lines, ALineFromAnotherPositionStopsAtItsFirstForeignMove)
{
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    set_line(&pos, {"e2e4", "e7e5"});
    pv[0][1] = Move{35, 65, 0, 0, 0};  // e7e4: no such move
    EXPECT_EQ(stdout_of([&] { pv_output(&pos); }), "e2-e4 \n");
}

struct PlayGuards : ::testing::Test {
    Position pos;
    int saved_depth = 0;
    int64_t saved_time = 0;
    void SetUp() override
    {
        engine_setup();
        ply = 0;
        saved_depth = a_depth;
        saved_time = calctime;
        UCI_mode = 0;
        CONSOLE = 1;
    }
    void TearDown() override
    {
        a_depth = saved_depth;
        calctime = saved_time;
        input_reset_for_tests();
        ply = 0;
    }
};

TEST_F(PlayGuards, CutOffAtOnceStillPlaysALegalMove)
{
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    a_depth = 6;
    pv[0][0] = Move{35, 55, 0, 0, 0};  // left from another game: e7-e5, not legal after 1. e4 e5 2. d4
    MoveList list;
    for (const char *m : {"e2e4", "e7e5"}) {
        makemovelist(&pos, list);
        domove(list[scan_input(m, &pos)], &pos);
    }
    static const char stop[] = "stop\n";
    input_from_memory(stop, strlen(stop));
    checknodes_qs = 0;  // the first quiescence node polls and reads the stop
    std::string out = stdout_of([&] { console_user_move(&pos, "d2d4"); });
    EXPECT_EQ(exit_search, 1);
    makemovelist(&pos, list);
    EXPECT_EQ(pos.stack_ply, 4);
    EXPECT_EQ(movestack[4].from, pv[0][0].from);
    EXPECT_EQ(movestack[4].to, pv[0][0].to);
    // the first legal reply of the position after 2. d4
    undomove(&pos);
    MoveList replies;
    makemovelist(&pos, replies);
    EXPECT_EQ(pv[0][0].from, replies[0].from);
    EXPECT_EQ(pv[0][0].to, replies[0].to);
    EXPECT_EQ(out.find("  1 "), std::string::npos) << out;
}

TEST_F(PlayGuards, AnalysisPutsItsSettingsBack)
{
    load(&pos, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    calctime = 7000;
    Position before = pos;
    static const char stop[] = "stop\n";
    input_from_memory(stop, strlen(stop));
    checknodes_qs = 0;
    update_output = 262144;  // no progress line, whatever an earlier test left here
    EXPECT_EQ(stdout_of([&] { cmd_analyze(&pos); }), "\n D.   Time    Score  Best line\n");
    EXPECT_EQ(calctime, 7000);
    EXPECT_EQ(pos.halfmove_nr, before.halfmove_nr);
    EXPECT_EQ(memcmp(before.squares, pos.squares, sizeof pos.squares), 0);
    EXPECT_EQ(pos.hash_key, before.hash_key);
    EXPECT_EQ(pos.stack_ply, before.stack_ply);
}

TEST_F(PlayGuards, AGameAtTheStackLimitTakesNoMoreMoves)
{
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    pos.stack_ply = GAME_PLY_LIMIT;
    Position before = pos;
    std::string out = stdout_of([&] { console_user_move(&pos, "e2e4"); });
    char expected[160];
    snprintf(expected, sizeof expected,
             "\ngame too long: %d half-moves played, take some back with undo or start a new game\n", GAME_PLY_LIMIT);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(memcmp(&before, &pos, sizeof pos), 0);
    // a text that is no move is still answered as such
    EXPECT_EQ(stdout_of([&] { console_user_move(&pos, "e2e5"); }), "\ninput correct ?: e2e5");
}

}  // namespace
