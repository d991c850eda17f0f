// tests/datagen/datagen_test.cpp: self-play data. Adjudication and the
// material draw as the match harness rules them; games replayed move by move
// to check how they end and what they recorded; runs that give the same bytes
// on any number of threads, and after a stop or a kill and a resume.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "console/console.h"
#include "datagen/datagen.h"
#include "io/io.h"
#include "nnue/random_net.h"
#include "search/search.h"
#include "support/support.h"

extern char **environ;

namespace {

struct Datagen : ::testing::Test {
    void SetUp() override
    {
        engine_setup();
        set_default_piece_values();
        UCI_mode = 0;
        CONSOLE = 0;
        input_silent();
    }
    void TearDown() override
    {
        reset_nnue_globals();
        CONSOLE = 1;
        input_reset_for_tests();
    }
};

// A fast recipe for the tests: small searches, the harness's adjudication.
DatagenPlan small_plan()
{
    DatagenPlan plan;
    datagen_defaults(&plan);
    plan.seed = 11;
    plan.nodes = 600;
    plan.hard_nodes = 2400;
    plan.table_mb = 1;
    return plan;
}

// Moves alternate from `color` at full move `move_number`; each score is the
// mover's own. `ends_at`: the move that adjudicates the game (-1: none).
struct AdjudicationCase {
    const char *what;
    int color, move_number;
    std::vector<int> scores;
    int ends_at, result, end;
};

TEST_F(Datagen, AdjudicationFollowsTheHarness)
{
    const int M = 9999990;  // a mate score, beyond any margin
    const AdjudicationCase cases[] = {
        {"both say Black is lost, three moves each", 1, 10, {1000, -1000, 1000, -1000, 1000, -1000}, 5, RESULT_WHITE_WINS, END_RESIGN},
        {"Black says it first", -1, 10, {-1200, 1500, -1000, 1000, -1000, 1000}, 5, RESULT_WHITE_WINS, END_RESIGN},
        {"White resigns", 1, 30, {-1000, 1000, -1000, 1000, -1000, 1000}, 5, RESULT_BLACK_WINS, END_RESIGN},
        {"a mate counts as behind", 1, 10, {M, -M, M, -M, M, -M}, 5, RESULT_WHITE_WINS, END_RESIGN},
        {"a score one short breaks the run",
         1,
         10,
         {1000, -1000, 999, -1000, 1000, -1000, 1000, -1000, 1000},
         8,
         RESULT_WHITE_WINS,
         END_RESIGN},
        {"the engines disagree", 1, 10, {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}, -1, 0, 0},
        {"near zero after move 40, eight moves each", 1, 41, std::vector<int>(16, 0), 15, RESULT_DRAW, END_DRAWN},
        {"moves of move 40 do not count", 1, 40, std::vector<int>(17, 10), -1, 0, 0},
        {"from move 40, the first counting move is move 41's", 1, 40, std::vector<int>(18, -10), 17, RESULT_DRAW,
         END_DRAWN},
        {"an 11 cp score breaks the run", 1, 50, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 0, 0}, -1, 0, 0},
    };
    const DatagenPlan plan = small_plan();
    for (const AdjudicationCase &c : cases) {
        SCOPED_TRACE(c.what);
        Adjudicator a;
        adjudicator_start(&a);
        int color = c.color, move_number = c.move_number, ended = -1, result = -1, end = -1;
        for (int i = 0; i < (int)c.scores.size() && ended < 0; i++) {
            result = adjudicator_update(&a, &plan, color, c.scores[i], move_number, &end);
            if (result >= 0) ended = i;
            if (color == -1) move_number++;
            color = -color;
        }
        EXPECT_EQ(ended, c.ends_at);
        if (c.ends_at >= 0) {
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(end, c.end);
        }
    }
}

