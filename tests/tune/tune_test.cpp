// The tuner on a small data set made by tools/texel/make_data.sh (24 games
// of the engine against itself at 400 nodes a move): its analytic gradient
// against finite differences of its own error, the error falling as it fits,
// and the provenance it writes into weights.cpp.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string>
#include "support/support.h"
#include "tools/tune/fit.h"

namespace {

const std::string data = std::string(VEMO_DATA_DIR) + "/tune_positions.txt";

struct Tuner : ::testing::Test {
    double k = 0;
    void SetUp() override
    {
        engine_setup();
        tune_start(0);
        tune_load(data.c_str(), 100000000L);
        ASSERT_GT(provenance.fitted, 2000);
        k = tune_fit_k();
    }
};

// Every weight's two halves: the slope the tuner computes against the
// central difference of the error it computes.
TEST_F(Tuner, GradientMatchesFiniteDifferences)
{
    static double gm[W_COUNT], ge[W_COUNT];
    tune_gradient(k, gm, ge);
    const double h = 1e-3;
    int checked = 0, moving = 0;
    for (int half = 0; half < 2; half++) {
        double *w = half == 0 ? tune_mg() : tune_eg();
        const double *g = half == 0 ? gm : ge;
        for (int i = 0; i < W_COUNT; i++) {
            const double keep = w[i];
            w[i] = keep + h;
            const double up = tune_error(k, false);
            w[i] = keep - h;
            const double down = tune_error(k, false);
            w[i] = keep;
            const double fd = (up - down) / (2 * h);
            checked++;
            if (fabs(fd) > 1e-7) moving++;
            EXPECT_NEAR(g[i], fd, 1e-9 + 1e-3 * fabs(fd))
                << (half == 0 ? "middlegame" : "endgame") << " weight " << i;
        }
    }
    EXPECT_EQ(checked, 2 * W_COUNT);
    EXPECT_GT(moving, 200);  // most weights are used by some position
}

TEST_F(Tuner, ErrorFallsAsItFits)
{
    const double start = tune_error(k, false);
    tune_adam(k, 10, 1.0, true);
    const double after_10 = tune_error(k, false);
    tune_adam(k, 40, 1.0, true);
    const double after_50 = tune_error(k, false);
    EXPECT_LT(after_10, start * 0.9);
    EXPECT_LT(after_50, after_10);
}

// What weights.cpp says of itself: the command, the data's size and hash,
// the data set's own line, K and the errors, then every weight.
TEST_F(Tuner, WritesTheProvenance)
{
    provenance.command = "build/vemo-tune tune_positions.txt weights.cpp 0";
    provenance.k = k;
    TempDir dir;
    const std::string out = dir.path + "/weights.cpp";
    tune_write(out.c_str());
    const std::string text = dir.read("weights.cpp");
    EXPECT_NE(text.find("// Made by: build/vemo-tune tune_positions.txt weights.cpp 0\n"), std::string::npos);
    EXPECT_NE(text.find("// Data: " + std::to_string(provenance.positions) + " positions"), std::string::npos);
    char hash[40];
    snprintf(hash, sizeof hash, "%016llx", (unsigned long long)provenance.data_hash);
    EXPECT_NE(text.find(hash), std::string::npos);
    EXPECT_NE(text.find("// Data set 1: engine "), std::string::npos);
    EXPECT_NE(text.find("// K = "), std::string::npos);
    int weights = 0;
    for (size_t at = text.find("S("); at != std::string::npos; at = text.find("S(", at + 1)) weights++;
    EXPECT_EQ(weights, W_COUNT);
    // the hash is FNV-1a 64 of the whole file
    FILE *f = fopen(data.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint64_t fnv = 0xcbf29ce484222325ull;
    for (int c; (c = fgetc(f)) != EOF;) fnv = (fnv ^ (uint64_t)c) * 0x100000001b3ull;
    fclose(f);
    EXPECT_EQ(provenance.data_hash, fnv);
}

}  // namespace
