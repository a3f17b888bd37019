#!/usr/bin/env bash
# The Windows leg: installs what it needs, cross-builds into build-win/,
# runs the Windows build's tests under Wine (scripts/windows/wine-run.sh is
# CTest's emulator), each program in a Wine prefix of the build's own, then
# builds the setup program and tests it in a fresh prefix
# (scripts/windows/test-setup.sh). The Linux peers of those tests (boxsim)
# come from the Linux build in build/. Run it after scripts/test.sh, or alone.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/deps-windows.sh
stage() { echo "=== $1 ($(date -u +%H:%M:%S))"; }
t0=$(date +%s)
stage "Linux peers"
bash scripts/build.sh boxsim
stage "cross build"
bash scripts/build-windows.sh
t1=$(date +%s)
stage "tests under Wine"
# Wine starts its server and makes the prefix once, before the clock of the
# first test runs.
export WINEPREFIX=${WINEPREFIX:-$PWD/build-win/wineprefix}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" timeout 300 wine wineboot -i >/dev/null 2>&1
fi
rc=0
(cd build-win && ctest --output-on-failure -j2) || rc=$?
WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
t2=$(date +%s)
stage "setup program"
bash scripts/windows/test-setup.sh || rc=$?
t3=$(date +%s)
echo "Windows leg: cross build $((t1 - t0)) s, tests under Wine $((t2 - t1)) s, setup program $((t3 - t2)) s"
exit "$rc"
