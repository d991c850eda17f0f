// The annotate command as people run it: the program on a PGN file, from the
// command line and at the console. The annotated file keeps every move and
// tag (read back by this reader and by pgn-extract), carries an evaluation on
// every move that agrees with a fresh "go" of the same budget, marks only
// moves that lose what the marks say; a picture is written beside it; nothing
// is ever written over a file; bad input is told by game and move.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <unistd.h>
#include <regex>
#include <algorithm>
#include <map>
#include <string>
#include <vector>
#include "annotate/annotate.h"
#include "support/support.h"
#include "uci/uci.h"

namespace {

const char GAME[] =
    "[Event \"Test\"]\n"
    "[Site \"?\"]\n"
    "[Date \"2027.01.04\"]\n"
    "[Round \"1\"]\n"
    "[White \"Alpha\"]\n"
    "[Black \"Beta\"]\n"
    "[Result \"1-0\"]\n"
    "[TimeControl \"60+1\"]\n"
    "\n"
    "1. e4 {[%clk 0:01:00]} e5 2. Nf3 Nc6 3. Bc4 Nf6 4. Ng5 d5 5. exd5 Nxd5 6. Nxf7 Kxf7 7. Qf3+ Ke6\n"
    "8. Nc3 Nb4 9. Qe4 c6 10. a3 Na6 11. d4 Nc7 12. Bf4 Kf7 13. Bxe5 Be6 14. O-O-O Qg5+ 15. Kb1 Rd8\n"
    "16. Bxc7 1-0\n";

const char MATE_GAME[] =
    "[Event \"Mate\"]\n"
    "[White \"Gamma\"]\n"
    "[Black \"Delta\"]\n"
    "[Result \"0-1\"]\n"
    "\n"
    "1. f3 e5 2. g4 Qh4# 0-1\n";

struct Ran {
    std::string out;
    int status;
};

// The program with these arguments in dir, standard input from `input`.
Ran run_program(const std::string &dir, const std::vector<std::string> &args, const std::string &input = "")
{
    EngineProcess e(dir, args);
    if (!input.empty() && write(e.to_engine, input.data(), input.size()) < 0) {}
    close(e.to_engine);
    e.to_engine = -1;
    Ran r;
    r.status = e.wait_exit(600000);
    r.out = e.seen;
    return r;
}

struct AnnotateFixture : ::testing::Test {
    void SetUp() override
    {
        engine_setup();
        UCI_Chess960 = 0;
    }
};

// Games of a text, with the comment after each ply.
struct ReadGame {
    std::vector<std::string> tags;      // "Name=value"
    std::vector<std::string> san;       // san[k - 1] is ply k
    std::vector<std::string> uci;       // the same in coordinates
    std::vector<std::string> comments;  // comments[k]: after ply k (0: before the first)
    std::vector<int> material;          // material[k]: of position k
    int refused;
};

std::vector<ReadGame> read_games(const std::string &text)
{
    std::vector<ReadGame> games;
    static PgnGame g;
    static Position p;
    PgnReader r;
    pgn_reader_start(&r, text.data(), text.size());
    while (pgn_read_game(&r, &g, &p)) {
        ReadGame rg;
        rg.refused = g.refused;
        for (int i = 0; i < g.tag_count; i++)
            rg.tags.push_back(std::string(g.tags[i].name) + "=" + g.tags[i].value);
        pgn_start_position(&g, &p);
        rg.material.push_back(wdl_material(&p));
        for (int k = 0; k <= g.plies; k++) {
            rg.comments.push_back(g.comment_at[k] < 0 ? "" : g.comments + g.comment_at[k]);
            if (k == 0) continue;
            rg.san.push_back(g.san[k]);
            char text[8];
            uci_move_text(g.moves[k], text);
            rg.uci.push_back(text);
            domove(g.moves[k], &p);
            rg.material.push_back(wdl_material(&p));
        }
        games.push_back(rg);
    }
    return games;
}

std::string eval_of(const std::string &comment)
{
    std::smatch m;
    return std::regex_search(comment, m, std::regex("\\[%eval ([^\\]]+)\\]")) ? m[1].str() : "";
}

const char *pgn_extract()
{
    if (access("/usr/games/pgn-extract", X_OK) == 0) return "/usr/games/pgn-extract";
    if (access("/usr/bin/pgn-extract", X_OK) == 0) return "/usr/bin/pgn-extract";
    return NULL;
}

std::string shell(const std::string &command)
{
    FILE *f = popen(command.c_str(), "r");
    if (!f) return "";
    std::string out = read_stream(f);
    pclose(f);
    return out;
}

// A real game annotated from the command line: the new file holds every tag
// and move, an evaluation after each move, marks, the better lines and the
// summaries; the picture is beside it; the input is as it was.
TEST_F(AnnotateFixture, AnnotatesAGameIntoANewFileAndAPicture)
{
    TempDir dir(std::map<std::string, std::string>{{"game.pgn", GAME}});
    const Ran r = run_program(dir.path, {"annotate", "game.pgn", "nodes", "3000", "hash", "16"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(dir.read("game.pgn"), GAME);
    ASSERT_TRUE(dir.exists("game-annotated.pgn")) << r.out;
    ASSERT_TRUE(dir.exists("game-annotated.svg")) << r.out;
    EXPECT_NE(r.out.find("annotate: 1 game, 32 positions to search at Hash search, 3000 nodes a position (Hash 16 MB, "
                         "1 thread); into game-annotated.pgn\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("game 1 (Alpha - Beta), 1-0: game-annotated.svg in "), std::string::npos) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\n  White \\(Alpha\\): \\d+ inaccurac(y|ies), \\d+ mistakes?, "
                                                    "\\d+ blunders?; average loss \\d+ cp and \\d+\\.\\d% of the win "
                                                    "probability over 16 moves\n")))
        << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\n  Black \\(Beta\\): .* over 15 moves\n"))) << r.out;
    // a pipe gets no control codes
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    EXPECT_EQ(r.out.find('\033'), std::string::npos);

    const std::string text = dir.read("game-annotated.pgn");
    std::vector<ReadGame> in = read_games(GAME), out = read_games(text);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].refused, 0);
    EXPECT_EQ(out[0].san, in[0].san);
    for (const std::string &t : in[0].tags)
        EXPECT_NE(std::find(out[0].tags.begin(), out[0].tags.end(), t), out[0].tags.end()) << t;
    EXPECT_NE(std::find(out[0].tags.begin(), out[0].tags.end(), "Annotator=Vemo 0.0380"), out[0].tags.end());
    EXPECT_NE(out[0].comments[0].find("Annotated by Vemo 0.0380, Hash search, 3000 nodes a position"),
              std::string::npos);
    EXPECT_NE(out[0].comments[0].find("White (Alpha): "), std::string::npos);
    EXPECT_NE(out[0].comments[0].find("Black (Beta): "), std::string::npos);
    // the game's own comment stays after the engine's
    EXPECT_TRUE(std::regex_match(out[0].comments[1], std::regex("\\[%eval -?\\d+\\.\\d\\d\\] \\[%clk 0:01:00\\]")))
        << out[0].comments[1];
    int marks = 0;
    for (size_t k = 1; k < out[0].comments.size(); k++) {
        const std::string &c = out[0].comments[k];
        EXPECT_TRUE(std::regex_search(c, std::regex("^\\[%eval (-?\\d+\\.\\d\\d|#-?\\d+)\\]"))) << k << ": " << c;
        const bool marked = c.find("Inaccuracy") != std::string::npos || c.find("Mistake") != std::string::npos ||
                            c.find("Blunder") != std::string::npos;
        marks += marked;
        EXPECT_EQ(marked, c.find(" was best.") != std::string::npos) << c;
    }
    EXPECT_GT(marks, 0) << text;
    // each mark a NAG and a variation
    const int nags = (int)(std::count(text.begin(), text.end(), '$'));
    EXPECT_EQ(nags, marks) << text;
    std::string flat = text;
    for (char &c : flat)
        if (c == '\n') c = ' ';
    int variations = 0;
    for (size_t at = flat.find("} ("); at != std::string::npos; at = flat.find("} (", at + 1)) variations++;
    EXPECT_EQ(variations, marks) << text;

