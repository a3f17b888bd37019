#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Asks apt only for what is missing, so a second run costs nothing. The
# recommended packages come along: the print filters the tests use need some.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools nlohmann-json3-dev
  # Qt's own translations of its standard buttons and dialogs
  qt6-translations-l10n
  # TLS to the MQTT broker (the packaged tool links libssl3)
  libssl-dev openssl
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the real peers the tests start on loopback
  mosquitto mosquitto-clients libmosquitto-dev
  cups cups-daemon cups-client libcups2-dev cups-filters cups-filters-core-drivers ghostscript
  # Debian's printer drivers: the recommendation is tested against them
  foomatic-db-compressed-ppds printer-driver-hpcups printer-driver-gutenprint printer-driver-brlaser
  printer-driver-splix printer-driver-foo2zjs printer-driver-postscript-hp
  iputils-ping iproute2
  # a private message bus for the printer administration service's stand-in
  dbus-daemon
  # the console that "CMD" opens to ping an address
  xterm
  # the package: manual pages from --help, and its checks
  help2man lintian desktop-file-utils appstream dpkg-dev fakeroot
  # a display for screenshots without a desktop, and the CJK font
  xvfb xauth x11-utils imagemagick fonts-wqy-microhei
)

exec bash "$(dirname "$0")/apt-install-missing.sh" "${PACKAGES[@]}"
