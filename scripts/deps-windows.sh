#!/usr/bin/env bash
# Installs what the Windows leg needs on top of scripts/deps.sh: the
# mingw-w64 cross compilers (posix threads), Wine to run the programs and
# tests, NSIS for the setup program, and a display and screen grabs for the
# installed program's windows. Asks apt only for what is missing.
set -euo pipefail

PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64 nsis
  # the installed program on a display of its own, and its screenshots
  xvfb xauth x11-utils imagemagick fonts-wqy-microhei
  # building Qt itself, when no verified prebuilt copy is at hand
  perl dpkg-dev xz-utils
)

exec bash "$(dirname "$0")/apt-install-missing.sh" "${PACKAGES[@]}"
