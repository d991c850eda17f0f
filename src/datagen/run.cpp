// datagen/run.cpp: a run of self-play games on several threads into one file.
// Threads take the next game number, play it on their own lone search and
// leave it in a ring of finished games; this thread writes them out in game
// order and keeps a progress file beside the data, so that a stopped run
// (a signal, or killed) resumes where the data says it stopped.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include "datagen/datagen.h"
#include "io/io.h"

// Turns a command line into a run: datagen_command parses the options into a DatagenPlan, and
// datagen_run opens the files, starts the threads and then acts as the only writer of the data.
// The workers in play_games and that writer meet in one Run, whose counters and ready flags change
// under its mutex while the threads run. next hands out game numbers and written frees slots;
// written <= next <= written + ring_n keeps two unwritten games from sharing a slot. Records are
// synced before the progress file that counts them is replaced, and a resume cuts the data back to
// that count.
enum { RING_PER_THREAD = 8, THREADS_MAX_RUN = 256, WRITE_EVERY_MS = 2000, REPORT_EVERY_MS = 10000 };

// What a run shares between its threads.
struct Run {
    const DatagenPlan *plan;
    const OpeningSet *openings;
    GameRecord *ring;  // slot g % ring_n holds game g once played
    // ready[g % ring_n] is true from the end of game g until the writer has copied it out, and is
    // read and changed under the mutex.
    bool *ready;
    uint64_t ring_n;
    uint64_t next;     // the next game a thread takes
    uint64_t written;  // games written out: the ring's oldest slot
    uint64_t end;      // the first game not to play
    std::mutex mutex;
    // played wakes the writer when a game is finished; freed wakes the workers when a slot is
    // released or the run is ending.
    std::condition_variable played, freed;
};

// Set by the signal handler and also by datagen_run itself when it winds up, so that workers have
// one flag to look at.
static std::atomic<int> stop_requested{0};
// Locking a mutex or notifying a condition variable is not allowed in a signal handler, so it only
// sets the flag; the writer notices it by its timed wait and wakes the workers.
static void on_signal(int) { stop_requested.store(1); }

// A worker's loop: take a number under the lock, play without it, then mark the slot ready under
// the lock again. The stop flag is looked at only between games, so a game once begun is played to
// its end.
static void play_games(Run *run, LoneSearch *s)
{
    for (;;) {
        uint64_t g;
        {
            std::unique_lock<std::mutex> lock(run->mutex);
            // a slot frees when its game is written: a thread waits rather than run far ahead
            run->freed.wait(lock, [&] { return stop_requested.load() || run->next < run->written + run->ring_n; });
            // The predicate does not look at end, so the end of the run is tested here, before a
            // number is taken.
            if (stop_requested.load() || run->next >= run->end) return;
            g = run->next++;
        }
        // No lock is needed to fill the slot: the wait above let g through only once game g -
        // ring_n was written, and the writer leaves the slot alone until ready is set. With 16
        // slots, game 21 uses slot 5 after game 5 has gone out.
        GameRecord *slot = &run->ring[g % run->ring_n];
        datagen_game(s, run->plan, run->openings, g, slot);
        {
            std::lock_guard<std::mutex> lock(run->mutex);
            // Setting the flag under the mutex is what makes the finished record visible to the
            // writer, which tests it under the same mutex.
            run->ready[g % run->ring_n] = true;
        }
        run->played.notify_all();
    }
}

// ---- the progress file: the recipe, then how far the run got ----
struct Progress {
    uint64_t games;      // games written
    uint64_t positions;  // records written
    uint64_t bytes;      // the data file's size after them
    uint64_t target;     // the games the run was asked for
};

static void progress_path(const char *out, char *path, size_t size) { snprintf(path, size, "%s.progress", out); }

