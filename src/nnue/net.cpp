// nnue/net.cpp: the net file read and checked, the net built into the
// program, and the choice between a net and the tapered evaluation that the
// option EvalFile makes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include "nnue/nnue.h"

// Holds the one net in use and the flag that says whether it or the tapered evaluation is chosen.
// eval_choose takes the option's value and finds the bytes, either those embedded in the program
// or those load_file reads from disk. In both cases net_check must accept the bytes before
// net_install copies them into aligned memory and replaces the global net. A refusal comes back as
// a text, with the previous choice still in force.
Net net;
int net_active = 0;

// 1 once a trained net at nets/vemo.nnue has passed its SPRT: the Hash search
// then evaluates with the embedded net unless EvalFile says otherwise.
static const int NET_BY_DEFAULT = 1;

// The largest file any net this engine takes can have.
enum { NET_FILE_MAX = (int)sizeof(NetHeader) + 2 * (NET_INPUTS + 3) * NET_HIDDEN_MAX + 4 };

static uint16_t read16(const unsigned char *b) { return (uint16_t)(b[0] | b[1] << 8); }
static uint32_t read32(const unsigned char *b)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 128 or more shifted by
    // 24 would not fit.
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

// The header's fields from the file's little-endian bytes.
static NetHeader read_header(const unsigned char *b)
{
    NetHeader h;
    // The magic is eight raw bytes with no terminator, so it is compared with memcmp and not as a
    // string.
    memcpy(h.magic, b, 8);
    h.version = read32(b + 8);
    h.inputs = read32(b + 12);
    h.hidden = read32(b + 16);
    h.buckets = read32(b + 20);
    h.activation = read32(b + 24);
    h.quant_a = (int32_t)read32(b + 28);
    h.quant_b = (int32_t)read32(b + 32);
    h.scale = (int32_t)read32(b + 36);
    h.checksum = read32(b + 40);
    h.unused = read32(b + 44);
    return h;
}

// 32-bit FNV-1a: xor first, then multiply, with the product wrapping modulo 2^32.
static uint32_t fnv1a(const unsigned char *b, size_t n)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 16777619u;
    return h;
}

// Bytes of the parameters after the header.
static size_t body_bytes(const NetHeader &h) { return 2 * ((size_t)NET_INPUTS + 3) * h.hidden + 4; }

// Shared by net_check, load_file and eval_choose, so a returned reason holds only until the next
// failure writes here.
static char reason[160];

