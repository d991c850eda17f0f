// The verdicts of the annotation: the mark a move earns from the scores
// before and after it, by the win/draw/loss model; the evaluation's text as
// GUIs read it; the picture's scale; the command's words.
#include <gtest/gtest.h>
#include <math.h>
#include <string>
#include "annotate/annotate.h"
#include "support/support.h"

namespace {

const int FULL = 78, MIDDLE = 50, ENDING = 20, BARE = 10;  // material of both sides

// Being mated at ply n scores n - MATE; mating at ply n, MATE - n.
int mates_in(int moves) { return MATE - (2 * moves - 1); }
int mated_in(int moves) { return -(MATE - 2 * moves); }

struct LossCase {
    int best, best_material;      // the mover's score before the move
    int played, played_material;  // and after it
    const char *mark;             // "" for none
};

TEST(Verdict, MarksFollowTheTableOfScorePairs)
{
    const LossCase cases[] = {
        {0, FULL, 0, FULL, ""},
        {0, FULL, -40, FULL, ""},
        {0, FULL, -60, FULL, "?!"},
        {0, FULL, -120, FULL, "?"},
        {0, FULL, -200, FULL, "??"},
        {0, MIDDLE, -60, MIDDLE, "?!"},
        {0, MIDDLE, -200, MIDDLE, "??"},
        {150, MIDDLE, 50, MIDDLE, "?!"},
        // a lead given back in an ending counts more than in a middlegame
        {300, ENDING, 100, ENDING, "?"},
        // a pawn in a bare ending that stays drawn, a winning lead that stays winning
        {0, BARE, -100, BARE, ""},
        {500, FULL, 300, FULL, ""},
        {900, 40, 400, 40, ""},
        // lost either way
        {-800, 40, -1200, 40, ""},
        // a capture changes the material of the scores
        {100, 60, 90, 57, ""},
        // a mate given away, a mate found a move later, walking into a mate
        {mates_in(3), 30, 0, 30, "??"},
        {mates_in(3), 30, 200, 30, "?!"},
        {mates_in(3), 30, mates_in(4), 30, ""},
        {0, FULL, mated_in(2), FULL, "??"},
        {mated_in(5), FULL, mated_in(2), FULL, ""},
        // a move better than the search thought loses nothing
        {-50, FULL, 80, FULL, ""},
    };
    for (const LossCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.best) + " -> " + std::to_string(c.played));
        const MoveLoss l = move_loss(c.best, c.best_material, c.played, c.played_material);
        EXPECT_STREQ(l.level >= 0 ? nag_levels[l.level].mark : "", c.mark) << "loss " << l.wp;
        EXPECT_GE(l.wp, 0.0);
        EXPECT_GE(l.cp, 0);
        // the mark's own bound is met, the next worse one's is not
        if (l.level >= 0) {
            EXPECT_GE(l.wp, nag_levels[l.level].loss);
        }
        if (l.level > 0) {
            EXPECT_LT(l.wp, nag_levels[l.level - 1].loss);
        }
    }
}

TEST(Verdict, LevelsAreOrderedAndMeetTheirBounds)
{
    for (int i = 0; i < NAG_LEVELS; i++) {
        EXPECT_EQ(nag_level_of(nag_levels[i].loss), i);
        EXPECT_EQ(nag_level_of(nag_levels[i].loss - 1e-9), i + 1 < NAG_LEVELS ? i + 1 : -1);
        if (i > 0) {
            EXPECT_GT(nag_levels[i - 1].loss, nag_levels[i].loss);
        }
    }
    EXPECT_EQ(nag_levels[0].nag, 4);
    EXPECT_EQ(nag_levels[1].nag, 2);
    EXPECT_EQ(nag_levels[2].nag, 6);
    EXPECT_EQ(nag_level_of(0.0), -1);
    EXPECT_EQ(nag_level_of(1.0), 0);
}

TEST(Verdict, CentipawnLossesAreCappedAtMates)
{
    EXPECT_EQ(move_loss(120, FULL, 20, FULL).cp, 100);
    EXPECT_EQ(move_loss(mates_in(2), FULL, 0, FULL).cp, LOSS_CP_CAP);
    EXPECT_EQ(move_loss(0, FULL, mated_in(1), FULL).cp, LOSS_CP_CAP);
    EXPECT_EQ(move_loss(mates_in(2), FULL, mated_in(1), FULL).cp, 2 * LOSS_CP_CAP);
    EXPECT_EQ(move_loss(20, FULL, 120, FULL).cp, 0);
    EXPECT_DOUBLE_EQ(expected_score(mates_in(4), FULL), 1.0);
    EXPECT_DOUBLE_EQ(expected_score(mated_in(4), FULL), 0.0);
    EXPECT_DOUBLE_EQ(expected_score(0, FULL), 0.5);
}

