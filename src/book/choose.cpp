// book/choose.cpp: the weighted choice of a book move, from a seeded generator.
#include "book/book.h"

// The seed of every process: a book game repeats itself from one run to the next.
static const uint64_t BOOK_SEED = 0x5eed0b00c0ffee11ULL;
static uint64_t book_state = BOOK_SEED;

enum { BOOK_ENTRIES_MAX = 256 };  // entries read from the file at a time
static BookEntry found[BOOK_ENTRIES_MAX];

void book_seed(uint64_t seed) { book_state = seed; }

void reset_book_globals()
{
    book_close();
    book_state = BOOK_SEED;
}

// splitmix64: one step of a counter through a mixing function, good enough
// for picking among a handful of moves and the same on every machine.
static uint64_t book_next()
{
    uint64_t z = (book_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Calls `visit` with every entry of the key whose move is legal in p and whose
// weight is above 0, in file order, until it returns 1; a key may have any
// number of entries. Returns 1 when `visit` did.
template <class Visit> static int each_playable(Position *p, uint64_t key, Visit visit)
{
    long skip = 0;
    for (;;) {
        const int n = book_entries_after(key, skip, found, BOOK_ENTRIES_MAX);
        for (int i = 0; i < n; i++) {
            Move m;
            if (found[i].weight == 0 || !book_find_move(p, found[i].move, &m)) continue;
            if (visit(m, (int)found[i].weight)) return 1;
        }
        if (n < BOOK_ENTRIES_MAX) return 0;
        skip += n;
    }
}

int book_choose(Position *p, Move *out, int *weight, int *total)
{
    if (UCI_Chess960) return 0;
    const uint64_t key = book_key(p);
    // the sum of the playable weights, then the one the draw falls on
    uint64_t sum = 0;
    each_playable(p, key, [&](Move, int w) {
        sum += (uint64_t)w;
        return 0;
    });
    if (sum == 0) return 0;
    uint64_t r = book_next() % sum;
    return each_playable(p, key, [&](Move m, int w) {
        if (r >= (uint64_t)w) {
            r -= (uint64_t)w;
            return 0;
        }
        *out = m;
        *weight = w;
        *total = sum > INT32_MAX ? INT32_MAX : (int)sum;
        return 1;
    });
}
