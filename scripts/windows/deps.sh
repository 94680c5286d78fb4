#!/usr/bin/env bash
# Everything the Windows build needs besides Mirtal itself: the Debian packages
# (MinGW-w64, Wine, NSIS, the X tools of the window test), a Russian UTF-8
# locale for Wine, and the Windows builds of libcurl, GoogleTest and Qt, built
# once from Debian's sources into a cache folder keyed by their versions and
# by how they are built (recipe.sh).
#
#   bash scripts/windows/deps.sh            prints the cache prefix last
#
# MIRTAL_WINDOWS_CACHE   root of the cache (default /var/cache/mirtal-windows)
# MIRTAL_WINDOWS_PREFIX  the prefix itself, overriding the versioned folder
# MIRTAL_WINDOWS_JOBS    parallel build jobs (default 2)
# MIRTAL_WINDOWS_REFRESH=1 fetches the source lists again (new versions)
set -euo pipefail
source "$(dirname "$0")/env.sh"
source "$(dirname "$0")/recipe.sh"
source "$(dirname "$0")/../install-missing.sh"

# Packages, system locales and a cache under /var/cache: all of it is root's.
if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/windows/deps.sh: run it as root: it installs packages, makes the ru_RU.UTF-8 locale and builds into $WIN_CACHE" >&2
  exit 1
fi

# Qt's host tools (qt6-base-dev-tools) must be the version of the Qt built
# here: win_resolve_prefix takes that version from them.
install_missing -- g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 nsis \
  ninja-build cmake dpkg-dev qt6-base-dev qt6-base-dev-tools googletest xvfb xauth xdotool xclip imagemagick \
  unzip zip locales python3 qt6-translations-l10n fonts-dejavu-core fonts-liberation

# Wine maps file names and working folders through the Linux locale: without a
# UTF-8 one a program started in a Cyrillic folder runs in C:\windows instead.
# Russian is the users' locale; Czech, with its own "ch", is the one a
# collation test runs under.
for locale in ru_RU cs_CZ; do
  if ! locale -a 2>/dev/null | grep -qix "$locale.utf8"; then
    win_log "Making the $locale.UTF-8 locale"
    localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
  fi
done

mkdir -p "$WIN_CACHE"
# One build at a time per cache: a second run waits, then finds it built.
exec 9>"$WIN_CACHE/.lock"
flock 9

win_apt_setup
win_resolve_prefix
mkdir -p "$WIN_PREFIX" "$WIN_CACHE/src" "$WIN_CACHE/build" "$WIN_CACHE/logs"
win_log "Prefix: $WIN_PREFIX"

