#!/usr/bin/env bash
# Everything the Windows build needs besides Mirtal itself: the Debian packages
# (MinGW-w64, Wine, NSIS, the X tools of the window test), a Russian UTF-8
# locale for Wine, and the Windows builds of libcurl, GoogleTest and Qt, built
# once from Debian's sources into a cache folder keyed by their versions.
#
#   bash scripts/windows/deps.sh            prints the cache prefix last
#
# MIRTAL_WINDOWS_CACHE   root of the cache (default /var/cache/mirtal-windows)
# MIRTAL_WINDOWS_PREFIX  the prefix itself, overriding the versioned folder
# MIRTAL_WINDOWS_JOBS    parallel build jobs (default 2)
# MIRTAL_WINDOWS_REFRESH=1 fetches the source lists again (new versions)
set -euo pipefail
source "$(dirname "$0")/env.sh"
source "$(dirname "$0")/../install-missing.sh"

# Packages, a system locale and a cache under /var/cache: all of it is root's.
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
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
  win_log "Making the ru_RU.UTF-8 locale"
  localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi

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

# libcurl, static, HTTP only, with Windows' own TLS (Schannel) and nothing else.
if needs_build curl; then
  src=$(fetch_source curl "$WIN_CURL_VERSION")
  cross_build curl "libcurl $WIN_CURL_VERSION" "$src" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF \
    -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DCURL_USE_SCHANNEL=ON \
    -DCURL_USE_OPENSSL=OFF -DCURL_USE_MBEDTLS=OFF -DCURL_USE_WOLFSSL=OFF -DCURL_USE_BEARSSL=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
    -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_USE_GSSAPI=OFF -DCURL_CA_BUNDLE=none \
    -DCURL_CA_PATH=none
fi

# GoogleTest from the Debian package's source tree; Win32 threads, as the
# test programs built against it see them.
if needs_build gtest; then
  cross_build gtest "GoogleTest $(win_installed_version googletest)" /usr/src/googletest \
    -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON
fi

# Google Benchmark, for the benchmark program only (MIRTAL_WINDOWS_BENCH=1),
# from the source of the version the Linux build uses.
if [ "${MIRTAL_WINDOWS_BENCH:-0}" = 1 ] && needs_build benchmark; then
  version=$(win_installed_version libbenchmark-dev)
  # Debian's source takes its version from the command line, not from git.
  src=$(fetch_source benchmark "$version")
  cross_build benchmark "Google Benchmark $version" "$src" \
    -DGIT_VERSION="${version%-*}" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON
fi

# Qt, shared: Core, Gui, Widgets and Test with the windows platform plugin,
# the native style and JPEG; everything else off, third-party code bundled.
if needs_build qt; then
  src=$(fetch_source qt6-base "$WIN_QT_VERSION")
  # Debian's source drops the tablet header, so tablet events go; the
  # platform plugin needs two guards (scripts/windows/patch-qt.sh).
  bash "$WIN_REPO/scripts/windows/patch-qt.sh" "$src"
  win_log "Qt takes about 25 minutes on 2 cores"
  cross_build qt "Qt $WIN_QT_VERSION" "$src" -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DFEATURE_pkg_config=OFF \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_direct2d=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF \
    -DFEATURE_zstd=OFF -DFEATURE_tabletevent=OFF -DFEATURE_testlib=ON -DFEATURE_accessibility=ON \
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_jpeg=ON -DFEATURE_png=ON \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_textmarkdownreader=OFF
fi

# Qt's own texts in Russian, where Qt looks for them (its prefix's
# translations folder); the .qm files are the same on every platform.
if needs_build translations; then
  mkdir -p "$WIN_PREFIX/translations"
  cp /usr/share/qt6/translations/qtbase_ru.qm "$WIN_PREFIX/translations/"
  built translations
fi

win_log "Windows dependencies ready in $WIN_PREFIX"
echo "$WIN_PREFIX"
