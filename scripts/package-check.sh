#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it as CI does:
#   - it recommends bash-completion and a font with Chinese characters;
#   - it brings the firewalld service and the ufw application profile that
#     allow rigset, and its maintainer scripts change no firewall;
#   - lintian finds neither an error nor a warning that is not overridden,
#     and the desktop entry and AppStream metainfo inside it are valid (the
#     metainfo without any pedantic note);
#   - installed with apt, `rigset --version` works for an unprivileged user
#     without a display; the helper is root:rigset 0750 with its two
#     capabilities, a user outside the group cannot run it and a member of
#     the group adds an address with it (in a namespace of its own);
#   - the installed program, whose folder (/usr/bin) a user cannot write,
#     keeps language.cfg in $XDG_CONFIG_HOME/rigset/ and crash.dmp in
#     $XDG_STATE_HOME/rigset/;
#   - purged, it leaves no file behind.
# The machine is left as it was found, on failure too: the package and any
# package it brought are purged, and the group rigset goes if this script
# made it. It refuses to run where rigset is installed already. The package
# is built as the calling user; installing needs root, which another user's
# run asks sudo for.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != --deb ]; then
  # The build's lines go on to standard error as they come (written to fd 2
  # itself: opening /dev/stderr again would truncate a log file it names),
  # and the last one, the package's path, is kept.
  deb=$(scripts/package.sh | {
    last=""
    while IFS= read -r line; do
      printf '%s\n' "$line" >&2
      last=$line
    done
    printf '%s\n' "$last"
  })
  if [ "$(id -u)" -ne 0 ]; then exec sudo "$0" --deb "$deb"; fi
  exec "$0" --deb "$deb"
fi
deb=$2
echo "package: $deb"
if dpkg-query -W -f='${Status}' rigset 2>/dev/null | grep -q 'ok installed'; then
  echo "package-check.sh: rigset is installed here already; this check would remove it" >&2
  exit 1
fi

helper=/usr/libexec/rigset/rigset-net-helper
user=nobody
work=$(mktemp -d)
chmod 755 "$work"
installed=0
group_made=0
getent group rigset >/dev/null || group_made=1

fail() {
  echo "package-check.sh: $*" >&2
  exit 1
}

# The places the package writes to or might leave something in.
watched=(/etc /usr/bin /usr/libexec /usr/share/applications /usr/share/icons/hicolor /usr/share/metainfo
  /usr/share/man/man1 /usr/share/doc /usr/share/lintian/overrides /usr/lib/firewalld)
snapshot() {
  find "${watched[@]}" -xdev 2>/dev/null | sort
  echo "== statoverride"
  dpkg-statoverride --list | sort
  echo "== groups"
  getent group | cut -d: -f1 | sort
}

