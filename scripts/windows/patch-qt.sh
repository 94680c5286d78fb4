#!/usr/bin/env bash
# The one change Qt's Windows platform plugin needs when built without OpenGL:
# its software-GL check reads the dynamic GL loader, which is not built then.
# Idempotent; fails loudly when the source no longer looks as expected.
set -euo pipefail
file=$1/src/plugins/platforms/windows/qwindowswindow.cpp
guarded='#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl) // no loader without OpenGL'
if grep -q 'QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)' "$file"; then
  exit 0
fi
perl -0pi -e 's{(static inline bool isSoftwareGl\(\)\n\{\n)#if QT_CONFIG\(dynamicgl\)}{$1'"$guarded"'}' "$file"
grep -q 'QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)' "$file" || {
  echo "patch-qt.sh: isSoftwareGl() not found as expected in $file" >&2
  exit 1
}
