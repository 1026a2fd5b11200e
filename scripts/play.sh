#!/usr/bin/env bash
# Sets up the machine, builds the game and starts it. Arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target burrowdash
exec "$root/build/burrowdash" "$@"
