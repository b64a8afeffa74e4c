#!/usr/bin/env bash
# Builds the release preset and the Debian package from it (CPack, see
# cmake/Package.cmake). Its last line of output is the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
# CPack reads the programs' dependencies with dpkg-shlibdeps (dpkg-dev) and
# tells programs from other files with file(1).
if ! command -v dpkg-shlibdeps >/dev/null || ! command -v file >/dev/null; then
  scripts/deps.sh test
fi
cmake --preset release >/dev/null
cmake --build --preset release

out=build/release/package
rm -f "$out"/*.deb
(cd build/release && cpack -G DEB) >&2
debs=("$out"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package.sh: expected one package in $out" >&2
  exit 1
fi
realpath "${debs[0]}"
