#!/usr/bin/env bash
# Installs what is missing, builds Mirtal with its tests and runs them all.
# Then builds and runs them once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, unless MIRTAL_SKIP_SANITIZE=1 says there is no
# time for it. Last the Windows build: cross-built, packed, and its tests run
# under Wine; MIRTAL_SKIP_WINDOWS=1 leaves it out. The Windows libraries (Qt
# above all, about 25 minutes the first time) are built in the background
# from the start, at the lowest priority, while the Linux stages run. The
# time of each stage is printed at the end, also when one fails.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=()
stage_name=""
stage_start=0
begin_stage() {
  stage_name=$1
  stage_start=$SECONDS
}
end_stage() {
  stages+=("$(printf '%-44s %6d s' "$stage_name" $((SECONDS - stage_start)))")
  stage_name=""
}
windows_libraries_pid=""
summary() {
  local status=$?
  if [ -n "$stage_name" ]; then
    stages+=("$(printf '%-44s %6d s (failed)' "$stage_name" $((SECONDS - stage_start)))")
  fi
  # A failed run leaves no build of Qt running behind it: the build runs in
  # a process group of its own, ended whole.
  if [ -n "$windows_libraries_pid" ] && kill -0 "$windows_libraries_pid" 2>/dev/null; then
    kill -- "-$windows_libraries_pid" 2>/dev/null || true
    stages+=("Windows libraries: stopped, the run ended first")
  fi
  echo "Time by stage:"
  printf '  %s\n' "${stages[@]}"
  printf '  %-44s %6d s\n' "the whole run" "$SECONDS"
  exit "$status"
}
trap summary EXIT

begin_stage "Packages (scripts/deps.sh)"
bash scripts/deps.sh
end_stage

# The Windows libraries in the background: the Linux stages leave the
# processors idle much of the time (tests wait for windows, timers, servers),
# which the build takes. It runs at the lowest priority, to take mostly what
# they leave. It has a session of its own (to be ended as a group), and Linux
# shares the processors between sessions first (autogroups), whatever a
# process's nice: so the session's group gets nice 19 as well.
# deps.sh holds the cache's lock, so the Windows stage's own deps.sh waits
# for it and then finds everything built.
windows_libraries_log=$PWD/build-windows-libraries.log
windows_libraries_status=$PWD/build-windows-libraries.status
if [ "${MIRTAL_SKIP_WINDOWS:-0}" != 1 ]; then
  rm -f "$windows_libraries_status"
  setsid bash -c 'start=$SECONDS
    echo 19 >/proc/self/autogroup 2>/dev/null || true
    status=0
    nice -n 19 bash scripts/windows/deps.sh >"$1" 2>&1 || status=$?
    echo "$status $((SECONDS - start))" >"$2"' windows-libraries "$windows_libraries_log" "$windows_libraries_status" &
  windows_libraries_pid=$!
  echo "Building the Windows libraries in the background (log: $windows_libraries_log)"
fi

# Every test once; a window test labelled "timing" (keys timed against the
# window's timers) gets a second try, since a loaded machine can delay a tick.
# A stage that built no test fails rather than passing on nothing.
run_tests() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j2 -LE timing "$@"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j2 -L timing --repeat until-pass:2
}

# The test builds keep line tables only (-g1): a failure's backtrace and the
# sanitizers' reports still name files and lines, and the compiler and the
# linker have about a third less to do than with full debug information.
line_tables=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

begin_stage "Linux build"
cmake -S . -B build-test -DMIRTAL_WERROR=ON "${line_tables[@]}"
cmake --build build-test -j2
end_stage
begin_stage "Linux tests"
run_tests build-test
end_stage

if [ "${MIRTAL_SKIP_SANITIZE:-0}" = 1 ]; then
  echo "MIRTAL_SKIP_SANITIZE=1: the run under the sanitizers is skipped"
else
  begin_stage "Sanitizer build"
  cmake -S . -B build-asan -DMIRTAL_SANITIZE=ON -DMIRTAL_WERROR=ON "${line_tables[@]}"
  cmake --build build-asan -j2
  end_stage
  # Leak checking is off: it needs to trace the process, which CI containers
  # often forbid. Where tracing is allowed the suite passes with it on too.
  begin_stage "Sanitizer tests"
  (
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_tests build-asan
  )
  end_stage
fi

# The Windows build: cross-built, packed, its tests run under Wine.
if [ "${MIRTAL_SKIP_WINDOWS:-0}" = 1 ]; then
  echo "MIRTAL_SKIP_WINDOWS=1: the Windows stage (cross-build, packing, tests under Wine) is skipped"
  exit 0
fi
begin_stage "Windows libraries, waited for"
wait "$windows_libraries_pid" || true
windows_libraries_pid=""
read -r libraries_status libraries_seconds <"$windows_libraries_status" || libraries_status=1
if [ "$libraries_status" != 0 ]; then
  tail -n 40 "$windows_libraries_log" >&2
  echo "The Windows libraries failed to build; the whole log is $windows_libraries_log" >&2
  exit 1
fi
end_stage
stages+=("$(printf '%-44s %6d s' "Windows libraries, built in the background" "$libraries_seconds")")
begin_stage "Windows build and packages"
bash scripts/build-windows.sh
end_stage
begin_stage "Windows tests under Wine"
# The test programs share one Wine session, opened first (the wine_session
# fixture): a program that passed every case used to outlive its time-out
# when it happened to start Wine's background processes, which held its
# output open until the last test ended.
run_tests "${MIRTAL_WINDOWS_BUILD:-build-windows}"
end_stage
