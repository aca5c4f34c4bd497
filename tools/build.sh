#!/usr/bin/env bash
# Configures (once) and builds Lenmoss into ./build, a complete program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${LENMOSS_BUILD_TYPE:-RelWithDebInfo}"
fi
# Warnings as errors where we build (tools/test.sh sets it), not for learners.
if [ -n "${LENMOSS_WERROR:-}" ]; then
  cmake -S . -B build -DLENMOSS_WERROR="$LENMOSS_WERROR" >/dev/null
fi
cmake --build build