// One line per setting, with names that progress_read must match. The number of games is left out,
// since the progress part carries it as target, and an empty openings path is written as "-".
static void recipe_text(const DatagenPlan *p, char *text, size_t size)
{
    snprintf(text, size,
             "seed %llu\nnodes %llu\nhard_nodes %llu\ntable_mb %d\nplies %d %d\nbalance_cp %d\n"
             "resign %d %d\ndraw %d %d %d\nmax_moves %d\nopenings %s\neval %s\neval_checksum %08x\n",
             (unsigned long long)p->seed, (unsigned long long)p->nodes, (unsigned long long)p->hard_nodes,
             p->table_mb, p->plies_min, p->plies_max, p->balance_cp, p->resign_moves, p->resign_cp,
             p->draw_move_number, p->draw_moves, p->draw_cp, p->max_moves, p->openings[0] ? p->openings : "-",
             p->eval, (unsigned)p->eval_checksum);
}

// Written to a new file and renamed over the old, so that the file is always whole.
static int progress_write(const char *out, const DatagenPlan *plan, const Progress *pr)
{
    // out is shorter than DATAGEN_PATH_MAX, so at most 511 characters plus ".progress" and the
    // terminator make 521 bytes, and ".tmp" makes 525; both fit.
    char path[DATAGEN_PATH_MAX + 16], tmp[DATAGEN_PATH_MAX + 24], recipe[2048];
    progress_path(out, path, sizeof path);
    snprintf(tmp, sizeof tmp, "%s.tmp", path);
    recipe_text(plan, recipe, sizeof recipe);
    FILE *f = fopen(tmp, "w");
    if (f == NULL) return 0;
    fprintf(f, "vemo datagen 1\n%sgames %llu\npositions %llu\nbytes %llu\ntarget %llu\n", recipe,
            (unsigned long long)pr->games, (unsigned long long)pr->positions, (unsigned long long)pr->bytes,
            (unsigned long long)pr->target);
    // The new file must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    const bool ok = fflush(f) == 0 && fsync(fileno(f)) == 0;
    // fclose stands first in the test so that the file is closed even when the flush or sync
    // failed. The old progress file is still in place then.
    if (fclose(f) != 0 || !ok) return 0;
    return rename(tmp, path) == 0;
}

