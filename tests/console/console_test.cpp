// The console as a user sees it: the built program run with scripted input in
// a fresh working folder, its output compared character for character.
#include <gtest/gtest.h>
#include <unistd.h>
#include "support/support.h"

namespace {

const char PROMPT[] = "\nvemo: ";

// What the program printed after its start-up, i.e. from the first prompt on.
std::string session(const std::string &script)
{
    TempDir dir;
    std::string out = run_vemo(script, dir.path);
    size_t at = out.find(PROMPT);
    return at == std::string::npos ? "<no prompt>\n" + out : out.substr(at);
}

const char START_BOARD[] =
    "\n 8   r  n  b  q  k  b  n  r "
    "\n 7   p  p  p  p  p  p  p  p "
    "\n 6   .  .  .  .  .  .  .  . "
    "\n 5   .  .  .  .  .  .  .  . "
    "\n 4   .  .  .  .  .  .  .  . "
    "\n 3   .  .  .  .  .  .  .  . "
    "\n 2   P  P  P  P  P  P  P  P "
    "\n 1   R  N  B  Q  K  B  N  R "
    "\n\n     A  B  C  D  E  F  G  H\n"
    "\nmove: 1, turn: white\n"
    "castling: KQkq, ep-file: - \n";

TEST(Console, BannerComesFirst)
{
    TempDir dir;
    std::string out = run_vemo("quit\n", dir.path);
    EXPECT_EQ(out.rfind("Vemo version: 0.0380 - Quillet Chess Engine\n", 0), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - 7), PROMPT);
}

TEST(Console, HelpAndVersion)
{
    EXPECT_EQ(session("help\nver\nquit\n"),
              std::string(PROMPT) +
                  "Vemo 0.0380 - Quillet Chess Engine"
                  "\nquit............terminates the program"
                  "\nuci.............switch to uci-mode"
                  "\ne2e4............moves piece"
                  "\ne7e8Q...........promotion move resulting in Queen [Q,R,B,N]"
                  "\nNf3, O-O, e8=Q..moves in standard notation; e2-e4 and E2E4 work too"
                  "\nst #............sets search time per move (1-300s)"
                  "\nsd #............sets search depth (1-9)"
                  "\nundo............takes back last move"
                  "\nnew.............resets board to initial state"
                  "\ngo..............the engine plays the side to move"
                  "\nforce...........the engine answers no moves until go"
                  "\nclear...........redraws the console"
                  "\ndisp............shows the board"
                  "\ndivide #........outputs the numbers of child moves"
                  "\ndivide2 #.......outputs the total numbers of child moves"
                  "\nperft #.........counts nodes at given depth"
                  "\nperft2 #........counts all nodes to given depth"
                  "\nsetboard <FEN>..reads a fen-string"
                  "\nfen.............outputs FEN of board position"
                  "\ninfo............outputs data-structure"
                  "\neval............evaluates position"
                  "\nanalyze.........infinite analysis"
                  "\ntestmovegen.....runs a testsuite file (perft for different positions)"
                  "\nstack...........shows move-stack"
                  "\nsort............gives sorted move-list for Alpha-Beta"
                  "\nshow............gives valid moves for current pos."
                  "\nver.............shows the version"
                  "\nd...............shows the board (as disp)"
                  "\nvalues..........shows the piece values"
                  "\nvalue...........shows the piece-value table"
                  "\ntestsort........shows the piece values in brackets"
                  "\npv..............shows the principal variation as square numbers"
                  "\ncap.............gives pseudo-legal captures for current pos."
                  "\nse..............gives the exchange value of e2 takes e4"
                  "\npiece...........outputs the piece list"
                  "\nshowPiece.......outputs the piece list in short"
                  "\nhash............outputs sample hash keys"
                  "\nhelp............lists the commands"
                  "\npgn [file]......outputs the game as PGN, or writes it to a new file"
                  "\nannotate <file>.annotates the games of a PGN file into a new one, with pictures"
                  "\nchess960 on|off.switches Chess960 castling on or off\n" +
                  PROMPT + "Version: 0.0380" + PROMPT);
}

TEST(Console, BoardAndFenOfTheStartPosition)
{
    EXPECT_EQ(session("disp\nd\nfen\nquit\n"),
              std::string(PROMPT) + START_BOARD + PROMPT + START_BOARD + PROMPT +
                  "\nfen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n" + PROMPT);
}

TEST(Console, SetboardIsSilentAndFenKeepsItsMoveNumber)
{
    EXPECT_EQ(session("setboard 4k3/8/8/8/3pP3/8/8/R3K3 b Q e3 12 40\nfen\ndisp\nquit\n"),
              std::string(PROMPT) + PROMPT + "\nfen: 4k3/8/8/8/3pP3/8/8/R3K3 b Q e3 12 40\n" + PROMPT +
                  "\n 8   .  .  .  .  k  .  .  . "
                  "\n 7   .  .  .  .  .  .  .  . "
                  "\n 6   .  .  .  .  .  .  .  . "
                  "\n 5   .  .  .  .  .  .  .  . "
                  "\n 4   .  .  .  p  P  .  .  . "
                  "\n 3   .  .  .  .  .  .  .  . "
                  "\n 2   .  .  .  .  .  .  .  . "
                  "\n 1   R  .  .  .  K  .  .  . "
                  "\n\n     A  B  C  D  E  F  G  H\n"
                  "\nmove: 0, turn: black\n"
                  "castling: Q, ep-file: e3\n" +
                  PROMPT);
}

