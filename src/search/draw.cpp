// search/draw.cpp: the draw test by the fifty-move rule and by repetition,
// from the counters and the keys on the undo stack, for callers outside the
// searches; their nodes use the same test inline (draw_at_node, search.h).
#include "search/search.h"

int check_draw(Position *p) { return draw_at_node(p); }
