#!/usr/bin/env bash
# The setup program under Wine, in a Wine prefix made for this run only:
# installed silently (/S); its files, Start-menu entry and uninstall entry
# checked; the installed ruze3-cli.exe asked by get_system_info and fleet
# status about a boxsim on loopback; the installed ruze3.exe pictured in
# English and Chinese, with its connection dialog and connected to that
# boxsim (--connect); then uninstalled silently (/S) and every file checked
# gone. The installed programs run with nothing of the build's on their
# path: what they load must come from the setup.
# Run by scripts/test-windows.sh after the cross build.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BOX=127.0.28.1
SERIAL=SNSETUP28
NAME="Setup test box"
TITLE="DaviridUzaved uvirar ovod"

SKIP_BUILD=1 bash scripts/build-windows-setup.sh >/dev/null
VERSION=$(sed -n 's/^project(ruze3 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
SETUP=$ROOT/build-win/ruze3-setup-$VERSION-x64.exe
STAGE=$ROOT/build-win/setup/stage

work=$(mktemp -d /tmp/ruze3-setup-test-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
box=""
cleanup() {
  [ -n "$box" ] && kill "$box" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "setup test: $*" >&2
  exit 1
}
# Wine's own notes about a missing 32-bit part are not the programs' output.
quiet_wine() { "$@" 2> >(grep -a -v -e 'wine32 is missing' -e 'multiarch' -e 'dpkg --add-arch' -e 'wine32:i386' >&2); }

timeout 300 wineboot -i >/dev/null 2>&1
dir="$WINEPREFIX/drive_c/Program Files/ruze3"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$TITLE"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ruze3'

echo "-- installing $(basename "$SETUP") silently"
quiet_wine timeout 120 wine "$SETUP" /S
# The setup's process may outlive the command: every process of the prefix
# has ended once the Wine server has nothing left to run.
timeout 120 wineserver -w
for f in $(cd "$STAGE" && find . -type f | sed 's|^\./||') uninstall.exe; do
  [ -f "$dir/$f" ] || fail "not installed: $f"
done
for f in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll Qt6Core.dll platforms/qwindows.dll \
  translations/qtbase_zh_CN.qm; do
  [ -f "$dir/$f" ] || fail "the setup program lacks $f"
done
if [ -f "$STAGE/ruze3.exe" ]; then
  [ -f "$menu/$TITLE.lnk" ] || fail "no Start-menu entry"
fi
uninstall=$(quiet_wine timeout 60 wine reg query "$key" /v UninstallString | tr -d '\r' |
  sed -n 's/.*UninstallString *REG_SZ *//p')
[ "$uninstall" = '"C:\Program Files\ruze3\uninstall.exe"' ] || fail "no uninstall entry (UninstallString: $uninstall)"
version=$(quiet_wine timeout 60 wine reg query "$key" /v DisplayVersion | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
[ "$version" = "$VERSION" ] || fail "the uninstall entry says version $version"

# The box the installed programs talk to; requests.log has each request
# it received, one per line.
requests=$work/requests.log
start_box() {
  local log=$work/boxsim.log
  build/bin/boxsim --address "$BOX" --announce-to off --serial "$SERIAL" --name "$NAME" --log "$requests" \
    >"$log" 2>&1 &
  box=$!
  for _ in $(seq 100); do grep -q "boxsim ready" "$log" && break; sleep 0.1; done
  grep -q "boxsim ready" "$log" || fail "boxsim did not start: $(cat "$log")"
}
if [ -f "$dir/ruze3-cli.exe" ] || [ -f "$dir/ruze3.exe" ]; then start_box; fi

if [ -f "$dir/ruze3-cli.exe" ]; then
  echo "-- the installed ruze3-cli.exe against boxsim on $BOX"
  cli="C:\\Program Files\\ruze3\\ruze3-cli.exe"
  out=$(quiet_wine timeout 60 wine "$cli" --host "$BOX" get_system_info | tr -d '\r')
  grep -q "\"dvsno\": *\"$SERIAL\"" <<<"$out" || fail "get_system_info: $out"
  echo "$BOX" >"$work/hosts"
  out=$(quiet_wine timeout 60 wine "$cli" fleet status --hosts "$(winepath -w "$work/hosts")" --format csv | tr -d '\r')
  grep -q "^$BOX,true,.*$SERIAL" <<<"$out" || fail "fleet status: $out"
else
  echo "-- no ruze3-cli.exe in the setup program: not started"
fi

if [ -f "$dir/ruze3.exe" ]; then
  # The installed window on a private display, in both languages, kept as
  # pictures to look at: as it opens (its main window and the connection
  # dialog it opens with), and started for the box (--connect), showing
  # what it read from it.
  shots=$ROOT/build-win/screenshots
  mkdir -p "$shots"
  cat >"$work/shot.sh" <<'SHOT'
#!/bin/bash
# $1 LANG, $2 picture, then ruze3.exe's arguments; Wine takes the
# program's language from LANG. The picture is taken once the window is
# ready: with BOX_ASKED set, once the box's log has more requests for
# get_network_info (the last of the window's questions when it reads a box)
# than that; without, once two windows show (the main window and the
# connection dialog).
export LANG=$1
picture=$2
shift 2
output=$(dirname "$0")/$(basename "$picture" .png).log
# Wine's desktop process of the earlier, display-less steps would take the
# windows: this display gets a Wine server of its own.
wineserver -k 2>/dev/null
wine "C:\\Program Files\\ruze3\\ruze3.exe" "$@" >"$output" 2>&1 &
ready() {
  local windows
  windows=$(xwininfo -root -tree 2>/dev/null | grep -c '("ruze3.exe" "ruze3.exe")  [0-9]\{3\}x')
  if [ -n "${BOX_ASKED:-}" ]; then
    [ "$windows" -ge 1 ] && [ "$(grep -c '"get_network_info"' "$BOX_LOG")" -gt "$BOX_ASKED" ]
  else
    [ "$windows" -ge 2 ]
  fi
}
shown=no
for _ in $(seq 240); do
  if ready; then
    shown=yes
    break
  fi
  sleep 0.25
done
# What is drawn comes a moment after the window is mapped, or the box's
# answer has arrived.
sleep 2
import -window root "$picture"
wineserver -k
[ "$shown" = yes ] || {
  echo "ruze3.exe $*: not ready; it said: $(cat "$output")"
  exit 1
}
SHOT
  chmod +x "$work/shot.sh"
  # What goes wrong is said on stdout: the display's own noise is dropped.
  xvfb() { timeout 180 xvfb-run -a -s "-screen 0 1280x900x24 -nolisten tcp" "$@" 2>/dev/null; }
  # The box of the earlier step, unless it has gone.
  if [ -z "$box" ] || ! kill -0 "$box" 2>/dev/null; then start_box; fi
  for lang in en_US zh_CN; do
    echo "-- the installed ruze3.exe in $lang: $shots/ruze3-dialog-$lang.png"
    xvfb "$work/shot.sh" "$lang.UTF-8" "$shots/ruze3-dialog-$lang.png" ||
      fail "ruze3.exe showed no window in $lang"
    echo "-- the installed ruze3.exe --connect $BOX in $lang: $shots/ruze3-connected-$lang.png"
    asked=$(grep -c '"get_network_info"' "$requests" || true)
    BOX_LOG=$requests BOX_ASKED=$asked xvfb "$work/shot.sh" "$lang.UTF-8" "$shots/ruze3-connected-$lang.png" \
      --connect "$BOX" || fail "ruze3.exe --connect $BOX did not read the box in $lang"
  done
else
  echo "-- no ruze3.exe in the setup program: not started"
fi

echo "-- uninstalling silently"
quiet_wine timeout 120 wine "C:\\Program Files\\ruze3\\uninstall.exe" /S
timeout 120 wineserver -w
[ ! -e "$dir" ] || fail "left after uninstalling: $(cd "$dir" && find . | head -20)"
[ ! -e "$menu" ] || fail "the Start-menu entry is left after uninstalling"
if quiet_wine timeout 60 wine reg query "$key" >/dev/null 2>&1; then fail "the uninstall entry is left"; fi
echo "setup test: passed"
