#!/usr/bin/env bash
# Packs a cross-built Mirtal: <build>/Mirtal-<version>-win64.zip (portable:
# everything, the starter word base among it, in one folder Mirtal-<version>)
# and <build>/Mirtal-<version>-setup.exe (the installer), both from that one
# stripped folder.
#
#   bash scripts/windows/package.sh [build folder, default build-windows]
set -euo pipefail
source "$(dirname "$0")/env.sh"
build=$(realpath "${1:-$WIN_REPO/build-windows}")

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
prefix=$(cache_value MIRTAL_WINDOWS_PREFIX)
IFS=';' read -r -a dll_folders <<<"$(cache_value MIRTAL_RUNTIME_DLL_FOLDERS)"
version=$(sed -n 's/^#define MIRTAL_VERSION "\(.*\)"$/\1/p' "$build/generated/MirtalVersion.h")
[ -n "$prefix" ] && [ -n "$version" ] && ((${#dll_folders[@]})) || {
  echo "package.sh: $build is not a configured Windows build" >&2
  exit 1
}

name=Mirtal-$version
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage"/{platforms,styles,imageformats,translations}

cp "$build/mirtal.exe" "$stage/"
# The plugins the window needs: the platform, the native style, the banner's JPEG.
cp "$prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$prefix/plugins/imageformats/qjpeg.dll" "$stage/imageformats/"
cp "$WIN_REPO/packaging/windows/qt.conf" "$stage/"
# Qt's own texts (menus, buttons of message boxes) in Russian.
cp "$prefix/translations/qtbase_ru.qm" "$stage/translations/"
# The starter word base, read-only beside the program, which copies it into
# a working folder that has no bd.txt; never a bd.txt itself, which an
# unpacking over an older folder would put in place of the user's.
for file in starter-base.txt starter-base-notices.txt; do
  [ -f "$build/starter/$file" ] || {
    echo "package.sh: $build/starter/$file is missing (the build makes it with the program)" >&2
    exit 1
  }
  cp "$build/starter/$file" "$stage/"
done
# The program's licence, and those of everything else the packages carry
# with the note on Qt's source (gathered into the cache by deps.sh).
cp "$WIN_REPO/LICENSE" "$stage/LICENSE.txt"
[ -s "$prefix/licenses/qt-source.txt" ] || {
  echo "package.sh: $prefix/licenses is missing (scripts/windows/deps.sh gathers it)" >&2
  exit 1
}
cp -r "$prefix/licenses" "$stage/"

# The DLLs the program and its plugins import, found in Qt's and MinGW's
# folders, and theirs in turn; Windows' own DLLs are not among them.
declare -A seen=()
copy_imports() {
  local dll folder
  while read -r dll; do
    [ -n "${seen[$dll]:-}" ] && continue
    seen[$dll]=1
    for folder in "${dll_folders[@]}"; do
      if [ -f "$folder/$dll" ]; then
        cp "$folder/$dll" "$stage/"
        copy_imports "$stage/$dll"
        break
      fi
    done
  done < <($WIN_TRIPLE-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p')
}
for binary in "$stage/mirtal.exe" "$stage"/{platforms,styles,imageformats}/*.dll; do
  copy_imports "$binary"
done
for dll in Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libwinpthread-1.dll; do
  [ -f "$stage/$dll" ] || {
    echo "package.sh: $dll was not found among the imports" >&2
    exit 1
  }
done
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec "$WIN_TRIPLE-strip" --strip-unneeded {} +

# Everything in a folder named with the version. The zip holds no bd.txt, so
# unpacking it again, over the folder where the words were learned, replaces
# none of them.
zip_file=$build/$name-win64.zip
rm -f "$zip_file"
(cd "$build/package" && zip -q -r -X "$zip_file" "$name")
win_log "$zip_file ($(du -k "$zip_file" | cut -f1) KB)"

setup=$build/Mirtal-$version-setup.exe
rm -f "$setup"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" -DLICENSE="$WIN_REPO/LICENSE" \
  -DICON="$WIN_REPO/packaging/icons/mirtal.ico" -DSIZE_KB="$(du -sk "$stage" | cut -f1)" \
  "$WIN_REPO/packaging/windows/mirtal.nsi"
win_log "$setup ($(du -k "$setup" | cut -f1) KB)"
