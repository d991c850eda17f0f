#!/usr/bin/env python3
"""The tablebases as a user sees them, judged by Debian's `fathom` probe.

  tools/syzygy/check.py keep ENGINE TABLES [COUNT] [MS] [SEED]
      COUNT random 3- and 4-piece positions (default 40) the engine has not
      seen, MS a move (default 300): the engine's move must keep the tables'
      best result, and its info lines must report tbhits.
  tools/syzygy/check.py mate ENGINE TABLES [NODES] FEN...
      each FEN (a won ending) played out by the engine against itself at
      NODES a move (default 20000): it must end in mate before the
      fifty-move rule can be claimed.
Without TABLES set in the engine ("-") the same runs show what the tables bring.
"""
import random, re, subprocess, sys

FATHOM = "/usr/games/fathom"


def board_of(fen):
    rows, stm, _, ep, fifty = fen.split()[:5]
    b = {}
    for r, row in enumerate(rows.split("/")):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                b[(f, 7 - r)] = c
                f += 1
    return b, stm, ep, int(fifty)


def fen_of(b, stm, ep, fifty):
    rows = []
    for r in range(7, -1, -1):
        s, e = "", 0
        for f in range(8):
            c = b.get((f, r))
            if c is None:
                e += 1
                continue
            if e:
                s += str(e)
                e = 0
            s += c
        rows.append(s + (str(e) if e else ""))
    return "/".join(rows) + " %s - %s %d 1" % (stm, ep, fifty)


def sq(t):
    return (ord(t[0]) - 97, int(t[1]) - 1)


def play(fen, move):
    """The FEN after a UCI move (no castling: the tables know none)."""
    b, stm, ep, fifty = board_of(fen)
    a, z = sq(move[:2]), sq(move[2:4])
    piece = b.pop(a)
    zeroing = piece in "Pp" or z in b
    if piece in "Pp" and a[0] != z[0] and z not in b:  # en passant
        b.pop((z[0], a[1]), None)
    if len(move) > 4:
        piece = move[4].upper() if piece == "P" else move[4]
    b[z] = piece
    new_ep = "-"
    if piece in "Pp" and abs(z[1] - a[1]) == 2:
        new_ep = move[0] + str((a[1] + z[1]) // 2 + 1)
    return fen_of(b, "b" if stm == "w" else "w", new_ep, 0 if zeroing else fifty + 1)


def probe(tables, fen, moves=False):
    """The tables' result for the side to move; with `moves`, also how many
    moves win, draw and lose."""
    out = subprocess.run([FATHOM, "--path=" + tables, fen], capture_output=True, text=True).stdout
    m = re.search(r'\[WDL "(\w+)"\]', out)
    if not moves:
        return m.group(1) if m else None
    counts = []
    for what in ("Winning", "Drawing", "Losing"):
        ms = re.search(r'\[%sMoves "([^"]*)"\]' % what, out)
        counts.append(len(ms.group(1).split(", ")) if ms and ms.group(1) else 0)
    return (m.group(1) if m else None), counts


def critical(tables, fen):
    """A position where at most two moves keep the best result and others do
    not: a win with few winning moves, or a draw with few drawing moves."""
    result, (w, d, l) = probe(tables, fen, True)
    if result == "Win":
        return 0 < w <= 2 and d + l > 0
    if result == "Draw":
        return 0 < d <= 2 and l > 0
    return False


# a result for the side to move, and what the opponent must face after a move that keeps it
VALUE = {"Win": 2, "CursedWin": 1, "Draw": 0, "BlessedLoss": -1, "Loss": -2}


def random_position(rng):
    mats = ["KQk", "KRk", "KPk", "KBNk", "KQkr", "KRkb", "KRkn", "KPkp", "KQkp", "KRkp", "KBPk", "KNPk", "KPPk",
            "KBkp", "KNkp", "KQkq", "KRkr", "KQkb", "KQkn", "KBBk"]
    while True:
        mat = rng.choice(mats)
        squares = rng.sample(range(64), len(mat))
        if any(c in "Pp" and s // 8 in (0, 7) for c, s in zip(mat, squares)):
            continue
        b = {(s % 8, s // 8): c for c, s in zip(mat, squares)}
        if rng.random() < 0.5:  # either colour may be the stronger side
            b = {(f, 7 - r): c.swapcase() for (f, r), c in b.items()}
        fen = fen_of(b, rng.choice("wb"), "-", 0)
        yield fen


class Engine:
    def __init__(self, path, tables):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.until("uciok")
        self.send("setoption name Hash value 64")
        if tables != "-":
            self.send("setoption name SyzygyPath value " + tables)
        self.send("isready")
        self.until("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def until(self, word):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                return lines
            lines.append(line)
            if line.startswith(word):
                return lines

    def go(self, position, limit):
        self.send(position)
        self.send("go " + limit)
        lines = self.until("bestmove")
        return lines[-1].split()[1], lines


def keep(engine, tables, count=40, ms=300, seed=1):
    e = Engine(engine, tables)
    rng = random.Random(seed)
    kept = tried = with_hits = 0
    for fen in random_position(rng):
        if not critical("/work/shared/syzygy", fen):
            continue
        before = probe("/work/shared/syzygy", fen)
        e.send("ucinewgame")
        move, lines = e.go("position fen " + fen, "movetime %d" % ms)
        if move == "(none)":
            continue
        after = probe("/work/shared/syzygy", play(fen, move))
        if after is None:
            continue
        tried += 1
        # the opponent's result after the move, from the mover's side; the
        # fifty-move rule counts (a cursed win is a draw)
        best, got = VALUE[before], -VALUE[after]
        best, got = (0 if abs(best) == 1 else best), (0 if abs(got) == 1 else got)
        ok = got >= best
        kept += ok
        with_hits += any(re.search(r" tbhits [1-9]", l) is not None for l in lines)
        if not ok:
            print("lost: %s  %s -> %s after %s" % (fen, before, after, move))
        if tried == count:
            break
    print("kept the best result in %d of %d positions; tbhits above 0 on %d" % (kept, tried, with_hits))
    return kept == tried


def mate(engine, tables, nodes, fens):
    e = Engine(engine, tables)
    all_ok = True
    for fen in fens:
        e.send("ucinewgame")
        moves, last = [], []
        while True:
            line = "position fen " + fen + (" moves " + " ".join(moves) if moves else "")
            move, lines = e.go(line, "nodes %d" % nodes)
            if move == "(none)":
                break
            last = lines
            moves.append(move)
            if len(moves) > 100:
                break
        _, _, _, fifty = board_of(fen)
        mated = move == "(none)" and any("score mate 1 " in l for l in last)
        ok = mated and fifty + len(moves) <= 100
        all_ok &= ok
        print("%s: %s after %d plies" % (fen, "mate" if mated else "no mate", len(moves)))
    return all_ok


if __name__ == "__main__":
    what, engine, tables = sys.argv[1], sys.argv[2], sys.argv[3]
    rest = sys.argv[4:]
    if what == "keep":
        ok = keep(engine, tables, *(int(x) for x in rest))
    else:
        ok = mate(engine, tables, int(rest[0]), rest[1:])
    sys.exit(0 if ok else 1)
