// annotate/svg.cpp: the evaluation over a game as an SVG picture: White's
// advantage up, Black's down, on a scale that grows slower as the advantage
// grows, with mates in a band of their own at the edges; the move numbers
// along the bottom, each position a point with its move and evaluation as a
// tooltip, and the marked moves as larger points in the mark's colour.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include "annotate/annotate.h"

// The picture's frame and the plot inside it, in pixels.
enum { WIDTH = 960, HEIGHT = 440, PLOT_LEFT = 64, PLOT_RIGHT = 936, PLOT_TOP = 64, PLOT_BOTTOM = 364 };
// Ordinary scores keep within this share of the half height; mates lie beyond.
static const double INNER = 0.9;
static const double HALF_SCALE = 300.0;  // centipawns drawn at half of the inner height
enum { MATE_STEPS = 10 };                // mates in 1 .. 10 moves get places of their own in the band
static const char *const MARK_COLOUR[NAG_LEVELS] = {"#d62728", "#ff8c00", "#b8860b"};  // by nag_levels index

double svg_scale(int white_score)
{
    if (is_mate_score(white_score)) {
        int n = mate_moves(white_score);
        if (n > MATE_STEPS) n = MATE_STEPS;
        const double v = INNER + (1.0 - INNER) * (MATE_STEPS - n + 1) / MATE_STEPS;
        return white_score > 0 ? v : -v;
    }
    const double cp = white_score;
    return INNER * cp / (fabs(cp) + HALF_SCALE);
}

static double x_of(int ply, int plies)
{
    return PLOT_LEFT + (double)(PLOT_RIGHT - PLOT_LEFT) * ply / (plies > 0 ? plies : 1);
}

static double y_of(double scaled)
{
    const double mid = (PLOT_TOP + PLOT_BOTTOM) / 2.0, half = (PLOT_BOTTOM - PLOT_TOP) / 2.0;
    return mid - scaled * half;
}

// Text for the picture: the five characters XML reserves, escaped.
static void put_escaped(FILE *f, const char *s)
{
    for (; *s; s++) {
        switch (*s) {
        case '&': fputs("&amp;", f); break;
        case '<': fputs("&lt;", f); break;
        case '>': fputs("&gt;", f); break;
        case '"': fputs("&quot;", f); break;
        case '\'': fputs("&apos;", f); break;
        default:
            if ((unsigned char)*s >= 0x20 || *s == '\t') fputc(*s, f);
        }
    }
}

// A position's evaluation from White's side, when it has one.
static int white_score(const GameAnalysis *a, int k, int *score)
{
    const PositionEval &e = a->evals[k];
    if (e.state == EVAL_NONE) return 0;
    // the side to move in position k
    const int color = (k % 2 == 0) == (a->game->start_color == 1) ? 1 : -1;
    *score = e.score * color;
    return 1;
}

static void grid_line(FILE *f, int cp, const char *label)
{
    const double y = y_of(svg_scale(cp));
    fprintf(f, "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"#bbbbbb\" stroke-dasharray=\"%s\"/>\n",
            PLOT_LEFT, y, PLOT_RIGHT, y, cp == 0 ? "none" : "4 4");
    fprintf(f, "<text x=\"%d\" y=\"%.1f\" font-size=\"12\" text-anchor=\"end\" fill=\"#555555\">%s</text>\n",
            PLOT_LEFT - 6, y + 4, label);
}

// The step between numbered moves that keeps the numbers apart.
static int number_step(int moves)
{
    static const int steps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    for (int s : steps)
        if (moves / s <= 20) return s;
    return 5000;
}