# Unpacks a Debian source package (its patches applied) once; prints its folder.
fetch_source() {
  local pkg=$1 version=$2 dir=$WIN_CACHE/src/$1-${2#*:}
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    win_log "Fetching the source of $pkg $version" >&2
    (cd "$dir" && win_apt apt-get source -qq "$pkg=$version" >&2)
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# needs_build NAME: true when NAME still has to be built into the prefix.
needs_build() { [ ! -f "$WIN_PREFIX/.built-$1" ]; }
built() { touch "$WIN_PREFIX/.built-$1"; }

# Runs a command with its output in the component's log; shows the tail on
# failure.
logged() {
  local log=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    win_log "Failed; the whole log is $log" >&2
    return 1
  fi
}

cross_cmake=(cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN" -DMIRTAL_WINDOWS_PREFIX="$WIN_PREFIX"
  -DCMAKE_INSTALL_PREFIX="$WIN_PREFIX" -DCMAKE_BUILD_TYPE=Release)

# cross_build NAME WHAT SOURCE [CMAKE OPTIONS...]: configures, builds and
# installs one component into the prefix, its output in logs/NAME.log, and
# marks it built.
cross_build() {
  local name=$1 what=$2 src=$3
  shift 3
  local log=$WIN_CACHE/logs/$name.log bld=$WIN_CACHE/build/$name
  : >"$log"
  rm -rf "$bld"
  win_log "Building $what (log: $log)"
  logged "$log" "${cross_cmake[@]}" -S "$src" -B "$bld" "$@"
  win_log "$what configured; building"
  logged "$log" cmake --build "$bld" -j "$WIN_JOBS"
  logged "$log" cmake --install "$bld"
  rm -rf "$bld"
  built "$name"
}

# The options of each library are in recipe.sh, which names the cache too.
if needs_build curl; then
  src=$(fetch_source curl "$WIN_CURL_VERSION")
  cross_build curl "libcurl $WIN_CURL_VERSION" "$src" "${WIN_CURL_OPTIONS[@]}"
fi

# GoogleTest from the Debian package's source tree.
if needs_build gtest; then
  cross_build gtest "GoogleTest $(win_installed_version googletest)" /usr/src/googletest "${WIN_GTEST_OPTIONS[@]}"
fi

# Google Benchmark, for the benchmark program only (MIRTAL_WINDOWS_BENCH=1),
# from the source of the version the Linux build uses.
if [ "${MIRTAL_WINDOWS_BENCH:-0}" = 1 ] && needs_build benchmark; then
  version=$(win_installed_version libbenchmark-dev)
  src=$(fetch_source benchmark "$version")
  cross_build benchmark "Google Benchmark $version" "$src" -DGIT_VERSION="${version%-*}" "${WIN_BENCHMARK_OPTIONS[@]}"
fi

if needs_build qt; then
  src=$(fetch_source qt6-base "$WIN_QT_VERSION")
  # The platform plugin needs two guards (scripts/windows/patch-qt.sh).
  bash "$WIN_REPO/scripts/windows/patch-qt.sh" "$src"
  win_log "Qt takes about 25 minutes on 2 cores"
  cross_build qt "Qt $WIN_QT_VERSION" "$src" "${WIN_QT_OPTIONS[@]}"
fi

# Qt's own texts in Russian, where Qt looks for them (its prefix's
# translations folder); the .qm files are the same on every platform.
if needs_build translations; then
  mkdir -p "$WIN_PREFIX/translations"
  cp /usr/share/qt6/translations/qtbase_ru.qm "$WIN_PREFIX/translations/"
  built translations
fi

# Qt's own toolchain file names the toolchain file Qt was configured with by
# its absolute path, in the checkout that built the cache; a CI clone is gone
# after its run. The cache keeps a copy of its own and Qt's file names it
# beside itself. Redone when the toolchain file changes.
qt_cmake=$WIN_PREFIX/lib/cmake/Qt6
# The name of the file Qt was first configured with goes too: nothing there
# may name a checkout.
toolchain_mark=toolchain-names-$(sha256sum "$WIN_TOOLCHAIN" | cut -c1-10)
if needs_build "$toolchain_mark"; then
  cp "$WIN_TOOLCHAIN" "$qt_cmake/mingw-w64-x86_64.cmake"
  # Only the file's own settings at the start of a line; the indented one
  # that honours QT_CHAINLOAD_TOOLCHAIN_FILE stays (an earlier mend took it too).
  sed -i -E -e 's|^(set\(__qt_(chainload\|initially_configured)_toolchain_file )"[^"]*"\)|\1"${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake")|' \
    -e 's|^([[:space:]]+set\(__qt_chainload_toolchain_file )"\$\{CMAKE_CURRENT_LIST_DIR\}/mingw-w64-x86_64.cmake"\)|\1"${QT_CHAINLOAD_TOOLCHAIN_FILE}")|' \
    "$qt_cmake/qt.toolchain.cmake"
  grep -q 'set(__qt_chainload_toolchain_file "${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake")' \
    "$qt_cmake/qt.toolchain.cmake" || {
    echo "scripts/windows/deps.sh: $qt_cmake/qt.toolchain.cmake names no toolchain file to chain-load" >&2
    exit 1
  }
  built "$toolchain_mark"
fi

# The licence texts the packages carry, gathered from the sources built.
# Redone when the gathering changes.
licenses_mark=licenses-$(sha256sum "$WIN_REPO/scripts/windows/licenses.sh" | cut -c1-10)
if needs_build "$licenses_mark"; then
  bash "$WIN_REPO/scripts/windows/licenses.sh" "$WIN_PREFIX" "$(fetch_source qt6-base "$WIN_QT_VERSION")" \
    "$(fetch_source curl "$WIN_CURL_VERSION")" "$WIN_QT_VERSION"
  built "$licenses_mark"
fi

win_log "Windows dependencies ready in $WIN_PREFIX"
echo "$WIN_PREFIX"
