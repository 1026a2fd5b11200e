#!/bin/bash
# Lets the autoplay bot (skill 1, a fixed seed) play the shipped level and the next one through
# the run, the kick, the tally and the end screen with two builds of the game, and says whether
# their results differ: the bot's line for each level (stack, kicked cubes, balls, multiplier,
# score, diamonds), the state hash of the recording at the end (every object's name, active flag
# and pose, the stored progress, the clock) and the stored preferences. The levels must be won.
#
#   bench/same-results.sh OLD_BINARY NEW_BINARY     exit 0 when the two outputs are identical
#   bench/same-results.sh BINARY                    print one output
# Environment: LEVELS (default 2), SEED (default 7); OLD_SCENE and NEW_SCENE, each build's scene
# (default this tree's assets/scenes/level.yaml: a build that does not know a newer scene's
# components plays its own).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d /tmp/bd-same.XXXXXX)"
trap 'rm -rf "$work"' EXIT
levels="${LEVELS:-2}"
seed="${SEED:-7}"

run() { # binary output scene
	local data="$work/data-$(basename "$2")"
	"$1" --headless --autoplay --levels "$levels" --seed "$seed" --scene "$3" \
		--data-dir "$data" --log "$work/log" --record "$work/rec-$(basename "$2")" >"$2"
	grep '^state ' "$work/rec-$(basename "$2")" >>"$2"
	"$1" prefs --data-dir "$data" >>"$2"
	if [ "$(grep -c '"result":"win"' "$2")" != "$levels" ]; then
		cat "$2" >&2
		echo "same-results.sh: $1 did not win every level; the comparison needs won levels" >&2
		exit 1
	fi
}

run "$1" "$work/a" "${OLD_SCENE:-$here/assets/scenes/level.yaml}"
if [ $# -lt 2 ]; then cat "$work/a"; exit 0; fi
run "$2" "$work/b" "${NEW_SCENE:-$here/assets/scenes/level.yaml}"
if cmp -s "$work/a" "$work/b"; then
	echo "same: $levels won levels, the end state and the stored progress are identical"
else
	echo "DIFFERENT:"
	diff "$work/a" "$work/b" | head -40
	exit 1
fi
