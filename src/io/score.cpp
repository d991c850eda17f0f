// io/score.cpp: scores as text. The UCI answers, the log and the console all
// count moves to a mate from here, so the three cannot drift apart.
#include <stdio.h>
#include <stdlib.h>
#include "io/io.h"

int is_mate_score(int score) { return score > MATE_BOUND || score < -MATE_BOUND; }

int mate_moves(int score) { return (MATE - abs(score)) / 2 + 1; }

// Being mated on the opponent's next move is "mate -1", not "mate -2".
int mate_count(int score) { return score > 0 ? mate_moves(score) : mate_moves(score) - 1; }

char *score_text(int score, char *buf)
{
    if (!is_mate_score(score)) snprintf(buf, SCORE_TEXT_SIZE, "cp %d", score);
    else if (score > 0) snprintf(buf, SCORE_TEXT_SIZE, "mate %d", mate_count(score));
    else snprintf(buf, SCORE_TEXT_SIZE, "mate -%d", mate_count(score));
    return buf;
}

void print_score(int score)
{
    char buf[SCORE_TEXT_SIZE];
    printf("score %s ", score_text(score, buf));
}
