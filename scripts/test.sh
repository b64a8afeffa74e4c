#!/usr/bin/env bash
# Installs what is missing, builds the development preset (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test through ctest, then builds
# the ThreadSanitizer preset and runs every test again under it
# (scripts/test-tsan.sh). Arguments go to both ctest runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev "$@"
scripts/test-tsan.sh "$@"
