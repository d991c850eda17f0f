// tests/io/movetext_test.cpp: squares and moves as text, the move listing with
// its check marks, and typed moves matched against the legal moves.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include "io/io.h"
#include "support/support.h"

// Captures what the text printers write to standard output and compares it whole or by fragment,
// then checks that a typed move comes back as its index in the generated move list. Squares are
// mailbox numbers, ten to a rank, from a8 = 21 to h1 = 98. Tests that need a board load it into
// the shared `pos`, after the setup has run and the Chess960 flag is cleared.
struct TextFixture : ::testing::Test {
    Position pos;
    void SetUp() override
    {
        engine_setup();
        UCI_Chess960 = 0;
    }
    // Runs even when an ASSERT leaves the test early, so the flag that ScanInput turns on cannot
    // reach a later test.
    void TearDown() override { UCI_Chess960 = 0; }
    // The text follows generation order, because the printer gets the list just as makemovelist
    // filled it.
    std::string listing()
    {
        Move list[256];
        int n = makemovelist(&pos, list);
        return stdout_of([&] { zugausgabe(&pos, list, n); });
    }
};

TEST_F(TextFixture, Squares)
{
    EXPECT_EQ(stdout_of([] {
                  translate(21);
                  translate(65);
                  translate(98);
              }),
              "a8e4h1");
    EXPECT_EQ(stdout_of([] {
                  translate3(21);
                  translate3(65);
                  translate3(98);
              }),
              "a8e4h1");
    EXPECT_EQ(stdout_of([] {
                  translate3(0);
                  translate3(119);
              }),
              "");
    // Three of the five calls print: 17, 7 and 10 give =q, =Q and =N, while 0 and 6 add nothing.
    EXPECT_EQ(stdout_of([] {
                  promotion(17);
                  promotion(7);
                  promotion(10);
                  promotion(0);
                  promotion(6);
              }),
              "=q=Q=N");
    // The sign sets the case: 6 is K and -6 is k. An empty square prints a dot.
    EXPECT_EQ(stdout_of([] {
                  figur3(6);
                  figur3(-6);
                  figur3(-1);
                  figur3(0);
                  figur3(2);
              }),
              "Kkp . N");
}

TEST_F(TextFixture, ListingMarksChecksMatesAndStalemates)
{
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(listing(), "\na3 a4 b3 b4 c3 c4 d3 d4 e3 e4 f3 f4 g3 g4 h3 h4 Nc3 Na3 Nh3 Nf3 \n");
    load(&pos, "k7/8/1K6/8/8/8/7Q/8 w - - 0 1");  // the queen off the long diagonal: black is not in check
    const std::string l = listing();
    // The spaces on both sides pin the whole entry, mark included. Qh8 mates along the rank, as
    // the king on b6 guards a7 and b7; after Qa2 black still has b8, so that is only a check.
    EXPECT_NE(l.find(" Qh8# "), std::string::npos) << l;
    EXPECT_NE(l.find(" Qa2+ "), std::string::npos) << l;
    load(&pos, "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1");
    // From c7 the queen covers a7, b7 and b8 but not a8, so black has no move and is not in check:
    // S.
    EXPECT_NE(listing().find(" Qc7S "), std::string::npos);
    // pawn capture, castling, promotions with and without capture, en passant
    load(&pos, "3qk3/4P3/8/3pP3/8/8/8/4K2R w K d6 0 1");
    const std::string t = listing();
    // Castling comes first and is listed as a bare K, without a square.
    EXPECT_EQ(t.find("\nK Kf1 "), 0u) << t;
    EXPECT_NE(t.find("e7xQd8+ "), std::string::npos) << t;
    EXPECT_NE(t.find("e7xNd8 "), std::string::npos) << t;
    EXPECT_NE(t.find("d6 "), std::string::npos) << t;
    load(&pos, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    // On a8 a queen or rook checks the king on e8 along the rank; a bishop or knight does not.
    EXPECT_NE(listing().find("Q+ R+ B N "), std::string::npos);
}

TEST_F(TextFixture, ListingLeavesThePositionAndTheStackAlone)
{
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    Move list[256];
    makemovelist(&pos, list);
    // Entry 9 is e4, counted from a3 = 0 in the listing above. Playing it puts a move on the stack
    // that a careless listing could overwrite.
    domove(list[9], &pos);
    const StackEntry e0 = movestack[0], e1 = movestack[1];
    const int ply_before = ply;
    const Position before = pos;
    listing();
    EXPECT_EQ(ply, ply_before);
    EXPECT_EQ(memcmp(&before, &pos, sizeof pos), 0);
    EXPECT_EQ(memcmp(&e0, &movestack[0], sizeof e0), 0);
    EXPECT_EQ(memcmp(&e1, &movestack[1], sizeof e1), 0);
    // a loaded position (stack_ply 0) keeps entry 0 too
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // A mark in entry 0: a listing that used the entry and did not put it back would lose it.
    movestack[0].hash_key = 12345;
    listing();
    EXPECT_EQ(movestack[0].hash_key, 12345u);
}

TEST_F(TextFixture, ScanInput)
{
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(scan_input("e2e4", &pos), 9);
    EXPECT_EQ(list2[9].from, 85);
    EXPECT_EQ(scan_input("e2e4\n", &pos), 9);
    EXPECT_EQ(scan_input("e2e4n", &pos), 9);  // a promotion letter after a move that is none is ignored
    EXPECT_EQ(scan_input("g1f3", &pos), 19);
    // Besides malformed texts, this holds well-formed moves that are illegal here, e2e5 and e1g1.
    // The byte escapes stand in literals of their own because a hex escape swallows every hex
    // digit after it, and e, 2 and 4 are all hex digits.
    const char *bad[] = {"E2E4",
                         "e2-e4",
                         "e2e5",
                         "e1g1",
                         "",
                         "e",
                         "e2",
                         "e2e",
                         "i2e4",
                         "e9e4",
                         "e2e0",
                         "\xc3\xa9"
                         "e2e4",
                         "e2\xff"
                         "e4",
                         " e2e4"};
    for (const char *t : bad) EXPECT_EQ(scan_input(t, &pos), -1) << t;
    EXPECT_EQ(scan_input(NULL, &pos), -1);
    // promotions: no letter or Q selects the queen, then R, B, N
    load(&pos, "1k6/4P3/8/8/8/8/8/4K3 w - - 0 1");
    struct Case {
        const char *text;
        int kind;
    };
    const Case cases[] = {{"e7e8", 7},  {"e7e8Q", 7}, {"e7e8q", 7},  {"e7e8=Q", 7}, {"e7e8r", 8}, {"e7e8R", 8},
                          {"e7e8B", 9}, {"e7e8b", 9}, {"e7e8n", 10}, {"e7e8N", 10}, {"e7e8x", 7}};
    for (const Case &c : cases) {
        int i = scan_input(c.text, &pos);
        ASSERT_GE(i, 0) << c.text;
        EXPECT_EQ(list2[i].kind, c.kind) << c.text;
    }
    // no legal move: every text fails
    load(&pos, "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(scan_input("a8a7", &pos), -1);
    // Chess960 castling is typed king square then rook square
    UCI_Chess960 = 1;
    load(&pos, "4k3/8/8/8/8/8/8/4K2R w H - 0 1");
    int i = scan_input("e1h1", &pos);
    ASSERT_GE(i, 0);
    EXPECT_EQ(list2[i].kind, 2);
    EXPECT_EQ(scan_input("e1g1", &pos), -1);  // two squares: no king move, and not castling here
}
