// The history tables of the table's search: the gravity update stays in its
// bounds, a cut rewards its move and punishes the moves tried before it, in
// the side's table and in both continuation tables, and a capture's table
// likewise.
#include <gtest/gtest.h>
#include "deep/tree.h"
#include "support/support.h"

namespace {

struct Histories : ::testing::Test {
    static ThreadRecord *t;
    static void SetUpTestSuite()
    {
        engine_setup();
        t = new ThreadRecord();
    }
    static void TearDownTestSuite()
    {
        delete t;
        t = nullptr;
    }
    void SetUp() override { clear_histories(t); }

    // The legal move from -> to of the position loaded.
    Move move(int from, int to)
    {
        Move list[256];
        const int n = makemovelist(&t->pos, list);
        for (int i = 0; i < n; i++)
            if (list[i].from == from && list[i].to == to) return list[i];
        ADD_FAILURE() << from << "-" << to << " is not legal";
        return MOVE_NONE;
    }
    int16_t &quiet(const Move &m) { return t->history[t->pos.color == 1][sq64(m.from)][sq64(m.to)]; }
};
ThreadRecord *Histories::t = nullptr;

TEST_F(Histories, GravityKeepsEveryEntryInBounds)
{
    const int bonuses[] = {-100000, -HISTORY_LIMIT, -1600, -1, 0, 1, 170, 1600, HISTORY_LIMIT, 100000};
    for (int start = -HISTORY_LIMIT; start <= HISTORY_LIMIT; start += HISTORY_LIMIT / 4)
        for (int b : bonuses) {
            int16_t h = (int16_t)start;
            int before = h;
            for (int i = 0; i < 200; i++) {
                history_add(&h, b);
                ASSERT_LE(h, HISTORY_LIMIT) << start << " " << b;
                ASSERT_GE(h, -HISTORY_LIMIT) << start << " " << b;
                // each step moves toward the bonus's side, never past the bound
                if (b > 0) {
                    EXPECT_GE(h, before);
                }
                if (b < 0) {
                    EXPECT_LE(h, before);
                }
                before = h;
            }
        }
    // the bonus grows with the depth up to its cap
    EXPECT_EQ(history_bonus(0), 0);
    for (int d = 1; d < 64; d++) EXPECT_GE(history_bonus(d), history_bonus(d - 1));
    EXPECT_EQ(history_bonus(63), HISTORY_BONUS_CAP);
}

TEST_F(Histories, CutRewardsItsMoveAndPunishesTheOnesBefore)
{
    load(&t->pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const Move best = move(85, 65), a3 = move(81, 71), nf3 = move(97, 76);  // e2e4; a2a3 and Ng1-f3 tried before
    Frame *f = &t->frame[4];
    f[-1].moved = piece_to(-2, 66);  // the moves before: a knight to f4, a pawn to d5
    f[-1].move = make_move(75, 66, 0, 0);
    f[-2].moved = piece_to(1, 54);
    const Move quiets[3] = {a3, nf3, best};  // the best move among them counts once
    const int codes[3] = {PAWN, KNIGHT, PAWN};
    const int depth = 5, bonus = history_bonus(depth);
    update_quiet_histories(t, f, best, PAWN, quiets, codes, 3, depth);
    EXPECT_EQ(quiet(best), bonus);
    EXPECT_EQ(quiet(a3), -bonus);
    EXPECT_EQ(quiet(nf3), -bonus);
    for (int back = 1; back <= 2; back++) {
        EXPECT_EQ(t->continuation[f[-back].moved][piece_to(PAWN, best.to)], bonus);
        EXPECT_EQ(t->continuation[f[-back].moved][piece_to(KNIGHT, nf3.to)], -bonus);
    }
    // what the picker reads: twice the side's entry and both continuations
    EXPECT_EQ(quiet_score(t, f, best, PAWN), 4 * bonus);
    EXPECT_EQ(quiet_score(t, f, nf3, KNIGHT), -4 * bonus);
    // the other side's table is its own
    EXPECT_EQ(t->history[0][sq64(best.from)][sq64(best.to)], 0);
    // without moves before, only the side's table learns
    clear_histories(t);
    f[-1].moved = f[-2].moved = -1;
    update_quiet_histories(t, f, best, PAWN, quiets, codes, 2, depth);
    EXPECT_EQ(quiet(best), bonus);
    EXPECT_EQ(quiet_score(t, f, best, PAWN), 2 * bonus);
}

TEST_F(Histories, CapturesLearnByMoverTargetAndVictim)
{
    load(&t->pos, "4k3/8/8/3q1r2/4P3/8/8/4K3 w - - 0 1");
    const Move takes_queen = move(65, 54), takes_rook = move(65, 56);
    const Move captures[2] = {takes_rook, takes_queen};
    const int codes[2] = {PAWN, PAWN};
    const int bonus = history_bonus(4);
    update_capture_histories(t, takes_queen, PAWN, captures, codes, 2, 4);
    EXPECT_EQ(t->capture_history[PAWN + 6][sq64(54)][QUEEN], bonus);
    EXPECT_EQ(t->capture_history[PAWN + 6][sq64(56)][ROOK], -bonus);
    // a quiet move that cuts: the captures before it lose, nothing gains
    clear_histories(t);
    const Move push = move(65, 55);
    update_capture_histories(t, push, PAWN, captures, codes, 2, 4);
    EXPECT_EQ(t->capture_history[PAWN + 6][sq64(54)][QUEEN], -bonus);
    EXPECT_EQ(t->capture_history[PAWN + 6][sq64(56)][ROOK], -bonus);
    EXPECT_EQ(t->capture_history[PAWN + 6][sq64(55)][0], 0);
}

}  // namespace
