// tools/tune/fit.cpp: Texel's method for the weights of the tapered
// evaluation. Reads positions labelled by their game's result ("FEN;1",
// "FEN;0.5", "FEN;0"; lines from "#" on name the data set), resolves each to
// the leaf of a quiescence search with the current weights, traces which
// weights its score uses, fits the scale K of the logistic, then all weights
// at once by Adam on the mean squared error between the logistic of the score
// and the result, and writes the weights with their provenance.
#include "tools/tune/fit.h"
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "eval/eval.h"
#include "movegen/movegen.h"

struct Group {
    const char *name;
    int size;
};
static const Group groups[] = {
#define EVAL_TERM_GROUP(name, n) {#name, n},
    EVAL_TERMS(EVAL_TERM_GROUP)
#undef EVAL_TERM_GROUP
};

struct Entry {
    int16_t weight;
    int16_t count;
};

// One training position: its trace as (weight, count) pairs in `entries`.
struct Sample {
    uint32_t first;
    uint16_t n;
    uint8_t phase;
    uint8_t scale;
    float result;
    int8_t danger[2][DANGER_FEATURES];  // white's attack, black's; all 0 when it does not count
};

static std::vector<Entry> entries;
static std::vector<Sample> samples;  // fitted
// Every tenth block of 2,000 lines (about twenty games: the positions of one
// game tell much the same story, so a held-out position must come from a
// game not fitted) measures the error on games the fit has not seen.
static std::vector<Sample> validation;

TuneProvenance provenance;

// ---- quiescence to a quiet leaf ------------------------------------------------------
enum { QS_PLIES = 24 };
static Move qs_lists[QS_PLIES][256];
static Move pv[QS_PLIES][QS_PLIES];
static int pv_len[QS_PLIES];

static int quiesce(Position *p, int alpha, int beta, int depth)
{
    pv_len[depth] = depth;
    const int stand = eval_tapered(p, NULL);
    if (depth >= QS_PLIES - 1 || stand >= beta) return stand;
    if (stand > alpha) alpha = stand;
    int best = stand;
    Move *list = qs_lists[depth];
    const int n = makepseudocaptures(p, list);
    for (int i = 0; i < n; i++) {
        const Move m = list[i];
        domove(m, p);
        const int k = p->color == -1 ? p->wking : p->bking;  // the mover's king
        if (p->color == -1 ? attack_w(p, k) : attack_b(p, k)) {
            undomove(p);
            continue;
        }
        const int v = -quiesce(p, -beta, -alpha, depth + 1);
        undomove(p);
        if (v > best) {
            best = v;
            if (v > alpha) {
                alpha = v;
                pv[depth][depth] = m;
                for (int j = depth + 1; j < pv_len[depth + 1]; j++) pv[depth][j] = pv[depth + 1][j];
                pv_len[depth] = pv_len[depth + 1];
                if (v >= beta) break;
            }
        }
    }
    return best;
}

// ---- loading ----------------------------------------------------------------------------
void tune_load(const char *file, long max_positions)
{
    FILE *f = fopen(file, "r");
    if (!f) {
        fprintf(stderr, "vemo-tune: cannot read %s\n", file);
        exit(2);
    }
    static Position pos;
    static EvalTrace trace;
    char line[512];
    long read = 0, skipped = 0, bad = 0;
    while (fgets(line, sizeof line, f) && (long)samples.size() < max_positions) {
        // FNV-1a over every byte read, so that the weights name the data they came from
        for (const char *c = line; *c; c++)
            provenance.data_hash = (provenance.data_hash ^ (uint8_t)*c) * 0x100000001b3ull;
        if (line[0] == '#') {  // a data set's own record of where it came from
            char *nl = strchr(line, '\n');
            if (nl) *nl = 0;
            provenance.sources.push_back(line + 1 + (line[1] == ' '));
            continue;
        }
        char *semi = strrchr(line, ';');
        if (!semi) {
            bad++;
            continue;
        }
        *semi = 0;
        const double result = atof(semi + 1);
        if (result != 0 && result != 0.5 && result != 1) {
            bad++;
            continue;
        }
        read++;
        init(&pos);
        fenread(&pos, (std::string("setboard ") + line).c_str());
        if (!position_ok(&pos) || imschach(&pos)) {
            skipped++;
            continue;
        }
        quiesce(&pos, -30000, 30000, 0);
        const int plies = pv_len[0];
        Move line_moves[QS_PLIES];
        for (int j = 0; j < plies; j++) line_moves[j] = pv[0][j];
        for (int j = 0; j < plies; j++) domove(line_moves[j], &pos);
        if (imschach(&pos)) {
            skipped++;
            continue;
        }
        eval_trace(&pos, &trace);
        Sample s;
        s.first = (uint32_t)entries.size();
        s.n = 0;
        for (int w = 0; w < W_COUNT; w++)
            if (trace.count[w] != 0) {
                entries.push_back(Entry{(int16_t)w, (int16_t)trace.count[w]});
                s.n++;
            }
        s.phase = (uint8_t)trace.phase;
        s.scale = (uint8_t)trace.scale;
        s.result = (float)result;
        for (int side = 0; side < 2; side++)
            for (int j = 0; j < DANGER_FEATURES; j++)
                s.danger[side][j] = (int8_t)(trace.danger_on[side] ? trace.danger[side][j] : 0);
        (read / 2000 % 10 == 9 ? validation : samples).push_back(s);
    }
    fclose(f);
    provenance.positions = read;
    provenance.fitted = (long)samples.size();
    provenance.held_out = (long)validation.size();
    fprintf(stderr,
            "%ld positions read: %zu fitted, %zu held out, %ld in check or not a position, %ld lines not understood\n",
            read, samples.size(), validation.size(), skipped, bad);
}

