#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine: CTest's emulator for the
# Windows build's tests, and by hand (scripts/windows/wine-run.sh PROGRAM.exe ARGS...).
#
# - A Wine prefix of the build's own (WINEPREFIX, default build-win/wineprefix),
#   made on first use, so nothing of the user's ~/.wine is touched.
# - Qt's DLLs and the compiler's runtime found through WINEPATH.
# - Wine does not hand Unix variables whose names start with QT_ to the
#   program: those we need are set inside cmd.exe instead.
# - Programs that open windows need a display: without one, a private Xvfb
#   (xvfb-run) is started for the run.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
QT=${RUZE_QT_WIN:-$(bash "$HERE/qt.sh")}
export WINEPREFIX=${WINEPREFIX:-$ROOT/build-win/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts in a fresh prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
gccdir=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix | sort -V | tail -1)
export WINEPATH="$(winepath -w "$QT/bin" 2>/dev/null || echo "Z:$QT/bin");Z:${gccdir//\//\\};Z:\\usr\\x86_64-w64-mingw32\\lib"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  # Several tests may start at once: one of them makes the prefix.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  [ -f "$WINEPREFIX/system.reg" ] || timeout 300 wine wineboot -i >/dev/null 2>&1
  flock -u 9
fi

program=$(winepath -w "$1")
shift
# cmd.exe reads its line again, and Wine escapes quotes inside it: the
# program and its arguments go unquoted, so none may hold a blank or a
# character cmd.exe gives a meaning to.
line="set QT_FORCE_STDERR_LOGGING=1&& set QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}&& $program"
for a in "$program" "$@"; do
  case $a in *[[:space:]\"\&\|\<\>\^%]*)
    echo "wine-run.sh: cannot pass this through cmd.exe: $a" >&2; exit 2 ;;
  esac
done
for a in "$@"; do line+=" $a"; done
run=(wine cmd /c "$line")
if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-offscreen}" != offscreen ]; then
  run=(xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "${run[@]}")
fi
# Wine's own notes about a missing 32-bit part are not the program's output.
"${run[@]}" 2> >(grep -a -v -e 'wine32 is missing' -e 'multiarch needs' -e 'dpkg --add-arch' -e 'apt-get install wine32' >&2)