// Returns NULL for a usable net, else the reason. The order matters: the size guards the header
// read, and the header's limits guard the size computed from it.
const char *net_check(const unsigned char *data, size_t size)
{
    if (size < sizeof(NetHeader)) {
        snprintf(reason, sizeof reason, "%zu bytes, shorter than a net's header", size);
        return reason;
    }
    const NetHeader h = read_header(data);
    if (memcmp(h.magic, NET_MAGIC, 8) != 0) return "not a net file (no " NET_MAGIC " at its start)";
    if (h.version != NET_VERSION) {
        snprintf(reason, sizeof reason, "net version %u, this engine reads %d", h.version, NET_VERSION);
        return reason;
    }
    // The width must be a multiple of the step because the vector loops in infer.cpp take 8 or 16
    // units at a time and have no tail loop.
    if (h.inputs != NET_INPUTS || h.buckets != 1 || h.hidden == 0 || h.hidden > NET_HIDDEN_MAX ||
        h.hidden % NET_HIDDEN_STEP != 0 || (h.activation != NET_ACT_CRELU && h.activation != NET_ACT_SCRELU)) {
        snprintf(reason, sizeof reason,
                 "architecture %u inputs, %u hidden, %u buckets, activation %u; this engine takes %d inputs, "
                 "a multiple of %d up to %d hidden, 1 bucket",
                 h.inputs, h.hidden, h.buckets, h.activation, NET_INPUTS, NET_HIDDEN_STEP, NET_HIDDEN_MAX);
        return reason;
    }
    // The limit of 255 keeps infer.cpp's 32-bit block sums in range: 256 units * 255 * 32768 is
    // 2139095040, just under 2^31. Nonzero quant_a and quant_b also keep net_evaluate's divisions
    // defined.
    if (h.quant_a < 1 || h.quant_a > 255 || h.quant_b < 1 || h.scale < 1) {
        snprintf(reason, sizeof reason, "quantisation %d, %d, scale %d out of range", h.quant_a, h.quant_b, h.scale);
        return reason;
    }
    const size_t want = sizeof(NetHeader) + body_bytes(h);
    if (size != want) {
        snprintf(reason, sizeof reason, "%zu bytes, where its header asks for %zu", size, want);
        return reason;
    }
    const unsigned char *body = data + sizeof(NetHeader);
    // The checksum covers the body alone; the header's fields are guarded only by the tests above.
    if (fnv1a(body, size - sizeof(NetHeader)) != h.checksum) return "checksum does not match: the file is damaged";
    // bounds under which no path can overflow: an accumulator of 32 inputs
    // fits 16 bits, and so does a clamped unit times an output weight
    int max_w = 0, max_b = 0, max_out = 0;
    const size_t n_w = (size_t)NET_INPUTS * h.hidden;
    for (size_t i = 0; i < n_w + h.hidden + 2 * h.hidden; i++) {
        // Held as an int, so that -32768 can be negated to 32768.
        int v = (int16_t)read16(body + 2 * i);
        if (v < 0) v = -v;
        // The body's order is input weights, biases, then two output weights per hidden unit, one
        // for each view.
        int *m = i < n_w ? &max_w : i < n_w + h.hidden ? &max_b : &max_out;
        if (v > *m) *m = v;
    }
    // With inputs up to 900, 32 * 900 = 28800 leaves 3967 for a bias. With quant_a 255 an output
    // weight may reach 128 (32640) but not 129 (32895). CReLU needs no such limit, since its
    // products are formed in 32 bits.
    if (max_b + 32 * max_w > 32767 || (h.activation == NET_ACT_SCRELU && max_out * h.quant_a > 32767)) {
        snprintf(reason, sizeof reason,
                 "weights too large (inputs %d, biases %d, output %d): an accumulator would overflow", max_w,
                 max_b, max_out);
        return reason;
    }
    return NULL;
}

// The checked bytes as the net in use; the old net's memory goes.
static int net_install(const unsigned char *data, size_t size, const char *name)
{
    // Checks nothing itself: the bytes must have passed net_check. Returns 0 with the old net
    // untouched if memory runs out.
    const NetHeader h = read_header(data);
    const size_t hidden = h.hidden;
    const size_t w_bytes = 2 * (size_t)NET_INPUTS * hidden, b_bytes = 2 * hidden, o_bytes = 4 * hidden;
    // each array starts on a cache line
    const size_t b_at = (w_bytes + 63) / 64 * 64, o_at = b_at + (b_bytes + 63) / 64 * 64;
    // Rounded up to whole lines, as 100 bytes become 128, because aligned_alloc expects a multiple
    // of the alignment.
    const size_t total = o_at + (o_bytes + 63) / 64 * 64;
    unsigned char *block = (unsigned char *)aligned_alloc(64, total);
    if (block == NULL) return 0;
    Net n;
    n.header = h;
    n.memory = block;
    n.feature_weights = (int16_t *)block;
    n.feature_bias = (int16_t *)(block + b_at);
    n.output_weights = (int16_t *)(block + o_at);
    const unsigned char *b = data + sizeof(NetHeader);
    // The pointer b runs on through all three loops, so they must keep the file's order; it ends
    // on the output bias.
    for (size_t i = 0; i < w_bytes / 2; i++, b += 2) n.feature_weights[i] = (int16_t)read16(b);
    for (size_t i = 0; i < b_bytes / 2; i++, b += 2) n.feature_bias[i] = (int16_t)read16(b);
    for (size_t i = 0; i < o_bytes / 2; i++, b += 2) n.output_weights[i] = (int16_t)read16(b);
    n.output_bias = (int32_t)read32(b);
    (void)size;
    snprintf(n.name, sizeof n.name, "%s", name);
    // Freed only once the new net is complete; on the first install this is free(NULL). No thread
    // may be evaluating here, as it would still read the old weights.
    free(net.memory);
    net = n;
    return 1;
}

