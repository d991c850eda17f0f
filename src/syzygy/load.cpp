// syzygy/load.cpp: opening the probing library, and loading the tables of a
// path. The library is opened with dlopen rather than linked: Debian ships it
// as a shared library only, and a program linked to it would not start on a
// machine without it. Loading runs a trial in a child process first, because
// the library asserts (and so aborts) on some damaged table headers.
#include <stdio.h>
#include <string.h>
#include "syzygy/fathom.h"
#if defined(VEMO_FATHOM)
#include <dirent.h>
#include <errno.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

int syzygy_probe_depth = SYZYGY_DEPTH_MIN;
int syzygy_rule50 = 1;
int syzygy_probe_limit = SYZYGY_LIMIT_MAX;
int syzygy_largest = 0;

#if defined(VEMO_FATHOM)
FathomCalls fathom = {};

// The library frees the tables of its last load itself when it loads again
// (and fails if tb_free came between); an empty path only stops the probes.
static void free_tables() { syzygy_largest = 0; }

// The library's entry points; a message into *why when it cannot be opened.
static bool open_library(const char **why)
{
    if (fathom.init) return true;
    static char reason[256];
    void *h = dlopen("libfathom.so.1", RTLD_NOW | RTLD_LOCAL);
    if (h == NULL) {
        const char *e = dlerror();
        snprintf(reason, sizeof reason,
                 "the probing library libfathom.so.1 (Debian's libfathom1) cannot be opened (%s)", e ? e : "?");
        *why = reason;
        return false;
    }
    FathomCalls f;
    // the casts from a data pointer are the way dlsym hands out functions
    f.init = (bool (*)(const char *))dlsym(h, "tb_init");
    f.probe_wdl = (decltype(f.probe_wdl))dlsym(h, "tb_probe_wdl_impl");
    f.root_dtz = (decltype(f.root_dtz))dlsym(h, "tb_probe_root_dtz");
    f.root_wdl = (decltype(f.root_wdl))dlsym(h, "tb_probe_root_wdl");
    f.root = (decltype(f.root))dlsym(h, "tb_probe_root_impl");
    f.largest = (unsigned *)dlsym(h, "TB_LARGEST");
    if (!f.init || !f.probe_wdl || !f.root_dtz || !f.root_wdl || !f.root || !f.largest) {
        snprintf(reason, sizeof reason, "libfathom.so.1 lacks the probe functions this engine calls");
        *why = reason;
        dlclose(h);
        return false;
    }
    fathom = f;
    return true;
}

// A table file's name: K, pieces, v, K, pieces, and the kind.
static bool table_name(const char *name)
{
    const size_t n = strlen(name);
    if (n < 9 || name[0] != 'K' || (strcmp(name + n - 5, ".rtbw") != 0 && strcmp(name + n - 5, ".rtbz") != 0))
        return false;
    const char *v = strchr(name, 'v');
    if (v == NULL || v[1] != 'K') return false;
    for (const char *c = name; c < name + n - 5; c++)
        if (strchr("KQRBNPv", *c) == NULL) return false;
    return true;
}

// The next folder of a path of folders joined by ':' into folder (empty and
// overlong ones are passed over), *at moved past it; false at the end.
static bool next_folder(const char **at, char *folder, size_t size)
{
    while (**at) {
        const char *start = *at, *end = strchr(start, ':');
        const size_t len = end ? (size_t)(end - start) : strlen(start);
        *at = start + len + (end ? 1 : 0);
        if (len > 0 && len < size) {
            memcpy(folder, start, len);
            folder[len] = 0;
            return true;
        }
    }
    return false;
}

// The table files of the folders of `path`; the first folder that cannot be read into *missing.
static int count_tables(const char *path, char *missing, size_t cap)
{
    int count = 0;
    missing[0] = 0;
    char folder[SYZYGY_PATH_MAX + 1];
    for (const char *at = path; next_folder(&at, folder, sizeof folder);) {
        DIR *d = opendir(folder);
        if (d == NULL) {
            if (missing[0] == 0) snprintf(missing, cap, "%s", folder);
            continue;
        }
        for (struct dirent *e; (e = readdir(d)) != NULL;)
            if (table_name(e->d_name)) count++;
        closedir(d);
    }
    return count;
}

