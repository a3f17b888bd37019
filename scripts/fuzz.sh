#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ and runs
# each for SECONDS (default 60), new inputs kept in build-fuzz/corpus/, any
# crash or finding in build-fuzz/findings/. Exit status 1 on any finding.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
EACH=${1:-60}
shift || true
scripts/deps.sh
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="${missing:-} $p"
done
if [ -n "${missing:-}" ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(frame_reader announcement mqtt_stream json_replies driver_files device_id device_uri address_list address_cache)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUZE_FUZZ=ON \
  -DRUZE_BUILD_TESTS=OFF -DRUZE_BUILD_BENCH=OFF >/dev/null
ninja -C build-fuzz "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
status=0
mkdir -p build-fuzz/findings
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=("-dict=fuzz/dict/$t.dict")
  echo "== $t (${EACH}s)"
  if ! build-fuzz/fuzz/fuzz_"$t" -max_total_time="$EACH" -print_final_stats=1 "${dict[@]}" \
      -artifact_prefix="build-fuzz/findings/$t-" "build-fuzz/corpus/$t" "fuzz/corpus/$t" \
      > "build-fuzz/$t.log" 2>&1; then
    status=1
    echo "   FINDING: see build-fuzz/$t.log and build-fuzz/findings/"
  fi
  grep -E "stat::number_of_executed_units|^#[0-9]+.*DONE|cov:" "build-fuzz/$t.log" | tail -n 2 | sed 's/^/   /'
done
exit $status
