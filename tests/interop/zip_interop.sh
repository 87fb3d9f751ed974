#!/usr/bin/env bash
# Checks our zip archives against other archivers, in both directions:
#   1. log_test.exe (under Wine) packs a tree; unzip -t, 7zz t and python's
#      zipfile must accept the archives, and python must read back the names,
#      bytes, attributes and times;
#   2. Info-ZIP zip, 7zz and python pack the same tree (UTF-8 names with flag or
#      Unicode-path field, CP437 names without flag, stored and deflated); our
#      reader unpacks them and the result must equal the tree;
#   3. archives with "../", "..\", absolute and drive entries are refused and
#      nothing appears outside the destination.
# Usage: zip_interop.sh <source dir> <build dir> <log_test.exe>
set -euo pipefail
repo="$1"
export VX_BUILD="$2"
exe="$3"
source "$repo/tools/lib/common.sh"
prefix="$VX_BUILD/wineprefix"
vx_prefix "$prefix" headless

name="vxzip_$$"
root="$prefix/drive_c/$name"
win="C:\\$name"
cleanup() { chmod -R u+w "$root" 2>/dev/null || true; rm -rf "$root"; }
trap cleanup EXIT
cleanup
mkdir -p "$root/src" "$root/in" "$root/out"

fail=0
bad() { echo "FEHLER: $*" >&2; fail=1; }

# ---- the tree every archive holds --------------------------------------------------
src="$root/src"
mkdir -p "$src/Leer" "$src/Unter/Tiefer"
: >"$src/null.txt"
printf x >"$src/eins.bin"
head -c 204800 /dev/urandom >"$src/zufall.bin"
seq 1 60000 >"$src/text.txt"
printf 'Umlaute' >"$src/Grüße Übersicht.txt"
printf 'Euro' >"$src/Preis€.txt"
printf 'tief' >"$src/Unter/Tiefer/datei.txt"
printf 'lang' >"$src/$(printf 'l%.0s' $(seq 1 150)) mit Blanks.txt"
printf 'nur lesen' >"$src/schreibgeschützt.txt"
touch -d '2003-04-05 06:07:09' "$src/text.txt"
touch -d '1999-12-31 23:59:58' "$src/Grüße Übersicht.txt"
chmod a-w "$src/schreibgeschützt.txt"

run_exe() {  # step
  VX_ZIP_INTEROP="$win" VX_ZIP_INTEROP_STEP="$1" \
    "$repo/tools/winerun" "$exe" --gtest_filter=ZipInterop.Step --gtest_brief=1 >"$root/wine_$1.log" 2>&1 ||
    { cat "$root/wine_$1.log" >&2; bad "log_test.exe step $1"; }
}

# ---- 1. our archives, judged by the others ----------------------------------------------
run_exe write
for stem in ours_tree ours_dir ours_single ours_list ours_stored; do
  grep -qx "$stem 0" "$root/results.txt" || bad "$stem: packing failed"
  zip="$root/$stem.zip"
  [ -f "$zip" ] || continue
  unzip -tq "$zip" >/dev/null || bad "$stem: unzip -t"
  7zz t "$zip" >/dev/null || bad "$stem: 7zz t"
done
python3 - "$root" <<'PY' || fail=1
import os, sys, time, zipfile
root = sys.argv[1]
src = os.path.join(root, "src")
ok = True
def bad(msg):
    global ok
    ok = False
    print("FEHLER:", msg, file=sys.stderr)

def tree(prefix=""):
    want = {}
    for d, dirs, files in os.walk(src):
        rel = os.path.relpath(d, src)
        rel = "" if rel == "." else rel + "/"
        for x in dirs:
            want[prefix + rel + x + "/"] = None
        for x in files:
            want[prefix + rel + x] = os.path.join(d, x)
    return want

