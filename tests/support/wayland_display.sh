#!/usr/bin/env bash
# Runs a test program on Wayland: its own weston compositor (an output of the
# size given first, the desktop shell with its panel along the top) in a
# runtime folder of its own, and Qt's Wayland platform. weston shows its
# output in a window on an Xvfb server of its own (its X11 backend): unlike
# its headless backend this gives the compositor a seat, a keyboard and a
# pointer, as a desktop has; Qt's Wayland platform counts on one (its text
# input crashes without). The test program itself sees no X display. weston runs
# with its debug protocol, so that the test reads each window's place and
# size from the compositor's scene graph (weston-debug scene-graph).
# Listing the program's tests needs no compositor.
#   wayland_display.sh WIDTHxHEIGHT program [arguments...]
# Fails (never skips) when the compositor cannot start.
#
# weston refuses to start only where it would drive a real seat (the DRM
# backend through a launcher) or where the runtime folder is not the user's
# own with mode 0700; its X11 backend runs as root too, as in CI, in the
# private folder made here.
set -euo pipefail
geometry=$1
shift
for arg in "$@"; do
  if [ "$arg" = --gtest_list_tests ]; then exec "$@"; fi
done

source "$(dirname "${BASH_SOURCE[0]}")/display_runner.sh"

cat >"$work/weston.ini" <<INI
[core]
idle-time=0
[shell]
panel-position=top
locking=false
animation=none
startup-animation=none
close-animation=none
focus-animation=none
INI

start_xvfb "$geometry"

export XDG_RUNTIME_DIR="$work"
DISPLAY=":$xvfb_number" XDG_CONFIG_HOME="$work" weston --backend=x11-backend.so --use-pixman \
  --config="$work/weston.ini" --socket=wayland-test --width="${geometry%x*}" --height="${geometry#*x}" \
  --debug >"$work/weston.log" 2>&1 &
pid=$!
pids+=("$pid")
export WAYLAND_DISPLAY=wayland-test

# Ready once the shell has put its panel on the output.
for _ in $(seq 600); do
  if [ -S "$work/wayland-test" ] && weston-debug scene-graph 2>/dev/null | grep -q "panel for output"; then
    ready=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "${ready:-}" ]; then
  echo "wayland_display: weston did not start" >&2
  cat "$work/weston.log" >&2
  exit 1
fi

unset DISPLAY
# The X screen that shows the compositor's output: a test clicks there as a
# person clicks on the output (xdotool), the compositor's own input path.
export RIGSET_WESTON_X_DISPLAY=":$xvfb_number"
export QT_QPA_PLATFORM=wayland
# Under ThreadSanitizer: Mesa's EGL, which Qt's Wayland platform sets up on
# the compositor's connection, releases the Wayland client library's lock,
# whose taking the sanitizer does not see (cmake/sanitizer_defaults.cpp
# leaves that library's own calls out; EGL cannot be left out the same way,
# as it is unloaded before the end). Misuse of a mutex is not reported here
# for that; every other run of the tests reports it, and races are reported
# here as everywhere.
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}report_mutex_bugs=0"
rc=0
"$@" || rc=$?
exit $rc
