#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded number
# of inputs, as many at a time as the machine has cores.
#   scripts/fuzz.sh [runs per target]                 build, then run
#   scripts/fuzz.sh --build-only | --runs-only [runs per target]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=all
case "${1:-}" in
  --build-only | --runs-only)
    mode=${1#--}
    mode=${mode%-only}
    shift
    ;;
esac
runs=${1:-20000}

# Every fuzz/<name>.cpp is the program fuzz_<name>; only those programs and
# the libraries they link are built.
targets=()
for src in fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  targets+=("fuzz_$name")
done

if [ "$mode" != runs ]; then
  scripts/deps.sh test
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --target "${targets[@]}"
fi
[ "$mode" != build ] || exit 0

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# fuzz_one <program>: runs one target on a copy of its corpus; its output
# goes to a log of its own, shown in full when it fails.
fuzz_one() {
  local f=$1 name corpus work rc=0
  name=$(basename "$f")
  corpus="fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  "$f" -runs="$runs" -max_len=4096 -seed=1 "$work" >"$logs/$name.log" 2>&1 || rc=$?
  rm -rf "$work"
  return $rc
}
failed=()
pids=()
names=()
jobs=$(nproc)
for t in "${targets[@]}"; do
  f=build/fuzz/fuzz/$t
  # At most $jobs at a time: wait for the oldest before starting another.
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed+=("${names[0]}")
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
  fuzz_one "$f" &
  pids+=($!)
  names+=("$t")
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("${names[$i]}")
done

for t in "${targets[@]}"; do
  echo "== $t: $runs inputs"
  if [[ " ${failed[*]} " == *" $t "* ]]; then
    cat "$logs/$t.log"
  else
    tail -n 3 "$logs/$t.log"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}"
  exit 1
fi
