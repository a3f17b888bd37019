#!/usr/bin/env bash
# Sets up, builds and starts the tool with a simulated box on 127.0.0.2 that
# announces itself on this computer, so the connection dialog has a box to
# offer. Without a display the tool runs on a virtual one (Xvfb) for a few
# seconds and a screenshot is saved to build/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh ruze3 boxsim ruze3-cli

build/bin/boxsim --address 127.0.0.2 --announce-to 127.0.0.1 --jobs-dir build/jobs > build/boxsim.log 2>&1 &
box=$!
trap 'kill $box 2>/dev/null; wait $box 2>/dev/null || true' EXIT
mkdir -p build/jobs
for _ in $(seq 50); do grep -q "boxsim ready" build/boxsim.log && break; sleep 0.1; done
echo "Simulated box: 127.0.0.2 (log: build/boxsim.log, print jobs: build/jobs/)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  build/bin/ruze3
else
  echo "No display: running the tool on a virtual display for a screenshot."
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    build/bin/ruze3 & tool=$!
    sleep 4
    import -window root build/screenshot.png
    kill $tool; wait $tool 2>/dev/null || true'
  echo "Screenshot of the tool with the simulated box: build/screenshot.png"
fi
