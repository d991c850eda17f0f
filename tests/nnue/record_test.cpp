// tests/nnue/record_test.cpp: the training record keeps what the net reads.
// At every node of a shallow walk from the suites, the inputs read back from
// the record are the position's own, in both views, and the record's FEN is
// the same board and side.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "nnue/nnue.h"
#include "support/support.h"

static std::vector<int> sorted(const int *f, int n)
{
    std::vector<int> v(f, f + n);
    std::sort(v.begin(), v.end());
    return v;
}

static void check_node(Position *p, int *failures)
{
    TrainingRecord r;
    record_pack(p, -123, RESULT_DRAW, 17, &r);
    for (int view = 0; view <= 1; view++) {
        int a[32], b[32];
        const int na = position_features(p, view, a), nb = record_features(&r, view, b);
        if (na != nb || !std::equal(a, a + na, b)) {
            ADD_FAILURE() << "view " << view << " differs";
            ++*failures;
        }
        for (int i = 0; i < na; i++) ASSERT_TRUE(a[i] >= 0 && a[i] < NET_INPUTS);
    }
    char fen[96];
    static Position back;
    load(&back, record_fen(&r, fen));
    for (int s = 21; s <= 98; s++)
        if (back.squares[s] != p->squares[s]) {
            ADD_FAILURE() << "square " << s << " in " << fen;
            ++*failures;
            break;
        }
    EXPECT_EQ(back.color, p->color) << fen;
    EXPECT_EQ(r.score, -123);
    EXPECT_EQ(r.black, p->color == -1);
}

static void walk(Position *p, int depth, int *failures)
{
    check_node(p, failures);
    if (depth == 0 || *failures) return;
    Move list[256];
    const int n = makemovelist(p, list);
    for (int i = 0; i < n; i++) {
        domove(list[i], p);
        walk(p, depth - 1, failures);
        undomove(p);
    }
}

TEST(Record, InputsAndBoardSurviveTheRecord)
{
    engine_setup();
    std::map<int, SuiteLine> suite = read_suite(std::string(VEMO_DATA_DIR) + "/standard.epd");
    ASSERT_FALSE(suite.empty());
    static Position pos;
    int failures = 0;
    for (const auto &entry : suite) {
        SCOPED_TRACE(entry.second.fen);
        load(&pos, entry.second.fen.c_str());
        walk(&pos, 2, &failures);
        if (failures) break;
    }
}

// Both sides see a symmetric position alike: the start position's inputs are
// the same set in either view, and White's king on e1 is own king on e1.
TEST(Record, ViewsMirrorEachOther)
{
    engine_setup();
    static Position pos;
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    int w[32], b[32];
    const int nw = position_features(&pos, 1, w), nb = position_features(&pos, 0, b);
    ASSERT_EQ(nw, 32);
    EXPECT_EQ(sorted(w, nw), sorted(b, nb));
    EXPECT_NE(std::find(w, w + nw, 5 * 64 + 60), w + nw);
    // a lone white pawn on e4 is White's own pawn on e4 and Black's enemy pawn on e5
    load(&pos, "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
    const int n = position_features(&pos, 0, b);
    EXPECT_NE(std::find(b, b + n, 384 + 0 * 64 + (36 ^ 56)), b + n);
}
