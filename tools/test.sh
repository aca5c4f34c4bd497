#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: an X server
# of its own (Xvfb with Mesa) and a PulseAudio server of its own with a null
# sink, so that tests can read back what was drawn and record what was played.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh

runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime"
export PULSE_RUNTIME_PATH="$runtime/pulse"
cleanup() {
  pactl exit >/dev/null 2>&1 || true
  rm -rf "$runtime"
}
trap cleanup EXIT

pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
  --load="module-null-sink sink_name=null" \
  --load="module-native-protocol-unix" >/dev/null 2>&1 || true
for _ in $(seq 50); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
pactl info >/dev/null 2>&1 || echo "warning: no PulseAudio server; sound tests will be skipped" >&2

xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"
