// The configuration file: each key read in-process from a file in a fresh
// folder, and the messages and the log's start-up report through the program.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>
#include <string>
#include "io/io.h"
#include "search/search.h"
#include "support/support.h"
#include "uci/uci.h"

namespace {

typedef std::map<std::string, std::string> Files;

struct Settings {
    int null_move, wp, wn, wb, wr, wq, bq, bb, br, bn, bp, logging, own_book, book_depth, ponder, hash;
    std::string log_file;
};

Settings defaults()
{
    return {1, 100, 300, 325, 500, 900, -900, -325, -500, -300, -100, 1, 0, 0, 0, 0, "Vemo.log"};
}

// Runs config() in a folder holding the file, starting from the defaults.
Settings read_config(const std::string &text, int *result = nullptr)
{
    engine_setup();
    set_default_piece_values();
    Null_move = 1;
    LOGGING = 1;
    own_book = book_depth = PONDER = hash_size = 0;
    snprintf(log_file, sizeof log_file, "%s", "Vemo.log");
    TempDir dir({{"Vemo.cfg", text}});
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(dir.path.c_str()) != 0) abort();
    int r = config();
    if (chdir(here) != 0) abort();
    if (result) *result = r;
    return {Null_move,      value_piece[8], value_piece[9], value_piece[10], value_piece[11], value_piece[12],
            value_piece[2], value_piece[4], value_piece[3], value_piece[5],  value_piece[6],  LOGGING,
            own_book,       book_depth,     PONDER,         hash_size,       log_file};
}

void expect_settings(const Settings &got, const Settings &want)
{
    EXPECT_EQ(got.null_move, want.null_move);
    EXPECT_EQ(got.wp, want.wp);
    EXPECT_EQ(got.wn, want.wn);
    EXPECT_EQ(got.wb, want.wb);
    EXPECT_EQ(got.wr, want.wr);
    EXPECT_EQ(got.wq, want.wq);
    EXPECT_EQ(got.bq, want.bq);
    EXPECT_EQ(got.bb, want.bb);
    EXPECT_EQ(got.br, want.br);
    EXPECT_EQ(got.bn, want.bn);
    EXPECT_EQ(got.bp, want.bp);
    EXPECT_EQ(got.logging, want.logging);
    EXPECT_EQ(got.own_book, want.own_book);
    EXPECT_EQ(got.book_depth, want.book_depth);
    EXPECT_EQ(got.ponder, want.ponder);
    EXPECT_EQ(got.hash, want.hash);
    EXPECT_EQ(got.log_file, want.log_file);
}

TEST(Config, EveryKey)
{
    Settings want = defaults();
    want = {2, 120, 310, 330, 510, 950, -910, -335, -520, -310, -120, 1, 1, 7, 1, 64, "engine.log"};
    expect_settings(read_config("Nullmove = 2\nWhitePawn=120\nWhiteKnight = 310\nWhiteBishop =330\nWhiteRook= 510\n"
                                "WhiteQueen = 950\nBlackQueen = 910\nBlackBishop = 335\nBlackRook = 520\n"
                                "BlackKnight = 310\nBlackPawn = 120\nLogging = true\nLogfile = engine.log\n"
                                "OwnBook = true\nBookDepth = 7\nPonder = 0\nHash = 64\n"),
                    want);
}

