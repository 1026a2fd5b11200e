#!/bin/bash
# The shipped level's start-up to its first frame, headless, as a player's machine does it: the
# whole process (dynamic loader, scene, stores, systems, one frame, exit), warm (the compiled
# scene copy present) and cold (no copy), in instructions under cachegrind and in wall time.
#
#   bench/startup.sh [BINARY] [RUNS]     default build/burrowdash, 21 timed runs of each
#
# Prints one line per case: instructions, and min / median / max wall seconds. Each case runs in
# a cache and data folder of its own under /tmp (nothing of the user's is read or written).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$here/build/burrowdash}")"
runs="${2:-21}"
work="$(mktemp -d /tmp/bd-startup.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# No audio driver forced: the start must not wait for sound hardware it was not asked to open.
unset SDL_AUDIODRIVER
export XDG_CACHE_HOME="$work/cache"
# One frame of 1/60 s.
args=(--headless --seconds 0.016 --scene "$here/assets/scenes/level.yaml" --data-dir "$work/data" --log "$work/log")

cold() { rm -rf "$XDG_CACHE_HOME" "$here/assets/scenes/.level.yaml.bdcache"; }
warm() { "$bin" "${args[@]}" >/dev/null; }

instructions() { # prepare-function
	"$1"
	valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file="$work/cg.out" "$bin" "${args[@]}" \
		>/dev/null 2>"$work/cg.err"
	grep -m1 "I *refs" "$work/cg.err" | sed 's/.*refs: *//; s/,//g'
}

wall() { # prepare-function
	local times=()
	for ((i = 0; i < runs; ++i)); do
		"$1"
		local t0 t1
		t0=$(date +%s.%N)
		"$bin" "${args[@]}" >/dev/null
		t1=$(date +%s.%N)
		times+=("$(echo "$t1 - $t0" | bc)")
	done
	printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR] = $1} END {printf "%.3f / %.3f / %.3f s", a[1], a[int((NR + 1) / 2)], a[NR]}'
}

for case in warm cold; do
	ins=$(instructions "$case")
	printf '%-5s %6.1f M instructions   wall min/median/max %s\n' "$case" "$(echo "$ins / 1000000" | bc -l)" \
		"$(wall "$case")"
done
