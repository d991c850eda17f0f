// tests/io/san_test.cpp: moves in standard algebraic notation, written and read.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "io/io.h"
#include "support/support.h"

namespace {

// Checks the SAN writer against fixed texts, the reader against the coordinate parser, and then
// both against each other over whole suites of positions. Moves are identified throughout by their
// index in the generated list, so scan_input, read_move_text and makemovelist must count in the
// same order for the same position. The Chess960 flag is global: tests set it before loading a
// position, and the fixture clears it before and after each test.
struct SanFixture : ::testing::Test {
    void SetUp() override
    {
        engine_setup();
        UCI_Chess960 = 0;
    }
    void TearDown() override { UCI_Chess960 = 0; }
};

// The move a coordinate text names, as generated.
Move move_of(Position *p, const char *coordinates)
{
    // The index is used on a list generated afresh from the same position, so `p` must not change
    // between the two calls. A failed lookup is reported by EXPECT, since ASSERT cannot be used in
    // a function that returns a value, and entry 0 then stands in so that the list is not read at
    // -1.
    const int i = scan_input(coordinates, p);
    EXPECT_GE(i, 0) << coordinates;
    MoveList list;
    makemovelist(p, list);
    return list[i < 0 ? 0 : i];
}

// The position must be the one before the move, as both the lookup and the writer work from it.
std::string san_of(Position *p, const char *coordinates)
{
    char text[SAN_TEXT];
    san_write(p, move_of(p, coordinates), text);
    return text;
}

// `move` is in the form scan_input takes, so Chess960 castling names the rook's square. `san` is
// the complete expected text, with any + or #.
struct WriteCase {
    const char *fen;
    int chess960;
    const char *move;
    const char *san;
};

TEST_F(SanFixture, WriterTable)
{
    // The twin cases show how little is added to the piece letter. Knights on b1 and f1 differ by
    // file, so b is enough; rooks on a1 and a5 share the file, so the rank is given. The queen on
    // h4 shares its rank with the one on e4 and its file with the one on h1, so it needs both:
    // Qh4e1.
    const WriteCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, "e2e4", "e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, "g1f3", "Nf3"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0, "e4d5", "exd5"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0, "e5f6", "exf6"},  // en passant
        {"4k3/8/8/8/8/8/8/1N3N1K w - - 0 1", 0, "b1d2", "Nbd2"},                               // by file
        {"4k3/8/8/8/8/8/8/1N3N1K w - - 0 1", 0, "f1e3", "Ne3"},                                // no twin
        {"4k3/8/8/R7/8/8/8/R6K w - - 0 1", 0, "a1a3", "R1a3"},                                 // by rank
        {"4k3/8/8/8/8/8/4K3/R2n3R w - - 0 1", 0, "a1d1", "Raxd1"},
        {"2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1", 0, "h4e1", "Qh4e1"},  // file and rank
        {"4k3/8/8/8/8/8/3N4/R3K2R w KQ - 0 1", 0, "e1g1", "O-O"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 0, "e1c1", "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", 0, "e8c8", "O-O-O"},
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, "e7e8", "e8=Q+"},
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, "e7e8n", "e8=N"},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, "e7d8r", "exd8=R+"},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", 0, "a2a1b", "a1=B"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 0, "a1a8", "Ra8#"},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 0, "d1h5", "Qh5+"},
        {"k7/8/1K6/8/8/8/8/2R5 w - - 0 1", 0, "c1c8", "Rc8#"},
        {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", 1, "e1g1", "O-O"},  // Chess960: king takes rook
        {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", 1, "e1b1", "O-O-O"},
        {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", 1, "g1f1", "Rf1"},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        // Set before the load and the move lookup, because the same coordinates mean different
        // things: with a rook on g1, e1g1 is castling in Chess960.
        UCI_Chess960 = c.chess960;
        Position p;
        load(&p, c.fen);
        // Whether a move checks or mates depends on the position after it, yet writing must leave
        // no trace: the key has to match and the stack depth has to stay at the 0 of a loaded
        // position.
        const uint64_t key = p.hash_key;
        EXPECT_EQ(san_of(&p, c.move), c.san);
        EXPECT_EQ(p.hash_key, key);
        EXPECT_EQ(p.stack_ply, 0);
    }
}

// Here `text` is what the reader gets and `move` is the coordinate form of the move it should
// find.
struct ReadCase {
    const char *fen;
    int chess960;
    const char *text;
    const char *move;
};

TEST_F(SanFixture, ReaderTable)
{
    const char *start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    // The reader takes more than the writer produces: capitals in coordinates, hyphens, a missing
    // x as in ed5, zeros or small letters for castling, and trailing ! or ?. A double hyphen, as
    // in o--o, means the long side. A promotion without a letter gives the queen, so e8 and e8=Q+
    // find the same move.
    const ReadCase cases[] = {
        {start, 0, "E2E4", "e2e4"},
        {start, 0, "e2-e4", "e2e4"},
        {start, 0, "G1-F3", "g1f3"},
        {start, 0, "Ng1f3", "g1f3"},
        {start, 0, "Ng1-f3", "g1f3"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0, "ng8-f6",
         "g8f6"},  // as the console's lines write it
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0, "e7-e5", "e7e5"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 0, "o--o", "e8c8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 0, "o-o", "e8g8"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 0, "O--O", "e1c1"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 0, "Ke1-d2", "e1d2"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 0, "Ra1xa8+", "a1a8"},
        {start, 0, "Nf3!?", "g1f3"},
        {start, 0, "e4!", "e2e4"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0, "exd5", "e4d5"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0, "ed5", "e4d5"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0, "exf6", "e5f6"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 0, "O-O", "e1g1"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 0, "0-0-0", "e1c1"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 0, "O-O+", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", 0, "O-O-O", "e8c8"},
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, "e8=Q+", "e7e8"},
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, "e8Q", "e7e8"},
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, "e8", "e7e8"},
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, "e8=N", "e7e8n"},
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, "e8r", "e7e8r"},
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, "E7-E8=B", "e7e8b"},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, "exd8=Q+", "e7d8"},
        {"4k3/8/8/8/8/8/8/1N3N1K w - - 0 1", 0, "Nbd2", "b1d2"},
        {"4k3/8/8/8/8/8/8/1N3N1K w - - 0 1", 0, "Nfd2", "f1d2"},
        {"4k3/8/8/R7/8/8/8/R6K w - - 0 1", 0, "R1a3", "a1a3"},
        {"4k3/8/8/R7/8/8/8/R6K w - - 0 1", 0, "R5a3", "a5a3"},
        {"4k3/8/8/8/8/8/4K3/R2n3R w - - 0 1", 0, "Raxd1", "a1d1"},
        {"4k3/8/8/8/8/8/4K3/R2n3R w - - 0 1", 0, "Rhd1", "h1d1"},
        {"2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1", 0, "Qh4e1", "h4e1"},
        {"2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1", 0, "Q1e1", "h1e1"},
        {"2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1", 0, "Qee1", "e4e1"},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 0, "Qh5+", "d1h5"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 0, "Ra8#", "a1a8"},
        {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", 1, "O-O", "e1g1"},
        {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", 1, "O-O-O", "e1b1"},
        {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", 1, "Kxg1", "e1g1"},
        {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", 1, "E1B1", "e1b1"},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.text);
        UCI_Chess960 = c.chess960;
        Position p;
        load(&p, c.fen);
        int candidates[SAN_CANDIDATES], count = 0;
        // The expected index comes from scan_input rather than from a number in the table, so the
        // cases survive a change in generation order.
        EXPECT_EQ(read_move_text(c.text, &p, candidates, &count), scan_input(c.move, &p));
    }
}

TEST_F(SanFixture, ReaderRefusesAndNamesCandidates)
{
    // Each text must fail as a whole instead of being cut down to a move that fits. So e2e4=Q is
    // refused, although scan_input ignores a stray promotion letter after e2e4, and Rh1h8h fails
    // on its last character. The flag stays 0 here, which is why Kg1 does not stand for castling.
    const char *refused[][2] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "d5"},       // a pawn push only on its file
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "d5"},  // a capture needs the file
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nf3=Q"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "O-O"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4=Q"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "Kg1"},  // castling is O-O in standard chess
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "Rb1b2"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "Nf3"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "Rh1h8h"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "rh2"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "Na1-a2"},  // the piece letter must fit
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "Ka1a2"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "+"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", ""},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "a1a2a3a4a5a6a7a8"},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "Kxg7"},  // mated: no move at all
    };
    for (auto &c : refused) {
        SCOPED_TRACE(std::string(c[0]) + " " + c[1]);
        Position p;
        load(&p, c[0]);
        int candidates[SAN_CANDIDATES], count = 7;
        EXPECT_EQ(read_move_text(c[1], &p, candidates, &count), -1);
    }

    Position p;
    load(&p, "2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1");
    int candidates[SAN_CANDIDATES], count = 0;
    // -2 means that several moves fit, unlike -1 for none; the candidates then hold their list
    // indices. Queens on e4, h4 and h1 all reach e1.
    EXPECT_EQ(read_move_text("Qe1", &p, candidates, &count), -2);
    // Must hold before the loop below, which reads that many candidates.
    ASSERT_EQ(count, 3);
    std::string named;
    MoveList list;
    makemovelist(&p, list);
    for (int i = 0; i < count; i++) {
        char text[SAN_TEXT];
        // Writing each candidate in full shows that the indices point at the right moves and that
        // the offered texts tell them apart.
        san_write(&p, list[candidates[i]], text);
        named += std::string(" ") + text;
    }
    EXPECT_EQ(named, " Qee1 Qh4e1 Q1e1") << "in generation order";
    // The file letter rules out the queen on e4 but not those on h4 and h1, so two remain.
    EXPECT_EQ(read_move_text("Qhe1", &p, candidates, &count), -2);
    EXPECT_EQ(count, 2);
}

