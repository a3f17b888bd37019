#!/bin/bash
# Refreshes translations/*.ts from the texts in src/: new texts arrive as
# unfinished, texts gone from the sources are dropped. Translate with
# linguist (or an editor), then build: CMake compiles the .ts into the tool.
set -euo pipefail
cd "$(dirname "$0")/.."
LUPDATE=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
"$LUPDATE" -no-obsolete -locations none src -ts translations/ruze3_zh_CN.ts translations/ruze3_en.ts
