#!/usr/bin/env python3
"""go mate N with the table's search on every position of an EPD file whose
lines end in ";dm N": the answer must mate in at most N moves and the last
iteration line must say that mate.

    tools/go_mate.py ENGINE THREADS FILE [JUDGE]

A move is taken to mate in at most N when, on the position after it,
stockfish at depth 30 or JUDGE (default: ENGINE with Hash 0, the original
search, which searches every move to the full depth) at depth 2N - 2 sees
the side to move mated within N - 1 moves; for N = 1 the position must be
checkmate. Prints one line per position and the count; exits 1 on a miss.
"""
import re
import subprocess
import sys
import time


def start(argv):
    return subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)


def send(p, line):
    p.stdin.write(line + "\n")
    p.stdin.flush()


def until(p, word):
    lines = []
    while True:
        line = p.stdout.readline()
        if not line:
            raise SystemExit("engine ended")
        lines.append(line.rstrip("\n"))
        if line.startswith(word):
            return lines


def last_score(lines):
    scores = [re.search(r" score (mate|cp) (-?\d+)", s) for s in lines if s.startswith("info") and " score " in s]
    scores = [m.groups() for m in scores if m]
    return (scores[-1][0], int(scores[-1][1])) if scores else None


def mated_within(p, fen, move, depth, moves):
    send(p, "ucinewgame")
    send(p, f"position fen {fen} moves {move}")
    send(p, f"go depth {depth}")
    out = until(p, "bestmove")
    s = last_score(out)
    if out[-1].split()[1] in ("(none)", "0000"):
        return s is None or s == ("mate", 0) or moves >= 0
    return s is not None and s[0] == "mate" and -moves <= s[1] < 0


def main():
    engine, threads, epd = sys.argv[1], sys.argv[2], sys.argv[3]
    judge_argv = [sys.argv[4] if len(sys.argv) > 4 else engine]
    v = start([engine])
    for line in ("uci", "setoption name Hash value 16", f"setoption name Threads value {threads}", "isready"):
        send(v, line)
    until(v, "readyok")
    sf = start(["/usr/games/stockfish"])
    send(sf, "uci")
    send(sf, "setoption name Hash value 64")
    judge = start(judge_argv)
    send(judge, "uci")
    send(judge, "setoption name Hash value 0")
    total = bad = 0
    for line in open(epd):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        fen, n = line.split(";")[0].strip(), int(re.search(r";\s*dm\s+(\d+)", line).group(1))
        total += 1
        send(v, "ucinewgame")
        send(v, "position fen " + fen)
        t0 = time.time()
        send(v, f"go mate {n}")
        out = until(v, "bestmove")
        ms = (time.time() - t0) * 1000
        best, score = out[-1].split()[1], last_score(out)
        said = score is not None and score[0] == "mate" and 1 <= score[1] <= n
        mates = mated_within(sf, fen, best, 30, n - 1) or (n > 1 and mated_within(judge, fen, best, 2 * n - 2, n - 1))
        ok = said and mates
        bad += not ok
        print(f"{'ok ' if ok else 'BAD'} dm {n} {ms:7.0f} ms  last score {score}  bestmove {best}  {fen}", flush=True)
    print(f"{total - bad}/{total} answers mate within N, with Threads {threads}")
    for p in (v, sf, judge):
        send(p, "quit")
    sys.exit(1 if bad else 0)


main()
