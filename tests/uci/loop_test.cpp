// The UCI command loop as a host sees it: the built program in a fresh folder,
// "uci" and a script on standard input, the answers compared exactly.
#include <gtest/gtest.h>
#include <algorithm>
#include <unistd.h>
#include <string>
#include <vector>
#include "io/io.h"
#include "nnue/nnue.h"
#include "support/support.h"
#include "uci_host.h"
#include "uci/uci.h"

namespace {

typedef std::map<std::string, std::string> Files;

// EvalFile's default is whichever evaluation the build starts with.
const std::string GREETING = std::string(
                                 "\nVEMO-Quillet Chess Engine\nhave fun\n"
                                 "id name Vemo 0.0380\n"
                                 "id author Tolmar\n"
                                 "option name useInternalOpeningBook type check default false\n"
                                 "option name OwnBook type check default false\n"
                                 "option name BookFile type string default <empty>\n"
                                 "option name Ponder type check default true\n"
                                 "option name Quiescent Search type check default true\n"
                                 "option name Logging type check default true\n"
                                 "option name NullMove Reduction type spin default 2 min 0 max 4\n"
                                 "option name Research Value type spin default 50 min 0 max 150\n"
                                 "option name UCI_Chess960 type check default false\n"
                                 "option name Hash type spin default 0 min 0 max 1024\n"
                                 "option name Clear Hash type button\n"
                                 "option name Threads type spin default 1 min 1 max 256\n"
                                 "option name Move Overhead type spin default 30 min 0 max 5000\n"
                                 "option name MultiPV type spin default 1 min 1 max 256\n"
                                 "option name UCI_LimitStrength type check default false\n"
                                 "option name UCI_Elo type spin default 2330 min 1000 max 2330\n"
                                 "option name UCI_ShowWDL type check default false\n"
                                 "option name SyzygyPath type string default <empty>\n"
                                 "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
                                 "option name Syzygy50MoveRule type check default true\n"
                                 "option name SyzygyProbeLimit type spin default 7 min 0 max 7\n"
                                 "option name EvalFile type string default ") +
                             eval_default_name() + "\nuciok\n";

// What the program answered after "uciok" to the script.
std::string answers(const std::string &script, const TempDir &dir)
{
    std::string out = run_vemo("uci\n" + script, dir.path);
    size_t at = out.find("uciok\n");
    return at == std::string::npos ? "<no uciok>\n" + out : out.substr(at + 6);
}

std::string answers(const std::string &script)
{
    TempDir dir;
    return answers(script, dir);
}

// The log after the start-up report and the console's "uci" record.
std::string uci_log(const TempDir &dir)
{
    std::string log = dir.read("Vemo.log");
    size_t at = log.find("\nvemo: uci");
    return at == std::string::npos ? "<no uci record>\n" + log : log.substr(at + 10);
}

TEST(UciLoop, Greeting)
{
    TempDir dir;
    std::string out = run_vemo("uci\n", dir.path);
    size_t at = out.find("\nvemo: ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.substr(at + 7), GREETING);
}

// A host that sends "uci" again gets the id lines, the options and "uciok"
// again; the game position and the settings stay as they were.
TEST(UciLoop, SecondUciIsAnsweredAgain)
{
    std::string identity = std::string(GREETING).substr(std::string(GREETING).find("id name"));
    EXPECT_EQ(answers("position startpos moves e2e4\nsetoption name UCI_Chess960 value true\nuci\nuci\nmoves\n"),
              "\narg1: UCI_Chess960\narg2: value\narg3: true\narg4: \narg5: \nChess 960\nok 960\n" + identity +
                  identity + listing(start_fen, {"e2e4"}));
}

TEST(UciLoop, SimpleCommandsAndWordsThatAreNoCommand)
{
    EXPECT_EQ(answers("isready\n\n   \ndebug\ndebug on\nisready\nquit\nisready\n"), "readyok\nreadyok\n");
    // tried as moves: a legal move is not played, anything else is illegal;
    // every answer is a whole line, so the next one is never glued to it
    EXPECT_EQ(answers("stop\nponderhit\nIsready\ne2e4\ne2e5\nmoves\n"),
              "\nIllegal move: stop\n\nIllegal move: ponderhit\n\nIllegal move: Isready\n"
              "\not yet implemented\n\nIllegal move: e2e5\n" +
                  listing(start_fen));
    EXPECT_EQ(answers("stop\nisready\n"), "\nIllegal move: stop\nreadyok\n");
    // end of input ends UCI mode and the program
    TempDir dir;
    EngineProcess e(dir.path);
    e.send("uci");
    e.send("isready");
    close(e.to_engine);
    e.to_engine = -1;
    EXPECT_EQ(exit_status(e), 0);
}

TEST(UciLoop, SetOption)
{
    struct Case {
        const char *line, *answer;
    };
    const Case cases[] = {
        {"setoption name UCI_Chess960 value true",
         "UCI_Chess960\narg2: value\narg3: true\narg4: \narg5: \nChess 960\nok 960\n"},
        {"setoption name UCI_Chess960 value false",
         "UCI_Chess960\narg2: value\narg3: false\narg4: \narg5: \nChess 960\n"},
        {"setoption name Logging value false", "Logging\narg2: value\narg3: false\narg4: \narg5: \nok logging\n"},
        {"setoption name logging value true", "logging\narg2: value\narg3: true\narg4: \narg5: \nok logging\n"},
        {"setoption name uci_chess960 value true",
         "uci_chess960\narg2: value\narg3: true\narg4: \narg5: \nChess 960\nok 960\n"},
        {"setoption name NULLMOVE Reduction value 3",
         "NULLMOVE\narg2: Reduction\narg3: value\narg4: 3\narg5: \n\nk: 3\n"},
        {"setoption name NullMove Reduction value 5",
         "NullMove\narg2: Reduction\narg3: value\narg4: 5\narg5: \n\nk: 5\n"},
        {"setoption name NullMove Reduction value 6",
         "NullMove\narg2: Reduction\narg3: value\narg4: 6\narg5: \n\nk: 6\n"},
        {"setoption name NullMove Reduction value -1",
         "NullMove\narg2: Reduction\narg3: value\narg4: -1\narg5: \n\nk: -1\n"},
        {"setoption name Research Value value 150", "Research\narg2: Value\narg3: value\narg4: 150\narg5: \n\nk: 150\n"},
        {"setoption name Research Value value 99999999999",
         "Research\narg2: Value\narg3: value\narg4: 99999999999\narg5: \n\nk: 2147483647\n"},
        {"setoption name Research Value value", "Research\narg2: Value\narg3: value\narg4: \narg5: \n\nk: 0\n"},
        {"setoption name Quiescent Search value false", "Quiescent\narg2: Search\narg3: value\narg4: false\narg5: \n"},
        {"setoption name Ponder value false", "Ponder\narg2: value\narg3: false\narg4: \narg5: \n"},
        {"setoption name ponder value false", "ponder\narg2: value\narg3: false\narg4: \narg5: \n"},
        {"setoption name OwnBook value true", "OwnBook\narg2: value\narg3: true\narg4: \narg5: \n"},
        {"setoption", "\narg2: \narg3: \narg4: \narg5: \n"},
        {"setoption name a b c d e f g", "a\narg2: b\narg3: c\narg4: d\narg5: e\n"},
        {"setoption  name   Style   value x\t", "Style\narg2: value\narg3: x\narg4: \narg5: \n"},
        {"setoption name Threads value 1", "Threads\narg2: value\narg3: 1\narg4: \narg5: \n"},
        {"setoption name threads value 4",
         "threads\narg2: value\narg3: 4\narg4: \narg5: \n"
         "info string Threads above 1 needs Hash above 0: the search runs in one thread\n"},
        {"setoption name Threads value",
         "Threads\narg2: value\narg3: \narg4: \narg5: \n"
         "info string Threads needs a number; it stays at 4\n"},
        {"setoption name Threads value 257",
         "Threads\narg2: value\narg3: 257\narg4: \narg5: \n"
         "info string Threads must be 1 to 256; it stays at 4\n"},
        {"setoption name Threads value 0",
         "Threads\narg2: value\narg3: 0\narg4: \narg5: \n"
         "info string Threads must be 1 to 256; it stays at 4\n"},
        {"setoption name Hash value 1", "Hash\narg2: value\narg3: 1\narg4: \narg5: \n"},
        {"setoption name Threads value 2", "Threads\narg2: value\narg3: 2\narg4: \narg5: \n"},
        // the original search's own options, set while the table's search runs: kept, with one line
        {"setoption name Quiescent Search value false",
         "Quiescent\narg2: Search\narg3: value\narg4: false\narg5: \n"
         "info string Quiescent Search steers only the search of Hash 0; it is kept for that\n"},
        {"setoption name NullMove Reduction value 3",
         "NullMove\narg2: Reduction\narg3: value\narg4: 3\narg5: \n\nk: 3\n"
         "info string NullMove Reduction steers only the search of Hash 0; it is kept for that\n"},
        {"setoption name research value value 40",
         "research\narg2: value\narg3: value\narg4: 40\narg5: \n\nk: 40\n"
         "info string Research Value steers only the search of Hash 0; it is kept for that\n"},
        {"setoption name Hash value 0", "Hash\narg2: value\narg3: 0\narg4: \narg5: \n"},
        {"setoption name Quiescent Search value true", "Quiescent\narg2: Search\narg3: value\narg4: true\narg5: \n"},
        {"setoption name MultiPV value 3",
         "MultiPV\narg2: value\narg3: 3\narg4: \narg5: \n"
         "info string MultiPV above 1 needs Hash above 0: one line is shown\n"},
        {"setoption name multipv value 0",
         "multipv\narg2: value\narg3: 0\narg4: \narg5: \n"
         "info string MultiPV must be 1 to 256; it stays at 3\n"},
        {"setoption name MultiPV value 1", "MultiPV\narg2: value\narg3: 1\narg4: \narg5: \n"},
        {"setoption name UCI_LimitStrength value true",
         "UCI_LimitStrength\narg2: value\narg3: true\narg4: \narg5: \n"
         "info string UCI_LimitStrength needs Hash above 0: full strength\n"},
        {"setoption name uci_limitstrength value maybe",
         "uci_limitstrength\narg2: value\narg3: maybe\narg4: \narg5: \n"
         "info string UCI_LimitStrength must be true or false; it stays true\n"},
        // in any case, as the other checks
        {"setoption name UCI_LimitStrength value FALSE",
         "UCI_LimitStrength\narg2: value\narg3: FALSE\narg4: \narg5: \n"},
        {"setoption name UCI_LimitStrength value True",
         "UCI_LimitStrength\narg2: value\narg3: True\narg4: \narg5: \n"
         "info string UCI_LimitStrength needs Hash above 0: full strength\n"},
        {"setoption name UCI_Elo value 999",
         "UCI_Elo\narg2: value\narg3: 999\narg4: \narg5: \n"
         "info string UCI_Elo must be 1000 to 2330; it stays at 2330\n"},
        {"setoption name UCI_Elo value 1500", "UCI_Elo\narg2: value\narg3: 1500\narg4: \narg5: \n"},
        {"setoption name UCI_LimitStrength value false",
         "UCI_LimitStrength\narg2: value\narg3: false\narg4: \narg5: \n"},
        {"setoption name hash value 2000",
         "hash\narg2: value\narg3: 2000\narg4: \narg5: \n"
         "info string Hash must be 0 to 1024 MB; the table stays at 0 MB\n"},
        {"setoption name Move Overhead value 5001",
         "Move\narg2: Overhead\narg3: value\narg4: 5001\narg5: \n"
         "info string Move Overhead must be 0 to 5000 ms; it stays at 30\n"},
        {"setoption name Move Overhead value -1",
         "Move\narg2: Overhead\narg3: value\narg4: -1\narg5: \n"
         "info string Move Overhead must be 0 to 5000 ms; it stays at 30\n"},
        {"setoption name Move Overhead value",
         "Move\narg2: Overhead\narg3: value\narg4: \narg5: \n"
         "info string Move Overhead must be 0 to 5000 ms; it stays at 30\n"},
        {"setoption name Move Overhead value 100", "Move\narg2: Overhead\narg3: value\narg4: 100\narg5: \n"},
        {"setoption name move overhead value 5000", "move\narg2: overhead\narg3: value\narg4: 5000\narg5: \n"},
        {"setoption name Move Overhead value x",
         "Move\narg2: Overhead\narg3: value\narg4: x\narg5: \n"
         "info string Move Overhead must be 0 to 5000 ms; it stays at 5000\n"},
    };
    std::string script, want;
    for (const Case &c : cases) {
        script += std::string(c.line) + "\n";
        want += std::string("\narg1: ") + c.answer;
    }
    EXPECT_EQ(answers(script), want);
}

TEST(UciLoop, PositionStartposAndMoves)
{
    EXPECT_EQ(answers("position startpos moves e2e4 e7e5\nmoves\n"), listing(start_fen, {"e2e4", "e7e5"}));
    // an illegal move stops the list: the position stays after the moves before it
    const std::string refused = "; the position stays after the moves before it\n";
    EXPECT_EQ(answers("position startpos moves e2e5 e2e4\nmoves\n"),
              "info string Illegal move: e2e5" + refused + listing(start_fen));
    EXPECT_EQ(answers("position startpos moves e2e4 e7e5 g1f3 e2e4 b8c6\nmoves\n"),
              "info string Illegal move: e2e4" + refused + listing(start_fen, {"e2e4", "e7e5", "g1f3"}));
    EXPECT_EQ(answers("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1 e8e7 h1h8 e7e6\nmoves\n"),
              "info string Illegal move: h1h8" + refused +
                  listing("4k3/8/8/8/8/8/8/4K2R w K - 0 1", {"e1g1", "e8e7"}));
    // "position startpos" alone, and "new" and "ucinewgame", give the start position again
    EXPECT_EQ(answers("position startpos moves e2e4\nposition startpos\nmoves\n"
                      "position startpos moves d2d4\nnew\nmoves\nposition startpos moves c2c4\nucinewgame\nmoves\n"),
              listing(start_fen) + listing(start_fen) + listing(start_fen));
    // two blanks make no move text between them, and no refusal
    EXPECT_EQ(answers("position startpos moves e2e4  e7e5\nmoves\n"), listing(start_fen, {"e2e4", "e7e5"}));
    // promotions with their letter; castling king to target square
    EXPECT_EQ(answers("position startpos moves e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 e7e6 b7a8n f8e7 g1f3 e8g8 "
                      "f1e2 b8c6\nmoves\n"),
              listing(start_fen, {"e2e4", "d7d5", "e4d5", "c7c6", "d5c6", "g8f6", "c6b7", "e7e6", "b7a8n", "f8e7",
                                  "g1f3", "e8g8", "f1e2", "b8c6"}));
}

TEST(UciLoop, PositionFen)
{
    const char *fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    EXPECT_EQ(answers(std::string("position fen ") + fen + "\nmoves\n"), listing(fen));
    EXPECT_EQ(answers(std::string("position fen ") + fen + " moves e1g1 e8c8\nmoves\n"),
              listing(fen, {"e1g1", "e8c8"}));
    // a rejected FEN leaves the previous position and plays none of its moves
    std::string out = answers("position startpos moves e2e4\nposition fen 8/8/8/8/8/8/8/8 w - - moves e7e5\nmoves\n");
    EXPECT_EQ(out, "info string position refused, the previous one stays: white has 0 kings, exactly one is needed\n" +
                       listing(start_fen, {"e2e4"}));
    out = answers("position fen\nmoves\n");
    EXPECT_EQ(out.rfind("info string position refused, the previous one stays: ", 0), 0u) << out;
    // a side to move that is no side
    out = answers("position startpos moves d2d4\nposition fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1\nmoves\n");
    EXPECT_EQ(out, "info string position refused, the previous one stays: the side to move must be w or b\n" +
                       listing(start_fen, {"d2d4"}));
}

TEST(UciLoop, Chess960CastlingIsKingToRook)
{
    const char *fen = "r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1";
    std::string out = answers(std::string("setoption name UCI_Chess960 value true\nposition fen ") + fen +
                              "\nmoves\nposition fen " + fen + " moves e1h1 e8a8\nmoves\nposition fen " + fen +
                              " moves e1g1\n");
    std::string want = "\narg1: UCI_Chess960\narg2: value\narg3: true\narg4: \narg5: \nChess 960\nok 960\n" +
                       listing(fen, {}, 1) + listing(fen, {"e1h1", "e8a8"}, 1) +
                       "info string Illegal move: e1g1; the position stays after the moves before it\n";
    EXPECT_EQ(out, want);
    EXPECT_NE(listing(fen, {}, 1).find("e1h1\n"), std::string::npos);
}

// Chess960 can be switched off for the next standard game, and in Chess960 mode
// the letters KQkq (and "startpos") name the outermost rooks. The positions
// reached are compared with ones written out by hand.
TEST(UciLoop, Chess960SwitchesOffAndReadsXFen)
{
    const std::string on = "setoption name UCI_Chess960 value true\n";
    const std::string off = "setoption name UCI_Chess960 value false\n";
    const std::string echo_on = "\narg1: UCI_Chess960\narg2: value\narg3: true\narg4: \narg5: \nChess 960\nok 960\n";
    const std::string echo_off = "\narg1: UCI_Chess960\narg2: value\narg3: false\narg4: \narg5: \nChess 960\n";
    // slot order differs between a played and a loaded position: compare the moves as sets
    auto sorted_lines = [](const std::string &text) {
        std::vector<std::string> lines;
        size_t at = 0, nl;
        while ((nl = text.find('\n', at)) != std::string::npos) {
            lines.push_back(text.substr(at, nl - at));
            at = nl + 1;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(sorted_lines(answers(on + off + "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1\nmoves\n")),
              sorted_lines(echo_on + echo_off +
                           listing("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4")));
    EXPECT_EQ(sorted_lines(answers(on + "position startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1h1\nmoves\n")),
              sorted_lines(echo_on +
                           listing("rnbqk2r/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4", {}, 1)));
    // rooks off the corners: KQ name the b- and g-rooks, castled king to rook
    const char *fen = "r3k2r/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1";
    std::string out = answers(on + "position fen " + fen + "\nmoves\n");
    EXPECT_EQ(out, echo_on + listing(fen, {}, 1));
    EXPECT_NE(out.find("\ne1b1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\ne1g1\n"), std::string::npos) << out;
}

TEST(UciLoop, MovesWithoutANewlineAtTheEndOfInputAreNotPlayed)
{
    EXPECT_EQ(answers("position startpos moves e2e4\nmoves\nposition startpos moves d2d4"),
              listing(start_fen, {"e2e4"}));
}

// A host sends the whole game with every "position"; a long game must be read
// whole and played up to the undo stack's limit.
TEST(UciLoop, LongGamesAreReadWhole)
{
    std::string shuffle;
    for (int i = 0; i < 1500; i++) shuffle += " g1f3 g8f6 f3g1 f6g8";  // 6000 half-moves
    TempDir dir;
    std::string out = answers("position startpos moves" + shuffle + " e2e4\nmoves\n", dir);
    EXPECT_EQ(out, listing(start_fen, {"e2e4"}));
    EXPECT_NE(uci_log(dir).find("\nfen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3001\n"),
              std::string::npos);

    std::string longer;
    for (int i = 0; i < 3100; i++) longer += " g1f3 g8f6 f3g1 f6g8";  // 12400 half-moves
    out = answers("position startpos moves" + longer + " e2e4\nmoves\nisready\n", dir);
    EXPECT_EQ(out, "info string game longer than " + std::to_string(GAME_PLY_LIMIT) +
                       " half-moves: the remaining moves are not played\n" + listing(start_fen) + "readyok\n");
}

TEST(UciLoop, StackValAndDisp)
{
    std::string out = answers("position startpos moves e2e4 e7e5\nstack\n");
    EXPECT_EQ(out,
              "fuer Debug-Zwecke\n"
              "\nvon: 0 nach: 0 [1 -]\nzug_nr: 3"
              "\nvon: 85 nach: 65 [2 e2-e4]\nzug_nr: 3"
              "\nvon: 35 nach: 55 [3 e7-e5]\nzug_nr: 3"
              "\nvon: 0 nach: 0 [4 e5-e5]\nzug_nr: 3\n");  // square 0 keeps the last text

    out = answers("val\n");
    ASSERT_EQ(out.substr(0, 7), "\n\nk: 1\n");
    size_t tables = 0, rows = 0;
    for (size_t at = out.find("\nk: "); at != std::string::npos; at = out.find("\nk: ", at + 1)) tables++;
    for (size_t at = out.find("\n\n8   "); at != std::string::npos; at = out.find("\n\n8   ", at + 1)) rows++;
    EXPECT_EQ(tables, 13u);
    EXPECT_EQ(rows, 13u);
    const std::string tail = "\n\n     a  b  c  d  e  f  g  h \n\n    \n";
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // table 8 is the white pawn's: rank 8 ... 1 of square_value row 8
    engine_setup();
    std::string pawn_rank2 = "\n\n2   ";
    for (int s = 81; s <= 88; s++) {
        char cell[8];
        snprintf(cell, sizeof cell, "%3d", square_value[8][s]);
        pawn_rank2 += cell;
    }
    EXPECT_NE(out.find("\nk: 8"), std::string::npos);
    EXPECT_NE(out.find(pawn_rank2, out.find("\nk: 8")), std::string::npos);

    out = answers("position startpos moves e2e4\ndisp\n");
    EXPECT_EQ(out.substr(0, 30), "\n\n 8   r  n  b  q  k  b  n  r ");
    EXPECT_NE(out.find("\nmove: 1, turn: black\ncastling: KQkq, ep-file: e3\n\n"), std::string::npos) << out;
}

// "Logging false" stops every record; "true" starts them again.
TEST(UciLog, LoggingCanBeSwitchedOff)
{
    TempDir dir;
    answers(
        "position startpos moves e2e4\nsetoption name Logging value false\nposition startpos moves d2d4\n"
        "setoption name Logging value true\nposition startpos moves c2c4\nsetoption name Logging value false\n"
        "go depth 1\n",
        dir);
    std::string log = uci_log(dir);
    EXPECT_NE(log.find("moves e2e4"), std::string::npos) << log;
    EXPECT_EQ(log.find("d2d4"), std::string::npos) << log;
    EXPECT_EQ(log.find("depth 1"), std::string::npos) << log;
    EXPECT_EQ(log.find("bestmove"), std::string::npos) << log;
    EXPECT_NE(log.find("moves c2c4"), std::string::npos) << log;
}

TEST(UciLog, ReceivedLinesAndPositions)
{
    TempDir dir;
    answers(
        "isready\n\n   \nposition startpos\nposition startpos moves e2e4\nposition fen 8/8/8/8/8/8/8/K6k w - - "
        "moves a1a2\nstack\nquit\n",
        dir);
    std::string board =
        "\n\n8   {r}{n}{b}{q}{k}{b}{n}{r}\n\n7   {p}{p}{p}{p}{p}{p}{p}{p}"
        "\n\n6    .  .  .  .  .  .  .  . \n\n5    .  .  .  .  .  .  .  . "
        "\n\n4    .  .  .  . [P] .  .  . \n\n3    .  .  .  .  .  .  .  . "
        "\n\n2   [P][P][P][P] . [P][P][P]\n\n1   [R][N][B][Q][K][B][N][R]"
        "\n\n     a  b  c  d  e  f  g  h \n\n";
    EXPECT_EQ(uci_log(dir),
              ">>> RECEIVED FROM GUI >>> isready\n"
              ">>> RECEIVED FROM GUI >>>    \n"
              ">>> RECEIVED FROM GUI >>> position startpos\n"
              ">>> RECEIVED FROM GUI >>> position startpos moves e2e4\n" +
                  board +
                  "\nfen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n"
                  ">>> RECEIVED FROM GUI >>> position fen 8/8/8/8/8/8/8/K6k w - - moves a1a2\n"
                  ">>> RECEIVED FROM GUI >>> stack\n"
                  "stack\nvon: 0 nach: 0 [1 a2-a2]\nzug_nr: 2\nvon: 91 nach: 81 [2 a1-a2]\nzug_nr: 2\nvon: 0 nach: 0 [3 a2-a2]\nzug_nr: 2"
                  ">>> RECEIVED FROM GUI >>> quit\n");
}

}  // namespace
namespace {

// Hosts separate words by any run of blanks and tabs: each form sets the
// position it names, stops the search or is answered, as the plain form does.
// Every case follows a position that differs, so a form that is passed over
// shows as the wrong listing.
TEST(UciLoop, WhiteSpaceFormsOfPositionStopAndIsready)
{
    const char *const fen = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
    enum Kind { POSITION, STOP, ISREADY, ISREADY_SEARCHING };
    struct Case {
        const char *sent;
        Kind kind;
        const char *fen;  // POSITION: the position the listing must show, moves after it
        std::vector<std::string> moves;
    };
    const Case cases[] = {
        {"position  startpos", POSITION, nullptr, {}},
        {" position startpos", POSITION, nullptr, {}},
        {"\tposition startpos", POSITION, nullptr, {}},
        {"position startpos  moves e2e4", POSITION, nullptr, {"e2e4"}},
        {"position startpos moves e2e4\te7e5 g1f3", POSITION, nullptr, {"e2e4", "e7e5", "g1f3"}},
        {"position startpos moves  e2e4   e7e5 ", POSITION, nullptr, {"e2e4", "e7e5"}},
        {"position\tstartpos\tmoves\te2e4\r", POSITION, nullptr, {"e2e4"}},
        {"position fen  4k3/8/8/8/8/8/8/4K2R  w K - 0 1", POSITION, fen, {}},
        {"position fen 4k3/8/8/8/8/8/8/4K2R\tw\tK\t-\t0\t1\tmoves\te1g1", POSITION, fen, {"e1g1"}},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1  moves  e1g1 e8e7", POSITION, fen, {"e1g1", "e8e7"}},
        // a placement alone: White to move, no rights, no en passant
        {"position fen 8/8/8/8/8/8/8/K6k", POSITION, "8/8/8/8/8/8/8/K6k w - - 0 1", {}},
        {"position fen\t8/8/8/8/8/8/8/K6k  moves a1a2 h1g1", POSITION, "8/8/8/8/8/8/8/K6k w - - 0 1", {"a1a2", "h1g1"}},
        {"stop", STOP, nullptr, {}},
        {" stop", STOP, nullptr, {}},
        {"stop ", STOP, nullptr, {}},
        {"stop\t", STOP, nullptr, {}},
        {"STOP", STOP, nullptr, {}},
        {"\tstop\r", STOP, nullptr, {}},
        {"isready ", ISREADY, nullptr, {}},
        {"\tisready", ISREADY, nullptr, {}},
        {"isready", ISREADY_SEARCHING, nullptr, {}},
        {"isready ", ISREADY_SEARCHING, nullptr, {}},
        {" isready\t", ISREADY_SEARCHING, nullptr, {}},
    };
    UciHost host;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("[") + c.sent + "]");
        if (c.kind == POSITION) {
            host.send("position startpos moves d2d4 d7d5");
            host.send(c.sent);
            host.send("moves");
            const std::string want = listing(c.fen ? c.fen : start_fen, c.moves);
            EXPECT_EQ(host.engine.read_until(want, 5000), want);
        } else if (c.kind == STOP) {
            host.send("position startpos");
            host.send("go infinite");
            host.send(c.sent);
            EXPECT_FALSE(host.until_bestmove(5000).empty());
        } else if (c.kind == ISREADY) {
            host.send(c.sent);
            EXPECT_EQ(host.engine.read_until("readyok\n", 5000), "readyok\n");
        } else {
            host.send("position startpos");
            host.send("go infinite");
            host.send(c.sent);
            EXPECT_EQ(host.engine.read_until("readyok\n", 5000).find("bestmove"), std::string::npos);
            host.send("stop");
            EXPECT_FALSE(host.until_bestmove(5000).empty());
        }
    }
    // no form was kept for the loop and read as a move afterwards
    host.send("isready");
    host.engine.read_until("readyok\n", 5000);
    EXPECT_EQ(host.engine.seen.find("Illegal move"), std::string::npos) << host.engine.seen;
    EXPECT_EQ(host.engine.seen.find("ot yet implemented"), std::string::npos);
}

// A line too long for any command gets one line and none of it runs, however
// long it is, and the lines after it are read as before.
TEST(UciLoop, AnOverlongLineIsDroppedWhole)
{
    for (size_t length : {size_t(300 * 1024), size_t(3 * 1024 * 1024)}) {
        SCOPED_TRACE(length);
        std::string line = "position startpos moves";
        while (line.size() < length) line += " g1f3 g8f6 f3g1 f6g8";
        line += " e2e4";  // its tail is a move: it must not be tried
        EXPECT_EQ(answers("position startpos moves d2d4\n" + line + "\nmoves\n"),
                  "info string line longer than 262142 characters: ignored\n" + listing(start_fen, {"d2d4"}));
    }
}

}  // namespace
