// annotate/annotate.h: game analysis: every position of the games of a PGN
// file searched by the Hash search through the search of "go", each move's
// evaluation and its loss against the best move by the win/draw/loss model,
// the annotated games as PGN, a summary per player and a picture of the
// evaluation over each game.
#pragma once
#include <stdint.h>
#include "pgn/pgn.h"

// ---- verdict.cpp: how much a move gives away, and its mark ------------------------------
// What the side to move can expect from a score: the model's win plus half its
// draw, 0 to 1 (a mate it gives is 1, one it gets 0).
double expected_score(int score, int material);
// A move is marked by the share of a point it gives away: the expected score
// of the best move against that of the move played, both by the engine's
// model. The model was fitted to the engine's own games, where half a pawn
// from an even middlegame costs about a tenth of a point and a pawn about a
// fifth. Worst first.
struct NagLevel {
    int nag;           // the standard NAG: 4 ??, 2 ?, 6 ?!
    const char *mark;  // "??", "?", "?!"
    const char *name;  // "blunder", "mistake", "inaccuracy"
    double loss;       // the least loss of expected score that earns it
};
enum { NAG_LEVELS = 3 };
extern const NagLevel nag_levels[NAG_LEVELS];
int nag_level_of(double loss);  // the index in nag_levels of the mark a loss earns, -1 for none
// A score for the averages in centipawns: mates and larger scores count as
// this much, so that one missed mate does not swamp a game's figures.
enum { LOSS_CP_CAP = 1000 };
int capped_cp(int score);
// The loss of the move played, from the scores of the side that plays it:
// `best` in the position before it (with that position's material) and
// `played` after it (the opponent's score negated, with the material after).
struct MoveLoss {
    int cp;     // centipawns given away, capped scores, 0 when none
    double wp;  // expected score given away, 0 when none
    int level;  // nag_levels index, -1 for none
};
MoveLoss move_loss(int best, int best_material, int played, int played_material);

// ---- settings.cpp: the command's words ------------------------------------------------
enum { ANNOTATE_PATH = 1024 };
enum { ANNOTATE_MOVETIME_DEFAULT = 1000, ANNOTATE_HASH_DEFAULT = 64, ANNOTATE_THREADS_DEFAULT = 1 };
enum { ANNOTATE_MOVETIME_MIN = 10 };       // ms: time for the first iteration
enum { ANNOTATE_NODES_MAX = 2000000000 };  // the most "go nodes" takes
struct AnnotateSettings {
    char input[ANNOTATE_PATH];
    char output[ANNOTATE_PATH];  // "" for a free name beside the input
    int movetime;                // ms a position, when nodes is 0
    uint64_t nodes;              // nodes a position, 0 for a time budget
    int side;                    // 0 both sides' moves, 1 White's, -1 Black's
    int first_move, last_move;   // the move numbers annotated; 0 for no bound
    int hash_mb;                 // the table's size while annotating
    int threads;                 // the search's threads while annotating
};
// The defaults: ANNOTATE_MOVETIME_DEFAULT ms a position, both sides, every
// move, the table at its size as set (ANNOTATE_HASH_DEFAULT MB when none is),
// ANNOTATE_THREADS_DEFAULT thread.
void annotate_defaults(AnnotateSettings *s, int hash_as_set);
// Reads "<file> [movetime MS | nodes N] [side white|black] [moves A-B]
// [hash MB] [threads N] [out FILE]" from the words after the command. Returns
// 1, or 0 with the reason in why.
int annotate_parse(const char *words, AnnotateSettings *s, char *why, size_t why_cap);
extern const char annotate_usage[];  // the line that says how it is called

// ---- search.cpp: one position's verdict ----------------------------------------------
enum { LINE_SHOWN = 10 };  // half-moves of the better line written as a variation
enum { EVAL_NONE, EVAL_SEARCHED, EVAL_MATED, EVAL_STALEMATE };
struct PositionEval {
    int state;     // EVAL_*
    int score;     // for the side to move: the last iteration's, as "go" reports it last
    int material;  // wdl_material of the position
    Move best;     // the move "go" answers
    int line_length;
    Move line[LINE_SHOWN];  // the best line, from the best move
    uint64_t nodes;
};
// Searches p as "go movetime N" or "go nodes N" does, from an empty table and
// fresh histories, so that the verdict is what a fresh "go" of the same
// budget says; a position without a legal move gets its verdict from the
// rules. Returns 0 when the search was stopped by a typed "stop" or "quit".
int annotate_search(Position *p, const AnnotateSettings *s, PositionEval *e);

// ---- notes.cpp: the texts of a game's annotation ------------------------------------------
// The evaluation as GUIs read it, from White's side: "0.34", "-1.20", "#3", "#-2".
char *eval_text(int score, int color, char *out, size_t cap);
struct PlayerSummary {
    int moves;              // moves annotated
    int marks[NAG_LEVELS];  // by nag_levels index
    long long cp_loss;      // sums
    double wp_loss;
};
// The analysis of one game, filled by the driver and read by the writers.
struct GameAnalysis {
    const PgnGame *game;
    const char *about;                      // the engine and the budget, for the picture's heading
    PositionEval evals[PGN_PLIES_MAX + 1];  // position k: after ply k
    int annotated[PGN_PLIES_MAX + 1];       // ply k was chosen (side and move range)
    MoveLoss loss[PGN_PLIES_MAX + 1];       // of ply k, when annotated and both positions known
    int judged[PGN_PLIES_MAX + 1];          // 1 when loss[k] holds
    PlayerSummary white, black;
};
// The notes of every ply (eval comment, mark, the better line) and the
// summaries; p is used as a board.
void annotate_notes(GameAnalysis *a, Position *p, PgnNote *notes);
// "White (name): 2 inaccuracies, 1 mistake, 0 blunders; average loss 34 cp, 4.1% ..." into out.
void summary_text(const PlayerSummary *s, const char *colour, const char *name, char *out, size_t cap);

// ---- svg.cpp: the picture ---------------------------------------------------------
// The evaluation over the game from White's side, each move and mark on it.
// Returns 0 when the file reports an error.
int write_svg(FILE *f, const GameAnalysis *a);
// The vertical place of a score from White's side, -1 (Black mates) to 1
// (White mates): ordinary scores keep within the inner 90%, mates fill the
// band beyond it, nearer mates further out.
double svg_scale(int white_score);

// ---- run.cpp: the command -----------------------------------------------------------
// The whole command: reads the file, checks every game, annotates the good
// ones into a new PGN file (the tag Annotator and the summaries naming
// `engine`) and an SVG for each, with a progress line and a summary per
// player on standard output. Every setting and table it changes is as before
// afterwards, the undo stack of the caller's game included. Returns the exit
// status: 0 when every game was annotated, 1 otherwise.
int annotate_run(const AnnotateSettings *s, const char *engine);
