// tools/nnue/train.cpp: training. The record files are mapped, not read, so a
// pile larger than memory still trains (the kernel pages it in); each epoch
// visits the training records in a fresh random order, in mini-batches whose
// gradient the threads compute over disjoint slices, each into its own
// buffer. The threads then sum the buffers over disjoint slices of the
// parameters and take the AdamW step there, so a run is the same for the same
// seed and thread count however the threads are scheduled.
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include "train.h"

// ---- the record files -------------------------------------------------------------------------
RecordFiles::~RecordFiles()
{
    for (size_t i = 0; i < base.size(); i++)
        if (mapped[i] != 0) munmap((void *)base[i], mapped[i]);
}

// What the trainer relies on: every piece a kind it has inputs for (a
// wrong one would index past the weights), and a result and side it knows.
bool record_ok(const TrainingRecord *r)
{
    const int n = __builtin_popcountll(r->occupied);
    if (n > 32 || r->result > RESULT_WHITE_WINS || r->black > 1) return false;
    for (int k = 0; k < n; k++)
        if ((r->pieces[k / 2] >> (k % 2 * 4) & 7) > 5) return false;
    return true;
}

bool records_open(const std::vector<std::string> &paths, RecordFiles *r, std::string *why)
{
    for (const std::string &path : paths) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) return *why = "cannot open " + path, false;
        struct stat st;
        if (fstat(fd, &st) != 0) {
            close(fd);
            return *why = "cannot read " + path, false;
        }
        // a file still being written may end inside a record: that one waits
        const size_t count = st.st_size / RECORD_BYTES, bytes = st.st_size;
        if (bytes % RECORD_BYTES != 0)
            fprintf(stderr, "vemo-train: %s ends %zu bytes into a record; those are left out\n", path.c_str(),
                    bytes % RECORD_BYTES);
        void *m = nullptr;
        if (bytes > 0) {
            m = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
            if (m == MAP_FAILED) {
                close(fd);
                return *why = "cannot map " + path, false;
            }
            madvise(m, bytes, MADV_WILLNEED);
        }
        close(fd);
        r->base.push_back((const TrainingRecord *)m);
        r->count.push_back(count);
        r->mapped.push_back(bytes);
        r->total += count;
        for (size_t i = 0; i < count; i++)
            if (!record_ok(r->base.back() + i))
                return *why = path + ": record " + std::to_string(i) + " is not a training record", false;
    }
    return true;
}

// A record by its number in the files laid end to end.
struct RecordIndex {
    std::vector<uint64_t> start;  // of each file
    const RecordFiles *files;
    const TrainingRecord *at(uint64_t id) const
    {
        const size_t f = std::upper_bound(start.begin(), start.end(), id) - start.begin() - 1;
        return files->base[f] + (id - start[f]);
    }
};

// ---- the checkpoint ---------------------------------------------------------------------------
// The float parameters and AdamW's two moments, after a whole epoch.
struct CheckpointHeader {
    char magic[8];  // "VEMOCKPT"
    uint32_t version, hidden, activation, epoch;
    uint64_t step;  // AdamW steps taken
    uint64_t total;
};

static bool checkpoint_write(const std::string &path, const NetLayout &L, int epoch, uint64_t step,
                             const std::vector<float> &p, const std::vector<float> &m, const std::vector<float> &v)
{
    CheckpointHeader h;
    memset(&h, 0, sizeof h);
    memcpy(h.magic, "VEMOCKPT", 8);
    h.version = 1;
    h.hidden = L.hidden;
    h.activation = L.activation;
    h.epoch = epoch;
    h.step = step;
    h.total = L.total;
    std::vector<uint8_t> out(sizeof h + 3 * L.total * sizeof(float));
    memcpy(out.data(), &h, sizeof h);
    uint8_t *o = out.data() + sizeof h;
    for (const std::vector<float> *a : {&p, &m, &v}) {
        memcpy(o, a->data(), L.total * sizeof(float));
        o += L.total * sizeof(float);
    }
    return write_file(path, out.data(), out.size());
}

bool checkpoint_read(const std::string &path, NetLayout *L, int *epoch, uint64_t *step, std::vector<float> *p,
                     std::vector<float> *m, std::vector<float> *v, std::string *why)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) return *why = "cannot open " + path, false;
    CheckpointHeader h;
    bool ok = fread(&h, sizeof h, 1, f) == 1 && memcmp(h.magic, "VEMOCKPT", 8) == 0 && h.version == 1;
    if (ok) {
        *L = net_layout(h.hidden, h.activation);
        ok = L->total == h.total;
    }
    if (ok) {
        *epoch = h.epoch;
        *step = h.step;
        for (std::vector<float> *a : {p, m, v}) {
            a->assign(L->total, 0);
            ok = ok && fread(a->data(), sizeof(float), L->total, f) == L->total;
        }
    }
    fclose(f);
    if (!ok) *why = path + ": not a whole checkpoint";
    return ok;
}

