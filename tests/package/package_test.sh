#!/usr/bin/env bash
# The Debian package as `cpack -G DEB` makes it from a build folder: its name, fields and files, the
# program in it runs, and lintian (when installed) finds no error in it.
#   tests/package/package_test.sh BUILD_FOLDER
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$work/zuq_1.0_amd64.deb
[[ -f $deb ]] || { echo "no $deb:"; ls "$work"; exit 1; }

fail() { echo "package: $*" >&2; exit 1; }
files=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for f in ./usr/bin/zuq ./usr/share/man/man1/zuq.1.gz ./usr/share/doc/zuq/copyright \
         ./usr/share/doc/zuq/changelog.gz ./usr/share/lintian/overrides/zuq; do
  grep -qxF "$f" <<<"$files" || fail "no $f in the package"
done
dpkg-deb -c "$deb" | awk '$2 != "root/root" { exit 1 }' || fail "a file not owned by root"
[[ $(dpkg-deb -f "$deb" Package) == zuq ]] || fail "Package field"
[[ $(dpkg-deb -f "$deb" Version) == 1.0 ]] || fail "Version field"
[[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture field"
[[ $(dpkg-deb -f "$deb" Maintainer) == *@* ]] || fail "Maintainer field"
[[ -z $(dpkg-deb -f "$deb" Depends) ]] || fail "the static program depends on nothing"
[[ $(dpkg-deb -f "$deb" Description) == *x87* ]] || fail "Description field"

dpkg-deb -x "$deb" "$work/root"
cd "$work/root"   # the package's files, by their paths inside it
[[ $(./usr/bin/zuq '4 5 + 6 7 + /') == 0.692308 ]] || fail "the packaged program does not compute"
zcat ./usr/share/man/man1/zuq.1.gz | grep -q '^\.TH ZUQ' || fail "the manual page"
cd - >/dev/null

if command -v lintian >/dev/null; then
  report=$(lintian "$deb" 2>/dev/null || true)
  if grep -q '^E:' <<<"$report"; then echo "$report"; fail "lintian reports errors"; fi
fi
echo "package: $(basename "$deb") holds $(grep -c . <<<"$files") entries"
