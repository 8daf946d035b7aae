#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
PACKAGES=(cmake g++ qt6-base-dev libsqlite3-dev zlib1g-dev libcurl4-openssl-dev libssl-dev
          libgtest-dev libbenchmark-dev fonts-dejavu-core fonts-liberation2 fonts-crosextra-carlito
          qt6-translations-l10n
          # the desktop's opener, to which the Help buttons, the export and the long reports hand
          # their files
          xdg-utils
          # Qt's AT-SPI bridge, which the program checks questions before; the tests switch Qt's
          # accessibility on as a screen reader does
          qt6-base-private-dev
          # the sweep of every window's accessible objects over AT-SPI: a virtual display, an
          # accessibility bus and a client of it
          xvfb dbus-daemon at-spi2-core python3-pyatspi
          # a window of the program shown on the virtual display, before a screen reader is turned on
          x11-utils
          # the Wayland session's tests: a compositor, Qt's Wayland platform, and weston's own keys
          # typed in the virtual X server it runs in
          weston qt6-wayland xdotool
          # the install and its checks: the Debian package's dependencies, the desktop entry and
          # the metainfo validated, the entry started as a desktop starts it
          dpkg-dev desktop-file-utils appstream libglib2.0-bin)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
