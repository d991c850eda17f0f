// tests/verify/suite_deep_test.cpp: the whole standard perft suite through the
// program's "testmovegen" command. Slow (over a hundred million nodes): kept
// out of the default run.
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <string>
#include "support/support.h"

TEST(PerftDeep, DISABLED_StandardSuiteThroughTestmovegen)
{
    const std::string file = std::string(VEMO_DATA_DIR) + "/standard.epd";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in.good()) << file;
    std::stringstream text;
    text << in.rdbuf();

    std::map<int, SuiteLine> suite = read_suite(file);
    int lines = 0;
    for (std::string l; std::getline(text, l);) lines++;
    text.clear();
    text.seekg(0);
    int depth_tests = 0;
    for (const auto &s : suite) depth_tests += s.second.depths;
    ASSERT_EQ((int)suite.size(), lines);

    TempDir dir({{"perftsuite.epd", text.str()}});
    EngineProcess e(dir.path);
    e.send("testmovegen");
    e.send("quit");
    e.wait_exit(30 * 60 * 1000);  // reads to the end of the output
    const std::string &out = e.seen;
    const std::string summary = "\nsummary:\ntested " + std::to_string(lines) + " different position(s) and made " +
                                std::to_string(depth_tests) + " perft call(s)\n0 position(s) failed\n";
    EXPECT_NE(out.find(summary), std::string::npos) << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    EXPECT_EQ(out.find(", FALSE"), std::string::npos);
    size_t oks = 0;
    for (size_t at = out.find(", OK"); at != std::string::npos; at = out.find(", OK", at + 1)) oks++;
    EXPECT_EQ(oks, (size_t)depth_tests);
    std::string log = dir.read("log_epd.txt");
    EXPECT_NE(log.find("\n\ntested " + std::to_string(lines) + " different position(s)"), std::string::npos);
    EXPECT_EQ(log.find(", FALSE"), std::string::npos);
}
