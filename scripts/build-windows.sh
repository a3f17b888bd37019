#!/usr/bin/env bash
# Cross-builds the tool for Windows x86_64 into build-win/ (binaries in
# build-win/bin, tests in build-win/tests), all targets or the ones named.
# Qt for Windows comes from scripts/windows/qt.sh (a cache folder keyed by
# its VERSION-LINE); the compilers and Wine from scripts/deps-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
QT=$(bash scripts/windows/qt.sh)
LAUNCH=()
if command -v ccache >/dev/null; then
  LAUNCH=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUZE_BUILD_BENCH=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$QT/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw64-posix.cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/windows/wine-run.sh" \
  -DRUZE_QT_WIN="$QT" "${LAUNCH[@]}" >/dev/null
ninja -C build-win "$@"
