#!/bin/sh
# Takes the same screenshots of the shipped level with two builds of the game and compares them
# pixel by pixel: the menu, early in a run, late in it and past its end (the bot plays, same seed), at the
# window's 540 x 960 and at the phone's 1080 x 1920.
# Usage: same-screenshots.sh BEFORE_BINARY AFTER_BINARY OUT_DIR [TOLERANCE]
set -eu
before=$1 after=$2 out=$3 tolerance=${4:-0}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
status=0
for size in 540x960 1080x1920; do
  for frames in 1 240 1200 2700; do
    for build in before after; do
      eval binary=\$$build
      data=$(mktemp -d)
      SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$binary" --data-dir "$data" --seed 5 --size "$size" \
        --autoplay --screenshot "$out/$build-$size-$frames.png" --frames "$frames" >/dev/null 2>&1
      rm -rf "$data"
    done
    printf '%s %5s frames: ' "$size" "$frames"
    python3 "$here/png_diff.py" "$out/before-$size-$frames.png" "$out/after-$size-$frames.png" \
      --tolerance "$tolerance" || status=1
  done
done
exit $status
