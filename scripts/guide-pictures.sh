#!/usr/bin/env bash
# Makes the user guide's pictures (docs/guide/en/ and docs/guide/zh_CN/) from
# the real windows. Builds the scene program (tests/guide/, in build/guide,
# with the fake devices it links) and runs it once per language on an X
# screen of its own: Xvfb with the openbox window manager
# (tests/support/real_display.sh). The program makes its own network
# namespaces with the fake devices in them, so nothing reaches the machine's
# real network; it needs root for that. Running it again makes the same
# scenes.
#   scripts/guide-pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "guide-pictures: needs root (network namespaces); run it with sudo" >&2
  exit 1
fi
build=build/guide
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DRIGSET_UNITY_BATCH=32 \
  -DCMAKE_BUILD_TYPE=Release -DRIGSET_BUILD_TESTS=ON -DRIGSET_BUILD_BENCH=OFF -DRIGSET_GUIDE_SCENES=ON >/dev/null
cmake --build "$build" --target rigset_guide_scenes

# The screen is large enough for every window with its frame; the program's
# texts in its own fonts (fonts-wqy-microhei for Chinese), Qt's in the same
# language.
# The discovery's own trace on standard output goes to a log.
status=0
for language in en zh_CN; do
  out=docs/guide/$language
  rm -rf "$out"
  mkdir -p "$out"
  LANG=$language.UTF-8 LC_ALL= QT_SCALE_FACTOR=1 \
    tests/support/real_display.sh 1920x1200 "$build/tests/guide/rigset_guide_scenes" \
    --language "${language%%_*}" --out "$out" >"$build/guide-$language.log" || status=1
done
ls -l docs/guide/*/
exit $status
