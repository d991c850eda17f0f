#!/usr/bin/env python3
"""The search speed of one engine binary against another's.

Runs NEW and OLD by turns (the order flips every round, so that a drift in
the machine's load falls on both), each from a fresh process: uci, Hash,
position, go movetime. Reads the nodes per second of the last info line and
prints each position's ratio new/old per round, then the means.

    tools/nps_ratio.py NEW OLD [--rounds 3] [--movetime 2000] [--hash 16]
                       [--new-option NAME=VALUE] [--old-option NAME=VALUE]

An option (repeatable) is set for that side only, after Hash: for example
--new-option EvalFile=random.nnue measures the net against the tapered
evaluation of OLD.
"""
import argparse
import statistics
import subprocess
import sys

POSITIONS = [
    ("start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
    ("middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"),
    ("kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
    ("endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"),
]


def nps_of(binary, fen, movetime, hash_mb, options):
    """The nps of one search, from the last info line that gives one."""
    # a Vemo binary starts in its console mode: uci switches it over
    lines = ["uci", "setoption name Hash value %d" % hash_mb]
    lines += ["setoption name %s value %s" % tuple(o.split("=", 1)) for o in options]
    lines += ["isready", "position fen " + fen, "go movetime %d" % movetime]
    proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    proc.stdin.write("\n".join(lines) + "\n")
    proc.stdin.flush()
    nps = None
    try:
        for line in proc.stdout:
            words = line.split()
            if words[:1] == ["info"] and "nps" in words:
                at = words.index("nps") + 1
                if at < len(words) and words[at].isdigit():
                    nps = int(words[at])
            if words[:1] == ["bestmove"]:
                break
        proc.stdin.write("quit\n")
        proc.stdin.flush()
    except BrokenPipeError:
        pass
    finally:
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    if nps is None:
        sys.exit("%s printed no nps for %s" % (binary, fen))
    return nps


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("new")
    ap.add_argument("old")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--movetime", type=int, default=2000)
    ap.add_argument("--hash", type=int, default=16)
    ap.add_argument("--new-option", action="append", default=[])
    ap.add_argument("--old-option", action="append", default=[])
    args = ap.parse_args()
    if any("=" not in o for o in args.new_option + args.old_option):
        sys.exit("an option is NAME=VALUE")
    if args.rounds < 1 or args.movetime < 1 or args.hash < 1:
        sys.exit("rounds, movetime and hash must be at least 1")

    ratios = {name: [] for name, _ in POSITIONS}
    round_means = []
    for r in range(args.rounds):
        this_round = []
        for name, fen in POSITIONS:
            order = [("new", args.new, args.new_option), ("old", args.old, args.old_option)]
            if r % 2:
                order.reverse()
            got = {}
            for who, binary, options in order:
                got[who] = nps_of(binary, fen, args.movetime, args.hash, options)
            ratio = got["new"] / got["old"]
            ratios[name].append(ratio)
            this_round.append(ratio)
            print("round %d  %-10s  new %9d  old %9d  ratio %.3f" % (r + 1, name, got["new"], got["old"], ratio),
                  flush=True)
        round_means.append(statistics.mean(this_round))
        print("round %d  mean ratio %.3f" % (r + 1, round_means[-1]), flush=True)
    print()
    for name, _ in POSITIONS:
        print("%-10s  mean ratio %.3f" % (name, statistics.mean(ratios[name])))
    spread = " (rounds %.3f .. %.3f)" % (min(round_means), max(round_means)) if args.rounds > 1 else ""
    print("mean ratio new/old %.3f%s" % (statistics.mean(round_means), spread))


if __name__ == "__main__":
    main()