// The recipe and progress of an earlier run into *plan and *pr; 0 when missing or unreadable.
static int progress_read(const char *out, DatagenPlan *plan, Progress *pr)
{
    char path[DATAGEN_PATH_MAX + 16];
    progress_path(out, path, sizeof path);
    FILE *f = fopen(path, "r");
    if (f == NULL) return 0;
    char line[DATAGEN_PATH_MAX + 64];
    // fields must reach 14: ten recipe lines (seed to max_moves, and openings) and the four
    // progress lines. The two evaluation lines are counted apart because older files lack them.
    int fields = 0, evals = 0;
    // *plan is overwritten from here on, even if the read fails later. The defaults also leave
    // eval_checksum at 0, which is what a file without evaluation lines needs to pass the check in
    // datagen_run.
    datagen_defaults(plan);
    // a run from before the choice of evaluation played with the tapered one
    snprintf(plan->eval, sizeof plan->eval, "%s", EVAL_TAPERED);
    memset(pr, 0, sizeof *pr);
    // The first line is the format's version and must match exactly, newline included.
    if (!fgets(line, sizeof line, f) || strcmp(line, "vemo datagen 1\n") != 0) {
        fclose(f);
        return 0;
    }
    while (fgets(line, sizeof line, f)) {
        unsigned long long a;
        char word[DATAGEN_PATH_MAX];
        // The newline goes first, or it would end up in the openings path and the evaluation name.
        line[strcspn(line, "\n")] = 0;
        // The literal text is matched from the start of the line, so "nodes" does not take a
        // "hard_nodes" line, and "eval " with its space does not take "eval_checksum". Lines that
        // match nothing are ignored.
        if (sscanf(line, "seed %llu", &a) == 1) plan->seed = a, fields++;
        else if (sscanf(line, "nodes %llu", &a) == 1) plan->nodes = a, fields++;
        else if (sscanf(line, "hard_nodes %llu", &a) == 1) plan->hard_nodes = a, fields++;
        else if (sscanf(line, "table_mb %d", &plan->table_mb) == 1) fields++;
        else if (sscanf(line, "plies %d %d", &plan->plies_min, &plan->plies_max) == 2) fields++;
        else if (sscanf(line, "balance_cp %d", &plan->balance_cp) == 1) fields++;
        else if (sscanf(line, "resign %d %d", &plan->resign_moves, &plan->resign_cp) == 2) fields++;
        else if (sscanf(line, "draw %d %d %d", &plan->draw_move_number, &plan->draw_moves, &plan->draw_cp) == 3)
            fields++;
        else if (sscanf(line, "max_moves %d", &plan->max_moves) == 1) fields++;
        else if (strncmp(line, "openings ", 9) == 0 && snprintf(word, sizeof word, "%s", line + 9) >= 0) {
            // Undoes the "-" that recipe_text writes for the start position.
            snprintf(plan->openings, sizeof plan->openings, "%s", strcmp(word, "-") == 0 ? "" : word);
            fields++;
        } else if (strncmp(line, "eval ", 5) == 0)
            snprintf(plan->eval, sizeof plan->eval, "%.*s", (int)sizeof plan->eval - 1, line + 5), evals++;
        else if (sscanf(line, "eval_checksum %x", &plan->eval_checksum) == 1) evals++;
        else if (sscanf(line, "games %llu", &a) == 1) pr->games = a, fields++;
        else if (sscanf(line, "positions %llu", &a) == 1) pr->positions = a, fields++;
        else if (sscanf(line, "bytes %llu", &a) == 1) pr->bytes = a, fields++;
        else if (sscanf(line, "target %llu", &a) == 1) pr->target = a, fields++;
    }
    fclose(f);
    // the evaluation's two lines come together, or not at all (a run from before them)
    return fields == 14 && (evals == 0 || evals == 2);
}