TEST(Console, BoardWithoutRightsAndAfterAKingMove)
{
    std::string out = session("setboard r3k2r/8/8/8/8/8/8/R4K1R w kq - 0 1\nd\nquit\n");
    EXPECT_NE(out.find("\nmove: 1, turn: white\ncastling: kq, ep-file: - \n"), std::string::npos) << out;
    out = session("setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\nd\nquit\n");
    EXPECT_NE(out.find("castling: , ep-file: - \n"), std::string::npos) << out;
}

TEST(Console, SetboardAfterBlanks)
{
    EXPECT_EQ(session("   setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1\nfen\nquit\n"),
              std::string(PROMPT) + PROMPT + "\nfen: 4k3/8/8/8/8/8/8/4K3 b - - 0 1\n" + PROMPT);
}

TEST(Console, RefusedFenKeepsThePosition)
{
    std::string out = session(
        "setboard 4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1\nsetboard 8/8/8/8/8/8/8/8 w - -\nfen\nquit\n");
    EXPECT_EQ(out, std::string(PROMPT) + "\nsetboard refused, position unchanged: black has 9 pawns, at most 8 fit\n" +
                       PROMPT + "\nsetboard refused, position unchanged: white has 0 kings, exactly one is needed\n" +
                       PROMPT + "\nfen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n" + PROMPT);
}

TEST(Console, RefusedSideToMoveKeepsThePosition)
{
    std::string out = session("setboard 4k3/8/8/8/8/8/8/4K3 x - - 0 1\nfen\nquit\n");
    EXPECT_EQ(out, std::string(PROMPT) + "\nsetboard refused, position unchanged: the side to move must be w or b\n" +
                       PROMPT + "\nfen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n" + PROMPT);
}

// setboard takes the words after it as the FEN, separated by any white space;
// a placement alone is White to move with no rights; the word itself written
// twice is not read as pieces.
TEST(Console, SetboardReadsTheFenWords)
{
    struct Case {
        const char *line, *fen;
    };
    const Case cases[] = {
        {"setboard 8/8/8/8/8/8/8/K6k", "8/8/8/8/8/8/8/K6k w - - 0 1"},
        {"setboard 8/8/8/8/8/8/8/K6k ", "8/8/8/8/8/8/8/K6k w - - 0 1"},
        {"setboard\t4k3/8/8/8/8/8/8/4K2R\tb\tK\t-\t3\t9", "4k3/8/8/8/8/8/8/4K2R b K - 3 9"},
        {"setboard setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1", "4k3/8/8/8/8/8/8/4K2R w K - 0 1"},
        {"setboard 4k3/8/8/8/8/8/8/4K2R  w  K  -  0  1", "4k3/8/8/8/8/8/8/4K2R w K - 0 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(session(std::string(c.line) + "\nfen\nquit\n"),
                  std::string(PROMPT) + PROMPT + "\nfen: " + c.fen + "\n" + PROMPT);
    }
    // a placement with a word that is no piece is refused
    EXPECT_EQ(session("setboard kings 4k3/8/8/8/8/8/8/4K2R w K - 0 1\nquit\n"),
              std::string(PROMPT) +
                  "\nsetboard refused, position unchanged: the placement holds 'i', which is no piece\n" + PROMPT);
}

TEST(Console, WholeWordsOnlyAndBlankLines)
{
    // blank lines only prompt again; the word may stand anywhere on the line
    std::string out = session("\n   \nver\n ver \n");
    EXPECT_EQ(out, std::string(PROMPT) + PROMPT + PROMPT + "Version: 0.0380" + PROMPT + "Version: 0.0380" + PROMPT);
}

TEST(Console, EndOfInputEndsLikeQuit)
{
    TempDir dir;
    EngineProcess e(dir.path);
    e.send("ver");
    close(e.to_engine);
    e.to_engine = -1;
    EXPECT_EQ(e.wait_exit(5000), 0);
    EXPECT_NE(e.seen.find("Version: 0.0380"), std::string::npos);
}

TEST(Console, LongLinesAreDroppedWhole)
{
    // 249 characters and more fit no command: none of it runs, not even its tail
    std::string line(249, ' ');
    line += "ver\n";
    EXPECT_EQ(session(line + "quit\n"), std::string(PROMPT) + "\nline longer than 248 characters: ignored" + PROMPT);
}

TEST(Console, ClearUsesTheTerminalEscape)
{
    EXPECT_EQ(session("clear\nquit\n"), std::string(PROMPT) + "\033[H\033[2J" + PROMPT);
}

}  // namespace

namespace {

// The end of input ends every search and count of the console at once, as
// "quit": nobody is left to read the answer. Each command would run for far
// longer than the test waits.
TEST(Console, EndOfInputEndsEverySearchAndCount)
{
    struct Case {
        const char *script;
        const char *shown;  // seen before the end, "" for nothing to check
    };
    const Case cases[] = {
        {"analyze", " D.   Time    Score  Best line\n"},
        {"perft 12", ""},
        {"perft2 12", ""},
        {"divide 12", ""},
        {"divide2 12", ""},
        {"st 600000\nsd 60\ngo", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        TempDir dir;
        EngineProcess e(dir.path);
        e.send(c.script);
        usleep(300 * 1000);  // under way
        close(e.to_engine);
        e.to_engine = -1;
        EXPECT_EQ(e.wait_exit(10000), 0);
        EXPECT_NE(e.seen.find(c.shown), std::string::npos) << e.seen;
        EXPECT_EQ(e.seen.find("Perft ("), std::string::npos);
        EXPECT_EQ(e.seen.find("Nodes:"), std::string::npos);
    }
}

}  // namespace
