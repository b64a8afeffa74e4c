#!/usr/bin/env bash
# Runs clang-tidy (the root .clang-tidy) over the program's own sources, from
# the development build's compile database. Any finding fails the run.
# Usage: scripts/tidy.sh [path regex]   (default: every folder of the program)
# The analyser reads the sources, not the objects: only the configuration and
# the files that the meta-object compiler generates are built. It reads a
# target's sources in the build's batches, and a batch whose input is
# unchanged since a clean analysis is not analysed again (the cache lives
# under the user's cache home; scripts/tidy_cached.py says how).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake --preset dev >/dev/null
mapfile -t generated < <(ninja -C build/dev -t targets all | sed -n 's/^\([A-Za-z0-9_]*_autogen\): .*/\1/p' | sort -u)
cmake --build --preset dev --target "${generated[@]}"
here=$(pwd)
filter=${1:-"^$here/(app|catalogue|chart|cli|device|discovery|grid|helper|params|platform)/"}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/rigset/clang-tidy
if ! python3 scripts/tidy_cached.py build/dev "$filter" "$cache" "$(nproc)"; then
  echo "clang-tidy: findings above"
  exit 1
fi
echo "clang-tidy: no findings"
