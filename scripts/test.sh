#!/usr/bin/env bash
# Installs what is missing, builds Mirtal with its tests and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-test
cmake --build build-test -j2
ctest --test-dir build-test --output-on-failure -j2
