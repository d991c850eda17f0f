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
        if (!strncmp((*argv)[i], "-artifact_prefix=", 17) || !strncmp((*argv)[i], "-exact_artifact_path=", 21)) return;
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
    input_from_memory("", 0);
    init_d_table();
    init_hash();  // once: the keys come from the unseeded rand, as in one run of the program
}

void fuzz_close_log()
{
    if (fz1) fclose(fz1);
    fz1 = NULL;
}

void fuzz_finish_input()
{
    fuzz_close_log();
    input_from_memory("", 0);
    if (chdir(start_dir) != 0) fuzz_fail("fuzz_finish_input", "cannot go back to the start folder", 0);
}

// The values every global has when the program starts (static initialisation),
// so that one input's state cannot leak into the next.
static void reset_globals()
{
    // position and move generation
    rooks[0] = 91; rooks[1] = 98; rooks[2] = 21; rooks[3] = 28;
    kings[0] = 95; kings[1] = 25;
    UCI_Chess960 = 0;
    ply = 0;
    hash_hit = 0;
    null_moves = 0;
    memset(movestack, 0, sizeof movestack);
    memset(list_test, 0, sizeof list_test);
    memset(list_qs, 0, sizeof list_qs);
    memset(list2, 0, sizeof list2);
    memset(list22, 0, sizeof list22);
    memset(&p2, 0, sizeof p2);

    // search control and observation
    search_time = start_search = deadline_base = 0;
    search_budget = 0;
    search_depth = exit_search = 0;
    checknodes = checknodes_qs = update_output = 0;
    UCI_mode = 0;
    CONSOLE = 1;
    QS_SEARCH = 1;
    Null_move = 1;
    ponder_mode = PONDER_STOP = 0;
    bkup_time = 0;
    DEBUG = 0;
    calctime = 15000;
    stop_at_input_end = 0;
    inc_totalmoves = inc_qnodes = 0;
    null_move_calls = null_move_cutoffs = beta_one = beta_not_one = 0;
    sel_depth = ALPHA_VAL = alpha_value = 0;
    memset(&current_move_show, 0, sizeof current_move_show);
    currmove_number = legal_moves = 0;
    memset(&bkup, 0, sizeof bkup);
    memset(killer, 0, sizeof killer);
    memset(killer2, 0, sizeof killer2);
    memset(mate_killer1, 0, sizeof mate_killer1);
    memset(mate_killer2, 0, sizeof mate_killer2);
    memset(pv, 0, sizeof pv);
    memset(pv_length, 0, sizeof pv_length);
    search_node_cap = FUZZ_NODE_CAP;
    // the table of the Hash option: freed, and larger than 1 MB refused like a
    // failed allocation, so that inputs stay fast and the refusal is exercised
    hash_resize(0);
    hash_mb_limit = 1;
    table_generation = 0;
    deep_new_game();
    search_node_limit = 0;
    pondering = 0;
    go_ponder = 0;
    memset(root_only, 0, sizeof root_only);
    root_only_count = 0;
    position_refused = 0;

    // front ends, configuration, log, perft
    game_over = GAME_ON;
    own_book = 0;
    RESEARCH_VALUE = 50;
    w_time = b_time = w_inc = b_inc = 0;
    S_DEPTH = M_DEPTH = 0;
    PONDER = book_depth = hash_size = 0;
    LOGGING = 1;
    LOG = 0;
    snprintf(log_file, sizeof log_file, "%s", "Vemo.log");
    nodes = upper = lower = 0;
    memset(result, 0, sizeof result);
    memset(result2, 0, sizeof result2);
}

void fuzz_start_engine(Position *p, int read_config)
{
    fuzz_close_log();
    if (chdir(work_dir) != 0) fuzz_fail("fuzz_start_engine", "cannot enter the working folder", 0);
    reset_globals();
    memset(p, 0, sizeof *p);

    // main()'s order, without the banner and the table builders (done once)
    set_default_settings();
    init(p);
    fenread(p, start_fen);
    sethash(p);
    LOGGING = 1;
    snprintf(log_file, sizeof log_file, "%s", "Vemo.log");
    set_default_piece_values();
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