expect = {
    "ours_tree": tree(), "ours_stored": tree(), "ours_dir": dict(tree("src/"), **{"src/": None}),
    "ours_single": {"text.txt": os.path.join(src, "text.txt")},
    "ours_list": {"zufall.bin": os.path.join(src, "zufall.bin"),
                  "datei.txt": os.path.join(src, "Unter/Tiefer/datei.txt")},
}
for stem, want in expect.items():
    with zipfile.ZipFile(os.path.join(root, stem + ".zip")) as z:
        if z.testzip() is not None:
            bad(stem + ": testzip")
        infos = {i.filename: i for i in z.infolist()}
        if set(infos) != set(want):
            bad(f"{stem}: names {sorted(set(infos) ^ set(want))}")
            continue
        for n, path in want.items():
            i = infos[n]
            if path is None:
                continue
            if z.read(n) != open(path, "rb").read():
                bad(f"{stem}: bytes of {n}")
            # Names outside CP437 need the UTF-8 flag, the others must not have it.
            try:
                n.encode("cp437")
                needs_utf8 = False
            except UnicodeEncodeError:
                needs_utf8 = True
            if bool(i.flag_bits & 0x800) != needs_utf8:
                bad(f"{stem}: UTF-8 flag of {n}")
            mtime = time.localtime(os.stat(path).st_mtime)
            if i.date_time != tuple(mtime[:5]) + (mtime[5] // 2 * 2,):
                bad(f"{stem}: time of {n} {i.date_time}")
            readonly = not os.stat(path).st_mode & 0o200
            if bool(i.external_attr & 1) != readonly:
                bad(f"{stem}: read-only attribute of {n}")
        stored = stem == "ours_stored"
        for i in infos.values():
            if stored and i.compress_type != 0:
                bad(f"{stem}: {i.filename} not stored")
        if not stored and infos.get("text.txt") and infos["text.txt"].compress_type != 8:
            bad(f"{stem}: text.txt not deflated")
sys.exit(0 if ok else 1)
PY
# Info-ZIP's unzip restores the exact time from the extended-timestamp field.
mkdir -p "$root/unzipped"
unzip -q "$root/ours_tree.zip" text.txt -d "$root/unzipped" || bad "unzip -x"
[ "$(stat -c %Y "$root/unzipped/text.txt")" = "$(stat -c %Y "$src/text.txt")" ] ||
  bad "ours_tree: exact time of text.txt lost"

# ---- 2. their archives, read by us --------------------------------------------------------
(cd "$src" && LC_ALL=C.UTF-8 zip -rq "$root/in/infozip.zip" .)
(cd "$src" && LC_ALL=C.UTF-8 zip -rq0 "$root/in/infozip_stored.zip" .)
(cd "$src" && LC_ALL=C.UTF-8 7zz a -tzip "$root/in/sevenzip.zip" . >/dev/null)
python3 - "$src" "$root/in" <<'PY'
import os, sys, zipfile
src, out = sys.argv[1], sys.argv[2]

class Cp437Info(zipfile.ZipInfo):
    # The name as DOS archivers store it: CP437 bytes, no UTF-8 flag.
    __slots__ = ()
    def _encodeFilenameFlags(self):
        return self.filename.encode("cp437"), self.flag_bits

def pack(path, encode_cp437):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for d, dirs, files in os.walk(src):
            rel = os.path.relpath(d, src)
            rel = "" if rel == "." else rel + "/"
            for x in dirs:
                z.write(os.path.join(d, x), rel + x + "/")
            for x in files:
                if encode_cp437 and "€" in x:
                    continue  # has no CP437 code; covered by the UTF-8 archive
                kind = Cp437Info if encode_cp437 else zipfile.ZipInfo
                info = kind.from_file(os.path.join(d, x), rel + x)
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, open(os.path.join(d, x), "rb").read())

pack(os.path.join(out, "python_utf8.zip"), False)
pack(os.path.join(out, "python_cp437.zip"), True)

evil = {
    "evil_up": "../evil_up.txt", "evil_backslash": "..\\evil_backslash.txt",
    "evil_abs": "/evil_abs.txt", "evil_abs_backslash": "\\evil_abs_backslash.txt",
    "evil_drive": "C:/evil_drive.txt", "evil_drive_relative": "C:evil_drive_relative.txt",
    "evil_deep": "Unter/../../evil_deep.txt", "evil_deep_backslash": "Unter\\..\\..\\evil_deep_backslash.txt",
}
for stem, name in evil.items():
    with zipfile.ZipFile(os.path.join(out, stem + ".zip"), "w") as z:
        z.writestr("gut.txt", "gut")
        z.writestr(zipfile.ZipInfo(name), "böse")
        z.writestr("danach.txt", "danach")
PY
python3 -c 'import sys, zipfile
i = zipfile.ZipFile(sys.argv[1]).getinfo("Grüße Übersicht.txt")
sys.exit(i.flag_bits & 0x800)' "$root/in/python_cp437.zip" || bad "python_cp437 fixture"

run_exe extract
for zip in "$root"/in/*.zip; do
  stem="$(basename "$zip" .zip)"
  case "$stem" in
    evil_*)
      grep -qx "$stem 4" "$root/results.txt" || bad "$stem: not refused"
      [ ! -e "$root/out/$stem" ] || bad "$stem: destination was written"
      ;;
    *)
      grep -qx "$stem 0" "$root/results.txt" || { bad "$stem: extraction failed"; continue; }
      want="$src"
      if [ "$stem" = python_cp437 ]; then
        want="$root/want_cp437"
        cp -a "$src" "$want" && chmod -R u+w "$want" && rm "$want/Preis€.txt"
      fi
      diff -r "$want" "$root/out/$stem" >&2 || bad "$stem: extracted tree differs"
      t="$(stat -c %Y "$root/out/$stem/Grüße Übersicht.txt" 2>/dev/null || echo 0)"
      [ $(( t - $(stat -c %Y "$src/Grüße Übersicht.txt") )) -le 0 ] &&
        [ $(( t - $(stat -c %Y "$src/Grüße Übersicht.txt") )) -ge -2 ] || bad "$stem: time"
      ;;
  esac
done
# Nothing escaped anywhere into the Wine drive.
escaped="$(find "$prefix/drive_c" -name 'evil_*.txt' 2>/dev/null | head)"
[ -z "$escaped" ] || bad "written outside the destination: $escaped"
for stem in infozip infozip_stored; do
  [ "$(stat -c %Y "$root/out/$stem/text.txt")" = "$(stat -c %Y "$src/text.txt")" ] ||
    bad "$stem: exact time of text.txt not restored"
done

if [ "$fail" = 0 ]; then echo "zip interop: OK"; else cat "$root/results.txt" >&2; fi
exit "$fail"
