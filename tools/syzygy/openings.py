#!/usr/bin/env python3
"""Openings for games that reach the tablebases: random legal endings of 4 to
8 pieces, as an EPD file (one FEN a line) for the match harness.

  tools/syzygy/openings.py COUNT SEED > tools/syzygy/openings.epd

A game from a position whose result is plain gives both engines the same
result and says nothing, so: the 4-piece ones are in the tables and need
accurate play (Debian's `fathom` judges, from /work/shared/syzygy): a win at
least 40 plies from the next capture, pawn move or mate, or a result that at
most two moves hold; the larger ones, which reach the tables through
captures and promotions, are those Stockfish (depth 12, no tables) finds
from 0.6 to 3 pawns ahead for one side: a game the stronger side presses,
so that converting or holding the ending decides it.
"""
import random, re, subprocess, sys

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from check import FATHOM, critical, fen_of  # noqa: E402

TABLES = "/work/shared/syzygy"


def long_win(fen):
    out = subprocess.run([FATHOM, "--path=" + TABLES, fen], capture_output=True, text=True).stdout
    w, d = re.search(r'\[WDL "(\w+)"\]', out), re.search(r'\[DTZ "(-?\d+)"\]', out)
    return bool(w and d and w.group(1) == "Win" and int(d.group(1)) >= 40)


class Stockfish:
    def __init__(self):
        self.p = subprocess.Popen(["/usr/games/stockfish"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.send("uci")
        self.send("isready")
        self.until("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def until(self, word):
        lines = []
        for line in self.p.stdout:
            lines.append(line)
            if line.startswith(word):
                break
        return lines

    def balanced(self, fen):
        self.send("position fen " + fen)
        self.send("go depth 12")
        scores = [l for l in self.until("bestmove") if " score " in l]
        if not scores:
            return False
        m = re.search(r"score (cp|mate) (-?\d+)", scores[-1])
        return m.group(1) == "cp" and 60 <= abs(int(m.group(2))) <= 300

FOUR = ["KQkr", "KRkb", "KRkn", "KBNk", "KRkp", "KQkp", "KPkp", "KBkp", "KNkp", "KPPk", "KBPk"]
MORE = ["KRPkr", "KBPkb", "KPPkp", "KRPkp", "KNPkp", "KBPkn", "KRkbp", "KRPPkr", "KQPkq", "KRBkr", "KPPkpp",
        "KBPPkb", "KRPPkrp", "KRPPkrpp", "KQPPkqp", "KRBPkrp", "KBPPkbp", "KNPPknp", "KRPkbp", "KPPPkpp",
        "KBNPkp", "KRPPkbp"]

STEPS = {"N": [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)],
         "K": [(1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)]}
LINES = {"B": [(1, 1), (1, -1), (-1, 1), (-1, -1)], "R": [(1, 0), (-1, 0), (0, 1), (0, -1)]}
LINES["Q"] = LINES["B"] + LINES["R"]


def attacked(b, target, white):
    """Is `target` attacked by the pieces of that colour?"""
    for (f, r), c in b.items():
        if c.isupper() != white:
            continue
        k = c.upper()
        if k == "P":
            if target[1] - r == (1 if white else -1) and abs(target[0] - f) == 1:
                return True
        elif k in STEPS:
            if (target[0] - f, target[1] - r) in STEPS[k]:
                return True
        else:
            for df, dr in LINES[k]:
                x, y = f + df, r + dr
                while 0 <= x < 8 and 0 <= y < 8:
                    if (x, y) == target:
                        return True
                    if (x, y) in b:
                        break
                    x, y = x + df, y + dr
    return False


def legal_position(rng, mat):
    squares = rng.sample(range(64), len(mat))
    if any(c in "Pp" and s // 8 in (0, 7) for c, s in zip(mat, squares)):
        return None
    b = {(s % 8, s // 8): c for c, s in zip(mat, squares)}
    if rng.random() < 0.5:  # either colour may be the stronger side
        b = {(f, 7 - r): c.swapcase() for (f, r), c in b.items()}
    stm = rng.choice("wb")
    king_not_to_move = next(s for s, c in b.items() if c == ("k" if stm == "w" else "K"))
    if attacked(b, king_not_to_move, stm == "w"):
        return None
    return fen_of(b, stm, "-", 0)


def main():
    count, seed = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    made = set()
    sf = Stockfish()
    while len(made) < count:
        four = len(made) % 3 == 0
        fen = legal_position(rng, rng.choice(FOUR if four else MORE))
        if fen is None or fen in made:
            continue
        if four and not (long_win(fen) or critical(TABLES, fen)):
            continue
        if not four and not sf.balanced(fen):
            continue
        made.add(fen)
        print(fen, flush=True)


if __name__ == "__main__":
    main()