// write may take fewer bytes than asked: of 100 bytes it may take 60, and the loop then offers the
// other 40. A call interrupted by a signal is repeated, any other error or a zero return is a
// failure, and n = 0 succeeds at once.
static bool write_all(int fd, const void *data, size_t n)
{
    const char *c = (const char *)data;
    while (n > 0) {
        const ssize_t w = write(fd, c, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        c += w;
        n -= (size_t)w;
    }
    return true;
}

static void format_duration(double s, char *text, size_t size)
{
    // Rounds to the nearest second and takes a negative time as 0: 125.6 gives 2m06s, 3725 gives
    // 1h02m.
    const long t = s < 0 ? 0 : (long)(s + 0.5);
    if (t >= 3600) snprintf(text, size, "%ldh%02ldm", t / 3600, t / 60 % 60);
    else snprintf(text, size, "%ldm%02lds", t / 60, t % 60);
}

// Checks everything that can fail before the first thread starts, then runs the writer's loop.
// Returns 1 on an error and 0 otherwise, including a run stopped by a signal after its games were
// written.
int datagen_run(const DatagenPlan *asked, const char *out, int threads, int resume, int quiet)
{
    DatagenPlan plan = *asked;
    // pr holds what the progress file on disk says; a new run starts it at zero.
    Progress pr = {0, 0, 0, plan.games};
    char ppath[DATAGEN_PATH_MAX + 16];
    progress_path(out, ppath, sizeof ppath);
    if (resume) {
        // the earlier run's recipe stands; only the number of games may grow
        if (!progress_read(out, &plan, &pr)) {
            fprintf(stderr, "datagen: no readable progress file %s to resume from\n", ppath);
            return 1;
        }
        // Without a number of its own a resume keeps the old target. progress_read does not fill
        // plan.games, so it is set from the target here.
        if (asked->games > 0) pr.target = asked->games;
        plan.games = pr.target;
    } else if (access(out, F_OK) == 0 || access(ppath, F_OK) == 0) {
        fprintf(stderr, "datagen: %s exists; resume it with --resume or choose another file\n", out);
        return 1;
    }
    if (plan.games == 0) {
        fprintf(stderr, "datagen: --games N is needed\n");
        return 1;
    }
    const char *why = NULL;
    // The evaluation is chosen before the data file is touched, so a wrong net ends a resume with
    // the earlier data as it was.
    if (!eval_choose(plan.eval, &why)) {
        fprintf(stderr, "datagen: evaluation %s: %s\n", plan.eval, why);
        return 1;
    }
    // The tapered evaluation has no checksum and counts as 0, which also distinguishes it from a
    // net on a resume.
    const uint32_t checksum = net_active ? net.header.checksum : 0;
    if (resume && checksum != plan.eval_checksum) {
        fprintf(stderr, "datagen: %s is not the net the run began with (checksum %08x, not %08x)\n", plan.eval,
                (unsigned)checksum, (unsigned)plan.eval_checksum);
        return 1;
    }
    plan.eval_checksum = checksum;
    if (threads < 1 || threads > THREADS_MAX_RUN) {
        fprintf(stderr, "datagen: threads must be 1 to %d\n", THREADS_MAX_RUN);
        return 1;
    }
    // the data past the last progress written (a killed run's) is played again
    const int fd = open(out, O_WRONLY | O_CREAT, 0644);
    // A new run has bytes = 0 and starts empty. On a resume everything past the counted bytes is
    // cut off, and the offset must land exactly there, since the records are appended from it.
    if (fd < 0 || ftruncate(fd, (off_t)pr.bytes) != 0 || lseek(fd, 0, SEEK_END) != (off_t)pr.bytes) {
        fprintf(stderr, "datagen: cannot write %s: %s\n", out, strerror(errno));
        if (fd >= 0) close(fd);
        return 1;
    }
    // Written before any game is played, so that a run killed early can already be resumed, and a
    // resume's new target is recorded.
    if (!progress_write(out, &plan, &pr)) {
        fprintf(stderr, "datagen: cannot write %s\n", ppath);
        close(fd);
        return 1;
    }

    Position start;
    init(&start);
    fenread(&start, start_fen);
    OpeningSet openings;
    // The progress file keeps only the path of the openings. A resume reads the file again, and
    // its positions must be the same and in the same order for the games to come out as they would
    // have.
    if (!openings_load(&openings, &start, plan.openings)) {
        fprintf(stderr, "datagen: no openings in %s\n", plan.openings);
        close(fd);
        return 1;
    }
    Run *run = new Run();
    run->plan = &plan;
    run->openings = &openings;
    // Eight slots a thread let the others go on while one long game holds up the writing: 4
    // threads share 32 slots.
    run->ring_n = (uint64_t)threads * RING_PER_THREAD;
    run->ring = (GameRecord *)malloc(sizeof(GameRecord) * run->ring_n);
    run->ready = (bool *)calloc(run->ring_n, sizeof(bool));
    // Game numbers go on where the data ends. As a game depends on its number and the recipe, the
    // thread count may differ from the earlier run's.
    run->next = run->written = pr.games;
    run->end = plan.games;
    LoneSearch *searches[THREADS_MAX_RUN];
    int made = 0;
    while (made < threads && (searches[made] = lone_make(plan.table_mb)) != NULL) made++;
    // The allocations are tested together; free accepts NULL, and only the searches that were made
    // are released.
    if (run->ring == NULL || run->ready == NULL || made < threads) {
        fprintf(stderr, "datagen: no memory for %d threads\n", threads);
        for (int i = 0; i < made; i++) lone_free(searches[i]);
        free(run->ring);
        free(run->ready);
        delete run;
        openings_free(&openings);
        close(fd);
        return 1;
    }

    // The end of a run leaves the flag at 1, so without this a second run in the same process
    // would stop at once.
    stop_requested.store(0);
    struct sigaction sa, old_int, old_term;
    // Zeroed flags mean no SA_RESTART, so a signal can interrupt a write with EINTR, which
    // write_all repeats.
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_signal;
    sigaction(SIGINT, &sa, &old_int);
    sigaction(SIGTERM, &sa, &old_term);
    if (!quiet)
        fprintf(stderr, "datagen: %s, games %llu to %llu, %d threads, seed %llu, nodes %llu (cap %llu)\n", out,
                (unsigned long long)pr.games, (unsigned long long)plan.games, threads,
                (unsigned long long)plan.seed, (unsigned long long)plan.nodes, (unsigned long long)plan.hard_nodes);
    // Once these run, every path has to reach the joins below: destroying a std::thread that is
    // still joinable terminates the program.
    std::thread workers[THREADS_MAX_RUN];
    for (int i = 0; i < threads; i++) workers[i] = std::thread(play_games, run, searches[i]);

    // this thread: the finished games in order into a buffer, written out now and then
    const auto t0 = std::chrono::steady_clock::now();
    auto last_write = t0, last_report = t0;
    const uint64_t games_at_start = pr.games, positions_at_start = pr.positions;
    // Holds 65536 records. A game has at most 1999 moves and one record a move at most, so any
    // game fits once the buffer has been emptied.
    static TrainingRecord buffer[1 << 16];
    int buffered = 0, status = 0;
    Progress pending = pr;  // counts with the buffered games in
    for (;;) {
        bool have;
        {
            std::unique_lock<std::mutex> lock(run->mutex);
            // Only the slot of the next game in order counts: if game 6 is ready and game 5 is
            // not, the wait goes on. The 200 ms limit lets the loop see a stop and its timers
            // while no game finishes.
            run->played.wait_for(lock, std::chrono::milliseconds(200),
                                 [&] { return run->written < run->end && run->ready[run->written % run->ring_n]; });
            have = run->written < run->end && run->ready[run->written % run->ring_n];
        }
        if (have) {
            // written is changed by this thread alone, so it can be read here without the lock,
            // and no worker reuses the slot until written moves on.
            GameRecord *g = &run->ring[run->written % run->ring_n];
            // An early write to make room, with no progress written yet. If the run is killed now,
            // these bytes lie past the recorded size and a resume cuts them off.
            if (buffered + g->records_n > (int)(sizeof buffer / sizeof buffer[0])) {
                if (!write_all(fd, buffer, sizeof(TrainingRecord) * (size_t)buffered)) status = 1;
                buffered = 0;
            }
            memcpy(&buffer[buffered], g->records, sizeof(TrainingRecord) * (size_t)g->records_n);
            buffered += g->records_n;
            pending.games++;
            pending.positions += (uint64_t)g->records_n;
            pending.bytes += sizeof(TrainingRecord) * (uint64_t)g->records_n;
            {
                std::lock_guard<std::mutex> lock(run->mutex);
                // The flag is cleared before the slot is given back, both under one lock. With 8
                // slots, game 3's flag left set would pass for game 11's, and old records would go
                // out again.
                run->ready[run->written % run->ring_n] = false;
                run->written++;
            }
            run->freed.notify_all();
        }
        // after a stop, the games finished in order still go out
        const bool done = pending.games >= run->end || (stop_requested.load() && !have);
        const auto now = std::chrono::steady_clock::now();
        // out to the file, then the progress that counts it
        if (done || status != 0 || now - last_write >= std::chrono::milliseconds(WRITE_EVERY_MS)) {
            // With no new game there is nothing to record. The test is on games, not records,
            // because a game without any quiet position must still advance the count.
            if (pending.games != pr.games) {
                // The order matters: records, then fdatasync, then the progress file, each step
                // only if the one before succeeded.
                if (!write_all(fd, buffer, sizeof(TrainingRecord) * (size_t)buffered) || fdatasync(fd) != 0 ||
                    !progress_write(out, &plan, &pending))
                    status = 1;
                buffered = 0;
                pr = pending;
            }
            last_write = now;
        }
        if (!quiet && (done || status != 0 || now - last_report >= std::chrono::milliseconds(REPORT_EVERY_MS))) {
            const double seconds = std::chrono::duration<double>(now - t0).count();
            // Rates cover this session only, so the games of an earlier run are subtracted. They
            // count what is in pr, not what is still buffered.
            const double rate = seconds > 0 ? (double)(pr.positions - positions_at_start) / seconds : 0;
            const double games_rate = seconds > 0 ? (double)(pr.games - games_at_start) / seconds : 0;
            char left[32];
            // Until a first game is recorded the rate is 0, and the time left shows as 0m00s
            // instead of dividing by zero.
            format_duration(games_rate > 0 ? (double)(plan.games - pr.games) / games_rate : 0, left, sizeof left);
            fprintf(stderr, "datagen: games %llu/%llu  positions %llu  %.0f positions/s  %.2f games/s  left %s\n",
                    (unsigned long long)pr.games, (unsigned long long)plan.games, (unsigned long long)pr.positions,
                    rate, games_rate, left);
            last_report = now;
        }
        if (status != 0) fprintf(stderr, "datagen: writing %s failed: %s\n", out, strerror(errno));
        if (done || status != 0) break;
    }
    // a stop leaves the games still being played unwritten: a resume plays them again
    stop_requested.store(1);
    run->freed.notify_all();
    // The ring and the searches are in use until the last worker returns, so they are freed only
    // after the joins.
    for (int i = 0; i < threads; i++) workers[i].join();
    sigaction(SIGINT, &old_int, NULL);
    sigaction(SIGTERM, &old_term, NULL);
    for (int i = 0; i < threads; i++) lone_free(searches[i]);
    free(run->ring);
    free(run->ready);
    delete run;
    openings_free(&openings);
    close(fd);
    if (!quiet && status == 0 && pr.games < plan.games)
        fprintf(stderr, "datagen: stopped after %llu games; resume with: vemo datagen --out %s --resume\n",
                (unsigned long long)pr.games, out);
    return status;
}

// ---- the command line ----
static bool parse_u64(const char *s, uint64_t *v)
{
    char *e;
    // strtoull reports overflow only through errno and does not clear it, so an older error would
    // be taken for one.
    errno = 0;
    const unsigned long long x = strtoull(s, &e, 10);
    // Refuses an empty string, trailing text such as "5k", and a leading minus, which strtoull
    // would wrap: "-1" would become 18446744073709551615.
    if (errno || e == s || *e || s[0] == '-') return false;
    *v = x;
    return true;
}

// lo must not be negative, since the bounds are compared as unsigned. *v is left alone on failure.
static bool parse_int(const char *s, int lo, int hi, int *v)
{
    uint64_t x;
    if (!parse_u64(s, &x) || x < (uint64_t)lo || x > (uint64_t)hi) return false;
    *v = (int)x;
    return true;
}

static void usage()
{
    fprintf(stderr,
            "usage: vemo datagen --out FILE --games N [--threads T] [--seed S] [--nodes N] [--hard-nodes N]\n"
            "                    [--openings EPD] [--plies MIN MAX] [--balance CP] [--hash MB]\n"
            "                    [--resign MOVES CP] [--draw MOVENUMBER MOVES CP] [--maxmoves N] [--eval NAME]\n"
            "                    [--quiet]\n"
            "       vemo datagen --out FILE --resume [--games N] [--threads T] [--quiet]\n");
}

// Takes the arguments after "datagen". Returns 2 for a bad command line, else what datagen_run
// returns.
int datagen_command(int argc, char **argv)
{
    DatagenPlan plan;
    datagen_defaults(&plan);
    const char *out = NULL;
    int threads = 1, resume = 0, quiet = 0;
    bool recipe_given = false, ok = true;
    for (int i = 0; i < argc && ok; i++) {
        const char *a = argv[i];
        const int left = argc - i - 1;
        // Missing values read as "", and the tests on left keep an option from being accepted
        // without all its values.
        const char *v = left > 0 ? argv[i + 1] : "";
        const char *w = left > 1 ? argv[i + 2] : "";
        const char *x = left > 2 ? argv[i + 3] : "";
        if (strcmp(a, "--out") == 0 && left > 0) out = argv[++i];
        else if (strcmp(a, "--games") == 0 && left > 0) ok = parse_u64(argv[++i], &plan.games);
        else if (strcmp(a, "--threads") == 0 && left > 0) ok = parse_int(argv[++i], 1, THREADS_MAX_RUN, &threads);
        else if (strcmp(a, "--resume") == 0) resume = 1;
        else if (strcmp(a, "--quiet") == 0) quiet = 1;
        else {
            // Any option other than the five above counts as part of the recipe, which a resume
            // must not be given.
            recipe_given = true;
            // The comma steps over the values whether or not they parsed; the loop then ends on
            // ok. For --plies the parsed minimum is the lower bound of the maximum, so "--plies 8
            // 6" is refused.
            if (strcmp(a, "--seed") == 0 && left > 0) ok = parse_u64(v, &plan.seed), i++;
            else if (strcmp(a, "--nodes") == 0 && left > 0) ok = parse_u64(v, &plan.nodes) && plan.nodes > 0, i++;
            else if (strcmp(a, "--hard-nodes") == 0 && left > 0)
                ok = parse_u64(v, &plan.hard_nodes) && plan.hard_nodes > 0, i++;
            else if (strcmp(a, "--hash") == 0 && left > 0) ok = parse_int(v, 1, 1024, &plan.table_mb), i++;
            else if (strcmp(a, "--balance") == 0 && left > 0) ok = parse_int(v, 0, 100000, &plan.balance_cp), i++;
            else if (strcmp(a, "--maxmoves") == 0 && left > 0) ok = parse_int(v, 1, 995, &plan.max_moves), i++;
            else if (strcmp(a, "--eval") == 0 && left > 0)
                ok = snprintf(plan.eval, sizeof plan.eval, "%s", v) < (int)sizeof plan.eval, i++;
            else if (strcmp(a, "--openings") == 0 && left > 0)
                ok = snprintf(plan.openings, sizeof plan.openings, "%s", v) < (int)sizeof plan.openings, i++;
            else if (strcmp(a, "--plies") == 0 && left > 1)
                ok = parse_int(v, 0, 100, &plan.plies_min) && parse_int(w, plan.plies_min, 100, &plan.plies_max),
                i += 2;
            else if (strcmp(a, "--resign") == 0 && left > 1)
                ok = parse_int(v, 1, 1000, &plan.resign_moves) && parse_int(w, 1, 1000000, &plan.resign_cp), i += 2;
            else if (strcmp(a, "--draw") == 0 && left > 2)
                ok = parse_int(v, 0, 1000, &plan.draw_move_number) && parse_int(w, 1, 1000, &plan.draw_moves) &&
                     parse_int(x, 0, 1000000, &plan.draw_cp),
                i += 3;
            else ok = false;
        }
    }
    if (!ok || out == NULL || (resume && recipe_given)) {
        if (resume && recipe_given) fprintf(stderr, "datagen: a resumed run keeps its recipe\n");
        usage();
        return 2;
    }
    // The path buffers for the progress file and its temporary copy are sized for this limit.
    if (strlen(out) >= DATAGEN_PATH_MAX) {
        fprintf(stderr, "datagen: the file name is too long\n");
        return 2;
    }
    return datagen_run(&plan, out, threads, resume, quiet);
}
