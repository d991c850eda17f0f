// tools/nnue/net.cpp: the float net's layout, start and bounds; its samples
// from the records; the quantised file, read back and checked; and the
// integer evaluation of that file.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include "train.h"

// Holds the net in its two forms, one float array for training and a file of scaled integers for
// play, and the steps between them. net_layout fixes the offsets by which the other float
// functions find their parameters. net_quantise builds the file's bytes and write_file stores
// them; net_read passes them to net_parse, whose QuantNet is then scored by quant_eval or turned
// back to floats by net_dequantise. Header and integers are copied without swapping bytes, hence
// the check for a little-endian build.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the files are little-endian, written as they lie in memory");

// One array holds input weights, hidden biases, output weights and the output bias, in that order
// and without gaps. net_clamp and net_quantise run across these borders in single loops, so the
// order cannot change here alone. With 256 units, w2 has 512 entries, 256 for each side's view.
NetLayout net_layout(int hidden, int activation)
{
    NetLayout L;
    L.hidden = hidden;
    L.activation = activation;
    L.w1 = 0;
    L.b1 = L.w1 + (size_t)NET_INPUTS * hidden;
    L.w2 = L.b1 + hidden;
    L.b2 = L.w2 + 2 * (size_t)hidden;
    L.total = L.b2 + 1;
    return L;
}

// Builds both views of the board, the side to move's first. The count comes from the first call
// and serves both, so the two views must yield equally many features, at most 32. For the target,
// take White +400 and winning, Black to move, lambda 0.7 and scale 400: the score turns to -400,
// its sigmoid is 0.269, the result is 0, and the target is 0.7 * 0.269, about 0.19.
void sample_of(const TrainingRecord *r, double lambda, double scale, Sample *s)
{
    int us[32], them[32];
    const int stm_white = !r->black;
    s->n = record_features(r, stm_white, us);
    record_features(r, !stm_white, them);
    for (int k = 0; k < s->n; k++) {
        s->us[k] = (int16_t)us[k];
        s->them[k] = (int16_t)them[k];
    }
    const double score = stm_white ? r->score : -r->score;
    const double result_white = r->result * 0.5;  // RESULT_BLACK_WINS 0, DRAW 1, WHITE_WINS 2
    const double result = stm_white ? result_white : 1 - result_white;
    s->target = (float)(lambda / (1 + exp(-score / scale)) + (1 - lambda) * result);
}

// splitmix64: a whole net's start from one number.
static uint64_t next_random(uint64_t *state)
{
    uint64_t z = (*state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
static float uniform(uint64_t *state, float half_width)
{
    // Dropping 11 bits leaves 53, as many as a double holds exactly; divided by 2^53 and stretched
    // they cover -1 up to 1, then the half width.
    return (float)((next_random(state) >> 11) * (1.0 / 9007199254740992.0) * 2 - 1) * half_width;
}

// About 30 inputs are active, so an accumulator starts with a spread near
// 0.3: units fall on both sides of the activation's corners.
void net_init(const NetLayout &L, float *p, uint64_t seed)
{
    uint64_t state = seed;
    // Biases keep this zero; only the two weight blocks are drawn, in a fixed order, so a seed and
    // a layout always give the same net.
    for (size_t i = 0; i < L.total; i++) p[i] = 0;
    for (size_t i = L.w1; i < L.b1; i++) p[i] = uniform(&state, 0.1f);
    // Shrinks with the width so that the output's spread does not grow with more units: 256 units
    // give 0.0625.
    const float out_width = 1.0f / sqrtf((float)L.hidden);
    for (size_t i = L.w2; i < L.b2; i++) p[i] = uniform(&state, out_width);
}

void net_clamp(const NetLayout &L, float *p)
{
    // Stops before b2: the output bias is stored in 32 bits, while everything clamped here must
    // fit 16.
    for (size_t i = L.w1; i < L.b2; i++)
        p[i] = p[i] > WEIGHT_LIMIT ? WEIGHT_LIMIT : p[i] < -WEIGHT_LIMIT ? -WEIGHT_LIMIT : p[i];
}

uint32_t fnv1a(const uint8_t *data, size_t bytes)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < bytes; i++) h = (h ^ data[i]) * 16777619u;
    return h;
}