TEST_F(Datagen, InsufficientMaterialAsTheHarnessCountsIt)
{
    const struct {
        const char *fen;
        bool drawn;
    } cases[] = {
        {"8/8/4k3/8/8/3K4/8/8 w - - 0 1", true},     {"8/8/4k3/8/8/3K4/5N2/8 w - - 0 1", true},
        {"8/8/4k3/8/2b5/3K4/8/8 w - - 0 1", true},   {"8/8/4k3/8/8/3K4/2NN4/8 w - - 0 1", false},
        {"8/8/4k3/8/8/3K4/4B3/7b w - - 0 1", true},  // both bishops on light squares
        {"8/8/4k3/8/8/3KB3/8/7b w - - 0 1", false},  // on squares of either colour
        {"8/8/4k3/8/8/3K4/4N3/7b w - - 0 1", false}, {"8/8/4k3/8/8/3K4/4P3/8 w - - 0 1", false},
        {"8/8/4k3/8/8/3K4/8/7r w - - 0 1", false},
    };
    for (const auto &c : cases) {
        Position p;
        load(&p, c.fen);
        EXPECT_EQ(insufficient_material(&p), c.drawn) << c.fen;
    }
}

// How many times the current position has stood since start (the same board,
// side, castling rights and en-passant square), by replaying the moves.
int occurrences(const Position &start, const Move *moves, int n)
{
    Position p = start;
    std::vector<std::string> seen;
    char fen[128];
    auto key = [&]() {
        TrainingRecord r;
        record_pack(&p, 0, 0, 0, &r);
        std::string k(reinterpret_cast<const char *>(&r), 24);
        // castling rights and a capturable en-passant square belong to the position too
        snprintf(fen, sizeof fen, "%d%d%d%d%d%d", p.moved_K, p.moved_k, p.moved_RL, p.moved_RR, p.moved_rL,
                 p.moved_rR);
        k += fen;
        const int e = p.ep_field, pawn = p.color == 1 ? 1 : -1, at = e + 10 * p.color;
        if (e && (p.squares[at - 1] == pawn || p.squares[at + 1] == pawn)) k += std::to_string(e);
        return k;
    };
    seen.push_back(key());
    for (int i = 0; i < n; i++) {
        domove(moves[i], &p);
        seen.push_back(key());
    }
    int count = 0;
    for (const std::string &k : seen) count += k == seen.back();
    return count;
}

