// syzygy/fathom.h: private to syzygy/. The library's entry points, looked up
// when it is opened; each is null until then (and in a build without its header).
#pragma once
#include "syzygy/syzygy.h"
#if defined(VEMO_FATHOM)
#include <tbprobe.h>

struct FathomCalls {
    bool (*init)(const char *path);
    unsigned (*probe_wdl)(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks,
                          uint64_t bishops, uint64_t knights, uint64_t pawns, unsigned ep, bool turn);
    int (*root_dtz)(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks,
                    uint64_t bishops, uint64_t knights, uint64_t pawns, unsigned rule50, unsigned castling,
                    unsigned ep, bool turn, bool repeated, bool use_rule50, TbRootMoves *results);
    int (*root_wdl)(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks,
                    uint64_t bishops, uint64_t knights, uint64_t pawns, unsigned rule50, unsigned castling,
                    unsigned ep, bool turn, bool use_rule50, TbRootMoves *results);
    unsigned (*root)(uint64_t white, uint64_t black, uint64_t kings, uint64_t queens, uint64_t rooks, uint64_t bishops,
                     uint64_t knights, uint64_t pawns, unsigned rule50, unsigned ep, bool turn, unsigned *results);
    unsigned *largest;  // the library's TB_LARGEST
};
// Filled by the first syzygy_set_path with a path; `init` null while the library is not open.
extern FathomCalls fathom;
#endif
