#!/usr/bin/env bash
# Builds into build/ (binaries in build/bin), all targets or the ones named.
# SANITIZE=1 builds into build-asan/ instead; TSAN=1 into build-tsan/ (only
# the tests of threaded code).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${TSAN:-0}" = 1 ]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUZE_TSAN=ON -DRUZE_BUILD_BENCH=OFF >/dev/null
  ninja -C build-tsan "$@"
elif [ "${SANITIZE:-0}" = 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRUZE_SANITIZE=ON -DRUZE_BUILD_BENCH=OFF >/dev/null
  ninja -C build-asan "$@"
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  ninja -C build "$@"
fi
