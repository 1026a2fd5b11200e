#!/usr/bin/env python3
"""Plays the economy check of GAME.md with the autoplay bot and prints the table.

For each seed: the steering bot (skill 1, and a clumsy one at skill 0.5) plays N level attempts
from an empty data directory. Skill 0 (never steers) plays each level 1..N once from a data
directory that the driver has moved to that level. Usage:

    bench/autoplay-table.py [--binary build/burrowdash] [--levels 30] [--seeds 1 2 3]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile


def play(binary, data, args):
    cmd = [binary, "--headless", "--data-dir", data, "--log", os.path.join(data, "log.txt")] + args
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.startswith("{")]


def move_to_level(binary, data, level):
    # What a player who won level-1 levels has: the level stored, nothing else.
    script = "call Level saveLevelPlusUn\nreload\nframes 2\n" * (level - 1)
    subprocess.run([binary, "--headless", "--data-dir", data, "--log", os.path.join(data, "log.txt"),
                    "--script", "-"], input=script, check=True, capture_output=True, text=True)


def rate(lines, first=1, last=10**9):
    sel = [l for l in lines if first <= l["level"] <= last]
    wins = sum(l["result"] == "win" for l in sel)
    return wins, len(sel)


def pct(w, n):
    return f"{100 * w / n:.0f} % ({w}/{n})" if n else "-"


def summary(seed, skill, lines):
    wins, n = rate(lines)
    w10, n10 = rate(lines, 10)
    won = [l for l in lines if l["result"] == "win"]
    diamonds = [l["diamonds"] for l in won if l["diamonds"] is not None]
    in_band = sum(60 <= d <= 200 for d in diamonds)
    # The kick level a line reports is the one the level was played with: the first line with a
    # higher level than the one before comes right after the purchase.
    first_kick = next((sum(1 for p in lines[:i] if p["result"] == "win")
                       for i, l in enumerate(lines) if l["kick"] > 1), None)
    return [
        str(seed), f"{skill:g}", pct(wins, n), pct(w10, n10), str(max(l["level"] for l in lines)),
        (f"{min(diamonds):g} / {statistics.mean(diamonds):.0f} / {max(diamonds):g}" if diamonds else "-"),
        (f"{in_band}/{len(diamonds)}" if diamonds else "-"),
        ("-" if first_kick is None else f"after {first_kick}"), str(lines[-1]["kick"]),
        f"{statistics.mean(l['cubes'] for l in lines):.0f}",
        (f"{statistics.mean(l['multiplier'] for l in won if l['multiplier'] is not None):.1f}"
         if any(l["multiplier"] is not None for l in won) else "-"),
    ]


def table(head, rows):
    widths = [max(len(r[i]) for r in [head] + rows) for i in range(len(head))]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "burrowdash"))
    ap.add_argument("--levels", type=int, default=30)
    ap.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    ap.add_argument("--skills", type=float, nargs="+", default=[1, 0.5])
    a = ap.parse_args()

    rows, zero_rows = [], []
    for seed in a.seeds:
        for skill in a.skills:
            with tempfile.TemporaryDirectory() as data:
                lines = play(a.binary, data, ["--autoplay", "--levels", str(a.levels), "--seed", str(seed),
                                              "--skill", str(skill)])
            rows.append(summary(seed, skill, lines))
        zero = []
        for level in range(1, a.levels + 1):
            with tempfile.TemporaryDirectory() as data:
                move_to_level(a.binary, data, level)
                zero += play(a.binary, data, ["--autoplay", "--levels", "1", "--seed", str(seed), "--skill", "0"])
        fails3 = [l for l in zero if l["level"] >= 3]
        zero_rows.append([str(seed), pct(sum(l["result"] == "fail" for l in fails3), len(fails3)),
                          pct(*rate(zero, 1, 2)),
                          " ".join(str(l["level"]) for l in zero if l["result"] == "win") or "none"])

    print(f"Level attempts from an empty data directory ({a.levels} per run):\n")
    table(["seed", "skill", "wins 1-30", "wins from 10", "level reached", "diamonds per win min/mean/max",
           "wins paying 60-200", "first kick upgrade", "kick at end", "cubes (mean)", "multiplier (mean)"], rows)
    print(f"\nSkill 0 (never steers), each level 1..{a.levels} played once:\n")
    table(["seed", "fails from level 3", "wins on levels 1-2", "levels won"], zero_rows)


if __name__ == "__main__":
    sys.exit(main())