cleanup() {
  local rc=$?
  set +e
  if [ $installed -eq 1 ]; then
    # shellcheck disable=SC2046  # one package name per word
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq rigset $(cat "$work/brought" 2>/dev/null) >/dev/null
  fi
  if [ $group_made -eq 1 ] && getent group rigset >/dev/null; then
    groupdel rigset
  fi
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT

echo "== lintian"
lintian --fail-on error,warning "$deb"

echo "== recommends"
# The completion of rigset-cli, the Chinese-only texts and a native run on
# Wayland need them.
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "$recommends"
[ "$recommends" = "bash-completion, fonts-wqy-microhei | fonts-noto-cjk, qt6-wayland" ] ||
  fail "the package recommends \"$recommends\", not bash-completion, a CJK font and qt6-wayland"

echo "== desktop entry and metainfo"
dpkg-deb -x "$deb" "$work/tree"
desktops=("$work"/tree/usr/share/applications/*.desktop)
metainfos=("$work"/tree/usr/share/metainfo/*.metainfo.xml)
[ -f "${desktops[0]}" ] || fail "no desktop entry in the package"
[ -f "${metainfos[0]}" ] || fail "no metainfo in the package"
# What an administrator allows rigset with: the package brings it and runs
# no firewall command (its maintainer scripts name none).
[ -f "$work/tree/usr/lib/firewalld/services/rigset.xml" ] || fail "no firewalld service in the package"
grep -q '^ports=1901/udp|1902:1965/udp$' "$work/tree/etc/ufw/applications.d/rigset" ||
  fail "no ufw application profile for 1901/udp and 1902:1965/udp in the package"
if grep -Eq 'firewall-cmd|ufw |nft ' packaging/debian/postinst packaging/debian/postrm; then
  fail "a maintainer script changes a firewall"
fi
desktop-file-validate "${desktops[@]}"
# Pedantic: every hint counts.
appstreamcli validate --pedantic --no-net --format yaml "${metainfos[@]}" >"$work/appstream.yaml" ||
  { cat "$work/appstream.yaml"; fail "the metainfo is not valid"; }
notes=$(grep -E '^[- ]*tag:' "$work/appstream.yaml" || true)
if [ -n "$notes" ]; then
  cat "$work/appstream.yaml"
  fail "appstreamcli validate --pedantic has notes on the metainfo"
fi
has_helper=0
[ -f "$work/tree$helper" ] && has_helper=1

echo "== install"
snapshot >"$work/before"
dpkg-query -W -f='${Package}\n' | sort >"$work/packages-before"
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
dpkg-query -W -f='${Package}\n' | sort | comm -13 "$work/packages-before" - | grep -vx rigset >"$work/brought" || true

echo "== rigset --version as $user, without a display"
version=$(dpkg-deb -f "$deb" Version)
out=$(cd / && timeout 60 runuser -u "$user" -- env -i PATH=/usr/bin:/bin rigset --version) ||
  fail "rigset --version failed"
echo "$out"
grep -qF "$version" <<<"$out" || fail "rigset --version does not name $version"
if [ -x /usr/bin/rigset-cli ]; then
  echo "== rigset-cli --help as $user"
  (cd / && timeout 60 runuser -u "$user" -- env -i PATH=/usr/bin:/bin rigset-cli --help >/dev/null) ||
    fail "rigset-cli --help failed"
fi

if [ $has_helper -eq 1 ]; then
  echo "== the helper's rights"
  owner=$(stat -c '%U:%G %a' "$helper")
  [ "$owner" = "root:rigset 750" ] || fail "helper is $owner, not root:rigset 750"
  caps=$(getcap "$helper")
  echo "$caps"
  # Permitted only: the helper raises each right itself around its step.
  grep -qE '(cap_net_admin,cap_net_raw|cap_net_raw,cap_net_admin)=p$' <<<"$caps" ||
    fail "the helper is not cap_net_admin,cap_net_raw=p"
  conf=/etc/rigset/net-helper.conf
  [ "$(stat -c '%U %a' "$conf")" = "root 644" ] || fail "$conf is not root's with mode 644"
  dpkg-query -W -f='${Conffiles}\n' rigset | grep -q " $conf " || fail "$conf is not a conffile"
  id -nG "$user" | grep -qw rigset && fail "$user is in the group rigset"
  rc=0
  err=$(cd / && runuser -u "$user" -- "$helper" 2>&1) || rc=$?
  echo "as $user: status $rc: $err"
  if [ $rc -eq 0 ] || ! grep -q 'Permission denied' <<<"$err"; then
    fail "the helper did not refuse $user"
  fi
  # A member of the group uses it: in a network namespace of its own, on a
  # veth adapter that holds an address already, an uid outside every group
  # but rigset adds an address in another private network and runs a probe
  # that nobody answers. The helper adds and probes nothing the system log
  # cannot record: on a machine without one (no socket at /dev/log) the add
  # and the probe are refused with their own status, 22.
  echo "== the helper for a member of the group"
  gid=$(getent group rigset | cut -d: -f3)
  out=$(cd / && unshare --net -- bash -c '
    set -e
    ip link add d0 type veth peer name d1
    ip link set d0 up
    ip link set d1 up
    ip addr add 10.77.0.1/24 dev d0
    as_member() { setpriv --reuid=65534 --regid=65534 --groups="$1" -- "${@:2}"; }
    as_member "$1" "$2" add d0 10.77.1.5/24 || echo "add status $?"
    as_member "$1" "$2" probe d0 10.77.1.5 10.77.1.9 300 first || echo "probe status $?"
    ip -4 -o addr show dev d0' _ "$gid" "$helper" 2>&1) || fail "the helper failed for a member of the group: $out"
  echo "$out"
  if [ -S /dev/log ]; then
    grep -q 'inet 10.77.1.5/24' <<<"$out" || fail "the helper added no address for a member of the group"
  else
    grep -q 'add status 22' <<<"$out" || fail "without a system log the helper did not refuse the add"
    grep -q 'probe status 22' <<<"$out" || fail "without a system log the helper did not refuse the probe"
  fi
  [ "$(stat -c '%U:%G %a' /var/lib/rigset/net-helper.lock)" = "root:rigset 640" ] ||
    fail "the helper's lock is not root:rigset 640"
else
  echo "== the package holds no helper: its checks are skipped"
fi

echo "== language.cfg and crash.dmp of the installed program"
home="$work/home"
mkdir -p "$home"
chown "$user" "$home"
# Offscreen, in a network namespace of its own (only a loopback that is
# down: the program's start touches no real network), as the user, with
# core files off. unshare and setpriv run the program in their own process,
# so $! is the program.
(
  ulimit -c 0
  cd "$home"
  exec unshare --net -- setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" \
    QT_QPA_PLATFORM=offscreen rigset >"$work/rigset.out" 2>&1
) &
pid=$!
# The language file is written at start (no file yet: the locale decides).
for _ in $(seq 600); do
  [ -f "$home/config/rigset/language.cfg" ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
[ -f "$home/config/rigset/language.cfg" ] || {
  kill -KILL $pid 2>/dev/null
  cat "$work/rigset.out"
  fail "no language.cfg in \$XDG_CONFIG_HOME/rigset/"
}
echo "language.cfg: $(cat "$home/config/rigset/language.cfg")"
kill -SEGV $pid
rc=0
wait $pid 2>/dev/null || rc=$?
[ $rc -eq $((128 + 11)) ] || fail "rigset ended with status $rc, not by SIGSEGV"
grep -q SIGSEGV "$home/state/rigset/crash.dmp" || fail "no crash report in \$XDG_STATE_HOME/rigset/"
echo "crash.dmp: $(grep -m1 '^signal' "$home/state/rigset/crash.dmp")"

echo "== purge"
# shellcheck disable=SC2046  # one package name per word
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq rigset $(cat "$work/brought") >/dev/null
installed=0
if [ $group_made -eq 1 ]; then groupdel rigset; fi
group_made=0
snapshot >"$work/after"
if ! diff -u "$work/before" "$work/after"; then
  fail "the machine differs after the purge"
fi
echo "package-check.sh: ok"
