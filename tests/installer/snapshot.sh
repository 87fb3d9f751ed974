# Shared by the real-installer tests: snapshots of a prefix's drive C: and of
# its registry, and their comparison. Sourced after tools/lib/common.sh, with
# WINEPREFIX set (vx_wine_env).

# The exceptions of every comparison with an earlier state, kept short:
#  - Varnix's own folder (its log, backups, settings, saved results, and the
#    scanner's working directories);
#  - the temporary folders (a setup unpacks its plug-ins there, Wine and
#    msiexec keep their own files there);
#  - in the registry, what Wine keeps there of its own running system
#    (devices, display modes, service state, its per-user settings), which
#    changes whenever a program opens its first window.
VX_SNAPSHOT_SKIP="${VX_SNAPSHOT_SKIP-programme/varnix(/|\$)|windows/temp/|users/[^/]*/appdata/local/temp/|users/[^/]*/temp/}"
VX_REGSNAP_SKIP="${VX_REGSNAP_SKIP-^\[hkey_local_machine\\\\(system|hardware)\\\\|^\[hkey_users\\\\[^\\\\]*\\\\software\\\\wine\\\\}"

# vx_tree_snapshot OUT: one line per directory and file of drive C: ("d path" or
# "f path sha256"), sorted, paths relative to drive_c and lower-cased (Windows
# paths compare without regard to case). Left out: VX_SNAPSHOT_SKIP, a regular
# expression over those paths.
vx_tree_snapshot() {
  local out="$1" c="$WINEPREFIX/drive_c"
  (cd "$c" && { find . -mindepth 1 \( -type d -printf 'd %P\n' \) -o \
     \( -type f -exec sha256sum {} + \) || true; } |
     sed -E 's#^([0-9a-f]{64})  \./(.*)$#f \2 \1#') |
    awk '{ p = $2; for (i = 3; i <= NF - ($1 == "f"); i++) p = p " " $i;
           printf "%s %s%s\n", $1, tolower(p), ($1 == "f" ? " " $NF : "") }' |
    { if [ -n "${VX_SNAPSHOT_SKIP:-}" ]; then grep -Ev "^[df] (${VX_SNAPSHOT_SKIP})"; else cat; fi; } |
    LC_ALL=C sort >"$out"
}

# vx_reg_snapshot OUT: the whole registry as "regedit /E" exports it, made
# comparable: UTF-8, one line per value prefixed by its key ("[key] value"),
# continuation lines joined, sorted (a restored key may list its values in
# another order than before), keys lower-cased. Lines matching
# VX_REGSNAP_SKIP (a regular expression) are left out; with VX_REGSNAP_KEEP
# only the lines that match it are kept.
vx_reg_snapshot() {
  local out="$1" raw="$1.raw"
  wine regedit /E 'C:\vx-regsnap.reg' >/dev/null 2>&1
  iconv -f UTF-16LE -t UTF-8 "$WINEPREFIX/drive_c/vx-regsnap.reg" | tr -d '\r\357\273\277' >"$raw"
  rm -f "$WINEPREFIX/drive_c/vx-regsnap.reg"
  /usr/bin/python3 - "$raw" "${VX_REGSNAP_SKIP:-}" "${VX_REGSNAP_KEEP:-}" >"$out" <<'PY'
import re, sys
raw, skip, keep = sys.argv[1], sys.argv[2], sys.argv[3]
lines, key, pending = [], None, ""
for line in open(raw, encoding="utf-8", errors="replace"):
    line = line.rstrip("\n")
    if pending:
        line, pending = pending + line.strip(), ""
    if line.endswith("\\") and not line.startswith("["):
        pending = line[:-1]
        continue
    if line.startswith("[") and line.endswith("]"):
        key = line.lower()
        lines.append(key)
    elif line and key and not line.startswith("#") and not line.startswith("Windows Registry"):
        lines.append(key + " " + line)
if skip:
    lines = [l for l in lines if not re.search(skip, l)]
if keep:
    lines = [l for l in lines if re.search(keep, l)]
print("\n".join(sorted(lines)))
PY
}

# vx_snapshot_diff A B: what differs, "-" only in A, "+" only in B.
vx_snapshot_diff() { { diff "$1" "$2" || true; } | sed -n 's/^< /- /p; s/^> /+ /p'; }

# vx_fresh_test_prefix PREFIX: a new prefix for one installer test, with
# Varnix (and Zelvin) installed as C:\Programme\Varnix and settings that open
# the applications tab and skip the settings window before a scan.
vx_fresh_test_prefix() {
  local prefix="$1"
  vx_wineserver_down "$prefix"
  rm -rf "$prefix" "$prefix.lock" "$prefix.drive.lock"
  vx_prefix "$prefix" headless
  vx_wineserver_up "$prefix"
  vx_install_varnix "$prefix"
  printf '[Varnix]\r\nShowWelcome=0\r\nNoSettingsDialog=-1\r\nTalk=0\r\nTouchSound=0\r\nAssistent=0\r\n' \
    >"$prefix/drive_c/Programme/Varnix/Varnix.INI"
}

# vx_build_demo_setup REPO OUT: the demo application's NSIS setup (vxdemo.nsi).
vx_build_demo_setup() {
  makensis -V2 -DTARGET=amd64-unicode -DSRC="$VX_BUILD/installer/bin" -DOUT="$2" \
    "$1/tests/installer/vxdemo.nsi" >"$2.log" || { cat "$2.log" >&2; return 1; }
}
