# Shared by the tmux smoke tests (sourced, not run): a private tmux server on the socket
# $socket, a work folder $work removed at the end, and the waits and the failure report
# they all use. The sourcing script sets `socket` and `work` first.

if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: skipping this smoke test"
  exit 77
fi

tmx() { tmux -L "$socket" -f /dev/null "$@"; }
# Stops the server; kill-server leaves the socket file behind.
stop_server() {
  tmx kill-server >/dev/null 2>&1 || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
}
cleanup() {
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "---- pane ----"
  tmx capture-pane -p 2>/dev/null || true
  exit 1
}

# Waits until the pane shows the text $1 (about 5 s at most).
wait_text() {
  for _ in $(seq 250); do
    tmx capture-pane -p -J | grep -qF -- "$1" && return 0
    sleep 0.02
  done
  return 1
}