// Replays game g from its start: every move legal; every record the packed
// position before a move with a quiet best move, not in check, no mate
// score, the game's result; the end as the game says, and the result its own.
void check_game(const DatagenPlan &plan, const GameRecord &g)
{
    ASSERT_NE(g.end, END_NO_OPENING);
    ASSERT_GT(g.moves_n, 0);
    Position p = g.start;
    Move list[256];
    Adjudicator a;
    adjudicator_start(&a);
    int records = 0, adjudged = -1, adjudged_end = -1;
    for (int i = 0; i < g.moves_n; i++) {
        const int n = makemovelist(&p, list);
        bool legal = false;
        for (int k = 0; k < n; k++) legal = legal || move_equal(list[k], g.moves[i]);
        ASSERT_TRUE(legal) << "move " << i;
        const Move m = g.moves[i];
        const int score = g.scores[i];
        const bool quiet = m.captured == 0 && !is_promotion_kind(m.kind);
        const bool mate = score > MATE_BOUND || score < -MATE_BOUND;
        if (!imschach(&p) && quiet && !mate) {
            ASSERT_LT(records, g.records_n);
            TrainingRecord want;
            record_pack(&p, p.color == 1 ? score : -score, g.result, p.halfmove_nr - 1, &want);
            EXPECT_EQ(memcmp(&want, &g.records[records], sizeof want), 0) << "record " << records;
            records++;
        }
        const int color = p.color, move_number = (p.halfmove_nr + 1) / 2;
        domove(m, &p);
        // no earlier move ends the game
        if (i + 1 < g.moves_n) {
            ASSERT_GT(makemovelist(&p, list), 0) << "move " << i;
            EXPECT_FALSE(insufficient_material(&p));
            EXPECT_LT(p.fifty, 100);
            EXPECT_LT(occurrences(g.start, g.moves, i + 1), 3);
        }
        int end;
        const int r = adjudicator_update(&a, &plan, color, score, move_number, &end);
        if (r >= 0 && adjudged < 0) {
            adjudged = r;
            adjudged_end = end;
            EXPECT_TRUE(i + 1 == g.moves_n || g.end == END_RESIGN || g.end == END_DRAWN)
                << "adjudicated at move " << i << " of " << g.moves_n;
        }
    }
    EXPECT_EQ(records, g.records_n);
    for (int i = 0; i < g.records_n; i++) {
        const TrainingRecord &r = g.records[i];
        EXPECT_LT(r.score < 0 ? -r.score : r.score, 32000);  // no mate score, which would be clamped there
        char fen[96];
        Position back;
        load(&back, record_fen(&r, fen));
        EXPECT_TRUE(position_ok(&back)) << fen;
        EXPECT_FALSE(imschach(&back)) << fen;
        back.color = -back.color;  // the side not to move is not in check either
        EXPECT_FALSE(imschach(&back)) << fen;
    }

    const int n = makemovelist(&p, list);
    const int mover = -p.color;
    switch (g.end) {
    case END_MATE:
        EXPECT_EQ(n, 0);
        EXPECT_TRUE(imschach(&p));
        EXPECT_EQ(g.result, mover == 1 ? RESULT_WHITE_WINS : RESULT_BLACK_WINS);
        break;
    case END_STALEMATE:
        EXPECT_EQ(n, 0);
        EXPECT_FALSE(imschach(&p));
        break;
    case END_MATERIAL: EXPECT_TRUE(insufficient_material(&p)); break;
    case END_FIFTY: EXPECT_GE(p.fifty, 100); break;
    case END_REPETITION: EXPECT_GE(occurrences(g.start, g.moves, g.moves_n), 3); break;
    case END_RESIGN:
    case END_DRAWN:
        EXPECT_EQ(adjudged_end, g.end);
        EXPECT_EQ(adjudged, g.result);
        break;
    case END_MOVE_CAP: EXPECT_EQ(g.moves_n, 2 * plan.max_moves); break;
    default: ADD_FAILURE() << "end " << g.end;
    }
    if (g.end != END_MATE && g.end != END_RESIGN) {
        EXPECT_EQ(g.result, RESULT_DRAW);
    }
}

// Games with the harness's adjudication, and games without it (no resigning,
// no drawn scores, a short move cap), so that the rules' ends come up too.
TEST_F(Datagen, GamesEndByTheRulesOrByTheirScores)
{
    DatagenPlan adjudicated = small_plan(), played_out = small_plan();
    played_out.resign_moves = 1000;
    played_out.draw_cp = -1;
    played_out.max_moves = 45;
    Position start;
    init(&start);
    fenread(&start, start_fen);
    OpeningSet o;
    ASSERT_TRUE(openings_load(&o, &start, ""));
    LoneSearch *s = lone_make(1);
    ASSERT_NE(s, nullptr);
    static GameRecord g;
    int ends[END_NO_OPENING + 1] = {0};
    for (const DatagenPlan *plan : {&adjudicated, &played_out}) {
        for (uint64_t i = 0; i < 16; i++) {
            SCOPED_TRACE("game " + std::to_string(i) + (plan == &played_out ? " played out" : ""));
            datagen_game(s, plan, &o, i, &g);
            check_game(*plan, g);
            ends[g.end]++;
        }
    }
    lone_free(s);
    openings_free(&o);
    // enough variety that the checks above met most kinds of end
    int kinds = 0;
    for (int e = 0; e < END_NO_OPENING; e++) kinds += ends[e] > 0;
    EXPECT_GE(kinds, 4);
    EXPECT_GT(ends[END_RESIGN], 0);
    EXPECT_GT(ends[END_MATE], 0);
}

