#!/usr/bin/env bash
# Renders each manual page as man(1) does and fails on any warning of groff, on a line
# wider than an 80-column terminal, and on a page whose title line names another version.
#   check_pages.sh VERSION PAGE...
set -euo pipefail
version=$1
shift
if ! command -v groff >/dev/null 2>&1; then
  echo "FAIL: groff is not installed (scripts/deps.sh installs groff-base)"
  exit 1
fi
status=0
for page in "$@"; do
  name=$(basename "$page")
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAIL: $name: $warnings"
    status=1
  fi
  # man-db sets the line length two columns short of the terminal's width.
  width=$(groff -man -Tutf8 -P-cbou -rLL=78n "$page" 2>/dev/null | LC_ALL=C.UTF-8 wc -L)
  if [ "$width" -gt 80 ]; then
    echo "FAIL: $name: a line $width columns wide does not fit an 80-column terminal"
    status=1
  fi
  if ! grep -q "^\.TH .* \"zantp $version\" " "$page"; then
    echo "FAIL: $name: its .TH line does not name zantp $version"
    status=1
  fi
  [ $status -eq 0 ] && echo "$name: no warnings, at most $width columns"
done
exit $status
