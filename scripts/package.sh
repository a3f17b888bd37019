#!/usr/bin/env bash
# Builds the Debian package (build/ruze3_VERSION_ARCH.deb) and checks it
# with lintian: any error fails. Install it with
#   sudo apt install ./build/ruze3_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The menu entry and the software centre's page, checked before they ship
# (offline: the home page need not be reachable from here).
desktop-file-validate data/net.ruze3.ruze3.desktop
appstreamcli validate --no-net --pedantic data/net.ruze3.ruze3.metainfo.xml
scripts/build.sh
rm -f build/ruze3_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/ruze3_*.deb)
# lintian reports no error and no warning; left at the level of information:
# the .comment section strip leaves in, which holds only the compiler's name.
lintian --fail-on error,warning "$deb"
echo "$deb"
