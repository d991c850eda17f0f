// search/table.cpp: the transposition table of the search behind the Hash
// option. It is allocated only when the size is set, never during a search,
// and the original search never touches it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "search/search.h"

int hash_mb = 0;
int hash_mb_limit = HASH_MAX_MB;
uint8_t table_generation = 0;

static TableEntry *table = NULL;
static uint64_t table_buckets = 0;  // a power of two; 0 while there is no table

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

int hash_resize(int mb)
{
    if (mb < 0 || mb > HASH_MAX_MB) {
        printf("info string Hash must be 0 to %d MB; the table stays at %d MB\n", HASH_MAX_MB, hash_mb);
        return 0;
    }
    if (mb == hash_mb && (mb == 0 || table != NULL)) {
        hash_clear();
        return 1;
    }
    if (mb == 0) {
        free(table);
        table = NULL;
        table_buckets = 0;
        hash_mb = 0;
        return 1;
    }
    uint64_t bytes = (uint64_t)mb << 20;
    uint64_t buckets = 1;
    while (buckets * 2 * TABLE_BUCKET * sizeof(TableEntry) <= bytes) buckets *= 2;
    void *mem = mb <= hash_mb_limit ? malloc((size_t)(buckets * TABLE_BUCKET * sizeof(TableEntry))) : NULL;
    if (mem == NULL) {
        printf("info string no memory for a Hash of %d MB; the table stays at %d MB\n", mb, hash_mb);
        return 0;
    }
    free(table);
    table = (TableEntry *)mem;
    table_buckets = buckets;
    hash_mb = mb;
    hash_clear();
    return 1;
}

// No table, the full size limit, generation 0: as the program starts.
void reset_table_globals()
{
    hash_resize(0);
    hash_mb_limit = HASH_MAX_MB;
    table_generation = 0;
}

void hash_clear()
{
    if (table) memset(table, 0, (size_t)(table_buckets * TABLE_BUCKET * sizeof(TableEntry)));
    table_generation = 0;
}

uint64_t table_entries() { return table_buckets * TABLE_BUCKET; }

TableEntry *table_probe(uint64_t key)
{
    if (table == NULL) return NULL;
    TableEntry *b = table + (key & (table_buckets - 1)) * TABLE_BUCKET;
    const uint32_t check = (uint32_t)(key >> 32);
    for (int i = 0; i < TABLE_BUCKET; i++)
        if (b[i].check == check && b[i].bound != 0) return &b[i];
    return NULL;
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
    if (table == NULL) return;
    TableEntry *b = table + (key & (table_buckets - 1)) * TABLE_BUCKET;
    const uint32_t check = (uint32_t)(key >> 32);
    TableEntry *e = NULL;
    for (int i = 0; i < TABLE_BUCKET; i++)
        if (b[i].check == check && b[i].bound != 0) {
            e = &b[i];
            break;
        }
    if (e != NULL) {
        if (bound != BOUND_EXACT && depth + 3 < e->depth && e->generation == table_generation) return;
        if (m.from == 0 && e->from != 0) {  // no move found: the old one still orders well
            m.from = e->from;
            m.to = e->to;
            m.kind = e->kind;
        }
    } else {
        e = &b[0];
        int worst = 1 << 30;
        for (int i = 0; i < TABLE_BUCKET; i++) {
            const int age = (uint8_t)(table_generation - b[i].generation);
            const int worth = b[i].bound == 0 ? -1000 : b[i].depth - 8 * age;
            if (worth < worst) {
                worst = worth;
                e = &b[i];
            }
        }
    }
    e->check = check;
    e->score = score_to_table(score, at_ply);
    e->from = (uint8_t)m.from;
    e->to = (uint8_t)m.to;
    e->kind = (uint8_t)m.kind;
    e->depth = (int8_t)(depth < -100 ? -100 : depth > 100 ? 100 : depth);
    e->bound = (uint8_t)bound;
    e->generation = table_generation;
}
