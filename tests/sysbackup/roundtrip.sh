#!/usr/bin/env bash
# The system backup for real, in a Wine prefix of its own (made afresh each run):
#   1. system files in C:\windows and C:\ plus a user file are saved through
#      sysbackup_test.exe (step "save"); unzip -t, 7zz t and python's zipfile
#      must accept the archive, which holds exactly the files that exist;
#   2. the files are changed, the restore is prepared (step "restore"):
#      WinINIT.INI and C:\OLDSYS.BAT are checked line by line;
#   3. Wine is restarted (wineboot -r), which carries out WinINIT.INI's rename
#      list as Windows does at its start: every file equals the saved one byte
#      for byte, WinINIT.INI and OLDSYS.BAT are gone;
#   4. archives with an entry outside the backup's files ("../", a foreign
#      name) are refused with nothing written (step "hostile").
# Usage: roundtrip.sh <source dir> <build dir> <sysbackup_test.exe>
set -euo pipefail
repo="$1"
export VX_BUILD="$2"
exe="$3"
source "$repo/tools/lib/common.sh"

prefix="$VX_BUILD/sysbackupprefix"
work="$VX_BUILD/sysbackup_roundtrip"
vx_wineserver_down "$prefix" 2>/dev/null || true
rm -rf "$prefix" "$prefix.lock" "$prefix.drive.lock" "$work"
mkdir -p "$work/saved"
vx_prefix "$prefix" headless
vx_wine_env "$prefix"
vx_wineserver_up "$prefix"
trap 'vx_wineserver_down "$prefix"' EXIT

fail=0
bad() { echo "FEHLER: $*" >&2; fail=1; }
step() { echo "== $*"; }
c="$prefix/drive_c"
w="$c/windows"
prog="$c/VxSysSave"

run_step() {  # step [backup name]
  VX_SYSSAVE_STEP="$1" VX_SYSSAVE_PROGRAM='C:\VxSysSave' VX_SYSSAVE_NAME="${2:-}" \
    wine "$exe" --gtest_filter=SysBackupRoundTrip.Step --gtest_brief=1 >"$work/step_$1.log" 2>&1 ||
    { cat "$work/step_$1.log" >&2; bad "Schritt $1"; }
}

# ---- 1. the system files and the backup -------------------------------------------
step "Sichern"
mkdir -p "$prog" "$c/Daten"
printf '[SysSave]\r\nStdFlags=4095\r\nUserFiles1=C:\\Daten\\notizen.txt\r\n' >"$prog/Varnix.INI"
head -c 70000 /dev/urandom >"$w/System.Dat"
head -c 30000 /dev/urandom >"$w/User.Dat"
printf '@ECHO OFF\r\nPATH C:\\WINDOWS;C:\\WINDOWS\\COMMAND\r\n' >"$c/Autoexec.BAT"
printf 'DEVICE=C:\\WINDOWS\\HIMEM.SYS\r\nFILES=40\r\n' >"$c/Config.SYS"
printf '[Paths]\r\nWinDir=C:\\WINDOWS\r\n[Options]\r\nBootGUI=1\r\n;%s\r\n' "$(printf 'x%.0s' $(seq 1 70))" \
  >"$c/MSDOS.SYS"
printf 'Notizen des Benutzers\r\n' >"$c/Daten/notizen.txt"
# Protocol.INI and IO.SYS do not exist: they are not in the backup.
rm -f "$w/protocol.ini" "$c/IO.SYS"
# name in the lists | file on disk
files=("C:\\windows\\System.Dat|$w/System.Dat" "C:\\windows\\User.Dat|$w/User.Dat"
       "C:\\windows\\WIN.INI|$w/win.ini" "C:\\windows\\System.INI|$w/system.ini"
       "C:\\Autoexec.BAT|$c/Autoexec.BAT" "C:\\Config.SYS|$c/Config.SYS"
       "C:\\MSDOS.SYS|$c/MSDOS.SYS" "C:\\Daten\\notizen.txt|$c/Daten/notizen.txt")
for f in "${files[@]}"; do
  disk="${f#*|}"
  [ -f "$disk" ] || bad "fehlt vor der Sicherung: $disk"
  cp "$disk" "$work/saved/$(basename "$disk")"
