// The PGN reader and writer: games read with their tags, main-line moves and
// comments (variations, NAGs and move numbers passed over), written again and
// read back unchanged; read by an independent reader (pgn-extract) to the same
// moves and tags; and every kind of bad input refused with the game, the move
// or tag and the line, the games around it still read.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <unistd.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>
#include "pgn/pgn.h"
#include "support/support.h"

namespace {

const char FIXTURE[] =
    "[Event \"Round \\\"trip\\\" \\\\ test\"]\n"
    "[Site \"Here\"]\n"
    "[Date \"2027.01.04\"]\n"
    "[Round \"1\"]\n"
    "[White \"Player, One\"]\n"
    "[Black \"Player, Two\"]\n"
    "[Result \"1-0\"]\n"
    "[ECO \"C42\"]\n"
    "\n"
    "% an escape line, passed over\n"
    "{A comment   before\nthe moves.}\n"
    "1.e4 e5 2. Nf3 {the knight} (2. f4 exf4 {gambit} (2... d5) 3. Nf3) 2... Nf6!? 3. Nxe5 $1 d6 4. Nf3 Nxe4\n"
    "5. d4 d5 6. Bd3 Be7 7. O-O Nc6 8. c4 Nb4 9. Be2 O-O 10. Nc3 Bf5 11. a3 Nxc3 12. bxc3 Nc6 13. Re1 Re8\n"
    "14. cxd5 Qxd5 15. Bf4 {on\n two lines}\n"
    "Rac8 16. Rc1? Bf8!! 17. c4 Qd7 18. d5 Na5 19. Ne5 Qd6 {one} {two} 1-0\n"
    "\n"
    "[Event \"Promotion and en passant\"]\n"
    "[White \"A\"]\n"
    "[Black \"B\"]\n"
    "[Result \"*\"]\n"
    "[SetUp \"1\"]\n"
    "[FEN \"4k3/1P6/8/3pP3/8/8/8/4K3 w - d6 0 40\"]\n"
    "\n"
    "40. exd6 Kd7 41. b8=N+ Kxd6 42. Nc6 *\n"
    "\n"
    "[Event \"Black first\"]\n"
    "[Result \"1/2-1/2\"]\n"
    "[FEN \"4k3/8/8/8/8/8/3P4/4K3 b - - 0 1\"]\n"
    "\n"
    "1... Ke7 2. Ke2 Ke6 1/2-1/2\n";

// Chess960 castling and a comment to the end of the line, which the
// independent reader does not take.
const char CHESS960[] =
    "[Event \"Chess960\"]\n"
    "[Variant \"Chess960\"]\n"
    "[FEN \"1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1\"]\n"
    "\n"
    "1. O-O-O ; to the end } of the line\n"
    "O-O 2. Kd2 *\n";

struct PgnFixture : ::testing::Test {
    void SetUp() override
    {
        engine_setup();
        UCI_Chess960 = 0;
    }
    void TearDown() override { UCI_Chess960 = 0; }
};

// Every game of a text, as read.
std::vector<PgnGame *> read_all(const std::string &text)
{
    std::vector<PgnGame *> games;
    static Position p;
    PgnReader r;
    pgn_reader_start(&r, text.data(), text.size());
    for (;;) {
        PgnGame *g = new PgnGame;
        if (!pgn_read_game(&r, g, &p)) {
            delete g;
            break;
        }
        games.push_back(g);
    }
    return games;
}

void free_all(std::vector<PgnGame *> &games)
{
    for (PgnGame *g : games) delete g;
    games.clear();
}

std::string comment(const PgnGame *g, int k) { return g->comment_at[k] < 0 ? "" : g->comments + g->comment_at[k]; }

std::string written(const std::vector<PgnGame *> &games, const PgnWriting *w)
{
    FILE *f = tmpfile();
    for (const PgnGame *g : games) EXPECT_EQ(pgn_write_game(f, g, w), 1);
    rewind(f);
    std::string text = read_stream(f);
    fclose(f);
    return text;
}

void expect_same_games(const std::vector<PgnGame *> &a, const std::vector<PgnGame *> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) {
        SCOPED_TRACE("game " + std::to_string(i + 1));
        ASSERT_EQ(a[i]->refused, 0) << a[i]->message;
        ASSERT_EQ(b[i]->refused, 0) << b[i]->message;
        ASSERT_EQ(a[i]->tag_count, b[i]->tag_count);
        for (int t = 0; t < a[i]->tag_count; t++) {
            EXPECT_STREQ(a[i]->tags[t].name, b[i]->tags[t].name);
            EXPECT_STREQ(a[i]->tags[t].value, b[i]->tags[t].value);
        }
        ASSERT_EQ(a[i]->plies, b[i]->plies);
        for (int k = 1; k <= a[i]->plies; k++) {
            EXPECT_TRUE(move_equal(a[i]->moves[k], b[i]->moves[k])) << "ply " << k;
            EXPECT_STREQ(a[i]->san[k], b[i]->san[k]);
        }
        for (int k = 0; k <= a[i]->plies; k++) EXPECT_EQ(comment(a[i], k), comment(b[i], k)) << "ply " << k;
        EXPECT_STREQ(a[i]->result, b[i]->result);
        EXPECT_EQ(a[i]->start_move_number, b[i]->start_move_number);
        EXPECT_EQ(a[i]->start_color, b[i]->start_color);
    }
}

