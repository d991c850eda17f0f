// movegen/moves.cpp: the global move lists and the undo stack.
#include "movegen/movegen.h"

StackEntry movestack[STACK_SIZE];
MoveList list_test[MAX_PLY];
MoveList list_qs[MAX_PLY];
MoveList list2;
MoveList list22;