done
run_step save
zip="$prog/SysSave/Rundreise.ZIP"
[ -f "$zip" ] || { bad "keine Sicherung $zip"; exit 1; }
unzip -tq "$zip" >/dev/null || bad "unzip -t"
7zz t "$zip" >/dev/null || bad "7zz t"
python3 - "$zip" "$work/saved" <<'PY' || fail=1
import os, sys, zipfile
zip_path, saved = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(zip_path) as z:
    if z.testzip() is not None:
        sys.exit("FEHLER: testzip")
    names = {n.lower(): n for n in z.namelist()}
    want = {n.lower(): n for n in os.listdir(saved)}
    if set(names) != set(want):
        sys.exit(f"FEHLER: Einträge {sorted(names)} statt {sorted(want)}")
    for low, n in names.items():
        if z.read(n) != open(os.path.join(saved, want[low]), "rb").read():
            sys.exit("FEHLER: Inhalt von " + n)
PY

# ---- 2. change the files, prepare the restore -----------------------------------
step "Ändern, Wiederherstellung vorbereiten"
for f in "${files[@]}"; do printf 'geändert\r\n' >"${f#*|}"; done
run_step restore Rundreise
wininit="$(find "$w" -maxdepth 1 -iname wininit.ini | head -n1)"
[ -n "$wininit" ] || bad "WinINIT.INI fehlt"
[ -f "$c/OLDSYS.BAT" ] || bad "C:\\OLDSYS.BAT fehlt"
{
  printf '[Rename]\r\n'
  for f in "${files[@]}"; do n="${f%%|*}"; printf '%s = C:\\SysSave\\%s\r\n' "$n" "${n##*\\}"; done
  printf 'NUL= C:\\OLDSYS.BAT\r\nNUL= C:\\SysSave\\\r\n'
} >"$work/wininit.want"
{
  printf 'Rem  ** System aus Varnix-Sicherung wiederherstellen **\r\n'
  for f in "${files[@]}"; do n="${f%%|*}"; printf 'XCopy C:\\SysSave\\%s %s /R\r\n' "${n##*\\}" "$n"; done
  printf 'DelTree C:\\SysSave\\\r\nDel C:\\windows\\WinINIT.INI\r\nDel C:\\OLDSYS.BAT\r\n'
} >"$work/oldsys.want"
cmp -s "$wininit" "$work/wininit.want" || { diff "$work/wininit.want" "$wininit" >&2 || true; bad "WinINIT.INI"; }
cmp -s "$c/OLDSYS.BAT" "$work/oldsys.want" || { diff "$work/oldsys.want" "$c/OLDSYS.BAT" >&2 || true; bad "OLDSYS.BAT"; }

# ---- 3. restart: Wine carries out the rename list --------------------------------
step "Neustart (wineboot -r)"
wine wineboot -r >/dev/null 2>&1 || bad "wineboot -r"
for f in "${files[@]}"; do
  disk="${f#*|}"
  cmp -s "$disk" "$work/saved/$(basename "$disk")" || bad "nicht wiederhergestellt: ${f%%|*}"
done
[ -z "$(find "$w" -maxdepth 1 -iname wininit.ini)" ] || bad "WinINIT.INI nach dem Neustart noch da"
[ ! -e "$c/OLDSYS.BAT" ] || bad "OLDSYS.BAT nach dem Neustart noch da"
# Wine deletes only files through "NUL=": the emptied directory stays.
[ -z "$(find "$c/SysSave" -type f 2>/dev/null)" ] || bad "im temporären Verzeichnis liegen noch Dateien"

# ---- 4. hostile archives ----------------------------------------------------------
step "Feindliche Archive"
for evil in "../evil.txt" "Fremd.exe"; do
  rm -rf "$c/SysSave"
  python3 - "$prog/SysSave/Boese.ZIP" "$evil" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("WIN.INI", "[windows]\r\n")
    z.writestr(zipfile.ZipInfo(sys.argv[2]), "böse")
PY
  run_step hostile Boese
  [ -z "$(find "$w" -maxdepth 1 -iname wininit.ini)" ] || bad "$evil: WinINIT.INI geschrieben"
  [ ! -e "$c/OLDSYS.BAT" ] || bad "$evil: OLDSYS.BAT geschrieben"
  [ ! -e "$c/SysSave" ] || bad "$evil: entpackt"
  [ -z "$(find "$c" -name evil.txt)" ] || bad "$evil: außerhalb geschrieben"
done

if [ "$fail" = 0 ]; then echo "system backup round trip: OK"; fi
exit "$fail"
