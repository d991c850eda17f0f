// The tablebases through the probing library, in-process: loading a path
// (good, missing, empty, damaged), a position's win/draw/loss value and the
// root moves ranked by DTZ, each against Debian's `fathom` on the same tables
// (tests/data/syzygy holds the few this needs).
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "io/io.h"
#include "support/support.h"
#include "syzygy/syzygy.h"

namespace {

const std::string TABLES = VEMO_DATA_DIR "/syzygy";

struct Syzygy : ::testing::Test {
    void SetUp() override
    {
        engine_setup();
        if (!syzygy_supported()) GTEST_SKIP() << "built without libfathom-dev, or libfathom1 missing";
    }
    void TearDown() override { reset_syzygy_globals(); }
    // The loader's answer to a path.
    static std::string set_path(const std::string &path)
    {
        return stdout_of([&] { syzygy_set_path(path.c_str()); });
    }
};

std::string file_of(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder with the committed tables, one of them replaced by `damaged`.
std::map<std::string, std::string> tables_with(const std::string &name, const std::string &damaged)
{
    std::map<std::string, std::string> files;
    for (const char *t : {"KBNvK", "KBvK", "KNvK", "KQvK", "KRvK", "KPvK"})
        for (const char *kind : {".rtbw", ".rtbz"}) {
            const std::string f = std::string(t) + kind;
            files[f] = f == name ? damaged : file_of(TABLES + "/" + f);
        }
    return files;
}

TEST_F(Syzygy, PathsAnswerWithOneLine)
{
    EXPECT_EQ(set_path(TABLES), "info string SyzygyPath " + TABLES + ": 12 table files found, up to 4 pieces\n");
    EXPECT_EQ(syzygy_largest, 4);
    // a second folder that cannot be read is named, the tables stay
    EXPECT_EQ(set_path(TABLES + ":/no/such/folder"), "info string SyzygyPath " + TABLES +
                                                         ":/no/such/folder: 12 table files found, up to 4 pieces; "
                                                         "folder cannot be read: /no/such/folder\n");
    EXPECT_EQ(syzygy_largest, 4);
    EXPECT_EQ(set_path("/no/such/folder"),
              "info string SyzygyPath /no/such/folder: folder /no/such/folder cannot be read; no tablebases\n");
    EXPECT_EQ(syzygy_largest, 0);
    TempDir empty(std::map<std::string, std::string>{{"notes.txt", "no tables here"}});
    EXPECT_EQ(set_path(empty.path),
              "info string SyzygyPath " + empty.path + ": no table files found; no tablebases\n");
    EXPECT_EQ(syzygy_largest, 0);
    set_path(TABLES);
    EXPECT_EQ(set_path("<empty>"), "info string SyzygyPath is empty: no tablebases\n");
    EXPECT_EQ(syzygy_largest, 0);
    EXPECT_EQ(set_path(std::string(SYZYGY_PATH_MAX + 1, 'x')),
              "info string SyzygyPath is longer than 4096 characters: no tablebases\n");
}

// The library aborts on some damaged headers and refuses a truncated file:
// neither may bring the engine down, and a good path loads again after them.
TEST_F(Syzygy, DamagedTablesDoNotCrash)
{
    std::string header = file_of(TABLES + "/KBNvK.rtbw");
    ASSERT_GT(header.size(), 200u);
    for (size_t i = 8; i < 200; i++) header[i] = (char)(header[i] ^ 0xa5);
    TempDir scrambled(tables_with("KBNvK.rtbw", header));
    std::string out = set_path(scrambled.path);
    EXPECT_NE(out.find("a table file is damaged"), std::string::npos) << out;
    EXPECT_EQ(syzygy_largest, 0);

    TempDir truncated(tables_with("KBNvK.rtbz", file_of(TABLES + "/KBNvK.rtbz").substr(0, 4000)));
    set_path(truncated.path);
    Position p;
    load(&p, "8/8/8/8/8/2k5/8/KBN5 w - - 0 1");
    Move moves[256];
    int rank[256], dtz[256];
    const int n = makemovelist(&p, moves);
    // the position's own DTZ table is refused: no DTZ ranking, WDL at most
    EXPECT_LE(syzygy_rank_root(&p, moves, n, 0, rank, dtz), 1);

    TempDir noise(tables_with("KBNvK.rtbw", std::string(7632, 'x')));
    set_path(noise.path);
    EXPECT_EQ(syzygy_probe_wdl(&p), WDL_FAILED);

    set_path(TABLES);
    EXPECT_EQ(syzygy_largest, 4);
    EXPECT_EQ(syzygy_probe_wdl(&p), WDL_WIN);
}

// Values as `fathom --path=tests/data/syzygy FEN` gives them.
TEST_F(Syzygy, WdlAgreesWithTheTables)
{
    set_path(TABLES);
    struct Case {
        const char *fen;
        int wdl;
    };
    static const Case cases[] = {
        {"8/8/8/8/8/2k5/8/KBN5 w - - 0 1", WDL_WIN},
        {"8/8/8/8/8/2k5/8/KBN5 b - - 0 1", WDL_LOSS},
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", WDL_WIN},
        {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", WDL_LOSS},
        {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", WDL_DRAW},
        {"8/8/k7/8/1K6/2P5/8/8 b - - 0 1", WDL_DRAW},
        {"8/8/8/8/8/1k6/8/KR6 b - - 0 1", WDL_LOSS},
        {"8/8/1k6/8/8/8/8/1N2K3 w - - 0 1", WDL_DRAW},
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", WDL_DRAW},  // stalemate
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", WDL_LOSS},  // mate
        {"8/8/8/8/8/k7/8/KBN5 b - - 0 1", WDL_LOSS},
        // where the tables cannot tell
        {"8/8/8/8/8/2k5/8/KBN5 w - - 1 1", WDL_FAILED},   // a fifty-move count
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", WDL_FAILED},   // castling rights
        {"8/8/8/8/8/2k5/p7/KBN5 w - - 0 1", WDL_FAILED},  // five pieces
        {"7r/8/8/8/8/2k5/8/KQ6 w - - 0 1", WDL_FAILED},   // a table not in the folder
        {"8/8/8/8/8/1k6/r7/KQ6 w - - 0 1", WDL_WIN},      // but a capture into one wins
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fen);
        Position p;
        load(&p, c.fen);
        EXPECT_EQ(syzygy_probe_wdl(&p), c.wdl);
    }
    syzygy_set_path("");
    Position p;
    load(&p, cases[0].fen);
    EXPECT_EQ(syzygy_probe_wdl(&p), WDL_FAILED);
}

// The moves that win as `fathom` lists them (the fifty-move count included):
// those rank as wins, the rest below; with the rule off a spoilt win is a win.
TEST_F(Syzygy, RootMovesRankByDtz)
{
    set_path(TABLES);
    struct Case {
        const char *fen;
        int rule50;
        std::set<std::string> wins;
    };
    const std::set<std::string> kbn = {"a1a2", "b1a2", "b1d3", "b1e4", "b1f5",
                                       "b1g6", "b1h7", "c1a2", "c1e2", "c1d3"};
    const Case cases[] = {
        {"8/8/8/8/8/2k5/8/KBN5 w - - 0 1", 1, kbn},
        {"8/8/8/8/8/2k5/8/KBN5 w - - 40 1", 1, {"a1a2", "b1d3", "b1f5", "b1g6", "b1h7", "c1e2", "c1d3"}},
        {"8/8/8/8/8/2k5/8/KBN5 w - - 50 1", 1, {}},  // a cursed win: a draw
        {"8/8/8/8/8/2k5/8/KBN5 w - - 50 1", 0, kbn},
        {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 1, {"e6d6", "e6f6"}},
        {"8/8/k7/8/1K6/2P5/8/8 b - - 0 1", 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.rule50 ? "" : ", fifty-move rule off"));
        syzygy_rule50 = c.rule50;
        Position p;
        load(&p, c.fen);
        Move moves[256];
        int rank[256], dtz[256];
        const int n = makemovelist(&p, moves);
        ASSERT_EQ(syzygy_rank_root(&p, moves, n, 0, rank, dtz), 2);
        std::set<std::string> wins;
        for (int i = 0; i < n; i++) {
            char text[8];
            uci_move_text(moves[i], text);
            if (rank[i] >= syzygy_win_rank()) wins.insert(text);
            EXPECT_GE(dtz[i], 0) << text;
        }
        EXPECT_EQ(wins, c.wins);
    }
    // the fastest win of the first position counts the position's DTZ, 58
    Position p;
    load(&p, cases[0].fen);
    syzygy_rule50 = 1;
    Move moves[256];
    int rank[256], dtz[256];
    const int n = makemovelist(&p, moves);
    ASSERT_EQ(syzygy_rank_root(&p, moves, n, 0, rank, dtz), 2);
    int nearest = 1000;
    for (int i = 0; i < n; i++)
        if (rank[i] >= syzygy_win_rank() && dtz[i] < nearest) nearest = dtz[i];
    EXPECT_EQ(nearest, 58);
}

}  // namespace
