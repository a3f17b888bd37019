#!/usr/bin/env bash
# Builds into build/ (binaries in build/bin), all targets or the ones named.
# SANITIZE=1 builds into build-asan/ instead; TSAN=1 into build-tsan/ (only
# the tests of threaded code).
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache (from deps.sh) keeps compiled objects between clean checkouts: a
# second CI run on a machine recompiles only what changed.
LAUNCH=()
if command -v ccache >/dev/null; then
  LAUNCH=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths inside the checkout count as relative, so a clone elsewhere hits
  # the same entries (debug info then names the first clone's folders).
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
if [ "${TSAN:-0}" = 1 ]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUZE_TSAN=ON -DRUZE_BUILD_BENCH=OFF "${LAUNCH[@]}" >/dev/null
  ninja -C build-tsan "$@"
elif [ "${SANITIZE:-0}" = 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRUZE_SANITIZE=ON -DRUZE_BUILD_BENCH=OFF "${LAUNCH[@]}" >/dev/null
  ninja -C build-asan "$@"
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCH[@]}" >/dev/null
  ninja -C build "$@"
fi
