#!/usr/bin/env bash
# The setup program from start to end, under Wine in a prefix of its own:
#   1. two setups are built from the build's bin folder: the first as it is, the
#      second a newer version with a changed page and one help page less;
#   2. the first installs silently into a chosen directory (a blank in its name):
#      files, Start-menu folder, desktop shortcut, entry of the uninstall list;
#      the installed Varnix opens its main window and writes its settings;
#   3. the user's files are seeded (log, backups, archive, scripts, results,
#      settings) and Varnix's Explorer verb points here; the second setup
#      upgrades over the first without being told where: program files and help
#      replaced, the user's files byte-identical;
#   4. the uninstall string of the list removes programs, shortcuts, the verb
#      and the entry silently and keeps the user's files and a foreign file;
#   5. after a reinstall the uninstaller's pages are driven with the box ticked:
#      the user's files go too, the foreign file stays.
# Usage: setup_test.sh <source dir> <build dir> <setup_probe.exe>
set -euo pipefail
repo="$1"
export VX_BUILD="$2"
probe="$3"
source "$repo/tools/lib/common.sh"
command -v makensis >/dev/null || { echo "FEHLER: makensis fehlt (Paket nsis, tools/setup)" >&2; exit 1; }

prefix="$VX_BUILD/setupprefix"
work="$VX_BUILD/setup_test"
vx_prefix "$prefix" headless
vx_wineserver_up "$prefix"
trap 'vx_wineserver_down "$prefix"' EXIT
rm -rf "$work"
mkdir -p "$work"

fail=0
bad() { echo "FEHLER: $*" >&2; fail=1; }
step() { echo "== $*"; }

dirname_win='C:\Programme\Varnix Suite'
dir="$prefix/drive_c/Programme/Varnix Suite"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnix'
bin="$VX_BUILD/bin"
# What the setup takes from bin, when it is there (packaging/files.nsh).
program_files=(Varnix.exe Vavuduv.exe Zelvin.exe EXCLUDES.LST Varnix.htm Aktuell.htm)

# Value of the uninstall entry (empty when missing); reg prints "name  REG_X  data".
regval() {
  wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 \{1,\}REG_[A-Z_]* \{1,\}//p"
}
# One file by name, case-insensitive, below a folder of the prefix.
find_in() { find "$prefix/drive_c/$1" -iname "$2" 2>/dev/null | head -n1; }
start_menu() { find_in ProgramData "Varnix deinstallieren.lnk" | xargs -r -d '\n' dirname; }
desktop_link() { find_in users/Public "Varnix.lnk"; }
# The setup with the chosen directory as users type it, unquoted after "/D=" at
# the end: given through cmd, so that Wine does not quote the argument.
install_a() {
  wine cmd /c "Y:\\setup_test\\Setup-A.exe /S /D=$dirname_win" || bad "Setup-A: exit code $?"
}
# Leftovers of an earlier run that failed.
wine reg delete "$key" /f >/dev/null 2>&1 || true
wine reg delete 'HKLM\Software\Varnix' /f >/dev/null 2>&1 || true
rm -rf "$prefix/drive_c/Programme" "$prefix/drive_c/Program Files/Varnix" \
       "$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Varnix"
rm -f "$prefix/drive_c/users/Public/Desktop/Varnix.lnk"
run_probe() {  # test name
  wine "$probe" --gtest_filter="SetupProbe.$1" --gtest_brief=1 >"$work/probe_$1.log" 2>&1 ||
    { cat "$work/probe_$1.log" >&2; bad "probe $1"; }
}

# ---- 1. two setups ------------------------------------------------------------------
step "Setups bauen"
VX_SETUP_NOBUILD=1 VX_SETUP_OUT="$work/Setup-A.exe" VX_SETUP_VERSION=1.0.0.1 \
  "$repo/tools/package" >/dev/null
newbin="$work/bin-B"
mkdir -p "$newbin"
for f in "${program_files[@]}" Zelvin.INI; do
  [ -f "$bin/$f" ] && cp "$bin/$f" "$newbin/"
done
cp -r "$bin/Hilfe" "$newbin/Hilfe"
gone_page="$(ls "$newbin/Hilfe" | grep -v '^index.htm$' | head -n1)"
rm "$newbin/Hilfe/$gone_page"
printf '<!-- neue Version -->\r\n' >>"$newbin/Aktuell.htm"
[ -f "$newbin/Zelvin.INI" ] && printf '[Neu]\r\nVonVersionB=1\r\n' >>"$newbin/Zelvin.INI"
VX_SETUP_NOBUILD=1 VX_SETUP_BIN="$newbin" VX_SETUP_OUT="$work/Setup-B.exe" VX_SETUP_VERSION=1.0.0.2 \
  "$repo/tools/package" >/dev/null
