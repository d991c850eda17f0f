// fuzz/fuzz_support.cpp: start-up state, working folder and invariants for the fuzz targets.
#include "fuzz_support.h"
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include "console/console.h"
#include "eval/eval.h"
#include "io/io.h"
#include "search/search.h"
#include "uci/uci.h"
#include "verify/verify.h"

static char work_dir[64];
static char start_dir[4096];

static int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

static void remove_work_dir()
{
    fuzz_close_log();
    if (work_dir[0]) nftw(work_dir, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void fuzz_fail(const char *where, const char *what, int value)
{
    fprintf(stderr, "\n==vemo-fuzz== %s: %s (%d)\n", where, what, value);
    abort();
}

// libFuzzer reads its flags after LLVMFuzzerInitialize; a crash is written while
// the input runs in the private folder, so without a prefix of its own the
// artifact goes to the folder the fuzzer was started in.
static void add_artifact_prefix(int *argc, char ***argv)
{
    if (!argc || !argv) return;
    for (int i = 1; i < *argc; i++)
        if (!strncmp((*argv)[i], "-artifact_prefix=", 17) || !strncmp((*argv)[i], "-exact_artifact_path=", 21))
            return;
    static char flag[4200];
    static char *args[1024];
    if (*argc + 2 > 1024) return;
    snprintf(flag, sizeof flag, "-artifact_prefix=%s/", start_dir);
    for (int i = 0; i < *argc; i++) args[i] = (*argv)[i];
    args[*argc] = flag;
    args[*argc + 1] = NULL;
    *argc += 1;
    *argv = args;
}

void fuzz_initialize(int *argc, char ***argv)
{
    static int done;
    if (done) return;
    done = 1;
    if (!getcwd(start_dir, sizeof start_dir)) abort();
    add_artifact_prefix(argc, argv);
    snprintf(work_dir, sizeof work_dir, "/tmp/vemo-fuzz-XXXXXX");
    if (!mkdtemp(work_dir)) {
        perror("vemo fuzz: working folder");
        abort();
    }
    atexit(remove_work_dir);
    const char *keep = getenv("VEMO_FUZZ_STDOUT");
    if (!keep || strcmp(keep, "1") != 0) {
        if (!freopen("/dev/null", "w", stdout)) abort();
    }
    input_silent();  // a search the harness starts itself sees no input, as at a quiet terminal
    engine_start();  // builds the direction table and the keys, once, as one run of the program does
}

void fuzz_close_log()
{
    if (fz1) fclose(fz1);
    fz1 = NULL;
}

void fuzz_finish_input()
{
    fuzz_close_log();
    input_silent();
    if (chdir(start_dir) != 0) fuzz_fail("fuzz_finish_input", "cannot go back to the start folder", 0);
}

void fuzz_start_engine(Position *p, int read_config)
{
    fuzz_close_log();
    if (chdir(work_dir) != 0) fuzz_fail("fuzz_start_engine", "cannot enter the working folder", 0);
    engine_reset();  // one input's state cannot leak into the next
    search_node_cap = FUZZ_NODE_CAP;
    // the table of the Hash option: larger than 1 MB refused like a failed
    // allocation, so that inputs stay fast and the refusal is exercised
    hash_mb_limit = 1;
    // and more than two search threads the same way
    deep_threads_limit = 2;
    memset(p, 0, sizeof *p);

    // main()'s order, without the banner
    engine_start();
    init(p);
    fenread(p, start_fen);
    if (read_config) config();
    open_log();
}

void fuzz_write_file(const char *name, const uint8_t *data, size_t size)
{
    FILE *f = fopen(name, "wb");
    if (!f) fuzz_fail("fuzz_write_file", name, 0);
    if (size && fwrite(data, 1, size, f) != size) fuzz_fail("fuzz_write_file", name, (int)size);
    fclose(f);
}

void fuzz_check_position(const Position *p, const char *where)
{
    const char *fault = position_fault(p);
    if (fault) fuzz_fail(where, fault, p->stack_ply);
    if (p->stack_ply >= STACK_SIZE) fuzz_fail(where, "stack_ply out of the stack", p->stack_ply);
}
