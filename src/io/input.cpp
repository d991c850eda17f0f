// io/input.cpp: the one buffer in front of standard input. The command loops
// read their lines from it and the search's poll takes lines from it without
// blocking; whatever the poll read beyond its line stays here, in order, so no
// command sent during a search is lost or overtaken.
#include <errno.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>
#include "io/io.h"

enum { INPUT_BUFFER = 1 << 18 };

static char ibuf[INPUT_BUFFER];
static int ibeg, iend;  // buffered bytes are ibuf[ibeg .. iend)
static int at_eof;

// Fuzzing and tests can feed the buffer from memory instead of file descriptor 0.
static const char *mem_src;
static size_t mem_left;
static int mem_mode;

static int fd0_readable()
{
    if (mem_mode) return mem_left > 0 || !at_eof;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(0, &set);
    struct timeval zero = {0, 0};
    return select(1, &set, NULL, NULL, &zero) > 0;
}

// One read() into the free end of the buffer; marks the end of input.
static void fill()
{
    if (ibeg > 0) {
        memmove(ibuf, ibuf + ibeg, iend - ibeg);
        iend -= ibeg;
        ibeg = 0;
    }
    if (iend == INPUT_BUFFER) return;
    if (mem_mode) {
        size_t n = mem_left < (size_t)(INPUT_BUFFER - iend) ? mem_left : (size_t)(INPUT_BUFFER - iend);
        if (n == 0) { at_eof = 1; return; }
        memcpy(ibuf + iend, mem_src, n);
        mem_src += n;
        mem_left -= n;
        iend += (int)n;
        return;
    }
    for (;;) {
        ssize_t r = read(0, ibuf + iend, INPUT_BUFFER - iend);
        if (r > 0) { iend += (int)r; return; }
        if (r < 0 && errno == EINTR) continue;
        at_eof = 1;  // end of input, or an error that would repeat
        return;
    }
}

// Takes the next line (or a piece of at most cap - 1 characters) when one is
// complete in the buffer; returns its length, 0 when none is complete yet.
static int take_line(char *buf, int cap)
{
    int avail = iend - ibeg;
    if (avail == 0 || cap < 2) return 0;
    const char *nl = (const char *)memchr(ibuf + ibeg, '\n', avail);
    int len;
    if (nl) len = (int)(nl - (ibuf + ibeg)) + 1;
    else if (at_eof || avail == INPUT_BUFFER) len = avail;  // the last line, or one longer than the buffer
    else len = 0;
    if (len > cap - 1) len = cap - 1;
    else if (len == 0 && avail >= cap - 1) len = cap - 1;
    if (len == 0) return 0;
    memcpy(buf, ibuf + ibeg, len);
    buf[len] = 0;
    ibeg += len;
    return len;
}

int input_read_line(char *buf, int cap)
{
    for (;;) {
        int len = take_line(buf, cap);
        if (len > 0) return len;
        if (at_eof) {
            if (cap > 0) buf[0] = 0;
            return -1;
        }
        fill();
    }
}

int input_poll_line(char *buf, int cap)
{
    int len = take_line(buf, cap);
    if (len > 0) return len;
    if (!at_eof && fd0_readable()) {
        fill();
        len = take_line(buf, cap);
        if (len > 0) return len;
    }
    if (at_eof && ibeg == iend) {
        if (cap > 0) buf[0] = 0;
        return -1;
    }
    return 0;
}

int input_has_data()
{
    if (iend > ibeg) return 1;
    return fd0_readable();
}

void input_reset_for_tests()
{
    ibeg = iend = 0;
    at_eof = 0;
    mem_mode = 0;
}

void input_from_memory(const char *data, size_t len)
{
    input_reset_for_tests();
    mem_mode = 1;
    mem_src = data;
    mem_left = len;
}
