#!/usr/bin/env bash
# A real application, installed by a real setup, removed through Varnix's
# windows and brought back by its undo window, under Wine in a prefix of its
# own (made afresh each run):
#   1. the demo programs (built by CMake) go into an NSIS setup (vxdemo.nsi),
#      which installs them silently; the tree of drive C: and the registry
#      export are the "installed" state;
#   2. Varnix removes the application ("Komplette Anwendung von der Platte
#      löschen", chosen by its Start-menu shortcut, result window, "&Löschen!"):
#      exactly the application's parts are gone, the library another program
#      imports and that program stay;
#   3. the undo window restores the session: tree and registry equal the
#      "installed" state.
# Varnix's own folder (log, backups, settings) is left out of the comparisons.
# Usage: appremoval_test.sh <source dir> <build dir> <installer_probe.exe>
set -euo pipefail
repo="$1"
export VX_BUILD="$2"
probe="$3"
source "$repo/tools/lib/common.sh"
source "$repo/tests/installer/snapshot.sh"
command -v makensis >/dev/null || { echo "FEHLER: makensis fehlt (Paket nsis)" >&2; exit 1; }

prefix="$VX_BUILD/appremovalprefix"
work="$VX_BUILD/appremoval_test"
rm -rf "$work"
mkdir -p "$work"
vx_fresh_test_prefix "$prefix"
trap 'vx_wineserver_down "$prefix"' EXIT

fail=0
bad() { echo "FEHLER: $*" >&2; fail=1; }
step() { echo "== $*"; }

# ---- 1. build the setup, install Varnix and the demo ----------------------------------
step "Setup bauen, installieren"
vx_build_demo_setup "$repo" "$work/VxDemoSetup.exe"
wine "$work/VxDemoSetup.exe" /S || bad "Setup: exit code $?"
wineserver -w 2>/dev/null || true

c="$prefix/drive_c"
find_one() { find "$c/$1" -ipath "*$2" 2>/dev/null | head -n1; }
demo_dir="$(find_one "Program Files" /VxDemo/VxDemo.exe | xargs -r -d '\n' dirname)"
[ -n "$demo_dir" ] || { bad "VxDemo nicht installiert"; exit 1; }
menu_dir="$(find_one users "/VxDemo/VxDemo.lnk" | xargs -r -d '\n' dirname)"
desktop_link="$(find_one users "/Desktop/VxDemo.lnk")"
sysdir="$c/windows/system32"
# Everything of the application, and what must stay.
own=("$demo_dir/VxDemo.exe" "$demo_dir/VxPriv.dll" "$demo_dir/VxDemo.ini" "$demo_dir/Uninstall.exe"
     "$sysdir/VxDemoSys.dll" "$menu_dir/VxDemo.lnk" "$menu_dir/VxDemo entfernen.lnk"
     "$desktop_link" "$c/windows/VxDemo.ini")
kept=("$sysdir/VxShared.dll" "$c/Program Files/VxOther/VxOther.exe")
for f in "${own[@]}" "${kept[@]}"; do [ -f "$f" ] || bad "nach der Installation fehlt $f"; done
grep -qi '^\[VxDemo\]' "$c/windows/win.ini" || bad "WIN.INI-Abschnitt [VxDemo] fehlt"
keys=('HKLM\Software\VxDemo' 'HKCU\Software\VxDemo' 'HKCR\.vxd1' 'HKCR\VxDemo.Dokument'
      'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VxDemo')
for k in "${keys[@]}"; do wine reg query "$k" >/dev/null 2>&1 || bad "nach der Installation fehlt $k"; done
[ "$fail" = 0 ] || exit 1
vx_tree_snapshot "$work/tree.installed"
vx_reg_snapshot "$work/reg.installed"

run_probe() {  # test name
  VX_VARNIX='C:\Programme\Varnix\Varnix.exe' \
    wine "$probe" --gtest_filter="RemovalProbe.$1" --gtest_brief=1 >"$work/probe_$1.log" 2>&1 ||
    { cat "$work/probe_$1.log" >&2; bad "probe $1"; }
}

# ---- 2. removal through Varnix --------------------------------------------------------
step "Entfernen mit Varnix"
run_probe RemoveTheApplication
for f in "${own[@]}"; do [ ! -e "$f" ] || bad "geblieben: ${f#$c/}"; done
for f in "${kept[@]}"; do [ -f "$f" ] || bad "mit entfernt: ${f#$c/}"; done
[ ! -e "$demo_dir" ] || bad "Programmverzeichnis geblieben"
[ ! -e "$menu_dir" ] || bad "Startmenü-Ordner geblieben: ${menu_dir#$c/}"
if grep -qi '^\[VxDemo\]' "$c/windows/win.ini"; then bad "WIN.INI-Abschnitt [VxDemo] geblieben"; fi
# The registry: every value that names the program directory, the file-type
# association (.vxd1 -> VxDemo.Dokument), and the keys that were left empty.
# (regedit /E lists HKLM, which holds HKCR, and HKEY_USERS, which holds HKCU.)
vx_reg_snapshot "$work/reg.removed"
if grep -qi 'program files\\\\vxdemo' "$work/reg.removed"; then
  bad "Registry nennt noch das Programmverzeichnis:"; grep -i 'program files\\\\vxdemo' "$work/reg.removed" >&2
fi
if grep -qi '^\[hkey_local_machine\\software\\classes\\\.vxd1\]' "$work/reg.removed"; then
  bad "Dateityp .vxd1 geblieben"
fi
vx_snapshot_diff "$work/reg.installed" "$work/reg.removed" >"$work/reg.changes"
unexpected="$(grep -vi '^- .*vxd' "$work/reg.changes" || true)"
[ -z "$unexpected" ] || bad "Registry beim Entfernen anders verändert: $unexpected"
vx_tree_snapshot "$work/tree.removed"
# Nothing but the application's parts went, nothing came, and only WIN.INI
# (its section taken out) changed.
vx_snapshot_diff "$work/tree.installed" "$work/tree.removed" | sed -E 's/ [0-9a-f]{64}$//' |
  grep -v '^[-+] f windows/win.ini$' >"$work/tree.changes" || true
unexpected="$(grep -v '^- ' "$work/tree.changes" || true)"
[ -z "$unexpected" ] || bad "beim Entfernen neu oder verändert: $unexpected"
gone="$(sed -n 's/^- [df] //p' "$work/tree.changes" | sort)"
expected="$(
  for f in "${own[@]}" "$demo_dir" "$menu_dir"; do
    p="${f#$c/}"; echo "${p,,}"
  done | sort)"
[ "$gone" = "$expected" ] || { bad "entfernt wurde nicht genau die Anwendung:"; diff <(echo "$expected") <(echo "$gone") >&2 || true; }

# ---- 3. undo ----------------------------------------------------------------------------
step "Rückgängig machen"
run_probe UndoTheSession
vx_tree_snapshot "$work/tree.restored"
vx_reg_snapshot "$work/reg.restored"
vx_snapshot_diff "$work/tree.installed" "$work/tree.restored" >"$work/tree.undo.diff"
[ ! -s "$work/tree.undo.diff" ] || { bad "Dateibaum nach dem Rückgängigmachen:"; cat "$work/tree.undo.diff" >&2; }
vx_snapshot_diff "$work/reg.installed" "$work/reg.restored" >"$work/reg.undo.diff"
[ ! -s "$work/reg.undo.diff" ] || { bad "Registry nach dem Rückgängigmachen:"; cat "$work/reg.undo.diff" >&2; }

if [ "$fail" = 0 ]; then echo "appremoval: OK"; fi
exit "$fail"
