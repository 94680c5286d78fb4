# Sourced by the Windows build scripts: where things are and what they are
# keyed by. Defines WIN_CACHE, WIN_APT, WIN_PREFIX (after win_resolve_prefix)
# and the helpers below. Needs bash with `set -euo pipefail`.

WIN_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# Everything built once lives outside the checkout, shared by every clone.
WIN_CACHE=${MIRTAL_WINDOWS_CACHE:-/var/cache/mirtal-windows}
WIN_APT=$WIN_CACHE/apt
WIN_TRIPLE=x86_64-w64-mingw32
WIN_TOOLCHAIN=$WIN_REPO/cmake/mingw-w64-x86_64.cmake
WIN_JOBS=${MIRTAL_WINDOWS_JOBS:-2}

win_log() { printf '[%s] %s\n' "$(date -u +%H:%M:%S)" "$*"; }

# apt-get/apt-cache with the private configuration: its own source list with
# the deb-src lines, its own lists and cache; the system's apt stays untouched.
win_apt() {
  APT_CONFIG=$WIN_APT/apt.conf "$@"
}

# The deb-src twins of the system's own apt sources, as the system is set up
# (its mirror, suites, keys): the one-line lists (sources.list, *.list) and
# the deb822 files (*.sources). Disabled entries stay disabled.
win_source_lists() {
  local etc=${MIRTAL_APT_ETC:-/etc/apt} f
  : >"$WIN_APT/sources.list"
  rm -f "$WIN_APT"/sources.list.d/*
  for f in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" >>"$WIN_APT/sources.list"
  done
  for f in "$etc"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # A stanza whose types name "deb" becomes a deb-src one; the rest of it
    # (URIs, suites, components, Signed-By, even an inline key) stays as it is.
    sed -E 's/^Types:(.*[[:space:]])?deb([[:space:]].*)?$/Types: deb-src/I' "$f" \
      >"$WIN_APT/sources.list.d/$(basename "$f")"
  done
  if [ ! -s "$WIN_APT/sources.list" ] && [ -z "$(ls -A "$WIN_APT/sources.list.d")" ]; then
    echo "scripts/windows/env.sh: no apt sources found in $etc to take the Debian sources from" >&2
    return 1
  fi
}

win_apt_setup() {
  mkdir -p "$WIN_APT"/{sources.list.d,preferences.d,state/lists/partial,cache/archives/partial}
  win_source_lists
  cat >"$WIN_APT/apt.conf" <<CONF
Dir::Etc::SourceList "$WIN_APT/sources.list";
Dir::Etc::SourceParts "$WIN_APT/sources.list.d";
Dir::Etc::Preferences "$WIN_APT/preferences";
Dir::Etc::PreferencesParts "$WIN_APT/preferences.d";
Dir::State "$WIN_APT/state";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$WIN_APT/cache";
APT::Sandbox::User "root";
CONF
  # The lists are fetched once; the versions they name key the cache, so a
  # later run builds the same thing. MIRTAL_WINDOWS_REFRESH=1 fetches anew.
  if [ "${MIRTAL_WINDOWS_REFRESH:-0}" = 1 ] || ! ls "$WIN_APT"/state/lists/*Sources* >/dev/null 2>&1; then
    win_log "Fetching the source lists (private apt configuration in $WIN_APT)"
    # A third-party source without deb-src fails alone; Debian's must come.
    win_apt apt-get update -qq || win_log "Some source lists could not be fetched; going on with the others"
  fi
}

# Newest version of a source package in the private lists.
win_src_version() {
  win_apt apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -V | tail -n 1
}

# Debian version of an installed package.
win_installed_version() {
  dpkg-query -W -f='${Version}' "$1"
}

# The cache folder of this combination of Qt, curl, compiler and recipe. Qt's
# version is the one of the installed host tools (they must match).
win_resolve_prefix() {
  WIN_QT_VERSION=$(win_installed_version qt6-base-dev-tools)
  WIN_CURL_VERSION=$(win_src_version curl)
  if [ -z "$WIN_CURL_VERSION" ]; then
    echo "scripts/windows/env.sh: the apt sources in $WIN_APT give no Debian source packages (curl not found)" >&2
    return 1
  fi
  local gcc mingw
  gcc=$($WIN_TRIPLE-g++-posix -dumpfullversion)
  mingw=$(win_installed_version mingw-w64-x86-64-dev)
  WIN_TOOLCHAIN_ID="gcc${gcc}-mingw${mingw%%-*}"
  # How they are built: the recipe, the Qt patch, the toolchain file and the
  # GoogleTest source they are built from.
  local recipe
  recipe=$( (cat "$WIN_REPO/scripts/windows/recipe.sh" "$WIN_REPO/scripts/windows/patch-qt.sh" "$WIN_TOOLCHAIN"
    win_installed_version googletest) | sha256sum | cut -c1-10)
  local key="qt${WIN_QT_VERSION#*:}-curl${WIN_CURL_VERSION#*:}-${WIN_TOOLCHAIN_ID}-r${recipe}"
  WIN_PREFIX=${MIRTAL_WINDOWS_PREFIX:-$WIN_CACHE/$key}
  export MIRTAL_WINDOWS_PREFIX=$WIN_PREFIX
}
