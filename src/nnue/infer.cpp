// nnue/infer.cpp: the net's arithmetic: accumulators from scratch and from
// a parent, and the output layer, each in a plain form, with SSE2 and with
// AVX2. The processor's best is chosen at start-up; net_check's bounds keep
// every path exact, so all of them give the same numbers.
#include <stdint.h>
#include <string.h>
#if defined(__SSE2__)
#include <immintrin.h>
#endif
#include "nnue/nnue.h"

// The input rows to add and to take away, for one view.
struct Rows {
    const int16_t *add[64];
    const int16_t *sub[2];
    int adds, subs;
};

// ---- plain ----------------------------------------------------------------------------------------
// Loops of one kind each, which the compiler may vectorise on its own: the
// usual move (one row in, one out), a capture, castling, and a refresh.
static void rows_plain(const int16_t *src, int16_t *dst, const Rows &r, int hidden)
{
    const int16_t *a0 = r.add[0], *a1 = r.add[1], *s0 = r.sub[0], *s1 = r.sub[1];
    if (r.adds == 1 && r.subs == 1) {
        for (int i = 0; i < hidden; i++) dst[i] = (int16_t)(src[i] + a0[i] - s0[i]);
    } else if (r.adds == 1 && r.subs == 2) {
        for (int i = 0; i < hidden; i++) dst[i] = (int16_t)(src[i] + a0[i] - s0[i] - s1[i]);
    } else if (r.adds == 2 && r.subs == 2) {
        for (int i = 0; i < hidden; i++) dst[i] = (int16_t)(src[i] + a0[i] + a1[i] - s0[i] - s1[i]);
    } else {
        if (dst != src) memcpy(dst, src, sizeof(int16_t) * (size_t)hidden);
        for (int k = 0; k < r.adds; k++)
            for (int i = 0; i < hidden; i++) dst[i] = (int16_t)(dst[i] + r.add[k][i]);
        for (int k = 0; k < r.subs; k++)
            for (int i = 0; i < hidden; i++) dst[i] = (int16_t)(dst[i] - r.sub[k][i]);
    }
}

// Both halves' sum of a * a * w (SCReLU) or a * w (CReLU), a the clamped
// unit.
static int64_t output_plain(const int16_t *us, const int16_t *them, const int16_t *w, int hidden, int qa, int screlu)
{
    // 32-bit sums over blocks of 256 units, as the vector forms keep them:
    // net_check bounds a clamped unit times its weight to 16 bits, so a
    // block's sum fits, and the loop stays simple enough to vectorise
    int64_t sum = 0;
    for (int h = 0; h < 2; h++) {
        const int16_t *acc = h == 0 ? us : them;
        const int16_t *wh = w + h * hidden;
        for (int block = 0; block < hidden; block += 256) {
            const int end = block + 256 < hidden ? block + 256 : hidden;
            int32_t part = 0;
            if (screlu) {
                for (int i = block; i < end; i++) {
                    const int16_t a = (int16_t)(acc[i] < 0 ? 0 : acc[i] > qa ? qa : acc[i]);
                    const int16_t aw = (int16_t)(a * wh[i]);  // fits: see net_check
                    part += (int32_t)a * aw;                  // a 16-bit dot product, as pmaddwd
                }
            } else {
                for (int i = block; i < end; i++) {
                    const int16_t a = (int16_t)(acc[i] < 0 ? 0 : acc[i] > qa ? qa : acc[i]);
                    part += (int32_t)a * wh[i];
                }
            }
            sum += part;
        }
    }
    return sum;
}

#if defined(__SSE2__)
// ---- SSE2 -------------------------------------------------------------------------------------------
// The usual move (one row in, one out) and a capture without the loops over rows.
static void rows_sse2(const int16_t *src, int16_t *dst, const Rows &r, int hidden)
{
    const int16_t *a0 = r.add[0], *s0 = r.sub[0], *s1 = r.sub[1];
    if (r.adds == 1 && r.subs >= 1 && r.subs <= 2) {
        for (int i = 0; i < hidden; i += 8) {
            __m128i v = _mm_add_epi16(_mm_loadu_si128((const __m128i *)(src + i)),
                                      _mm_loadu_si128((const __m128i *)(a0 + i)));
            v = _mm_sub_epi16(v, _mm_loadu_si128((const __m128i *)(s0 + i)));
            if (r.subs == 2) v = _mm_sub_epi16(v, _mm_loadu_si128((const __m128i *)(s1 + i)));
            _mm_storeu_si128((__m128i *)(dst + i), v);
        }
        return;
    }
    for (int i = 0; i < hidden; i += 8) {
        __m128i v = _mm_loadu_si128((const __m128i *)(src + i));
        for (int k = 0; k < r.adds; k++) v = _mm_add_epi16(v, _mm_loadu_si128((const __m128i *)(r.add[k] + i)));
        for (int k = 0; k < r.subs; k++) v = _mm_sub_epi16(v, _mm_loadu_si128((const __m128i *)(r.sub[k] + i)));
        _mm_storeu_si128((__m128i *)(dst + i), v);
    }
}

