// tests/support/support.cpp
#include "support.h"
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include "console/console.h"
#include "eval/eval.h"
#include "io/io.h"
#include "position/position.h"

void engine_setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    engine_start();
}

std::string stdout_of(const std::function<void()> &f)
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    f();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// The program's start runs before any test, as it runs before any command in
// the program: a test that changes a setting first keeps its value.
static const bool started = (engine_setup(), true);

void load(Position *p, const char *fen)
{
    engine_setup();
    init(p);
    fenread(p, fen);
    p->material = material_recount(p);
}

std::string board_of(const char *fen, const std::vector<std::string> &moves)
{
    Position p;
    load(&p, fen);
    for (const std::string &m : moves) {
        int i = scan_input(m.c_str(), &p);
        EXPECT_GE(i, 0) << m;
        if (i < 0) break;
        MoveList list;
        makemovelist(&p, list);
        domove(list[i], &p);
    }
    return stdout_of([&] { output_board(&p); });
}

uint64_t leaves(Position *p, int depth)
{
    Move list[256];
    int n = makemovelist(p, list);
    if (depth <= 1) return depth == 1 ? (uint64_t)n : 1;
    uint64_t total = 0;
    for (int i = 0; i < n; i++) {
        domove(list[i], p);
        total += leaves(p, depth - 1);
        undomove(p);
    }
    return total;
}

TempDir::TempDir(const std::map<std::string, std::string> &files)
{
    char tmpl[] = "/tmp/vemo-test-XXXXXX";
    path = mkdtemp(tmpl);
    for (const auto &f : files) {
        std::ofstream out(path + "/" + f.first, std::ios::binary);
        out << f.second;
    }
}

TempDir::~TempDir()
{
    std::string cmd = "rm -rf '" + path + "'";
    if (system(cmd.c_str()) != 0) {}
}

std::string read_stream(FILE *f)
{
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

std::string TempDir::read(const std::string &name) const
{
    std::ifstream in(path + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempDir::exists(const std::string &name) const { return access((path + "/" + name).c_str(), F_OK) == 0; }

std::string run_vemo(const std::string &script, const std::string &dir, const char *arg)
{
    EngineProcess e(dir, arg);
    if (!script.empty() && write(e.to_engine, script.data(), script.size()) < 0) {}
    close(e.to_engine);
    e.to_engine = -1;
    e.wait_exit(60000);
    return e.seen;
}

EngineProcess::EngineProcess(const std::string &dir, const char *arg)
    : EngineProcess(dir, arg ? std::vector<std::string>{arg} : std::vector<std::string>{})
{}

EngineProcess::EngineProcess(const std::string &dir, const std::vector<std::string> &args)
{
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) abort();
    pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char *> argv;
        argv.push_back((char *)"vemo");
        for (const std::string &a : args) argv.push_back((char *)a.c_str());
        argv.push_back(NULL);
        execv(VEMO_BINARY, argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_engine = in[1];
    from_engine = out[0];
}

EngineProcess::~EngineProcess()
{
    if (to_engine >= 0) close(to_engine);
    if (pid > 0 && wait_exit(2000) < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, NULL, 0);
    }
    if (from_engine >= 0) close(from_engine);
}

void EngineProcess::send(const std::string &line)
{
    std::string l = line + "\n";
    if (write(to_engine, l.data(), l.size()) < 0) {}
}

static bool read_some(int fd, std::string &seen, int timeout_ms)
{
    struct pollfd pfd = {fd, POLLIN, 0};
    if (poll(&pfd, 1, timeout_ms) <= 0) return false;
    char buf[65536];
    ssize_t r = read(fd, buf, sizeof buf);
    if (r <= 0) return false;
    seen.append(buf, r);
    return true;
}

std::string EngineProcess::read_until(const std::string &needle, int timeout_ms)
{
    int waited = 0;
    for (;;) {
        size_t at = seen.find(needle, consumed);
        if (at != std::string::npos) {
            std::string part = seen.substr(consumed, at + needle.size() - consumed);
            consumed = at + needle.size();
            return part;
        }
        if (waited >= timeout_ms) return "";
        if (!read_some(from_engine, seen, 50)) waited += 50;
    }
}

int EngineProcess::wait_exit(int timeout_ms)
{
    if (pid <= 0) return -1;
    for (int waited = 0;; waited += 10) {
        while (read_some(from_engine, seen, 0)) {}
        int status;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            while (read_some(from_engine, seen, 0)) {}
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (waited >= timeout_ms) return -1;
        // at end of output poll() answers at once, so pace the loop ourselves
        if (!read_some(from_engine, seen, 10)) usleep(10000);
    }
}

std::map<int, SuiteLine> read_suite(const std::string &file)
{
    std::map<int, SuiteLine> lines;
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        size_t semi = line.find(';');
        if (semi == std::string::npos) continue;
        SuiteLine s{};
        s.fen = line.substr(0, semi);
        for (size_t at = line.find(";D", semi); at != std::string::npos; at = line.find(";D", at + 1)) {
            int d = line[at + 2] - '0';
            if (d >= 1 && d <= 9) {
                s.expected[d] = strtoull(line.c_str() + at + 4, NULL, 10);
                if (d > s.depths) s.depths = d;
            }
        }
        lines[number] = s;
    }
    return lines;
}

std::string mask_after(std::string text, const std::string &marker)
{
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        size_t start = at + marker.size();
        size_t end = start;
        while (end < text.size() && text[end] == ' ') end++;
        size_t digits = end;
        while (digits < text.size() &&
               (isdigit((unsigned char)text[digits]) || text[digits] == '.' || text[digits] == ':'))
            digits++;
        if (digits > end) text.replace(start, digits - start, "#");
    }
    return text;
}

std::string after_setoption(EngineProcess &engine, const std::string &line)
{
    engine.send(line);
    engine.send("isready");
    std::string out = engine.read_until("readyok\n");
    // the option echo lines come first, then what the option itself says
    size_t at = out.find("arg5: ");
    if (at != std::string::npos) out = out.substr(out.find('\n', at) + 1);
    return out;
}
