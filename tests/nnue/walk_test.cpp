// tests/nnue/walk_test.cpp: the net's arithmetic on every path this build and
// processor have. On a walk of positions from the suites (castling of both
// kinds, en passant, promotions, passes), accumulators kept by the stack
// equal fresh ones, and every path's score equals the file's formula worked
// out here in 64-bit integers from the file's bytes. Then whole Hash
// searches with the net count the same nodes on every path.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "io/io.h"
#include "nnue/nnue.h"
#include "nnue/random_net.h"
#include "support/support.h"
#include "uci/uci.h"

namespace {

// The net of a file, read independently of the engine's loader.
struct Reference {
    int hidden, activation, qa, qb, scale;
    std::vector<int> w, bias, out;
    int64_t out_bias;
};

int rd16(const std::string &b, size_t at)
{
    return (int16_t)((unsigned char)b[at] | (unsigned char)b[at + 1] << 8);
}
int64_t rd32(const std::string &b, size_t at)
{
    return (int32_t)((uint32_t)(unsigned char)b[at] | (uint32_t)(unsigned char)b[at + 1] << 8 |
                     (uint32_t)(unsigned char)b[at + 2] << 16 | (uint32_t)(unsigned char)b[at + 3] << 24);
}

Reference reference_of(const std::string &b)
{
    Reference r;
    r.hidden = (int)rd32(b, 16);
    r.activation = (int)rd32(b, 24);
    r.qa = (int)rd32(b, 28);
    r.qb = (int)rd32(b, 32);
    r.scale = (int)rd32(b, 36);
    size_t at = 48;
    for (int i = 0; i < NET_INPUTS * r.hidden; i++, at += 2) r.w.push_back(rd16(b, at));
    for (int i = 0; i < r.hidden; i++, at += 2) r.bias.push_back(rd16(b, at));
    for (int i = 0; i < 2 * r.hidden; i++, at += 2) r.out.push_back(rd16(b, at));
    r.out_bias = rd32(b, at);
    return r;
}

// The header's formula, side to move's half first.
int reference_score(const Reference &r, const Position *p)
{
    int64_t sum = 0;
    for (int half = 0; half < 2; half++) {
        const int view_white = (p->color == 1) == (half == 0);
        int f[64];
        const int n = position_features(p, view_white, f);
        for (int j = 0; j < r.hidden; j++) {
            int64_t acc = r.bias[j];
            for (int k = 0; k < n; k++) acc += r.w[(size_t)f[k] * r.hidden + j];
            const int64_t a = acc < 0 ? 0 : acc > r.qa ? r.qa : acc;
            const int64_t w = r.out[half * r.hidden + j];
            sum += r.activation == NET_ACT_SCRELU ? a * a * w : a * w;
        }
    }
    if (r.activation == NET_ACT_SCRELU) sum /= r.qa;
    int64_t v = (sum + r.out_bias) * r.scale / ((int64_t)r.qa * r.qb);
    const int64_t limit = NET_SCORE_LIMIT;
    return (int)(v > limit ? limit : v < -limit ? -limit : v);
}

// A net whose units all sit at the top of their range and whose output
// weights are all the largest: the sums reach past 32 bits before the bias
// brings the score back, so a path that kept them narrower would differ.
std::string saturated_net(int hidden)
{
    std::string b = random_net(hidden, NET_ACT_SCRELU, 3);
    std::string body = b.substr(48);
    const size_t bias_at = 2 * (size_t)NET_INPUTS * hidden, out_at = bias_at + 2 * hidden;
    for (int j = 0; j < hidden; j++)
        body[bias_at + 2 * j] = (char)(505 & 255), body[bias_at + 2 * j + 1] = 505 >> 8;
    for (int j = 0; j < 2 * hidden; j++) body[out_at + 2 * j] = 127, body[out_at + 2 * j + 1] = 0;
    // the feature weights small enough that 505 - 32 * 7 stays above 255
    for (int i = 0; i < NET_INPUTS * hidden; i++) {
        const int v = rd16(body, 2 * i) % 8;
        body[2 * i] = (char)(v & 255), body[2 * i + 1] = (char)((v >> 8) & 255);
    }
    const int64_t ob = -(int64_t)2 * hidden * 255 * 127 + 123456;
    for (int i = 0; i < 4; i++) body[out_at + 4 * hidden + i] = (char)((uint64_t)ob >> (8 * i) & 255);
    uint32_t sum = 2166136261u;
    for (unsigned char c : body) sum = (sum ^ c) * 16777619u;
    for (int i = 0; i < 4; i++) b[40 + i] = (char)(sum >> (8 * i) & 255);
    return b.substr(0, 48) + body;
}

struct Walker {
    const Reference *ref;
    NetStack stack[NET_PATHS];
    int paths[NET_PATHS], path_n = 0;
    int nodes = 0, evaluated = 0, failures = 0;

