"""The deterministic parts of the SPSA driver (tools/spsa/spsa.py): the
list it reads, the gain sequences, the signs from the seed, the update with
its clamp and rounding, and a run stopped and resumed. No games: play() is
a fixed function of the two sides' values."""
import io
import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "spsa"))
import spsa  # noqa: E402

CONFIG = {"iterations": 50, "seed": 7, "r_end": 0.005, "a_ratio": 0.1, "alpha": 0.602, "gamma": 0.101}


def fake_play(k, plus, minus):
    """A result that depends on the values played and the iteration, as games would."""
    edge = sum(p - m for p, m in zip(plus, minus)) + k % 3 - 1
    return (2, 1, 1) if edge > 0 else (1, 1, 2) if edge < 0 else (1, 2, 1)


class Driver(unittest.TestCase):
    def test_the_list_is_the_sources_and_every_range_holds_its_default(self):
        params = spsa.read_params()
        with open(spsa.PARAMS_FILE) as f:
            lines = [line for line in f if line.startswith("PARAM(")]
        self.assertEqual(len(params), len(lines))  # no line the pattern misses
        self.assertEqual(len({p["name"] for p in params}), len(params))
        for p in params:
            with self.subTest(p["name"]):
                self.assertLessEqual(p["min"], p["default"])
                self.assertLessEqual(p["default"], p["max"])
                self.assertGreater(p["step"], 0)
                self.assertLess(p["step"], p["max"] - p["min"])

    def test_gains_end_at_the_step_and_r_end_and_shrink(self):
        for step in (1, 8, 512):
            p = {"step": step}
            a_end, c_end = spsa.gains(p, CONFIG["iterations"] - 1, CONFIG)
            self.assertAlmostEqual(c_end, step)
            self.assertAlmostEqual(a_end / c_end**2, CONFIG["r_end"])
            sequence = [spsa.gains(p, k, CONFIG) for k in range(CONFIG["iterations"])]
            for (a0, c0), (a1, c1) in zip(sequence, sequence[1:]):
                self.assertGreater(a0, a1)
                self.assertGreater(c0, c1)

    def test_signs_come_from_the_seed_and_the_iteration_alone(self):
        self.assertEqual(spsa.signs(7, 3, 40), spsa.signs(7, 3, 40))
        self.assertNotEqual(spsa.signs(7, 3, 40), spsa.signs(7, 4, 40))
        self.assertNotEqual(spsa.signs(7, 3, 40), spsa.signs(8, 3, 40))
        drawn = [s for k in range(100) for s in spsa.signs(1, k, 40)]
        self.assertEqual(set(drawn), {1, -1})
        self.assertLess(abs(sum(drawn)), 200)  # about as many of each: 4,000 draws, sd 63

    def test_update_moves_along_the_signs_within_the_range(self):
        params = [
            {"name": "A", "default": 10, "min": 0, "max": 20, "step": 2},
            {"name": "B", "default": 10, "min": 0, "max": 20, "step": 2},
            {"name": "C", "default": 20, "min": 0, "max": 20, "step": 2},
            {"name": "D", "default": 0, "min": 0, "max": 20, "step": 2},
        ]
        state = spsa.new_state(params, CONFIG)
        spsa.update(state, 0, [1, -1, 1, -1], 3, 1)
        a_k, c_k = spsa.gains(params[0], 0, CONFIG)
        self.assertAlmostEqual(state["params"][0]["theta"], 10 + 2 * a_k / c_k)
        self.assertAlmostEqual(state["params"][1]["theta"], 10 - 2 * a_k / c_k)
        self.assertEqual(state["params"][2]["theta"], 20)  # clamped at max
        self.assertEqual(state["params"][3]["theta"], 0)  # and at min
        # the sides are theta +- c_k, rounded half up and kept in the range
        plus, minus, flip = spsa.perturbed(state, 1)
        _, c_1 = spsa.gains(params[0], 1, CONFIG)
        for p, hi, lo, s in zip(state["params"], plus, minus, flip):
            self.assertEqual(hi, max(0, min(20, math.floor(p["theta"] + s * c_1 + 0.5))))
            self.assertEqual(lo, max(0, min(20, math.floor(p["theta"] - s * c_1 + 0.5))))
        for x, want in ((2.5, 3), (3.5, 4), (-0.5, 0), (20.4, 20), (2.49, 2)):
            self.assertEqual(spsa.engine_value(x, params[0]), want)

    def test_a_run_stopped_and_resumed_ends_as_one_without_a_stop(self):
        params = spsa.read_params()
        config = dict(CONFIG, iterations=6)
        with tempfile.TemporaryDirectory() as d:
            whole = spsa.new_state(params, config)
            spsa.run(whole, os.path.join(d, "whole.json"), fake_play, log=lambda s: None)

            path = os.path.join(d, "cut.json")
            cut = spsa.new_state(params, dict(config))
            calls = []

            def play_then_stop(k, plus, minus):
                if k == 3:
                    raise KeyboardInterrupt
                calls.append(k)
                return fake_play(k, plus, minus)

            with self.assertRaises(KeyboardInterrupt):
                spsa.run(cut, path, play_then_stop, log=lambda s: None)
            resumed = spsa.load_state(path)
            self.assertEqual(resumed["next"], 3)
            spsa.run(resumed, path, fake_play, log=lambda s: None)
            self.assertEqual(spsa.load_state(path), whole)
            self.assertNotEqual([p["theta"] for p in whole["params"]], [float(p["default"]) for p in params])

    def test_emit_gives_the_rounded_values_in_the_lists_own_lines(self):
        params = spsa.read_params()
        state = spsa.new_state(params, CONFIG)
        state["params"][0]["theta"] = params[0]["default"] + 12.6
        out = io.StringIO()
        spsa.emit(state, out=out)
        text = out.getvalue()
        first = params[0]
        self.assertIn("setoption name %s value %d\n" % (first["name"], first["default"] + 13), text)
        self.assertIn("%s=%d " % (first["name"], first["default"] + 13), text)
        self.assertIn(
            "PARAM(%s, %d, %d, %d, %d)\n" % (first["name"], first["default"] + 13, first["min"], first["max"],
                                             first["step"]), text)
        # the rest of the list as it stands, comments and all
        with open(spsa.PARAMS_FILE) as f:
            source = f.read()
        listed = text[text.index("\n", text.index("# src/deep/params.def")) + 1:]
        self.assertEqual(listed.replace("PARAM(%s, %d," % (first["name"], first["default"] + 13),
                                        "PARAM(%s, %d," % (first["name"], first["default"])), source)


if __name__ == "__main__":
    unittest.main()
