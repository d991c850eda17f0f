// tests/search/draw_test.cpp: the fifty-move rule and repetitions, on a
// hand-filled undo stack and on real moves; the search's filtered test against
// the plain scan.
#include <gtest/gtest.h>
#include <string.h>
#include <random>
#include <string>
#include <vector>
#include "console/console.h"
#include "io/io.h"
#include "search/search.h"
#include "support/support.h"
#include "uci/uci.h"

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

// ---- the search's filtered test against the plain scan ----------------------------------

namespace {

// The filter's promise from scratch: once a move is on the stack, it counts
// exactly the keys of entries 0..stack_ply - 1.
::testing::AssertionResult filter_counts_stack(const Position &p)
{
    if (p.stack_ply < 1) return ::testing::AssertionSuccess();
    std::vector<int> count(KEY_FILTER_SIZE, 0);
    for (int j = 0; j < p.stack_ply; j++) count[movestack[j].hash_key % KEY_FILTER_SIZE]++;
    for (int b = 0; b < KEY_FILTER_SIZE; b++)
        if (count[b] != key_filter[b])
            return ::testing::AssertionFailure() << "bucket " << b << " holds " << key_filter[b] << ", the stack "
                                                 << count[b] << " (stack_ply " << p.stack_ply << ")";
    return ::testing::AssertionSuccess();
}

// Both tests at every search ply that widens the window over this stack; the
// number of draws seen.
int same_answers(const Position &p, const std::string &where)
{
    const int saved = ply;
    int draws = 0;
    for (int q = 0; q <= p.stack_ply + 1 && q <= 12; q++) {
        ply = q;
        const int plain = draw_by_scan(&p);
        EXPECT_EQ(draw_at_node(&p), plain) << where << ", ply " << q;
        draws += plain;
    }
    ply = saved;
    return draws;
}

// A legal move of p: with the given chance the one that takes back the
// same side's last move (a knight or king going back), else any.
bool pick_move(Position *p, std::mt19937 &rng, int back_percent, Move *out)
{
    MoveList list;
    const int n = makemovelist(p, list);
    if (n == 0) return false;
    if (p->stack_ply >= 2 && (int)(rng() % 100) < back_percent) {
        const StackEntry &e = movestack[p->stack_ply - 1];
        for (int i = 0; i < n; i++)
            if (list[i].kind == 0 && list[i].from == e.to && list[i].to == e.from) {
                *out = list[i];
                return true;
            }
    }
    *out = list[rng() % n];
    return true;
}

}  // namespace

// Random games where pieces go back and forth: made, taken back, reloaded,
// probed on a copy that shares the stack, and searched a few plies deep.
TEST(DrawFilter, AnswersAsThePlainScanOverRandomGames)
{
    static const char *const fens[] = {
        "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1",     "1n2k1n1/8/8/8/8/8/8/1N2K1N1 w - - 0 1",
        "r3k3/8/8/8/8/8/8/4K2R b - - 30 60",     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "4k3/3pp3/8/8/8/8/3PP3/4K3 w - - 95 80",
    };
    engine_setup();
    std::mt19937 rng(12345);
    static Position p;
    load(&p, fens[0]);
    ply = 0;
    int draws = 0, steps = 0;
    for (int step = 0; step < 6000; step++) {
        const int action = (int)(rng() % 100);
        Move m;
        if (action < 4 || p.stack_ply > 300) {
            load(&p, fens[rng() % 5]);
            ply = 0;
        } else if (action < 22) {
            if (p.stack_ply > 0) undomove(&p);
        } else if (action < 30) {
            // a probe on a copy, as the move texts make one: entry 0 is put back
            if (!pick_move(&p, rng, 50, &m)) continue;
            Position copy = p;
            const uint64_t entry0 = movestack[0].hash_key;
            domove(m, &copy);
            draws += same_answers(copy, "on a copy");
            ASSERT_TRUE(filter_counts_stack(copy));
            undomove(&copy);
            movestack[0].hash_key = entry0;
        } else if (action < 38) {
            // a search's excursion: a few plies out and back
            const int depth = 1 + (int)(rng() % 6);
            int made = 0;
            while (made < depth && pick_move(&p, rng, 70, &m)) {
                domove(m, &p);
                made++;
                draws += same_answers(p, "in an excursion");
                ASSERT_TRUE(filter_counts_stack(p));
            }
            while (made-- > 0) undomove(&p);
        } else {
            if (!pick_move(&p, rng, 60, &m)) {
                load(&p, fens[rng() % 5]);
                ply = 0;
            } else {
                domove(m, &p);
            }
        }
        ASSERT_TRUE(filter_counts_stack(p)) << "step " << step;
        draws += same_answers(p, "step " + std::to_string(step));
        steps++;
    }
    // the walk must have met repetitions often, or it tested only the easy answer
    EXPECT_GT(draws, 1000);
    ply = 0;
}

// The front ends change the position through make, unmake and loading; after
// each of these scripts the filter counts the stack of the position left.
TEST(DrawFilter, CountsTheStackAfterConsoleAndUciPositionChanges)
{
    engine_setup();
    const std::vector<std::string> uci_scripts = {
        "position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1\ngo depth 3\n",
        "position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6\n"
        "position fen 4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1 moves b1c3 e8d8 c3b1 d8e8 b1c3\ngo depth 4\n",
        "position startpos moves e2e4 e7e5 g1f3 b8c6 f3g1 c6b8 g1f3\nucinewgame\nposition startpos moves b1c3 b8c6 c3b1 c6b8\n",
        "position startpos moves g1f3 g8f6 f3g1 f6g8\nposition fen 8/8/8/8/8/8/8/8 w - - 0 1\n",
        "position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 e2e5 g8f6\ngo depth 2\n",
    };
    int draws = 0;
    for (const std::string &script : uci_scripts) {
        SCOPED_TRACE(script);
        quit_pending = 0;  // the last script's end of input was a quit
        input_from_memory(script.data(), script.size());
        stdout_of([] { uci(); });  // "go" plays its move on the UCI position
        EXPECT_GE(p2.stack_ply, 1);
        EXPECT_TRUE(filter_counts_stack(p2));
        draws += same_answers(p2, "UCI");
    }
    EXPECT_GT(draws, 0);
    UCI_mode = 0;

    static Position pos;
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const std::vector<std::string> console_scripts = {
        "sd 2\ng1f3\n",
        "undo\nundo\nb1c3\n",
        "setboard 4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1\nsd 3\nb1c3\nundo\n",
        "new\nsd 2\ne2e4\nundo\ng1f3\n",
    };
    for (const std::string &script : console_scripts) {
        SCOPED_TRACE(script);
        quit_pending = 0;  // the last script's end of input was a quit
        input_from_memory(script.data(), script.size());
        stdout_of([] { console_loop(&pos); });
        EXPECT_TRUE(filter_counts_stack(pos));
        same_answers(pos, "console");
    }
    input_silent();
    quit_pending = 0;
    CONSOLE = 0;
    ply = 0;
}
