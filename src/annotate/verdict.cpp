// annotate/verdict.cpp: the loss of a move against the best one, in
// centipawns and in expected score by the win/draw/loss model, and the mark
// that loss earns.
#include "annotate/annotate.h"
#include "uci/uci.h"

const NagLevel nag_levels[NAG_LEVELS] = {
    {4, "??", "blunder", 0.30},
    {2, "?", "mistake", 0.20},
    {6, "?!", "inaccuracy", 0.10},
};

double expected_score(int score, int material)
{
    const Wdl e = wdl_estimate(score, material);
    return (e.win + e.draw / 2.0) / 1000.0;
}

int nag_level_of(double loss)
{
    for (int i = 0; i < NAG_LEVELS; i++)
        if (loss >= nag_levels[i].loss) return i;
    return -1;
}

int capped_cp(int score)
{
    if (score > LOSS_CP_CAP) return LOSS_CP_CAP;
    if (score < -LOSS_CP_CAP) return -LOSS_CP_CAP;
    return score;
}

MoveLoss move_loss(int best, int best_material, int played, int played_material)
{
    MoveLoss l;
    const int cp = capped_cp(best) - capped_cp(played);
    l.cp = cp > 0 ? cp : 0;
    const double wp = expected_score(best, best_material) - expected_score(played, played_material);
    l.wp = wp > 0.0 ? wp : 0.0;
    l.level = nag_level_of(l.wp);
    return l;
}
