#!/bin/sh
# zantp where it cannot run: standard input that is not a terminal, TERM unset, TERM=dumb.
# Each refusal is said on standard error, nothing goes to standard output, the exit status
# is 1, and no file is created in the folder.
set -u
zantp=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$work" || exit 1
"$zantp" </dev/null >out 2>err
status=$?
[ "$status" = 1 ] || fail "no terminal: exit status $status"
[ ! -s out ] || fail "no terminal: standard output got $(cat out)"
grep -qF "Standard input is not a terminal." err || fail "no terminal: $(cat err)"

# TERM unset and TERM=dumb, on a terminal that script(1) gives.
if command -v script >/dev/null; then
  for term in unset dumb; do
    if [ "$term" = unset ]; then run="env -u TERM $zantp"; else run="env TERM=dumb $zantp"; fi
    script -qec "$run 2>err.$term >out.$term; echo \$? >status.$term" /dev/null </dev/null >/dev/null
    [ "$(cat status.$term)" = 1 ] || fail "TERM $term: exit status $(cat status.$term)"
    [ -s err.$term ] || fail "TERM $term: nothing on standard error"
  done
fi
[ ! -e ZANTP.DTA ] || fail "a file was created"
echo "refused with the reason on standard error and exit status 1"
