#!/usr/bin/env python3
"""Takes the finish and fail pictures of docs/figures on the current build: level 1, seed 3, thirty
cubes fed, nobody steering (and level 4 for the fail, where a still finger loses). A first pass finds
the frames where the run's machine changes state; the second shoots. Usage:

    scripts/finish-figures.py ROOT OUT_DIR
"""
import os, subprocess, sys, tempfile
root = sys.argv[1]; out = sys.argv[2]
binary = os.path.join(root, "build/burrowdash")
env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
feed = "tap TapZone\nframes 2\n" + "event StackFeeder feed\nframes 1\n" * 30
def run(script, size="540x960"):
    d = tempfile.mkdtemp()
    r = subprocess.run([binary, "--data-dir", d, "--seed", "3", "--size", size, "--script", "-"],
                       input=script, capture_output=True, text=True, env=env)
    return r.stdout
# pass 1: states every 5 frames
s = feed + "state RunFlow\nframes 5\n" * 700
states = run(s).splitlines()
firsts = {}
for i, st in enumerate(states):
    firsts.setdefault(st, i * 5)
print(firsts)
k = firsts["Kick"] if "Kick" in firsts else firsts.get("Flight")
shots = {"kick": k + 8, "flight": k + 60, "rest": (firsts["Tally"] + firsts["Results"]) // 2, "end": firsts["Won"] + 30}
for size, tag in (("540x960", "9x16"), ("1080x2400", "1080x2400")):
    script = feed; at = 0
    for name, f in sorted(shots.items(), key=lambda kv: kv[1]):
        script += f"frames {f - at}\nscreenshot {out}/{name}-{tag}.png\n"; at = f
    run(script, size)
print(shots)

# the fail: no cubes fed, nobody steering, until the losing hit
lvl = "frames 2\ncall Level SaveData 4\nreload\nframes 3\n"  # from level 3 on a still finger loses
s2 = lvl + "tap TapZone\nframes 2\n" + "state RunFlow\nframes 2\n" * 900
st = run(s2).splitlines()
lost = next(i * 2 for i, x in enumerate(st) if x in ("Lost", "Failed"))
print("lost at", lost)
for size, tag in (("540x960", "9x16"), ("1080x2400", "1080x2400")):
    run(lvl + f"tap TapZone\nframes 2\nframes {lost + 4}\nscreenshot {out}/fail-hit-{tag}.png\nframes 70\nscreenshot {out}/fail-{tag}.png\n", size)
