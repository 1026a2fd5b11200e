#!/usr/bin/env python3
"""Measures the level curve and the economy of GAME.md with the autoplay bot and prints the tables.

1. The curve: every level 1..N (default 60) is played once per seed and skill (default seeds 1 2 3,
   skills 1, 0.5 and 0) from a data directory the driver has moved to that level (kick level 1,
   no diamonds). Per band of levels (1-10, 11-30, 31-60): the win rate of each skill, the seconds a
   level lasts, the diamonds a win pays and how many different layouts were met; then the levels
   the runner that never steers won, and its win rate outside the bonus levels (every fifth).
2. The economy: for each seed the steering bot (skill 1, and a clumsy one at 0.5) plays M level
   attempts (default 30) from an empty data directory, buying kick levels as it goes (the bonus
   levels' pay shown apart: they pay more by design).

Levels are played in parallel processes (--jobs, default 2). Usage:

    bench/autoplay-table.py [--binary build/burrowdash] [--levels 60] [--campaign 30]
                            [--seeds 1 2 3] [--skills 1 0.5 0] [--jobs 2] [--scene FILE] [--json FILE]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

BANDS = [(1, 10), (11, 30), (31, 60)]
BONUS_EVERY = 5  # the plan's bonusEvery: those levels have nothing to hit


SCENE = []  # ["--scene", FILE] when another scene is measured


def play(binary, data, args):
    cmd = [binary, "--headless", "--data-dir", data, "--log", os.path.join(data, "log.txt")] + SCENE + args
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.startswith("{")]


def move_to_level(binary, data, level):
    # What a player who won level-1 levels has: the level stored, nothing else.
    script = "call Level saveLevelPlusUn\nreload\nframes 2\n" * (level - 1)
    subprocess.run([binary, "--headless", "--data-dir", data, "--log", os.path.join(data, "log.txt"),
                    "--script", "-"], input=script, check=True, capture_output=True, text=True)


def level_dirs(binary, root, levels):
    """One data directory per level, each made from the one before by a single step."""
    dirs = {}
    for level in range(1, levels + 1):
        d = os.path.join(root, f"level{level}")
        if level == 1:
            os.makedirs(d)
        else:
            shutil.copytree(dirs[level - 1], d)
            move_to_level(binary, d, 2)
        dirs[level] = d
    return dirs


def play_level(binary, base, level, seed, skill):
    with tempfile.TemporaryDirectory() as data:
        shutil.copytree(base, data, dirs_exist_ok=True)
        lines = play(binary, data, ["--autoplay", "--levels", "1", "--seed", str(seed), "--skill", f"{skill:g}"])
    line = lines[0]
    line["seed"], line["skill"] = seed, skill
    assert line["level"] == level, (line, level)
    return line


def play_campaign(binary, seed, skill, attempts):
    with tempfile.TemporaryDirectory() as data:
        lines = play(binary, data, ["--autoplay", "--levels", str(attempts), "--seed", str(seed), "--skill", f"{skill:g}"])
    return seed, skill, lines


def pct(w, n):
    return f"{100 * w / n:.0f} % ({w}/{n})" if n else "-"


def spread(values, fmt="{:.0f}"):
    if not values:
        return "-"
    return f"{fmt.format(min(values))} / {fmt.format(statistics.mean(values))} / {fmt.format(max(values))}"


def table(head, rows):
    widths = [max(len(r[i]) for r in [head] + rows) for i in range(len(head))]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


def curve_rows(lines, skills, levels):
    rows = []
    for first, last in BANDS:
        if first > levels:
            continue
        last = min(last, levels)
        band = [l for l in lines if first <= l["level"] <= last]
        row = [f"{first}-{last}"]
        for skill in skills:
            sel = [l for l in band if l["skill"] == skill]
            row.append(pct(sum(l["result"] == "win" for l in sel), len(sel)))
        steer = [l for l in band if l["skill"] == skills[0]]
        row.append(spread([l["seconds"] for l in steer if l["result"] == "win"]))
        row.append(spread([l["diamonds"] for l in steer if l["result"] == "win" and l["diamonds"] is not None]))
        layouts = {(l["level"], l["seed"]) : l["layout"] for l in band}
        row.append(f"{len(set(layouts.values()))} of {len(layouts)}")
        rows.append(row)
    return rows


def is_bonus(level):
    return BONUS_EVERY > 0 and level % BONUS_EVERY == 0


def campaign_row(seed, skill, lines):
    won = [l for l in lines if l["result"] == "win"]
    diamonds = [l["diamonds"] for l in won if l["diamonds"] is not None]
    bonus = [l["diamonds"] for l in won if l["diamonds"] is not None and is_bonus(l["level"])]
    in_band = sum(60 <= d <= 200 for d in diamonds)
    # The kick level a line reports is the one the level was played with: the first line with a
    # higher level than the one before comes right after the purchase.
    first_kick = next((sum(1 for p in lines[:i] if p["result"] == "win")
                       for i, l in enumerate(lines) if l["kick"] > 1), None)
    return [
        str(seed), f"{skill:g}", pct(len(won), len(lines)), str(max(l["level"] for l in lines)),
        spread(diamonds), (f"{in_band}/{len(diamonds)}" if diamonds else "-"),
        (f"{min(bonus)} / {max(bonus)}" if bonus else "-"),
        ("-" if first_kick is None else f"after {first_kick}"), str(lines[-1]["kick"]),
        f"{statistics.mean(l['cubes'] for l in lines):.0f}",
        (f"{statistics.mean(l['multiplier'] for l in won if l['multiplier'] is not None):.1f}"
         if any(l["multiplier"] is not None for l in won) else "-"),
    ]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "burrowdash"))
    ap.add_argument("--levels", type=int, default=60)
    ap.add_argument("--campaign", type=int, default=30, help="attempts per campaign; 0 skips it")
    ap.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    ap.add_argument("--skills", type=float, nargs="+", default=[1, 0.5, 0])
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--scene", help="measure this scene instead of the level (a trial of new content)")
    ap.add_argument("--json", help="also write every level's line (with its seed and skill) to this file")
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)
    if a.scene:
        SCENE.extend(["--scene", os.path.abspath(a.scene)])

    with tempfile.TemporaryDirectory() as root, ThreadPoolExecutor(a.jobs) as pool:
        campaigns = [pool.submit(play_campaign, binary, seed, skill, a.campaign)
                     for seed in a.seeds for skill in [s for s in a.skills if s > 0]] if a.campaign > 0 else []
        dirs = level_dirs(binary, root, a.levels)
        jobs = [pool.submit(play_level, binary, dirs[level], level, seed, skill)
                for level in range(1, a.levels + 1) for seed in a.seeds for skill in a.skills]
        lines = [j.result() for j in jobs]
        campaigns = [c.result() for c in campaigns]

    if a.json:
        with open(a.json, "w") as f:
            for l in lines:
                f.write(json.dumps(l) + "\n")
    print(f"Each level 1..{a.levels} played once per seed ({' '.join(map(str, a.seeds))}) and skill, "
          f"kick level 1 (seconds and diamonds: the won levels of skill {a.skills[0]:g}, min / mean / max):\n")
    table(["levels"] + [f"wins, skill {s:g}" for s in a.skills] +
          ["seconds", "diamonds per win", "layouts"], curve_rows(lines, a.skills, a.levels))
    zero = [l for l in lines if l["skill"] == 0]
    if zero:
        won = sorted({l["level"] for l in zero if l["result"] == "win"})
        other = [l for l in zero if not is_bonus(l["level"])]
        print(f"\nSkill 0 (never steers) won levels: {' '.join(map(str, won)) or 'none'}; "
              f"of the levels other than the bonus levels: {pct(sum(l['result'] == 'win' for l in other), len(other))}")
    if campaigns:
        print(f"\nLevel attempts from an empty data directory ({a.campaign} per run), buying kick levels:\n")
        table(["seed", "skill", "wins", "level reached", "diamonds per win min/mean/max", "wins paying 60-200", "bonus levels pay min/max",
               "first kick upgrade", "kick at end", "cubes (mean)", "multiplier (mean)"],
              [campaign_row(*c) for c in campaigns])


if __name__ == "__main__":
    sys.exit(main())
