// uci/perft.cpp: "go perft N", the move-generator count that perft tools and
// hosts ask for: leaves below each legal move, then the total.
#include <stdio.h>
#include "io/io.h"
#include "uci/uci.h"
#include "verify/verify.h"

static MoveList perft_root;  // apart from uci_list, which "go" owns

void go_perft(Position *p, const char *depth_word)
{
    if (position_refused) {
        printf("info string no position to count: the last position command was refused\n");
        return;
    }
    const int limit = perft_depth_limit(p);
    const int depth = uci_number(depth_word);
    if (depth < 1 || depth > limit) {
        printf("info string go perft needs a depth from 1 to %d\n", limit);
        return;
    }
    const int n = makemovelist(p, perft_root);
    uint64_t total = 0;
    count_watch_input(1);
    for (int i = 0; i < n; i++) {
        domove(perft_root[i], p);
        const uint64_t count = perft_leaves(p, depth - 1);
        undomove(p);
        if (count_abandoned) break;
        char text[8];
        uci_move_text(perft_root[i], text);
        printf("%s: %llu\n", text, (unsigned long long)count);
        total += count;
    }
    count_watch_input(0);
    if (count_abandoned) return;  // the host has gone: no total that is not one
    printf("\nNodes searched: %llu\n", (unsigned long long)total);
}
