#!/usr/bin/env bash
# Installs the Debian packages ZUQ needs, only those that are missing.
#   scripts/deps.sh           the build
#   scripts/deps.sh --test    the build and the tests
#   scripts/deps.sh --bench   the build and the benchmarks (flags combine)
#   scripts/deps.sh --fuzz    the build and the fuzzer
#   scripts/deps.sh --windows the Windows x64 cross-build, Wine to run it, and its package
set -euo pipefail

pkgs=(cmake g++ make libxbyak-dev libncurses-dev)
for arg in "$@"; do
  case $arg in
    --test)  pkgs+=(libgtest-dev tmux libvterm-dev dc bc man-db groff-base lintian) ;;  # libgtest-dev pulls googletest
    --bench) pkgs+=(hyperfine dc bc) ;;
    --fuzz)  pkgs+=(clang libclang-rt-14-dev) ;;
    --windows) pkgs+=(mingw-w64 wine wine64 groff zip) ;;
    *) echo "usage: $0 [--test] [--bench] [--fuzz] [--windows]" >&2; exit 2 ;;
  esac
done

if ! command -v dpkg >/dev/null; then
  echo "deps.sh: not a Debian system; install by hand: ${pkgs[*]}" >&2
  exit 0
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed' || missing+=("$p")
done
# dc and bc appear in both lists; drop repeats.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk 'NF && !seen[$0]++')
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null; then
    sudo=(sudo)
  else
    echo "deps.sh: missing ${missing[*]}; run as root or install sudo" >&2
    exit 1
  fi
fi

echo "deps.sh: installing ${missing[*]}" >&2
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