// ---- training ---------------------------------------------------------------------------------
// Runs fn(0) .. fn(threads - 1) at once.
static void run_threads(int threads, const std::function<void(int)> &fn)
{
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; t++) pool.emplace_back(fn, t);
    fn(0);
    for (std::thread &t : pool) t.join();
}

static uint64_t splitmix(uint64_t *state)
{
    uint64_t z = (*state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Whether a record is read mirrored in an epoch: a function of the three
// alone, so that a resumed run reads it as the unbroken run would.
static bool mirrored(uint64_t seed, int epoch, uint32_t id)
{
    uint64_t state = seed * 0x100000001b3ull ^ (uint64_t)epoch << 32 ^ id;
    return splitmix(&state) & 1;
}

// Fisher-Yates with our own generator, so the order is the same on every library.
static void shuffle_ids(std::vector<uint32_t> *ids, uint64_t seed)
{
    uint64_t state = seed;
    for (size_t i = ids->size(); i > 1; i--) {
        const size_t j = (size_t)(((unsigned __int128)splitmix(&state) * i) >> 64);
        std::swap((*ids)[i - 1], (*ids)[j]);
    }
}

static double rate_at(const TrainOptions &o, double progress, int epoch)
{
    if (o.schedule == SCHEDULE_STEP) return o.lr * pow(o.gamma, (epoch - 1) / o.step_epochs);
    return o.lr * (o.lr_end + (1 - o.lr_end) * 0.5 * (1 + cos(M_PI * progress)));
}

static std::string clock_text(double seconds)
{
    char buf[32];
    const long s = (long)seconds;
    snprintf(buf, sizeof buf, "%ldh%02ldm%02lds", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

int train_run(const TrainOptions &o, std::vector<EpochStats> *stats)
{
    RecordFiles files, held;
    std::string why;
    if (!records_open(o.files, &files, &why) || (!o.validation.empty() && !records_open({o.validation}, &held, &why))) {
        fprintf(stderr, "vemo-train: %s\n", why.c_str());
        return 1;
    }
    if (files.total > UINT32_MAX || held.total > UINT32_MAX) {
        fprintf(stderr, "vemo-train: more than %u records\n", UINT32_MAX);
        return 1;
    }
    // the training and validation records: with no separate file, the tail
    // of each file, so that a held-out position comes from games not trained on
    RecordIndex index{{}, &files}, held_index{{0}, &held};
    // 4 bytes a record for the order
    std::vector<uint32_t> train_ids, val_ids;
    std::vector<std::pair<uint64_t, uint64_t>> train_ranges;  // first id, count
    uint64_t start = 0;
    for (size_t f = 0; f < files.count.size(); f++) {
        index.start.push_back(start);
        const uint64_t n = files.count[f];
        const uint64_t kept = o.validation.empty() ? n - (uint64_t)(n * o.validation_fraction) : n;
        train_ranges.push_back({start, kept});
        for (uint64_t i = kept; i < n; i++) val_ids.push_back((uint32_t)(start + i));
        start += n;
    }
    // every epoch's order comes from the records' own order and the epoch,
    // so that a resumed run visits them as the unbroken run would
    auto order_for = [&](int epoch) {
        train_ids.clear();
        for (const auto &r : train_ranges)
            for (uint64_t i = 0; i < r.second; i++) train_ids.push_back((uint32_t)(r.first + i));
        shuffle_ids(&train_ids, o.seed * 1000003 + epoch);
    };
    order_for(0);
    if (!o.validation.empty())
        for (uint64_t i = 0; i < held.total; i++) val_ids.push_back((uint32_t)i);
    const RecordIndex &val_index = o.validation.empty() ? index : held_index;
    if (train_ids.empty()) {
        fprintf(stderr, "vemo-train: no training records\n");
        return 1;
    }

    NetLayout L = net_layout(o.hidden, o.activation);
    std::vector<float> p(L.total), m(L.total, 0), v(L.total, 0);
    int first_epoch = 1;
    uint64_t step = 0;
    if (!o.resume.empty()) {
        int done = 0;
        if (!checkpoint_read(o.resume, &L, &done, &step, &p, &m, &v, &why)) {
            fprintf(stderr, "vemo-train: %s\n", why.c_str());
            return 1;
        }
        first_epoch = done + 1;
        if (!o.quiet) printf("resumed from %s after epoch %d (hidden %d)\n", o.resume.c_str(), done, L.hidden);
    } else {
        net_init(L, p.data(), o.seed);
        net_clamp(L, p.data());
    }

    const int threads = std::max(1, o.threads);
    std::vector<std::vector<float>> grad(threads, std::vector<float>(L.total, 0));
    std::vector<std::vector<float>> scratch(threads, std::vector<float>(4 * L.hidden));
    std::vector<double> part(threads);

    auto validation_loss = [&]() -> double {
        if (val_ids.empty()) return NAN;
        run_threads(threads, [&](int t) {
            double sum = 0;
            Sample s;
            for (size_t i = val_ids.size() * t / threads; i < val_ids.size() * (t + 1) / threads; i++) {
                sample_of(val_index.at(val_ids[i]), o.lambda, o.scale, &s);
                sum += sample_loss<float>(L, p.data(), s, nullptr, scratch[t].data());
            }
            part[t] = sum;
        });
        double sum = 0;
        for (double x : part) sum += x;
        return sum / val_ids.size();
    };

    if (!o.quiet)
        printf("%zu training records, %zu held out; hidden %d, %s, %d threads, batch %d\n", train_ids.size(),
               val_ids.size(), L.hidden, L.activation == NET_ACT_SCRELU ? "screlu" : "crelu", threads, o.batch);
    if (first_epoch == 1) {
        const double vl = validation_loss();
        if (stats) stats->push_back({0, NAN, vl, 0, 0, 0});
        if (!o.quiet) printf("epoch 0: validation %.6f\n", vl);
    }
    const auto run_start = std::chrono::steady_clock::now();
    const double beta1 = 0.9, beta2 = 0.999, eps = 1e-8;
    const size_t batches = (train_ids.size() + o.batch - 1) / o.batch;
    const int last = o.stop_after > 0 && o.stop_after < o.epochs ? o.stop_after : o.epochs;
    for (int epoch = first_epoch; epoch <= last; epoch++) {
        const auto epoch_start = std::chrono::steady_clock::now();
        order_for(epoch);
        double train_sum = 0, lr = o.lr;
        for (size_t b = 0; b < batches; b++) {
            const size_t lo = b * o.batch, n = std::min((size_t)o.batch, train_ids.size() - lo);
            // the gradient, each thread over its slice of the batch
            run_threads(threads, [&](int t) {
                double sum = 0;
                Sample s;
                for (size_t i = lo + n * t / threads; i < lo + n * (t + 1) / threads; i++) {
                    sample_of(index.at(train_ids[i]), o.lambda, o.scale, &s);
                    if (o.mirror && mirrored(o.seed, epoch, train_ids[i])) sample_mirror(&s);
                    sum += sample_loss<float>(L, p.data(), s, grad[t].data(), scratch[t].data());
                }
                part[t] = sum;
            });
            for (double x : part) train_sum += x;
            // AdamW, each thread over its slice of the parameters
            step++;
            lr = rate_at(o, (epoch - 1 + (double)b / batches) / o.epochs, epoch);
            const double c1 = 1 - pow(beta1, (double)step), c2 = 1 - pow(beta2, (double)step);
            const float rate = (float)lr, inv_n = 1.0f / n, wd = (float)(lr * o.decay);
            run_threads(threads, [&](int t) {
                for (size_t j = L.total * t / threads; j < L.total * (t + 1) / threads; j++) {
                    float g = 0;
                    for (int k = 0; k < threads; k++) {
                        g += grad[k][j];
                        grad[k][j] = 0;
                    }
                    g *= inv_n;
                    m[j] = beta1 * m[j] + (1 - beta1) * g;
                    v[j] = beta2 * v[j] + (1 - beta2) * g * g;
                    const bool weight = j < L.b1 || (j >= L.w2 && j < L.b2);
                    float x = p[j] - rate * (float)((m[j] / c1) / (sqrt(v[j] / c2) + eps));
                    if (weight) x -= wd * p[j];
                    if (j < L.b2) x = x > WEIGHT_LIMIT ? WEIGHT_LIMIT : x < -WEIGHT_LIMIT ? -WEIGHT_LIMIT : x;
                    p[j] = x;
                }
            });
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_start).count();
        const double vl = validation_loss();
        const EpochStats e{epoch, train_sum / train_ids.size(), vl, lr, seconds, train_ids.size() / seconds};
        if (stats) stats->push_back(e);

        const std::vector<uint8_t> net = net_quantise(L, p.data(), (int)lrint(o.scale));
        const std::string numbered = o.out + "-e" + std::to_string(epoch) + ".nnue";
        if (!write_file(o.out + ".nnue", net.data(), net.size()) || !write_file(numbered, net.data(), net.size()) ||
            !checkpoint_write(o.out + ".ckpt", L, epoch, step, p, m, v)) {
            fprintf(stderr, "vemo-train: cannot write %s.nnue, %s or %s.ckpt\n", o.out.c_str(), numbered.c_str(),
                    o.out.c_str());
            return 1;
        }
        if (!o.quiet) {
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - run_start).count();
            const double left = elapsed / (epoch - first_epoch + 1) * (last - epoch);
            printf("epoch %d/%d: train %.6f  validation %.6f  lr %.2e  %.0f samples/s  elapsed %s  left %s\n",
                   epoch, o.epochs, e.train_loss, vl, lr, e.samples_per_second, clock_text(elapsed).c_str(),
                   clock_text(left).c_str());
            fflush(stdout);
        }
    }
    return 0;
}