// ---- the model ------------------------------------------------------------------------
static double mg[W_COUNT], eg[W_COUNT];
static double mg0[W_COUNT], eg0[W_COUNT];  // the starting weights
// A weight the games say little about would wander on their noise: each is
// pulled toward its starting value by this much per centipawn squared.
static double pull = 1e-7;

// The king danger's units of one side's attack.
static inline double units_of(const Sample &s, int side)
{
    double u = 0;
    for (int j = 0; j < DANGER_FEATURES; j++) u += s.danger[side][j] * mg[W_KING_DANGER + j];
    return u;
}

// danger_score without its rounding, and its slope.
static inline double danger(double u)
{
    if (u <= 0) return 0;
    if (u > DANGER_CAP) u = DANGER_CAP;
    return u * u / DANGER_DIVISOR;
}
static inline double danger_slope(double u) { return u <= 0 || u >= DANGER_CAP ? 0 : 2 * u / DANGER_DIVISOR; }

// White's score of sample s under the weights mg, eg.
static inline double linear(const Sample &s)
{
    double m = 0, e = 0;
    const Entry *x = &entries[s.first];
    for (int i = 0; i < s.n; i++) {
        m += mg[x[i].weight] * x[i].count;
        e += eg[x[i].weight] * x[i].count;
    }
    m += danger(units_of(s, 0)) - danger(units_of(s, 1));
    return (m * s.phase + e * (PHASE_MAX - s.phase) * s.scale / SCALE_MAX) / PHASE_MAX;
}

static inline double sigmoid(double k, double score) { return 1.0 / (1.0 + pow(10.0, -k * score / 400.0)); }

static double error_of(double k, const std::vector<Sample> &set)
{
    double sum = 0;
    for (const Sample &s : set) {
        const double d = s.result - sigmoid(k, linear(s));
        sum += d * d;
    }
    return set.empty() ? 0 : sum / set.size();
}

// K by golden-section search: the error is one-dimensional and unimodal here.
double tune_fit_k()
{
    double a = 0.1, b = 4.0;
    const double g = (sqrt(5.0) - 1) / 2;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = error_of(c, samples), fd = error_of(d, samples);
    for (int i = 0; i < 40; i++) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = error_of(c, samples);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = error_of(d, samples);
        }
    }
    return (a + b) / 2;
}

double tune_error(double k, bool held_out) { return error_of(k, held_out ? validation : samples); }

double tune_gradient(double k, double *gm, double *ge)
{
    const double dk = k * log(10.0) / 400.0;
    memset(gm, 0, sizeof(double) * W_COUNT);
    memset(ge, 0, sizeof(double) * W_COUNT);
    double sum = 0;
    for (const Sample &s : samples) {
        const double sg = sigmoid(k, linear(s));
        const double d = s.result - sg;
        sum += d * d;
        // d(error)/d(score), then spread over the phases
        const double g = -2.0 * d * sg * (1 - sg) * dk;
        const double gmg = g * s.phase / PHASE_MAX;
        const double geg = g * (PHASE_MAX - s.phase) * s.scale / (double)SCALE_MAX / PHASE_MAX;
        const Entry *x = &entries[s.first];
        for (int i = 0; i < s.n; i++) {
            gm[x[i].weight] += gmg * x[i].count;
            ge[x[i].weight] += geg * x[i].count;
        }
        for (int side = 0; side < 2; side++) {
            const double slope = danger_slope(units_of(s, side)) * (side == 0 ? 1 : -1);
            if (slope != 0)
                for (int j = 0; j < DANGER_FEATURES; j++) gm[W_KING_DANGER + j] += gmg * slope * s.danger[side][j];
        }
    }
    const double n = samples.empty() ? 1 : (double)samples.size();
    for (int w = 0; w < W_COUNT; w++) {
        gm[w] /= n;
        ge[w] /= n;
    }
    return sum / n;
}

