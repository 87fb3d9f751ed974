#!/usr/bin/env bash
# The archives of an archived application, judged by other archivers: apps_test
# (under Wine) archives an application and restores it, leaving copies of its
# archives here; unzip -t, 7zz t and python's zipfile must accept every one.
# Usage: archive_interop.sh <source dir> <build dir> <apps_test.exe>
set -euo pipefail
repo="$1"
export VX_BUILD="$2"
exe="$3"
source "$repo/tools/lib/common.sh"
prefix="$VX_BUILD/wineprefix"
vx_prefix "$prefix" headless

name="vxarchiv_$$"
root="$prefix/drive_c/$name"
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"

VX_ARCHIVE_INTEROP="C:\\$name" "$repo/tools/winerun" "$exe" \
  --gtest_filter=ArchiveApp.ArchivedApplicationComesBackByteForByteWithItsShortcuts --gtest_brief=1
fail=0
count=0
for zip in "$root"/*.zip; do
  [ -f "$zip" ] || continue
  count=$((count + 1))
  unzip -tq "$zip" >/dev/null || { echo "FEHLER: unzip -t $(basename "$zip")" >&2; fail=1; }
  7zz t "$zip" >/dev/null || { echo "FEHLER: 7zz t $(basename "$zip")" >&2; fail=1; }
  python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    sys.exit(0 if z.testzip() is None and z.infolist() else 1)' "$zip" ||
    { echo "FEHLER: zipfile $(basename "$zip")" >&2; fail=1; }
done
[ "$count" -gt 0 ] || { echo "FEHLER: no archives left by apps_test" >&2; fail=1; }
[ "$fail" = 0 ] && echo "archive interop: OK ($count archives)"
exit "$fail"
