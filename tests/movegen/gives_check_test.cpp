// tests/movegen/gives_check_test.cpp: the check test from the move alone
// agrees with the whole-board test after every legal move of a depth-3 walk
// from every suite position, in both castling modes.
#include <gtest/gtest.h>
#include <string>
#include "io/io.h"
#include "support/support.h"

static long compared, mismatches;

static void walk(Position *p, int depth)
{
    Move list[256];
    const int n = makemovelist(p, list);
    for (int i = 0; i < n && mismatches < 5; i++) {
        domove(list[i], p);
        compared++;
        const int quick = gives_check(p, &list[i]) != 0, full = imschach(p) != 0;
        if (quick != full) {
            mismatches++;
            ADD_FAILURE() << "move " << list[i].from << "-" << list[i].to << " kind " << list[i].kind
                          << ": gives_check " << quick << ", imschach " << full;
        }
        if (depth > 1) walk(p, depth - 1);
        undomove(p);
    }
}

static void walk_suite(const char *file, int chess960)
{
    engine_setup();
    std::map<int, SuiteLine> suite = read_suite(std::string(VEMO_DATA_DIR) + "/" + file);
    ASSERT_FALSE(suite.empty());
    static Position pos;
    compared = mismatches = 0;
    for (const auto &entry : suite) {
        SCOPED_TRACE(std::string(file) + " line " + std::to_string(entry.first) + ": " + entry.second.fen);
        UCI_Chess960 = chess960;
        load(&pos, entry.second.fen.c_str());
        walk(&pos, 3);
    }
    UCI_Chess960 = 0;
    EXPECT_GT(compared, 100000);
}

TEST(GivesCheck, AgreesWithImschachOnStandardSuite) { walk_suite("standard.epd", 0); }
TEST(GivesCheck, AgreesWithImschachOnChess960Suite) { walk_suite("chess960.epd", 1); }

// Discovered checks through the emptied squares: a bishop uncovering a rook
// (and a pawn that does not, moving along the line), a knight uncovering a bishop,
// en passant opening the rank and the diagonal, a king stepping off a line,
// a promotion checking with the new piece, and castling.
TEST(GivesCheck, DiscoveredAndSpecialMoves)
{
    engine_setup();
    struct Case {
        const char *fen;
        const char *move;
        int check;
    };
    const Case cases[] = {
        {"4k3/8/8/8/4B3/8/8/K3R3 w - - 0 1", "e4d5", 1},    // bishop off the e-file
        {"4k3/8/8/8/4B3/8/8/K3R3 w - - 0 1", "e1e2", 0},    // rook behind its own bishop
        {"4k3/8/8/8/4P3/8/8/K3R3 w - - 0 1", "e4e5", 0},    // a pawn moving along the line still blocks it
        {"k3r3/8/8/4b3/8/8/8/4K3 b - - 0 1", "e5d4", 1},    // the same upward, for black
        {"k6b/8/8/8/3n4/8/8/K7 b - - 0 1", "d4f5", 1},      // a knight off the long diagonal
        {"k6b/8/8/8/8/2n5/8/K7 b - - 0 1", "c3b1", 1},      // ... nearer the king
        {"8/8/8/k1pP3R/8/8/8/4K3 w - c6 0 1", "d5c6", 1},   // en passant opens the fifth rank
        {"8/4k3/8/1Pp5/8/B7/8/4K3 w - c6 0 1", "b5c6", 1},  // ... or the diagonal through the taken pawn
        {"8/4k3/8/1Pp5/8/B7/8/4K3 w - c6 0 1", "b5b6", 0},
        {"1k6/8/8/8/8/8/1K6/1R6 w - - 0 1", "b2c2", 1},  // king steps off the b-file
        {"3k4/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 1},  // the new queen checks along the rank
        {"3k4/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", 0},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1},  // the castled rook checks
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        static Position pos;
        load(&pos, c.fen);
        Move list[256];
        const int n = makemovelist(&pos, list);
        int found = 0;
        for (int i = 0; i < n; i++) {
            char text[8];
            uci_move_text(list[i], text);
            if (std::string(text) != c.move) continue;
            found = 1;
            domove(list[i], &pos);
            EXPECT_EQ(gives_check(&pos, &list[i]) != 0, c.check);
            EXPECT_EQ(imschach(&pos) != 0, c.check);
            undomove(&pos);
        }
        EXPECT_TRUE(found);
    }
}
