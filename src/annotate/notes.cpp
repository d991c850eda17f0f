// annotate/notes.cpp: what the annotation says about each move (its
// evaluation in the form GUIs read, its mark and the better line) and about
// each player.
#include <stdio.h>
#include <string.h>
#include "annotate/annotate.h"

// Turns the searched evaluations of a game into comments, marks and averages. annotate_notes
// replays the moves on a board, compares the evaluations on either side of a ply, and passes the
// loss to add_to, whose sums summary_text later divides into averages. The evals must be filled
// before it runs. line_text plays a variation on the same board and has to take it back, because
// the replay goes on from there.
static MoveList line_moves;  // legality of the better line's moves

// The score belongs to the side given by color, so both branches turn it to White's view: a
// negative mate score with color -1 means that White mates and gets no minus.
char *eval_text(int score, int color, char *out, size_t cap)
{
    if (is_mate_score(score)) {
        const int white_mates = (score > 0) == (color == 1);
        snprintf(out, cap, "#%s%d", white_mates ? "" : "-", mate_count(score));
    } else {
        // The sign is written apart from the digits because the whole pawns would lose it: a score
        // of 5 with color -1 gives white = -5, which prints as "-", 0 and 05.
        const int white = score * color;
        snprintf(out, cap, "%s%d.%02d", white < 0 ? "-" : "", (white < 0 ? -white : white) / 100,
                 (white < 0 ? -white : white) % 100);
    }
    return out;
}

// The line in SAN with move numbers, played from p (the position before ply
// k) and taken back; it stops at a move that is not legal there.
static void line_text(const PgnGame *g, Position *p, int k, const Move *line, int n, char *out, size_t cap)
{
    size_t at = 0;
    out[0] = 0;
    int played = 0;
    for (int i = 0; i < n && p->stack_ply < GAME_PLY_LIMIT; i++) {
        const int count = makemovelist(p, line_moves);
        int legal = 0;
        for (int j = 0; j < count && !legal; j++) legal = move_equal(line_moves[j], line[i]);
        if (!legal) break;
        char san[SAN_TEXT], number[16], word[40];
        san_write(p, line[i], san);
        const int ply = k + i;
        const int white = (ply % 2 == 1) == (g->start_color == 1);
        if (i == 0 || white)
            snprintf(word, sizeof word, "%s%s %s", i ? " " : "", pgn_move_number(g, ply, number), san);
        else snprintf(word, sizeof word, " %s", san);
        // A word that does not fit with its terminating null ends the text, so it stops after a
        // whole move.
        if (at + strlen(word) + 1 > cap) break;
        memcpy(out + at, word, strlen(word) + 1);
        at += strlen(word);
        domove(line[i], p);
        played++;
    }
    while (played-- > 0) undomove(p);
}

static void add_to(PlayerSummary *s, const MoveLoss &l)
{
    s->moves++;
    if (l.level >= 0) s->marks[l.level]++;
    s->cp_loss += l.cp;
    s->wp_loss += l.wp;
}

void annotate_notes(GameAnalysis *a, Position *p, PgnNote *notes)
{
    const PgnGame *g = a->game;
    memset(&a->white, 0, sizeof a->white);
    memset(&a->black, 0, sizeof a->black);
    pgn_start_position(g, p);
    for (int k = 1; k <= g->plies; k++) {
        PgnNote &note = notes[k];
        note.nag = 0;
        note.comment[0] = note.variation[0] = 0;
        a->judged[k] = 0;
        const int mover = p->color;
        const PositionEval &before = a->evals[k - 1], &after = a->evals[k];
        if (a->annotated[k]) {
            char eval[24] = "";
            if (after.state == EVAL_SEARCHED || after.state == EVAL_STALEMATE) {
                char text[16];
                snprintf(eval, sizeof eval, "[%%eval %s]", eval_text(after.score, -mover, text, sizeof text));
            }
            snprintf(note.comment, sizeof note.comment, "%s", eval);
            // A mate or stalemate after the move is judged too: a mated opponent scores -MATE,
            // which negates to MATE for the mover.
            if (before.state == EVAL_SEARCHED && after.state != EVAL_NONE) {
                const int best = before.score, played = -after.score;
                MoveLoss l = {0, 0.0, -1};
                // The two scores come from separate searches and can differ even when the best
                // move was played, so that move keeps a loss of 0 and level -1 without a
                // comparison.
                if (!move_equal(g->moves[k], before.best))
                    l = move_loss(best, before.material, played, after.material);
                a->loss[k] = l;
                a->judged[k] = 1;
                add_to(mover == 1 ? &a->white : &a->black, l);
                if (l.level >= 0) {
                    const NagLevel &level = nag_levels[l.level];
                    char best_san[SAN_TEXT], was[16], now[16];
                    // This and line_text need the board as it stands before ply k, so they come
                    // ahead of the domove that ends the loop.
                    san_write(p, before.best, best_san);
                    note.nag = level.nag;
                    char name[16];
                    snprintf(name, sizeof name, "%s", level.name);
                    name[0] = (char)(name[0] - 'a' + 'A');
                    snprintf(note.comment, sizeof note.comment,
                             "%s%s%s (%s to %s, %.0f%% of the win probability lost); %s was best.", eval,
                             eval[0] ? " " : "", name, eval_text(best, mover, was, sizeof was),
                             after.state == EVAL_MATED ? "mate" : eval_text(after.score, -mover, now, sizeof now),
                             100.0 * l.wp, best_san);
                    line_text(g, p, k, before.line, before.line_length, note.variation, sizeof note.variation);
                }
            }
        }
        domove(g->moves[k], p);
    }
}

static const char *plural(int n, const char *one, const char *many) { return n == 1 ? one : many; }

void summary_text(const PlayerSummary *s, const char *colour, const char *name, char *out, size_t cap)
{
    // Without moves the averages below would divide by zero.
    if (s->moves == 0) {
        snprintf(out, cap, "%s (%s): no move annotated", colour, name);
        return;
    }
    // marks follows the order of nag_levels, worst first, so inaccuracies sit at index 2 and
    // blunders at 0.
    const int inaccuracies = s->marks[2], mistakes = s->marks[1], blunders = s->marks[0];
    snprintf(out, cap,
             "%s (%s): %d %s, %d %s, %d %s; average loss %.0f cp and %.1f%% of the win probability over %d %s",
             colour, name, inaccuracies, plural(inaccuracies, "inaccuracy", "inaccuracies"), mistakes,
             plural(mistakes, "mistake", "mistakes"), blunders, plural(blunders, "blunder", "blunders"),
             (double)s->cp_loss / s->moves, 100.0 * s->wp_loss / s->moves, s->moves,
             plural(s->moves, "move", "moves"));
}
