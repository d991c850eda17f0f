// tests/search/draw_test.cpp: the fifty-move rule and repetitions, on a
// hand-filled undo stack and on real moves.
#include <gtest/gtest.h>
#include <string.h>
#include <vector>
#include "support/support.h"
#include "search/search.h"

// keys[k] becomes the key after k moves; the position's key is `now`.
static int draw_with(int fifty, int search_ply, const std::vector<uint64_t> &keys, uint64_t now)
{
    static Position p;
    memset(&p, 0, sizeof p);
    p.fifty = fifty;
    p.stack_ply = (int)keys.size() - 1;
    p.hash_key = now;
    for (size_t k = 0; k < keys.size(); k++) movestack[k].hash_key = keys[k];
    int saved = ply;
    ply = search_ply;
    int r = check_draw(&p);
    ply = saved;
    return r;
}

TEST(DrawTest, FiftyMoveRule)
{
    EXPECT_EQ(draw_with(101, 0, {1}, 9), 1);
    EXPECT_EQ(draw_with(100, 0, {1}, 9), 0);
    EXPECT_EQ(draw_with(100, 3, {1, 2, 3, 4, 5, 6, 7}, 9), 0);
}

TEST(DrawTest, Repetition)
{
    const uint64_t X = 0x1234;
    struct Case {
        int fifty, ply;
        std::vector<uint64_t> keys;
        int draw;
        const char *why;
    };
    const Case cases[] = {
        {4, 1, {X, 2, 3, 4, 5}, 1, "4 plies back, inside the fifty window"},
        {4, 0, {X, 2, 3, 4, 5}, 0, "fifty + ply = 4: too few plies to repeat"},
        {0, 5, {X, 2, 3, 4, 5}, 1, "the plies may all lie in the search"},
        {9, 0, {1, 2, X, 4, 5}, 0, "2 plies back is never compared"},
        {9, 0, {1, X, 3, 4, 5}, 0, "3 plies back (other side to move) is never compared"},
        {9, 0, {X, 2, 3, 4, 5, 6, 7}, 1, "6 plies back"},
        {5, 1, {X, 2, 3, 4, 5, 6, 7}, 0, "6 plies back needs fifty + ply above 6"},
        {9, 9, {X, 2, 3}, 0, "nothing before the loaded position"},
        {9, 9, {X, X, X, X}, 0, "fewer than 4 moves made"},
        {20, 0, {1, 2, 3, 4, 5, 6, 7, 8, X, 10, 11, 12, 13}, 1, "4 back in a longer game"},
        {20, 0, {X, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 1, "twelve back, at entry 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(draw_with(c.fifty, c.ply, c.keys, X), c.draw);
    }
}

TEST(DrawTest, KnightsOutAndBack)
{
    Position p;
    load(&p, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ply = 0;
    const int path[4][2] = {{97, 76}, {27, 46}, {76, 97}, {46, 27}};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(check_draw(&p), 0) << "before move " << k;
        Move list[256];
        int n = makemovelist(&p, list);
        int found = 0;
        for (int i = 0; i < n && !found; i++)
            if (list[i].from == path[k][0] && list[i].to == path[k][1]) {
                domove(list[i], &p);
                found = 1;
            }
        ASSERT_TRUE(found) << "move " << k;
    }
    EXPECT_EQ(p.fifty, 4);
    EXPECT_EQ(ply, 4);
    EXPECT_EQ(check_draw(&p), 1);
    // Seen from a root after these moves (ply 0), fifty + ply is only 4.
    ply = 0;
    EXPECT_EQ(check_draw(&p), 0);
    ply = 4;
    for (int k = 0; k < 4; k++) undomove(&p);
    EXPECT_EQ(ply, 0);
}