// Every legal move's SAN names that move and no other, and reads back to it,
// over the shared suites' positions and their replies.
TEST_F(SanFixture, EveryMoveReadsBackFromItsSan)
{
    int checked = 0;
    for (const char *file : {"standard.epd", "chess960.epd"}) {
        // Chosen from the file name before any position of that suite is loaded.
        UCI_Chess960 = std::string(file) == "chess960.epd";
        for (const auto &line : read_suite(std::string(VEMO_DATA_DIR) + "/" + file)) {
            Position p;
            load(&p, line.second.fen.c_str());
            MoveList list;
            const int n = makemovelist(&p, list);
            for (int i = 0; i < n; i++) {
                // The moves written and read back are the replies to each first move, which brings
                // in both sides and many positions that the suite files do not list. If the first
                // move ends the game, there are no replies and the inner loop is skipped.
                domove(list[i], &p);
                MoveList replies;
                const int r = makemovelist(&p, replies);
                for (int j = 0; j < r; j++) {
                    char text[SAN_TEXT];
                    const int len = san_write(&p, replies[j], text);
                    // The returned length leaves out the terminator, so it must stay below
                    // SAN_TEXT for the text to fit its buffer.
                    ASSERT_EQ(len, (int)strlen(text));
                    ASSERT_LT(len, SAN_TEXT);
                    int candidates[SAN_CANDIDATES], count = 0;
                    // Equality with j also proves the text unambiguous: if a second reply fitted
                    // it, the reader would return -2.
                    ASSERT_EQ(read_move_text(text, &p, candidates, &count), j)
                        << line.second.fen << " after move " << i << ": " << text;
                    checked++;
                }
                // Has to follow the whole reply loop and precede the next first move, since `list`
                // is valid only for the position it was generated from.
                undomove(&p);
            }
        }
    }
    // Without this floor, suites that yielded no positions would let the test pass with nothing
    // compared.
    EXPECT_GT(checked, 20000);
}

}  // namespace