static int64_t sum_lanes_sse2(__m128i v)
{
    int32_t lane[4];
    _mm_storeu_si128((__m128i *)lane, v);
    return (int64_t)lane[0] + lane[1] + lane[2] + lane[3];
}

// The int32 lanes gather at most 256 units before they are added up in 64
// bits: within net_check's bounds they cannot overflow.
static int64_t output_sse2(const int16_t *us, const int16_t *them, const int16_t *w, int hidden, int qa, int screlu)
{
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16((int16_t)qa);
    int64_t sum = 0;
    for (int h = 0; h < 2; h++) {
        const int16_t *acc = h == 0 ? us : them;
        const int16_t *wh = w + h * hidden;
        for (int block = 0; block < hidden; block += 256) {
            const int end = block + 256 < hidden ? block + 256 : hidden;
            __m128i lanes = zero;
            for (int i = block; i < end; i += 8) {
                const __m128i a = _mm_min_epi16(_mm_max_epi16(_mm_loadu_si128((const __m128i *)(acc + i)), zero), top);
                const __m128i wi = _mm_loadu_si128((const __m128i *)(wh + i));
                lanes = _mm_add_epi32(lanes,
                                      screlu ? _mm_madd_epi16(_mm_mullo_epi16(a, wi), a) : _mm_madd_epi16(a, wi));
            }
            sum += sum_lanes_sse2(lanes);
        }
    }
    return sum;
}

// ---- AVX2 -------------------------------------------------------------------------------------------
__attribute__((target("avx2"))) static void rows_avx2(const int16_t *src, int16_t *dst, const Rows &r, int hidden)
{
    const int16_t *a0 = r.add[0], *s0 = r.sub[0], *s1 = r.sub[1];
    if (r.adds == 1 && r.subs >= 1 && r.subs <= 2) {
        for (int i = 0; i < hidden; i += 16) {
            __m256i v = _mm256_add_epi16(_mm256_loadu_si256((const __m256i *)(src + i)),
                                         _mm256_loadu_si256((const __m256i *)(a0 + i)));
            v = _mm256_sub_epi16(v, _mm256_loadu_si256((const __m256i *)(s0 + i)));
            if (r.subs == 2) v = _mm256_sub_epi16(v, _mm256_loadu_si256((const __m256i *)(s1 + i)));
            _mm256_storeu_si256((__m256i *)(dst + i), v);
        }
        return;
    }
    for (int i = 0; i < hidden; i += 16) {
        __m256i v = _mm256_loadu_si256((const __m256i *)(src + i));
        for (int k = 0; k < r.adds; k++)
            v = _mm256_add_epi16(v, _mm256_loadu_si256((const __m256i *)(r.add[k] + i)));
        for (int k = 0; k < r.subs; k++)
            v = _mm256_sub_epi16(v, _mm256_loadu_si256((const __m256i *)(r.sub[k] + i)));
        _mm256_storeu_si256((__m256i *)(dst + i), v);
    }
}

__attribute__((target("avx2"))) static int64_t sum_lanes_avx2(__m256i v)
{
    int32_t lane[8];
    _mm256_storeu_si256((__m256i *)lane, v);
    int64_t s = 0;
    for (int i = 0; i < 8; i++) s += lane[i];
    return s;
}

