#!/usr/bin/env bash
# Runs clang-tidy (the root .clang-tidy) over the program's own sources, from
# the development build's compile database. Any finding fails the run.
# Usage: scripts/tidy.sh [path regex]   (default: every folder of the program)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake --preset dev >/dev/null
cmake --build --preset dev
here=$(pwd)
filter=${1:-"^$here/(app|catalogue|chart|device|discovery|grid|params|platform)/"}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -p build/dev -quiet -j "$(nproc)" "$filter" >"$log" 2>&1; then
  grep -E 'error:|warning:' "$log" | grep -v 'warnings generated' || cat "$log"
  echo "clang-tidy: findings above"
  exit 1
fi
echo "clang-tidy: no findings"
