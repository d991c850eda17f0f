// tests/nnue/train_test.cpp: the trainer (tools/nnue) on the committed record
// file (3,288 records of self-play at 5,000 nodes): a tiny net learns, on the records it trains on and on those it
// holds out; its gradient is the loss's; a run stopped and resumed is the run not stopped; and the file it writes
// is the float net quantised as nnue.h says, scored by the integer formula within rounding of the floats.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>
#include "support/support.h"
#include "train.h"

static const std::string RECORDS = std::string(VEMO_DATA_DIR) + "/records.bin";

static TrainOptions tiny(const std::string &out)
{
    TrainOptions o;
    o.files = {RECORDS};
    o.hidden = 8;
    o.threads = 3;
    o.batch = 256;
    o.epochs = 6;
    o.lr = 0.01;
    o.validation_fraction = 0.1;
    o.out = out;
    o.quiet = true;
    return o;
}

static std::vector<uint8_t> bytes_of(const std::string &path)
{
    std::vector<uint8_t> data;
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) return data;
    int c;
    while ((c = fgetc(f)) != EOF) data.push_back((uint8_t)c);
    fclose(f);
    return data;
}

// The file holds 40 games: too few for a net to learn what carries over to
// games it has not seen, so every tenth record is held out here.
TEST(Trainer, LossFallsOnTrainedAndHeldOutRecords)
{
    const std::vector<uint8_t> all = bytes_of(RECORDS);
    ASSERT_GE(all.size(), 1000u * RECORD_BYTES);
    std::string trained, held;
    for (size_t i = 0; i < all.size() / RECORD_BYTES; i++)
        (i % 10 == 9 ? held : trained).append((const char *)&all[i * RECORD_BYTES], RECORD_BYTES);
    for (int act : {NET_ACT_SCRELU, NET_ACT_CRELU}) {
        SCOPED_TRACE(act);
        TempDir dir({{"trained.bin", trained}, {"held.bin", held}});
        TrainOptions o = tiny(dir.path + "/net");
        o.files = {dir.path + "/trained.bin"};
        o.validation = dir.path + "/held.bin";
        o.activation = act;
        std::vector<EpochStats> stats;
        ASSERT_EQ(train_run(o, &stats), 0);
        ASSERT_EQ(stats.size(), 7u);
        EXPECT_LT(stats.back().train_loss, 0.5 * stats[1].train_loss);
        EXPECT_LT(stats.back().validation_loss, 0.5 * stats[1].validation_loss);
        EXPECT_LT(stats.back().validation_loss, 0.25 * stats[0].validation_loss);
    }
}

// Central differences in double at every parameter of the groups that the
// samples touch, for both activations; a group whose gradient is zero
// everywhere would prove nothing, so each must have entries of some size.
TEST(Trainer, GradientMatchesFiniteDifferences)
{
    RecordFiles files;
    std::string why;
    ASSERT_TRUE(records_open({RECORDS}, &files, &why)) << why;
    ASSERT_GE(files.total, 40u);
    std::vector<Sample> samples(40);
    for (size_t i = 0; i < samples.size(); i++)
        sample_of(files.base[0] + i * 97 % files.total, 0.6, 400, &samples[i]);
    for (int act : {NET_ACT_SCRELU, NET_ACT_CRELU}) {
        SCOPED_TRACE(act);
        const NetLayout L = net_layout(8, act);
        std::vector<float> start(L.total);
        net_init(L, start.data(), 5);
        std::vector<double> p(start.begin(), start.end()), g(L.total, 0), scratch(4 * L.hidden);
        // biases that put units on both sides of the activation's corners
        for (int i = 0; i < L.hidden; i++) p[L.b1 + i] = 0.15 * (i % 5) - 0.1;
        p[L.b2] = 0.05;
        auto loss = [&](std::vector<double> *grad) {
            double sum = 0;
            for (const Sample &s : samples)
                sum += sample_loss<double>(L, p.data(), s, grad ? grad->data() : nullptr, scratch.data());
            return sum / samples.size();
        };
        loss(&g);
        for (double &x : g) x /= samples.size();
        const struct {
            const char *name;
            size_t from, to;
        } groups[] = {{"feature weights", L.w1, L.b1},
                      {"feature bias", L.b1, L.w2},
                      {"output weights", L.w2, L.b2},
                      {"output bias", L.b2, L.total}};
        for (const auto &grp : groups) {
            SCOPED_TRACE(grp.name);
            int sizeable = 0, bad = 0;
            for (size_t j = grp.from; j < grp.to; j++) {
                if (grp.from == L.w1 && g[j] == 0) continue;  // an input no sample has
                const double h = 1e-6, keep = p[j];
                p[j] = keep + h;
                const double up = loss(nullptr);
                p[j] = keep - h;
                const double down = loss(nullptr);
                p[j] = keep;
                const double numeric = (up - down) / (2 * h);
                if (fabs(numeric - g[j]) > 1e-8 + 1e-4 * fabs(g[j]) && bad++ < 5)
                    ADD_FAILURE() << "parameter " << j << ": analytic " << g[j] << ", numeric " << numeric;
                if (fabs(g[j]) > 1e-5) sizeable++;
            }
            EXPECT_GT(sizeable, 0);
        }
    }
}

