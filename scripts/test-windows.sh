#!/usr/bin/env bash
# Cross-builds the Windows x64 program in build-windows/ (mingw-w64) and tests it under Wine: its
# unit tests, the end-to-end tests of the Linux build's harness run against zuq.exe, and the
# console tests in a terminal emulator. Wine gets a prefix of its own, gone afterwards.
#   scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=$(nproc)

bash scripts/deps.sh --test --windows
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZUQ_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$jobs" --target e2e_tests pty_tests
# The server and the services start first, with nothing of ours as their input or output: started
# by a test, they would hold its pipes open.
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
WINEPREFIX=$(mktemp -d)/wine
export WINEPREFIX WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$(dirname "$WINEPREFIX")"' EXIT
# Persistent: a server that went away after an idle moment would be started again by a test's
# program, and hold that test's output open.
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
"$wine64" wineboot -i </dev/null >/dev/null 2>&1 || true   # a missing desktop is no failure

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DZUQ_BUILD_TESTS=ON >/dev/null
cmake --build build-windows -j"$jobs"

ctest --test-dir build-windows --output-on-failure --no-tests=error -j"$jobs" --timeout 300

here=$(pwd)
export ZUQ_TEST_PLATFORM=windows
export ZUQ_TEST_COMMAND="$wine64 $here/build-windows/run_command_line.exe"
export ZUQ_TEST_PROGRAM="\"Z:${here//\//\\}\\build-windows\\zuq.exe\""
export ZUQ_TEST_DIRECT="$wine64 $here/build-windows/zuq.exe"
# Under load, Wine's own loader now and then fails an assertion as a process ends ("Inconsistency
# detected by ld.so: dl-fini.c"), after the program has written all it had to: a test that fails
# runs once more, and fails only if it fails again.
ctest --test-dir build -L e2e --output-on-failure --no-tests=error -j"$jobs" --timeout 900 --repeat until-pass:2
ctest --test-dir build -R '^WindowsConsole\.' --output-on-failure --no-tests=error -j"$jobs" --timeout 300 --repeat until-pass:2
