#!/usr/bin/env bash
# Builds everything with sanitizers into a folder of their own and runs,
# under them, the tests that feed damaged and hostile input (or the tests
# whose names match the second argument). Exits non-zero on any finding.
#
# usage: tools/sanitize.sh [sanitizers] [ctest name pattern]
#   tools/sanitize.sh                      # address,undefined; the input tests
#   tools/sanitize.sh address,undefined .  # every test
set -euo pipefail
cd "$(dirname "$0")/.."
sanitizers=${1:-address,undefined}
# Not the tests that time what is heard and seen (tst_playback and its kin):
# the instrumented code runs several times slower than the device plays.
tests=${2:-tst_media$|tst_phrasefinder|tst_peaks|tst_subtitles|tst_sentences$|tst_lessonstore|tst_recoveryjournal|tst_safefile|tst_startup|tst_textedit}
build="build-sanitize-${sanitizers//,/-}"
bash tools/setup.sh
# Without the shared precompiled Qt headers: this build also shows a file
# that uses a Qt class without including it.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLENMOSS_SANITIZE="$sanitizers" \
    -DLENMOSS_PRECOMPILED_QT=OFF
fi
cmake --build "$build"
# Leaks are not looked for: Qt and the sound and GL libraries keep what they
# allocate once until the end.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LENMOSS_STRICT_TESTS=1
# The sweep of damaged files gets this many more random files of each kind.
export LENMOSS_DAMAGE_ROUNDS=${LENMOSS_DAMAGE_ROUNDS:-50}
bash tools/headless.sh ctest --test-dir "$build" --output-on-failure --timeout 1800 -R "$tests"
