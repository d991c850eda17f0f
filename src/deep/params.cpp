// deep/params.cpp: the tuning build's options (VEMO_SPSA): each number of
// deep/params.def a variable of its name, which the search reads where the
// normal build has a constant, and an entry of the list the UCI front end
// shows and sets.
#include "deep/tree.h"

#if VEMO_SPSA
#define PARAM(name, value, min, max, step) int name = value;
#include "deep/params.def"
#undef PARAM

static const SearchParam params[] = {
#define PARAM(name, value, min, max, step) {#name, &name, value, min, max},
#include "deep/params.def"
#undef PARAM
};

int search_params(const SearchParam **list)
{
    *list = params;
    return (int)(sizeof params / sizeof params[0]);
}

// The tables made from the numbers once at start are made again.
void search_param_set(const SearchParam &param, int value)
{
    *param.value = value;
    build_reductions();
    refill_exchange_values();
}
#else
int search_params(const SearchParam **list)
{
    *list = nullptr;
    return 0;
}

void search_param_set(const SearchParam &, int) {}
#endif
