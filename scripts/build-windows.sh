#!/usr/bin/env bash
# Builds Mirtal for 64-bit Windows on a Debian machine and packs it:
#   build-windows/Mirtal-<version>-win64.zip    unzip anywhere and run mirtal.exe
#   build-windows/Mirtal-<version>-setup.exe    the installer (/S: silent)
# The first run installs MinGW-w64, Wine, NSIS and the rest with apt-get and
# builds Qt, libcurl and GoogleTest for Windows once (about 25 minutes on two
# cores) into /var/cache/mirtal-windows (MIRTAL_WINDOWS_CACHE); later runs
# reuse them. See scripts/windows/deps.sh for the other settings.
#
# MIRTAL_WINDOWS_BUILD  the build folder (default build-windows in the checkout)
# MIRTAL_WINDOWS_TEST=0 builds the program only, without the test programs
# MIRTAL_WINDOWS_BENCH=1 builds the benchmark program too (mirtal_bench.exe;
#                        how to run it under Wine: bench/RESULTS.md)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows/env.sh

start=$SECONDS
bash scripts/windows/deps.sh
win_apt_setup
win_resolve_prefix
win_log "Dependencies ready after $((SECONDS - start)) s"

build=${MIRTAL_WINDOWS_BUILD:-$WIN_REPO/build-windows}
# Optimised as the Linux build is (-O2): at -O3 GCC 12 warns falsely about string copies.
# Line tables only (-g1), as in the Linux test builds: the packages are stripped
# anyway, and full debug information would take a third more compile time.
cmake -G Ninja -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN" -DMIRTAL_WINDOWS_PREFIX="$WIN_PREFIX" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DMIRTAL_TEST="$([ "${MIRTAL_WINDOWS_TEST:-1}" = 0 ] && echo OFF || echo ON)" \
  -DMIRTAL_WERROR=ON -DMIRTAL_BENCH="$([ "${MIRTAL_WINDOWS_BENCH:-0}" = 1 ] && echo ON || echo OFF)"
# The program and its packages first, then the test programs.
cmake --build "$build" -j "$WIN_JOBS" --target mirtal
bash scripts/windows/package.sh "$build"
win_log "Program built and packed after $((SECONDS - start)) s"
cmake --build "$build" -j "$WIN_JOBS"
win_log "Done after $((SECONDS - start)) s"
