#!/usr/bin/env bash
# Builds ZUQ with its tests (Release, in build/) and runs every test, then the Windows x64 build's
# tests under Wine (scripts/test-windows.sh; ZUQ_NO_WINDOWS=1 leaves them out).
# Extra arguments go to cmake's configure step; ZUQ_BUILD_DIR picks another build folder (which runs
# the Linux tests only), e.g.
#   ZUQ_BUILD_DIR=build-asan scripts/test.sh -DZUQ_SANITIZE=ON
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${ZUQ_BUILD_DIR:-build}

bash scripts/deps.sh --test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZUQ_BUILD_TESTS=ON "$@"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)"
if [[ $build == build && -z ${ZUQ_NO_WINDOWS:-} ]]; then
  bash scripts/test-windows.sh
fi
