// tools/tune/tune.cpp: the tuner's command line (fit.cpp does the work):
// fits the weights to the positions in POSITIONS, starting from the weights
// the program was built with, and writes them with their provenance to OUT.
//
// usage: vemo-tune POSITIONS OUT.cpp [EPOCHS] [MAX_POSITIONS] [PULL]
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include "console/console.h"
#include "tools/tune/fit.h"

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: vemo-tune POSITIONS OUT.cpp [EPOCHS] [MAX_POSITIONS] [PULL]\n");
        return 2;
    }
    const int epochs = argc > 3 ? atoi(argv[3]) : 1000;
    const long max_positions = argc > 4 ? atol(argv[4]) : 100000000L;
    const double pull = argc > 5 ? atof(argv[5]) : 1e-7;
    if (epochs < 0 || max_positions <= 0 || pull < 0) {
        fprintf(stderr, "vemo-tune: EPOCHS and PULL must be 0 or more, MAX_POSITIONS above 0\n");
        return 2;
    }
    engine_start();
    tune_start(pull);
    tune_load(argv[1], max_positions);
    if (provenance.fitted == 0) {
        fprintf(stderr, "vemo-tune: no positions\n");
        return 2;
    }
    TuneProvenance &p = provenance;
    p.k = tune_fit_k();
    p.error_before = tune_error(p.k, false);
    p.held_out_before = tune_error(p.k, true);
    fprintf(stderr, "K = %.4f, error %.6f (held out %.6f) with the current weights\n", p.k, p.error_before,
            p.held_out_before);
    tune_adam(p.k, epochs, 1.0, false);
    p.epochs = epochs;
    p.error_after = tune_error(p.k, false);
    p.held_out_after = tune_error(p.k, true);
    fprintf(stderr, "error %.6f (held out %.6f) after %d epochs\n", p.error_after, p.held_out_after, epochs);
    p.command = "build/vemo-tune";
    for (int i = 1; i < argc; i++) p.command += std::string(" ") + argv[i];
    tune_write(argv[2]);
    return 0;
}
