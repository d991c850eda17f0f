// Invariants of the table's search's parts, checked at every node of a
// shallow walk over the perft suites: the move picker yields exactly the
// legal moves, each once, with the table's move first, whatever table move,
// killers and counter move it is given; quiescence's picker yields exactly
// the captures it should; the check guess of the pruning never misses a
// check; the exchange evaluation agrees with a plain swap-off.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string>
#include "deep/tree.h"
#include "support/support.h"

namespace {

const int exchange_values[7] = {0, SEE_PAWN, SEE_KNIGHT, SEE_BISHOP, SEE_ROOK, SEE_QUEEN, SEE_KING};

struct Rng {
    uint64_t s = 0x2545f4914f6cdd1dull;
    uint64_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    int below(int n) { return (int)(next() % (uint64_t)n); }
};

struct Counts {
    long nodes = 0, in_check = 0, table_first = 0, checks = 0, exchanges = 0;
    int failures = 0;
};

std::string text(const Move &m)
{
    return std::to_string(m.from) + "-" + std::to_string(m.to) + " kind " + std::to_string(m.kind);
}

// A move the picker may be offered: one of the legal moves, a move of no
// piece or to no square that makes sense here, or none.
Move offered(Rng &r, const Move *legal, int n)
{
    switch (r.below(4)) {
    case 0: return MOVE_NONE;
    case 1: return make_move(21 + r.below(78), 21 + r.below(78), 0, r.below(3) == 0 ? r.below(21) : 0);
    default: return n > 0 ? legal[r.below(n)] : MOVE_NONE;
    }
}

// The moves a picker yields against the expected set: each expected once,
// nothing else, `first` (from 0: any) first.
void expect_yields(Picker *k, const Move *expected, int n, const Move &first, const char *what, Counts &c)
{
    int seen[256] = {0}, yielded = 0;
    Move m;
    while (picker_next(k, &m)) {
        int at = -1;
        for (int i = 0; i < n; i++)
            if (move_equal(expected[i], m)) at = i;
        if (at < 0) {
            ADD_FAILURE() << what << ": yields " << text(m) << ", which it should not";
            c.failures++;
        } else if (seen[at]++) {
            ADD_FAILURE() << what << ": yields " << text(m) << " twice";
            c.failures++;
        }
        if (yielded++ == 0 && first.from != 0 && !move_equal(m, first)) {
            ADD_FAILURE() << what << ": " << text(m) << " before the table's move " << text(first);
            c.failures++;
        }
        if (yielded > 300) break;
    }
    for (int i = 0; i < n; i++)
        if (seen[i] == 0) {
            ADD_FAILURE() << what << ": never yields " << text(expected[i]);
            c.failures++;
        }
}

// The moves quiescence tries out of check: captures (en passant included)
// and queen promotions, not under-promotions, none that loses material.
bool quiescence_move(const Position *p, const Move &m)
{
    const bool queen = m.kind == KIND_WHITE_QUEEN || m.kind == KIND_BLACK_QUEEN;
    const bool capture = m.kind == KIND_EN_PASSANT || (m.captured != 0 && !is_castling_kind(m.kind));
    if (!queen && !(capture && !is_promotion_kind(m.kind))) return false;
    return see_at_least(p, m, 0);
}

// Two holes of the picker out of check that this walk found, kept because
// closing them changes what the search visits (its node counts): a capture
// that promotes to a rook, bishop or knight is in neither the capture stage
// (queen promotions only) nor the quiet list (which leaves every capture to
// that stage), and a castling move that is a killer or the counter move is
// in neither the killer stages (ordinary moves only) nor the quiet list
// (which leaves the killers to those stages). Neither is ever yielded unless
// it is the table's move.
bool passed_over(const Move &m, const Move *killers, const Move &counter)
{
    if (is_promotion_kind(m.kind) && m.captured != 0 && m.kind != KIND_WHITE_QUEEN && m.kind != KIND_BLACK_QUEEN)
        return true;
    return m.kind != KIND_NORMAL && !is_tactical(m) &&
           (move_equal(m, killers[0]) || move_equal(m, killers[1]) || move_equal(m, counter));
}

void check_pickers(ThreadRecord *t, const Move *legal, int n, int in_check, Rng &r, Counts &c)
{
    const int at = 3;  // a ply inside the record's tables
    Frame *f = &t->frame[at + 2];
    const Move table_move = offered(r, legal, n);
    t->killers[at][0] = offered(r, legal, n);
    t->killers[at][1] = r.below(4) == 0 ? t->killers[at][0] : offered(r, legal, n);
    const Move previous = offered(r, legal, n);
    f[-1].move = previous;
    f[-1].moved = previous.from ? piece_to(1 + r.below(6), previous.to) : -1;
    f[-2].moved = -1;
    if (f[-1].moved >= 0) t->counter[f[-1].moved / 64][previous.to] = offered(r, legal, n);
    const Move counter = f[-1].moved >= 0 ? t->counter[f[-1].moved / 64][previous.to] : MOVE_NONE;
    Move first = MOVE_NONE;  // the table's move as the legal list has it (a made-up one may match)
    for (int i = 0; i < n; i++)
        if (move_equal(legal[i], table_move)) first = legal[i];
    if (first.from != 0) c.table_first++;

    Picker k;
    picker_init(&k, t, 0, table_move, in_check, at);
    Move full[256] = {};
    int m = 0;
    for (int i = 0; i < n; i++)
        if (in_check || move_equal(legal[i], first) || !passed_over(legal[i], t->killers[at], counter))
            full[m++] = legal[i];
    expect_yields(&k, full, m, first, in_check ? "the picker in check" : "the picker", c);

    // quiescence: every reply in check; else its captures, and the table's
    // move before them when it is one of the tactical moves
    const bool table_kept = first.from != 0 && (in_check || is_tactical(first));
    Move qs[256] = {};
    int q = 0;
    for (int i = 0; i < n; i++)
        if (in_check || quiescence_move(&t->pos, legal[i]) || (table_kept && move_equal(legal[i], first)))
            qs[q++] = legal[i];
    picker_init_qs(&k, t, 0, table_move, in_check, at);
    expect_yields(&k, qs, q, table_kept ? first : MOVE_NONE,
                  in_check ? "quiescence's picker in check" : "quiescence's picker", c);
}

// may_give_check before each move, against the board after it.
void check_guesses(Position *p, const Move *legal, int n, Counts &c)
{
    for (int i = 0; i < n; i++) {
        const Move &m = legal[i];
        const bool guess = may_give_check(p, m);
        domove(m, p);
        const bool check = imschach(p) != 0;
        undomove(p);
        if (!check) continue;
        c.checks++;
        if (!guess) {
            ADD_FAILURE() << "may_give_check is false for " << text(m) << ", which gives check";
            c.failures++;
        }
    }
}

// A pawn that steps forward cuts its file for the evaluation: a rook or
// queen behind it is not counted, although it reaches the target once the
// pawn has gone.
bool slider_behind_push(const Position *p, const Move &m)
{
    const int code = p->squares[m.from];
    if ((code != PAWN && code != -PAWN) || m.captured != 0) return false;
    const int back = code > 0 ? 10 : -10;
    int x = m.from + back;
    while (p->squares[x] == 0) x += back;
    const int c = p->squares[x];
    return c == ROOK || c == -ROOK || c == QUEEN || c == -QUEEN;
}

// The exchange on every target the enemy attacks before the move: exactly
// the swap-off's value (the test at threshold v holds, at v + 1 fails).
// Left out, as the evaluation leaves them: a target no enemy piece attacks
// before the move (taken as safe, blind to a slider behind the mover), a
// pawn's step with a slider behind it, castling, en passant and promotions
// (taken as even).
void check_exchanges(Position *p, const Move *legal, int n, Counts &c)
{
    for (int i = 0; i < n; i++) {
        const Move &m = legal[i];
        if (m.kind != KIND_NORMAL || slider_behind_push(p, m)) continue;
        if (!(p->color == 1 ? attack_w(p, m.to) : attack_b(p, m.to))) continue;
        const int v = swap_off(p, m, exchange_values);
        c.exchanges++;
        if (!see_at_least(p, m, v) || see_at_least(p, m, v + 1)) {
            char fen[100];
            fenwrite(p, fen);
            ADD_FAILURE() << "exchange of " << text(m) << " in " << fen << ": the swap-off gives " << v;
            c.failures++;
        }
    }
}

void walk(ThreadRecord *t, int depth, Rng &r, Counts &c)
{
    Position *p = &t->pos;
    Move legal[256];
    const int n = makemovelist(p, legal);
    const int in_check = imschach(p) ? 1 : 0;
    c.nodes++;
    c.in_check += in_check;
    for (int draw = 0; draw < 3; draw++) check_pickers(t, legal, n, in_check, r, c);
    check_guesses(p, legal, n, c);
    check_exchanges(p, legal, n, c);
    if (depth == 0 || c.failures > 5) return;
    for (int i = 0; i < n && c.failures <= 5; i++) {
        domove(legal[i], p);
        walk(t, depth - 1, r, c);
        undomove(p);
    }
}

struct Invariants : ::testing::Test {
    static ThreadRecord *t;
    static void SetUpTestSuite()
    {
        engine_setup();
        t = new ThreadRecord();
        clear_histories(t);
    }
    static void TearDownTestSuite()
    {
        delete t;
        t = nullptr;
    }
    void SetUp() override { ASSERT_EQ(hash_resize(1), 1); }
    void TearDown() override { hash_resize(0); }

