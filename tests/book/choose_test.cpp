// The choice of a book move: codes of special moves, the weights, what is never
// chosen, the seed, and Chess960.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>
#include "book_support.h"
#include "io/io.h"

namespace {

std::string text_of(const Move &m)
{
    char t[8];
    uci_move_text(m, t);
    return t;
}

// Castling is the king taking its rook; promotions carry knight 1 .. queen 4.
TEST(BookChoose, CodesOfCastlingAndPromotions)
{
    struct Case {
        const char *fen, *move;
        unsigned code;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 4 << 6 | 7},  // e1h1
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", 4 << 6 | 0},  // e1a1
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", 60 << 6 | 63},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", 60 << 6 | 56},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", 4 << 6 | 5},  // a king step is a plain move
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 4 << 12 | 49 << 6 | 57},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8r", 3 << 12 | 49 << 6 | 57},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8b", 2 << 12 | 49 << 6 | 57},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", 1 << 12 | 49 << 6 | 57},
        {"4k3/8/8/8/8/8/6p1/4K2R b - - 0 1", "g2h1n", 1 << 12 | 14 << 6 | 7},
        {"4k3/8/8/8/8/8/6p1/4K2R b - - 0 1", "g2h1q", 4 << 12 | 14 << 6 | 7},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 36 << 6 | 43},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Position p;
        load(&p, c.fen);
        int i = scan_input(c.move, &p);
        ASSERT_GE(i, 0);
        Move m = list2[i];
        EXPECT_EQ(book_move_code(m), c.code);
        Move back;
        ASSERT_EQ(book_find_move(&p, c.code | 0x8000, &back), 1);  // the top bit means nothing
        EXPECT_EQ(text_of(back), c.move);
        EXPECT_EQ(back.kind, m.kind);
    }
    // a code that names no legal move here: e1h1 without the right, a1a1
    Position p;
    load(&p, "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1");
    Move m;
    EXPECT_EQ(book_find_move(&p, 4 << 6 | 7, &m), 0);
    EXPECT_EQ(book_find_move(&p, 0, &m), 0);
}

struct BookChooseFixture : ::testing::Test {
    TempDir dir;
    // 1.e4 weight 1, 1.d4 weight 3, 1.c4 weight 0, an illegal e2e5 weight 50,
    // and a move of another position (1...e5) under a neighbouring key.
    BookChooseFixture()
        : dir({{"book.bin", book_bytes(sorted({{key_after({}), (uint16_t)code_of({}, "e2e4"), 1, 0},
                                               {key_after({}), (uint16_t)code_of({}, "d2d4"), 3, 0},
                                               {key_after({}), (uint16_t)code_of({}, "c2c4"), 0, 0},
                                               {key_after({}), (uint16_t)(12 << 6 | 36), 50, 0},
                                               {key_after({"e2e4"}), (uint16_t)code_of({"e2e4"}, "e7e5"), 9, 0}}))}})
    {}
    static std::vector<BookEntry> sorted(std::vector<BookEntry> v)
    {
        std::stable_sort(v.begin(), v.end(), [](const BookEntry &a, const BookEntry &b) { return a.key < b.key; });
        return v;
    }
    void SetUp() override
    {
        UCI_Chess960 = 0;
        ASSERT_EQ(book_open((dir.path + "/book.bin").c_str()), nullptr);
    }
    void TearDown() override
    {
        reset_book_globals();
        UCI_Chess960 = 0;
    }
    // `n` choices in the start position, as move texts in order
    std::vector<std::string> choices(int n)
    {
        std::vector<std::string> out;
        Position p;
        load(&p, start_fen);
        for (int i = 0; i < n; i++) {
            Move m;
            int weight = 0, total = 0;
            if (!book_choose(&p, &m, &weight, &total)) {
                out.push_back("none");
                continue;
            }
            EXPECT_EQ(total, 4);
            EXPECT_EQ(weight, text_of(m) == "e2e4" ? 1 : 3);
            out.push_back(text_of(m));
        }
        return out;
    }
};

TEST_F(BookChooseFixture, MovesAreDrawnByWeightAndNeverWithWeightZeroOrIllegal)
{
    std::map<std::string, int> count;
    for (const std::string &m : choices(4000)) count[m]++;
    EXPECT_EQ(count.size(), 2u);  // only e2e4 and d2d4
    EXPECT_NEAR(count["e2e4"], 1000, 120);
    EXPECT_NEAR(count["d2d4"], 3000, 120);
}

TEST_F(BookChooseFixture, TheSameSeedGivesTheSameChoices)
{
    book_seed(77);
    std::vector<std::string> a = choices(40);
    book_seed(77);
    EXPECT_EQ(choices(40), a);
    book_seed(78);
    EXPECT_NE(choices(40), a);
    reset_book_globals();  // the seed every process starts from
    ASSERT_EQ(book_open((dir.path + "/book.bin").c_str()), nullptr);
    std::vector<std::string> fresh = choices(40);
    reset_book_globals();
    ASSERT_EQ(book_open((dir.path + "/book.bin").c_str()), nullptr);
    EXPECT_EQ(choices(40), fresh);
}

TEST_F(BookChooseFixture, PositionsOutOfTheBookAndChess960AreNotAnswered)
{
    Position p;
    Move m;
    int w, t;
    load(&p, "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1");
    EXPECT_EQ(book_choose(&p, &m, &w, &t), 0);
    load(&p, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    ASSERT_EQ(book_choose(&p, &m, &w, &t), 1);
    EXPECT_EQ(text_of(m), "e7e5");
    UCI_Chess960 = 1;
    load(&p, start_fen);
    EXPECT_EQ(book_choose(&p, &m, &w, &t), 0);
}

// A key may have any number of entries: the weight rule holds over all of
// them, not over the first few hundred. Here the only playable moves stand
// after 600 entries of weight 0 (and 300 that name no legal move).
TEST(BookChoose, EveryEntryOfAKeyCounts)
{
    std::vector<BookEntry> entries;
    const uint64_t key = key_after({});
    for (int i = 0; i < 600; i++) entries.push_back({key, (uint16_t)code_of({}, i % 2 ? "e2e4" : "d2d4"), 0, 0});
    for (int i = 0; i < 300; i++) entries.push_back({key, (uint16_t)(12 << 6 | 36), 7, 0});  // e2e5
    entries.push_back({key, (uint16_t)code_of({}, "g1f3"), 1, 0});
    entries.push_back({key, (uint16_t)code_of({}, "c2c4"), 3, 0});
    TempDir dir({{"book.bin", book_bytes(entries)}});
    ASSERT_EQ(book_open((dir.path + "/book.bin").c_str()), nullptr);
    Position p;
    load(&p, start_fen);
    std::map<std::string, int> count;
    for (int i = 0; i < 4000; i++) {
        Move m;
        int weight = 0, total = 0;
        ASSERT_EQ(book_choose(&p, &m, &weight, &total), 1);
        EXPECT_EQ(total, 4);
        count[text_of(m)]++;
    }
    EXPECT_EQ(count.size(), 2u);
    EXPECT_NEAR(count["g1f3"], 1000, 120);
    EXPECT_NEAR(count["c2c4"], 3000, 120);
    reset_book_globals();
}

}  // namespace
