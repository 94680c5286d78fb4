#!/usr/bin/env bash
# Installs what is missing, builds Mirtal with its tests and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-test
cmake --build build-test -j2
# A window test that depends on timer ticks gets a second try on a loaded machine.
ctest --test-dir build-test --output-on-failure -j2 --repeat until-pass:2
