#!/usr/bin/env bash
# Builds everything with sanitizers into a folder of their own and runs,
# under them, the tests that feed damaged and hostile input (or the tests
# whose names match the second argument). Exits non-zero on any finding.
#
# usage: tools/sanitize.sh [sanitizers] [ctest name pattern]
#   tools/sanitize.sh                      # address,undefined; the input tests
#   tools/sanitize.sh address,undefined .  # every test
#   tools/sanitize.sh thread               # races, listed by tools/tsanreports.py
set -euo pipefail
cd "$(dirname "$0")/.."
sanitizers=${1:-address,undefined}
# Not the tests that time what is heard and seen (tst_playback and its kin):
# the instrumented code runs several times slower than the device plays.
tests=${2:-tst_media$|tst_transcriptaligner|tst_recogniser|tst_phrasefinder|tst_peaks|tst_subtitles|tst_sentences$|tst_lessonstore|tst_recoveryjournal|tst_safefile|tst_startup|tst_textedit}
build="build-sanitize-${sanitizers//,/-}"
bash tools/setup.sh
# Without the shared precompiled Qt headers: this build also shows a file
# that uses a Qt class without including it.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLENMOSS_SANITIZE="$sanitizers" \
    -DLENMOSS_PRECOMPILED_QT=OFF
fi
# The build runs tools of ours (the icon renderer): their findings are not
# this run's subject.
TSAN_OPTIONS=report_bugs=0 cmake --build "$build"
# Leaks are not looked for: Qt and the sound and GL libraries keep what they
# allocate once until the end.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LENMOSS_STRICT_TESTS=1
# The sweep of damaged files gets this many more random files of each kind.
export LENMOSS_DAMAGE_ROUNDS=${LENMOSS_DAMAGE_ROUNDS:-50}
if [[ "$sanitizers" != *thread* ]]; then
  bash tools/headless.sh ctest --test-dir "$build" --output-on-failure --timeout 1800 -R "$tests"
  exit
fi
# ThreadSanitizer: every report is written down and the tests go on; the
# races in our own code are listed at the end and fail the run.
reports="$PWD/$build/tsan"
rm -rf "$reports" && mkdir -p "$reports"
# The second real user a test starts the program as writes its reports here
# too (where TSan cannot write one, it ends the program).
chmod 1777 "$reports"
# die_after_fork=0: the tests start ffmpeg and the program with QProcess,
# which forks a process that has threads; the child only runs exec.
export TSAN_OPTIONS="halt_on_error=0:exitcode=0:history_size=5:die_after_fork=0:log_path=$reports/report"
status=0
bash tools/headless.sh ctest --test-dir "$build" --output-on-failure --timeout 3600 -R "$tests" || status=$?
shopt -s nullglob
python3 tools/tsanreports.py "$PWD" "$reports"/report.* || status=1
exit "$status"
