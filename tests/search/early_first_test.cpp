// tests/search/early_first_test.cpp: a node not in check searches a capture
// or a killer before its full list exists only when it is the move the full
// rated list would search first, and the same for the second move. Checked at every node of shallow walks over
// both suites and some boards made for the traps (pins, en passant,
// promotions, Chess960 castling), with killers of every kind: none, the
// node's own quiet moves and captures, and moves of other positions.
#include <gtest/gtest.h>
#include <string.h>
#include <map>
#include <string>
#include "support/support.h"
#include "search/search.h"

namespace {

const int D = 5;  // the node's depth: killers at 5 and at 3

struct Tally {
    long nodes = 0, early = 0, killer_first = 0, second = 0, quiet_top = 0;
    int failures = 0;
};

bool same_move(const Move &a, const Move &b)
{
    return a.from == b.from && a.to == b.to && a.kind == b.kind && a.captured == b.captured;
}

// Made by makepseudocaptures: captures, en passant and queen promotions.
bool capture_kind(const Move &m)
{
    return m.captured != 0 || m.kind == KIND_EN_PASSANT || m.kind == KIND_WHITE_QUEEN || m.kind == KIND_BLACK_QUEEN;
}
bool promotion(const Move &m) { return m.kind >= KIND_WHITE_QUEEN; }

unsigned next_random(unsigned *r)
{
    *r = *r * 1103515245u + 12345u;
    return *r >> 8;
}

// The eight killers a node at depth D rates by, chosen by `setup` from the
// node's own moves (`own`, quiet ones and captures) and from another
// position's (`other`).
void set_killers(int setup, const Move *own, int n, const Move *other, int others, unsigned *r)
{
    memset(killer, 0, sizeof killer);
    memset(killer2, 0, sizeof killer2);
    memset(mate_killer1, 0, sizeof mate_killer1);
    memset(mate_killer2, 0, sizeof mate_killer2);
    if (setup == 0) return;
    Move *slots[8] = {&killer[D],     &killer2[D],     &mate_killer1[D],     &mate_killer2[D],
                      &killer[D - 2], &killer2[D - 2], &mate_killer1[D - 2], &mate_killer2[D - 2]};
    Move quiet[256];
    int quiets = 0;
    for (int i = 0; i < n; i++)
        if (!capture_kind(own[i])) quiet[quiets++] = own[i];
    for (int i = 0; i < 8; i++) {
        const unsigned pick = next_random(r);
        if (setup == 1 && i >= 2 && i != 4 && i != 5) continue;  // plain killers only
        if (setup == 3) {
            if (others > 0) *slots[i] = other[pick % others];
        } else if (quiets > 0 && pick % 4 != 0) {
            *slots[i] = quiet[pick / 4 % quiets];
        } else if (n > 0) {
            *slots[i] = own[pick / 4 % n];
        }
    }
}

// every_square: also ask quiet_is_legal about every pair of squares of the mover's pieces
void check_node(Position *p, const Move *other, int others, bool every_square, Tally *t, unsigned *r)
{
    if (imschach(p)) return;
    Move full[256], early[256], pseudo[256];
    const int n = makemovelist(p, full);
    // every ordinary quiet move of the mover's pieces, and nothing else, is legal
    for (int from = 21; from <= 98 && every_square; from++) {
        if (p->squares[from] * p->color <= 0 || p->squares[from] * p->color > 6) continue;
        for (int to = 0; to < 120; to++) {
            bool listed = false;
            for (int j = 0; j < n; j++)
                listed |= full[j].from == from && full[j].to == to && full[j].kind == 0 && full[j].captured == 0;
            if (quiet_is_legal(p, from, to) != (listed ? 1 : 0)) {
                ADD_FAILURE() << "quiet " << from << "-" << to << " listed " << listed;
                t->failures++;
            }
        }
    }
    // legality of the captures: exactly the generator's
    const int pseudos = makepseudocaptures(p, pseudo);
    for (int i = 0; i < pseudos; i++) {
        if (promotion(pseudo[i])) continue;
        bool listed = false;
        for (int j = 0; j < n; j++) listed |= same_move(pseudo[i], full[j]);
        if (capture_is_legal(p, &pseudo[i]) != (listed ? 1 : 0)) {
            ADD_FAILURE() << "capture " << pseudo[i].from << "-" << pseudo[i].to << " legal " << listed;
            t->failures++;
        }
    }
    for (int setup = 0; setup < 4; setup++) {
        set_killers(setup, full, n, other, others, r);
        t->nodes++;
        KillerSquares k;
        killer_squares(D, &k);
        EarlyMoves e;
        const int at = early_first_move(p, early, &k, &e);
        rate_moves_by(p, full, n, &k);
        // every quiet move: the bound must admit its rating
        bool promotes = false;
        for (int i = 0; i < n; i++) {
            promotes |= promotion(full[i]);
            if (!capture_kind(full[i]) && !promotion(full[i]) && !quiet_may_reach(p, &k, full[i].value)) {
                ADD_FAILURE() << "quiet " << full[i].from << "-" << full[i].to << " kind " << full[i].kind
                              << " rated " << full[i].value << " is above the bound, killer setup " << setup;
                t->failures++;
            }
        }
        const int top = n > 1 ? top_unshared(full, n) : 0;
        // the nodes where the top capture is not the first: a quiet move is
        t->quiet_top += n > 1 && top >= 0 && !capture_kind(full[top]) && pseudos > 0;
        if (at < 0) continue;
        t->early++;
        t->killer_first += !capture_kind(early[at]);
        if (promotes) {
            ADD_FAILURE() << "a node with a promotion took a capture first";
            t->failures++;
        }
        if (n == 0 || top < 0 || !same_move(full[top], early[at]) || full[top].value != early[at].value) {
            ADD_FAILURE() << "early first " << early[at].from << "-" << early[at].to << " rated "
                          << early[at].value << ", the full list's first "
                          << (n == 0 || top < 0 ? std::string("shared or none")
                                                : std::to_string(full[top].from) + "-" + std::to_string(full[top].to) +
                                                      " rated " + std::to_string(full[top].value))
                          << ", killer setup " << setup;
            t->failures++;
            continue;
        }
        // the second, as the node takes it after a first move that did not cut off
        const int at2 = early_next_move(p, early, &k, &e, early[at].value);
        const int second = n > 1 ? next_unshared(full, n, full[top].value) : -1;
        if (at2 < 0) continue;
        t->second++;
        if (second < 0 || !same_move(full[second], early[at2]) || full[second].value != early[at2].value) {
            ADD_FAILURE() << "early second " << early[at2].from << "-" << early[at2].to << " rated "
                          << early[at2].value << ", the full list's "
                          << (second < 0 ? std::string("shared or none")
                                         : std::to_string(full[second].from) + "-" + std::to_string(full[second].to) +
                                               " rated " + std::to_string(full[second].value))
                          << ", killer setup " << setup;
            t->failures++;
        }
    }
}

void walk(Position *p, int depth, Move *other, int *others, Tally *t, unsigned *r)
{
    check_node(p, other, *others, depth > 0, t, r);
    if (depth == 0 || t->failures > 5) return;
    Move list[256];
    const int n = makemovelist(p, list);
    for (int i = 0; i < n; i++) {
        domove(list[i], p);
        walk(p, depth - 1, other, others, t, r);
        undomove(p);
    }
    // this node's moves are the next nodes' foreign killers
    memcpy(other, list, sizeof(Move) * n);
    *others = n;
}

void walk_from(const std::string &fen, int chess960, int depth, Tally *t, unsigned *r)
{
    SCOPED_TRACE(fen);
    static Position pos;
    static Move other[256];
    static int others = 0;
    UCI_Chess960 = chess960;
    load(&pos, fen.c_str());
    walk(&pos, depth, other, &others, t, r);
    UCI_Chess960 = 0;
}

TEST(EarlyFirstMove, IsTheFullListsFirstMoveOnTheSuites)
{
    engine_setup();
    Tally t;
    unsigned r = 7;
    for (const char *file : {"standard.epd", "chess960.epd"}) {
        const std::map<int, SuiteLine> suite = read_suite(std::string(VEMO_DATA_DIR) + "/" + file);
        ASSERT_FALSE(suite.empty());
        for (const auto &entry : suite) walk_from(entry.second.fen, file[0] == 'c', 2, &t, &r);
    }
    // the walks must take the early path often, with killers among its moves,
    // and often meet a quiet move that a killer lifts above every capture
    EXPECT_GT(t.nodes, 100000);
    EXPECT_GT(t.early, t.nodes / 5);
    EXPECT_GT(t.killer_first, t.nodes / 20);
    EXPECT_GT(t.second, t.nodes / 10);
    EXPECT_GT(t.quiet_top, t.nodes / 20);
}

TEST(EarlyFirstMove, IsTheFullListsFirstMoveOnTheTraps)
{
    engine_setup();
    struct Case {
        const char *fen;
        int chess960;
        const char *why;
    };
    const Case cases[] = {
        {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", 0, "en passant would bare the king along the rank"},
        {"4k3/5b2/8/3pP3/8/8/K7/8 w - d6 0 1", 0, "the taken pawn's square opens a diagonal"},
        {"4k3/8/8/8/4r3/8/4R3/4K3 w - - 0 1", 0, "a pinned rook takes its pinner"},
        {"4k3/8/8/1b6/8/3N4/4K3/8 w - - 0 1", 0, "a pinned knight has no capture"},
        {"4k3/8/8/8/8/3p4/3pK3/8 w - - 0 1", 0, "the king takes only the pawn not defended"},
        {"4k3/8/8/8/8/2b5/3P4/4K3 w - - 0 1", 0, "a pinned pawn takes its pinner"},
        {"r3k2r/1P4P1/8/8/8/8/6p1/R3K2R w KQkq - 0 1", 0, "promotions and castling both ways"},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", 0, "a promotion that captures"},
        {"rk2r3/pppbnppp/3p4/8/8/3P4/PPPBNPPP/RK2R3 w KQkq - 0 1", 1, "Chess960 castling"},
        {"1k6/8/8/3q1q2/4P3/8/8/4K3 w - - 0 1", 0, "two captures that tie"},
    };
    Tally t;
    unsigned r = 11;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        walk_from(c.fen, c.chess960, 3, &t, &r);
    }
    EXPECT_GT(t.early, 1000);
}

}  // namespace