// Stopped after epoch 3 and resumed from its checkpoint, a run writes the
// same net byte for byte as the run that went through, mirrored samples and all.
TEST(Trainer, ResumedRunEqualsUnbrokenRun)
{
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror ? "mirrored" : "plain");
        TempDir dir;
        TrainOptions whole = tiny(dir.path + "/whole");
        whole.mirror = mirror;
        ASSERT_EQ(train_run(whole, nullptr), 0);
        TrainOptions first = whole;
        first.out = dir.path + "/split";
        first.stop_after = 3;
        ASSERT_EQ(train_run(first, nullptr), 0);
        EXPECT_FALSE(dir.exists("split-e4.nnue"));
        TrainOptions rest = whole;
        rest.out = dir.path + "/split";
        rest.resume = dir.path + "/split.ckpt";
        ASSERT_EQ(train_run(rest, nullptr), 0);
        const std::vector<uint8_t> a = bytes_of(dir.path + "/whole.nnue"), b = bytes_of(dir.path + "/split.nnue");
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == b);
        EXPECT_TRUE(bytes_of(dir.path + "/whole.ckpt") == bytes_of(dir.path + "/split.ckpt"));
    }
}

// A mirrored sample is the sample of the position mirrored left to right:
// the same inputs, file for file, and the same target.
TEST(Trainer, MirroredSampleIsTheMirroredPosition)
{
    engine_setup();
    std::vector<uint8_t> data = bytes_of(RECORDS);
    ASSERT_GE(data.size(), 200u * RECORD_BYTES);
    static Position pos;
    for (size_t k = 0; k < 200; k++) {
        TrainingRecord r;
        memcpy(&r, data.data() + k * 37 % 3000 * RECORD_BYTES, sizeof r);
        char fen[96];
        record_fen(&r, fen);
        // the placement read backwards rank by rank
        std::string placement(fen, strchr(fen, ' ')), mirrored, rank;
        for (char c : placement + "/") {
            if (c != '/') {
                rank.insert(rank.begin(), c);
                continue;
            }
            mirrored += (mirrored.empty() ? "" : "/") + rank;
            rank.clear();
        }
        SCOPED_TRACE(fen);
        load(&pos, (mirrored + strchr(fen, ' ')).c_str());
        TrainingRecord m;
        record_pack(&pos, r.score, r.result, r.ply, &m);
        Sample a, b;
        sample_of(&r, 0.7, 400, &a);
        sample_mirror(&a);
        sample_of(&m, 0.7, 400, &b);
        ASSERT_EQ(a.n, b.n);
        std::sort(a.us, a.us + a.n), std::sort(b.us, b.us + b.n);
        std::sort(a.them, a.them + a.n), std::sort(b.them, b.them + b.n);
        EXPECT_TRUE(std::equal(a.us, a.us + a.n, b.us));
        EXPECT_TRUE(std::equal(a.them, a.them + a.n, b.them));
        EXPECT_EQ(a.target, b.target);
    }
}

