// fuzz/fuzz_pgn.cpp: arbitrary bytes as a PGN file. The reader refuses a game
// or reads it whole, every table within its bounds; a game it reads is played
// again from its start to the same position, and what the writer gives back
// reads as the same games: tags, moves, comments and result.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "fuzz_support.h"
#include "pgn/pgn.h"

static PgnGame game, again;
// read_board receives the position the reader ends on, replay the one reached by playing the moves
// again.
static Position read_board, replay;

// Compares a game as first read (a) with the same game written out and read back (b), and aborts
// at the first difference. Game numbers are not compared, since the second reader counts from its
// own start.
static void expect_same(const PgnGame *a, const PgnGame *b)
{
    if (b->refused) fuzz_fail("written game", b->message, a->number);
    // The counts are compared before the loops, so an index taken from a is also within what b
    // holds.
    if (a->tag_count != b->tag_count) fuzz_fail("written game", "tag count differs", b->tag_count);
    for (int i = 0; i < a->tag_count; i++)
        if (strcmp(a->tags[i].name, b->tags[i].name) || strcmp(a->tags[i].value, b->tags[i].value))
            fuzz_fail("written game", "a tag differs", i);
    if (a->plies != b->plies) fuzz_fail("written game", "ply count differs", b->plies);
    // Moves are numbered from 1, while comments start at 0, the place before the first move.
    for (int k = 1; k <= a->plies; k++)
        if (!move_equal(a->moves[k], b->moves[k]) || strcmp(a->san[k], b->san[k]))
            fuzz_fail("written game", "a move differs", k);
    for (int k = 0; k <= a->plies; k++) {
        // A negative comment_at means no comment and is compared as an empty text, so a missing
        // comment and an empty one count as equal.
        const char *x = a->comment_at[k] < 0 ? "" : a->comments + a->comment_at[k];
        const char *y = b->comment_at[k] < 0 ? "" : b->comments + b->comment_at[k];
        if (strcmp(x, y)) fuzz_fail("written game", "a comment differs", k);
    }
    const char *result = a->result[0] ? a->result : "";
    // Checked only when the first reading found a result; without one, whatever the written game
    // carries is accepted.
    if (result[0] && strcmp(result, b->result)) fuzz_fail("written game", "the result differs", 0);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz_initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536) return 0;
    static Position console;
    fuzz_start_engine(&console, 0);
    fuzz_close_log();
    PgnReader r;
    // The reader gets the length with the bytes, as fuzz data has no terminating zero.
    pgn_reader_start(&r, (const char *)data, size);
    int games = 0;
    while (pgn_read_game(&r, &game, &read_board)) {
        games++;
        // Refused games count too: with the second of three refused, the third must still be
        // number 3.
        if (game.number != games) fuzz_fail("pgn_read_game", "games out of count", game.number);
        // Standing exactly at size is the normal end of the text; only beyond it is an overrun.
        if (r.at > size) fuzz_fail("pgn_read_game", "read past the text", (int)(r.at - size));
        if (game.comments_used > PGN_COMMENTS_SIZE) fuzz_fail("pgn_read_game", "comment pool overrun", 0);
        if (game.refused) {
            if (!game.message[0]) fuzz_fail("pgn_read_game", "refused without a reason", game.number);
            // A refused game is neither replayed nor written, but the reader must still go on to
            // the next one.
            continue;
        }
        // Has to come before the replay, which indexes the moves by this count.
        if (game.plies < 0 || game.plies > PGN_PLIES_MAX) fuzz_fail("pgn_read_game", "ply count out of range", 0);
        fuzz_check_position(&read_board, "the game's last position");
        // the moves again from the start reach the same position
        if (!pgn_start_position(&game, &replay)) fuzz_fail("pgn_start_position", "a read game's start refused", 0);
        for (int k = 1; k <= game.plies; k++) domove(game.moves[k], &replay);
        if (replay.hash_key != read_board.hash_key ||
            memcmp(replay.squares, read_board.squares, sizeof read_board.squares))
            fuzz_fail("replay", "the moves reach another position", game.number);

        char *text = NULL;
        size_t len = 0;
        // The stream allocates the buffer itself; text and len are dependable only after a flush
        // or close, hence the fclose before the second reading. The buffer is then ours to free.
        FILE *f = open_memstream(&text, &len);
        if (!f) abort();
        PgnWriting w = {NULL, NULL, NULL, 0, 0};
        if (!pgn_write_game(f, &game, &w)) fuzz_fail("pgn_write_game", "write error", 0);
        fclose(f);
        PgnReader back;
        pgn_reader_start(&back, text, len);
        // replay serves as the board here and loses its old content, which has already been
        // compared.
        if (!pgn_read_game(&back, &again, &replay)) fuzz_fail("written game", "reads as no game", game.number);
        expect_same(&game, &again);
        free(text);
    }
    fuzz_finish_input();
    return 0;
}
