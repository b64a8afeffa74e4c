#!/usr/bin/env bash
# Runs a test program as real_display.sh does, inside a D-Bus session of its
# own with the desktop's accessibility bus (at-spi2-core) started, and with
# Qt's accessibility on from the start: the program's accessibility events
# then go out as a screen reader would receive them, and a test's own
# handler of them sees every one. Listing the program's tests needs neither.
#   accessibility_display.sh WIDTHxHEIGHT program [arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for arg in "$@"; do
  if [ "$arg" = --gtest_list_tests ]; then exec "$here/real_display.sh" "$@"; fi
done
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The bus is started on demand: asking for its address starts it, and Qt
# finds it registered when the program starts.
exec dbus-run-session -- bash -c '
  dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null || {
    echo "accessibility_display: the accessibility bus did not start" >&2
    exit 1
  }
  exec "$0" "$@"' "$here/real_display.sh" "$@"