TEST_F(PgnFixture, ReadsTagsMainLineAndItsComments)
{
    std::vector<PgnGame *> games = read_all(std::string(FIXTURE) + "\n" + CHESS960);
    ASSERT_EQ(games.size(), 4u);
    const PgnGame *g = games[0];
    ASSERT_EQ(g->refused, 0) << g->message;
    EXPECT_EQ(g->tag_count, 8);
    EXPECT_STREQ(pgn_tag(g, "Event"), "Round \"trip\" \\ test");
    EXPECT_STREQ(pgn_tag(g, "White"), "Player, One");
    EXPECT_EQ(g->plies, 38);
    EXPECT_STREQ(g->san[1], "e4");
    EXPECT_STREQ(g->san[13], "O-O");
    EXPECT_STREQ(g->san[18], "O-O");
    EXPECT_STREQ(g->san[30], "Rac8");
    EXPECT_STREQ(g->result, "1-0");
    // the variation's comments and moves are not the main line's
    EXPECT_EQ(comment(g, 0), "A comment before the moves.");
    EXPECT_EQ(comment(g, 3), "the knight");
    EXPECT_EQ(comment(g, 29), "on two lines");
    EXPECT_EQ(comment(g, 38), "one two");
    for (int k : {1, 2, 4, 5, 30}) EXPECT_EQ(comment(g, k), "") << k;

    g = games[1];
    ASSERT_EQ(g->refused, 0) << g->message;
    EXPECT_EQ(g->start_move_number, 40);
    EXPECT_EQ(g->plies, 5);
    EXPECT_STREQ(g->san[1], "exd6");
    EXPECT_EQ(g->moves[1].kind, KIND_EN_PASSANT);
    EXPECT_STREQ(g->san[3], "b8=N+");
    EXPECT_STREQ(g->result, "*");

    g = games[2];
    ASSERT_EQ(g->refused, 0) << g->message;
    EXPECT_EQ(g->start_color, -1);
    EXPECT_EQ(g->plies, 3);
    char number[16];
    EXPECT_STREQ(pgn_move_number(g, 1, number), "1...");
    EXPECT_STREQ(pgn_move_number(g, 2, number), "2.");
    EXPECT_STREQ(pgn_move_number(g, 3, number), "2...");

    g = games[3];
    ASSERT_EQ(g->refused, 0) << g->message;
    EXPECT_EQ(g->chess960, 1);
    EXPECT_STREQ(g->san[1], "O-O-O");
    EXPECT_STREQ(g->san[2], "O-O");
    EXPECT_TRUE(is_castling_kind(g->moves[1].kind));
    EXPECT_EQ(comment(g, 1), "to the end ) of the line");
    free_all(games);
}