// The written file holds round(w * 255) and round(w * 64) of the checkpoint's
// floats, within the bounds the engine's arithmetic needs; its integer score
// is the float score within rounding; a changed byte or a cut file is refused.
TEST(Trainer, NetFileIsTheQuantisedFloatNet)
{
    for (int act : {NET_ACT_SCRELU, NET_ACT_CRELU}) {
        SCOPED_TRACE(act);
        TempDir dir;
        TrainOptions o = tiny(dir.path + "/net");
        o.activation = act;
        o.epochs = 2;
        ASSERT_EQ(train_run(o, nullptr), 0);
        QuantNet q;
        std::string why;
        ASSERT_TRUE(net_read(dir.path + "/net.nnue", &q, &why)) << why;
        EXPECT_EQ(q.head.hidden, 8u);
        EXPECT_EQ(q.head.activation, (uint32_t)act);
        EXPECT_EQ(q.head.buckets, 1u);
        EXPECT_EQ(q.head.quant_a, 255);
        EXPECT_EQ(q.head.quant_b, 64);
        EXPECT_EQ(q.head.scale, 400);

        NetLayout L;
        int epoch;
        uint64_t step;
        std::vector<float> p, m, v;
        ASSERT_TRUE(checkpoint_read(dir.path + "/net.ckpt", &L, &epoch, &step, &p, &m, &v, &why)) << why;
        EXPECT_EQ(epoch, 2);
        for (size_t i = 0; i < q.w1.size(); i++) {
            ASSERT_EQ(q.w1[i], lrintf(p[L.w1 + i] * 255)) << i;
            ASSERT_LE(abs(q.w1[i]), 505);
        }
        for (size_t i = 0; i < q.b1.size(); i++) ASSERT_EQ(q.b1[i], lrintf(p[L.b1 + i] * 255));
        for (size_t i = 0; i < q.w2.size(); i++) {
            ASSERT_EQ(q.w2[i], lrintf(p[L.w2 + i] * 64)) << i;
            ASSERT_LE(abs(q.w2[i]), 127);
        }
        EXPECT_EQ(q.b2, lrint(p[L.b2] * 255.0 * 64.0));

        RecordFiles files;
        ASSERT_TRUE(records_open({RECORDS}, &files, &why)) << why;
        std::vector<float> deq(L.total), scratch(4 * L.hidden);
        net_dequantise(q, L, deq.data());
        double total = 0, worst = 0, moved = 0;
        for (size_t i = 0; i < files.total; i++) {
            Sample s;
            sample_of(files.base[0] + i, 0.7, 400, &s);
            const double exact = net_forward<float>(L, deq.data(), s, scratch.data()) * 400;
            const double d = fabs(exact - quant_eval(q, files.base[0] + i));
            total += d;
            worst = fmax(worst, d);
            moved += fabs(exact);
        }
        // only the two divisions' truncation toward zero separates them
        EXPECT_LT(worst, 1.1);
        EXPECT_LT(total / files.total, 0.8);
        EXPECT_GT(moved / files.total, 20.0);  // the scores are not all near 0

        std::vector<uint8_t> data = bytes_of(dir.path + "/net.nnue");
        ASSERT_TRUE(net_parse(data.data(), data.size(), &q, &why)) << why;
        data[data.size() / 2] ^= 1;
        EXPECT_FALSE(net_parse(data.data(), data.size(), &q, &why));
        EXPECT_EQ(why, "checksum");
        data[data.size() / 2] ^= 1;
        EXPECT_FALSE(net_parse(data.data(), data.size() - 2, &q, &why));
    }
}

// A file that ends inside a record (one still being written) trains on the
// whole ones; a piece of a kind the net has no inputs for refuses the file.
TEST(Trainer, RecordFilesAreCheckedWhenOpened)
{
    const std::vector<uint8_t> all = bytes_of(RECORDS);
    ASSERT_GE(all.size(), 3u * RECORD_BYTES);
    std::string three(all.begin(), all.begin() + 3 * RECORD_BYTES);
    TempDir dir({{"cut.bin", three + "12345"}});
    RecordFiles files;
    std::string why;
    ASSERT_TRUE(records_open({dir.path + "/cut.bin"}, &files, &why)) << why;
    EXPECT_EQ(files.total, 3u);

    three[RECORD_BYTES + 8] |= 7;  // record 1's first piece: kind 7
    TempDir bad({{"bad.bin", three}});
    RecordFiles refused;
    EXPECT_FALSE(records_open({bad.path + "/bad.bin"}, &refused, &why));
    EXPECT_NE(why.find("record 1 "), std::string::npos) << why;
}
