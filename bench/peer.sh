#!/bin/bash
# Runs the peer runner workload three ways under cachegrind, at each scale: in our engine as the
# bench program (build/burrowdash_workload), as a level of our own format played by the game
# (build/burrowdash with bench/peer-scene/peer-S.yaml: the game's pieces and systems), and in the
# peer engine (the headless project in PEER_DIR). Each is run for the full 40 s and start-up only
# (build, one frame, quit). Prints instructions and the ratios
#   per simulated second, net of start-up:  (ours full - ours start-up) / (peer full - peer start-up)
#   start-up:                               ours start-up / peer start-up
# and each run's summary (stacked, kicked, balls) to compare.
#
#   bench/peer.sh [SCALE...]            default 1 2 4; about 20 min on a loaded machine, nearly
#                                       all of it the peer's runs
#   PEER_FROM=bench/peer-counts.txt bench/peer.sh    ours only, against the peer's counts
#                                       measured here (about 4 min)
# Environment: BUILD (default ./build), PEER_DIR (default: shared/peer-bench/godot3 beside the
# project's folder or the one above it), OURS_ARGS (more arguments for the bench program, e.g.
# --kinematic-pickups), GODOT (default godot3-server), PEER_FROM (a file of the peer's counts,
# lines "SCALE FULL START-UP ..." as its results/instructions.txt has them: its runs are then
# read from there instead of made), PEER_SAVE (a file to write the peer's counts to, in that
# form), PEER_TIMEOUT (seconds one peer run may take, default 3600).
# Needs valgrind and godot3-server (apt-get install both).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$here/build}"
godot="${GODOT:-godot3-server}"
peer_from="${PEER_FROM:-}"
peer_timeout="${PEER_TIMEOUT:-3600}"
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(1 2 4)

# A worktree may sit one folder deeper than the project's main checkout.
if [ -n "${PEER_DIR:-}" ]; then
	peer="$PEER_DIR"
else
	peer="$here/../shared/peer-bench/godot3"
	[ -f "$peer/project.godot" ] || peer="$here/../../shared/peer-bench/godot3"
fi

need=(valgrind)
[ -n "$peer_from" ] || need+=("$godot")
for tool in "${need[@]}"; do
	command -v "$tool" >/dev/null || { echo "peer.sh: $tool is not installed (apt-get install valgrind godot3-server)" >&2; exit 2; }
done
for exe in burrowdash_workload burrowdash; do
	[ -x "$build/$exe" ] || { echo "peer.sh: no $build/$exe (build the project first)" >&2; exit 2; }
done
# Given a folder without a project, the peer engine does not fail: it waits forever.
if [ -z "$peer_from" ] && [ ! -f "$peer/project.godot" ]; then
	echo "peer.sh: no peer project at $peer (set PEER_DIR)" >&2
	exit 2
fi
if [ -n "$peer_from" ] && [ ! -r "$peer_from" ]; then
	echo "peer.sh: cannot read PEER_FROM file $peer_from" >&2
	exit 2
fi

work="$(mktemp -d /tmp/bd-peer.XXXXXX)"
trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home"

# instructions of the last run, whose output is kept in $work/out
count() {
	grep 'I *refs' "$work/out" | awk '{gsub(",", "", $NF); print $NF}'
}
cg=(valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null)
ours() {
	# shellcheck disable=SC2086 # OURS_ARGS is a list of words
	"${cg[@]}" "$build/burrowdash_workload" "$1" ${2:+--startup-only} ${OURS_ARGS:-} >"$work/out" 2>&1 ||
		{ cat "$work/out" >&2; echo "peer.sh: our workload failed at scale $1" >&2; exit 1; }
	count
}

