#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine and builds the program folder.
# Safe to run again: packages already present are not touched, the build is incremental.
# With --program only what the program itself needs is installed and built (no
# tests, no Firebird server for the server-mode test).
set -euo pipefail
PROGRAM_ONLY=""
if [ "${1:-}" = "--program" ]; then PROGRAM_ONLY=1; fi
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZANTREL_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev libqt6test6 libgl-dev qt6-translations-l10n
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-common
  libxml2-dev libarchive-dev libxlsxwriter-dev libshp-dev
  xvfb xauth fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Firebird server is needed only by the test of server mode, which starts
# a private server of its own; the package's own service is kept from
# starting. Where the package cannot be installed that test is skipped.
if [ -z "$PROGRAM_ONLY" ] && ! dpkg-query -W -f='${Status}' firebird3.0-server 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  POLICY=/usr/sbin/policy-rc.d
  OWN_POLICY=""
  if [ ! -e "$POLICY" ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$POLICY" >/dev/null && $SUDO chmod 755 "$POLICY" && OWN_POLICY=1
  fi
  if ! { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
         $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends firebird3.0-server; }; then
    echo "Warning: firebird3.0-server could not be installed; the server-mode test will be skipped." >&2
  fi
  if [ -n "$OWN_POLICY" ]; then $SUDO rm -f "$POLICY"; fi
  # Where a service manager started it anyway, it is stopped: nothing here uses it.
  if command -v systemctl >/dev/null 2>&1 && systemctl is-active --quiet firebird3.0 2>/dev/null; then
    $SUDO systemctl disable --now firebird3.0 >/dev/null 2>&1 || true
  fi
fi

JOBS="$(nproc 2>/dev/null || echo 2)"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ -n "$PROGRAM_ONLY" ]; then
  cmake --build "$BUILD" -j"$JOBS" --target zantrel zantrel-cli zantrel_emptydb zantrel_templates
else
  cmake --build "$BUILD" -j"$JOBS"
fi
echo "Program folder: $BUILD/zantrel"
