// movegen/moves.cpp: the global move lists and the undo stack.
#include "movegen/movegen.h"

StackEntry movestack[STACK_SIZE];
MoveList list_test[64];
MoveList list_qs[64];
MoveList list2;
MoveList list22;
