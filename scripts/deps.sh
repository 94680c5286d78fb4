#!/usr/bin/env bash
# Installs the Debian packages Mirtal builds and tests with, only those missing.
set -euo pipefail
pkgs=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libicu-dev libcurl4-openssl-dev
      libgtest-dev libbenchmark-dev xvfb xauth fonts-dejavu-core fonts-liberation
      desktop-file-utils dpkg-dev qt6-translations-l10n libxtst-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
# The screen reader and the accessibility bus for the test that listens to
# what a screen-reader user hears; without recommends, so no speech
# synthesiser or desktop comes along.
a11y=(orca at-spi2-core python3-pyatspi dbus xdotool)
missing=()
for p in "${a11y[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
