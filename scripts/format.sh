#!/usr/bin/env bash
# Formats every C++ file of the tree with the root .clang-format.
# With --check, changes nothing and fails naming the files that differ.
# clang-format reads the files in batches, as many batches at a time as the
# machine has cores (one process per file spends most of its time starting).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || scripts/deps.sh test
list_files() { git ls-files -z '*.cpp' '*.h' '*.cc' '*.hpp'; }
if [ "${1:-}" = --check ]; then
  rc=0
  out=$(list_files | xargs -0 -r -P "$(nproc)" -n 40 clang-format --style=file --dry-run --Werror 2>&1) || rc=$?
  [ $rc -eq 0 ] && exit 0
  bad=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$out" | sort -u)
  if [ -z "$bad" ]; then
    # Failed for another reason than a difference: show why.
    echo "$out"
  else
    sed 's/^/not formatted: /' <<<"$bad"
  fi
  exit 1
fi
list_files | xargs -0 -r -P "$(nproc)" -n 40 clang-format --style=file -i
