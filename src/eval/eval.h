// eval/eval.h: static evaluation, the full material recount with its endgame
// switch, and the static exchange estimate. Piece values and square tables
// live with the position record (position.h), because make needs them too.
#pragma once
#include "position/position.h"

// ---- evaluate.cpp -------------------------------------------------------------
int evalnega(Position *p);          // score for the side to move: material + king shelter + unstoppable pawns
void state(Position *p);            // recounts material, then may switch pawn/king tables to their endgame forms
int material_recount(Position *p);  // the recount of state without its switch: the material of p with the current tables

// ---- see.cpp --------------------------------------------------------------------
extern const int see_values[13];  // piece values in pawns by code + 6
int see(Position *p, int t, int u);