    const std::string svg = dir.read("game-annotated.svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>\n"), std::string::npos);
    EXPECT_NE(svg.find("Alpha \xe2\x80\x93 Beta  1-0"), std::string::npos);
    EXPECT_NE(svg.find("<title>16. Bxc7"), std::string::npos);
}

// The independent reader takes the annotated file, its variations included,
// and finds the input's moves and tags in it.
TEST_F(AnnotateFixture, AnnotatedFileReadsBackThroughPgnExtract)
{
    const char *reader = pgn_extract();
    if (!reader) GTEST_SKIP() << "pgn-extract is not installed (apt-get install pgn-extract)";
    TempDir dir({{"games.pgn", std::string(GAME) + "\n" + MATE_GAME}});
    const Ran r = run_program(dir.path, {"annotate", "games.pgn", "nodes", "2000"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(dir.exists("games-annotated-1.svg"));
    EXPECT_TRUE(dir.exists("games-annotated-2.svg"));
    const std::string base = std::string(reader) + " -s ";
    const std::string in = dir.path + "/games.pgn", out = dir.path + "/games-annotated.pgn";
    shell(base + "-r -l" + dir.path + "/log.txt " + out);
    EXPECT_EQ(dir.read("log.txt"), "");
    const std::string moves_in = shell(base + "-Wuci --notags -C -N -V " + in + " 2>&1");
    EXPECT_NE(moves_in.find("f2f3 e7e5 g2g4 d8h4"), std::string::npos) << moves_in;
    EXPECT_EQ(shell(base + "-Wuci --notags -C -N -V " + out + " 2>&1"), moves_in);
    // every tag line of the input, in its order, among the output's
    const std::string tags_in = shell(base + "-C -N -V --notags -Wuci " + in + " >/dev/null; " + base +
                                      "-C -N -V " + in + " 2>&1 | grep '^\\['");
    const std::string tags_out = shell(base + "-C -N -V " + out + " 2>&1 | grep '^\\[' | grep -v '^\\[Annotator '");
    EXPECT_EQ(tags_out, tags_in);
    EXPECT_NE(tags_in.find("[TimeControl \"60+1\"]"), std::string::npos);
}

// UCI's score of the last info line as the annotation writes it, from White's side.
std::string uci_eval(const std::string &out, int white_to_move)
{
    std::smatch m;
    std::string last;
    std::string::const_iterator from = out.begin();
    while (std::regex_search(from, out.end(), m, std::regex("score (cp|mate) (-?\\d+)"))) {
        last = m[0].str();
        from = m[0].second;
    }
    std::regex_search(last, m, std::regex("score (cp|mate) (-?\\d+)"));
    if (m.empty()) return "none";
    int v = std::stoi(m[2].str());
    if (m[1].str() == "mate") {
        const bool white_mates = (v > 0) == (white_to_move == 1);
        return std::string("#") + (white_mates ? "" : "-") + std::to_string(v < 0 ? -v : v);
    }
    if (!white_to_move) v = -v;
    char text[16];
    snprintf(text, sizeof text, "%s%d.%02d", v < 0 ? "-" : "", (v < 0 ? -v : v) / 100, (v < 0 ? -v : v) % 100);
    return text;
}

// Each move's evaluation is what a fresh "go nodes N" says of the position
// after it, with one thread: the same search, the same nodes.
TEST_F(AnnotateFixture, EvaluationsAgreeWithAFreshGoOfTheSameBudget)
{
    TempDir dir(std::map<std::string, std::string>{{"game.pgn", GAME}});
    const Ran r = run_program(dir.path, {"annotate", "game.pgn", "nodes", "2500", "hash", "16", "moves", "1-8"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<ReadGame> out = read_games(dir.read("game-annotated.pgn"));
    ASSERT_EQ(out.size(), 1u);
    EngineProcess e(dir.path);
    e.send("uci");
    ASSERT_NE(e.read_until("uciok"), "");
    e.send("setoption name Hash value 16");
    int compared = 0;
    std::string moves;
    for (size_t k = 1; k <= out[0].san.size(); k++) {
        moves += " " + out[0].uci[k - 1];
        const std::string eval = eval_of(out[0].comments[k]);
        if (k > 16) {
            EXPECT_EQ(eval, "") << "ply " << k << " is outside the moves asked for";
            continue;
        }
        e.send("ucinewgame");
        e.send("position startpos moves" + moves);
        e.send("go nodes 2500");
        const std::string answer = e.read_until("bestmove", 60000);
        ASSERT_NE(answer, "");
        EXPECT_EQ(eval, uci_eval(answer, k % 2 == 0)) << "ply " << k << " " << out[0].san[k - 1];
        compared++;
    }
    EXPECT_EQ(compared, 16);
    e.send("quit");
}

// The model's loss between the evaluations before and after a marked move
// is the one its mark stands for.
TEST_F(AnnotateFixture, MarkedMovesLoseWhatTheirMarksSay)
{
    TempDir dir(std::map<std::string, std::string>{{"game.pgn", GAME}});
    const Ran r = run_program(dir.path, {"annotate", "game.pgn", "nodes", "3000"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<ReadGame> out = read_games(dir.read("game-annotated.pgn"));
    ASSERT_EQ(out.size(), 1u);
    const ReadGame &g = out[0];
    int checked = 0;
    for (size_t k = 2; k < g.comments.size(); k++) {
        const std::string before = eval_of(g.comments[k - 1]), after = eval_of(g.comments[k]);
        if (before.empty() || after.empty() || before[0] == '#' || after[0] == '#') continue;
        int level = -1;
        for (int i = 0; i < NAG_LEVELS; i++) {
            std::string name = nag_levels[i].name;
            name[0] = (char)toupper(name[0]);
            if (g.comments[k].find(name) != std::string::npos) level = i;
        }
        if (level < 0) continue;
        const int mover = k % 2 == 1 ? 1 : -1;
        const int b = (int)lround(std::stod(before) * 100) * mover, a = (int)lround(std::stod(after) * 100) * mover;
        const double loss = expected_score(b, g.material[k - 1]) - expected_score(a, g.material[k]);
        EXPECT_GE(loss, nag_levels[level].loss) << "ply " << k << " " << g.comments[k];
        if (level > 0) {
            EXPECT_LT(loss, nag_levels[level - 1].loss) << "ply " << k;
        }
        checked++;
    }
    EXPECT_GT(checked, 0);
}

// Only the moves asked for carry an evaluation; the summary says so.
TEST_F(AnnotateFixture, SideAndMoveRangeChooseTheMoves)
{
    TempDir dir(std::map<std::string, std::string>{{"game.pgn", GAME}});
    const Ran r = run_program(dir.path, {"annotate", "game.pgn", "nodes", "1000", "side", "black", "moves", "3-5"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("6 positions to search"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("White (Alpha): no move annotated"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("over 3 moves"), std::string::npos) << r.out;
    std::vector<ReadGame> out = read_games(dir.read("game-annotated.pgn"));
    ASSERT_EQ(out.size(), 1u);
    for (size_t k = 1; k < out[0].comments.size(); k++) {
        const bool wanted = k % 2 == 0 && k >= 6 && k <= 10;
        EXPECT_EQ(eval_of(out[0].comments[k]) != "", wanted) << "ply " << k;
    }
}

// A second run writes new names; a name that exists is refused and kept.
TEST_F(AnnotateFixture, NeverWritesOverAFile)
{
    TempDir dir(
        {{"game.pgn", MATE_GAME}, {"other.pgn", MATE_GAME}, {"taken.pgn", "mine"}, {"other-annotated.svg", "mine"}});
    ASSERT_EQ(run_program(dir.path, {"annotate", "game.pgn", "nodes", "500"}).status, 0);
    const std::string first = dir.read("game-annotated.pgn");
    Ran r = run_program(dir.path, {"annotate", "game.pgn", "nodes", "500"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(dir.read("game-annotated.pgn"), first);
    EXPECT_TRUE(dir.exists("game-annotated-2.pgn"));
    EXPECT_TRUE(dir.exists("game-annotated-2.svg"));
    r = run_program(dir.path, {"annotate", "game.pgn", "nodes", "500", "out", "taken.pgn"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("annotate: taken.pgn exists already and is not overwritten"), std::string::npos) << r.out;
    EXPECT_EQ(dir.read("taken.pgn"), "mine");
    // the picture's name counts too: the PGN goes to the next free name
    r = run_program(dir.path, {"annotate", "other.pgn", "nodes", "500"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(dir.read("other-annotated.svg"), "mine");
    EXPECT_FALSE(dir.exists("other-annotated.pgn"));
    EXPECT_TRUE(dir.exists("other-annotated-2.pgn"));
    EXPECT_EQ(dir.read("game.pgn"), MATE_GAME);
}

struct BadInput {
    const char *name;  // the file given
    std::string text;  // its contents; "" with `make` 0 for none
    int make;          // 1: the file is written, 2: a folder of that name
    const char *told;  // a part of what is printed
    int annotated;     // games in the new file; -1 for no file
};

// Bad input is told with the game and the move; the good games around it
// are annotated; the input stays as it was.
TEST_F(AnnotateFixture, BadInputIsToldByGameAndMove)
{
    const std::string bad_move = "[Event \"two\"]\n[White \"C\"]\n[Black \"D\"]\n\n1. e4 e5 2. Qxf7 *\n\n";
    const std::string variant = "[Event \"v\"]\n[Variant \"Atomic\"]\n\n1. e4 *\n\n";
    const BadInput cases[] = {
        {"missing.pgn", "", 0, "annotate: cannot read missing.pgn: No such file or directory\n", -1},
        {"folder.pgn", "", 2, "annotate: folder.pgn is not a file\n", -1},
        {"empty.pgn", "", 1, "annotate: empty.pgn holds no game\n", -1},
        {"blank.pgn", "\n\n   \n", 1, "annotate: blank.pgn holds no game\n", -1},
        {"moves.pgn", std::string(MATE_GAME) + "\n" + bad_move + MATE_GAME, 1,
         "annotate: game 2 (C - D), from line 8, is left out: move 2. Qxf7 (line 12): not a legal move in this "
         "position\n",
         2},
        {"variant.pgn", variant + MATE_GAME, 1,
         "annotate: game 1 (? - ?), from line 1, is left out: the variant \"Atomic\" is not played here", 1},
        {"onlybad.pgn", variant, 1, "annotate: no game of onlybad.pgn can be annotated\n", -1},
    };
    for (const BadInput &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.path + "/" + c.name;
        if (c.make == 1) {
            FILE *f = fopen(path.c_str(), "w");
            fwrite(c.text.data(), 1, c.text.size(), f);
            fclose(f);
        } else if (c.make == 2) {
            mkdir(path.c_str(), 0700);
        }
        const Ran r = run_program(dir.path, {"annotate", c.name, "nodes", "500"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.told), std::string::npos) << r.out;
        if (c.make == 1) {
            EXPECT_EQ(dir.read(c.name), c.text);
        }
        std::string stem = c.name;
        stem = stem.substr(0, stem.size() - 4);
        const std::string out = stem + "-annotated.pgn";
        if (c.annotated < 0) {
            EXPECT_FALSE(dir.exists(out));
            continue;
        }
        std::vector<ReadGame> games = read_games(dir.read(out));
        EXPECT_EQ((int)games.size(), c.annotated);
        for (const ReadGame &g : games) {
            EXPECT_EQ(g.san, std::vector<std::string>({"f3", "e5", "g4", "Qh4#"}));
            EXPECT_EQ(eval_of(g.comments[3]), "#-1");
        }
    }
}

// At the console: the command runs on the console's own settings and gives
// the game on the board back untouched; a typed "stop" ends it early with
// the game written as far as it was searched.
TEST_F(AnnotateFixture, ConsoleCommandKeepsTheGameAndObeysStop)
{
    TempDir dir(std::map<std::string, std::string>{{"game.pgn", GAME}});
    {
        // the input stays open: its end would stop the work as a "quit"
        EngineProcess e(dir.path);
        e.send("force");
        e.send("d2d4");
        e.send("d7d5");
        e.send("annotate game.pgn nodes 500");
        EXPECT_NE(e.read_until("annotate: 1 game annotated into game-annotated.pgn\n"), "");
        e.send("undo");
        e.send("fen");
        EXPECT_NE(e.read_until("fen: rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1"), "");
        e.send("quit");
        EXPECT_EQ(e.wait_exit(), 0);
    }
    EXPECT_EQ(read_games(dir.read("game-annotated.pgn")).size(), 1u);

    Ran r = run_program(dir.path, {}, "annotate game.pgn nodes 100000000 out stopped.pgn\nstop\n");
    EXPECT_NE(r.out.find("annotate: 1 game annotated into stopped.pgn (stopped)\n"), std::string::npos) << r.out;
    std::vector<ReadGame> out = read_games(dir.read("stopped.pgn"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].san, read_games(GAME)[0].san);
    EXPECT_NE(out[0].comments[0].find("stopped before the end"), std::string::npos);

    r = run_program(dir.path, {}, "annotate\nannotate game.pgn side red\n");
    EXPECT_NE(r.out.find("annotate: name a PGN file: annotate <file.pgn>"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("annotate: side takes white, black or both, not red"), std::string::npos) << r.out;
}

}  // namespace
