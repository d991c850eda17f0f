// A game at the console as a person plays it: moves in standard notation, the
// end of the game announced after either side's move, the game as PGN (read
// back by an independent reader), Chess960 castling and the help text.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "io/io.h"
#include "support/support.h"

namespace {

const char PROMPT[] = "\nvemo: ";
const char HEADER[] = "\n D.   Time    Score  Best line\n";
const char START[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The console driven a command at a time: each call waits for the next prompt,
// so a search has finished before the next line is typed.
struct Console {
    TempDir dir;
    EngineProcess e{dir.path};
    Console() { e.read_until(PROMPT); }
    ~Console()
    {
        e.send("quit");
        e.wait_exit();
    }
    std::string operator()(const std::string &line)
    {
        e.send(line);
        std::string out = e.read_until(PROMPT, 60000);
        EXPECT_NE(out, "") << "no prompt after " << line;
        return out.substr(0, out.size() - strlen(PROMPT));
    }
};

// The engine's answer in a command's output ("" when it did not move).
std::string engine_move(const std::string &out)
{
    std::smatch m;
    return std::regex_search(out, m, std::regex("\nVemo moves: ([a-h][1-8][a-h][1-8][=QRBNqrbn]{0,2})\n"))
               ? m[1].str()
               : "";
}

struct Chess960Switch {
    explicit Chess960Switch(int on) { UCI_Chess960 = on; }
    ~Chess960Switch() { UCI_Chess960 = 0; }
};

struct TypedMove {
    const char *fen;
    int chess960;
    const char *typed;
    const char *plays;
};

TEST(Game, TypedMovesPlayTheMoveTheyName)
{
    const char *castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char *promote = "7k/4P3/8/8/8/8/8/4K3 w - - 0 1";
    const TypedMove cases[] = {
        {START, 0, "Nf3", "g1f3"},
        {START, 0, "E2E4", "e2e4"},
        {START, 0, "e2-e4", "e2e4"},
        {START, 0, "Nc3?!", "b1c3"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0, "Nf6", "g8f6"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0, "exd5", "e4d5"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0, "exf6", "e5f6"},
        {castle, 0, "O-O", "e1g1"},
        {castle, 0, "0-0-0", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 0, "O-O-O", "e8c8"},
        {promote, 0, "e8=Q+", "e7e8"},
        {promote, 0, "e8N", "e7e8n"},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", 0, "exd8=R+", "e7d8r"},
        {"4k3/8/8/8/8/8/8/1N3N1K w - - 0 1", 0, "Nbd2", "b1d2"},
        {"4k3/8/8/8/8/8/8/1N3N1K w - - 0 1", 0, "Nfd2", "f1d2"},
        {"4k3/8/8/R7/8/8/8/R6K w - - 0 1", 0, "R1a3", "a1a3"},
        {"4k3/8/8/R7/8/8/8/R6K w - - 0 1", 0, "R5a3", "a5a3"},
        {"4k3/8/8/8/8/8/4K3/R2n3R w - - 0 1", 0, "Raxd1", "a1d1"},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 0, "Qh5+", "d1h5"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 0, "Ra8#", "a1a8"},
        {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", 1, "O-O", "e1g1"},
        {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", 1, "O-O-O", "e1b1"},
        {"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1", 1, "Kxg1", "e1g1"},
    };
    Console console;
    console("sd 2");
    int mode = 0;
    for (const TypedMove &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.typed);
        if (c.chess960 != mode) {
            console(c.chess960 ? "chess960 on" : "chess960 off");
            mode = c.chess960;
        }
        Chess960Switch mine(c.chess960);
        console(std::string("setboard ") + c.fen);
        std::string out = console(c.typed);
        std::string board = board_of(c.fen, {c.plays});
        EXPECT_EQ(out.substr(0, board.size()), board) << out;
    }
}

TEST(Game, AmbiguousAndIllegalTexts)
{
    TempDir dir;
    std::string out = run_vemo("setboard 2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1\nQe1\nQhe1\nQe5e1\nQa3\nquit\n", dir.path);
    EXPECT_NE(out.find(std::string(PROMPT) + "\nambiguous move Qe1, it could be: Qee1 Qh4e1 Q1e1\n" + PROMPT +
                       "\nambiguous move Qhe1, it could be: Qh4e1 Q1e1\n" + PROMPT + "\ninput correct ?: Qe5e1" +
                       PROMPT + "\ninput correct ?: Qa3" + PROMPT),
              std::string::npos)
        << out;
}

// Each line: where the game starts, the user's moves (the engine's replies are
// forced), how it ends and after whose move.
struct Ending {
    const char *name;
    const char *fen;
    std::vector<std::string> user;
    const char *text;
    bool by_engine;
};

TEST(Game, EndingsAreAnnouncedAfterEitherSidesMove)
{
    // The black king can only shuttle between h8 and h7 while the rook keeps the sixth rank.
    const char *shuttle = "7k/5K2/R7/8/8/8/8/8 w - - 0 1";
    const Ending cases[] = {
        {"repetition, engine", shuttle, {"Rb6", "Ra6", "Rb6", "Ra6"}, "1/2-1/2 {Draw by repetition}", true},
        {"repetition, user", shuttle, {"Rb6", "Rc6", "Rb6", "Ra6", "Rb6"}, "1/2-1/2 {Draw by repetition}", false},
        {"fifty, engine", "7k/5K2/R7/8/8/8/8/8 w - - 98 70", {"Rb6"}, "1/2-1/2 {Draw by fifty-move rule}", true},
        {"fifty, user", "7k/5K2/R7/8/8/8/8/8 w - - 99 70", {"Rb6"}, "1/2-1/2 {Draw by fifty-move rule}", false},
        {"material, engine", "7k/8/8/8/8/8/8/K5R1 w - - 0 1", {"Rg8+"}, "1/2-1/2 {Insufficient material}", true},
        {"material, user", "4k3/8/8/8/8/8/2r5/1B2K3 w - - 0 1", {"Bxc2"}, "1/2-1/2 {Insufficient material}", false},
        {"bishops of one colour", "4k3/8/8/8/8/8/2r5/1B2KB2 w - - 0 1", {"Bxc2"}, "1/2-1/2 {Insufficient material}", false},
        {"mate, engine", "k7/1r6/8/8/8/P7/6PP/7K w - - 0 1", {"a4"}, "0-1 {Black mates}", true},
        {"stalemate, user", "k7/8/8/2Q5/8/8/8/7K w - - 0 1", {"Qb6"}, "1/2-1/2 {Stalemate}", false},
    };
    for (const Ending &c : cases) {
        SCOPED_TRACE(c.name);
        Console console;
        console("sd 3");
        console(std::string("setboard ") + c.fen);
        std::string out;
        for (size_t i = 0; i < c.user.size(); i++) {
            out = console(c.user[i]);
            // no end before the last move
            if (i + 1 < c.user.size()) {
                EXPECT_EQ(out.find("1/2-1/2"), std::string::npos) << out;
            }
        }
        const std::string end = std::string("\n") + c.text + "\n";
        ASSERT_GE(out.size(), end.size()) << out;
        EXPECT_EQ(out.substr(out.size() - end.size()), end) << out;
        EXPECT_EQ(engine_move(out) != "", c.by_engine) << out;
        // a draw the user's move makes starts no search (mate and stalemate print the header, as ever)
        const bool draw = std::string(c.text).find("{Stalemate}") == std::string::npos && c.text[0] == '1' &&
                          c.text[1] == '/';
        if (!c.by_engine && draw) {
            EXPECT_EQ(out.find(HEADER), std::string::npos) << out;
        }
        if (!draw) {
            EXPECT_NE(out.find(HEADER), std::string::npos) << out;
        }
        // the PGN ends with the result
        std::string pgn = console("pgn");
        const std::string result = std::string(c.text).substr(0, std::string(c.text).find(' '));
        EXPECT_NE(pgn.find("[Result \"" + result + "\"]"), std::string::npos) << pgn;
        EXPECT_EQ(pgn.substr(pgn.size() - result.size() - 2), " " + result + "\n") << pgn;
    }
}

TEST(Game, NoMoveIsPlayedInAnEndedGameUntilUndo)
{
    Console console;
    console("sd 3");
    console("setboard 7k/5K2/R7/8/8/8/8/8 w - - 99 70");
    std::string out = console("Rb6");
    ASSERT_NE(out.find("\n1/2-1/2 {Draw by fifty-move rule}\n"), std::string::npos) << out;
    // black to move: a legal move is refused with the reason, an illegal one as ever
    EXPECT_EQ(console("Kh7"),
              "\nthe game is over (1/2-1/2 {Draw by fifty-move rule}): undo, new or setboard to go on\n");
    EXPECT_EQ(console("Kg8"), "\ninput correct ?: Kg8");
    EXPECT_EQ(console("undo"), board_of("7k/5K2/R7/8/8/8/8/8 w - - 99 70"));
    out = console("Rb6");
    EXPECT_NE(out.find("\n1/2-1/2 {Draw by fifty-move rule}\n"), std::string::npos) << out;
    console("new");
    out = console("e4");
    EXPECT_NE(engine_move(out), "") << out;
    // the record follows new and undo
    console("undo");
    EXPECT_NE(console("pgn").find("[Result \"*\"]\n\n1. e4 *\n"), std::string::npos);
    console("new");
    EXPECT_NE(console("pgn").find("[Result \"*\"]\n\n*\n"), std::string::npos);
}

std::string pgn_of_session(const std::string &script)
{
    TempDir dir;
    std::string out = run_vemo(script + "pgn\nquit\n", dir.path);
    size_t at = out.rfind(PROMPT, out.size() - strlen(PROMPT) - 1);
    std::string pgn = out.substr(at + strlen(PROMPT));
    pgn = pgn.substr(0, pgn.size() - strlen(PROMPT));
    return std::regex_replace(pgn, std::regex("\\[Date \"[0-9]{4}\\.[0-9]{2}\\.[0-9]{2}\"\\]"), "[Date \"#\"]");
}

TEST(Game, PgnText)
{
    // a game that ends with the user's move, so no search runs
    EXPECT_EQ(pgn_of_session("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 31\nRa8#\n"),
              "\n[Event \"Vemo console game\"]\n[Site \"?\"]\n[Date \"#\"]\n[Round \"-\"]\n[White \"Player\"]\n"
              "[Black \"?\"]\n[Result \"1-0\"]\n[SetUp \"1\"]\n[FEN \"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 31\"]\n\n"
              "31. Ra8# 1-0\n");
    EXPECT_EQ(pgn_of_session("setboard 7k/r7/8/8/8/8/5PPP/6K1 b - - 3 12\nRa1#\n"),
              "\n[Event \"Vemo console game\"]\n[Site \"?\"]\n[Date \"#\"]\n[Round \"-\"]\n[White \"?\"]\n"
              "[Black \"Player\"]\n[Result \"0-1\"]\n[SetUp \"1\"]\n[FEN \"7k/r7/8/8/8/8/5PPP/6K1 b - - 3 12\"]\n\n"
              "12... Ra1# 0-1\n");
    // the start position needs no set-up tags; nothing played yet
    EXPECT_EQ(pgn_of_session(""),
              "\n[Event \"Vemo console game\"]\n[Site \"?\"]\n[Date \"#\"]\n[Round \"-\"]\n"
              "[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n\n*\n");
}

TEST(Game, PgnFilesAreNeverOverwritten)
{
    TempDir dir(std::map<std::string, std::string>{{"taken.pgn", "keep me\n"}});
    mkdir((dir.path + "/sub").c_str(), 0700);
    std::string out = run_vemo(
        "pgn game.pgn\npgn taken.pgn\npgn sub/x.pgn\npgn ../x.pgn\npgn a b\npgn sub\n"
        "pgn game.pgn\nquit\n",
        dir.path);
    EXPECT_NE(out.find(std::string(PROMPT) + "\ngame written to game.pgn\n" + PROMPT +
                       "\npgn: taken.pgn already exists, not overwritten; choose another name\n" + PROMPT +
                       "\npgn: sub/x.pgn: give a file name in the working folder, without a path\n" + PROMPT +
                       "\npgn: ../x.pgn: give a file name in the working folder, without a path\n" + PROMPT +
                       "\npgn: one file name only, without blanks\n" + PROMPT +
                       "\npgn: sub already exists, not overwritten; choose another name\n" + PROMPT +
                       "\npgn: game.pgn already exists, not overwritten; choose another name\n" + PROMPT),
              std::string::npos)
        << out;
    EXPECT_EQ(dir.read("taken.pgn"), "keep me\n");
    EXPECT_FALSE(dir.exists("sub/x.pgn"));
    EXPECT_NE(dir.read("game.pgn").find("[Result \"*\"]\n\n*\n"), std::string::npos);
}

std::string run_command(const std::string &command)
{
    FILE *f = popen(command.c_str(), "r");
    if (!f) return "";
    std::string out = read_stream(f);
    pclose(f);
    return out;
}

// A game of typed SAN moves against the engine, with an undo in it, saved as
// PGN: an independent reader, which checks every move's legality, must read
// back the moves that were played.
TEST(Game, SavedGameReadsBackThroughPgnExtract)
{
    const char *reader = access("/usr/games/pgn-extract", X_OK) == 0 ? "/usr/games/pgn-extract"
                                                                     : "/usr/bin/pgn-extract";
    if (access(reader, X_OK) != 0) GTEST_SKIP() << "pgn-extract is not installed (apt-get install pgn-extract)";
    Console console;
    console("sd 2");
    Position p;
    load(&p, START);
    std::vector<std::string> played;  // coordinates, as the reader writes them
    auto play = [&](const Move &m) {
        char text[8];
        snprintf(text, sizeof text, "%c%c%c%c", 'a' + m.from % 10 - 1, '0' + 10 - m.from / 10, 'a' + m.to % 10 - 1,
                 '0' + 10 - m.to / 10);
        std::string coordinates = text;
        if (m.kind >= 7) coordinates += "qrbn"[(m.kind - 7) % 10];
        played.push_back(coordinates);
        domove(m, &p);
    };
    for (int turn = 0; turn < 24; turn++) {
        MoveList list;
        const int n = makemovelist(&p, list);
        ASSERT_GT(n, 0);
        const Move mine = list[(turn * 7 + 3) % n];
        char san[SAN_TEXT];
        san_write(&p, mine, san);
        std::string out = console(san);
        play(mine);
        if (turn == 5) {  // take back the engine's reply and this move, and play another
            ASSERT_NE(engine_move(out), "") << out;
            console("undo");
            console("undo");
            undomove(&p);
            played.pop_back();
            continue;
        }
        std::string reply = engine_move(out);
        if (reply.empty()) break;  // the game has ended
        int i = scan_input(reply.c_str(), &p);
        ASSERT_GE(i, 0) << reply;
        makemovelist(&p, list);
        play(list[i]);
        if (out.find("1/2-1/2 {") != std::string::npos || out.find(" mates}") != std::string::npos) break;
    }
    EXPECT_GE(played.size(), 20u);
    EXPECT_EQ(console("pgn game.pgn"), "\ngame written to game.pgn\n");
    const std::string file = console.dir.path + "/game.pgn";
    std::string uci = run_command(std::string(reader) +
                                  " -s -Wuci --nomovenumbers --notags --noresults -w 100000 '" + file + "' 2>&1");
    std::string expected;
    for (const std::string &m : played) expected += (expected.empty() ? "" : " ") + m;
    uci = std::regex_replace(uci, std::regex("\\s+"), " ");
    uci = std::regex_replace(uci, std::regex("^ | $"), "");
    EXPECT_EQ(uci, expected) << console.dir.read("game.pgn");
}

TEST(Game, Chess960AtTheConsole)
{
    const char *fen = "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1";
    const char *castle = "4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1";
    Console console;
    console("sd 2");
    EXPECT_EQ(console("chess960"), "\nchess960 off\n");
    EXPECT_EQ(console("chess960 on"), "\nchess960 on\n");
    EXPECT_EQ(console(std::string("setboard ") + fen), "");
    EXPECT_EQ(console("fen"), "\nfen: bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1\n");
    EXPECT_EQ(console("chess960 of"), "\nchess960: say on or off, not of\n");
    // the rights the standard rules cannot hold are gone
    EXPECT_EQ(console("chess960 off"), "\nchess960 off\n");
    EXPECT_EQ(console("fen"), "\nfen: bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w - - 0 1\n");
    // the standard start keeps its rights both ways
    console("new");
    EXPECT_EQ(console("chess960 on"), "\nchess960 on\n");
    EXPECT_EQ(console("fen"), "\nfen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1\n");
    EXPECT_EQ(console("chess960 off"), "\nchess960 off\n");
    EXPECT_EQ(console("fen"), "\nfen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n");

    // X-FEN: KQkq name the outermost rooks
    EXPECT_EQ(console("chess960 on"), "\nchess960 on\n");
    console("setboard 1r2k1r1/8/8/8/8/8/8/R3K1RR w KQkq - 0 1");
    EXPECT_EQ(console("fen"), "\nfen: 1r2k1r1/8/8/8/8/8/8/R3K1RR w HAgb - 0 1\n");
    console(std::string("setboard ") + castle);
    std::string out = console("O-O");
    {
        Chess960Switch mine(1);
        EXPECT_EQ(out.substr(0, board_of(castle, {"e1g1"}).size()), board_of(castle, {"e1g1"})) << out;
    }
    std::string pgn = console("pgn");
    EXPECT_NE(pgn.find("[Variant \"Chess960\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/1R2K1R1 w GB - 0 1\"]\n\n1. O-O "),
              std::string::npos)
        << pgn;
    // switching during a game goes on from the board, as a new record
    EXPECT_EQ(console("chess960 off"), "\nchess960 off\na new game starts from the position on the board\n");
    EXPECT_EQ(console("undo").find("move: 2,"), std::string::npos) << "nothing to take back";
    pgn = console("pgn");
    EXPECT_TRUE(std::regex_search(pgn, std::regex("\\[SetUp \"1\"\\]\n\\[FEN \"[^\"]*/1R3RK1 w - - 2 2\"\\]\n\n\\*\n$")))
        << pgn;
}

// Every word the command loop compares with has a line in the help.
TEST(Game, HelpNamesEveryCommand)
{
    std::ifstream in(std::string(VEMO_SOURCE_DIR) + "/src/console/console.cpp");
    std::stringstream source;
    source << in.rdbuf();
    TempDir dir;
    std::string help = run_vemo("help\nquit\n", dir.path);
    const std::string text = source.str();
    std::regex word("strcmp\\(word, \"([^\"]+)\"\\)");
    int words = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it) {
        const std::string w = (*it)[1].str();
        words++;
        EXPECT_TRUE(std::regex_search(help, std::regex("\n" + w + "[ .]"))) << w;
    }
    EXPECT_GE(words, 35);
}

}  // namespace
