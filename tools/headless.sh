#!/usr/bin/env bash
# Runs a command inside an X server of its own (Xvfb with Mesa) and a
# PulseAudio server of its own with a null sink named "null", so that what
# is drawn can be read back and what is played can be recorded from
# "null.monitor". Exits with the command's status.
#
# usage: tools/headless.sh command [arguments...]
set -uo pipefail

runtime=$(mktemp -d)
export XDG_RUNTIME_DIR="$runtime"
export PULSE_RUNTIME_PATH="$runtime/pulse"
cleanup() {
  pactl exit >/dev/null 2>&1 || true
  rm -rf "$runtime"
}
trap cleanup EXIT

# norewinds: with rewinds, the null sink renders a first block of two
# seconds ahead when a stream starts and the stream then stalls that long,
# which no real device does.
pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
  --load="module-null-sink sink_name=null norewinds=1" \
  --load="module-native-protocol-unix" >/dev/null 2>&1 || true
for _ in $(seq 50); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
pactl info >/dev/null 2>&1 || echo "warning: no PulseAudio server; sound tests will be skipped" >&2

# -noreset: an X server that resets when its last client leaves refuses
# the clients that connect meanwhile.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