int write_svg(FILE *f, const GameAnalysis *a)
{
    const PgnGame *g = a->game;
    const int plies = g->plies;
    const char *white = pgn_tag(g, "White"), *black = pgn_tag(g, "Black"), *result = pgn_tag(g, "Result");
    fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    fprintf(f,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
            "font-family=\"sans-serif\">\n",
            WIDTH, HEIGHT, WIDTH, HEIGHT);
    fprintf(f, "<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n", WIDTH, HEIGHT);

    // heading
    fprintf(f, "<text x=\"%d\" y=\"26\" font-size=\"18\" font-weight=\"bold\">", PLOT_LEFT);
    put_escaped(f, white ? white : "?");
    fputs(" \xe2\x80\x93 ", f);
    put_escaped(f, black ? black : "?");
    fputs("  ", f);
    put_escaped(f, result ? result : "*");
    fprintf(f, "</text>\n<text x=\"%d\" y=\"46\" font-size=\"12\" fill=\"#555555\">", PLOT_LEFT);
    const char *event = pgn_tag(g, "Event"), *date = pgn_tag(g, "Date");
    if (event) {
        put_escaped(f, event);
        fputs(", ", f);
    }
    if (date) {
        put_escaped(f, date);
        fputs(". ", f);
    }
    put_escaped(f, a->about ? a->about : "");
    fputs("</text>\n", f);

    // the plot: White's half light, Black's dark, the mate bands tinted
    const double mid = y_of(0.0), top_band = y_of(INNER), bottom_band = y_of(-INNER);
    fprintf(f, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%.1f\" fill=\"#f7f7f7\"/>\n", PLOT_LEFT, PLOT_TOP,
            PLOT_RIGHT - PLOT_LEFT, mid - PLOT_TOP);
    fprintf(f, "<rect x=\"%d\" y=\"%.1f\" width=\"%d\" height=\"%.1f\" fill=\"#d9d9d9\"/>\n", PLOT_LEFT, mid,
            PLOT_RIGHT - PLOT_LEFT, PLOT_BOTTOM - mid);
    fprintf(f, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%.1f\" fill=\"#e8f0ff\"/>\n", PLOT_LEFT, PLOT_TOP,
            PLOT_RIGHT - PLOT_LEFT, top_band - PLOT_TOP);
    fprintf(f, "<rect x=\"%d\" y=\"%.1f\" width=\"%d\" height=\"%.1f\" fill=\"#b8c8e8\"/>\n", PLOT_LEFT,
            bottom_band, PLOT_RIGHT - PLOT_LEFT, PLOT_BOTTOM - bottom_band);
    grid_line(f, 0, "0");
    grid_line(f, 100, "+1");
    grid_line(f, -100,
              "\xe2\x88\x92"
              "1");
    grid_line(f, 300, "+3");
    grid_line(f, -300,
              "\xe2\x88\x92"
              "3");
    grid_line(f, 1000, "+10");
    grid_line(f, -1000,
              "\xe2\x88\x92"
              "10");
    fprintf(f, "<text x=\"%d\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\" fill=\"#555555\">mate</text>\n",
            PLOT_LEFT - 6, (PLOT_TOP + top_band) / 2 + 4);
    fprintf(f, "<text x=\"%d\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\" fill=\"#555555\">mate</text>\n",
            PLOT_LEFT - 6, (PLOT_BOTTOM + bottom_band) / 2 + 4);

    // move numbers: White's move N at the position after it
    const int moves = g->start_move_number + plies / 2;
    const int step = number_step(moves - g->start_move_number + 1);
    for (int k = 1; k <= plies; k++) {
        const int is_white = (k % 2 == 1) == (g->start_color == 1);
        const int number = g->start_move_number + (g->start_color == 1 ? (k - 1) / 2 : k / 2);
        if (!is_white || number % step != 0) continue;
        const double x = x_of(k, plies);
        fprintf(f, "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"#999999\"/>\n", x, PLOT_BOTTOM, x,
                PLOT_BOTTOM + 5);
        fprintf(f, "<text x=\"%.1f\" y=\"%d\" font-size=\"12\" text-anchor=\"middle\">%d</text>\n", x,
                PLOT_BOTTOM + 18, number);
    }
    fprintf(f, "<text x=\"%d\" y=\"%d\" font-size=\"12\" text-anchor=\"middle\" fill=\"#555555\">move</text>\n",
            (PLOT_LEFT + PLOT_RIGHT) / 2, PLOT_BOTTOM + 34);
    fprintf(f, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"#888888\"/>\n",
            PLOT_LEFT, PLOT_TOP, PLOT_RIGHT - PLOT_LEFT, PLOT_BOTTOM - PLOT_TOP);

    // the curve, a line through each run of evaluated positions
    int in_run = 0;
    for (int k = 0; k <= plies; k++) {
        int s;
        if (!white_score(a, k, &s)) {
            if (in_run) fputs("\"/>\n", f);
            in_run = 0;
            continue;
        }
        if (!in_run) fputs("<polyline fill=\"none\" stroke=\"#1f3b73\" stroke-width=\"2\" points=\"", f);
        fprintf(f, "%s%.1f,%.1f", in_run ? " " : "", x_of(k, plies), y_of(svg_scale(s)));
        in_run = 1;
    }
    if (in_run) fputs("\"/>\n", f);

    // every position a point with its move and evaluation; the marked moves larger, labelled
    int label = 0;
    for (int k = 0; k <= plies; k++) {
        int s;
        if (!white_score(a, k, &s)) continue;
        const double x = x_of(k, plies), y = y_of(svg_scale(s));
        const int level = k > 0 && a->judged[k] ? a->loss[k].level : -1;
        const char *colour = level >= 0 ? MARK_COLOUR[level] : "#1f3b73";
        fprintf(f, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%d\" fill=\"%s\"><title>", x, y, level >= 0 ? 6 : 2, colour);
        char number[16], eval[16];
        const int color = (k % 2 == 0) == (g->start_color == 1) ? 1 : -1;
        if (k == 0) fputs("start", f);
        else {
            fputs(pgn_move_number(g, k, number), f);
            fputc(' ', f);
            put_escaped(f, g->san[k]);
            if (level >= 0) fputs(nag_levels[level].mark, f);
        }
        const PositionEval &e = a->evals[k];
        fprintf(f, "  %s</title></circle>\n",
                e.state == EVAL_MATED ? "mate" : eval_text(e.score, color, eval, sizeof eval));
        if (level >= 0) {
            // labels alternate above and below their point, away from the edges
            const int above = (label++ % 2 == 0) ? y > PLOT_TOP + 30 : y > PLOT_BOTTOM - 30;
            const char *anchor = x > PLOT_RIGHT - 60 ? "end" : x < PLOT_LEFT + 60 ? "start" : "middle";
            fprintf(f, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"%s\" fill=\"%s\">", x,
                    above ? y - 10 : y + 19, anchor, colour);
            fputs(pgn_move_number(g, k, number), f);
            fputc(' ', f);
            put_escaped(f, g->san[k]);
            fputs(nag_levels[level].mark, f);
            fputs("</text>\n", f);
        }
    }

    // the key to the marks
    int x = PLOT_LEFT;
    const int y = HEIGHT - 20;
    for (int i = NAG_LEVELS - 1; i >= 0; i--) {
        fprintf(f, "<circle cx=\"%d\" cy=\"%d\" r=\"6\" fill=\"%s\"/>\n", x + 6, y - 4, MARK_COLOUR[i]);
        fprintf(f, "<text x=\"%d\" y=\"%d\" font-size=\"12\">%s %s \xe2\x89\xa5 %.0f%%</text>\n", x + 16, y,
                nag_levels[i].mark, nag_levels[i].name, 100.0 * nag_levels[i].loss);
        x += 150;
    }
    fprintf(f, "<text x=\"%d\" y=\"%d\" font-size=\"12\" fill=\"#555555\">of the win probability lost (win + half the draw, by the engine's model)</text>\n",
            x, y);
    fputs("</svg>\n", f);
    return ferror(f) ? 0 : 1;
}