    void check(Position *p, int at)
    {
        evaluated++;
        const int want = reference_score(*ref, p);
        NetAccumulator fresh;
        net_use_path(NET_PATH_PLAIN);
        net_refresh(p, &fresh);
        for (int i = 0; i < path_n && failures < 5; i++) {
            net_use_path(paths[i]);
            const NetAccumulator *a = net_stack_get(&stack[i], at, p);
            const size_t bytes = sizeof(int16_t) * ref->hidden;
            if (memcmp(a->v[0], fresh.v[0], bytes) != 0 || memcmp(a->v[1], fresh.v[1], bytes) != 0) {
                ADD_FAILURE() << "path " << paths[i] << ": accumulator differs from a fresh one at ply " << at;
                failures++;
            }
            const int got = net_evaluate(p, a);
            if (got != want) {
                ADD_FAILURE() << "path " << paths[i] << ": score " << got << ", the formula gives " << want;
                failures++;
            }
        }
    }

    // Every node is made; about half evaluate, so that the stack also
    // catches up over several plies at once.
    void walk(Position *p, int depth, int at)
    {
        nodes++;
        if (at == 0 || (p->hash_key >> 17 & 1) || depth == 0) check(p, at);
        if (depth == 0 || failures) return;
        Move list[256];
        const int n = makemovelist(p, list);
        for (int i = 0; i < n; i++) {
            domove(list[i], p);
            for (int k = 0; k < path_n; k++) net_stack_move(&stack[k], at + 1, p);
            walk(p, depth - 1, at + 1);
            undomove(p);
        }
        // a pass: the same inputs, the other side to move
        if (at > 0) {
            for (int k = 0; k < path_n; k++) net_stack_pass(&stack[k], at + 1);
            p->color = -p->color;
            check(p, at + 1);
            p->color = -p->color;
        }
    }
};

struct NetWalk : ::testing::Test {
    TempDir dir;
    void SetUp() override { engine_setup(); }
    void TearDown() override
    {
        net_use_path(NET_PATH_AVX2) || net_use_path(NET_PATH_SSE2);
        const char *why;
        eval_choose(EVAL_TAPERED, &why);
        UCI_Chess960 = 0;
    }
    std::string install(const std::string &bytes)
    {
        const std::string path = dir.path + "/walk.nnue";
        FILE *f = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        const char *why = NULL;
        EXPECT_EQ(eval_choose(path.c_str(), &why), 1) << (why ? why : "");
        return path;
    }
};

TEST_F(NetWalk, EveryPathKeepsTheAccumulatorsAndGivesTheFormulasScore)
{
    struct Case {
        const char *what;
        std::string bytes;
        int depth;
    };
    const Case cases[] = {
        {"256 SCReLU", random_net(256, NET_ACT_SCRELU, 11), 2},
        {"32 CReLU", random_net(32, NET_ACT_CRELU, 12), 2},
        {"1024 saturated", saturated_net(1024), 1},
    };
    static Position pos;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        install(c.bytes);
        const Reference ref = reference_of(c.bytes);
        static Walker w;
        w.ref = &ref;
        w.path_n = w.nodes = w.evaluated = w.failures = 0;
        for (int p = 0; p < NET_PATHS; p++)
            if (net_use_path(p)) w.paths[w.path_n++] = p;
        for (int chess960 = 0; chess960 <= 1; chess960++) {
            UCI_Chess960 = chess960;
            const char *file = chess960 ? "/chess960.epd" : "/standard.epd";
            for (const auto &entry : read_suite(std::string(VEMO_DATA_DIR) + file)) {
                SCOPED_TRACE(entry.second.fen);
                load(&pos, entry.second.fen.c_str());
                for (int k = 0; k < w.path_n; k++) {
                    net_use_path(w.paths[k]);
                    net_stack_root(&w.stack[k], &pos);
                }
                w.walk(&pos, c.depth, 0);
                ASSERT_EQ(w.failures, 0);
            }
        }
        printf("%s: %d paths, %d nodes, %d evaluated\n", c.what, w.path_n, w.nodes, w.evaluated);
        EXPECT_GT(w.evaluated, 1000);
    }
    UCI_Chess960 = 0;
}