// Openings from a file: its positions, the plan's random plies after them.
TEST_F(Datagen, OpeningsComeFromTheFile)
{
    TempDir dir(std::map<std::string, std::string>{
        {"o.epd",
         "rnbqkb2/1ppppppr/5n1p/p3N3/7P/3P4/PPP1PPP1/RNBQKB1R w KQq - id \"a\"; hmvc 3; fmvn 5;\n"
         "not a position\n"
         "r2qkbnr/pp2pppp/2npb3/2p5/4P3/1PN4P/P1PP1PP1/R1BQKBNR b KQkq - id \"b\"; hmvc 1; fmvn 7;\n"}});
    Position start;
    init(&start);
    fenread(&start, start_fen);
    OpeningSet o;
    ASSERT_TRUE(openings_load(&o, &start, (dir.path + "/o.epd").c_str()));
    ASSERT_EQ(o.count, 2);
    EXPECT_EQ(o.list[0].halfmove_nr, 9);
    EXPECT_EQ(o.list[0].fifty, 3);
    EXPECT_EQ(o.list[1].halfmove_nr, 14);
    DatagenPlan plan = small_plan();
    plan.plies_min = plan.plies_max = 0;
    LoneSearch *s = lone_make(1);
    static GameRecord g;
    datagen_game(s, &plan, &o, 3, &g);
    EXPECT_TRUE(memcmp(g.start.squares, o.list[0].squares, sizeof g.start.squares) == 0 ||
                memcmp(g.start.squares, o.list[1].squares, sizeof g.start.squares) == 0);
    check_game(plan, g);
    lone_free(s);
    openings_free(&o);
    EXPECT_FALSE(openings_load(&o, &start, (dir.path + "/missing.epd").c_str()));
}

std::string file_bytes(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (f == NULL) return "";
    std::string s = read_stream(f);
    fclose(f);
    return s;
}

// The same seed and games give the same bytes on one thread or several, and
// after a stop, a torn tail (a killed run's) and a resume on other threads.
TEST_F(Datagen, RunsGiveTheSameBytesOnAnyThreadsAndAfterAResume)
{
    TempDir dir;
    DatagenPlan plan = small_plan();
    plan.games = 10;
    const std::string one = dir.path + "/one.bin", three = dir.path + "/three.bin", parts = dir.path + "/parts.bin";
    ASSERT_EQ(datagen_run(&plan, one.c_str(), 1, 0, 1), 0);
    ASSERT_EQ(datagen_run(&plan, three.c_str(), 3, 0, 1), 0);
    const std::string bytes = file_bytes(one);
    ASSERT_GT(bytes.size(), 0u);
    EXPECT_EQ(bytes.size() % RECORD_BYTES, 0u);
    EXPECT_TRUE(file_bytes(three) == bytes);
    // a run is not overwritten
    EXPECT_NE(datagen_run(&plan, one.c_str(), 1, 0, 1), 0);
    EXPECT_TRUE(file_bytes(one) == bytes);

    plan.games = 4;
    ASSERT_EQ(datagen_run(&plan, parts.c_str(), 2, 0, 1), 0);
    const std::string first = file_bytes(parts);
    EXPECT_TRUE(first == bytes.substr(0, first.size()));
    // a run killed while writing left more than its progress counts
    FILE *f = fopen(parts.c_str(), "ab");
    fwrite(bytes.data(), 1, 45, f);
    fclose(f);
    DatagenPlan extend;
    datagen_defaults(&extend);
    extend.games = 10;
    ASSERT_EQ(datagen_run(&extend, parts.c_str(), 4, 1, 1), 0);
    EXPECT_TRUE(file_bytes(parts) == bytes);
    const std::string progress = dir.read("parts.bin.progress");
    EXPECT_NE(progress.find("games 10\n"), std::string::npos) << progress;
    EXPECT_NE(progress.find("bytes " + std::to_string(bytes.size()) + "\n"), std::string::npos) << progress;
    EXPECT_NE(progress.find("seed 11\nnodes 600\nhard_nodes 2400\n"), std::string::npos) << progress;
}