TEST(Verdict, EvaluationTextIsWhitesAsGuisReadIt)
{
    struct {
        int score, color;
        const char *text;
    } cases[] = {
        {34, 1, "0.34"},         {34, -1, "-0.34"},       {-5, 1, "-0.05"},       {0, -1, "0.00"},
        {1234, 1, "12.34"},      {-100, -1, "1.00"},      {mates_in(1), 1, "#1"}, {mates_in(1), -1, "#-1"},
        {mated_in(1), 1, "#-1"}, {mated_in(1), -1, "#1"}, {mates_in(3), 1, "#3"}, {mated_in(2), 1, "#-2"},
    };
    for (const auto &c : cases) {
        char out[16];
        EXPECT_STREQ(eval_text(c.score, c.color, out, sizeof out), c.text) << c.score << " " << c.color;
    }
}

TEST(Verdict, PictureScaleKeepsMatesApart)
{
    EXPECT_DOUBLE_EQ(svg_scale(0), 0.0);
    double last = -1.0;
    for (int cp = -30000; cp <= 30000; cp += 50) {
        const double v = svg_scale(cp);
        EXPECT_GT(v, last) << cp;
        EXPECT_LT(fabs(v), 0.9) << cp;
        EXPECT_DOUBLE_EQ(svg_scale(-cp), -v);
        last = v;
    }
    // mates beyond every score, a nearer one further out, far ones together at the band's inner edge
    EXPECT_DOUBLE_EQ(svg_scale(mates_in(1)), 1.0);
    EXPECT_DOUBLE_EQ(svg_scale(-mates_in(1)), -1.0);
    for (int n = 1; n < 10; n++) EXPECT_GT(svg_scale(mates_in(n)), svg_scale(mates_in(n + 1))) << n;
    EXPECT_DOUBLE_EQ(svg_scale(mates_in(10)), svg_scale(mates_in(30)));
    EXPECT_GT(svg_scale(mates_in(30)), 0.9);
    // a position after a move: the side that has just moved mates at once
    EXPECT_DOUBLE_EQ(svg_scale(MATE), 1.0);
}

TEST(Verdict, CommandWordsGiveSettingsOrAReason)
{
    struct {
        const char *words;
        int ok;
        const char *why;  // part of the reason when refused
    } cases[] = {
        {"game.pgn", 1, ""},
        {"game.pgn nodes 5000 side black moves 10-20 hash 32 threads 2 out x.pgn", 1, ""},
        {"game.pgn moves 12-", 1, ""},
        {"game.pgn moves 7", 1, ""},
        {"", 0, "name a PGN file"},
        {"game.pgn nodes", 0, "nodes needs a value"},
        {"game.pgn nodes 0", 0, "nodes takes 1 to 2000000000, not 0"},
        {"game.pgn nodes 12x", 0, "nodes takes 1 to 2000000000, not 12x"},
        {"game.pgn nodes 2000000001", 0, "nodes takes 1 to 2000000000"},
        {"game.pgn movetime 5", 0, "movetime takes 10 to 3600000 ms"},
        {"game.pgn side red", 0, "side takes white, black or both"},
        {"game.pgn moves 20-10", 0, "moves takes move numbers"},
        {"game.pgn moves x", 0, "moves takes move numbers"},
        {"game.pgn hash 0", 0, "hash takes 1 to 1024 MB"},
        {"game.pgn threads 300", 0, "threads takes 1 to 256"},
        {"game.pgn depth 5", 0, "depth is no setting of annotate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        AnnotateSettings s;
        annotate_defaults(&s, 0);
        char why[512] = "";
        EXPECT_EQ(annotate_parse(c.words, &s, why, sizeof why), c.ok) << why;
        EXPECT_NE(std::string(why).find(c.why), std::string::npos) << why;
    }
    AnnotateSettings s;
    annotate_defaults(&s, 0);
    char why[512];
    ASSERT_EQ(annotate_parse("g.pgn nodes 5000 side black moves 10-20 hash 32 threads 2 out x.pgn", &s, why, sizeof why),
              1);
    EXPECT_STREQ(s.input, "g.pgn");
    EXPECT_EQ(s.nodes, 5000u);
    EXPECT_EQ(s.side, -1);
    EXPECT_EQ(s.first_move, 10);
    EXPECT_EQ(s.last_move, 20);
    EXPECT_EQ(s.hash_mb, 32);
    EXPECT_EQ(s.threads, 2);
    EXPECT_STREQ(s.output, "x.pgn");
    // the defaults: a time budget, the table as set or the analysis size
    annotate_defaults(&s, 0);
    EXPECT_EQ(s.nodes, 0u);
    EXPECT_EQ(s.movetime, ANNOTATE_MOVETIME_DEFAULT);
    EXPECT_EQ(s.hash_mb, ANNOTATE_HASH_DEFAULT);
    annotate_defaults(&s, 128);
    EXPECT_EQ(s.hash_mb, 128);
    ASSERT_EQ(annotate_parse("g.pgn moves 12-", &s, why, sizeof why), 1);
    EXPECT_EQ(s.first_move, 12);
    EXPECT_EQ(s.last_move, 0);
}

}  // namespace
