#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
# Run as root (or with sudo available); does nothing when everything is there.
set -euo pipefail
packages=(cmake g++ make libgtest-dev libncurses-dev libsqlite3-dev sqlite3 tmux clang
          libclang-rt-14-dev libcli11-dev libcsv-dev ncurses-term perl)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
