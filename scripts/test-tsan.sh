#!/usr/bin/env bash
# Builds the ThreadSanitizer preset and runs every test under it (the race
# gate's own test included: it expects the report of a deliberate race).
# Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
scripts/test.sh --build-only tsan
scripts/test.sh --tests-only tsan "$@"
