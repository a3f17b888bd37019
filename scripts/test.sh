#!/usr/bin/env bash
# Sets up, builds and runs every test: once normally, once under
# AddressSanitizer + UndefinedBehaviorSanitizer + LeakSanitizer, and the
# tests of threaded code once more under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
stage() { echo "== $1 ($((SECONDS / 60)) min $((SECONDS % 60)) s so far)"; }

stage "normal build and tests"
scripts/build.sh
(cd build && ctest --output-on-failure -j2 --timeout 300)

stage "package"
# The package: built, checked by lintian, installed on this machine, and the
# installed programs started.
scripts/package.sh
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO dpkg -i build/ruze3_*.deb || $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -f install -y -qq
ruze3-cli --help > /dev/null
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ruze3 --help > /dev/null
set +e
timeout 5 ruze3
rc=$?
set -e
if [ "$rc" -ne 124 ]; then echo "the installed ruze3 ended by itself (exit status $rc)"; exit 1; fi

stage "AddressSanitizer build and tests"
SANITIZE=1 scripts/build.sh
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j2 --timeout 300)

stage "ThreadSanitizer build and tests"
THREADED_TESTS=(boxsim util_tests protocol_tests install_spooler_tests boxsim_tests netlink_tests
  boxsim_exchange_tests mqtt_client_test mqtt_link_test usb_link_test usb_boxsim_test app_liveness_tests
  fleet_engine_tests app_fleet_tests cli_install_tests platform_thread_tests app_requests_tests
  mqtt_broker_session_test mqtt_broker_tls_test discovery_find_tests platform_socket_tests)
TSAN=1 scripts/build.sh "${THREADED_TESTS[@]}"
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/../tests/tsan.supp" ctest --output-on-failure -j2 --timeout 300)
stage "done"
