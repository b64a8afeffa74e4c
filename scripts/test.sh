#!/usr/bin/env bash
# Installs what is missing, builds the development preset (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test through ctest, then builds
# the ThreadSanitizer preset and runs every test again under it.
#   scripts/test.sh [ctest arguments]                  both presets, as above
#   scripts/test.sh --build-only dev|tsan              one preset's build
#   scripts/test.sh --tests-only dev|tsan [ctest args] one preset's tests
# Before the tests, what they need of the machine is made where it is
# missing: a system log and the network helper's lock
# (scripts/test-machine.sh). The tests run in as many parallel jobs as the
# machine has cores, twice over (most of a test's time is spent waiting for
# a device or a window), at most eight; "-j N" among the ctest arguments
# overrides it.
set -euo pipefail
cd "$(dirname "$0")/.."

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

run_tests() {
  local preset=$1 jobs
  shift
  scripts/test-machine.sh
  jobs=$(($(nproc) * 2))
  [ "$jobs" -le 8 ] || jobs=8
  if [ "$preset" = tsan ]; then
    # ThreadSanitizer of GCC 12 cannot map its shadow memory when the kernel
    # randomises mmap with more than 28 bits; run without address
    # randomisation.
    setarch "$(uname -m)" -R ctest --preset tsan -j "$jobs" "$@"
  else
    ctest --preset "$preset" -j "$jobs" "$@"
  fi
}

case "${1:-}" in
  --build-only) build "$2" ;;
  --tests-only)
    preset=$2
    shift 2
    run_tests "$preset" "$@"
    ;;
  *)
    scripts/deps.sh test
    for preset in dev tsan; do
      build "$preset"
      run_tests "$preset" "$@"
    done
    ;;
esac
