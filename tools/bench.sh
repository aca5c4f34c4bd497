#!/usr/bin/env bash
# Installs what is missing (and mpv, the peer of the loop-gap and jump benchmarks),
# builds, and runs every benchmark headless; each prints its figures and
# the command that reproduces them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh mpv hunspell sqlite3
bash tools/build.sh
for bench in build/bench/bench_*; do
  echo "== $(basename "$bench")"
  bash tools/headless.sh "$bench"
done
