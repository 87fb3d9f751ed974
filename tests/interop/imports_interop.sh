#!/usr/bin/env bash
# Checks the import reader against independent readers:
#   1. every file of the test prefix's system directories: the module names
#      our reader returns equal the "DLL Name:" lines that
#      x86_64-w64-mingw32-objdump -p prints (lower-cased, in order); a file
#      objdump does not take for a PE file must not be read as one;
#   2. generated NE files (tests/support/exegen.h): winedump's header dump
#      gives the number of module references and the offsets of the module
#      and imported-names tables, its resource dump the bytes of the
#      module-list resources; names decoded from those must equal ours.
# The reader is portable code: it is built natively here with g++ and runs
# without Wine.
# Usage: imports_interop.sh <source dir> <build dir>
set -euo pipefail
repo="$1"
export VX_BUILD="$2"
source "$repo/tools/lib/common.sh"
prefix="$VX_BUILD/wineprefix"
vx_prefix "$prefix" headless

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O1 -I"$repo" "$repo/tests/interop/imports_dump.cpp" \
  "$repo/varnix/apps/imports.cpp" "$repo/common/win1252.cpp" -o "$work/dump"

fail=0
bad() { echo "FEHLER: $*" >&2; fail=1; }

# ---- 1. PE files of the prefix against objdump -----------------------------------
mapfile -d '' files < <(find "$prefix/drive_c/windows/system32" "$prefix/drive_c/windows/syswow64" \
                          -maxdepth 2 -type f -print0 2>/dev/null)
if report="$(python3 "$repo/tests/interop/pe_compare.py" "$work/dump" "${files[@]}")"; then
  checked="$(tail -n1 <<<"$report")"
  [ "$checked" -gt 100 ] || bad "only $checked PE files checked"
  echo "PE: $checked Dateien gegen objdump geprüft"
else
  echo "$report" >&2
  bad "PE files differ from objdump"
fi

# ---- 2. generated NE files against winedump ---------------------------------------
mkdir -p "$work/ne"
"$work/dump" --make-ne "$work/ne"
for f in "$work/ne"/*; do
  ours="$(cut -f3 <<<"$("$work/dump" "$f")")"
  theirs="$(winedump-stable dump -x "$f" | python3 "$repo/tests/interop/ne_names.py" "$f")" ||
    { bad "$f: winedump"; continue; }
  [ "$ours" = "$theirs" ] || bad "$(basename "$f"): ours [$ours] winedump [$theirs]"
done
echo "NE: $(ls "$work/ne" | wc -l) erzeugte Dateien gegen winedump geprüft"
exit $fail
