// The tablebase options as a host uses them, the program behind pipes: the
// options' answers, tbhits in the info lines of the search
// with the table only, a damaged table, and a path set while a search runs.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include "syzygy/syzygy.h"
#include "uci_host.h"

namespace {

const std::string TABLES = VEMO_DATA_DIR "/syzygy";
const char *const KBN = "position fen 8/8/8/8/8/2k5/8/KBN5 w - - 0 1";

struct UciSyzygy : ::testing::Test {
    void SetUp() override
    {
        engine_setup();
        if (!syzygy_supported()) GTEST_SKIP() << "built without libfathom-dev, or libfathom1 missing";
    }
};

// The lines up to "readyok" after `line`.
std::string answer(UciHost &h, const std::string &line)
{
    h.send(line);
    h.send("isready");
    return h.engine.read_until("readyok\n");
}

// (uci's listing of them is the loop's test)
TEST_F(UciSyzygy, OptionsAnswer)
{
    UciHost h;
    EXPECT_NE(answer(h, "setoption name SyzygyPath value " + TABLES)
                  .find("info string SyzygyPath " + TABLES + ": 12 table files found, up to 4 pieces\n"),
              std::string::npos);
    EXPECT_NE(answer(h, "setoption name SyzygyProbeDepth value 0")
                  .find("info string SyzygyProbeDepth must be 1 to 100; it stays at 1\n"),
              std::string::npos);
    EXPECT_NE(answer(h, "setoption name SyzygyProbeLimit value 8")
                  .find("info string SyzygyProbeLimit must be 0 to 7; it stays at 7\n"),
              std::string::npos);
    EXPECT_NE(answer(h, "setoption name Syzygy50MoveRule value maybe")
                  .find("info string Syzygy50MoveRule takes true or false, not \"maybe\"; it stays true\n"),
              std::string::npos);
    EXPECT_NE(answer(h, "setoption name SyzygyPath value /no/such/folder").find("cannot be read; no tablebases"),
              std::string::npos);
}

// tbhits belong to the search with the table and the tables; the original
// search's lines stay as they were.
TEST_F(UciSyzygy, TbhitsOnlyWhereTheTablesAreProbed)
{
    UciHost h;
    answer(h, "setoption name SyzygyPath value " + TABLES);
    for (int hash : {0, 16}) {
        SCOPED_TRACE(hash);
        answer(h, "setoption name Hash value " + std::to_string(hash));
        h.send("position fen 8/8/8/8/8/2k5/p7/KBN5 w - - 0 1");
        h.send("go depth 8");
        const std::string out = h.until_bestmove();
        const std::vector<std::string> lines = iteration_lines(out);
        ASSERT_FALSE(lines.empty());
        for (const std::string &l : lines) EXPECT_EQ(l.find(" tbhits ") != std::string::npos, hash > 0) << l;
        if (hash > 0) {
            EXPECT_EQ(lines.back().find(" tbhits 0 "), std::string::npos) << lines.back();
        }
    }
    answer(h, "setoption name SyzygyPath value <empty>");
    h.send(KBN);
    h.send("go depth 4");
    EXPECT_EQ(h.until_bestmove().find("tbhits"), std::string::npos);
}

// A table whose header the library cannot read is refused when the path is
// set, and the engine goes on searching without tables.
TEST_F(UciSyzygy, DamagedTableIsRefused)
{
    std::ifstream in(TABLES + "/KBNvK.rtbw", std::ios::binary);
    std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(table.size(), 200u);
    for (size_t i = 8; i < 200; i++) table[i] = (char)(table[i] ^ 0xa5);
    UciHost h({{"KBNvK.rtbw", table}});
    answer(h, "setoption name Hash value 16");
    EXPECT_NE(answer(h, "setoption name SyzygyPath value " + h.dir.path).find("a table file is damaged"),
              std::string::npos);
    h.send(KBN);
    h.send("go depth 6");
    const std::string out = h.until_bestmove();
    EXPECT_NE(out.find("bestmove "), std::string::npos);
    EXPECT_EQ(out.find("tbhits"), std::string::npos);
}

// The command loop reads a new path only once the search has answered; the
// next search then probes.
TEST_F(UciSyzygy, PathSetDuringASearchLoadsAfterIt)
{
    UciHost h;
    answer(h, "setoption name Hash value 16");
    h.send(KBN);
    h.send("go infinite");
    h.send("setoption name SyzygyPath value " + TABLES);
    h.send("stop");
    const std::string searched = h.until_bestmove();
    ASSERT_NE(searched.find("bestmove "), std::string::npos);
    EXPECT_EQ(searched.find("info string SyzygyPath"), std::string::npos);
    EXPECT_EQ(searched.find("tbhits"), std::string::npos);
    EXPECT_NE(h.engine.read_until("up to 4 pieces\n").find("info string SyzygyPath"), std::string::npos);
    h.send(KBN);
    h.send("go depth 4");
    EXPECT_NE(h.until_bestmove().find(" tbhits "), std::string::npos);
}

}  // namespace
