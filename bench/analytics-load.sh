#!/usr/bin/env bash
# The analytics load bench: starts a fresh local analytics server (data under
# build/analytics-load, port ANALYTICS_PORT or 18130, and the next one), posts 1 M events of 10,000 installs to it
# in batches of 100 and times the funnel query, then stops the server and removes its data.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export ANALYTICS_PORT="${ANALYTICS_PORT:-18130}"
export ANALYTICS_DIR="$root/build/analytics-load"
rm -rf "$ANALYTICS_DIR"
trap '"$root/scripts/analytics.sh" stop; rm -rf "$ANALYTICS_DIR"' EXIT
url="$("$root/scripts/analytics.sh" start)"
BURROWDASH_ANALYTICS_URL="$url" "$root/build/burrowdash_bench" \
  --benchmark_filter='BM_LoadMillionEvents|BM_EncodeBatchOf100|BM_FrameEventWhileSenderPosts' "$@"
