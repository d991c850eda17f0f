// tests/uci/flood_test.cpp: a host that floods the engine with commands while
// it searches. The search must still read "stop" and answer, and every line
// that came before it must be obeyed afterwards, in order.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>
#include "support/support.h"
#include "uci_host.h"

namespace {

// 10 MB of "position" lines, each a game of 97 half-moves (the knights out
// and back 24 times, then a pawn move that tells the lines apart), each
// followed by "disp", during "go infinite"; then "stop". The time from the
// stop's write to "bestmove" is printed, not asserted: it depends on the load
// of the machine.
TEST(UciFlood, TenMegabytesDuringASearchThenStop)
{
    const char *const pawn_moves[] = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4",
                                      "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
    std::vector<std::string> dance;
    for (int i = 0; i < 24; i++)
        for (const char *m : {"g1f3", "g8f6", "f3g1", "f6g8"}) dance.push_back(m);
    std::string head = "position startpos moves";
    for (const std::string &m : dance) head += " " + m;
    std::vector<std::string> boards;  // what "disp" shows after each kind of line
    for (const char *pawn : pawn_moves) {
        std::vector<std::string> moves = dance;
        moves.push_back(pawn);
        boards.push_back("\n" + board_of(start_fen, moves) + "\n");
    }
    std::string flood, expected;
    int lines = 0;
    while (flood.size() < 10u * 1000 * 1000) {
        flood += head + " " + pawn_moves[lines % 16] + "\ndisp\n";
        expected += boards[lines % 16];
        lines++;
    }

    UciHost host;
    host.send("setoption name Logging value false");  // no log of 20,000 positions
    host.send("position startpos");
    host.send("go infinite");
    host.engine.read_until("info depth 1 ", 5000);
    Clock::time_point stop_written;
    // the writer runs beside the reader: the engine's info lines must be read
    // while the flood is written, or both would wait for each other
    std::thread writer([&] {
        for (size_t at = 0; at < flood.size();) {
            ssize_t w = write(host.engine.to_engine, flood.data() + at, flood.size() - at);
            if (w <= 0) return;
            at += (size_t)w;
        }
        if (write(host.engine.to_engine, "stop\n", 5) != 5) return;
        stop_written = Clock::now();
    });
    std::string searched = host.engine.read_until("bestmove ", 120000);
    Clock::time_point answered = Clock::now();
    // an engine that no longer reads would keep the writer waiting for ever
    if (searched.empty()) kill(host.engine.pid, SIGKILL);
    writer.join();
    ASSERT_FALSE(searched.empty()) << "no bestmove after the flood";
    const int latency = (int)std::chrono::duration_cast<std::chrono::microseconds>(answered - stop_written).count();
    printf("flood: %zu bytes in %d position lines; bestmove %.1f ms after the stop was written\n", flood.size(),
           lines, latency / 1000.0);
    RecordProperty("stop_to_bestmove_us", latency);
    host.engine.read_until("\n", 5000);  // the rest of the bestmove line

    host.send("isready");
    std::string after = host.engine.read_until("readyok\n", 120000);
    ASSERT_FALSE(after.empty()) << "no readyok after the flood";
    after.resize(after.size() - 8);
    EXPECT_EQ(after.size(), expected.size());
    EXPECT_TRUE(after == expected) << "the flooded positions were not all applied in order";
    EXPECT_EQ(after.find("Illegal"), std::string::npos);
}

}  // namespace
