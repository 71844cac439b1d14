#!/usr/bin/env bash
# Installs the Debian packages that building (scripts/deps.sh build) or building and testing
# (scripts/deps.sh, the default) need, when any is missing. Run as root (or with sudo
# available); does nothing when everything is there.
set -euo pipefail
build=(cmake g++ make libncurses-dev ncurses-term libcli11-dev libcsv-dev zlib1g-dev libicu-dev uuid-dev)
# libclang-rt-dev is the fuzzing runtime of the default clang (clang 14 on Debian 12, 19 on
# Debian 13): both come from the same source package, so their versions always match.
# abook, khard and python3-vobject: the programs that the exported cards are tested against;
# radicale (with python3-bcrypt for its bcrypt passwords) and vdirsyncer: the CardDAV server and
# the syncing program that sync is tested against.
test=(libgtest-dev libsqlite3-dev sqlite3 tmux perl clang libclang-rt-dev groff-base abook khard python3-vobject
      radicale python3-bcrypt vdirsyncer)
case "${1:-all}" in
  build) packages=("${build[@]}") ;;
  all) packages=("${build[@]}" "${test[@]}") ;;
  *) echo "usage: scripts/deps.sh [build|all]" >&2; exit 2 ;;
esac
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