for s in A B; do [ -s "$work/Setup-$s.exe" ] || { bad "Setup-$s.exe fehlt"; exit 1; }; done

# ---- 2. silent installation into a chosen directory ----------------------------------
step "Installation (still)"
install_a  # (a run that failed left things behind: they go first)

for f in "${program_files[@]}" Zelvin.INI; do
  if [ -f "$bin/$f" ]; then
    cmp -s "$bin/$f" "$dir/$f" || bad "installiert: $f fehlt oder weicht ab"
  else
    [ ! -e "$dir/$f" ] || bad "$f installiert, obwohl nicht gebaut"
  fi
done
diff -r "$bin/Hilfe" "$dir/Hilfe" >/dev/null || bad "Hilfe-Seiten weichen ab"
[ -f "$dir/Uninstall.exe" ] || bad "Deinstallationsprogramm fehlt"
menu="$(start_menu)"
[ -n "$menu" ] && [ "$(basename "$menu")" = Varnix ] || bad "Startmenü-Ordner Varnix fehlt ($menu)"
for l in Varnix.lnk Varnix-Hilfe.lnk; do [ -f "$menu/$l" ] || bad "Startmenü: $l fehlt"; done
if [ -f "$bin/Vavuduv.exe" ]; then
  [ -f "$menu/Vavuduv.lnk" ] || bad "Startmenü: Vavuduv.lnk fehlt"
else
  [ ! -e "$menu/Vavuduv.lnk" ] || bad "Startmenü: Vavuduv.lnk ohne Vavuduv.exe"
fi
[ -n "$(desktop_link)" ] || bad "Desktop-Verknüpfung fehlt"
[ "$(regval DisplayName)" = Varnix ] || bad "DisplayName: $(regval DisplayName)"
[ "$(regval DisplayVersion)" = 1.0.0.1 ] || bad "DisplayVersion: $(regval DisplayVersion)"
[ "$(regval Publisher)" = Varnix ] || bad "Publisher: $(regval Publisher)"
[ "$(regval UninstallString)" = "\"$dirname_win\\Uninstall.exe\"" ] ||
  bad "UninstallString: $(regval UninstallString)"
[ "$(regval InstallLocation)" = "$dirname_win" ] || bad "InstallLocation: $(regval InstallLocation)"
size_kb=$(( $(regval EstimatedSize) ))
min_kb=$(( $(stat -c %s "$bin/Varnix.exe") / 1024 ))
[ "$size_kb" -ge "$min_kb" ] && [ "$size_kb" -lt $(( min_kb * 20 + 10000 )) ] ||
  bad "EstimatedSize $size_kb KB (Varnix.exe allein: $min_kb KB)"

step "Installiertes Varnix starten"
VX_SETUP_VARNIX="$dirname_win\\Varnix.exe" run_probe InstalledVarnixShowsItsMainWindow
grep -aqi "^BackupPath=C:\\\\Programme\\\\Varnix Suite\\\\BACKUP\\\\" "$dir/Varnix.INI" 2>/dev/null ||
  bad "Varnix.INI im Programmverzeichnis nicht geschrieben"

# ---- 3. the user's files, then the upgrade ---------------------------------------------
step "Benutzerdateien anlegen, Upgrade"
mkdir -p "$dir/BACKUP" "$dir/ARCHIV" "$dir/SysSave" "$dir/Scans"
printf '[Skript]\r\nZuletzt=Test.VXP\r\n' >>"$dir/Varnix.INI"
printf '1\xff13.12.2026\xffDF\xffC:\\Alt\\liesmich.txt\xff00000001.ZIP\r\n' >"$dir/Varnix.LOG"
head -c 3000 /dev/urandom >"$dir/BACKUP/00000001.ZIP"
printf '[Backup]\r\n1=C:\\Alt\\liesmich.txt\r\n' >"$dir/BACKUP/Backup.INI"
printf '[RegSave]\r\nAnzahl=0\r\n' >"$dir/BACKUP/RegSave.INI"
head -c 5000 /dev/urandom >"$dir/ARCHIV/Alte Anwendung.ZIP"
head -c 2000 /dev/urandom >"$dir/SysSave/Woche.ZIP"
head -c 500 /dev/urandom >"$dir/Scans/1.mrb"
printf 'Meldung "Hallo"\r\n' >"$dir/Aufräumen.VXP"
head -c 700 /dev/urandom >"$dir/Ergebnis.VXR"
printf 'Editor,notepad.exe\r\n' >"$dir/Vavuduv.DEF"
printf 'Eigene Notiz\r\n' >"$dir/Fremd.txt"
[ -f "$dir/Zelvin.INI" ] && printf '[ScanOptions]\r\nVomBenutzer=1\r\n' >>"$dir/Zelvin.INI"
user_files() {  # checksums of what the user made (and of a foreign file)
  local p
  for p in Varnix.LOG Varnix.INI Zelvin.INI Vavuduv.DEF BACKUP ARCHIV SysSave Scans \
           Aufräumen.VXP Ergebnis.VXR Fremd.txt; do
    if [ -e "$dir/$p" ]; then (cd "$dir" && find "$p" -type f -exec sha256sum {} +); fi
  done | sort
}
user_files >"$work/user.before"
# Varnix's Explorer verb for this directory, and another program's verb.
wine reg add 'HKCR\Folder\Shell\Belegung' /ve /d '&Belegung...' /f >/dev/null 2>&1
wine reg add 'HKCR\Folder\Shell\Belegung\command' /ve /d "$dirname_win\\Varnix.EXE /B %1" /f >/dev/null 2>&1
wine reg add 'HKCR\Folder\Shell\Anderes\command' /ve /d 'C:\Anderes\a.exe %1' /f >/dev/null 2>&1

