// Temporary: links the runner until the FEN check reaches this branch.
#include <stddef.h>
#include "movegen/movegen.h"
__attribute__((weak)) const char *fen_refusal(const char *) { return NULL; }
