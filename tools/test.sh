#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless (see
# tools/headless.sh). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
LENMOSS_WERROR=ON bash tools/build.sh
# The headless environment is promised here: a test that finds no X server,
# OpenGL or sound server fails with the reason instead of skipping itself.
export LENMOSS_STRICT_TESTS=1
bash tools/headless.sh ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"
