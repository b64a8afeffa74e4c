#!/usr/bin/env bash
# Installs the Debian packages that are missing. Usage: scripts/deps.sh run|test
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/packages-run.txt")
[ "${1:-run}" = test ] && lists+=("$here/packages-test.txt")

missing=()
for pkg in $(grep -hv '^#' "${lists[@]}"); do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  # No service starts on installation (tftpd-hpa, NetworkManager): the tests
  # start their own, in namespaces of their own. Debian's invoke-rc.d asks
  # /usr/sbin/policy-rc.d, and 101 forbids every start; one already there is
  # the machine's own and stays.
  policy=/usr/sbin/policy-rc.d
  made_policy=""
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    made_policy=1
    trap '$sudo rm -f "$policy"' EXIT
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  if [ -n "$made_policy" ]; then
    $sudo rm -f "$policy"
    trap - EXIT
  fi
  # Nor at the next boot: a firewall or a network manager that this script
  # brought would otherwise take over the machine's own network then. One
  # the machine had before is not ours to change.
  for pkg in "${missing[@]}"; do
    case $pkg in
      firewalld) units=(firewalld.service) ;;
      network-manager) units=(NetworkManager.service NetworkManager-wait-online.service NetworkManager-dispatcher.service) ;;
      *) continue ;;
    esac
    $sudo systemctl disable "${units[@]}" >/dev/null 2>&1 || true
  done
fi

# The tests read and write numbers under a locale with a decimal comma.
if [ "${1:-run}" = test ] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  echo "Generating the de_DE.UTF-8 locale"
  $sudo localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
