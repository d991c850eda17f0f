#!/usr/bin/env python3
"""SPSA tuning of the search's numbers (src/deep/params.def) by games.

Each iteration perturbs every tuned number by +-c_k * step (a sign per number
drawn from the seed), plays a few game pairs between the two sides (theta+ as
engine 1, theta- as engine 2, both the tuning build of `make spsa`) through
the match harness, and moves theta by a_k / c_k * (wins - losses) along the
signs. The state goes to a JSON file after every iteration, so that a stopped
run goes on with --resume from where it was; the same seed and results give
the same run.

  tools/spsa/spsa.py --net nets/vemo.nnue --iterations 2000 --pairs 8 \\
      --tc 10+0.1 --concurrency 14 --state spsa.json
  tools/spsa/spsa.py --state spsa.json --resume        # goes on after a stop
  tools/spsa/spsa.py --state spsa.json --emit          # the values now

Python 3 and its standard library only.
"""
import argparse
import hashlib
import json
import math
import os
import random
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PARAMS_FILE = os.path.join(ROOT, "src", "deep", "params.def")
STATE_VERSION = 1
PARAM_LINE = re.compile(r"^PARAM\(\s*(\w+)\s*,\s*(-?\d+)\s*,\s*(-?\d+)\s*,\s*(-?\d+)\s*,\s*(\d+)\s*\)\s*$")


def read_params(path=PARAMS_FILE):
    """The list of params.def: [{name, default, min, max, step}] in its order."""
    params = []
    with open(path) as f:
        for line in f:
            m = PARAM_LINE.match(line.strip())
            if m:
                name, value, lo, hi, step = m.groups()
                params.append({"name": name, "default": int(value), "min": int(lo), "max": int(hi), "step": int(step)})
    return params


# ---- the gain sequences ----------------------------------------------------------------
# The usual chess-engine choice: c_k ends at the number's step, and
# R = a / c^2 ends at r_end, so that in the last iterations a game won or
# lost by theta+ moves a number by r_end steps (0.005: a step per 200
# one-sided games). A is a share of the iterations, which keeps the first
# steps from being the largest by far.


def gains(param, k, config):
    """(a_k, c_k) of one number at iteration k (from 0)."""
    n = config["iterations"]
    alpha, gamma = config["alpha"], config["gamma"]
    big_a = config["a_ratio"] * n
    c_end = param["step"]
    a_end = config["r_end"] * c_end * c_end
    c = c_end * n**gamma
    a = a_end * (big_a + n) ** alpha
    return a / (big_a + k + 1) ** alpha, c / (k + 1) ** gamma


def signs(seed, k, count):
    """The perturbation's signs at iteration k: +1 or -1 per number, from the seed alone."""
    digest = hashlib.sha256(("spsa %d %d" % (seed, k)).encode()).digest()
    rng = random.Random(int.from_bytes(digest[:8], "big"))
    return [1 if rng.random() < 0.5 else -1 for _ in range(count)]


def clamp(x, lo, hi):
    return lo if x < lo else hi if x > hi else x


def engine_value(x, param):
    """The engine's integer for theta x: rounded half up, within the range."""
    return int(clamp(math.floor(x + 0.5), param["min"], param["max"]))


def perturbed(state, k):
    """The engine values of theta+ and theta- at iteration k, and the signs."""
    params = state["params"]
    flip = signs(state["config"]["seed"], k, len(params))
    plus, minus = [], []
    for p, s in zip(params, flip):
        _, c_k = gains(p, k, state["config"])
        plus.append(engine_value(p["theta"] + s * c_k, p))
        minus.append(engine_value(p["theta"] - s * c_k, p))
    return plus, minus, flip


def update(state, k, flip, wins, losses):
    """theta after iteration k, whose games theta+ won and lost so many of."""
    for p, s in zip(state["params"], flip):
        a_k, c_k = gains(p, k, state["config"])
        p["theta"] = clamp(p["theta"] + a_k / c_k * (wins - losses) * s, p["min"], p["max"])


# ---- the state file ----------------------------------------------------------------------


def new_state(params, config):
    tuned = [dict(p, theta=float(p["default"])) for p in params]
    return {"version": STATE_VERSION, "config": config, "params": tuned, "next": 0, "history": []}


def save_state(state, path):
    # written beside and renamed, so that a stop during the write leaves the old file
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        json.dump(state, f, indent=1)
        f.write("\n")
    os.replace(tmp, path)