__attribute__((target("avx2"))) static int64_t output_avx2(const int16_t *us, const int16_t *them,
                                                           const int16_t *w, int hidden, int qa, int screlu)
{
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16((int16_t)qa);
    int64_t sum = 0;
    for (int h = 0; h < 2; h++) {
        const int16_t *acc = h == 0 ? us : them;
        const int16_t *wh = w + h * hidden;
        for (int block = 0; block < hidden; block += 256) {
            const int end = block + 256 < hidden ? block + 256 : hidden;
            __m256i lanes = zero;
            if (screlu) {
                for (int i = block; i < end; i += 16) {
                    const __m256i a =
                        _mm256_min_epi16(_mm256_max_epi16(_mm256_loadu_si256((const __m256i *)(acc + i)), zero), top);
                    const __m256i wi = _mm256_loadu_si256((const __m256i *)(wh + i));
                    lanes = _mm256_add_epi32(lanes, _mm256_madd_epi16(_mm256_mullo_epi16(a, wi), a));
                }
            } else {
                for (int i = block; i < end; i += 16) {
                    const __m256i a =
                        _mm256_min_epi16(_mm256_max_epi16(_mm256_loadu_si256((const __m256i *)(acc + i)), zero), top);
                    lanes = _mm256_add_epi32(lanes,
                                             _mm256_madd_epi16(a, _mm256_loadu_si256((const __m256i *)(wh + i))));
                }
            }
            sum += sum_lanes_avx2(lanes);
        }
    }
    return sum;
}
#endif

// ---- the choice of path -------------------------------------------------------------------------------
static bool path_available(int path)
{
    if (path == NET_PATH_PLAIN) return true;
#if defined(__SSE2__)
    if (path == NET_PATH_SSE2) return true;
    if (path == NET_PATH_AVX2) {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    }
#endif
    return false;
}

static int best_path()
{
    for (int p = NET_PATHS - 1; p > 0; p--)
        if (path_available(p)) return p;
    return NET_PATH_PLAIN;
}

// Chosen before main, so that the searching threads only ever read it.
static int path = best_path();

int net_use_path(int p)
{
    if (p < 0 || p >= NET_PATHS || !path_available(p)) return 0;
    path = p;
    return 1;
}

int net_path() { return path; }

static inline void rows_apply(const int16_t *src, int16_t *dst, const Rows &r, int hidden)
{
#if defined(__SSE2__)
    if (path == NET_PATH_AVX2) return rows_avx2(src, dst, r, hidden);
    if (path == NET_PATH_SSE2) return rows_sse2(src, dst, r, hidden);
#endif
    rows_plain(src, dst, r, hidden);
}

// ---- accumulators and the output ----------------------------------------------------------------------
void net_refresh(const Position *p, NetAccumulator *a)
{
    const int hidden = (int)net.header.hidden;
    for (int view = 0; view < 2; view++) {
        int features[64];  // a board the front ends refuse may hold more than 32 men
        Rows r;
        r.adds = position_features(p, view == 0, features);
        r.subs = 0;
        for (int k = 0; k < r.adds; k++) r.add[k] = net.feature_weights + (size_t)features[k] * hidden;
        rows_apply(net.feature_bias, a->v[view], r, hidden);
    }
}

void net_update(const NetAccumulator *parent, NetAccumulator *child, const NetDelta *d)
{
    const int hidden = (int)net.header.hidden;
    for (int view = 0; view < 2; view++) {
        Rows r;
        r.adds = d->adds;
        r.subs = d->subs;
        for (int k = 0; k < d->adds; k++) r.add[k] = net.feature_weights + (size_t)d->add[view][k] * hidden;
        for (int k = 0; k < d->subs; k++) r.sub[k] = net.feature_weights + (size_t)d->sub[view][k] * hidden;
        rows_apply(parent->v[view], child->v[view], r, hidden);
    }
}

int net_evaluate(const Position *p, const NetAccumulator *a)
{
    const NetHeader &h = net.header;
    const int hidden = (int)h.hidden, screlu = h.activation == NET_ACT_SCRELU;
    const int16_t *us = a->v[p->color == 1 ? 0 : 1], *them = a->v[p->color == 1 ? 1 : 0];
    int64_t sum;
#if defined(__SSE2__)
    if (path == NET_PATH_AVX2) sum = output_avx2(us, them, net.output_weights, hidden, h.quant_a, screlu);
    else if (path == NET_PATH_SSE2) sum = output_sse2(us, them, net.output_weights, hidden, h.quant_a, screlu);
    else
#endif
        sum = output_plain(us, them, net.output_weights, hidden, h.quant_a, screlu);
    if (screlu) sum /= h.quant_a;
    const int64_t v = (sum + net.output_bias) * h.scale / ((int64_t)h.quant_a * h.quant_b);
    return v > NET_SCORE_LIMIT ? NET_SCORE_LIMIT : v < -NET_SCORE_LIMIT ? -NET_SCORE_LIMIT : (int)v;
}
