#!/usr/bin/env bash
# Renders every window of the tool into docs/screenshots/LANG/SCALE/: in
# English and Simplified Chinese, at normal and at twice the scale
# (QT_SCALE_FACTOR=2), with a simulated box on 127.0.0.2 to show. Offscreen:
# no display needed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh boxsim main_screenshots admin_screenshots wizard_screenshots fleet_screenshots >/dev/null

log=$(mktemp)
build/bin/boxsim --address 127.0.0.2 --announce-to 127.0.0.1 >"$log" 2>&1 &
box=$!
# The fleet window's boxes: six on 127.0.20.201.., the fifth refusing, the sixth deaf.
fleetlog=$(mktemp)
build/bin/boxsim --address 127.0.20.201 --boxes 6 --announce-to off --misbehave-boxes 5=refuse \
  --misbehave-boxes 6=silent >"$fleetlog" 2>&1 &
fleet=$!
trap 'kill $box $fleet 2>/dev/null; wait $box $fleet 2>/dev/null || true; rm -f "$log" "$fleetlog"' EXIT
for _ in $(seq 50); do grep -q "boxsim ready" "$log" && grep -q "boxsim ready" "$fleetlog" && break; sleep 0.1; done

export QT_QPA_PLATFORM=offscreen
for lang in en_US zh_CN; do
  for scale in 1 2; do
    out=docs/screenshots/${lang%_US}/${scale}x
    mkdir -p "$out"
    export LANG=$lang.UTF-8 LC_ALL= LANGUAGE= QT_SCALE_FACTOR=$scale
    build/tests/main_screenshots "$out" 127.0.0.2
    build/tests/admin_screenshots "$out" 127.0.0.2
    build/tests/wizard_screenshots "$out"
    build/tests/fleet_screenshots "$out" 127.0.20.201 6
    echo "$out: $(ls "$out" | wc -l) pictures"
  done
done
