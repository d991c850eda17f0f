// datagen/datagen.h: self-play for the neural evaluation's training data.
// Games between two copies of the search with the table, each move searched
// to a fixed node count by a lone search (deep/), openings drawn at random,
// games ended by the rules or adjudicated as the match harness does. The
// quiet positions go out as training records (nnue/), game after game in
// order, so that a run is the same bytes from the same seed on any number of
// threads, and can be stopped, resumed and extended.
#pragma once
#include <stdint.h>
#include "deep/deep.h"
#include "nnue/nnue.h"

// ---- a run's recipe ---------------------------------------------------------------------------
enum { DATAGEN_PATH_MAX = 512 };
struct DatagenPlan {
    uint64_t seed;             // game i's draws come from (seed, i) alone
    uint64_t games;            // games the file holds when the run is done
    uint64_t nodes;            // soft node count of each move's search
    uint64_t hard_nodes;       // its hard cap
    int table_mb;              // each thread's own table
    int plies_min, plies_max;  // random plies of an opening
    int balance_cp;            // an opening whose short search scores beyond this either way is thrown away
    // adjudication as the harness's --resign MOVES,CP --draw MOVENUMBER,MOVES,CP --maxmoves N
    int resign_moves, resign_cp;
    int draw_move_number, draw_moves, draw_cp;
    int max_moves;
    char openings[DATAGEN_PATH_MAX];  // an EPD file to start from, "" for the start position
    // the evaluation of the searches, as EvalFile takes it, and the net's
    // checksum once chosen (0 for the tapered evaluation): a resumed run must
    // play with the same net
    char eval[DATAGEN_PATH_MAX];
    uint32_t eval_checksum;
};
void datagen_defaults(DatagenPlan *plan);

// ---- game.cpp: one game ---------------------------------------------------------------------
// How a game ended.
enum {
    END_MATE,
    END_STALEMATE,
    END_MATERIAL,    // insufficient material
    END_FIFTY,       // fifty-move rule
    END_REPETITION,  // threefold
    END_RESIGN,      // adjudicated: both sides' scores put one side far behind
    END_DRAWN,       // adjudicated: both sides' scores near zero
    END_MOVE_CAP,
    END_NO_OPENING,  // no balanced opening found: no game
};
const char *game_end_name(int end);

// The harness's adjudication by scores: after every move, the mover's colour
// (1 White, -1 Black), its search's score from its own side (a mate beyond
// any margin) and the full-move number of the position it moved in. Returns
// RESULT_* when the game is to be adjudicated, else -1; *end says how.
struct Adjudicator {
    int loser[2], behind[2];  // by mover (0 White): the side its last scores put behind, and for how many moves
    int level[2];             // by mover: its last scores in a row within the draw margin, after the move number
};
void adjudicator_start(Adjudicator *a);
int adjudicator_update(Adjudicator *a, const DatagenPlan *plan, int color, int score, int move_number, int *end);

// Draw by the rules: no mating material for either side (as the harness
// counts it: kings alone, one minor piece, or bishops all on one colour).
bool insufficient_material(const Position *p);

// The openings a run starts from: positions read in the main thread.
struct OpeningSet {
    Position *list;
    int count;
};
// The start position alone, or every FEN/EPD line of path; 0 when the file
// cannot be read or holds no position.
int openings_load(OpeningSet *o, const Position *start, const char *path);
void openings_free(OpeningSet *o);

enum { GAME_PLIES_MAX = 2 * 1000 };  // moves a game can hold (the move cap stays below)
struct GameRecord {
    Position start;  // the position after the opening, where the searched moves begin
    int moves_n;
    Move moves[GAME_PLIES_MAX];
    int scores[GAME_PLIES_MAX];  // each move's score, the mover's side
    int result;                  // RESULT_*
    int end;                     // END_*
    int openings_tried;          // openings thrown away + 1
    int records_n;
    TrainingRecord records[GAME_PLIES_MAX];
};
// Game `index` of the plan's run, played on the calling thread with its lone
// search s (one per thread). Its draws come from (seed, index) alone and s
// starts it from a clean state, so the game is the same on any thread.
void datagen_game(LoneSearch *s, const DatagenPlan *plan, const OpeningSet *o, uint64_t index, GameRecord *g);

// ---- run.cpp: a run of games on several threads into a file ---------------------------------
// The data file `out` and beside it `out`.progress, the recipe and how far
// the run got. resume: go on from the progress file (its recipe, games as
// plan->games when above 0); else the file must not exist. quiet: no
// progress lines. Returns 0 on success.
int datagen_run(const DatagenPlan *plan, const char *out, int threads, int resume, int quiet);
// "vemo datagen ...": the command line's arguments after "datagen".
int datagen_command(int argc, char **argv);
