#!/usr/bin/env bash
# Installs what is missing, builds Mirtal with its tests and runs them all.
# Then builds and runs them once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, unless MIRTAL_SKIP_SANITIZE=1 says there is no
# time for it. Last the Windows build: cross-built, packed, and its tests run
# under Wine (the first time this builds Qt for Windows, about 25 minutes);
# MIRTAL_SKIP_WINDOWS=1 leaves it out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

# Every test once; a window test labelled "timing" (keys timed against the
# window's timers) gets a second try, since a loaded machine can delay a tick.
# A stage that built no test fails rather than passing on nothing.
run_tests() {
  local dir=$1
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j2 -LE timing
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j2 -L timing --repeat until-pass:2
}

cmake -S . -B build-test -DMIRTAL_WERROR=ON
cmake --build build-test -j2
run_tests build-test

if [ "${MIRTAL_SKIP_SANITIZE:-0}" = 1 ]; then
  echo "MIRTAL_SKIP_SANITIZE=1: the run under the sanitizers is skipped"
else
  cmake -S . -B build-asan -DMIRTAL_SANITIZE=ON -DMIRTAL_WERROR=ON
  cmake --build build-asan -j2
  # Leak checking is off: it needs to trace the process, which CI containers
  # often forbid. Where tracing is allowed the suite passes with it on too.
  (
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_tests build-asan
  )
fi

# The Windows build: cross-built, packed, its tests run under Wine.
if [ "${MIRTAL_SKIP_WINDOWS:-0}" = 1 ]; then
  echo "MIRTAL_SKIP_WINDOWS=1: the Windows stage (cross-build, packing, tests under Wine) is skipped"
  exit 0
fi
windows_start=$SECONDS
bash scripts/build-windows.sh
run_tests "${MIRTAL_WINDOWS_BUILD:-build-windows}"
echo "Windows stage: $((SECONDS - windows_start)) s"
