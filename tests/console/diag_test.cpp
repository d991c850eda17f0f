// tests/console/diag_test.cpp: the console's inspection listings, called
// directly with their output captured, and through the program for the start
// position.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "console/console.h"
#include "eval/eval.h"
#include "io/io.h"
#include "search/search.h"
#include "support/support.h"

namespace {

const char START[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string key_text(uint64_t k) { return std::to_string((unsigned long long)k); }

std::string start_info(uint64_t key)
{
    return "info board-data:"
           "\nply: 0"
           "\nfifty: 0"
           "\ncolor: 1"
           "\nmoved: [K:0,k:0,RL:0,RR:0,rL:0,rR:0]"
           "\npos. kings: w-k:95, b-k:25"
           "\nmaterial: 0"
           "\nep-field: 0, "
           "\nhash-key: " +
           key_text(key) +
           "\n\npiece count: \n"
           "w-p: 8, b-p: 8\n"
           "w-n: 2, b-n: 2\n"
           "w-b: 2, b-b: 2\n"
           "w-r: 2, b-r: 2\n"
           "w-q: 1, b-q: 1\n"
           "\nwhite pieces: \n"
           "   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15"
           "\n"
           "-81--82--83--84--85--86--87--88--91--92--93--94--96--97--98-"
           "\nblack pieces: \n"
           "  16  17  18  19  20  21  22  23  24  25  26  27  28  29  30"
           "\n"
           "-31--32--33--34--35--36--37--38--21--22--23--24--26--27--28-"
           "\n\nslot-adress:"
           "\n 8   24 25 26 27  0 28 29 30"
           "\n 7   16 17 18 19 20 21 22 23"
           "\n 6    0  0  0  0  0  0  0  0"
           "\n 5    0  0  0  0  0  0  0  0"
           "\n 4    0  0  0  0  0  0  0  0"
           "\n 3    0  0  0  0  0  0  0  0"
           "\n 2    1  2  3  4  5  6  7  8"
           "\n 1    9 10 11 12  0 13 14 15"
           "\n\n     A  B  C  D  E  F  G  H\n";
}

const char VALUES[] =
    "\nPiece values:"
    "\nwhite pawn: 100\nwhite knight: 300\nwhite bishop: 325\nwhite rook: 500\nwhite queen: 900"
    "\nblack queen: 900\nblack rook: 500\nblack bishop: 325\nblack knight: 300\nblack pawn: 100";

class Diag : public ::testing::Test {
protected:
    Position pos;
    void SetUp() override
    {
        set_default_piece_values();
        load(&pos, START);
    }
    // Plays the legal move between two squares (the first one, for promotions).
    void play(int from, int to)
    {
        MoveList list;
        int n = makemovelist(&pos, list);
        for (int i = 0; i < n; i++)
            if (list[i].from == from && list[i].to == to) {
                domove(list[i], &pos);
                return;
            }
        FAIL() << "no move " << from << "-" << to;
    }
    uint64_t fresh_key()
    {
        Position copy = pos;
        sethash(&copy);
        return copy.hash_key;
    }
};

TEST_F(Diag, PieceValueListings)
{
    EXPECT_EQ(stdout_of([] { cmd_values(); }), VALUES);

    const int v[15] = {0, -9999999, -900, -500, -325, -300, -100, 0, 100, 300, 325, 500, 900, 9999999, 0};
    std::string value, testsort;
    for (int i = 0; i <= 13; i++)
        value += "\nvalue_piece[" + std::to_string(i) + ": " + std::to_string(v[i]) + "]\n";
    for (int i = 0; i <= 14; i++) testsort += "\nvalue_piece[" + std::to_string(v[i]) + "]";
    EXPECT_EQ(stdout_of([] { cmd_value(); }), value);
    EXPECT_EQ(stdout_of([] { cmd_testsort(); }), testsort + "\n");

    // the listings follow the table, not the defaults
    value_piece[9] = 310;
    value_piece[5] = -290;
    std::string changed = stdout_of([] { cmd_values(); });
    set_default_piece_values();
    EXPECT_NE(changed.find("\nwhite knight: 310\n"), std::string::npos) << changed;
    EXPECT_NE(changed.find("\nblack knight: 290\n"), std::string::npos) << changed;
}

TEST_F(Diag, PrincipalVariationRow)
{
    Move saved[9];
    for (int j = 0; j < 9; j++) saved[j] = pv[0][j];
    for (int j = 0; j < 64; j++) pv[0][j] = Move{};
    std::string empty;
    for (int j = 0; j < 9; j++) empty += "\n0-0";
    EXPECT_EQ(stdout_of([] { cmd_pv(); }), empty);

    pv[0][0] = Move{85, 65, 0, 0, 0};
    pv[0][1] = Move{35, 55, 0, 0, 0};
    pv[0][9] = Move{97, 76, 0, 0, 0};  // the tenth entry is not listed
    EXPECT_EQ(stdout_of([] { cmd_pv(); }), "\n85-65\n35-55" + empty.substr(0, 7 * 4));
    for (int j = 0; j < 64; j++) pv[0][j] = Move{};
    for (int j = 0; j < 9; j++) pv[0][j] = saved[j];
}

TEST_F(Diag, StartPositionRecordAndStack)
{
    EXPECT_EQ(stdout_of([&] { cmd_info(&pos); }), start_info(pos.hash_key));
    const std::string key = key_text(pos.hash_key);
    EXPECT_EQ(stdout_of([&] { cmd_stack(&pos); }), "\ncurrent key: " + key + "\n\n[0 i.p.], hashkey: " + key + "\n");
    EXPECT_EQ(stdout_of([&] { cmd_se(&pos); }), "\nsee(e4): 1\n");
}

TEST_F(Diag, StackAfterMoves)
{
    uint64_t k0 = pos.hash_key;
    play(85, 65);
    uint64_t k1 = fresh_key();
    play(35, 55);
    uint64_t k2 = fresh_key();
    EXPECT_EQ(stdout_of([&] { cmd_stack(&pos); }),
              "\ncurrent key: " + key_text(k2) + "\n" + "\n[0 i.p.], hashkey: " + key_text(k0) +
                  "\n[1 e2e4], hashkey: " + key_text(k1) + "\n[2 e7e5], hashkey: " + key_text(k2) + "\n");
}

TEST_F(Diag, PieceListsAfterACapture)
{
    std::string piece = "\nwhite pieces: ";
    const int white_sq[16] = {0, 81, 82, 83, 84, 85, 86, 87, 88, 91, 92, 93, 94, 96, 97, 98};
    const int white_pc[16] = {7, 1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 3, 5, 3, 2, 4};
    char line[64];
    for (int s = 0; s < 16; s++) {
        snprintf(line, sizeof line, "\npiece_nr[%2d]-piece[%2d]- field[%2d]", s, white_pc[s], white_sq[s]);
        piece += line;
    }
    piece += "\nblack pieces: ";
    for (int s = 16; s <= 30; s++) {
        int sq = s < 24 ? 31 + (s - 16) : white_sq[s - 15] - 70;
        int pc = s < 24 ? -1 : -white_pc[s - 15];
        snprintf(line, sizeof line, "\npiece_nr[%2d]-piece[%2d]- field[%2d]", s, pc, sq);
        piece += line;
    }
    EXPECT_EQ(stdout_of([&] { cmd_piece(&pos); }), piece);
    EXPECT_EQ(stdout_of([&] { cmd_showPiece(&pos); }),
              "\n81-82-83-84-85-86-87-88-91-92-93-94-96-97-98-31-32-33-34-35-36-37-38-21-22-23-24-26-27-28-"
              "\n1-1-1-1-1-1-1-1-4-2-3-5-3-2-4--1--1--1--1--1--1--1--1--4--2--3--5--3--2--4-\n");

    // e4, d5, exd5: white's e-pawn (slot 5) stands on d5, black's d-pawn (slot 19) is gone
    play(85, 65);
    play(34, 54);
    play(65, 54);
    std::string info = stdout_of([&] { cmd_info(&pos); });
    EXPECT_NE(info.find("\nply: 3\nfifty: 0\ncolor: -1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("w-p: 8, b-p: 7\n"), std::string::npos) << info;
    EXPECT_NE(info.find("\n-81--82--83--84--54--86-"), std::string::npos) << info;
    EXPECT_NE(info.find("\n-31--32--33-- 0--35-"), std::string::npos) << info;
    EXPECT_NE(info.find("\n 7   16 17 18  0 20 21 22 23"
                        "\n 6    0  0  0  0  0  0  0  0"
                        "\n 5    0  0  0  5  0  0  0  0"
                        "\n 4    0  0  0  0  0  0  0  0"
                        "\n 3    0  0  0  0  0  0  0  0"
                        "\n 2    1  2  3  4  0  6  7  8"),
              std::string::npos)
        << info;
    std::string shown = stdout_of([&] { cmd_showPiece(&pos); });
    EXPECT_EQ(shown.substr(0, 19), "\n81-82-83-84-54-86-");
    EXPECT_NE(shown.find("-33-0-35-"), std::string::npos) << shown;
    EXPECT_NE(shown.find("--1-7--1-"), std::string::npos) << shown;  // the empty slot points at the border
    std::string stack = stdout_of([&] { cmd_stack(&pos); });
    EXPECT_NE(stack.find("\n[3 e4d5], hashkey: " + key_text(fresh_key()) + "\n"), std::string::npos) << stack;
}

TEST_F(Diag, HashKeySample)
{
    std::string expected;
    for (int kind = 1; kind <= 5; kind++)
        for (int side = 0; side <= 1; side++) {
            if (!expected.empty()) expected += "\n";
            expected += "hashkey[" + std::to_string(side) + "][" + std::to_string(kind) +
                        "][21]: " + key_text(hashkeys[side][kind][21]);
        }
    expected += "\nhashkey_side: " + key_text(hash_side) + "\n";
    EXPECT_EQ(stdout_of([] { cmd_hash(); }), expected);
    EXPECT_EQ(expected.rfind("hashkey[0][1][21]: ", 0), 0u);
}

// The move listings: counts and headers here; the move text itself is the
// listing printer's.
TEST_F(Diag, MovesAndCaptures)
{
    std::string show = stdout_of([&] { cmd_show(&pos); });
    EXPECT_EQ(show.rfind("\n20 legal moves: \n", 0), 0u) << show;
    std::istringstream words(show.substr(18));
    int n = 0;
    for (std::string w; words >> w;) n++;
    EXPECT_EQ(n, 20) << show;
    EXPECT_NE(show.find(" Nf3 "), std::string::npos) << show;

    EXPECT_EQ(stdout_of([&] { cmd_cap(&pos); }), "\n0 pseudo legal moves: \n\n");

    load(&pos, "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    std::string cap = stdout_of([&] { cmd_cap(&pos); });
    EXPECT_EQ(cap, "\n1 pseudo legal moves: \ne4xd5 \n");
}

// The order the search would use, listed best first.
TEST_F(Diag, SortedMoves)
{
    std::string sorted = stdout_of([&] { cmd_sort(&pos); });
    const std::string head = "\nMoves sorted for Alpha-Beta\n20 legal moves\n";
    ASSERT_EQ(sorted.rfind(head, 0), 0u) << sorted;
    std::vector<std::string> lines;
    std::istringstream in(sorted.substr(head.size() + 1));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 20u) << sorted;
    EXPECT_EQ(lines[0], "e2e4 value:  28");
    EXPECT_EQ(lines[1], "d2d4 value:  26");
    int last = 1 << 20;
    for (const std::string &l : lines) {
        int v = atoi(l.substr(l.find("value:") + 6).c_str());
        EXPECT_LE(v, last) << l;
        last = v;
    }
    EXPECT_NE(sorted.find("\ng1f3 value:  16"), std::string::npos);
    EXPECT_NE(sorted.find("\na2a3 value:  -2"), std::string::npos);

    // outside the killer tables the depth is kept inside them; with no killers
    // stored the order is the same
    int saved = ply;
    ply = 1000;
    EXPECT_EQ(stdout_of([&] { cmd_sort(&pos); }), sorted);
    ply = -7;
    EXPECT_EQ(stdout_of([&] { cmd_sort(&pos); }), sorted);
    ply = saved;

    load(&pos, "4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    std::string promo = stdout_of([&] { cmd_sort(&pos); });
    EXPECT_EQ(promo.rfind("\nMoves sorted for Alpha-Beta\n9 legal moves\n\na7a8=Q value:", 0), 0u) << promo;
    EXPECT_NE(promo.find("\na7a8=N value:"), std::string::npos) << promo;
    EXPECT_NE(promo.find("\ne1d1 value:"), std::string::npos) << promo;
}

// The listings change nothing: the record is byte for byte the same after all.
TEST_F(Diag, ListingsLeaveThePositionAlone)
{
    play(85, 65);
    Position before = pos;
    stdout_of([&] {
        cmd_show(&pos);
        cmd_cap(&pos);
        cmd_sort(&pos);
        cmd_se(&pos);
        cmd_info(&pos);
        cmd_stack(&pos);
        cmd_piece(&pos);
        cmd_showPiece(&pos);
    });
    EXPECT_EQ(memcmp(&before, &pos, sizeof pos), 0);
}

// Through the program: the console position at start.
TEST(DiagConsole, StartPositionListings)
{
    TempDir dir;
    std::string out = run_vemo("info\nvalues\ncap\nquit\n", dir.path);
    engine_setup();
    Position p;
    load(&p, START);
    std::string expected = "\nvemo: " + start_info(p.hash_key) + "\nvemo: " + VALUES +
                           "\nvemo: \n0 pseudo legal moves: \n\n" + "\nvemo: ";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
}

// After a move and the engine's reply the stack lists both, each with the key
// after it; the last key is the position's own.
TEST(DiagConsole, StackAfterAMoveAndTheReply)
{
    engine_setup();
    Position p;
    load(&p, START);
    uint64_t k0 = p.hash_key;
    MoveList list;
    int n = makemovelist(&p, list);
    for (int i = 0; i < n; i++)
        if (list[i].from == 85 && list[i].to == 65) domove(list[i], &p);
    sethash(&p);
    uint64_t k1 = p.hash_key;

    TempDir dir;
    EngineProcess e(dir.path);
    ASSERT_NE(e.read_until("\nvemo: "), "");
    e.send("sd 2");
    ASSERT_NE(e.read_until("\nvemo: "), "");
    e.send("e2e4");
    ASSERT_NE(e.read_until("\nvemo: ", 60000), "");
    e.send("stack");
    std::string out = e.read_until("\nvemo: ");
    e.send("quit");
    const std::string head = "\ncurrent key: ";
    ASSERT_EQ(out.rfind(head, 0), 0u) << out;
    std::string current = out.substr(head.size(), out.find('\n', head.size()) - head.size());
    const std::string entries = "\n\n[0 i.p.], hashkey: " + key_text(k0) + "\n[1 e2e4], hashkey: " + key_text(k1) +
                                "\n[2 ";
    EXPECT_EQ(out.find(entries), head.size() + current.size()) << out;
    size_t last = out.find("], hashkey: ", out.find("\n[2 "));
    EXPECT_EQ(out.substr(last), "], hashkey: " + current + "\n\nvemo: ") << out;
    EXPECT_EQ(out.find("\n[3 "), std::string::npos) << out;
}

}  // namespace
