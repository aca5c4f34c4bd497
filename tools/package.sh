#!/usr/bin/env bash
# Builds the Debian package, lenmoss_<version>_<arch>.deb, in ./build-package:
# the program and its data only (no tests, no benchmarks: a fraction of
# the full build), hardened, checked by lintian where it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLENMOSS_TESTS=OFF >/dev/null
cmake --build build-package
(cd build-package && cpack --config CPackConfig.cmake)
deb=$(ls build-package/lenmoss_*.deb)
if command -v lintian >/dev/null; then
  lintian "$deb"
fi
echo "$deb"
