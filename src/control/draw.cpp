// control/draw.cpp: the draw test by the fifty-move rule and by repetition,
// from the counters and the keys on the undo stack, for callers outside the
// searches; their nodes give the same answer inline (draw_at_node, control.h).
// This one trusts only the stack, which callers may have filled by hand.
#include "control/control.h"

int check_draw(Position *p) { return draw_by_scan(p); }
