// io/input.cpp: the one buffer in front of standard input. The command loops
// read their lines from it and the search's poll looks at lines in it without
// blocking. A polled line stays here unless the poll drops it (a command the
// search obeys itself), so every other command sent during a search reaches
// the command loop afterwards, in order.
#include <errno.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>
#include "io/io.h"

enum { INPUT_BUFFER = 1 << 18 };

static char ibuf[INPUT_BUFFER];
static int ibeg, iend;                  // buffered bytes are ibuf[ibeg .. iend)
static int ipoll;                       // ibuf[ibeg .. ipoll) has been looked at by the poll and kept
static int polled_at = -1, polled_len;  // the line the last poll returned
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
        ipoll -= ibeg;
        if (polled_at >= 0) polled_at -= ibeg;
        ibeg = 0;
    }
    if (iend == INPUT_BUFFER) return;
    if (mem_mode) {
        size_t n = mem_left < (size_t)(INPUT_BUFFER - iend) ? mem_left : (size_t)(INPUT_BUFFER - iend);
        if (n == 0) {
            at_eof = 1;
            return;
        }
        memcpy(ibuf + iend, mem_src, n);
        mem_src += n;
        mem_left -= n;
        iend += (int)n;
        return;
    }
    for (;;) {
        ssize_t r = read(0, ibuf + iend, INPUT_BUFFER - iend);
        if (r > 0) {
            iend += (int)r;
            return;
        }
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
    if (ipoll < ibeg) ipoll = ibeg;
    polled_at = -1;
    return len;
}

// The next line at or after ipoll that no poll has looked at: its start and
// length (the newline included), 0 when none is complete yet.
static int next_unpolled(int *start)
{
    int avail = iend - ipoll;
    *start = ipoll;
    if (avail == 0) return 0;
    const char *nl = (const char *)memchr(ibuf + ipoll, '\n', avail);
    if (nl) return (int)(nl - (ibuf + ipoll)) + 1;
    if (at_eof || iend - ibeg == INPUT_BUFFER) return avail;  // the last line, or a buffer full of one line
    return 0;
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
    int start, len = next_unpolled(&start);
    if (len == 0 && !at_eof && fd0_readable()) {
        fill();
        len = next_unpolled(&start);
    }
    if (len == 0) {
        if (cap > 0) buf[0] = 0;
        return at_eof && ipoll == iend ? -1 : 0;
    }
    int copy = len < cap - 1 ? len : cap - 1;
    if (copy < 0) copy = 0;
    memcpy(buf, ibuf + start, copy);
    if (cap > 0) buf[copy] = 0;
    ipoll = start + len;
    polled_at = start;
    polled_len = len;
    return copy;
}

void input_drop_polled()
{
    if (polled_at < 0) return;
    int end = polled_at + polled_len;
    memmove(ibuf + polled_at, ibuf + end, iend - end);
    iend -= polled_len;
    ipoll -= polled_len;
    polled_at = -1;
}

void input_wait()
{
    int start;
    if (at_eof || mem_mode || next_unpolled(&start) > 0) return;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(0, &set);
    // an input that cannot be waited on (closed) is as good as ended: no busy wait
    if (select(1, &set, NULL, NULL, NULL) < 0 && errno != EINTR) at_eof = 1;
}

int input_has_data()
{
    if (iend > ipoll) return 1;
    return fd0_readable();
}

void input_reset_for_tests()
{
    ibeg = iend = ipoll = 0;
    polled_at = -1;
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
