#!/usr/bin/env bash
# The changes Qt's Windows platform plugin needs when built without OpenGL
# and without Direct2D. Idempotent; fails loudly when the source no longer
# looks as expected.
set -euo pipefail
windows=$1/src/plugins/platforms/windows

# patch FILE MARKER PERL-SUBSTITUTION: applies the substitution unless MARKER
# is in FILE already, then checks that it is.
patch() {
  local file=$windows/$1 marker=$2
  grep -qF "$marker" "$file" || perl -0pi -e "$3" "$file"
  grep -qF "$marker" "$file" || {
    echo "patch-qt.sh: $1 does not look as expected ($marker)" >&2
    exit 1
  }
}

# The software-GL check reads the dynamic GL loader, which is not built
# without OpenGL.
patch qwindowswindow.cpp '#if QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)' \
  's{(static inline bool isSoftwareGl\(\)\n\{\n)#if QT_CONFIG\(dynamicgl\)}{$1#if QT_CONFIG(dynamicgl) && QT_CONFIG(opengl) // no loader without OpenGL}'
# Qt Gui builds its DirectWrite font database only together with Direct2D;
# the plugin must then not ask for it.
patch qwindowsintegration.cpp '#if QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)' \
  's{#if QT_CONFIG\(directwrite3\)\n}{#if QT_CONFIG(directwrite3) && QT_CONFIG(direct2d) // built into Qt Gui only with Direct2D\n}g'
