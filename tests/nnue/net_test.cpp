// tests/nnue/net_test.cpp: the net file as EvalFile reads it: a good file
// becomes the evaluation; a missing, short, long, damaged or foreign one is
// refused with a reason and the net in use stays, scoring as before.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <functional>
#include <string>
#include "nnue/nnue.h"
#include "nnue/random_net.h"
#include "support/support.h"

namespace {

void write_file(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f != NULL);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

void set32(std::string &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) b[at + i] = (char)(v >> (8 * i) & 255);
}

// The checksum made right again after a change to the body.
void reseal(std::string &b)
{
    uint32_t sum = 2166136261u;
    for (size_t i = 48; i < b.size(); i++) sum = (sum ^ (unsigned char)b[i]) * 16777619u;
    set32(b, 40, sum);
}

int start_score()
{
    static Position pos;
    load(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    static NetAccumulator a;
    net_refresh(&pos, &a);
    return net_evaluate(&pos, &a);
}

struct NetFile : ::testing::Test {
    TempDir dir;
    void SetUp() override { engine_setup(); }
    void TearDown() override
    {
        const char *why;
        eval_choose(EVAL_TAPERED, &why);
    }
};

TEST_F(NetFile, ARefusedFileLeavesTheNetInUse)
{
    const std::string good = random_net(32, NET_ACT_SCRELU, 5);
    const std::string path = dir.path + "/good.nnue";
    write_file(path, good);
    const char *why = NULL;
    ASSERT_EQ(eval_choose(path.c_str(), &why), 1) << why;
    ASSERT_EQ(net_active, 1);
    EXPECT_EQ(std::string(eval_name()), path);
    EXPECT_EQ(net.header.hidden, 32u);
    const int score = start_score();

    const size_t out_at = 48 + 2 * (size_t)NET_INPUTS * 32 + 2 * 32;
    struct Case {
        const char *what, *reason;  // the change, a word the reason must hold
        std::function<void(std::string &)> change;
    };
    const Case cases[] = {
        {"one byte short", "bytes", [](std::string &b) { b.pop_back(); }},
        {"one byte long", "bytes", [](std::string &b) { b += '\0'; }},
        {"header only", "bytes", [](std::string &b) { b.resize(48); }},
        {"shorter than a header", "header", [](std::string &b) { b.resize(20); }},
        {"empty", "header", [](std::string &b) { b.clear(); }},
        {"another magic", "not a net", [](std::string &b) { b[0] = 'X'; }},
        {"version 2", "version", [](std::string &b) { set32(b, 8, 2); }},
        {"769 inputs", "architecture", [](std::string &b) { set32(b, 12, 769); }},
        {"hidden 24", "architecture", [](std::string &b) { set32(b, 16, 24); }},
        {"hidden 0", "architecture", [](std::string &b) { set32(b, 16, 0); }},
        {"hidden 2048", "architecture", [](std::string &b) { set32(b, 16, 2048); }},
        {"two buckets", "architecture", [](std::string &b) { set32(b, 20, 2); }},
        {"activation 2", "architecture", [](std::string &b) { set32(b, 24, 2); }},
        {"quant_a 0", "quantisation", [](std::string &b) { set32(b, 28, 0); }},
        {"quant_a 256", "quantisation", [](std::string &b) { set32(b, 28, 256); }},
        {"scale 0", "quantisation", [](std::string &b) { set32(b, 36, 0); }},
        {"a flipped bit", "checksum", [](std::string &b) { b[1000] ^= 4; }},
        {"a flipped bit in the last byte", "checksum", [](std::string &b) { b.back() ^= 1; }},
        {"an output weight of 129", "too large",
         [&](std::string &b) {
             b[out_at + 6] = (char)129;
             b[out_at + 7] = 0;
             reseal(b);
         }},
        {"an input weight of 1100", "too large",
         [](std::string &b) {
             b[48 + 10] = (char)(1100 & 255);
             b[48 + 11] = (char)(1100 >> 8);
             reseal(b);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        c.change(bad);
        const std::string bad_path = dir.path + "/bad.nnue";
        write_file(bad_path, bad);
        EXPECT_EQ(eval_choose(bad_path.c_str(), &why), 0);
        ASSERT_TRUE(why != NULL);
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
        EXPECT_EQ(net_active, 1);
        EXPECT_EQ(std::string(eval_name()), path);
        EXPECT_EQ(start_score(), score);
    }
    // files that are not there or not files
    mkdir((dir.path + "/folder.nnue").c_str(), 0700);
    for (const std::string &name : {dir.path + "/missing.nnue", dir.path + "/folder.nnue", std::string(300, 'a')}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(eval_choose(name.c_str(), &why), 0);
        EXPECT_TRUE(why != NULL);
        EXPECT_EQ(std::string(eval_name()), path);
        EXPECT_EQ(start_score(), score);
    }
    // and the tapered evaluation by its name, in any case
    EXPECT_EQ(eval_choose("Tapered", &why), 1);
    EXPECT_EQ(net_active, 0);
    EXPECT_EQ(std::string(eval_name()), EVAL_TAPERED);
}

// Until a trained net is the default, an empty value (as a host sends to go
// back to the default) is the tapered evaluation; an embedded net, when the
// build has one, is a good one and is chosen by its name.
TEST_F(NetFile, TheDefaultAndTheEmbeddedNet)
{
    const char *why;
    ASSERT_EQ(eval_choose("", &why), 1);
    EXPECT_EQ(std::string(eval_name()), eval_default_name());
    size_t size;
    const unsigned char *data = net_embedded(&size);
    if (size == 0) {
        EXPECT_EQ(net_embedded_name(), nullptr);
        EXPECT_EQ(std::string(eval_default_name()), EVAL_TAPERED);
        return;
    }
    EXPECT_EQ(net_check(data, size), nullptr);
    ASSERT_EQ(eval_choose(net_embedded_name(), &why), 1);
    EXPECT_EQ(net_active, 1);
}

}  // namespace
