#!/usr/bin/env bash
# Gathers into <prefix>/licenses the licence texts of what the Windows
# packages carry besides Mirtal, and the note on where the exact Qt source
# comes from; scripts/windows/package.sh puts the folder into both packages.
# Run by scripts/windows/deps.sh once the libraries are built.
#
#   bash scripts/windows/licenses.sh PREFIX QT_SOURCE CURL_SOURCE QT_VERSION
set -euo pipefail
prefix=$1 qt_src=$2 curl_src=$3 qt_version=$4
repo=$(cd "$(dirname "$0")/../.." && pwd)
out=$prefix/licenses
rm -rf "$out.new"
mkdir -p "$out.new/qt-bundled"

# need FILE: fails loudly, so that a package never goes out without a text.
need() {
  [ -s "$1" ] || {
    echo "licenses.sh: $1 is missing" >&2
    exit 1
  }
}

# Qt itself: the LGPL 3 it is used under, and the GPL 3 the LGPL builds on.
# Qt's own copies carry its notice; the plain texts stand in if the source
# has dropped them.
qt_text() {
  local own=$qt_src/$1 plain=/usr/share/common-licenses/$2
  if [ -s "$own" ]; then cp "$own" "$3"; else need "$plain" && cp "$plain" "$3"; fi
}
qt_text LICENSES/LGPL-3.0-only.txt LGPL-3 "$out.new/Qt-LGPL-3.0.txt"
qt_text LICENSES/GPL-3.0-only.txt GPL-3 "$out.new/GPL-3.0.txt"

# What Qt's source bundles (its qt_attribution.json files) in the parts that
# are built: each with its name, copyright and licence text.
python3 - "$qt_src" "$out.new/qt-bundled" <<'PY'
import json, pathlib, re, sys
src, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
# The modules the recipe builds; the rest of the source is not shipped. Of
# the bundled code, what only other systems, the network or the features
# turned off use is left out.
built = ("src/3rdparty", "src/corelib", "src/gui", "src/widgets", "src/plugins/platforms/windows",
         "src/plugins/styles", "src/plugins/imageformats")
not_built = ("src/3rdparty/android", "src/3rdparty/gradle", "src/3rdparty/wasm", "src/3rdparty/xcb",
             "src/3rdparty/VulkanMemoryAllocator", "src/3rdparty/libpsl", "src/3rdparty/forkfd",
             "src/gui/opengl", "src/gui/vulkan")
written = 0
for attribution in sorted(src.glob("src/**/qt_attribution.json")):
    folder = attribution.parent
    place = str(folder.relative_to(src))
    if not place.startswith(built) or place.startswith(not_built):
        continue
    # Some of Qt's files hold raw control characters inside strings.
    entries = json.loads(attribution.read_text(encoding="utf-8"), strict=False)
    for entry in entries if isinstance(entries, list) else [entries]:
        files = entry.get("LicenseFile") or entry.get("LicenseFiles") or []
        files = [files] if isinstance(files, str) else files
        texts = [(folder / f).read_text(encoding="utf-8", errors="replace") for f in files if (folder / f).is_file()]
        if not texts:
            continue
        name = re.sub(r"[^A-Za-z0-9.+-]+", "-", entry.get("Id") or entry.get("Name", folder.name)).strip("-")
        copyright = entry.get("Copyright", "")
        copyright = "\n".join(copyright) if isinstance(copyright, list) else copyright
        header = (f"{entry.get('Name', name)}, bundled in Qt's source ({folder.relative_to(src)})\n"
                  f"Licence: {entry.get('License', '')}\n{copyright}\n\n")
        (out / f"{name}.txt").write_text(header + "\n\n".join(texts), encoding="utf-8")
        written += 1
if written == 0:
    sys.exit("licenses.sh: no qt_attribution.json with a licence file in " + str(src))
PY

need "$curl_src/COPYING"
cp "$curl_src/COPYING" "$out.new/libcurl.txt"
# The MinGW-w64 runtime (its C runtime start-up code, winpthreads) and the
# GCC runtime (libstdc++, libgcc) with its exception, as Debian's packages
# of the compiler give their licences.
need /usr/share/doc/mingw-w64-x86-64-dev/copyright
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$out.new/MinGW-w64-runtime.txt"
need /usr/share/doc/gcc-mingw-w64-base/copyright
grep -q "GCC RUNTIME LIBRARY EXCEPTION" /usr/share/doc/gcc-mingw-w64-base/copyright || {
  echo "licenses.sh: gcc-mingw-w64-base's copyright no longer holds the GCC Runtime Library Exception" >&2
  exit 1
}
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$out.new/GCC-runtime-library.txt"

# Where the exact source of the Qt libraries comes from, as the LGPL asks;
# the patch and the options are copied beside the note.
cp "$repo/scripts/windows/patch-qt.sh" "$out.new/qt-patch.sh"
cp "$repo/scripts/windows/recipe.sh" "$out.new/qt-build-options.sh"
cat >"$out.new/qt-source.txt" <<NOTE
The Qt libraries in this package (Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll
and the plugins in platforms, styles and imageformats) are Qt ${qt_version%%+*}
under the GNU Lesser General Public License version 3 (Qt-LGPL-3.0.txt,
GPL-3.0.txt). They were built from Debian's source package qt6-base,
version $qt_version, as apt-get source unpacks it (Debian's own patches
applied), changed only by the patch in qt-patch.sh, with the options in
qt-build-options.sh (WIN_QT_OPTIONS). That source is at

    apt-get source qt6-base=$qt_version
    https://snapshot.debian.org/package/qt6-base/$qt_version/

and Mirtal's own source, with scripts/windows/, builds the same libraries
again. You may replace these DLLs with your own build of Qt 6 of the same
version.

The licences of the code Qt bundles in those libraries are in qt-bundled/;
libcurl, built into mirtal.exe, is under libcurl.txt; the MinGW-w64 runtime
(libwinpthread-1.dll) under MinGW-w64-runtime.txt; the GCC runtime
(libstdc++-6.dll, libgcc_s_seh-1.dll) under GCC-runtime-library.txt, the
GPL 3 with the GCC Runtime Library Exception.
NOTE

rm -rf "$out"
mv "$out.new" "$out"
