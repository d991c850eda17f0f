// deep/level.cpp: weaker levels for people to play (UCI_LimitStrength): a
// level searches fewer nodes and plays one of its best few root moves, the
// closer to the best the likelier, never one far below it.
#include <math.h>
#include "deep/tree.h"

int deep_level_elo = 0;

static uint64_t level_state = 0x9e3779b97f4a7c15ull;

void level_seed(uint64_t seed) { level_state = seed ? seed : 0x9e3779b97f4a7c15ull; }

static uint64_t level_draw()
{
    level_state ^= level_state << 13;
    level_state ^= level_state >> 7;
    level_state ^= level_state << 17;
    return level_state;
}

// The net at a level's nodes plays far stronger than the level was measured.
bool level_uses_net() { return net_active && deep_level_elo == 0; }

uint64_t level_nodes(int elo)
{
    const double n = LEVEL_ANCHOR_NODES * pow(2.0, (double)(elo - LEVEL_ANCHOR_ELO) / LEVEL_ELO_PER_HALVING);
    return n < LEVEL_MIN_NODES ? (uint64_t)LEVEL_MIN_NODES : (uint64_t)n;
}

int level_margin(int elo) { return (LEVEL_ELO_MAX - elo) / LEVEL_MARGIN_DIVISOR; }

// Several lines cost a search much of its depth: near the top, where the
// choice among them would matter little, the level searches one.
int level_lines(int elo) { return level_margin(elo) < LEVEL_ONE_LINE_MARGIN ? 1 : LEVEL_CANDIDATES; }

// The line to play among the first `lines` (ordered best first): each within
// the margin of the best, weighted by how close it is.
int level_choice(const ThreadRecord *t, int lines, int elo)
{
    const int margin = level_margin(elo);
    if (margin <= 0 || lines <= 1) return 0;
    const int best = t->lines[0].score;
    if (best > MATE_BOUND || best < -MATE_BOUND) return 0;  // a mate is never given away
    double weight[MULTIPV_MAX], total = 0;
    int n = 0;
    for (int k = 0; k < lines && t->lines[k].score >= best - margin; k++, n++) {
        weight[k] = exp(-(double)(best - t->lines[k].score) * LEVEL_WEIGHT_SLOPE / (margin + 1));
        total += weight[k];
    }
    double x = (double)(level_draw() >> 11) / 9007199254740992.0 * total;
    for (int k = 0; k < n; k++) {
        if (x < weight[k]) return k;
        x -= weight[k];
    }
    return 0;
}
