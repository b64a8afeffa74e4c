#!/usr/bin/env bash
# Makes sure a system log takes lines at /dev/log. The network helper adds no
# address that the log cannot record, so the tests that add one need a log;
# a desktop has journald, while a bare container or CI machine may run none.
# There rsyslog (scripts/packages-test.txt) is started, as root.
set -euo pipefail
[ -S /dev/log ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
command -v rsyslogd >/dev/null || "$(dirname "$0")/deps.sh" test
echo "Starting rsyslogd: no system log takes lines at /dev/log"
$sudo rsyslogd
for _ in $(seq 100); do
  [ -S /dev/log ] && exit 0
  sleep 0.1
done
echo "rsyslogd made no /dev/log" >&2
exit 1
