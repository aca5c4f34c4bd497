#!/usr/bin/env bash
# Runs a command as a Wayland client of a Weston compositor of its own, whose
# output is a window on the X server the command runs under (the Xvfb of
# tools/headless.sh): what the compositor shows is read back from the X
# server, and the X server's pointer (xdotool) reaches the Wayland clients
# through the compositor, as a desktop's input does. Exits with the
# command's status; without weston or an X server, with 77 (skipped) or,
# where the environment is promised (CI, LENMOSS_STRICT_TESTS), 1.
#
# usage: tests/support/inweston.sh command [arguments...]
set -uo pipefail

missing() {
  echo "inweston: $1" >&2
  if [ "${CI:-}" = "true" ] || [ "${LENMOSS_STRICT_TESTS:-}" = "1" ]; then exit 1; fi
  exit 77
}
command -v weston >/dev/null || missing "no weston (Debian: weston)"
[ -n "${DISPLAY:-}" ] || missing "no X server for weston's output (tools/headless.sh runs one)"
[ -n "${XDG_RUNTIME_DIR:-}" ] || export XDG_RUNTIME_DIR="$(mktemp -d)"

socket="lenmoss-weston-$$"
log=$(mktemp)
# The output's size is the screen the clients see; pixman draws without a
# GPU; no weston.ini of the machine's.
weston --backend=x11-backend.so --use-pixman --socket="$socket" --width=1024 --height=720 \
  --idle-time=0 --no-config >"$log" 2>&1 &
compositor=$!
cleanup() {
  kill "$compositor" 2>/dev/null
  wait "$compositor" 2>/dev/null
  rm -f "$log"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  kill -0 "$compositor" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$XDG_RUNTIME_DIR/$socket" ]; then
  cat "$log" >&2
  missing "weston did not start"
fi
WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland LENMOSS_WESTON_OUTPUT="1024x720" "$@"