TEST(Config, ValuesAsTheyAreRead)
{
    struct Case {
        const char *file;
        void (*change)(Settings &);
    };
    const Case cases[] = {
        {"WhitePawn =   120\n", [](Settings &s) { s.wp = 120; }},
        {"WhitePawnValue = 120\n", [](Settings &s) { s.wp = 120; }},  // only the key's letters are compared
        {"WhiteQueen = 9x5\n", [](Settings &s) { s.wq = 9; }},
        {"WhiteQueen = -900\n", [](Settings &s) { s.wq = 0; }},
        {"WhiteQueen = nine\n", [](Settings &s) { s.wq = 0; }},
        {"WhitePawn\n", [](Settings &s) { s.wp = 0; }},  // no "=": the empty value
        {"BlackPawn\n", [](Settings &s) { s.bp = 0; }},
        // a piece value is capped at 99999, so that material sums cannot overflow
        {"WhitePawn = 99999999999999\n", [](Settings &s) { s.wp = 99999; }},
        {"BlackRook = 99999999999999\n", [](Settings &s) { s.br = -99999; }},
        {"WhiteQueen = 99999\n", [](Settings &s) { s.wq = 99999; }},
        {"BlackQueen = 100000\n", [](Settings &s) { s.bq = -99999; }},
        {"Hash = 99999999999999\n", [](Settings &s) { s.hash = INT_MAX; }},  // reported only: saturates
        {"WhitePawn = 12 = 34\n", [](Settings &s) { s.wp = 12; }},           // only the first "=" counts
        {"Logging = false\n", [](Settings &s) { s.logging = 0; }},
        {"Logging = 0\n", [](Settings &s) { s.logging = 0; }},
        {"Logging = no\n", [](Settings &s) { s.logging = 0; }},
        {"Logging\n", [](Settings &s) { s.logging = 0; }},
        {"Logging = false\nLogging=T\n", [](Settings &s) { s.logging = 1; }},
        {"Logging = 0\nLogging = 1\n", [](Settings &s) { s.logging = 1; }},
        {"Logfile = my.log trailing words\n", [](Settings &s) { s.log_file = "my.log"; }},
        {"Logfile = other.log\r\n", [](Settings &s) { s.log_file = "other.log"; }},
        {"Logfile =\n", [](Settings &s) { s.log_file = ""; }},
        {"Logfile\n", [](Settings &) {}},  // no "=": the name stays
        // the log must not overwrite the configuration, under any name
        {"Logfile = Vemo.cfg\n", [](Settings &) {}},
        {"Logfile = ./Vemo.cfg\n", [](Settings &) {}},
        {"Logfile = other.log\nLogfile = Vemo.cfg\n", [](Settings &s) { s.log_file = "other.log"; }},
        // OwnBook reads its value: true or false (1 or 0) in any case; other values keep the setting
        {"OwnBook = true\n", [](Settings &s) { s.own_book = 1; }},
        {"OwnBook = TRUE\r\n", [](Settings &s) { s.own_book = 1; }},
        {"OwnBook = 1\n", [](Settings &s) { s.own_book = 1; }},
        {"OwnBook = true\nOwnBook = false\n", [](Settings &) {}},
        {"OwnBook = true\nOwnBook = 0\n", [](Settings &) {}},
        {"OwnBook = true\nOwnBook = maybe\n", [](Settings &s) { s.own_book = 1; }},
        {"OwnBook\n", [](Settings &s) { s.own_book = 1; }},  // the key alone switches it on
        {"BookDepth = 12\n", [](Settings &s) { s.book_depth = 12; }},
        {"BookDepth = 9999\n", [](Settings &s) { s.book_depth = 9999; }},
        {"BookDepth = 12\nBookDepth = 10000\n", [](Settings &s) { s.book_depth = 12; }},
        {"BookDepth = 12\nBookDepth = -3\n", [](Settings &s) { s.book_depth = 12; }},
        {"BookDepth = 12\nBookDepth = 3x\n", [](Settings &s) { s.book_depth = 12; }},
        {"Ponder = 0\n", [](Settings &s) { s.ponder = 1; }},
        {"Hash = 64\n", [](Settings &s) { s.hash = 64; }},
        {"BookDepth = x\n", [](Settings &s) { s.book_depth = 0; }},
        // Nullmove takes 0..5; other numbers, and a line without "=", leave it
        {"Nullmove = 3\n", [](Settings &s) { s.null_move = 3; }},
        {"Nullmove = 0\n", [](Settings &s) { s.null_move = 0; }},
        {"Nullmove = 5\n", [](Settings &s) { s.null_move = 5; }},
        {"Nullmove = 6\n", [](Settings &) {}},
        {"Nullmove = 12\nNullmove = 3\n", [](Settings &s) { s.null_move = 3; }},
        {"Nullmove = 99999999999\n", [](Settings &) {}},
        {"Nullmove\n", [](Settings &) {}},
        // what matches nothing is a comment
        {"nullmove = 3\n WhitePawn = 7\n# WhitePawn = 7\n\n", [](Settings &) {}},
        {"WhitePawn = 7", [](Settings &s) { s.wp = 7; }},  // last line without a newline
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Settings want = defaults();
        c.change(want);
        int result = -1;
        expect_settings(read_config(c.file, &result), want);
        EXPECT_EQ(result, 0);
    }
}

TEST(Config, LongLinesAreReadInPieces)
{
    // 249 characters make one read; the rest of the line is a line of its own
    std::string line = "Hash = 5" + std::string(241, ' ') + "WhitePawn = 77\n";
    Settings want = defaults();
    want.hash = 5;
    want.wp = 77;
    expect_settings(read_config(line), want);
}

// The program's start-up and "quit" in the folder.
std::string start_up(const TempDir &dir) { return run_vemo("quit\n", dir.path); }

