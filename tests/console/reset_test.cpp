// The engine's reset: after it, a global each reset function owns reads as the
// program starts, whatever a run left there.
#include <gtest/gtest.h>
#include <string.h>
#include <functional>
#include "console/console.h"
#include "io/io.h"
#include "search/search.h"
#include "support/support.h"
#include "uci/uci.h"
#include "verify/verify.h"

TEST(EngineReset, EveryOwnerRestoresItsGlobals)
{
    engine_setup();
    struct Case {
        const char *what;
        std::function<void()> dirty;
        std::function<bool()> restored;
    } cases[] = {
        {"castling geometry",
         [] {
             rooks[1] = 0;
             kings[0] = 92;
         },
         [] { return rooks[1] == 98 && kings[0] == 95; }},
        {"search ply and passes",
         [] {
             ply = 7;
             null_moves = 1;
         },
         [] { return ply == 0 && null_moves == 0; }},
        {"undo stack", [] { movestack[3].hash_key = 5; }, [] { return movestack[3].hash_key == 0; }},
        {"repetition filter", [] { key_filter[3] = 5; }, [] { return key_filter[3] == 0; }},
        {"search control",
         [] {
             calctime = 1;
             exit_search = 1;
             CONSOLE = 0;
         },
         [] { return calctime == 15000 && !exit_search && CONSOLE == 1; }},
        {"killers", [] { killer[4].from = 33; }, [] { return killer[4].from == 0; }},
        {"principal variation",
         [] {
             pv[0][0].to = 44;
             pv_length[0] = 3;
         },
         [] { return pv[0][0].to == 0 && pv_length[0] == 0; }},
        {"root move filter", [] { root_only_count = 2; }, [] { return root_only_count == 0; }},
        {"table",
         [] {
             hash_mb_limit = 1;
             table_generation = 9;
         },
         [] { return hash_mb == 0 && hash_mb_limit == HASH_MAX_MB && table_generation == 0; }},
        {"UCI options",
         [] {
             own_book = 1;
             RESEARCH_VALUE = 3;
         },
         [] { return own_book == 0 && RESEARCH_VALUE == 50; }},
        {"UCI line and position",
         [] {
             position_refused = 1;
             uci_line_len = 9;
             p2.color = 1;
         },
         [] { return !position_refused && !uci_line_len && !p2.color; }},
        {"go limits",
         [] {
             S_DEPTH = 3;
             M_DEPTH = 5;
             go_ponder = 1;
         },
         [] { return S_DEPTH == MAX_PLY && M_DEPTH == 1 && !go_ponder; }},
        {"configuration", [] { book_depth = 4; }, [] { return book_depth == 0; }},
        {"log switches",
         [] {
             LOG = 1;
             LOGGING = 0;
             log_file[0] = 'x';
         },
         [] { return LOG == 0 && LOGGING == 1 && !strcmp(log_file, "Vemo.log"); }},
        {"perft counts",
         [] {
             nodes = 8;
             result[2] = 1;
         },
         [] { return nodes == 0 && result[2] == 0; }},
        {"console search depth", [] { a_depth = 5; }, [] { return a_depth == MAX_PLY; }},
        {"console game", [] { game_over = GAME_ON + 1; }, [] { return game_over == GAME_ON; }},
    };
    for (const auto &c : cases) c.dirty();
    engine_reset();
    for (const auto &c : cases) EXPECT_TRUE(c.restored()) << c.what;
}
