#!/usr/bin/env bash
# Runs Debian's NetworkManager for a test, managing one link of the network
# namespace this script is started in (a test's own, never the machine's):
#   network_manager.sh FOLDER LINK CIDR
# FOLDER (empty, the test's own) receives a private system bus (FOLDER/bus,
# "unix:path=FOLDER/bus" for nmcli), NetworkManager's configuration, state
# and log (FOLDER/nm.log), and a keyfile connection "rigset-test" that gives
# LINK the static address CIDR, or asks a DHCP server when CIDR is "dhcp". NetworkManager manages LINK only, writes no DNS or
# host name, and runs in a mount and UTS namespace of its own where /run,
# /etc/NetworkManager and /var/lib/NetworkManager are the test's, and /sys
# shows this network namespace.
# Prints "ready" once LINK's connection is active, then runs until ended;
# end it with its process group (the test's process starts it as a group).
# Every process here dies with its parent (PR_SET_PDEATHSIG) too.
# Exits 1 with the reason and the end of NetworkManager's log when it
# cannot start.
set -euo pipefail
folder=$1
link=$2
cidr=$3

fail() {
  echo "network_manager: $*" >&2
  [ -f "$folder/nm.log" ] && tail -n 30 "$folder/nm.log" >&2
  exit 1
}

if [ "$(readlink /proc/self/ns/net)" = "$(readlink /proc/1/ns/net 2>/dev/null || echo none)" ]; then
  fail "refusing to run in the machine's own network namespace"
fi
for tool in NetworkManager nmcli dbus-daemon unshare setpriv; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh test)"
done

pids=()
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

mkdir -p "$folder/conf.d" "$folder/connections"
cat >"$folder/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=$folder/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
setpriv --pdeathsig KILL dbus-daemon --nofork --config-file="$folder/bus.conf" >"$folder/bus.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  [ -S "$folder/bus" ] && break
  sleep 0.1
done
[ -S "$folder/bus" ] || fail "the private bus did not start"

# Inside the mount namespace the test's folder is /var/lib/NetworkManager.
state=/var/lib/NetworkManager
cat >"$folder/nm.conf" <<EOF
[main]
plugins=keyfile
no-auto-default=*
dns=none
rc-manager=unmanaged
hostname-mode=none
auth-polkit=false
dhcp=internal

[keyfile]
path=$state/connections
unmanaged-devices=except:interface-name:$link

[connectivity]
enabled=false
EOF
cat >"$folder/connections/rigset-test.nmconnection" <<EOF
[connection]
id=rigset-test
type=ethernet
interface-name=$link
autoconnect=true

[ipv4]
$(if [ "$cidr" = dhcp ]; then echo method=auto; else printf 'method=manual\naddress1=%s\n' "$cidr"; fi)

[ipv6]
method=disabled
EOF
chmod 600 "$folder/connections/rigset-test.nmconnection"

export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$folder/bus"
# shellcheck disable=SC2016 # expanded by the inner shell
setpriv --pdeathsig KILL unshare --mount --uts --propagation private env \
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$state/bus" FOLDER="$folder" STATE="$state" sh -c '
    set -e
    mount --bind "$FOLDER" "$STATE"
    mount -t tmpfs rigset-nm /run
    mkdir /run/NetworkManager
    [ ! -d /etc/NetworkManager ] || mount -t tmpfs rigset-nm /etc/NetworkManager
    mount -t sysfs -o ro sysfs /sys
    exec NetworkManager --debug --log-level=INFO --config="$STATE/nm.conf" --config-dir="$STATE/conf.d" \
      --system-config-dir="$STATE/conf.d" --intern-config="$STATE/intern.conf" \
      --state-file="$STATE/NetworkManager.state" --pid-file=/run/NetworkManager/NetworkManager.pid' \
  >"$folder/nm.log" 2>&1 &
nm=$!
pids+=("$nm")

# NetworkManager first takes the link's address as it finds it (an external
# connection); the test's own connection is then brought up on it.
connection=""
for _ in $(seq 600); do
  kill -0 "$nm" 2>/dev/null || fail "NetworkManager ended"
  if [ "$connection" != rigset-test ]; then
    nmcli --wait 10 connection up rigset-test >/dev/null 2>&1 || true
  fi
  connection=$(nmcli -t -g GENERAL.CONNECTION device show "$link" 2>/dev/null || true)
  state_now=$(nmcli -t -g GENERAL.STATE device show "$link" 2>/dev/null || true)
  if [ "$connection" = rigset-test ]; then
    case "$state_now" in 100*) break ;; esac
  fi
  sleep 0.1
done
case "$connection/$state_now" in
  rigset-test/100*) ;;
  *) fail "NetworkManager did not activate $link (state: ${state_now:-none}, connection: ${connection:-none})" ;;
esac
echo ready
wait "$nm" || true
fail "NetworkManager ended"