TEST(Config, MessagesAndTheStartUpReport)
{
    TempDir plain;
    std::string out = start_up(plain);
    EXPECT_NE(out.find("\nwarning: couldn't open Vemo.cfg\n\nvemo: "), std::string::npos) << out;
    EXPECT_EQ(plain.read("Vemo.log"),
              "vemo-quillet chess engine\nversion: 0.0370\nvalues read from file: Vemo.cfg"
              "\nnullmove set to depth: 1\nhashsize: 0 MB\nown book: 0"
              "\nuse book to depth: 0\npiece values: \nwhite pawn: 100\nwhite knight: 300"
              "\nwhite bishop: 325\nwhite rook: 500\nwhite queen: 900\nblack queen: 900\nblack rook: 500"
              "\nblack bishop: 325\nblack knight: 300\nblack pawn: 100\nvemo: quit");

    TempDir configured(Files{{"Vemo.cfg",
                              "Nullmove = 3\nHash = 64\nOwnBook\nBookDepth = 4\nWhiteKnight = 310\n"
                              "BlackPawn = 90\nLogfile = game.log\n"}});
    out = start_up(configured);
    EXPECT_NE(out.find("\nloading: Vemo.cfg\n\nvemo: "), std::string::npos) << out;
    EXPECT_FALSE(configured.exists("Vemo.log"));
    EXPECT_EQ(configured.read("game.log"),
              "vemo-quillet chess engine\nversion: 0.0370\nvalues read from file: Vemo.cfg"
              "\nnullmove set to depth: 3\nhashsize: 64 MB\nown book: 1"
              "\nuse book to depth: 4\npiece values: \nwhite pawn: 100\nwhite knight: 310"
              "\nwhite bishop: 325\nwhite rook: 500\nwhite queen: 900\nblack queen: 900\nblack rook: 500"
              "\nblack bishop: 325\nblack knight: 300\nblack pawn: 90\nvemo: quit");
}

// The sample configuration file of the repository.
std::string sample_text()
{
    FILE *f = fopen(VEMO_SOURCE_DIR "/Vemo.cfg.example", "r");
    if (f == NULL) return "";
    std::string text = read_stream(f);
    fclose(f);
    return text;
}

// The sample file in the repository names every key with its default: copied
// to Vemo.cfg it changes nothing, and the program never reads it under its own name.
TEST(Config, SampleFileHoldsEveryKeyWithItsDefault)
{
    std::string sample = sample_text();
    ASSERT_FALSE(sample.empty());
    for (const char *key : {"Nullmove", "WhitePawn", "WhiteKnight", "WhiteBishop", "WhiteRook", "WhiteQueen",
                            "BlackQueen", "BlackBishop", "BlackRook", "BlackKnight", "BlackPawn", "Logging",
                            "Logfile", "OwnBook", "BookDepth", "BookFile", "Ponder", "Hash"}) {
        SCOPED_TRACE(key);
        bool found = sample.find(std::string("\n") + key + " = ") != std::string::npos ||
                     sample.find(std::string("\n# ") + key + "\n") != std::string::npos;
        EXPECT_TRUE(found);
    }
    expect_settings(read_config(sample), defaults());

    TempDir plain, copied(Files{{"Vemo.cfg", sample}}), beside(Files{{"Vemo.cfg.example", sample + "Hash = 16\n"}});
    start_up(plain);
    std::string out = start_up(copied);
    EXPECT_NE(out.find("\nloading: Vemo.cfg\n"), std::string::npos) << out;
    EXPECT_EQ(copied.read("Vemo.log"), plain.read("Vemo.log"));
    out = start_up(beside);
    EXPECT_NE(out.find("\nwarning: couldn't open Vemo.cfg\n"), std::string::npos) << out;
    EXPECT_EQ(beside.read("Vemo.log"), plain.read("Vemo.log"));
}

TEST(Config, NoLogWhenSwitchedOffOrUncreatable)
{
    TempDir off_dir(Files{{"Vemo.cfg", "Logging = off\n"}});
    std::string off = start_up(off_dir);
    EXPECT_FALSE(off_dir.exists("Vemo.log"));
    // an empty name or a folder that does not exist: silently no log, the same output
    TempDir empty_dir(Files{{"Vemo.cfg", "Logging = off\nLogging = 1\nLogfile =\n"}});
    std::string empty = start_up(empty_dir);
    EXPECT_FALSE(empty_dir.exists("Vemo.log"));
    TempDir missing_dir(Files{{"Vemo.cfg", "Logfile = no/such/folder.log\n"}});
    std::string missing = start_up(missing_dir);
    EXPECT_EQ(off, empty);
    EXPECT_EQ(off, missing);
    // and UCI mode works without a log
    std::string uci = run_vemo("uci\nisready\nquit\n", missing_dir.path);
    EXPECT_NE(uci.find("uciok\nreadyok\n"), std::string::npos) << uci;
}

}  // namespace

// A piece value that would overflow the material sums is capped, and says so.
TEST(Config, PieceValueAboveTheCapIsReported)
{
    TempDir dir(Files{{"Vemo.cfg", "WhiteQueen = 123456\nBlackPawn = 100\n"}});
    std::string out = start_up(dir);
    EXPECT_NE(out.find("loading: Vemo.cfg\nwarning: WhiteQueen above 99999, 99999 taken\n"), std::string::npos) << out;
    EXPECT_NE(dir.read("Vemo.log").find("\nwhite queen: 99999\n"), std::string::npos);
}