// What the writer gives back reads as the same games: tags in their order
// and with their escapes, moves, comments, the result and the numbering.
TEST_F(PgnFixture, WrittenGamesReadBackTheSame)
{
    // words of a comment that start a line must not make it an escape line
    std::string percent = "[Event \"percent\"]\n\n1. e4 {";
    for (int i = 0; i < 60; i++) percent += "%w" + std::to_string(i) + " ";
    percent += "} *\n";
    std::vector<PgnGame *> games = read_all(std::string(FIXTURE) + "\n" + CHESS960 + "\n" + percent);
    ASSERT_EQ(games.size(), 5u);
    EXPECT_NE(comment(games[4], 1).find("%w59"), std::string::npos);
    const std::string text = written(games, NULL);
    std::vector<PgnGame *> again = read_all(text);
    expect_same_games(games, again);
    // and once more: the second writing is the first
    EXPECT_EQ(written(again, NULL), text);
    for (size_t at = 0, next; at < text.size(); at = next + 1) {
        next = text.find('\n', at);
        if (next == std::string::npos) next = text.size();
        EXPECT_LE(next - at, 79u) << text.substr(at, next - at);
    }
    free_all(games);
    free_all(again);
}

// An annotator's NAGs, comments and variations sit where they belong, the
// game's own comments keep theirs, and "[%eval ...]" of the game is dropped.
TEST_F(PgnFixture, NotesGoWithTheirMoves)
{
    std::vector<PgnGame *> games = read_all("[White \"W\"]\n\n1. e4 {[%eval 0.3] [%clk 0:01:00]} e5 2. Nf3 *\n");
    ASSERT_EQ(games.size(), 1u);
    static PgnNote notes[4];
    memset(notes, 0, sizeof notes);
    snprintf(notes[1].comment, sizeof notes[1].comment, "[%%eval 0.25]");
    notes[2].nag = 6;
    snprintf(notes[2].comment, sizeof notes[2].comment, "[%%eval 0.40] worse");
    snprintf(notes[2].variation, sizeof notes[2].variation, "1... c5 2. Nf3");
    PgnTag extra[2] = {{"Annotator", "Me"}, {"White", "not added"}};
    PgnWriting w = {notes, "head", extra, 2, 1};
    const std::string text = written(games, &w);
    EXPECT_NE(text.find("[White \"W\"]\n[Annotator \"Me\"]\n\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("not added"), std::string::npos) << text;
    std::string flat = text;  // the movetext as one line
    for (char &c : flat)
        if (c == '\n') c = ' ';
    EXPECT_NE(flat.find("{head} 1. e4 {[%eval 0.25] [%clk 0:01:00]} 1... e5 $6 {[%eval 0.40] worse} (1... c5 2. Nf3) "
                        "2. Nf3 *"),
              std::string::npos)
        << text;
    free_all(games);
}

const char *pgn_extract()
{
    if (access("/usr/games/pgn-extract", X_OK) == 0) return "/usr/games/pgn-extract";
    if (access("/usr/bin/pgn-extract", X_OK) == 0) return "/usr/bin/pgn-extract";
    return NULL;
}

std::string run(const std::string &command)
{
    FILE *f = popen(command.c_str(), "r");
    if (!f) return "";
    std::string out = read_stream(f);
    pclose(f);
    return out;
}

// The lines of text that start with `start`.
std::vector<std::string> lines_starting(const std::string &text, const std::string &start)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, start.size(), start) == 0) lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The independent reader takes the written games, notes and variations
// included, without a complaint, and finds the same moves and tags in them
// as in the input.
TEST_F(PgnFixture, IndependentReaderFindsTheSameMovesAndTags)
{
    const char *reader = pgn_extract();
    if (!reader) GTEST_SKIP() << "pgn-extract is not installed (apt-get install pgn-extract)";
    std::vector<PgnGame *> games = read_all(FIXTURE);
    ASSERT_EQ(games.size(), 3u);
    // a note on every move: a NAG, a comment and another legal move as a variation
    static PgnNote notes[3][PGN_PLIES_MAX + 1];
    for (size_t i = 0; i < games.size(); i++) {
        const PgnGame *g = games[i];
        Position p;
        pgn_start_position(g, &p);
        for (int k = 1; k <= g->plies; k++) {
            PgnNote &n = notes[i][k];
            n.nag = k % 3 == 0 ? 2 : 0;
            snprintf(n.comment, sizeof n.comment, "[%%eval %d.%02d] note %d", k / 10, k % 10, k);
            MoveList list;
            const int count = makemovelist(&p, list);
            n.variation[0] = 0;
            for (int j = 0; j < count; j++) {
                if (move_equal(list[j], g->moves[k])) continue;
                char san[SAN_TEXT], number[16];
                san_write(&p, list[j], san);
                snprintf(n.variation, sizeof n.variation, "%s %s", pgn_move_number(g, k, number), san);
                break;
            }
            domove(g->moves[k], &p);
        }
    }
    TempDir dir(std::map<std::string, std::string>{{"in.pgn", FIXTURE}});
    FILE *f = fopen((dir.path + "/out.pgn").c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (size_t i = 0; i < games.size(); i++) {
        PgnWriting w = {notes[i], "annotated", NULL, 0, 1};
        ASSERT_EQ(pgn_write_game(f, games[i], &w), 1);
    }
    fclose(f);
    const std::string base = std::string(reader) + " -s ";
    const std::string in = dir.path + "/in.pgn", out = dir.path + "/out.pgn";
    // complaints go to the log file
    run(base + "-r -l" + dir.path + "/log.txt " + out);
    EXPECT_EQ(dir.read("log.txt"), "");
    const std::string moves_in = run(base + "-Wuci --notags -C -N -V " + in + " 2>&1");
    const std::string moves_out = run(base + "-Wuci --notags -C -N -V " + out + " 2>&1");
    EXPECT_NE(moves_in.find("e2e4 e7e5 g1f3 g8f6 f3e5"), std::string::npos) << moves_in;
    EXPECT_EQ(moves_out, moves_in);
    const std::vector<std::string> tags_in = lines_starting(run(base + "-C -N -V " + in + " 2>&1"), "[");
    const std::vector<std::string> tags_out = lines_starting(run(base + "-C -N -V " + out + " 2>&1"), "[");
    EXPECT_EQ(tags_out, tags_in);
    EXPECT_GE(tags_in.size(), 14u);
    free_all(games);
}

// A long run of knight moves: legal, and longer than the game record holds.
std::string knights(int plies)
{
    static const char *const cycle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    std::string s;
    for (int k = 0; k < plies; k++) {
        if (k % 2 == 0) s += std::to_string(k / 2 + 1) + ". ";
        s += cycle[k % 4];
        s += ' ';
    }
    return s + "*\n";
}

struct BadCase {
    std::string text;
    int games;            // games the text holds
    int refused;          // the game refused (1-based), 0 for none
    const char *message;  // a part of its message
};

// Each bad input refuses its game with a message that says where; the games
// around it are read as they are.
TEST_F(PgnFixture, BadInputRefusesItsGameAndSaysWhere)
{
    const std::string good = "[Event \"good\"]\n\n1. d4 d5 *\n\n";
    const std::string long_value(PGN_TAG_VALUE, 'x');
    std::string many_tags;
    for (int i = 0; i <= PGN_TAGS_MAX; i++) many_tags += "[T" + std::to_string(i) + " \"v\"]\n";
    const BadCase cases[] = {
        {"", 0, 0, ""},
        {"\n  \n% only an escape line\n", 0, 0, ""},
        {"1. e4 e5 2. Ke3 *", 1, 1, "move 2. Ke3 (line 1): not a legal move"},
        {good + "[Event \"bad\"]\n\n1. e4\ne5 2. Qxf7 Ke7 *\n\n" + good, 3, 2,
         "move 2. Qxf7 (line 8): not a legal move"},
        {"1. d4 d5 2. Nf3 Nf6 3. Nd2 *", 1, 1, "move 3. Nd2 (line 1): ambiguous, it could be Nbd2 or Nfd2"},
        {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxc6 bxc6 5. O-O-O *", 1, 1, "move 5. O-O-O"},
        {"[Variant \"Atomic\"]\n\n1. e4 *\n\n" + good, 2, 1, "the variant \"Atomic\" is not played here"},
        {"[Variant \"crazyhouse\"]\n\n*\n", 1, 1, "the variant \"crazyhouse\" is not played here"},
        {"[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n*\n", 1, 1, "the FEN tag \"8/8/8/8/8/8/8/8 w - - 0 1\" is no position"},
        {"[FEN \"4k3/8/8/8/8/8/8/4K3 x - - 0 1\"]\n\n*\n", 1, 1, "is no position: the side to move must be w or b"},
        {"1. e4 {never closed\n 2. d4 *\n", 1, 1, "a comment '{' opened on line 1 is never closed"},
        {"[White \"no end\n\n1. e4 *\n", 1, 1, "tag White (line 1): its value is not one string in quotes"},
        {"[White]\n\n1. e4 *\n", 1, 1, "tag White (line 1): its value is not one string in quotes"},
        {"[\"White\" \"x\"]\n\n1. e4 *\n", 1, 1, "a tag that is not [Name \"value\"] (line 1)"},
        {"[White \"x\"\n\n1. e4 *\n", 1, 1, "tag White (line 1): no ']' after its value"},
        {"[White \"" + long_value + "\"]\n\n1. e4 *\n", 1, 1, "a value longer than 511 characters"},
        {many_tags + "\n1. e4 *\n", 1, 1, "more than 64 tags"},
        {"1. e4 -- 2. d4 *\n", 1, 1, "move 1... -- (line 1): a null move"},
        {"1. e4 e5 ) 2. d4 *\n", 1, 1, "a ')' that closes no variation (line 1)"},
        {"1. e4 @ e5 *\n", 1, 1, "the character '@' on line 1"},
        {std::string("1. e4 \x01 e5 *\n"), 1, 1, "the character 0x01 on line 1"},
        {std::string("[\0Event \"e\"]\n\n1. e4 *\n", 22), 1, 1, "a tag that is not [Name \"value\"] (line 1)"},
        {"1. e4 \"text\" e5 *\n", 1, 1, "text that belongs in a tag, on line 1"},
        {"1. e4 e5 2. Nf3" + std::string(60, 'x') + " *\n", 1, 1, "not a legal move"},
        {knights(PGN_PLIES_MAX + 4), 1, 1, "the game is longer than 12080 half-moves"},
        {knights(400) + "\n" + good, 2, 0, ""},
        // inside a variation nothing but its brackets and comments matters
        {"1. e4 (1. @ \"x\" Ke5 [) e5 *\n", 1, 0, ""},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 120));
        std::vector<PgnGame *> games = read_all(c.text);
        ASSERT_EQ((int)games.size(), c.games);
        for (int i = 0; i < c.games; i++) {
            EXPECT_EQ(games[i]->number, i + 1);
            if (i + 1 == c.refused) {
                EXPECT_EQ(games[i]->refused, 1);
                EXPECT_NE(std::string(games[i]->message).find(c.message), std::string::npos) << games[i]->message;
            } else {
                EXPECT_EQ(games[i]->refused, 0) << games[i]->message;
            }
        }
        free_all(games);
    }
}

// Comments beyond the pool are dropped; the moves and the pool's bounds hold.
TEST_F(PgnFixture, CommentsBeyondThePoolAreDropped)
{
    const std::string big(PGN_COMMENTS_SIZE / 3, 'c');
    std::string text = "{" + big + "} 1. e4 {" + big + "} e5 {" + big + "} {" + big + "} 2. Nf3 {short} *\n";
    std::vector<PgnGame *> games = read_all(text);
    ASSERT_EQ(games.size(), 1u);
    const PgnGame *g = games[0];
    ASSERT_EQ(g->refused, 0) << g->message;
    EXPECT_EQ(g->plies, 3);
    EXPECT_LE(g->comments_used, PGN_COMMENTS_SIZE);
    EXPECT_EQ(comment(g, 0), big);
    EXPECT_EQ(comment(g, 1), big);
    EXPECT_LT(comment(g, 2).size(), big.size());  // in part
    EXPECT_EQ(big.compare(0, comment(g, 2).size(), comment(g, 2)), 0);
    EXPECT_EQ(comment(g, 3), "");
    free_all(games);
}

}  // namespace