// The program killed in the middle of a run leaves whole records, and the
// run resumed from the command line is the run never stopped.
TEST_F(Datagen, KilledProgramResumes)
{
    TempDir dir;
    const std::string out = dir.path + "/k.bin";
    const char *argv[] = {VEMO_BINARY,    "datagen", "--out",  out.c_str(), "--games", "400",
                          "--threads",    "2",       "--seed", "11",        "--nodes", "600",
                          "--hard-nodes", "2400",    "--hash", "1",         "--quiet", NULL};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, VEMO_BINARY, NULL, NULL, (char *const *)argv, environ), 0);
    // killed once a few games are written and counted
    int games = 0;
    for (int i = 0; i < 300 && games < 3; i++) {
        usleep(50000);
        const std::string p = dir.read("k.bin.progress");
        const size_t at = p.find("\ngames ");
        if (at != std::string::npos) games = atoi(p.c_str() + at + 7);
    }
    kill(pid, SIGKILL);
    int status;
    waitpid(pid, &status, 0);
    ASSERT_GE(games, 3);
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_size % RECORD_BYTES, 0);

    const std::string target = std::to_string(games + 3);
    const std::string cmd = std::string(VEMO_BINARY) + " datagen --out " + out + " --resume --games " + target +
                            " --threads 3 --quiet";
    ASSERT_EQ(system(cmd.c_str()), 0);
    DatagenPlan plan = small_plan();
    plan.games = (uint64_t)games + 3;
    const std::string whole = dir.path + "/whole.bin";
    ASSERT_EQ(datagen_run(&plan, whole.c_str(), 1, 0, 1), 0);
    EXPECT_TRUE(file_bytes(out) == file_bytes(whole));
}

// A run plays with the evaluation its recipe names; a resume must find the
// same net there, and a run from before the choice resumes with the tapered one.
TEST_F(Datagen, TheRecipeKeepsItsEvaluation)
{
    TempDir dir({{"a.nnue", random_net(32, NET_ACT_SCRELU, 5)}, {"b.nnue", random_net(32, NET_ACT_SCRELU, 6)}});
    DatagenPlan plan = small_plan();
    plan.games = 3;
    snprintf(plan.eval, sizeof plan.eval, "%s", EVAL_TAPERED);
    const std::string tapered = dir.path + "/t.bin", with_net = dir.path + "/n.bin";
    ASSERT_EQ(datagen_run(&plan, tapered.c_str(), 1, 0, 1), 0);
    snprintf(plan.eval, sizeof plan.eval, "%s/a.nnue", dir.path.c_str());
    ASSERT_EQ(datagen_run(&plan, with_net.c_str(), 2, 0, 1), 0);
    EXPECT_FALSE(file_bytes(with_net) == file_bytes(tapered));
    const std::string progress = dir.read("n.bin.progress");
    char sum[32];
    snprintf(sum, sizeof sum, "eval_checksum %08x\n", net.header.checksum);
    EXPECT_NE(progress.find("eval " + dir.path + "/a.nnue\n"), std::string::npos) << progress;
    EXPECT_NE(progress.find(sum), std::string::npos) << progress;

    // another net at the recipe's path is refused; the data stays as it was
    const std::string before = file_bytes(with_net);
    ASSERT_EQ(rename((dir.path + "/b.nnue").c_str(), (dir.path + "/a.nnue").c_str()), 0);
    DatagenPlan extend;
    datagen_defaults(&extend);
    extend.games = 5;
    EXPECT_NE(datagen_run(&extend, with_net.c_str(), 1, 1, 1), 0);
    EXPECT_TRUE(file_bytes(with_net) == before);

    // a progress file without the evaluation's lines is a tapered run's
    std::string old = dir.read("t.bin.progress");
    const size_t at = old.find("eval ");
    ASSERT_NE(at, std::string::npos);
    old.erase(at, old.find("games ") - at);
    FILE *f = fopen((dir.path + "/t.bin.progress").c_str(), "w");
    fputs(old.c_str(), f);
    fclose(f);
    reset_nnue_globals();
    ASSERT_EQ(datagen_run(&extend, tapered.c_str(), 1, 1, 1), 0);
    EXPECT_FALSE(net_active);
    plan = small_plan();
    plan.games = 5;
    snprintf(plan.eval, sizeof plan.eval, "%s", EVAL_TAPERED);
    const std::string whole = dir.path + "/w.bin";
    ASSERT_EQ(datagen_run(&plan, whole.c_str(), 1, 0, 1), 0);
    EXPECT_TRUE(file_bytes(tapered) == file_bytes(whole));
}

}  // namespace
