#!/usr/bin/env bash
# Builds the ThreadSanitizer preset and runs every test under it (the race
# gate's own test included: it expects the report of a deliberate race).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake --preset tsan >/dev/null
cmake --build --preset tsan
# ThreadSanitizer of GCC 12 cannot map its shadow memory when the kernel
# randomises mmap with more than 28 bits; run without address randomisation.
setarch "$(uname -m)" -R ctest --preset tsan "$@"
