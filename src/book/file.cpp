// book/file.cpp: the open book file: checked once when opened, then searched
// on disk by key at each look-up.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include "book/book.h"

static FILE *book_fp = NULL;
static long book_count = 0;  // entries in the open book
static char book_why[160];   // the reason of the last refusal

void book_close()
{
    if (book_fp != NULL) fclose(book_fp);
    book_fp = NULL;
    book_count = 0;
}

long book_entry_count() { return book_count; }

static uint64_t big_endian(const unsigned char *b, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; i++) v = v << 8 | b[i];
    return v;
}

static BookEntry decode(const unsigned char *b)
{
    BookEntry e;
    e.key = big_endian(b, 8);
    e.move = (uint16_t)big_endian(b + 8, 2);
    e.weight = (uint16_t)big_endian(b + 10, 2);
    e.learn = (uint32_t)big_endian(b + 12, 4);
    return e;
}

static const char *refuse(FILE *f, const char *why)
{
    if (f != NULL) fclose(f);
    snprintf(book_why, sizeof book_why, "%s", why);
    return book_why;
}

// One pass over the whole file: a book out of order would make the search by
// key miss entries without a word.
static const char *check_order(FILE *f, long count)
{
    static unsigned char chunk[BOOK_ENTRY_BYTES * 256];
    uint64_t last = 0;
    for (long done = 0; done < count;) {
        long n = count - done < 256 ? count - done : 256;
        if (fread(chunk, BOOK_ENTRY_BYTES, (size_t)n, f) != (size_t)n) return "it cannot be read";
        for (long i = 0; i < n; i++) {
            uint64_t key = big_endian(chunk + i * BOOK_ENTRY_BYTES, 8);
            if (done + i > 0 && key < last) return "its entries are not sorted by key";
            last = key;
        }
        done += n;
    }
    return NULL;
}

const char *book_open(const char *path)
{
    book_close();
    // asked before opening: opening a pipe or a terminal could wait for ever
    struct stat st;
    if (stat(path, &st) != 0) {
        snprintf(book_why, sizeof book_why, "it cannot be opened (%s)", strerror(errno));
        return book_why;
    }
    if (!S_ISREG(st.st_mode)) return refuse(NULL, "it is not a file");
    FILE *f = fopen(path, "rb");
    if (f == NULL || fstat(fileno(f), &st) != 0) {
        snprintf(book_why, sizeof book_why, "it cannot be opened (%s)", strerror(errno));
        if (f != NULL) fclose(f);
        return book_why;
    }
    if (st.st_size == 0) return refuse(f, "it is empty");
    if (st.st_size % BOOK_ENTRY_BYTES != 0) return refuse(f, "its size is not a whole number of 16-byte entries");
    const long count = (long)(st.st_size / BOOK_ENTRY_BYTES);
    const char *why = check_order(f, count);
    if (why != NULL) return refuse(f, why);
    book_fp = f;
    book_count = count;
    return NULL;
}

// Entry i of the open book; 0 when it cannot be read (the file changed under us).
static int read_entry(long i, BookEntry *e)
{
    unsigned char b[BOOK_ENTRY_BYTES];
    if (fseek(book_fp, i * BOOK_ENTRY_BYTES, SEEK_SET) != 0) return 0;
    if (fread(b, 1, sizeof b, book_fp) != sizeof b) return 0;
    *e = decode(b);
    return 1;
}

int book_entries(uint64_t key, BookEntry *out, int cap) { return book_entries_after(key, 0, out, cap); }

int book_entries_after(uint64_t key, long skip, BookEntry *out, int cap)
{
    if (book_fp == NULL) return 0;
    // the first entry whose key is not below `key`
    long lo = 0, hi = book_count;
    while (lo < hi) {
        long mid = lo + (hi - lo) / 2;
        BookEntry e;
        if (!read_entry(mid, &e)) return 0;
        if (e.key < key) lo = mid + 1;
        else hi = mid;
    }
    int n = 0;
    BookEntry e;
    for (long i = lo + skip; i < book_count && n < cap && read_entry(i, &e) && e.key == key; i++) out[n++] = e;
    return n;
}
