#!/usr/bin/env bash
# A monitored installation from start to end, under Wine in a prefix of its
# own (made afresh each run), with Varnix and its scanner Zelvin installed:
#   1. "/I#2" without a step 1 says "1. Schritt fehlt!"; a step 1 cancelled in
#      the progress window; a step 2 after nothing was installed says "Es
#      liegen keine Prüfungsergebnisse vor!" - none leaves a working directory;
#   2. for a real NSIS setup and a real MSI package: the tree of drive C: and
#      the registry export; step 1 from the main window's monitor dialog; the
#      installation; step 2 from the desktop shortcut's switch; the saved
#      result removed through "Komplette Anwendung von der Platte löschen" ->
#      "Installationen"; tree and registry equal the state before step 1,
#      apart from the exceptions of snapshot.sh. The third setup is the
#      suite's own (tools/package).
# Usage: installmonitor_test.sh <source dir> <build dir> <installer_probe.exe>
set -euo pipefail
repo="$1"
export VX_BUILD="$2"
probe="$3"
source "$repo/tools/lib/common.sh"
source "$repo/tests/installer/snapshot.sh"
for tool in makensis wixl; do
  command -v "$tool" >/dev/null || { echo "FEHLER: $tool fehlt (Pakete nsis, wixl)" >&2; exit 1; }
done

prefix="$VX_BUILD/monitorprefix"
work="$VX_BUILD/installmonitor_test"
rm -rf "$work"
mkdir -p "$work"
vx_fresh_test_prefix "$prefix"
trap 'vx_wineserver_down "$prefix"' EXIT
[ -f "$VX_BUILD/bin/Zelvin.exe" ] || { echo "FEHLER: Zelvin.exe fehlt" >&2; exit 1; }
# The registry keys the scanner monitors here: the current user's software and
# the machine's software (the uninstall list is part of it). The registry
# comparison covers the same keys; the rest of the registry is outside this test.
ini="$prefix/drive_c/Programme/Varnix/Zelvin.INI"
sed -i '/^ScanKey/d' "$ini"
printf 'ScanKey1=HKEY_CURRENT_USER\\Software\r\nScanKey2=HKEY_LOCAL_MACHINE\\SOFTWARE\r\n' >>"$ini"
# A real system's uninstall list is never empty. Deleting a setup's entry
# removes the keys it leaves empty, so an empty list key (a fresh prefix has
# one) would go with the last entry.
wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VxVorhanden' \
  /v DisplayName /d 'Vorhandenes Programm' /f >/dev/null 2>&1
export VX_REGSNAP_KEEP='^\[hkey_users\\s-[^\\]*\\software\\|^\[hkey_local_machine\\software\\'

fail=0
bad() { echo "FEHLER: $*" >&2; fail=1; }
step() { echo "== $*"; }
v="$prefix/drive_c/Programme/Varnix"
shortcut="$(find "$prefix/drive_c/users" -maxdepth 2 -iname Desktop -type d | head -n1)/Installations- Überwachung Schritt 2.LNK"

run_probe() {  # test name
  VX_VARNIX='C:\Programme\Varnix\Varnix.exe' \
    wine "$probe" --gtest_filter="MonitorProbe.$1" --gtest_brief=1 >"$work/probe_$1.log" 2>&1 ||
    { cat "$work/probe_$1.log" >&2; bad "probe $1"; }
}
no_workdirs() {  # what for
  local d
  for d in Drive Copy Save Scans; do [ ! -e "$v/$d" ] || bad "$1: Arbeitsverzeichnis $d geblieben"; done
}

# ---- 1. the ways that end without a result ----------------------------------------
step "/I#2 ohne 1. Schritt"
VX_MONITOR_EXPECT='1. Schritt fehlt!|Es liegt kein Ergebnis des 1. Schrittes der Überwachung vor!' \
  run_probe Step2EndsWithAMessage
no_workdirs "/I#2 ohne 1. Schritt"

step "1. Schritt abgebrochen"
run_probe Step1Cancelled
no_workdirs "abgebrochener 1. Schritt"

step "2. Schritt ohne Installation"
export VX_MONITOR_TITLE="Nichts"
run_probe Step1FromTheMainWindow
[ -f "$shortcut" ] || bad "Desktop-Verknüpfung für Schritt 2 fehlt"
VX_MONITOR_EXPECT='Nichts zu tun!|Es liegen keine Prüfungsergebnisse vor!' run_probe Step2EndsWithAMessage
no_workdirs "2. Schritt ohne Installation"
[ ! -e "$shortcut" ] || bad "Desktop-Verknüpfung für Schritt 2 geblieben"

# ---- 2. real installers, monitored and removed --------------------------------------
vx_build_demo_setup "$repo" "$work/VxDemoSetup.exe"
cp "$VX_BUILD/installer/bin/VxOther.exe" "$work/VxMsiTool.exe"
(cd "$work" && wixl -o VxMsi.msi "$repo/tests/installer/vxmsi.wxs") >"$work/wixl.log" 2>&1 ||
  { cat "$work/wixl.log" >&2; exit 1; }

monitored() {  # title, install command...
  local title="$1"
  shift
  step "Überwacht: $title"
  export VX_MONITOR_TITLE="$title"
  vx_tree_snapshot "$work/tree.before"
  vx_reg_snapshot "$work/reg.before"
  run_probe Step1FromTheMainWindow
  "$@" || bad "$title: Installation, exit code $?"
  wineserver -w 2>/dev/null || true
  vx_tree_snapshot "$work/tree.installed"
  [ "$(vx_snapshot_diff "$work/tree.before" "$work/tree.installed" | wc -l)" -gt 0 ] ||
    bad "$title: nichts installiert"
  run_probe Step2FromTheShortcut
  no_workdirs "$title: 2. Schritt"
  [ -f "$v/$title.VXR" ] || bad "$title: gespeichertes Ergebnis $title.VXR fehlt"
  run_probe RemoveTheSavedResult
  vx_tree_snapshot "$work/tree.after"
  vx_reg_snapshot "$work/reg.after"
  vx_snapshot_diff "$work/tree.before" "$work/tree.after" >"$work/tree.$title.diff"
  vx_snapshot_diff "$work/reg.before" "$work/reg.after" >"$work/reg.$title.diff"
  [ ! -s "$work/tree.$title.diff" ] || { bad "$title: Dateibaum nicht wie vorher:"; cat "$work/tree.$title.diff" >&2; }
  [ ! -s "$work/reg.$title.diff" ] || { bad "$title: Registry nicht wie vorher:"; cat "$work/reg.$title.diff" >&2; }
}
monitored "VxDemo-Setup" wine "$work/VxDemoSetup.exe" /S
monitored "VxMsi-Paket" wine msiexec /i "$work/VxMsi.msi" /qn
# The suite's own setup, into a second program directory beside the Varnix
# that watches it: programs, help, Start-menu folder, uninstall entry, its key.
VX_SETUP_NOBUILD=1 VX_SETUP_OUT="$work/Varnix-Setup.exe" "$repo/tools/package" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log" >&2; exit 1; }
monitored "Varnix-Setup" wine "$work/Varnix-Setup.exe" /S '/D=C:\Programme\VarnixZwei'

if [ "$fail" = 0 ]; then echo "installmonitor: OK"; fi
exit "$fail"
