// search/search.h: the original search, which runs with the option Hash at 0:
// move ordering with killers, quiescence, alpha-beta, the root search and its
// deepening loop. What it shares with the table's search is in control/.
#pragma once
#include <assert.h>
#include <stdint.h>
#include "control/control.h"

// ---- the search's globals back to their start-up values, each next to its definitions ----
void reset_ordering_globals();
void reset_root_globals();

// ---- ordering.cpp ---------------------------------------------------------------------
extern const int qm_rate[13][12];  // capture bonus by [attacker + 6][victim + 6]
extern const int value_index[21];  // bonus by move kind
enum { KILLER_SIZE = 66 };         // depths 0..65
extern Move killer[KILLER_SIZE], killer2[KILLER_SIZE], mate_killer1[KILLER_SIZE], mate_killer2[KILLER_SIZE];
// A move that cut off becomes a killer at this depth (below KILLER_SIZE), a
// mate killer when it mates.
static inline void note_cut(const Move &m, int v, int depth)
{
    if (m.captured == 0) {
        killer2[depth] = killer[depth];
        killer[depth] = m;
    }
    if (v > MATE_BOUND) {
        mate_killer2[depth] = mate_killer1[depth];
        mate_killer1[depth] = m;
    }
}

void rate_moves(Position *p, Move *list, int n, int d);
void rate_moves_qs(Position *p, Move *list, int n, int ply_now);
void shellsort(Move *list, int n);
// The index of the move that shellsort would put last, found without sorting:
// the highest rating when no other move shares it (a value held once has one
// place in any sorted order), else -1. A node searches that move first and
// sorts the list only when it does not cut off.
int top_unshared(const Move *list, int n);
// The same below a rating: the index of the highest rating under `below` when
// no other move shares it, else -1 (also when no rating is under it). When
// every move rated `below` or more has been taken this way, it is the move
// shellsort would put next, so a node can go on without sorting.
int next_unshared(const Move *list, int n, int below);
// The from and to squares (the record's first two fields) of the killers a
// node at depth d rates by: killer, killer2, mate_killer1, mate_killer2 at d,
// then the same at d - 2; a move matches none when d is out of their range.
// Taken before a node's first move, they rate its list as it stood then.
struct KillerSquares {
    uint32_t s[8];
};
void killer_squares(int d, KillerSquares *k);
void rate_moves_by(Position *p, Move *list, int n, const KillerSquares *k);
// false when no quiet move of the side to move (castling included; not an
// under-promotion) can be rated v or more by the killers k; true when one may.
bool quiet_may_reach(const Position *p, const KillerSquares *k, int v);
// For a side not in check: the move the full rated list would search first,
// when it is known without that list, else -1. The captures, en-passant
// captures and queen promotions go into list (makepseudocaptures; their
// number into e->captures), rated by k, and the index of the first move is
// returned: the top capture when it is legal, shares its rating with no
// other and outrates every quiet move, or a killer written to
// list[e->captures] when it is a legal quiet move that outrates every other
// move. Never when a pawn may promote.
struct EarlyMoves {
    int captures;         // the captures at the start of the list
    int quiets;           // killers that may be quiet moves here, each once; -1 until they are rated
    uint32_t quiet_s[8];  // their squares
    int16_t quiet_v[8];   // their ratings
    int bound;            // what every other quiet move is rated at most
};
int early_first_move(Position *p, Move *list, const KillerSquares *k, EarlyMoves *e);
// After early_first_move found a move rated `below` that did not cut off: the
// move the full list would search second, found the same way, else -1 (the
// list and e as early_first_move left them; a killer found overwrites
// list[e->captures]).
int early_next_move(Position *p, Move *list, const KillerSquares *k, EarlyMoves *e, int below);
// rate_moves, returning top_unshared of the rated list (n >= 1).
int rate_moves_top(Position *p, Move *list, int n, int d);
int rate_moves_qs_top(Position *p, Move *list, int n);  // rate_moves_qs, then the same
void clear_killers();                                   // from and to of entries 0..63 of all four tables set to 0

// ---- qsearch.cpp / alphabeta.cpp / root.cpp ------------------------------------------------
// The public entries know nothing of the node they are called on: they test
// the board for check and look at every check after a move on the whole board.
int qsearch(Position *p, int alpha, int beta, int qd);
int alphabeta2(Position *p, int alpha, int beta, int depth, int permission);
int root(Position *p, int alpha, int beta, int d);
// What a caller inside the search knows and passes down to the node it enters:
// in_check is 1 or 0 when it knows whether the side to move is in check there,
// else -1; by_move is 1 when the check after a move may be read from the move
// alone (gives_check), which holds below a root whose side not to move is safe.
int qsearch_node(Position *p, int alpha, int beta, int qd, int in_check, int by_move);
// qsearch_node with qd = MAX_PLY on a node whose draw test has just been made
// and failed (a leaf of alphabeta_node below the root).
int qsearch_leaf(Position *p, int alpha, int beta, int known_check, int by_move);
int alphabeta_node(Position *p, int alpha, int beta, int depth, int permission, int in_check, int by_move);

// ---- deepen.cpp: the deepening loop of this search ----------------------------------------
// Runs root once per depth with the full window. When a stop cuts an iteration
// off, pv[0][0] gets back the move of the last completed one (bkup).
Deepening deepen(Position *p, const DeepeningPlan &plan);
