// pgn/pgn.h: games in Portable Game Notation: the reader, which takes a text
// game by game (tags, the main line's moves checked against the rules, the
// main line's comments) and is safe on any bytes, and the writer, which
// gives a game back with what an annotator adds to its moves.
#pragma once
#include <stddef.h>
#include <stdio.h>
#include "io/io.h"

// ---- the game record ------------------------------------------------------------
// Every table of a game has a fixed size; text that does not fit refuses the
// game with a message rather than writing past a table.
enum {
    PGN_TAGS_MAX = 64,               // tags a game may have
    PGN_TAG_NAME = 48,               // a tag name's characters, its terminator included
    PGN_TAG_VALUE = 512,             // a tag value's characters, its terminator included
    PGN_PLIES_MAX = GAME_PLY_LIMIT,  // the main line's half-moves: the undo stack keeps room for a search
    PGN_COMMENTS_SIZE = 1 << 18,     // the main line's comments, all together; the rest are dropped
    PGN_MESSAGE = 240,               // the reason a game is refused
    PGN_RESULT = 8                   // "1/2-1/2" and its terminator
};

struct PgnTag {
    char name[PGN_TAG_NAME];
    char value[PGN_TAG_VALUE];  // unescaped
};

// A game as read. Ply k is the k-th half-move of the main line (1-based);
// position k is the one after it (0: the start).
struct PgnGame {
    int number;  // 1 for the first game of the text
    int line;    // the text's line where the game starts
    int tag_count;
    PgnTag tags[PGN_TAGS_MAX];
    int chess960;                   // the Variant tag names Chess960
    char start_fen[PGN_TAG_VALUE];  // the FEN tag, "" for the standard start
    int start_move_number;          // the full-move number of ply 1
    int start_color;                // the side that plays ply 1: 1 white, -1 black
    int plies;
    Move moves[PGN_PLIES_MAX + 1];          // moves[k]: ply k (entry 0 unused)
    char san[PGN_PLIES_MAX + 1][SAN_TEXT];  // ply k as this engine writes it
    // comment_at[k]: offset in comments of the comment after ply k (k = 0:
    // before the first move), -1 for none; several are joined by a blank.
    // Blank runs are one blank, and '}' is ')' so that a brace comment holds it.
    int comment_at[PGN_PLIES_MAX + 1];
    char comments[PGN_COMMENTS_SIZE];
    int comments_used;
    char result[PGN_RESULT];  // the movetext's result: "1-0", "0-1", "1/2-1/2", "*"; "" when it had none
    int refused;              // 1: the game cannot be taken as it is (message says why)
    char message[PGN_MESSAGE];
};

// ---- reader.cpp -------------------------------------------------------------------
// Where the reader stands in a text: the next byte, its line, the games read.
struct PgnReader {
    const char *text;
    size_t len, at;
    int line;
    int games;
};
void pgn_reader_start(PgnReader *r, const char *text, size_t len);
// Reads the next game of the text into g, playing its moves on p from its
// start position, and moves the reader past it. Returns 0 when the rest of
// the text holds no game. A game the rules or the tables refuse
// comes back with refused set and a message naming the move or the tag (with
// its line); reading goes on after it with the next game. Sets UCI_Chess960
// (and the castling squares) as the game's Variant says: callers keep their own.
int pgn_read_game(PgnReader *r, PgnGame *g, Position *p);
const char *pgn_tag(const PgnGame *g, const char *name);  // the first tag of that name, or NULL
// Sets p up at the game's start position (UCI_Chess960 as the game's); 0 when
// its FEN cannot be a position (it was read, so this does not happen).
int pgn_start_position(const PgnGame *g, Position *p);
// "14." or "14..." for ply k of g into out (at least 16 bytes).
char *pgn_move_number(const PgnGame *g, int k, char *out);

// ---- writer.cpp ---------------------------------------------------------------------
// What an annotator adds to ply k (notes[k], k = 1 .. plies; notes[0] unused).
enum { PGN_NOTE_COMMENT = 160, PGN_NOTE_VARIATION = 240 };
struct PgnNote {
    int nag;                             // 0 for none, else the $ number (2 ?, 4 ??, 6 ?!)
    char comment[PGN_NOTE_COMMENT];      // written first in the move's comment; "" for none
    char variation[PGN_NOTE_VARIATION];  // SAN with move numbers, written in parentheses; "" for none
};
struct PgnWriting {
    const PgnNote *notes;      // NULL: the moves alone
    const char *head_comment;  // before the first move, NULL for none
    const PgnTag *extra_tags;  // added after the game's own, unless it has a tag of that name
    int extra_count;
    int drop_evals;  // 1: "[%eval ...]" is taken out of the game's own comments
};
// The game's tags in their order, the added tags, the head comment, each
// move with its note and the game's own comment after it, and the result
// (the movetext's, else the Result tag's, else "*"). Lines stay within 79
// characters where no word is longer. Returns 0 when the file reports an error.
int pgn_write_game(FILE *f, const PgnGame *g, const PgnWriting *w);
