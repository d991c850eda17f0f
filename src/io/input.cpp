// io/input.cpp: the one buffer in front of standard input. The command loops
// read their lines from it and the search's poll looks at lines in it without
// blocking. A polled line stays here unless the poll drops it (a command the
// search obeys itself), so every other command sent during a search reaches
// the command loop afterwards, in order. The buffer grows with what the host
// sends while a search runs, so that a line the search must obey is always
// read, however much arrives before it.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>
#include "io/io.h"

// The first size, and the most one read() takes: the longest kept line and one
// read always fit after a growth.
enum { INPUT_START = 1 << 18, READ_CHUNK = 1 << 16 };

static char *ibuf;
static int icap;
static int ibeg, iend;                  // buffered bytes are ibuf[ibeg .. iend)
static int ipoll;                       // ibuf[ibeg .. ipoll) has been looked at by the poll and kept
static int polled_at = -1, polled_len;  // the line the last poll returned
static int tail;                        // where the line still without its newline starts
static int dropping;  // the line at tail is too long: its bytes are thrown away up to its newline
static int at_eof;
static int silent;  // input_silent: no line comes and the input never ends

// Fuzzing and tests can feed the buffer from memory instead of file descriptor 0.
static const char *mem_src;
static size_t mem_left;
static int mem_mode;
static int mem_open;  // after the memory, the input stays open with nothing in it

// A line too long for any command is cut down to this one byte (and its
// newline) as it arrives; the readers report it instead of returning it.
static const char DROPPED_MARK = 0;

static int fd0_readable()
{
    if (silent) return 0;
    if (mem_mode) return mem_left > 0 || (!at_eof && !mem_open);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(0, &set);
    struct timeval zero = {0, 0};
    return select(1, &set, NULL, NULL, &zero) > 0;
}

// Room for one more read at the end: the bytes read and dropped go first,
// then the buffer doubles.
static void make_room()
{
    if (ibeg > 0) {
        memmove(ibuf, ibuf + ibeg, (size_t)(iend - ibeg));
        iend -= ibeg;
        ipoll -= ibeg;
        tail -= ibeg;
        if (polled_at >= 0) polled_at -= ibeg;
        ibeg = 0;
    }
    if (icap - iend >= READ_CHUNK) return;
    int cap = icap ? icap * 2 : INPUT_START;
    char *grown = (char *)realloc(ibuf, (size_t)cap);
    if (!grown) abort();  // out of memory: nothing sensible is left to do
    ibuf = grown;
    icap = cap;
}

// The newly read bytes ibuf[from .. iend): a line that grows beyond the
// longest kept is cut to its mark, and the rest of it is not kept.
static void take_in(int from)
{
    if (dropping) {
        const char *nl = (const char *)memchr(ibuf + from, '\n', (size_t)(iend - from));
        if (!nl) {
            iend = from;
            return;
        }
        int rest = iend - (int)(nl - ibuf);
        memmove(ibuf + from, nl, (size_t)rest);
        iend = from + rest;
        dropping = 0;
    }
    for (int i = iend - 1; i >= from; i--) {
        if (ibuf[i] == '\n') {
            tail = i + 1;
            break;
        }
    }
    if (iend - tail > INPUT_LINE_SIZE - 2) {
        ibuf[tail] = DROPPED_MARK;
        iend = tail + 1;
        dropping = 1;
    }
}

// One read() into the free end of the buffer; marks the end of input.
static void fill()
{
    if (silent) return;
    make_room();
    int want = icap - iend < READ_CHUNK ? icap - iend : READ_CHUNK;
    int from = iend;
    if (mem_mode) {
        size_t n = mem_left < (size_t)want ? mem_left : (size_t)want;
        if (n == 0) {
            if (mem_open) return;
            at_eof = 1;
            dropping = 0;  // the cut line is the last one
            return;
        }
        memcpy(ibuf + iend, mem_src, n);
        mem_src += n;
        mem_left -= n;
        iend += (int)n;
        take_in(from);
        return;
    }
    for (;;) {
        ssize_t r = read(0, ibuf + iend, (size_t)want);
        if (r > 0) {
            iend += (int)r;
            take_in(from);
            return;
        }
        if (r < 0 && errno == EINTR) continue;
        at_eof = 1;  // end of input, or an error that would repeat
        dropping = 0;
        return;
    }
}

// The length of the line at `start` (its newline included) when it is
// complete in the buffer, or is the last one; 0 otherwise.
static int line_at(int start)
{
    int avail = iend - start;
    if (avail <= 0) return 0;
    const char *nl = (const char *)memchr(ibuf + start, '\n', (size_t)avail);
    if (nl) return (int)(nl - (ibuf + start)) + 1;
    return at_eof ? avail : 0;
}

static int is_dropped(int start) { return ibuf[start] == DROPPED_MARK; }

// Takes the next line when one is complete in the buffer: its length, 0 when
// none is complete yet, INPUT_LINE_DROPPED for one longer than cap - 1.
static int take_line(char *buf, int cap)
{
    int len = line_at(ibeg);
    if (len == 0) return 0;
    int start = ibeg;
    ibeg += len;
    if (ipoll < ibeg) ipoll = ibeg;
    if (tail < ibeg) tail = ibeg;
    polled_at = -1;
    if (is_dropped(start) || len > cap - 1) return INPUT_LINE_DROPPED;
    memcpy(buf, ibuf + start, (size_t)len);
    buf[len] = 0;
    return len;
}

int input_read_line(char *buf, int cap)
{
    if (cap > 0) buf[0] = 0;
    for (;;) {
        int len = take_line(buf, cap);
        if (len != 0) return len;
        if (at_eof || silent || (mem_open && mem_left == 0)) return -1;
        fill();
    }
}

int input_poll_line(char *buf, int cap)
{
    // a few reads at most, so that a flood without a newline cannot hold the search here
    int len = line_at(ipoll);
    for (int reads = 0; len == 0 && reads < 4 && !at_eof && fd0_readable(); reads++) {
        fill();
        len = line_at(ipoll);
    }
    if (len == 0) {
        if (cap > 0) buf[0] = 0;
        return at_eof && ipoll == iend ? -1 : 0;
    }
    int start = ipoll;
    int copy = len < cap - 1 ? len : cap - 1;
    if (copy < 0) copy = 0;
    if (is_dropped(start)) copy = 0;  // no command: the poll sees an empty line
    memcpy(buf, ibuf + start, (size_t)copy);
    if (cap > 0) buf[copy] = 0;
    ipoll = start + len;
    polled_at = start;
    polled_len = len;
    return copy > 0 ? copy : 1;
}

void input_drop_polled()
{
    if (polled_at < 0) return;
    int end = polled_at + polled_len;
    memmove(ibuf + polled_at, ibuf + end, (size_t)(iend - end));
    iend -= polled_len;
    ipoll -= polled_len;
    tail -= polled_len;
    polled_at = -1;
}

void input_wait()
{
    if (at_eof || mem_mode || silent || line_at(ipoll) > 0) return;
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

int input_ended()
{
    if (!at_eof && fd0_readable()) fill();
    return at_eof && ibeg == iend;
}

void input_reset_for_tests()
{
    ibeg = iend = ipoll = tail = 0;
    polled_at = -1;
    dropping = at_eof = 0;
    mem_mode = mem_open = silent = 0;
}

void input_from_memory(const char *data, size_t len, int ends)
{
    input_reset_for_tests();
    mem_mode = 1;
    mem_open = !ends;
    mem_src = data;
    mem_left = len;
}

void input_silent()
{
    input_reset_for_tests();
    silent = 1;
}
