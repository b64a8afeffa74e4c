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

# A socket at /dev/log is not enough: a log that stopped (a machine whose
# processes ended, as a container's do) leaves its socket behind, and a send
# to it is refused. logger tells whether a line is taken.
log_takes_lines() {
  logger --socket-errors=on -u /dev/log -t rigset-tests "checking the system log before the tests" 2>/dev/null
}
log_takes_lines && exit 0
command -v rsyslogd >/dev/null || "$(dirname "$0")/deps.sh" test
echo "Starting rsyslogd: no system log takes lines at /dev/log"
# An rsyslogd that ended leaves its pid file, which stops a new one while
# that number names any process (a zombie that nobody reaps included). The
# log takes no lines, so no rsyslogd serves it.
$sudo rm -f /run/rsyslogd.pid
$sudo rsyslogd
for _ in $(seq 100); do
  log_takes_lines && exit 0
  sleep 0.1
done
echo "rsyslogd started but /dev/log takes no lines" >&2
exit 1