// A legal position of the material a table file names (white the first
// side), white to move: the kings in opposite corners, white's other pieces
// where none of them can reach h8, black's on the far side of the board.
static void probe_material(const char *name)
{
    static const int white_at[] = {16, 24, 25, 34, 32, 33}, black_at[] = {46, 47, 38, 39, 45, 44};
    uint64_t side[2] = {1ull << 0, 1ull << 63}, kind[7] = {0, 0, 0, 0, 0, 0, (1ull << 0) | (1ull << 63)};
    int s = 0, used[2] = {0, 0};
    for (const char *c = name + 1; *c && *c != '.'; c++) {
        if (*c == 'v') {
            s = 1;
            c++;  // the second king
            continue;
        }
        const char *k = strchr("PNBRQ", *c);
        if (k == NULL || used[s] >= 6) return;
        const uint64_t bit = 1ull << (s == 0 ? white_at : black_at)[used[s]++];
        side[s] |= bit;
        kind[1 + (k - "PNBRQ")] |= bit;
    }
    static TbRootMoves moves;
    fathom.probe_wdl(side[0], side[1], kind[6], kind[5], kind[4], kind[3], kind[2], kind[1], 0, true);
    fathom.root_dtz(side[0], side[1], kind[6], kind[5], kind[4], kind[3], kind[2], kind[1], 0, 0, 0, true, false,
                    true, &moves);
}

// Loads the path in a child process, whose stray output goes nowhere, and
// probes each table once there (the library reads a table's header at its
// first probe): false when the library dies of it. A machine that cannot
// fork skips the trial.
static bool trial_load(const char *path)
{
    fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return true;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
            close(null);
        }
        if (!fathom.init(path)) _exit(1);
        char folder[SYZYGY_PATH_MAX + 1];
        for (const char *at = path; next_folder(&at, folder, sizeof folder);)
            if (DIR *d = opendir(folder)) {
                for (struct dirent *e; (e = readdir(d)) != NULL;)
                    if (table_name(e->d_name)) probe_material(e->d_name);
                closedir(d);
            }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno == EINTR) continue;
        return true;
    }
    return !WIFSIGNALED(status);
}
#endif

int syzygy_set_path(const char *path)
{
    if (strcmp(path, "<empty>") == 0) path = "";
#if defined(VEMO_FATHOM)
    free_tables();
    if (path[0] == 0) {
        printf("info string SyzygyPath is empty: no tablebases\n");
        return 0;
    }
    if (strlen(path) > SYZYGY_PATH_MAX) {
        printf("info string SyzygyPath is longer than %d characters: no tablebases\n", SYZYGY_PATH_MAX);
        return 0;
    }
    const char *why = NULL;
    if (!open_library(&why)) {
        printf("info string SyzygyPath %s: %s; no tablebases\n", path, why);
        return 0;
    }
    char missing[SYZYGY_PATH_MAX + 1];
    const int count = count_tables(path, missing, sizeof missing);
    if (count == 0) {
        if (missing[0])
            printf("info string SyzygyPath %s: folder %s cannot be read; no tablebases\n", path, missing);
        else printf("info string SyzygyPath %s: no table files found; no tablebases\n", path);
        return 0;
    }
    if (!trial_load(path)) {
        printf(
            "info string SyzygyPath %s: a table file is damaged (the probing library fails on it); no "
            "tablebases\n",
            path);
        return 0;
    }
    // the library reports a table it refuses as an "info string" line on
    // the standard output; its messages on the standard error (each failed
    // unmapping of the last load's tables) say nothing to a host
    fflush(stderr);
    const int saved = dup(2), null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    const bool loaded = fathom.init(path);
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    if (null >= 0) close(null);
    if (!loaded) {
        printf("info string SyzygyPath %s: the tables cannot be loaded; no tablebases\n", path);
        return 0;
    }
    syzygy_largest = (int)*fathom.largest;
    if (syzygy_largest == 0) {
        printf("info string SyzygyPath %s: %d table files found, none usable; no tablebases\n", path, count);
        return 0;
    }
    printf("info string SyzygyPath %s: %d table files found, up to %d pieces%s%s\n", path, count, syzygy_largest,
           missing[0] ? "; folder cannot be read: " : "", missing);
    return count;
#else
    syzygy_largest = 0;
    if (path[0] != 0)
        printf("info string SyzygyPath %s: this build has no tablebases (built without libfathom-dev)\n", path);
    return 0;
#endif
}

bool syzygy_supported()
{
#if defined(VEMO_FATHOM)
    const char *why = NULL;
    return open_library(&why);
#else
    return false;
#endif
}

void reset_syzygy_globals()
{
#if defined(VEMO_FATHOM)
    free_tables();
#endif
    syzygy_largest = 0;
    syzygy_probe_depth = SYZYGY_DEPTH_MIN;
    syzygy_rule50 = 1;
    syzygy_probe_limit = SYZYGY_LIMIT_MAX;
}
