#!/usr/bin/env bash
# Installs the Debian packages Mirtal builds and tests with, only those missing.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/install-missing.sh"

install_missing -- cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libicu-dev libcurl4-openssl-dev \
  libgtest-dev libbenchmark-dev xvfb xauth fonts-dejavu-core fonts-liberation \
  desktop-file-utils dpkg-dev qt6-translations-l10n libxtst-dev clang-format
# The Debian package's copyright file is checked with lintian's own checks.
install_missing --no-install-recommends -- lintian
# The screen reader and the accessibility bus for the test that listens to
# what a screen-reader user hears; without recommends, so no speech
# synthesiser or desktop comes along.
install_missing --no-install-recommends -- orca at-spi2-core python3-pyatspi dbus xdotool
# The starter word base is made at build time from Debian's Russian data:
# Tesseract's word list (and its tools to read it) checked by Hunspell; the
# built-in ranks of its words count the Russian fortunes, which the keystroke
# benchmark types too.
install_missing --no-install-recommends -- hunspell hunspell-ru tesseract-ocr tesseract-ocr-rus perl fortunes-ru
