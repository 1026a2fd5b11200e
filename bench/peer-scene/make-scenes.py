#!/usr/bin/env python3
"""Writes bench/peer-scene/peer-S.yaml (S = 1, 2, 4; or the scales given): the peer runner
workload's placed pieces by its formulas, the shared rest (runner, flow, hub, clips) included
from common.yaml. The clips' keys are appended to common.yaml's animations section.

    bench/peer-scene/make-scenes.py [SCALE...]
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
KEYS = 48  # straight pieces a period of the sway and the pulse


def num(v):
    """Shortest text that reads back as the same 32-bit float (the scene's numbers are floats)."""
    if v == int(v) and abs(v) < 1e9:
        return str(int(v))
    for digits in range(1, 10):
        text = f"{v:.{digits}g}"
        if float_bits(float(text)) == float_bits(v):
            return text
    return repr(v)


def float_bits(v):
    import struct
    return struct.unpack("<I", struct.pack("<f", v))[0]


def vec(*xs):
    return "[" + ", ".join(num(x) for x in xs) + "]"


def clips():
    sway = [(k * math.pi / KEYS, 1.5 * math.sin(2 * k * math.pi / KEYS)) for k in range(KEYS + 1)]
    pulse = [(k * (math.pi / 2) / KEYS, 1 + 0.25 * math.sin(4 * k * (math.pi / 2) / KEYS)) for k in range(KEYS + 1)]
    out = ["  PropTurn:", "    turn:", "      loop: true", "      rotation: [[0, 0, 0, 0], [12, 0, 360, 0]]"]
    out += ["  PropSway:", "    sway:", "      loop: true",
            "      position: [" + ", ".join(vec(t, x, 0, 0) for t, x in sway) + "]"]
    out += ["  PropPulse:", "    pulse:", "      loop: true",
            "      scale: [" + ", ".join(vec(t, s, s, s) for t, s in pulse) + "]"]
    return out


def level(s):
    out = [f"# The peer runner workload at scale {s}, written by make-scenes.py (do not edit).",
           "include: [common.yaml]", "", "objects:"]
    box = "{Renderer: {mesh: box}}"
    # 1. Track: 19 static boxes, top face at y = 0, z from 0 to 399.
    for k in range(19):
        out.append(f"  - {{name: Track, position: {vec(0, -0.25, 21 * k + 10.5)}, components: "
                   "[{Collider: {size: [6, 0.5, 21], group: 1, mask: 3, friction: 1, margin: 0.04}}], "
                   "children: [{name: Visual, scale: [6, 0.5, 21], components: [{Renderer: {mesh: box}}]}]}")
    # 2. Pickups: 18s rows of three triggers that see only the runner.
    for r in range(18 * s):
        z = 21 * (r // s) + 13 + 2 * (r % s)
        for x in (-1.5, 0, 1.5):
            out.append(f"  - {{name: Pickup, tag: PickUp, position: {vec(x, 0.125, z)}, components: "
                       "[{Collider: {size: [1, 0.25, 1], isTrigger: true, group: 4, mask: 2, friction: 1, margin: 0.04}}, "
                       "{RigidBody: {isKinematic: true, angularDrag: 0, canSleep: false}}], "
                       "children: [{name: Visual, scale: [1, 0.25, 1], components: [{Renderer: {mesh: box}}]}]}")
    # 3. Balls: 20s dynamic spheres at rest on the track.
    n = 20 * s
    for i in range(n):
        x = ((7 * i) % 5 - 2) * 0.7
        z = 15 + 380 * i / (n - 1)
        out.append(f"  - {{name: Ball{i}, tag: Ball, position: {vec(x, 0.3, z)}, components: "
                   "[{Collider: {shape: sphere, radius: 0.3, group: 1, mask: 3, friction: 1}}, "
                   "{RigidBody: {mass: 1, angularDrag: 0, canSleep: false}}], "
                   "children: [{name: Visual, scale: [0.6, 0.6, 0.6], components: [{Renderer: {mesh: sphere}}]}]}")
    # 4. Obstacles: 15 static boxes standing on the track, right side first.
    for j in range(15):
        out.append(f"  - {{name: Obstacle, position: {vec(1.7 if j % 2 == 0 else -1.7, 0.5, 30 + 25 * j)}, components: "
                   "[{Collider: {size: [1.2, 1, 0.3], group: 1, mask: 3, friction: 1, margin: 0.04}}], "
                   "children: [{name: Visual, scale: [1.2, 1, 0.3], components: [{Renderer: {mesh: box}}]}]}")
    # 5. Props: 40s nodes without physics, each a unit cube and one motion by i mod 4: turn, bob,
    # sway (of the cube, about the node's place), pulse.
    for i in range(40 * s):
        p = vec(-4 if i % 2 == 0 else 4, 0.5, 10 * i / s)
        kind = i % 4
        if kind == 0:
            out.append(f"  - {{name: Prop, position: {p}, components: [{{Animator: {{controller: PropTurn, entryState: turn}}}}], "
                       f"children: [{{name: Visual, components: [{box}]}}]}}")
        elif kind == 1:
            out.append(f"  - {{name: Prop, position: {p}, components: [{{floating: {{speed: 1, height: 0.5}}}}], "
                       f"children: [{{name: Visual, components: [{box}]}}]}}")
        elif kind == 2:
            out.append(f"  - {{name: Prop, position: {p}, "
                       f"children: [{{name: Visual, components: [{{Animator: {{controller: PropSway, entryState: sway}}}}, {box}]}}]}}")
        else:
            out.append(f"  - {{name: Prop, position: {p}, components: [{{Animator: {{controller: PropPulse, entryState: pulse}}}}], "
                       f"children: [{{name: Visual, components: [{box}]}}]}}")
    return out


def main():
    scales = [int(a) for a in sys.argv[1:]] or [1, 2, 4]
    common = os.path.join(HERE, "common.yaml")
    with open(common) as f:
        text = f.read()
    head = text[: text.index("\nanimations:\n") + len("\nanimations:\n")]
    with open(common, "w") as f:
        f.write(head + "\n".join(clips()) + "\n")
    for s in scales:
        with open(os.path.join(HERE, f"peer-{s}.yaml"), "w") as f:
            f.write("\n".join(level(s)) + "\n")


if __name__ == "__main__":
    main()
