#!/usr/bin/env bash
# Checks the TrueType naming-table reader against fontTools: for every ".ttf"
# that Debian's font packages installed, family, style and full name (German
# records preferred where the program prefers them) must agree. The reader is
# portable code: it is built natively here with g++ and runs without Wine.
# Usage: font_interop.sh <source dir>
set -euo pipefail
repo="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O1 -I"$repo" "$repo/tests/interop/fontnames_dump.cpp" \
  "$repo/common/truetype.cpp" "$repo/common/text.cpp" "$repo/tests/native/textcase_host.cpp" \
  "$repo/common/win1252.cpp" -o "$work/dump"

mapfile -d '' files < <(find /usr/share/fonts -type f -iname '*.ttf' -print0 | sort -z)
[ "${#files[@]}" -gt 0 ] || { echo "FEHLER: keine TrueType-Dateien unter /usr/share/fonts" >&2; exit 1; }
# Debian's fonts carry no German name records: fontTools writes a copy of the
# first one with German family and full names (umlauts included) beside the
# English ones, so that the language preference meets a real file.
/usr/bin/python3 - "${files[0]}" "$work/deutsch.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
font["name"].setName("Deutsche Familie", 1, 3, 1, 0x0407)
font["name"].setName("Vollständiger Name äöü ß", 4, 3, 1, 0x0407)
font.save(sys.argv[2])
PY
files+=("$work/deutsch.ttf")
if ! report="$("$work/dump" "${files[@]}" | /usr/bin/python3 "$repo/tests/interop/font_compare.py")"; then
  echo "$report" >&2
  exit 1
fi
read -r checked german <<<"$(tail -n1 <<<"$report")"
echo "Schriften: $checked Dateien gegen fontTools geprüft ($german deutsche Namenseinträge)"
