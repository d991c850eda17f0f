// tests/nnue/tools/make_random_net.cpp: writes a net of random weights, for
// speed measurements with EvalFile (its play means nothing):
//     make_random_net HIDDEN FILE [SEED] [crelu]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "nnue/random_net.h"

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s HIDDEN FILE [SEED] [crelu]\n", argv[0]);
        return 2;
    }
    const int hidden = atoi(argv[1]);
    const uint64_t seed = argc > 3 ? strtoull(argv[3], NULL, 10) : 1;
    const int activation = argc > 4 && strcmp(argv[4], "crelu") == 0 ? NET_ACT_CRELU : NET_ACT_SCRELU;
    const std::string net = random_net(hidden, activation, seed);
    FILE *f = fopen(argv[2], "wb");
    if (f == NULL || fwrite(net.data(), 1, net.size(), f) != net.size() || fclose(f) != 0) {
        fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