wine "$work/Setup-B.exe" /S || bad "Setup-B: exit code $?"
[ ! -e "$prefix/drive_c/Program Files/Varnix" ] || bad "Upgrade nicht ins installierte Verzeichnis"
[ "$(regval DisplayVersion)" = 1.0.0.2 ] || bad "Upgrade: DisplayVersion $(regval DisplayVersion)"
cmp -s "$newbin/Aktuell.htm" "$dir/Aktuell.htm" || bad "Upgrade: Aktuell.htm nicht ersetzt"
[ ! -e "$dir/Hilfe/$gone_page" ] || bad "Upgrade: alte Hilfeseite $gone_page geblieben"
diff -r "$newbin/Hilfe" "$dir/Hilfe" >/dev/null || bad "Upgrade: Hilfe-Seiten weichen ab"
user_files >"$work/user.after"
diff "$work/user.before" "$work/user.after" >&2 || bad "Upgrade: Benutzerdateien verändert"
[ -f "$(start_menu)/Varnix.lnk" ] || bad "Upgrade: Startmenü-Verknüpfung fehlt"

# ---- 4. silent uninstallation by the uninstall string ----------------------------------
step "Deinstallation (still) über den Uninstall-String"
uninstall="$(regval UninstallString)"
[[ "$uninstall" == \"*\" ]] || bad "UninstallString nicht in Anführungszeichen"
uninstall="${uninstall#\"}"
uninstall="${uninstall%\"}"
wine "$uninstall" /S || bad "Deinstallation: exit code $?"
# It restarts itself from a copy in the temporary folder: wait for its last step.
for _ in $(seq 1 120); do
  [ -z "$(regval DisplayName)" ] && [ ! -e "$dir/Uninstall.exe" ] && break
  sleep 0.5
done
sleep 1
[ -z "$(regval DisplayName)" ] || bad "Eintrag der Deinstallationsliste geblieben"
for f in "${program_files[@]}" Uninstall.exe Hilfe; do
  [ ! -e "$dir/$f" ] || bad "Deinstallation: $f geblieben"
done
[ -z "$(start_menu)" ] && [ -z "$(find_in ProgramData 'Varnix.lnk')" ] || bad "Startmenü-Einträge geblieben"
[ -z "$(desktop_link)" ] || bad "Desktop-Verknüpfung geblieben"
wine reg query 'HKCR\Folder\Shell\Belegung' >/dev/null 2>&1 && bad "Explorer-Verb Belegung geblieben"
wine reg query 'HKCR\Folder\Shell\Anderes\command' >/dev/null 2>&1 || bad "fremdes Explorer-Verb entfernt"
user_files >"$work/user.kept"
diff "$work/user.before" "$work/user.kept" >&2 || bad "Deinstallation: Benutzerdateien verändert"

# ---- 5. reinstall, then the uninstaller's pages with the box ticked ---------------------
step "Neu installieren, Deinstallation mit Häkchen"
install_a
user_files >"$work/user.reinstalled"
diff "$work/user.before" "$work/user.reinstalled" >&2 || bad "Neuinstallation: Benutzerdateien verändert"
VX_SETUP_UNINSTALLER="$dirname_win\\Uninstall.exe" VX_SETUP_DIR="$dirname_win" \
  run_probe UninstallWithTheBoxTicked
# Run in place, the uninstaller cannot delete itself: it and the foreign file remain.
left="$(cd "$dir" && find . -mindepth 1 | sort | tr '\n' ' ')"
[ "$left" = "./Fremd.txt ./Uninstall.exe " ] || bad "nach Deinstallation mit Häkchen übrig: $left"
[ -z "$(regval DisplayName)" ] || bad "Eintrag der Deinstallationsliste geblieben (Häkchen)"

if [ "$fail" = 0 ]; then echo "setup: OK"; fi
exit "$fail"
