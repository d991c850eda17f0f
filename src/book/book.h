// book/book.h: the opening book: Polyglot .bin files, the position key they
// are sorted by, the book's move codes and the weighted choice of a book move.
#pragma once
#include <stdint.h>
#include "movegen/movegen.h"

// ---- random.cpp: the key's numbers ----------------------------------------------
// The parts of the table: 768 piece-on-square numbers, then the four castling
// rights, the eight en-passant files and the side to move.
enum { BOOK_RANDOM_COUNT = 781, BOOK_CASTLE_OFFSET = 768, BOOK_EP_OFFSET = 772, BOOK_TURN_OFFSET = 780 };
extern const uint64_t book_random[BOOK_RANDOM_COUNT];

// ---- key.cpp ------------------------------------------------------------------------
// The Polyglot key of p: its pieces, castling rights (a right counts only with
// king and rook on their start squares), the en-passant file only when a pawn
// of the side to move stands beside the pawn that just made the double step,
// and white to move. Unrelated to hash_key.
uint64_t book_key(const Position *p);

// ---- file.cpp: the open book file ---------------------------------------------------
// One 16-byte entry of the file, read from its big-endian fields.
struct BookEntry {
    uint64_t key;
    uint16_t move;    // the move code (move.cpp)
    uint16_t weight;  // how often the move is to be chosen, relative to the others of its key
    uint32_t learn;   // not read
};
enum { BOOK_ENTRY_BYTES = 16 };
// Opens the book at path and checks it whole: a regular file, a multiple of
// 16 bytes long, not empty, keys in ascending order. Returns NULL when it is
// in use, else why not (and no book is in use). Any book open before is closed.
const char *book_open(const char *path);
void book_close();
long book_entry_count();  // entries of the open book; 0 with none open
// The entries of `key` in file order, at most cap of them; their count. Read
// from the file at each call: a book is not held in memory. 0 with none open.
int book_entries(uint64_t key, BookEntry *out, int cap);
// The same from the entry after the first `skip` of the key: a key may have
// more entries than one call's cap.
int book_entries_after(uint64_t key, long skip, BookEntry *out, int cap);
void reset_book_globals();  // the book closed and the generator at its seed

// ---- move.cpp: move codes --------------------------------------------------------
// A code: bits 0-5 the target square, 6-11 the origin (a1 = 0, h8 = 63), 12-14
// the promotion piece (1 knight .. 4 queen). Castling is the king taking its own rook.
// The code of a generated move of standard chess.
unsigned book_move_code(const Move &m);
// The legal move of p that `code` names into *out: 1, or 0 when none does.
int book_find_move(Position *p, unsigned code, Move *out);

// ---- choose.cpp: the choice ---------------------------------------------------------
// The generator of the choice starts from one fixed seed in every process, so
// a run repeats itself; book_seed sets another.
void book_seed(uint64_t seed);
// A book move for p from the open book: among the entries of p's key whose move
// is legal and whose weight is above 0, one drawn with probability weight / sum.
// Returns 1 with the move in *out, its weight in *weight and the sum in *total,
// or 0 when p is not in the book. Chess960 positions are never looked up: the
// key does not say which rook holds a right.
int book_choose(Position *p, Move *out, int *weight, int *total);
