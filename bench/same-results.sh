#!/bin/bash
# Plays the shipped level with a fixed seed and a fixed steering finger through the finish, the
# kick and the tally, printing positions of every tagged kind of object, the stack and the score
# along the way; run it with two builds of the game and it says whether their results differ.
#
#   bench/same-results.sh OLD_BINARY NEW_BINARY     exit 0 when the two outputs are identical
#   bench/same-results.sh BINARY                    print one output
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d /tmp/bd-same.XXXXXX)"
trap 'rm -rf "$work"' EXIT

script="$work/script.txt"
{
	echo "touch began 540 1500"
	echo "frames 1"
	x=540
	for ((f = 0; f < 1799; ++f)); do
		if (((f / 60) % 2 == 0)); then x=$((x + 12)); else x=$((x - 12)); fi
		echo "touch moved $x 1500"
		echo "frames 1"
		if ((f % 300 == 299)); then
			echo "position Runner"
			for tag in PickUp Respawn HoleFood Obstacle bille badbille; do echo "positions $tag"; done
			echo "count Respawn"
			echo "text Canvas/ScoreText"
		fi
	done
	echo "touch ended $x 1500"
	echo "seconds 6"
	echo "state RunFlow"
	echo "positions Respawn"
	echo "count Respawn"
	echo "text Canvas/ScoreText"
	echo "prefs"
} >"$script"

run() { # binary output
	"$1" --headless --seed 7 --scene "$here/assets/scenes/level.yaml" --data-dir "$work/data-$(basename "$2")" \
		--log "$work/log" --script "$script" >"$2"
}

run "$1" "$work/a"
if [ $# -lt 2 ]; then cat "$work/a"; exit 0; fi
run "$2" "$work/b"
if cmp -s "$work/a" "$work/b"; then
	echo "same: $(wc -l <"$work/a") lines of positions, stacks and scores are identical"
else
	echo "DIFFERENT:"
	diff "$work/a" "$work/b" | head -40
	exit 1
fi
