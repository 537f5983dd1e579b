#!/usr/bin/env bash
# Fails when a file of the framework (under the folder given) includes a header of another of our
# libraries: the framework sits below the product (config/, src/) and knows nothing of it. Our
# headers are included with quotes, as "<library>/file.hpp" (the framework's as "platform/…"), or
# by their bare name from their own folder.
set -euo pipefail
if grep -rnE --include='*.hpp' --include='*.cpp' \
     '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$1" |
   grep -vE ':[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/'; then
  echo "the framework includes headers that are not its own" >&2
  exit 1
fi
