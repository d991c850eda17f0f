// tools/nnue/train.h: the trainer of the neural evaluation. A net of
// (768 -> hidden) x 2 views -> 1 in floats, trained by AdamW on self-play
// records, written in the integer file format of nnue/nnue.h; and the
// integer evaluation of that file, as the engine must compute it.
#pragma once
#include <cmath>
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>
#include "nnue/nnue.h"

// ---- the float net ----------------------------------------------------------------------------
enum { QUANT_A = 255, QUANT_B = 64, NET_SCALE = 400 };
// Every clamped parameter stays within this, so that the quantised
// accumulator (32 inputs and the bias, times QUANT_A) fits in 16 bits.
constexpr float WEIGHT_LIMIT = 1.98f;

// Where each group of parameters lies in one flat array: the feature weights
// (row per input), the feature bias, the output weights (side to move's half
// first), the output bias. The float output is in units of the scale: the
// score in centipawns is output * NET_SCALE.
struct NetLayout {
    int hidden;
    int activation;  // NET_ACT_*
    size_t w1, b1, w2, b2, total;
};
NetLayout net_layout(int hidden, int activation);

// One position as the net reads it: the inputs of the side to move's view and
// of the other view, and the target in [0, 1].
struct Sample {
    int16_t us[32], them[32];
    int n;
    float target;
};
// target = lambda * sigmoid(score_stm / scale) + (1 - lambda) * result_stm
void sample_of(const TrainingRecord *r, double lambda, double scale, Sample *s);
// The same sample with the board mirrored left to right (a <-> h): the net's
// inputs know no castling rights, so its value is the same, and the mirror
// doubles what a little data teaches.
static inline void sample_mirror(Sample *s)
{
    for (int k = 0; k < s->n; k++) {
        s->us[k] = (int16_t)(s->us[k] ^ 7);
        s->them[k] = (int16_t)(s->them[k] ^ 7);
    }
}

template <class T> static inline T act_of(int activation, T x)
{
    const T c = x < 0 ? 0 : x > 1 ? 1 : x;
    return activation == NET_ACT_SCRELU ? c * c : c;
}
template <class T> static inline T act_slope(int activation, T x)
{
    if (x <= 0 || x >= 1) return 0;
    return activation == NET_ACT_SCRELU ? 2 * x : 1;
}

// The net's output for s. acc holds 2 * hidden entries of scratch: the two
// accumulators, left there for the gradient.
template <class T> T net_forward(const NetLayout &L, const T *p, const Sample &s, T *acc)
{
    const int h = L.hidden;
    T *us = acc, *them = acc + h;
    for (int i = 0; i < h; i++) us[i] = them[i] = p[L.b1 + i];
    for (int k = 0; k < s.n; k++) {
        const T *wu = p + L.w1 + (size_t)s.us[k] * h, *wt = p + L.w1 + (size_t)s.them[k] * h;
        for (int i = 0; i < h; i++) us[i] += wu[i];
        for (int i = 0; i < h; i++) them[i] += wt[i];
    }
    T out = p[L.b2];
    const T *w2 = p + L.w2;
    for (int i = 0; i < h; i++)
        out += w2[i] * act_of(L.activation, us[i]) + w2[h + i] * act_of(L.activation, them[i]);
    return out;
}

// The squared error (sigmoid(output) - target)^2 of s; when g is not null,
// adds its gradient with respect to every parameter into g. scratch holds
// 4 * hidden entries.
template <class T> T sample_loss(const NetLayout &L, const T *p, const Sample &s, T *g, T *scratch)
{
    const int h = L.hidden;
    const T out = net_forward(L, p, s, scratch);
    const T pred = 1 / (1 + std::exp(-out));
    const T err = pred - s.target;
    if (g == nullptr) return err * err;
    const T d = 2 * err * pred * (1 - pred);  // d loss / d output
    const T *us = scratch, *them = scratch + h;
    T *du = scratch + 2 * h, *dt = scratch + 3 * h;
    const T *w2 = p + L.w2;
    T *g2 = g + L.w2, *gb1 = g + L.b1;
    g[L.b2] += d;
    for (int i = 0; i < h; i++) {
        g2[i] += d * act_of(L.activation, us[i]);
        g2[h + i] += d * act_of(L.activation, them[i]);
        du[i] = d * w2[i] * act_slope(L.activation, us[i]);
        dt[i] = d * w2[h + i] * act_slope(L.activation, them[i]);
        gb1[i] += du[i] + dt[i];
    }
    for (int k = 0; k < s.n; k++) {
        T *gu = g + L.w1 + (size_t)s.us[k] * h, *gt = g + L.w1 + (size_t)s.them[k] * h;
        for (int i = 0; i < h; i++) gu[i] += du[i];
        for (int i = 0; i < h; i++) gt[i] += dt[i];
    }
    return err * err;
}

