#!/usr/bin/env bash
# Builds the Windows setup program build-win/ruze3-setup-VERSION-x64.exe
# (VERSION: the project's, from CMakeLists.txt) with Debian's NSIS: the
# cross build (scripts/build-windows.sh), then ruze3.exe and ruze3-cli.exe
# with the Qt DLLs, plugins and compiler runtime they load, Qt's own
# translations and a qt.conf, laid out in build-win/setup/stage and packed
# by scripts/windows/setup.nsi. The tool's own translations are inside the
# programs. Installs what it needs first. SKIP_BUILD=1 packs what build-win/
# already holds.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
VERSION=$(sed -n 's/^project(ruze3 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$VERSION" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  bash scripts/deps.sh
  bash scripts/deps-windows.sh
  bash scripts/build-windows.sh
fi

QT=$(bash scripts/windows/qt.sh)
OUT=$ROOT/build-win/setup
STAGE=$OUT/stage
rm -rf "$OUT"
mkdir -p "$STAGE"

programs=()
for p in ruze3 ruze3-cli; do
  if [ -f "build-win/bin/$p.exe" ]; then
    cp "build-win/bin/$p.exe" "$STAGE/"
    programs+=("$STAGE/$p.exe")
  else
    echo "build-windows-setup.sh: build-win/bin/$p.exe is not built: the setup program goes without it" >&2
  fi
done

# Plugins, in the folders Qt looks for them beside the program.
plugins=()
copy_plugin() {
  local sub=$1 name=$2
  [ -f "$QT/plugins/$sub/$name" ] || { echo "no Qt plugin $sub/$name in $QT" >&2; exit 1; }
  mkdir -p "$STAGE/$sub"
  cp "$QT/plugins/$sub/$name" "$STAGE/$sub/"
  plugins+=("$STAGE/$sub/$name")
}
copy_plugin platforms qwindows.dll
copy_plugin styles qwindowsvistastyle.dll
for f in "$QT"/plugins/imageformats/*.dll; do copy_plugin imageformats "$(basename "$f")"; done

# Every DLL the programs and plugins load, and the ones those load, found
# among Qt's, the compiler's runtime and mingw-w64's; the rest are Windows'.
gccdir=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix | sort -V | tail -1)
SEARCH=("$QT/bin" "$gccdir" /usr/x86_64-w64-mingw32/lib)
find_dll() {
  local want=${1,,} d f
  for d in "${SEARCH[@]}"; do
    for f in "$d"/*.dll; do
      [ "$(basename "${f,,}")" = "$want" ] && { echo "$f"; return 0; }
    done
  done
  return 1
}
queue=("${programs[@]}" "${plugins[@]}")
declare -A seen=()
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    if found=$(find_dll "$dll"); then
      cp "$found" "$STAGE/"
      queue+=("$STAGE/$(basename "$found")")
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# Qt's own texts (standard buttons, dialogs) in the languages the tool has.
mkdir -p "$STAGE/translations"
for lang in zh_CN; do
  cp "/usr/share/qt6/translations/qtbase_$lang.qm" "$STAGE/translations/"
done
# Qt's folders relative to the programs, wherever they are installed.
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$STAGE/qt.conf"

# What the uninstaller removes: each file, then each folder, deepest first.
{
  (cd "$STAGE" && find . -type f | sort) | while read -r f; do
    f=${f#./}
    echo "Delete \"\$INSTDIR\\${f//\//\\}\""
  done
  (cd "$STAGE" && find . -mindepth 1 -type d | sort -r) | while read -r d; do
    d=${d#./}
    echo "RMDir \"\$INSTDIR\\${d//\//\\}\""
  done
} >"$OUT/uninstall-files.nsh"

defines=(-DVERSION="$VERSION" -DSTAGE="$STAGE" -DOUTFILE="$ROOT/build-win/ruze3-setup-$VERSION-x64.exe"
  -DSIZE_KB="$(du -sk "$STAGE" | cut -f1)")
if command -v convert >/dev/null; then
  convert data/icons/ruze3-16.png data/icons/ruze3-32.png data/icons/ruze3-48.png data/icons/ruze3-256.png \
    "$OUT/ruze3.ico"
  defines+=(-DICON="$OUT/ruze3.ico")
fi
# VIProductVersion wants four numbers.
v4=$VERSION
while [ "$(tr -cd . <<<"$v4" | wc -c)" -lt 3 ]; do v4+=.0; done
defines+=(-DVERSION4="$v4")
makensis -V2 -NOCD "${defines[@]}" scripts/windows/setup.nsi
echo "build-win/ruze3-setup-$VERSION-x64.exe"
