#!/bin/bash
# Runs the peer runner workload in our engine (build/burrowdash_workload) and in the peer engine
# (the headless project in PEER_DIR) side by side under cachegrind, at each scale: the full 40 s
# and a start-up-only run (build, one frame, quit). Prints instructions and the ratios
#   per simulated second, net of start-up:  (ours full - ours start-up) / (peer full - peer start-up)
#   start-up:                               ours start-up / peer start-up
#
#   bench/peer.sh [SCALE...]            default 1 2 4; ~10 min in all
# Environment: BUILD (default ./build), PEER_DIR (default ../shared/peer-bench/godot3 from the
# project root), OURS_ARGS (more arguments for our workload, e.g. --kinematic-pickups),
# GODOT (default godot3-server). Needs valgrind and godot3-server (apt-get install both).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$here/build}"
peer="${PEER_DIR:-$here/../shared/peer-bench/godot3}"
godot="${GODOT:-godot3-server}"
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(1 2 4)
work="$(mktemp -d /tmp/bd-peer.XXXXXX)"
trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home"

for tool in valgrind "$godot"; do
	command -v "$tool" >/dev/null || { echo "peer.sh: $tool is not installed (apt-get install valgrind godot3-server)" >&2; exit 2; }
done
[ -x "$build/burrowdash_workload" ] || { echo "peer.sh: no $build/burrowdash_workload (build the project first)" >&2; exit 2; }

# instructions of one run: "cmd..." -> count; the run's output is kept in $work/out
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
godot() {
	env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
		LANG=en_US.UTF-8 BENCH_SCALE="$1" BENCH_STARTUP_ONLY="${2:-0}" \
		"${cg[@]}" "$godot" --path "$peer" --fixed-fps 60 >"$work/out" 2>&1 || true
	grep -q 'bench: RESULT' "$work/out" || { cat "$work/out" >&2; echo "peer.sh: the peer printed no RESULT" >&2; exit 1; }
	count
}

printf "%-5s %14s %14s %14s %14s %12s %12s %10s\n" scale ours_full ours_start peer_full peer_start \
	ours_M/sim-s peer_M/sim-s net_ratio
summary=()
for sc in "${scales[@]}"; do
	of=$(ours "$sc")
	summary+=("$(grep '^workload:' "$work/out")")
	os=$(ours "$sc" 1)
	gf=$(godot "$sc")
	summary+=("$(grep 'bench: RESULT' "$work/out")")
	gs=$(godot "$sc" 1)
	awk -v sc="$sc" -v of="$of" -v os="$os" -v gf="$gf" -v gs="$gs" 'BEGIN {
		printf "%-5s %14.0f %14.0f %14.0f %14.0f %12.1f %12.1f %10.3f   start-up ratio %.3f\n",
			sc, of, os, gf, gs, (of - os) / 40e6, (gf - gs) / 40e6, (of - os) / (gf - gs), os / gs }'
done
printf '%s\n' "${summary[@]}"
