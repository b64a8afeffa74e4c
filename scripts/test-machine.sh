#!/usr/bin/env bash
# What the tests need of the machine that the package or a desktop gives a
# user's machine, made where it is missing (as root):
# - a system log that takes lines at /dev/log: the network helper adds no
#   address that the log cannot record, and a bare container or CI machine
#   may run none. rsyslog (scripts/packages-test.txt) is started.
# - the network helper's lock file, which the package makes
#   (packaging/debian/postinst): the helper that the tests build takes it
#   before every call.
set -euo pipefail
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

lock=/var/lib/rigset/net-helper.lock
if [ ! -e "$lock" ]; then
  echo "Making the network helper's lock $lock, as the package does"
  $sudo install -d -o root -g root -m 0755 /var/lib/rigset
  $sudo install -o root -g root -m 0640 /dev/null "$lock"
fi

[ -S /dev/log ] && exit 0
command -v rsyslogd >/dev/null || "$(dirname "$0")/deps.sh" test
echo "Starting rsyslogd: no system log takes lines at /dev/log"
$sudo rsyslogd
for _ in $(seq 100); do
  [ -S /dev/log ] && exit 0
  sleep 0.1
done
echo "rsyslogd made no /dev/log" >&2
exit 1
