// fuzz/fuzz_fen.cpp: FEN text as "setboard" and "position fen" receive it. The
// check either refuses it or the position loads, in both castling modes, and
// then generation, make and unmake of every move and a shallow search all keep
// the record whole, and the counters agree with the generator.
#include <stdio.h>
#include <string.h>
#include "eval/eval.h"
#include "fuzz_support.h"
#include "io/io.h"
#include "search/search.h"

static Position pos;

// Everything a move and its undo must give back (slot 0 of the piece list and
// the count of code 0 are scratch).
static void expect_same(const Position *a, const Position *b, const char *where)
{
    if (memcmp(a->squares, b->squares, sizeof a->squares)) fuzz_fail(where, "squares changed", 0);
    if (memcmp(a->slot, b->slot, sizeof a->slot)) fuzz_fail(where, "slots changed", 0);
    if (memcmp(a->piece_list + 1, b->piece_list + 1, sizeof a->piece_list - sizeof a->piece_list[0]))
        fuzz_fail(where, "piece list changed", 0);
    for (int i = 0; i < 11; i++)
        if (i != 5 && a->piece_count[i] != b->piece_count[i]) fuzz_fail(where, "piece count changed", i - 5);
    if (a->wking != b->wking || a->bking != b->bking) fuzz_fail(where, "king square changed", 0);
    if (a->ep_field != b->ep_field) fuzz_fail(where, "ep_field changed", a->ep_field);
    if (a->color != b->color) fuzz_fail(where, "color changed", 0);
    if (a->moved_K != b->moved_K || a->moved_k != b->moved_k || a->moved_RL != b->moved_RL ||
        a->moved_RR != b->moved_RR || a->moved_rL != b->moved_rL || a->moved_rR != b->moved_rR)
        fuzz_fail(where, "castling flags changed", 0);
    if (a->hash_key != b->hash_key) fuzz_fail(where, "hash changed", 0);
    if (a->material != b->material) fuzz_fail(where, "material changed", a->material - b->material);
    if (a->halfmove_nr != b->halfmove_nr || a->stack_ply != b->stack_ply || a->fifty != b->fifty)
        fuzz_fail(where, "counters changed", 0);
}

// The side that just moved must not have left its own king attacked.
static void expect_mover_safe(Position *p, const char *where)
{
    int attacked = p->color == 1 ? attack_b(p, p->bking) : attack_w(p, p->wking);
    if (attacked) fuzz_fail(where, "a legal move leaves its own king attacked", p->stack_ply);
}

static void exercise(Position *p)
{
    static MoveList list, replies, caps;
    static Position before, after_move;
    p->material = material_recount(p);
    before = *p;

    int n = makemovelist(p, list);
    expect_same(p, &before, "makemovelist");
    int counted = count_legal_moves(p);
    if (counted != n) fuzz_fail("count_legal_moves", "differs from makemovelist", counted - n);
    expect_same(p, &before, "count_legal_moves");
    int moves_counted = -1;
    const int replies_counted = count_two_plies(p, &moves_counted);
    expect_same(p, &before, "count_two_plies");
    if (moves_counted != n) fuzz_fail("count_two_plies", "moves differ from makemovelist", moves_counted - n);
    int replies_listed = 0;

    int nc = makepseudocaptures(p, caps);
    expect_same(p, &before, "makepseudocaptures");
    for (int i = 0; i < nc; i++) {
        domove(caps[i], p);  // may leave the own king attacked; the quiescence search undoes those
        fuzz_check_position(p, "domove of a capture");
        undomove(p);
        expect_same(p, &before, "undomove of a capture");
    }

    for (int i = 0; i < n; i++) {
        domove(list[i], p);
        fuzz_check_position(p, "domove");
        expect_mover_safe(p, "domove");
        after_move = *p;
        int m = makemovelist(p, replies);
        replies_listed += m;
        int c = count_legal_moves(p);
        if (c != m) fuzz_fail("count_legal_moves after a move", "differs from makemovelist", c - m);
        for (int j = 0; j < m; j++) {
            domove(replies[j], p);
            fuzz_check_position(p, "domove of a reply");
            expect_mover_safe(p, "domove of a reply");
            undomove(p);
            expect_same(p, &after_move, "undomove of a reply");
        }
        undomove(p);
        expect_same(p, &before, "undomove");
    }
    if (replies_counted != replies_listed)
        fuzz_fail("count_two_plies", "differs from the replies' lists", replies_counted - replies_listed);

    // a depth-2 search with quiescence, set up as the front ends do
    state(p);
    before = *p;
    memset(p->null_cut, 0, sizeof p->null_cut);
    clear_killers();
    inc_totalmoves = inc_qnodes = 0;
    exit_search = 0;
    checknodes = 256;
    update_output = 1 << 30;
    QS_SEARCH = 1;
    start_clock(99999999);
    for (int d = 1; d <= 2 && exit_search == 0 && n > 0; d++) {
        ply = 0;
        search_depth = d;
        root(p, -9999999, 9999999, d);
        if (ply != 0) fuzz_fail("root", "ply not back at 0", ply);
        expect_same(p, &before, "root");
    }
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz_initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 400) return 0;
    char text[401];
    memcpy(text, data, size);
    text[size] = 0;

    static Position console;
    fuzz_start_engine(&console, 0);
    fuzz_close_log();
    CONSOLE = 0;  // no progress lines from the search
    for (int mode = 0; mode <= 1; mode++) {
        UCI_Chess960 = mode;
        int saved_rooks[4], saved_kings[2];
        memcpy(saved_rooks, rooks, sizeof rooks);
        memcpy(saved_kings, kings, sizeof kings);
        const char *reason = fen_refusal(text);
        if (memcmp(saved_rooks, rooks, sizeof rooks) || memcmp(saved_kings, kings, sizeof kings))
            fuzz_fail("fen_refusal", "changed the castling geometry", mode);
        if (reason && !reason[0]) fuzz_fail("fen_refusal", "refused without a reason", mode);

        init(&pos);
        fenread(&pos, text);  // lenient: must stay inside its tables whatever it is given
        if (reason) continue;
        fuzz_check_position(&pos, "fenread");

        // what fenwrite gives back reads as the same placement, side and en-passant square
        char written[200];
        memset(written, 'x', sizeof written);
        fenwrite(&pos, written);
        size_t len = strnlen(written, sizeof written);
        if (len > 90) fuzz_fail("fenwrite", "text longer than 90 characters", (int)len);
        static Position again;
        init(&again);
        int r[4], k[2];
        memcpy(r, rooks, sizeof r);
        memcpy(k, kings, sizeof k);
        fenread(&again, written);
        memcpy(rooks, r, sizeof r);
        memcpy(kings, k, sizeof k);
        if (memcmp(again.squares, pos.squares, sizeof pos.squares) || again.color != pos.color ||
            again.ep_field != pos.ep_field)
            fuzz_fail("fenwrite", "does not read back as the same position", mode);

        exercise(&pos);
        fuzz_check_position(&pos, "after the search");
    }
    fuzz_finish_input();
    return 0;
}
