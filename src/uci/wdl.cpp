// uci/wdl.cpp: the win/draw/loss estimate that UCI_ShowWDL adds to the
// iteration lines: a logistic model of score and material fitted to the
// engine's own games (the constants are in wdl_params.h).
#include <math.h>
#include "io/io.h"
#include "uci/uci.h"
#include "uci/wdl_params.h"

int wdl_material(const Position *p)
{
    static const int value[6] = {0, 1, 3, 3, 5, 9};  // by piece code: pawn, knight, bishop, rook, queen
    int m = 0;
    for (int c = PAWN; c <= QUEEN; c++) m += value[c] * (p->piece_count[5 + c] + p->piece_count[5 - c]);
    return m;
}

static double polynomial(const double *c, int n, double x)
{
    double v = 0.0;
    for (int k = n - 1; k >= 0; k--) v = v * x + c[k];
    return v;
}

// The model's chance that the side to move wins with this score and material:
// a logistic in the score, centred at a(m) and as wide as b(m).
static double win_share(double score, double x)
{
    const int n = (int)(sizeof wdl_a / sizeof wdl_a[0]);
    double a = 100.0 * polynomial(wdl_a, n, x), b = 100.0 * polynomial(wdl_b, n, x);
    if (a < 0.0) a = 0.0;  // a centre below 0 would make a win and a loss together more than certain
    if (b < 1.0) b = 1.0;
    return 1.0 / (1.0 + exp(-(score - a) / b));
}

Wdl wdl_estimate(int score, int material)
{
    if (is_mate_score(score)) return score > 0 ? Wdl{1000, 0, 0} : Wdl{0, 0, 1000};
    int m = material < WDL_MATERIAL_LOW    ? WDL_MATERIAL_LOW
            : material > WDL_MATERIAL_HIGH ? WDL_MATERIAL_HIGH
                                           : material;
    double x = (double)(m - WDL_MATERIAL_LOW) / (double)(WDL_MATERIAL_HIGH - WDL_MATERIAL_LOW);
    int w = (int)lround(1000.0 * win_share((double)score, x));
    int l = (int)lround(1000.0 * win_share((double)-score, x));
    // Both rounded up from half a per mille with no draw left: the larger
    // gives it back, so that W(s) = L(-s) still holds.
    if (w + l > 1000) {
        if (w > l) w--;
        else l--;
    }
    return Wdl{w, 1000 - w - l, l};
}

Wdl position_wdl(const Position *p, int score)
{
    // no line can win, whatever the score: the model's draw chance would be a guess
    if (dead_position(p)) return Wdl{0, 1000, 0};
    return wdl_estimate(score, wdl_material(p));
}
