// deep/table.cpp: the transposition table of the search behind the Hash
// option, shared by its threads without locks. It is allocated only when the
// size is set, never during a search, and the original search never touches it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <atomic>
#include "deep/tree.h"

int hash_mb = 0;
int hash_mb_limit = HASH_MAX_MB;
uint8_t table_generation = 0;

// An entry is two words: the data, and the key xor the data. A reader takes
// the data only when the two agree with its key, so a slot that two threads
// wrote at once (one word from each) reads as another position's: a miss,
// never a wrong move or score. The move is checked for legality before use.
struct TableSlot {
    std::atomic<uint64_t> check;  // key ^ data
    std::atomic<uint64_t> data;
};
static_assert(sizeof(TableSlot) * TABLE_BUCKET == 64, "a bucket is a cache line");

// The data word: from 7 bits, to 7, kind 5, bound 2, depth 8 (+128),
// generation 8, score 27 (signed).
static inline uint64_t pack(int from, int to, int kind, int bound, int depth, int generation, int score)
{
    return (uint64_t)(from & 127) | (uint64_t)(to & 127) << 7 | (uint64_t)(kind & 31) << 14 |
           (uint64_t)(bound & 3) << 19 | (uint64_t)((depth + 128) & 255) << 21 |
           (uint64_t)(generation & 255) << 29 | (uint64_t)(uint32_t)(score & ((1 << 27) - 1)) << 37;
}
static inline int data_from(uint64_t d) { return (int)(d & 127); }
static inline int data_to(uint64_t d) { return (int)(d >> 7 & 127); }
static inline int data_kind(uint64_t d) { return (int)(d >> 14 & 31); }
static inline int data_bound(uint64_t d) { return (int)(d >> 19 & 3); }
static inline int data_depth(uint64_t d) { return (int)(d >> 21 & 255) - 128; }
static inline int data_generation(uint64_t d) { return (int)(d >> 29 & 255); }
static inline int data_score(uint64_t d) { return (int)((int64_t)d >> 37); }

// The table of the option Hash, which every thread of a search shares.
static TableSlot *shared_table = NULL;
static uint64_t shared_buckets = 0;  // a power of two; 0 while there is no table

// The table this thread's search reads and writes, and its generation: the
// shared one, attached as a search starts, or a lone search's own. Per
// thread, so that lone searches run side by side; a __thread load costs
// what a global's does.
static __thread TableSlot *table = NULL;
static __thread uint64_t table_buckets = 0;
static __thread uint8_t search_generation = 0;

void table_attach_shared()
{
    table = shared_table;
    table_buckets = shared_buckets;
    search_generation = table_generation;
}

// A thread that has attached no table (it has run no search) uses the shared
// one; true when there is none.
static bool no_table()
{
    if (shared_table == NULL) return true;
    table_attach_shared();
    return false;
}

