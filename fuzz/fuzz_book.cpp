// fuzz/fuzz_book.cpp: any bytes as a Polyglot book file. The check either
// refuses it with a reason or the book opens; then every answer for the start
// position and the positions its answers lead to is a legal move with a
// weight above 0 and at most the sum, and the same seed gives the same game.
#include <stdio.h>
#include <string.h>
#include "book/book.h"
#include "fuzz_support.h"
#include "io/io.h"

enum { BOOK_PLIES = 12 };

static Position pos;

// The book's game from the start: its moves' codes, as many as it answers.
static int book_game(unsigned *codes)
{
    book_seed(12345);
    memset(&pos, 0, sizeof pos);
    init(&pos);
    fenread(&pos, start_fen);
    int n = 0;
    while (n < BOOK_PLIES) {
        Move m;
        int weight = 0, total = 0;
        if (!book_choose(&pos, &m, &weight, &total)) break;
        if (weight <= 0 || weight > total) fuzz_fail("book_choose", "weight out of the sum", weight);
        Move list[256];
        const int legal = makemovelist(&pos, list);
        int found = 0;
        for (int i = 0; i < legal; i++)
            if (list[i].from == m.from && list[i].to == m.to && list[i].kind == m.kind) found = 1;
        if (!found) fuzz_fail("book_choose", "a move that is not legal", n);
        codes[n++] = book_move_code(m);
        domove(m, &pos);
        fuzz_check_position(&pos, "book move");
    }
    return n;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz_initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * BOOK_ENTRY_BYTES * 16) return 0;  // a few thousand entries say all a larger one would
    fuzz_start_engine(&pos, 0);
    fuzz_write_file("book.bin", data, size);
    const char *why = book_open("book.bin");
    if (why != NULL) {
        if (!why[0]) fuzz_fail("book_open", "refused without a reason", 0);
        if (book_entry_count() != 0) fuzz_fail("book_open", "a refused book left entries", 0);
    } else {
        if (book_entry_count() != (long)(size / BOOK_ENTRY_BYTES)) fuzz_fail("book_open", "entry count", 0);
        unsigned first[BOOK_PLIES], second[BOOK_PLIES];
        const int a = book_game(first), b = book_game(second);
        if (a != b || memcmp(first, second, sizeof first[0] * (size_t)a) != 0)
            fuzz_fail("book_choose", "the same seed gave another game", a);
    }
    reset_book_globals();
    fuzz_finish_input();
    return 0;
}