# The level played by the game: FRAMES frames, then the summary's queries (the same in both runs);
# its answers go to $work/answers, the log and valgrind's lines to $work/out.
scene_script() {
	printf 'frames %s\nvar Flow stacked\npositions Respawn\npositions Ball\n' "$1" >"$work/script"
}
scene() {
	local s="$1" frames=2400
	[ -z "${2:-}" ] || frames=1
	scene_script "$frames"
	env XDG_CACHE_HOME="$work/cache" "${cg[@]}" "$build/burrowdash" --headless --data-dir "$work/data-$s-$frames" \
		--scene "$here/bench/peer-scene/peer-$s.yaml" --script "$work/script" >"$work/answers" 2>"$work/out" ||
		{ cat "$work/answers" "$work/out" >&2; echo "peer.sh: the game failed on the level at scale $s" >&2; exit 1; }
	count
}
# The game's summary from its answers: stacked, then the kicked cubes' and the balls' positions.
scene_summary() {
	awk -v s="$1" '
		NR == 1 { stacked = $1 }
		NR == 2 { n = split($0, p, "; "); mz = 0; lo = 1e9; hi = -1e9; my = 0
			for (i = 1; i <= n; ++i) { split(p[i], c, " "); mz += c[3]; my += c[2]
				if (c[3] < lo) lo = c[3]; if (c[3] > hi) hi = c[3] } }
		NR == 3 { m = split($0, b, "; "); moved = 0; fell = 0; hit = ""
			for (i = 1; i <= m; ++i) { split(b[i], c, " "); j = i - 1
				x0 = ((7 * j) % 5 - 2) * 0.7; z0 = 15 + 380 * j / (m - 1)
				if (sqrt((c[1] - x0)^2 + (c[2] - 0.3)^2 + (c[3] - z0)^2) > 0.5) { ++moved; hit = hit (hit == "" ? "" : " ") j }
				if (c[2] < -1) ++fell } }
		END { printf "level:    scale=%d stacked=%d kicked=%d kicked_z mean=%.3f min=%.3f max=%.3f kicked_y mean=%.3f balls moved=%d fell=%d (hit: %s)\n",
			s, stacked, n, mz / n, lo, hi, my / n, moved, fell, hit }' "$work/answers"
}
godot() {
	env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
		LANG=en_US.UTF-8 BENCH_SCALE="$1" BENCH_STARTUP_ONLY="${2:-0}" \
		timeout "$peer_timeout" "${cg[@]}" "$godot" --path "$peer" --fixed-fps 60 >"$work/out" 2>&1 || true
	grep -q 'bench: RESULT' "$work/out" ||
		{ tail -20 "$work/out" >&2; echo "peer.sh: the peer printed no RESULT (at most $peer_timeout s a run)" >&2; exit 1; }
	count
}
peer_recorded() {  # SCALE COLUMN (2 full, 3 start-up) from PEER_FROM
	awk -v s="$1" -v c="$2" '$1 == s { print $c; found = 1 } END { exit !found }' "$peer_from" ||
		{ echo "peer.sh: no scale $1 in $peer_from" >&2; exit 1; }
}

printf "%-5s %-8s %14s %14s %14s %14s %12s %12s %10s\n" scale ours ours_full ours_start peer_full peer_start \
	ours_M/sim-s peer_M/sim-s net_ratio
summary=()
for sc in "${scales[@]}"; do
	if [ -n "$peer_from" ]; then
		gf=$(peer_recorded "$sc" 2)
		gs=$(peer_recorded "$sc" 3)
		summary+=("peer:     scale $sc from $peer_from")
	else
		gf=$(godot "$sc")
		summary+=("$(grep 'bench: RESULT' "$work/out")")
		gs=$(godot "$sc" 1)
		[ -z "${PEER_SAVE:-}" ] || echo "$sc $gf $gs" >>"$PEER_SAVE"
	fi
	of=$(ours "$sc")
	summary+=("$(grep '^workload:' "$work/out")")
	os=$(ours "$sc" 1)
	scene "$sc" 1 >/dev/null  # the first start writes the scene's compiled copy: both runs below read it
	lf=$(scene "$sc")
	summary+=("$(scene_summary "$sc")")
	ls=$(scene "$sc" 1)
	for row in "program $of $os" "level $lf $ls"; do
		read -r way f s <<<"$row"
		awk -v sc="$sc" -v way="$way" -v of="$f" -v os="$s" -v gf="$gf" -v gs="$gs" 'BEGIN {
			printf "%-5s %-8s %14.0f %14.0f %14.0f %14.0f %12.2f %12.2f %10.3f   start-up ratio %.3f\n",
				sc, way, of, os, gf, gs, (of - os) / 40e6, (gf - gs) / 40e6, (of - os) / (gf - gs), os / gs }'
	done
done
printf '%s\n' "${summary[@]}"
