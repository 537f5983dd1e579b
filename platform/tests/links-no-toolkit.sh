#!/usr/bin/env bash
# Fails when one of the given executables loads GTK or WebKit: the framework's core and what is
# built on it without a window must link without a toolkit.
set -euo pipefail
status=0
for program in "$@"; do
  libraries=$(ldd "$program")
  if grep -E 'libgtk-3|libwebkit2gtk-4\.1' <<<"$libraries"; then
    echo "$program loads a toolkit" >&2
    status=1
  fi
done
exit $status
