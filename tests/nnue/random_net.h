// tests/nnue/random_net.h: nets of random weights in the engine's file
// format, within the trainer's bounds, for the tests and for speed
// measurements (tests/nnue/tools/make_random_net.cpp). Never a default net.
#pragma once
#include <stdint.h>
#include <string.h>
#include <string>
#include "nnue/nnue.h"

// A fixed sequence from the seed (splitmix64), so that a net is the same everywhere.
struct NetRandom {
    uint64_t s;
    uint64_t next()
    {
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    int in(int lo, int hi) { return lo + (int)(next() % (uint64_t)(hi - lo + 1)); }
};

static inline void put16(std::string &b, int v)
{
    b += (char)(v & 255);
    b += (char)((v >> 8) & 255);
}
static inline void put32(std::string &b, uint32_t v)
{
    for (int i = 0; i < 4; i++) b += (char)((v >> (8 * i)) & 255);
}

// The file's bytes: feature weights and biases within +-1.98 * 255, output
// weights within +-3 (the trainer allows 127), so that scores stay within a
// few pawns and a search with the net has an ordinary shape.
static inline std::string random_net(int hidden, int activation, uint64_t seed)
{
    NetRandom r{seed};
    std::string body;
    for (int i = 0; i < NET_INPUTS * hidden; i++) put16(body, r.in(-120, 120));
    for (int i = 0; i < hidden; i++) put16(body, r.in(-505, 505));
    for (int i = 0; i < 2 * hidden; i++) put16(body, r.in(-3, 3));
    put32(body, (uint32_t)r.in(-2000, 2000));
    uint32_t sum = 2166136261u;
    for (unsigned char c : body) sum = (sum ^ c) * 16777619u;
    std::string b(NET_MAGIC, 8);
    const uint32_t fields[10] = {NET_VERSION, NET_INPUTS, (uint32_t)hidden, 1, (uint32_t)activation, 255, 64, 400,
                                 sum,         0};
    for (uint32_t f : fields) put32(b, f);
    return b + body;
}
