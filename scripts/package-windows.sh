#!/usr/bin/env bash
# Makes zuq-1.0-win64.zip: zuq.exe, its HTML manual, the README and the licence, from the
# Windows cross-build (built here when needed).
#   scripts/package-windows.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/deps.sh --windows
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DZUQ_BUILD_TESTS=OFF >/dev/null
cmake --build build-windows -j"$(nproc)" --target zuq html_manual
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/zuq-1.0-win64"
cp build-windows/zuq.exe "build-windows/Operaciones Aritméticas en ZUQ.html" README.md LICENSE "$work/zuq-1.0-win64/"
rm -f zuq-1.0-win64.zip
(cd "$work" && zip -qr -X zuq-1.0-win64.zip zuq-1.0-win64)
mv "$work/zuq-1.0-win64.zip" .
echo "zuq-1.0-win64.zip: $(unzip -Z1 zuq-1.0-win64.zip | tr '\n' ' ')"