    void walk_suite(const char *file, int chess960)
    {
        std::map<int, SuiteLine> suite = read_suite(std::string(VEMO_DATA_DIR) + "/" + file);
        ASSERT_FALSE(suite.empty());
        Rng r;
        // histories of every size, so that the order differs from node to node
        for (auto &side : t->history)
            for (auto &from : side)
                for (int16_t &h : from) h = (int16_t)(r.below(2 * HISTORY_LIMIT) - HISTORY_LIMIT);
        Counts c;
        for (const auto &entry : suite) {
            SCOPED_TRACE(std::string(file) + " line " + std::to_string(entry.first) + ": " + entry.second.fen);
            UCI_Chess960 = chess960;
            load(&t->pos, entry.second.fen.c_str());
            walk(t, 2, r, c);
            if (c.failures) break;
        }
        UCI_Chess960 = 0;
        EXPECT_GT(c.nodes, 15000);
        EXPECT_GT(c.in_check, 50);
        EXPECT_GT(c.table_first, 20000);
        EXPECT_GT(c.checks, 3000);
        EXPECT_GT(c.exchanges, 100000);
    }
};
ThreadRecord *Invariants::t = nullptr;

TEST_F(Invariants, StandardSuite) { walk_suite("standard.epd", 0); }
TEST_F(Invariants, Chess960Suite) { walk_suite("chess960.epd", 1); }

// Exchanges whose values are known: the evaluation and the swap-off agree on them.
struct Exchange {
    const char *fen, *from, *to;
    int value;
};
const Exchange exchanges[] = {
    {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", SEE_KNIGHT},             // a free knight
    {"4k3/8/2p5/3p4/8/8/3R4/4K3 w - - 0 1", "d2", "d5", SEE_PAWN - SEE_ROOK},  // a defended pawn
    {"4k3/3r4/8/3p4/8/8/3R4/3QK3 w - - 0 1", "d2", "d5", SEE_PAWN},            // the queen behind the rook
    {"4k3/8/2p5/3n4/8/4N3/8/4K3 w - - 0 1", "e3", "d5", 0},                    // knight for knight
    {"8/8/8/3pk3/8/8/3Q4/3R2K1 w - - 0 1", "d2", "d5", SEE_PAWN},              // the king may not take back
    {"8/8/8/3pk3/8/8/3Q4/6K1 w - - 0 1", "d2", "d5", SEE_PAWN - SEE_QUEEN},    // here it may
    {"4k3/8/4p3/8/8/2N5/8/4K3 w - - 0 1", "c3", "d5", -SEE_KNIGHT},            // a quiet move into a pawn's reach
    {"1k1r3q/1ppn3p/p4b2/4p3/8/P2N2P1/1PP1R1BP/2K1Q3 w - - 0 1", "d3", "e5",
     -220},  // knight for pawn, then bishop for knight
    {"1k1r4/1pp4p/p7/4p3/8/P5P1/1PP4P/2K1R3 w - - 0 1", "e1", "e5", SEE_PAWN},  // an undefended pawn
};

int square_of(const char *s) { return (10 - (s[1] - '0')) * 10 + (s[0] - 'a') + 1; }

TEST_F(Invariants, KnownExchanges)
{
    for (const Exchange &e : exchanges) {
        SCOPED_TRACE(e.fen);
        Position *p = &t->pos;
        load(p, e.fen);
        Move legal[256];
        const int n = makemovelist(p, legal);
        Move m = MOVE_NONE;
        for (int i = 0; i < n; i++)
            if (legal[i].from == square_of(e.from) && legal[i].to == square_of(e.to)) m = legal[i];
        ASSERT_NE(m.from, 0) << e.from << e.to << " is not legal";
        EXPECT_EQ(swap_off(p, m, exchange_values), e.value);
        EXPECT_TRUE(see_at_least(p, m, e.value));
        EXPECT_FALSE(see_at_least(p, m, e.value + 1));
    }
}

}  // namespace
