// tools/tune/fit.h: the tuner of the tapered evaluation's weights, apart
// from its command line, so that a test can run it on a small file.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>
#include "eval/weights.h"

// Where the weights came from, as the tuner writes it into weights.cpp.
struct TuneProvenance {
    std::string command;                         // the tuner's command line
    std::vector<std::string> sources;            // each data set's own "#" lines, in file order
    uint64_t data_hash = 0xcbf29ce484222325ull;  // FNV-1a 64 of every byte read
    long positions = 0, fitted = 0, held_out = 0;
    double k = 0, error_before = 0, held_out_before = 0, error_after = 0, held_out_after = 0;
    int epochs = 0;
};
extern TuneProvenance provenance;

// Starts from the weights the program was built with, each pulled toward its
// start by pull_per_cp2 per centipawn squared; forgets any data.
void tune_start(double pull_per_cp2);
void tune_load(const char *file, long max_positions);  // exits with 2 when it cannot read it
double *tune_mg();  // the weights being fitted, middlegame and endgame halves, by weight
double *tune_eg();
double tune_fit_k();                         // K by golden-section search on the fitted positions
double tune_error(double k, bool held_out);  // the mean squared error, fitted or held-out positions
// The error of the fitted positions, and its gradient by every weight's two
// halves into gm and ge (W_COUNT each), without the pull.
double tune_gradient(double k, double *gm, double *ge);
void tune_adam(double k, int epochs, double rate, bool quiet);
void tune_write(const char *file);  // the weights and the provenance as weights.cpp