// Lines of moves and passes evaluated seldom (a stretch longer than a
// refresh is made from scratch) or often (caught up ply by ply).
TEST_F(NetWalk, LongLinesCatchUpOrRefresh)
{
    const std::string bytes = random_net(64, NET_ACT_SCRELU, 13);
    install(bytes);
    const Reference ref = reference_of(bytes);
    static Walker w;
    w.ref = &ref;
    w.path_n = w.nodes = w.evaluated = w.failures = 0;
    for (int p = 0; p < NET_PATHS; p++)
        if (net_use_path(p)) w.paths[w.path_n++] = p;
    static Position pos;
    NetRandom r{99};
    for (const auto &entry : read_suite(std::string(VEMO_DATA_DIR) + "/standard.epd")) {
        for (int every : {1, 3, 7, 19}) {
            SCOPED_TRACE(entry.second.fen + " every " + std::to_string(every));
            load(&pos, entry.second.fen.c_str());
            for (int k = 0; k < w.path_n; k++) {
                net_use_path(w.paths[k]);
                net_stack_root(&w.stack[k], &pos);
            }
            int made = 0;
            for (int at = 1; at < MAX_PLY; at++) {
                Move list[256];
                const int n = makemovelist(&pos, list);
                if (n == 0) break;
                if (r.in(0, 39) == 0 && !imschach(&pos)) {
                    for (int k = 0; k < w.path_n; k++) net_stack_pass(&w.stack[k], at);
                    pos.color = -pos.color;
                    if (at % every == 0) w.check(&pos, at);
                    pos.color = -pos.color;
                    break;  // a pass ends the line: the board's side stays as it was
                }
                domove(list[r.in(0, n - 1)], &pos);
                made++;
                for (int k = 0; k < w.path_n; k++) net_stack_move(&w.stack[k], at, &pos);
                if (at % every == 0) w.check(&pos, at);
            }
            while (made-- > 0) undomove(&pos);
            ASSERT_EQ(w.failures, 0);
        }
    }
    EXPECT_GT(w.evaluated, 1000);
}

// The whole search with the net, lazy accumulators, passes and all: the same
// nodes, score and line on every path.
TEST_F(NetWalk, HashSearchesAgreeOnEveryPath)
{
    install(random_net(256, NET_ACT_SCRELU, 21));
    UCI_mode = 0;
    CONSOLE = 0;
    input_silent();
    ASSERT_EQ(hash_resize(4), 1);
    static Position pos;
    const char *fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    };
    std::string first;
    for (int p = 0; p < NET_PATHS; p++) {
        if (!net_use_path(p)) continue;
        std::string seen;
        for (const char *fen : fens) {
            hash_clear();
            deep_new_game();
            load(&pos, fen);
            const BenchResult r = bench_search(&pos, 7);
            seen += std::to_string(r.nodes) + " " + std::to_string(r.score) + " " + r.line + "\n";
        }
        if (first.empty()) first = seen;
        EXPECT_EQ(seen, first) << "path " << p;
    }
    printf("%s", first.c_str());
    hash_resize(0);
    CONSOLE = 1;
    input_reset_for_tests();
}

}  // namespace