// Full-batch Adam on every weight at once, each pulled toward its start.
void tune_adam(double k, int epochs, double rate, bool quiet)
{
    static double gm[W_COUNT], ge[W_COUNT], m1[2][W_COUNT], m2[2][W_COUNT];
    memset(m1, 0, sizeof m1);
    memset(m2, 0, sizeof m2);
    const double b1 = 0.9, b2 = 0.999, eps = 1e-8;
    for (int epoch = 1; epoch <= epochs; epoch++) {
        const double error = tune_gradient(k, gm, ge);
        const double c1 = 1 - pow(b1, epoch), c2 = 1 - pow(b2, epoch);
        for (int w = 0; w < W_COUNT; w++) {
            double *v[2] = {&mg[w], &eg[w]};
            const double grad[2] = {gm[w] + 2 * pull * (mg[w] - mg0[w]), ge[w] + 2 * pull * (eg[w] - eg0[w])};
            for (int h = 0; h < 2; h++) {
                m1[h][w] = b1 * m1[h][w] + (1 - b1) * grad[h];
                m2[h][w] = b2 * m2[h][w] + (1 - b2) * grad[h] * grad[h];
                *v[h] -= rate * (m1[h][w] / c1) / (sqrt(m2[h][w] / c2) + eps);
            }
        }
        if (!quiet && (epoch % 100 == 0 || epoch == 1))
            fprintf(stderr, "epoch %4d  error %.6f  held out %.6f\n", epoch, error, error_of(k, validation));
    }
}

// ---- the weights and the output -------------------------------------------------------------
void tune_start(double pull_per_cp2)
{
    pull = pull_per_cp2;
    for (int w = 0; w < W_COUNT; w++) {
        mg0[w] = mg[w] = mg_of(weights[w]);
        eg0[w] = eg[w] = eg_of(weights[w]);
    }
    entries.clear();
    samples.clear();
    validation.clear();
    provenance = TuneProvenance();
}

double *tune_mg() { return mg; }
double *tune_eg() { return eg; }

void tune_write(const char *file)
{
    FILE *f = fopen(file, "w");
    if (!f) {
        fprintf(stderr, "vemo-tune: cannot write %s\n", file);
        exit(2);
    }
    const TuneProvenance &p = provenance;
    // the command and the data sets may be longer than a line: the layout check skips the whole file
    fprintf(f, "// clang-format off\n");
    fprintf(f, "// eval/weights.cpp: the weights of the tapered evaluation, written with all\n");
    fprintf(f, "// that follows by the tuner (tools/tune): remade, not edited.\n");
    fprintf(f, "// Made by: %s\n", p.command.c_str());
    fprintf(f, "// Data: %ld positions (%ld fitted, %ld held out), FNV-1a 64 of the file %016llx\n", p.positions,
            p.fitted, p.held_out, (unsigned long long)p.data_hash);
    if (p.sources.empty()) fprintf(f, "// Data sets: not recorded in the file\n");
    for (size_t i = 0; i < p.sources.size(); i++) fprintf(f, "// Data set %zu: %s\n", i + 1, p.sources[i].c_str());
    if (p.held_out > 0)
        fprintf(f, "// K = %.4f; error %.6f (held out %.6f) with the starting weights, %.6f (held out %.6f) after %d epochs\n",
                p.k, p.error_before, p.held_out_before, p.error_after, p.held_out_after, p.epochs);
    else
        fprintf(f, "// K = %.4f; error %.6f with the starting weights, %.6f after %d epochs (none held out)\n",
                p.k, p.error_before, p.error_after, p.epochs);
    fprintf(f, "#include \"eval/weights.h\"\n\nconst Score weights[W_COUNT] = {\n");
    int w = 0;
    for (const Group &g : groups) {
        fprintf(f, "    // %s\n", g.name);
        for (int i = 0; i < g.size; i++, w++) {
            fprintf(f, "%sS(%d, %d),%s", i % 4 == 0 ? "    " : "", (int)lround(mg[w]), (int)lround(eg[w]),
                    i % 4 == 3 || i == g.size - 1 ? "\n" : " ");
        }
    }
    fprintf(f, "};\n// clang-format on\n");
    fclose(f);
}
