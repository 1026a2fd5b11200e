#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info, warnings as errors).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmake -S "$root" -B "$root/build" -G Ninja -DBURROWDASH_WERROR=ON >/dev/null
cmake --build "$root/build" -j "$(nproc)" "$@"
