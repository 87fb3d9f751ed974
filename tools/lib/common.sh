# Shared by the tools/ scripts: package set-up and the project's Wine prefixes.
# Every Wine call of the project goes through a prefix made here, never ~/.wine.

VX_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
VX_BUILD="${VX_BUILD:-$VX_REPO/build}"

VX_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix wine wine64 googletest
             libz-mingw-w64-dev xvfb x11-apps imagemagick unzip zip 7zip python3
             xdotool g++ zlib1g-dev clang libclang-rt-14-dev nsis wine64-tools
             python3-fonttools fonts-dejavu-core fonts-liberation wixl)

vx_sudo() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# Installs the Debian packages that are not there yet.
vx_install_packages() {
  local missing=() p
  for p in "${VX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installiere Pakete: ${missing[*]}" >&2
  vx_sudo apt-get update -qq
  vx_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2
}

# Configures and builds; with arguments only those targets (e.g. Varnix).
vx_configure_and_build() {
  cmake -S "$VX_REPO" -B "$VX_BUILD" -DCMAKE_TOOLCHAIN_FILE="$VX_REPO/cmake/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$VX_BUILD" -j"$(nproc)" ${1:+--target "$@"} -- --no-print-directory
}

# The portable format code and its unit tests built with the host compiler
# under AddressSanitizer and UndefinedBehaviorSanitizer (tests/native), run.
vx_native_tests() {
  local out="$VX_BUILD/native"
  cmake -S "$VX_REPO/tests/native" -B "$out" -DCMAKE_CXX_COMPILER=g++ >/dev/null
  cmake --build "$out" -j"$(nproc)" -- --no-print-directory >/dev/null
  (cd "$out" && ctest --output-on-failure)
}

# Every shortcut saved through the platform's link object makes Wine start
# winemenubuilder, which writes .desktop files outside the prefix and holds the
# new link file open for a moment (a delete right after fails now and then):
# it is switched off in all of our prefixes.
vx_wine_env() {
  export WINEPREFIX="$1"
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
  export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8
  export WINEARCH=win64
}

# vx_prefix PREFIX [headless|display]: makes the prefix once (thread-safe via
# flock): German locale, drive Z: removed, home-folder links replaced by real
# folders, and with "headless" the null graphics driver.
vx_prefix() {
  local prefix="$1" mode="${2:-headless}"
  if [ -f "$prefix/.vx-ready" ]; then
    [ "$mode" = headless ] && vx_sandbox_drive "$prefix"
    return 0
  fi
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    [ -f "$prefix/.vx-ready" ] && exit 0
    vx_wine_env "$prefix"
    rm -rf "$prefix"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    if [ "$mode" = headless ]; then
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    fi
    # Windows 98-era desktops had no Z: drive onto the whole Linux tree.
    rm -f "$prefix/dosdevices/z:"
    if [ "$mode" = headless ]; then
      # The test programs run from the build folder: as drive Y: they get a real
      # Windows path (GetModuleFileName). A network drive, so that scans of the
      # fixed drives never walk the build tree.
      ln -sfn "$VX_BUILD" "$prefix/dosdevices/y:"
      wine reg add 'HKLM\Software\Wine\Drives' /v 'y:' /d network /f >/dev/null 2>&1
    fi
    local d
    for d in "$prefix"/drive_c/users/*/; do
      local l
      for l in "$d"*; do
        if [ -L "$l" ]; then rm -f "$l"; mkdir -p "$l"; fi
      done
    done
    wineserver -w
    touch "$prefix/.vx-ready"
  ) 9>"$prefix.lock"
  [ "$mode" = headless ] && vx_sandbox_drive "$prefix"
  return 0
}

# Drive X: of the test prefix is an empty folder of the build tree that tests
# may fill and lose: proving that no disguised path deletes a whole drive needs a
# drive whose loss costs nothing. A network drive, like Y:, so that scans of the
# fixed drives never walk it.
vx_sandbox_drive() {
  local prefix="$1"
  # A test that failed may have taken the folder itself with the drive's root.
  mkdir -p "$VX_BUILD/sandbox-drive"
  [ -f "$prefix/.vx-sandbox-drive" ] && [ -L "$prefix/dosdevices/x:" ] && return 0
  (
    flock 9
    [ -f "$prefix/.vx-sandbox-drive" ] && [ -L "$prefix/dosdevices/x:" ] && exit 0
    ln -sfn "$VX_BUILD/sandbox-drive" "$prefix/dosdevices/x:"
    vx_wine_env "$prefix"
    wine reg add 'HKLM\Software\Wine\Drives' /v 'x:' /d network /f >/dev/null 2>&1
    touch "$prefix/.vx-sandbox-drive"
  ) 9>"$prefix.drive.lock"
}

# Keeps one persistent wineserver for the prefix, so that each start costs ~0.1 s.
# The prefix's services (winedevice, explorer) are started here with their output
# going nowhere: started by a test instead, they would inherit ctest's pipe and
# keep ctest waiting after the test has ended.
vx_wineserver_up() {
  vx_wine_env "$1"
  wineserver -p >/dev/null 2>&1 </dev/null || true
  wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
}

vx_wineserver_down() {
  WINEPREFIX="$1" wineserver -k >/dev/null 2>&1 || true
}

# Copies the built programs and their data into PREFIX as C:\Programme\Varnix
# (settings, log and backups there are kept between runs).
vx_install_varnix() {
  local dest="$1/drive_c/Programme/Varnix" f
  mkdir -p "$dest"
  for f in Varnix.exe Vavuduv.exe Zelvin.exe EXCLUDES.LST Varnix.htm Aktuell.htm; do
    [ -f "$VX_BUILD/bin/$f" ] && cp -f "$VX_BUILD/bin/$f" "$dest/"
  done
  # Zelvin's options are the user's (its options dialog writes them): installed once.
  if [ -f "$VX_BUILD/bin/Zelvin.INI" ] && [ ! -f "$dest/Zelvin.INI" ]; then
    cp "$VX_BUILD/bin/Zelvin.INI" "$dest/"
  fi
  # The help pages by context number: the folder is replaced whole, so that a
  # page removed from the build does not linger.
  if [ -d "$VX_BUILD/bin/Hilfe" ]; then
    rm -rf "$dest/Hilfe"
    cp -r "$VX_BUILD/bin/Hilfe" "$dest/Hilfe"
  fi
}
