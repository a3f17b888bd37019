#!/usr/bin/env bash
# Prints the folder of Qt 6.4.2 for Windows (mingw-w64, posix threads),
# making it first when it is not there yet. The folder is keyed by the line
# that names everything the build depends on (Debian's source version, the
# compiler, every configure option), so a second run costs nothing and a
# change of recipe gets a folder of its own.
#
# A prebuilt copy (QT_WIN_TARBALL, else ../shared/toolchains beside the
# checkout, else /work/shared/toolchains) is unpacked when its checksum holds and its VERSION-LINE is the
# one our recipe gives on this machine; otherwise Qt is built with build-qt6-mingw.sh
# (about 25 minutes on two cores, as root: it installs packages).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
CACHE=${RUZE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ruze3}
TARBALL=${QT_WIN_TARBALL:-}
if [ -z "$TARBALL" ]; then
  for d in "$HERE/../../../shared/toolchains" /work/shared/toolchains; do
    if [ -f "$d/qt6.4.2-mingw64-posix.tar.xz" ]; then TARBALL=$d/qt6.4.2-mingw64-posix.tar.xz; break; fi
  done
fi
QT_DIR_NAME=qt6-mingw64-6.4.2

# The line build-qt6-mingw.sh writes as VERSION-LINE when it builds Qt on
# this machine: Debian's source version, the wintab headers' Wine version,
# the compiler, every configure option.
expected_version_line() {
  local debsrc winever gcc multiarch CFG
  debsrc=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools 2>/dev/null || echo none)
  winever=$(apt-cache policy libwine-dev 2>/dev/null | sed -n 's/^ *Candidate: //p')
  gcc=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null || echo none)
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  # The recipe's own configure options, read from it rather than copied.
  eval "$(sed -n '/^CFG=(/,/^)/p' "$HERE/build-qt6-mingw.sh")"
  echo "Qt 6.4.2 qtbase (Debian qt6-base $debsrc, wintab from libwine-dev ${winever:-none})" \
       "x86_64-w64-mingw32 g++-posix $gcc; toolchain mingw64-posix.cmake;" \
       "configure: ${CFG[*]}"
}
LINE=$(expected_version_line)
DEST=$CACHE/qt-$(printf '%s' "$LINE" | sha256sum | cut -c1-16)
if [ -f "$DEST/$QT_DIR_NAME/VERSION-LINE" ]; then
  echo "$DEST/$QT_DIR_NAME"
  exit 0
fi

mkdir -p "$CACHE"
TMP=$(mktemp -d "$CACHE/qt-new.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
if [ -n "$TARBALL" ] && [ -f "$TARBALL" ] && (cd "$(dirname "$TARBALL")" && sha256sum -c --status SHA256SUMS); then
  tar -xJf "$TARBALL" -C "$TMP" "$QT_DIR_NAME/VERSION-LINE"
  if [ "$(cat "$TMP/$QT_DIR_NAME/VERSION-LINE")" = "$LINE" ]; then
    echo "qt.sh: unpacking $TARBALL into $DEST" >&2
    tar -xJf "$TARBALL" -C "$TMP"
  else
    echo "qt.sh: $TARBALL was made another way; building Qt" >&2
    rm -rf "${TMP:?}/$QT_DIR_NAME"
  fi
else
  echo "qt.sh: no verified prebuilt Qt at $TARBALL; building Qt" >&2
fi
if [ ! -f "$TMP/$QT_DIR_NAME/VERSION-LINE" ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO bash "$HERE/build-qt6-mingw.sh" "$TMP/$QT_DIR_NAME" >&2
  if [ "$(cat "$TMP/$QT_DIR_NAME/VERSION-LINE")" != "$LINE" ]; then
    echo "qt.sh: the build's VERSION-LINE differs from the expected one:" >&2
    cat "$TMP/$QT_DIR_NAME/VERSION-LINE" >&2
    exit 1
  fi
fi
# The folder appears whole or not at all: a run cut short leaves only qt-new.*.
rm -rf "$DEST"
mv "$TMP" "$DEST"
trap - EXIT
echo "$DEST/$QT_DIR_NAME"
