#!/usr/bin/env bash
# Installs the Debian packages Mirtal builds and tests with, only those missing.
set -euo pipefail

# install_missing [apt-get install options] -- package... : installs those of
# the packages that are not installed yet.
install_missing() {
  local options=() missing=() p sudo=
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}"
}

install_missing -- cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libicu-dev libcurl4-openssl-dev \
  libgtest-dev libbenchmark-dev xvfb xauth fonts-dejavu-core fonts-liberation \
  desktop-file-utils dpkg-dev qt6-translations-l10n libxtst-dev clang-format
# The screen reader and the accessibility bus for the test that listens to
# what a screen-reader user hears; without recommends, so no speech
# synthesiser or desktop comes along.
install_missing --no-install-recommends -- orca at-spi2-core python3-pyatspi dbus xdotool
