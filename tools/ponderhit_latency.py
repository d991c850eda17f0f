#!/usr/bin/env python3
"""Times the answer to "ponderhit" after a ponder of a given length, as a host
sees it, on a few positions: go ponder on the clock, wait, ponderhit, then
the milliseconds to the bestmove.
   tools/ponderhit_latency.py ENGINE [PONDER_MS] [GO_CLOCK] [setoption lines...]
GO_CLOCK defaults to "wtime 10000 btime 10000 winc 100 binc 100"."""
import subprocess, sys, time

eng = sys.argv[1]
ponder_ms = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
clock = sys.argv[3] if len(sys.argv) > 3 else "wtime 10000 btime 10000 winc 100 binc 100"
options = sys.argv[4:] or ["setoption name Hash value 16"]
positions = [
    "position startpos moves e2e4 e7e5",
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
]
p = subprocess.Popen([eng], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
def send(l): p.stdin.write(l + "\n"); p.stdin.flush()
def until(w):
    while True:
        l = p.stdout.readline()
        if not l or l.startswith(w): return l
send("uci"); until("uciok")
for o in options: send(o)
send("isready"); until("readyok")
worst = 0
for pos in positions:
    send("ucinewgame"); send(pos); send("go ponder " + clock)
    time.sleep(ponder_ms / 1000)
    t = time.time(); send("ponderhit")
    answer = until("bestmove")
    ms = (time.time() - t) * 1000
    worst = max(worst, ms)
    print("%7.0f ms after ponderhit  %s   (%s)" % (ms, answer.strip(), pos[:60]))
print("worst %.0f ms after a ponder of %d ms" % (worst, ponder_ms))
send("quit")