// The position key leaves the castling rights out; two positions that differ
// only in them must not share an entry. Fixed constants, so that the
// generator's draws behind the position keys stay as they are.
static constexpr uint64_t castle_mix(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

struct CastleKeys {
    uint64_t k[64];
};

static constexpr CastleKeys make_castle_keys()
{
    CastleKeys c{};
    for (int i = 1; i < 64; i++) c.k[i] = castle_mix((uint64_t)i);
    return c;
}

static constexpr CastleKeys castle_keys = make_castle_keys();

uint64_t table_key(const Position *p)
{
    const int flags = p->moved_K | p->moved_k << 1 | p->moved_RL << 2 | p->moved_RR << 3 | p->moved_rL << 4 |
                      p->moved_rR << 5;
    return p->hash_key ^ castle_keys.k[flags & 63];
}

// On a cache line's boundary, so that a bucket is one line to fetch, not two;
// a table of 2 MB or more on a 2 MB boundary and, where the system offers
// them, in huge pages: a probe then seldom misses the address translation
// cache on top of the data cache.
static void *table_alloc(size_t bytes)
{
    const size_t huge = (size_t)2 << 20;
    void *mem = aligned_alloc(bytes >= huge ? huge : 64, bytes);
#if defined(MADV_HUGEPAGE)
    if (mem != NULL && bytes >= huge) madvise(mem, bytes, MADV_HUGEPAGE);
#endif
    return mem;
}

int hash_resize(int mb)
{
    if (mb < 0 || mb > HASH_MAX_MB) {
        printf("info string Hash must be 0 to %d MB; the table stays at %d MB\n", HASH_MAX_MB, hash_mb);
        return 0;
    }
    if (mb == hash_mb && (mb == 0 || shared_table != NULL)) {
        hash_clear();
        return 1;
    }
    if (mb == 0) {
        free(shared_table);
        shared_table = NULL;
        shared_buckets = 0;
        hash_mb = 0;
        table_attach_shared();
        return 1;
    }
    uint64_t bytes = (uint64_t)mb << 20;
    uint64_t buckets = 1;
    while (buckets * 2 * TABLE_BUCKET * sizeof(TableSlot) <= bytes) buckets *= 2;
    void *mem = mb <= hash_mb_limit ? table_alloc((size_t)(buckets * TABLE_BUCKET * sizeof(TableSlot))) : NULL;
    if (mem == NULL) {
        printf("info string no memory for a Hash of %d MB; the table stays at %d MB\n", mb, hash_mb);
        return 0;
    }
    free(shared_table);
    shared_table = (TableSlot *)mem;
    shared_buckets = buckets;
    hash_mb = mb;
    hash_clear();
    deep_prepare();
    return 1;
}

// No table, the full size limit, generation 0: as the program starts.
void reset_table_globals()
{
    hash_resize(0);
    hash_mb_limit = HASH_MAX_MB;
    table_generation = 0;
    table_attach_shared();
}

// Only between searches, when no other thread reads or writes.
void hash_clear()
{
    if (shared_table) memset((void *)shared_table, 0, (size_t)(shared_buckets * TABLE_BUCKET * sizeof(TableSlot)));
    table_generation = 0;
    table_attach_shared();
}

uint64_t table_entries() { return shared_buckets * TABLE_BUCKET; }

// ---- a lone search's own table ----
int own_table_make(OwnTable *o, int mb)
{
    uint64_t buckets = 1;
    while (buckets * 2 * TABLE_BUCKET * sizeof(TableSlot) <= (uint64_t)mb << 20) buckets *= 2;
    o->slots = table_alloc((size_t)(buckets * TABLE_BUCKET * sizeof(TableSlot)));
    o->buckets = o->slots != NULL ? buckets : 0;
    own_table_clear(o);
    return o->slots != NULL;
}

void own_table_free(OwnTable *o)
{
    free(o->slots);
    o->slots = NULL;
    o->buckets = 0;
}

void own_table_clear(OwnTable *o)
{
    if (o->slots) memset(o->slots, 0, (size_t)(o->buckets * TABLE_BUCKET * sizeof(TableSlot)));
    o->generation = 0;
}

void own_table_attach(const OwnTable *o)
{
    table = (TableSlot *)o->slots;
    table_buckets = o->buckets;
    search_generation = o->generation;
}

// A sample from the start of the table: the keys spread over all of it alike.
int table_hashfull()
{
    const uint64_t n = table_entries() < 1000 ? table_entries() : 1000;
    if (n == 0) return 0;
    uint64_t used = 0;
    for (uint64_t i = 0; i < n; i++) {
        const uint64_t d = table[i].data.load(std::memory_order_relaxed);
        used += data_bound(d) != 0 && data_generation(d) == table_generation;
    }
    return (int)(used * 1000 / n);
}

static inline TableSlot *bucket_of(uint64_t key) { return table + (key & (table_buckets - 1)) * TABLE_BUCKET; }

// The child's key from the move alone (ordinary moves). A guess: a move that
// changes the castling rights fetches a bucket nobody reads, which costs a
// little time and never a result.
uint64_t table_prefetch_child(const Position *p, uint64_t key, const Move &m)
{
    if ((table == NULL && no_table()) || m.kind != KIND_NORMAL) return 0;
    const int a = m.from, b = m.to, P = p->squares[a];
    uint64_t d = hash_side ^ make_key(P, a) ^ make_key(P, b) ^ make_key(p->squares[b], b);
    if (p->ep_field) d ^= ephashkey[p->ep_field];
    if ((P == PAWN || P == -PAWN) && (b - a == 20 || a - b == 20)) d ^= ephashkey[(a + b) / 2];
    __builtin_prefetch(bucket_of(key ^ d));
    return d;
}

int table_probe(uint64_t key, int at_ply, TableHit *hit)
{
    if (table == NULL && no_table()) return 0;
    TableSlot *b = bucket_of(key);
    for (int i = 0; i < TABLE_BUCKET; i++) {
        const uint64_t d = b[i].data.load(std::memory_order_relaxed);
        const uint64_t c = b[i].check.load(std::memory_order_relaxed);
        if ((c ^ d) != key || data_bound(d) == 0) continue;
        hit->score = score_from_table(data_score(d), at_ply);
        hit->from = data_from(d);
        hit->to = data_to(d);
        hit->kind = data_kind(d);
        hit->depth = data_depth(d);
        hit->bound = data_bound(d);
        return 1;
    }
    return 0;
}

// Mate scores count plies from the root; in the table they count from the
// node, so that an entry means the same wherever the position recurs.
int score_to_table(int v, int at_ply)
{
    if (v > MATE_BOUND) return v + at_ply;
    if (v < -MATE_BOUND) return v - at_ply;
    return v;
}

int score_from_table(int v, int at_ply)
{
    if (v > MATE_BOUND) return v - at_ply;
    if (v < -MATE_BOUND) return v + at_ply;
    return v;
}

// Same position: keep its entry unless the new one is much shallower and not
// exact. Otherwise the shallowest entry of an older search makes room.
void table_store(uint64_t key, int score, int depth, int bound, Move m, int at_ply)
{
    if (table == NULL && no_table()) return;
    TableSlot *b = bucket_of(key);
    TableSlot *e = NULL;
    uint64_t old = 0;
    for (int i = 0; i < TABLE_BUCKET; i++) {
        const uint64_t d = b[i].data.load(std::memory_order_relaxed);
        if ((b[i].check.load(std::memory_order_relaxed) ^ d) == key && data_bound(d) != 0) {
            e = &b[i];
            old = d;
            break;
        }
    }
    int from = m.from, to = m.to, kind = m.kind;
    if (e != NULL) {
        if (bound != BOUND_EXACT && depth + 3 < data_depth(old) && data_generation(old) == search_generation)
            return;
        if (from == 0 && data_from(old) != 0) {  // no move found: the old one still orders well
            from = data_from(old);
            to = data_to(old);
            kind = data_kind(old);
        }
    } else {
        e = &b[0];
        int worst = 1 << 30;
        for (int i = 0; i < TABLE_BUCKET; i++) {
            const uint64_t d = b[i].data.load(std::memory_order_relaxed);
            const int age = (uint8_t)(search_generation - data_generation(d));
            const int worth = data_bound(d) == 0 ? -1000 : data_depth(d) - 8 * age;
            if (worth < worst) {
                worst = worth;
                e = &b[i];
            }
        }
    }
    const int dp = depth < -100 ? -100 : depth > 100 ? 100 : depth;
    const uint64_t d = pack(from, to, kind, bound, dp, search_generation, score_to_table(score, at_ply));
    e->data.store(d, std::memory_order_relaxed);
    e->check.store(key ^ d, std::memory_order_relaxed);
}
