#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless (see
# tools/headless.sh). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
LENMOSS_WERROR=ON bash tools/build.sh
bash tools/headless.sh ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"