// ---- the embedded net -----------------------------------------------------------------------------
// embed.cpp holds the bytes between these two symbols.
extern "C" const unsigned char vemo_net_start[], vemo_net_end[];

const unsigned char *net_embedded(size_t *size)
{
    *size = (size_t)(vemo_net_end - vemo_net_start);
    // The pointer is valid even when nothing is embedded, so callers must test the size.
    return vemo_net_start;
}

// Names the embedded net by its checksum, or returns NULL if there is none. Later calls write the
// same text, so pointers from earlier calls stay good.
const char *net_embedded_name()
{
    static char name[32];
    size_t size;
    const unsigned char *data = net_embedded(&size);
    if (size == 0) return NULL;
    // Offset 40 is the checksum in read_header; 0x1a2b gives vemo-00001a2b.nnue.
    snprintf(name, sizeof name, "vemo-%08x.nnue", size >= sizeof(NetHeader) ? read32(data + 40) : 0u);
    return name;
}

const char *eval_default_name()
{
    const char *embedded = net_embedded_name();
    return NET_BY_DEFAULT && embedded != NULL ? embedded : EVAL_TAPERED;
}

// ---- the choice --------------------------------------------------------------------------------------
// A net file, read whole after its size is checked against the largest net.
static const char *load_file(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (f == NULL) return "no such file, or it cannot be read";
    struct stat st;
    // Opening a directory for reading can succeed, so the type is tested on the open file.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(f);
        return "not a regular file";
    }
    if (st.st_size > NET_FILE_MAX) {
        fclose(f);
        snprintf(reason, sizeof reason, "%lld bytes, larger than any net", (long long)st.st_size);
        return reason;
    }
    const size_t size = (size_t)st.st_size;
    // malloc(0) may return NULL, which would pass for lack of memory; an empty file should reach
    // net_check and be refused as too short.
    unsigned char *data = (unsigned char *)malloc(size > 0 ? size : 1);
    if (data == NULL) {
        fclose(f);
        return "no memory to read it";
    }
    const size_t got = fread(data, 1, size, f);
    fclose(f);
    const char *why = got != size ? "cannot be read" : net_check(data, size);
    if (why == NULL && !net_install(data, size, path)) why = "no memory for the net";
    free(data);
    return why;
}

// Returns 1 once the choice is in force. On 0, why holds the reason, and net and net_active are as
// they were.
int eval_choose(const char *value, const char **why)
{
    *why = NULL;
    if (value[0] == 0 || strcmp(value, "<empty>") == 0) value = eval_default_name();
    // The loaded net stays in memory, merely switched off.
    if (strcasecmp(value, EVAL_TAPERED) == 0) {
        net_active = 0;
        return 1;
    }
    if (strlen(value) >= NET_NAME_MAX) {
        snprintf(reason, sizeof reason, "names of %d characters and more are not read", NET_NAME_MAX);
        *why = reason;
        return 0;
    }
    const char *embedded = net_embedded_name();
    // This name is matched before the disk is tried, so a file of the same name is not opened.
    if (embedded != NULL && strcmp(value, embedded) == 0) {
        size_t size;
        const unsigned char *data = net_embedded(&size);
        *why = net_check(data, size);
        if (*why == NULL && !net_install(data, size, embedded)) *why = "no memory for the net";
    } else {
        *why = load_file(value);
    }
    if (*why != NULL) return 0;
    net_active = 1;
    return 1;
}

const char *eval_name() { return net_active ? net.name : EVAL_TAPERED; }

char *net_describe(char *buf, int size)
{
    const NetHeader &h = net.header;
    snprintf(buf, (size_t)size, "(%u -> %u) x 2 -> 1, %s", h.inputs, h.hidden,
             h.activation == NET_ACT_SCRELU ? "SCReLU" : "CReLU");
    return buf;
}

// Puts the default choice in force, falling back to the tapered evaluation if the embedded net is
// refused; the reason is dropped.
void reset_nnue_globals()
{
    const char *why;
    if (!eval_choose(eval_default_name(), &why)) net_active = 0;
}
