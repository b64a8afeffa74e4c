#!/usr/bin/env bash
# Runs a test program on a real X display with a window manager: its own Xvfb
# server (a free display number, the screen size given first) and openbox, so
# that windows get frames, placement and close requests as on a desktop, and
# boxes are real windows. Listing the program's tests needs no display. The
# program finds the screen's size in RIGSET_REAL_DISPLAY, also while its tests
# are listed (tests named after the screen list the same names then).
#   real_display.sh WIDTHxHEIGHT program [arguments...]
# Fails (never skips) when the server or the window manager cannot start.
set -euo pipefail
geometry=$1
shift
export RIGSET_REAL_DISPLAY="$geometry"
for arg in "$@"; do
  if [ "$arg" = --gtest_list_tests ]; then exec "$@"; fi
done

source "$(dirname "${BASH_SOURCE[0]}")/display_runner.sh"
start_xvfb "$geometry"
export DISPLAY=":$xvfb_number"

# openbox runs its start-up command once it manages the screen.
HOME="$work" openbox --sm-disable --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 600); do
  [ -e "$work/wm-ready" ] && break
  sleep 0.1
done
if [ ! -e "$work/wm-ready" ]; then
  echo "real_display: openbox did not start" >&2
  cat "$work/openbox.log" >&2
  exit 1
fi

export QT_QPA_PLATFORM=xcb
rc=0
"$@" || rc=$?
exit $rc