// Small random weights from seed; biases 0.
void net_init(const NetLayout &L, float *p, uint64_t seed);
// Keeps the clamped groups within WEIGHT_LIMIT.
void net_clamp(const NetLayout &L, float *p);

// ---- the net file (net.cpp) -------------------------------------------------------------------
// The quantised net as nnue.h lays it out, header and checksum included;
// scale is the centipawns of one unit of the float output.
std::vector<uint8_t> net_quantise(const NetLayout &L, const float *p, int scale);
bool write_file(const std::string &path, const void *data, size_t bytes);
// A net file read and checked (magic, version, architecture, size, checksum);
// on failure returns false with the reason in why.
struct QuantNet {
    NetHeader head;
    std::vector<int16_t> w1, b1, w2;
    int32_t b2;
};
bool net_read(const std::string &path, QuantNet *q, std::string *why);
bool net_parse(const uint8_t *data, size_t bytes, QuantNet *q, std::string *why);
uint32_t fnv1a(const uint8_t *data, size_t bytes);
// The integer score of the record's position for the side to move, in
// centipawns, by exactly the formula of nnue.h.
int64_t quant_eval(const QuantNet &q, const TrainingRecord *r);
// The quantised parameters back as floats (what the integers stand for).
void net_dequantise(const QuantNet &q, const NetLayout &L, float *p);

// ---- training (train.cpp) ---------------------------------------------------------------------
enum { SCHEDULE_COSINE = 0, SCHEDULE_STEP = 1 };
struct TrainOptions {
    std::vector<std::string> files;  // record files, read through mmap
    std::string validation;          // a separate record file; empty: the tail of each file
    double validation_fraction = 0.01;
    int hidden = 256;
    int activation = NET_ACT_SCRELU;
    int threads = 1;
    int batch = 16384;
    int epochs = 20;
    double lr = 0.001;
    int schedule = SCHEDULE_COSINE;
    double lr_end = 0.01;  // cosine: the last epoch's rate as a fraction of lr
    int step_epochs = 8;   // step: the rate drops every this many epochs
    double gamma = 0.3;    // step: by this factor
    double decay = 0.01;   // AdamW's decoupled weight decay of the weights
    double lambda = 0.7;   // the score's share of the target
    double scale = NET_SCALE;
    uint64_t seed = 1;
    std::string out = "net";  // OUT.nnue and OUT.ckpt after every epoch
    std::string resume;       // a checkpoint to go on from
    int stop_after = 0;       // above 0: stops after this epoch (to be resumed), the schedule unchanged
    bool quiet = false;
    bool mirror = false;  // each training sample mirrored in half the epochs, by a draw of (seed, epoch, record)
};
struct EpochStats {
    int epoch;
    double train_loss, validation_loss, lr, seconds, samples_per_second;
};
// Trains as o says; every epoch's figures into stats (epoch 0: the
// validation loss before training). Returns 0, or 1 after printing why.
int train_run(const TrainOptions &o, std::vector<EpochStats> *stats);

// A set of record files, mapped into memory.
struct RecordFiles {
    std::vector<const TrainingRecord *> base;
    std::vector<size_t> count, mapped;
    size_t total = 0;
    ~RecordFiles();
};
// Maps the files and checks every record (record_ok); a file may end inside
// a record (one being written), which is then left out.
bool records_open(const std::vector<std::string> &paths, RecordFiles *r, std::string *why);
bool record_ok(const TrainingRecord *r);
// The float parameters and AdamW's moments of a checkpoint (OUT.ckpt), with
// the epochs and steps it had done.
bool checkpoint_read(const std::string &path, NetLayout *L, int *epoch, uint64_t *step, std::vector<float> *p,
                     std::vector<float> *m, std::vector<float> *v, std::string *why);