static int16_t quant16(float w, int factor)
{
    // Rounds to the nearest integer and saturates, since a plain cast would wrap 40000 to a
    // negative weight.
    const long v = lrintf(w * (float)factor);
    return (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

std::vector<uint8_t> net_quantise(const NetLayout &L, const float *p, int scale)
{
    const size_t h = L.hidden;
    const size_t body = (NET_INPUTS * h + h + 2 * h) * sizeof(int16_t) + sizeof(int32_t);
    std::vector<uint8_t> file(sizeof(NetHeader) + body);
    std::vector<int16_t> q(NET_INPUTS * h + h + 2 * h);
    // One loop covers input weights and hidden biases, which lie side by side and share QUANT_A
    // because they are summed in the accumulator.
    for (size_t i = 0; i < NET_INPUTS * h + h; i++) q[i] = quant16(p[L.w1 + i], QUANT_A);
    for (size_t i = 0; i < 2 * h; i++) q[NET_INPUTS * h + h + i] = quant16(p[L.w2 + i], QUANT_B);
    // The bias is added to products of an activation (times QUANT_A) and a weight (times QUANT_B),
    // so it carries both factors. It is limited before the cast, as converting a double outside
    // the range of int32_t is undefined.
    const double bias = rint((double)p[L.b2] * QUANT_A * QUANT_B);
    const int32_t b2 = (int32_t)(bias > 2147483647.0 ? 2147483647.0 : bias < -2147483648.0 ? -2147483648.0 : bias);
    uint8_t *o = file.data() + sizeof(NetHeader);
    memcpy(o, q.data(), q.size() * sizeof(int16_t));
    memcpy(o + q.size() * sizeof(int16_t), &b2, sizeof b2);

    NetHeader head;
    memset(&head, 0, sizeof head);
    memcpy(head.magic, NET_MAGIC, 8);
    head.version = NET_VERSION;
    head.inputs = NET_INPUTS;
    head.hidden = L.hidden;
    head.buckets = 1;
    head.activation = L.activation;
    head.quant_a = QUANT_A;
    head.quant_b = QUANT_B;
    head.scale = scale;
    // Covers the body only; the header's fields are checked one by one in net_parse.
    head.checksum = fnv1a(o, body);
    memcpy(file.data(), &head, sizeof head);
    return file;
}

bool write_file(const std::string &path, const void *data, size_t bytes)
{
    // written beside and renamed, so that a reader never sees half a file
    const std::string part = path + ".part";
    FILE *f = fopen(part.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = fwrite(data, 1, bytes, f) == bytes;
    // fclose comes first so the file is closed even after a short write, and its result counts
    // because buffered data may fail only then. On failure the old file at path stays as it was.
    if (fclose(f) != 0 || !ok) return false;
    return rename(part.c_str(), path.c_str()) == 0;
}

bool net_parse(const uint8_t *data, size_t bytes, QuantNet *q, std::string *why)
{
    // The order of the checks matters: the length before the header is copied, the limit on hidden
    // before the body's size is computed from it, and that size before the checksum reads the
    // body. On refusal q->head may already be overwritten.
    if (bytes < sizeof(NetHeader)) return *why = "shorter than the header", false;
    memcpy(&q->head, data, sizeof q->head);
    const NetHeader &head = q->head;
    if (memcmp(head.magic, NET_MAGIC, 8) != 0) return *why = "not a net file (magic)", false;
    if (head.version != NET_VERSION) return *why = "version " + std::to_string(head.version), false;
    if (head.inputs != NET_INPUTS || head.buckets != 1 || head.hidden == 0 || head.hidden > 4096)
        return *why = "an architecture this trainer does not know", false;
    if (head.activation != NET_ACT_CRELU && head.activation != NET_ACT_SCRELU) return *why = "activation", false;
    // These are divisors in quant_eval and net_dequantise.
    if (head.quant_a <= 0 || head.quant_b <= 0 || head.scale <= 0) return *why = "quantisation constants", false;
    const size_t h = head.hidden;
    const size_t body = (NET_INPUTS * h + h + 2 * h) * sizeof(int16_t) + sizeof(int32_t);
    if (bytes != sizeof(NetHeader) + body) return *why = "size " + std::to_string(bytes), false;
    const uint8_t *o = data + sizeof(NetHeader);
    if (fnv1a(o, body) != head.checksum) return *why = "checksum", false;
    q->w1.resize(NET_INPUTS * h);
    q->b1.resize(h);
    q->w2.resize(2 * h);
    memcpy(q->w1.data(), o, q->w1.size() * 2);
    o += q->w1.size() * 2;
    memcpy(q->b1.data(), o, h * 2);
    o += h * 2;
    memcpy(q->w2.data(), o, 2 * h * 2);
    o += 2 * h * 2;
    memcpy(&q->b2, o, 4);
    return true;
}

bool net_read(const std::string &path, QuantNet *q, std::string *why)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) return *why = "cannot open " + path, false;
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    // A read error ends the loop like the end of the file; the shortened data then fails
    // net_parse's size check.
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    fclose(f);
    return net_parse(data.data(), data.size(), q, why);
}

int64_t quant_eval(const QuantNet &q, const TrainingRecord *r)
{
    const int h = (int)q.head.hidden;
    const int64_t qa = q.head.quant_a;
    int features[32];
    int64_t sum = 0;
    for (int half = 0; half < 2; half++) {
        const int view_white = half == 0 ? !r->black : r->black;  // side to move's view first
        const int n = record_features(r, view_white, features);
        for (int i = 0; i < h; i++) {
            int32_t acc = q.b1[i];
            // Each input has a row of h weights, so unit i of feature f is at f * h + i.
            for (int k = 0; k < n; k++) acc += q.w1[(size_t)features[k] * h + i];
            // qa stands for 1.0, so this is the clamp to 0..1 in integers.
            const int64_t a = acc < 0 ? 0 : acc > qa ? qa : acc;
            const int64_t w = q.w2[half * h + i];
            sum += q.head.activation == NET_ACT_SCRELU ? a * a * w : a * w;
        }
    }
    // Squaring brought in a second factor qa; one division of the whole sum returns it to the
    // bias's unit. Dividing each term instead would truncate differently and change scores.
    if (q.head.activation == NET_ACT_SCRELU) sum /= qa;
    // Multiplying before dividing keeps the fraction until the end: a total of qa * quant_b is 1.0
    // and gives exactly scale centipawns.
    return (sum + q.b2) * q.head.scale / (qa * q.head.quant_b);
}

void net_dequantise(const QuantNet &q, const NetLayout &L, float *p)
{
    const float qa = (float)q.head.quant_a, qb = (float)q.head.quant_b;
    for (size_t i = 0; i < q.w1.size(); i++) p[L.w1 + i] = q.w1[i] / qa;
    for (size_t i = 0; i < q.b1.size(); i++) p[L.b1 + i] = q.b1[i] / qa;
    for (size_t i = 0; i < q.w2.size(); i++) p[L.w2 + i] = q.w2[i] / qb;
    // Divides in double, undoing both factors of the bias.
    p[L.b2] = (float)(q.b2 / ((double)qa * qb));
}