def load_state(path):
    with open(path) as f:
        state = json.load(f)
    if state.get("version") != STATE_VERSION:
        raise SystemExit("%s: not a state file of this driver (version %r)" % (path, state.get("version")))
    return state


def run(state, path, play, log=print):
    """The iterations left, each saved as it ends. play(k, plus, minus) -> (wins, draws, losses) of theta+."""
    config = state["config"]
    while state["next"] < config["iterations"]:
        k = state["next"]
        plus, minus, flip = perturbed(state, k)
        started = time.time()
        w, d, l = play(k, plus, minus)
        update(state, k, flip, w, l)
        state["history"].append({"k": k, "w": w, "d": d, "l": l})
        state["next"] = k + 1
        save_state(state, path)
        total = sum(h["w"] + h["d"] + h["l"] for h in state["history"])
        # every number moves the same share of its step; the one farthest from its default shows the drift
        a_k, c_k = gains(state["params"][0], k, config)
        moved = abs(a_k / c_k * (w - l)) / state["params"][0]["step"]
        far = max(state["params"], key=lambda p: abs(p["theta"] - p["default"]) / p["step"])
        log(
            "iteration %d/%d: theta+ +%d =%d -%d, %d games in all, %.0f s; each number moved %.3f steps; "
            "farthest from its default: %s %.2f (default %d)"
            % (k + 1, config["iterations"], w, d, l, total, time.time() - started, moved, far["name"], far["theta"],
               far["default"])
        )


# ---- the games -------------------------------------------------------------------------------


def check_engine(engine, params, workdir):
    """The engine must be the tuning build: every number an option it announces."""
    # in the run's folder, where its log file goes
    out = subprocess.run([engine], input="uci\nquit\n", capture_output=True, text=True, timeout=60, cwd=workdir).stdout
    missing = [p["name"] for p in params if "option name %s type spin" % p["name"] not in out]
    if missing:
        raise SystemExit("%s does not announce %s: build the tuning build (make spsa)" % (engine, ", ".join(missing)))


def harness_play(config, params, workdir, log=print):
    """play() through the match harness: one match per iteration, its JSON read back."""

    def play(k, plus, minus):
        out = os.path.join(workdir, "iteration-%05d.json" % k)
        args = ["node", os.path.join(config["match"], "match.mjs")]
        args += ["--e1", config["engine"], "--name1", "plus", "--cwd1", os.path.join(workdir, "run", "plus-{slot}")]
        args += ["--e2", config["engine"], "--name2", "minus", "--cwd2", os.path.join(workdir, "run", "minus-{slot}")]
        for side, values in (("1", plus), ("2", minus)):
            # no log file: thousands of games would fill the disk with it
            for o in ["Hash=16", "Threads=1", "Logging=false", "EvalFile=" + config["net"]]:
                args += ["--opt" + side, o]
            for p, v in zip(params, values):
                args += ["--opt" + side, "%s=%d" % (p["name"], v)]
        args += ["--games", str(2 * config["pairs"]), "--tc", config["tc"], "--concurrency", str(config["concurrency"])]
        # each iteration its own draw of openings, from the seed
        args += ["--openings", config["openings"], "--order", "random", "--seed", str(config["seed"] * 1000003 + k)]
        args += ["--resign", "3,1000", "--draw", "40,8,10", "--json", out]
        with open(os.path.join(workdir, "match.log"), "a") as harness_log:
            harness_log.write("== iteration %d\n" % k)
            harness_log.flush()
            status = subprocess.run(args, stdout=harness_log, stderr=subprocess.STDOUT).returncode
        if status != 0 or not os.path.exists(out):
            raise SystemExit("iteration %d: the harness failed (exit %d); see %s/match.log" % (k, status, workdir))
        with open(out) as f:
            summary = json.load(f)
        if summary.get("interrupted") or summary["games"] != 2 * config["pairs"]:
            raise SystemExit("iteration %d: the match was cut short; --resume plays it again" % k)
        for e in summary["engines"]:
            faults = {n: c for n, c in e.get("faults", {}).items() if c}
            if faults:
                log("iteration %d: %s had faults %s" % (k, e["name"], faults))
        return summary["w"], summary["d"], summary["l"]

    return play


# ---- the result --------------------------------------------------------------------------


def emit(state, params_file=PARAMS_FILE, out=sys.stdout):
    """The values now: as setoption lines, as options for tools/sprt.sh, and as the list to paste into the source."""
    values = {p["name"]: engine_value(p["theta"], p) for p in state["params"]}
    out.write("# setoption lines\n")
    for name, v in values.items():
        out.write("setoption name %s value %d\n" % (name, v))
    out.write("\n# an SPRT of the values in the tuning build against its defaults\n")
    out.write('NEW_OPTS="%s"\n' % " ".join("%s=%d" % (n, v) for n, v in values.items()))
    out.write("\n# %s with the values as defaults\n" % os.path.relpath(params_file, ROOT))
    with open(params_file) as f:
        for line in f:
            m = PARAM_LINE.match(line.strip())
            if m and m.group(1) in values:
                name, _, lo, hi, step = m.groups()
                line = "PARAM(%s, %d, %s, %s, %s)\n" % (name, values[name], lo, hi, step)
            out.write(line)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--state", required=True, help="the run's JSON state file")
    ap.add_argument("--resume", action="store_true", help="go on with the run in --state (its own settings)")
    ap.add_argument("--emit", action="store_true", help="print the values in --state and stop")
    ap.add_argument("--engine", default=os.path.join(ROOT, "build-spsa", "vemo"), help="the tuning build")
    ap.add_argument("--net", help="the net both sides play with (EvalFile)")
    ap.add_argument("--match", help="folder of match.mjs (default $MATCH; may change at --resume)")
    ap.add_argument("--openings", help="FEN/EPD file (default: the harness's openings/balanced-3000.epd)")
    ap.add_argument("--iterations", type=int, default=1000)
    ap.add_argument("--pairs", type=int, default=8, help="game pairs per iteration")
    ap.add_argument("--tc", default="10+0.1")
    ap.add_argument("--concurrency", type=int, help="games at once (default 2; may change at --resume)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--params", help="comma-separated names to tune (default: every one of params.def)")
    ap.add_argument("--r-end", type=float, default=0.005, help="a / c^2 at the end: steps moved per one-sided game")
    ap.add_argument("--a-ratio", type=float, default=0.1, help="SPSA's A as a share of the iterations")
    ap.add_argument("--alpha", type=float, default=0.602)
    ap.add_argument("--gamma", type=float, default=0.101)
    ap.add_argument("--workdir", help="harness output and engine folders (default: beside --state)")
    o = ap.parse_args(argv)

    if o.emit:
        emit(load_state(o.state))
        return 0
    if o.resume:
        # the machine's share and the harness's place may change; the tuning's settings may not
        state = load_state(o.state)
        if o.concurrency:
            state["config"]["concurrency"] = o.concurrency
        if o.match:
            state["config"]["match"] = os.path.abspath(o.match)
    else:
        o.match = o.match or os.environ.get("MATCH")
        if not o.match:
            raise SystemExit("--match or MATCH is needed: the folder of match.mjs")
        if os.path.exists(o.state):
            raise SystemExit("%s exists: --resume goes on with it, or name another file" % o.state)
        if not o.net:
            raise SystemExit("--net is needed: the net both sides play with")
        params = read_params()
        if o.params:
            wanted = o.params.split(",")
            unknown = set(wanted) - {p["name"] for p in params}
            if unknown:
                raise SystemExit("not in params.def: " + ", ".join(sorted(unknown)))
            params = [p for p in params if p["name"] in wanted]
        config = {
            "engine": os.path.abspath(o.engine), "net": os.path.abspath(o.net), "match": os.path.abspath(o.match),
            "openings": os.path.abspath(o.openings or os.path.join(o.match, "openings", "balanced-3000.epd")),
            "iterations": o.iterations, "pairs": o.pairs, "tc": o.tc, "concurrency": o.concurrency or 2, "seed": o.seed,
            "r_end": o.r_end, "a_ratio": o.a_ratio, "alpha": o.alpha, "gamma": o.gamma,
        }
        state = new_state(params, config)
    config = state["config"]
    workdir = os.path.abspath(o.workdir or os.path.splitext(o.state)[0] + "-games")
    os.makedirs(workdir, exist_ok=True)
    check_engine(config["engine"], state["params"], workdir)
    if not o.resume:
        save_state(state, o.state)
    print("SPSA: %d numbers, iterations %d to %d of %d, %d pairs each at %s" % (
        len(state["params"]), state["next"] + 1, config["iterations"], config["iterations"], config["pairs"],
        config["tc"]), flush=True)
    try:
        run(state, o.state, harness_play(config, state["params"], workdir), log=lambda s: print(s, flush=True))
    except KeyboardInterrupt:
        print("stopped in iteration %d; --resume plays it again" % (state["next"] + 1))
        return 130
    print("done; the values: %s --state %s --emit" % (sys.argv[0], o.state))
    return 0


if __name__ == "__main__":
    sys.exit(main())
