#!/usr/bin/env bash
# Keys with the real zantp in tmux on a private server (100x30), over a book of three
# records imported with zantp-tool:
#   burst ZANTP TOOL     an edit, then in one burst of typing: a change, Ctrl-PgDn, the
#                        next record's change and Ctrl-End: both changes are saved
#   question ZANTP TOOL  the Delete item and a Y in one burst: the Y typed before the
#                        question was on the screen does not answer it, and a key sent the
#                        moment a "press any key" message shows is taken by that message
#   suspend ZANTP TOOL   zantp started from an interactive bash: Ctrl-Z stops it with the
#                        terminal (its mouse modes too) given back, `fg` brings the screen
#                        back as it was, and the keys, the mouse modes, a paste and a save
#                        work as before; so do a SIGTSTP sent to the job and its fg
# Exits 77 (skipped) when tmux is not installed.
set -euo pipefail

mode=$1
zantp=$2
tool=$3
socket="zantp-keys-$$"
work=$(mktemp -d /tmp/zantp-keys-XXXXXX)
# shellcheck source=../platform/tmux_test_lib.sh
source "$(dirname "$0")/../platform/tmux_test_lib.sh"
book="$work/book"
mkdir "$book"

environment="TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8"
start() {
  local cmd="cd $book && $zantp; echo \$? >$work/status; sleep 60"
  if [ "$mode" = suspend ]; then
    # A shell with job control, as a person starts zantp from.
    tmx new-session -d -x 100 -y 30 "env $environment PS1='prompt\$ ' bash --norc --noprofile -i"
    tmx send-keys "(cd $book && $zantp; echo \$? >$work/status)" Enter
  else
    tmx new-session -d -x 100 -y 30 "env $environment sh -c '$cmd'"
  fi
}
wait_end() {
  for _ in $(seq 250); do
    [ -s "$work/status" ] && return 0
    sleep 0.02
  done
  fail "zantp did not end"
}
# Sends keys as tmux sends typing: all the bytes of one call written at once.
burst() { tmx send-keys "$@"; }
book_csv() { "$tool" -C "$book" export --csv | tail -n +2 | cut -d, -f1,2 | tr -d '"'; }

printf 'Ann,Adams,,,,,,\nBob,Brown,,,,,,\nCy,Cole,,,,,,\n' >"$work/book.csv"
"$tool" -C "$book" import "$work/book.csv" >/dev/null || fail "zantp-tool could not import the book"
start
wait_text "Press any key to Continue" || fail "no notice"
burst Enter
wait_text "Add and modify data in the database." || fail "no bar"

case "$mode" in
burst)
  burst d e
  wait_text "Edit a record" || fail "Edit did not open the form"
  burst X C-NPage Q R C-End
  wait_text "First name: QRb" || fail "the keys typed after Ctrl-PgDn were lost"
  burst e e
  wait_end
  [ "$(book_csv)" = "$(printf 'Xnn,Adams\nQRb,Brown\nCy,Cole')" ] || fail "the book holds $(book_csv)"
  echo "a burst of typing through a save into the next record arrived whole"
  ;;

question)
  burst d d y
  wait_text "Delete this record. Are you sure (Y/N)?" || fail "no delete question"
  sleep 0.3
  tmx capture-pane -p | grep -qF "Are you sure (Y/N)?N" || fail "the Y typed ahead answered the question"
  burst n
  wait_text "Delete current record" || fail "N did not bring the pull-down back"
  # At the bottom record Ctrl-PgDn says so; a key sent as soon as that shows dismisses it.
  burst C-NPage
  wait_text "Last name: Brown" || fail "Ctrl-PgDn did not go to the next record"
  burst C-NPage
  wait_text "Last name: Cole" || fail "Ctrl-PgDn did not go to the bottom record"
  burst C-NPage
  wait_text "Move beyond bottom record" || fail "no message at the bottom"
  burst Enter
  for _ in $(seq 100); do
    tmx capture-pane -p | grep -q "Move beyond bottom record" || break
    sleep 0.02
  done
  tmx capture-pane -p | grep -q "Move beyond bottom record" && fail "the key sent at the message was swallowed"
  burst Escape
  wait_text "Exit program?" || fail "Esc did not ask the exit question"
  burst y
  wait_end
  [ "$(book_csv | wc -l)" = 3 ] || fail "a record went: $(book_csv)"
  echo "a Y typed ahead answered nothing, and a key sent at a message was taken by it"
  ;;
suspend)
  burst d e
  wait_text "Edit a record" || fail "Edit did not open the form"
  burst X
  wait_text "First name: Xnn" || fail "the form did not take a key"
  before=$(tmx capture-pane -p)
  # Clicks and SGR mouse reports while zantp has the terminal, none while it is stopped.
  mouse() { tmx display -p '#{mouse_standard_flag}#{mouse_sgr_flag}'; }
  [ "$(mouse)" = 11 ] || fail "no mouse reports asked for before Ctrl-Z: $(mouse)"
  # After a stop (by HOW): the shell has the terminal without our modes, and fg brings the
  # screen back as it was (showing TEXT) with the modes.
  stopped_and_back() {
    wait_text "Stopped" || fail "$1 did not stop zantp"
    tmx capture-pane -p | grep -qF "Names, addresses and telephone numbers" && fail "the program's screen is still shown after $1"
    [ "$(mouse)" = 00 ] || fail "the mouse reports were left on for the shell after $1: $(mouse)"
    burst f g Enter
    wait_text "$2" || fail "fg after $1 did not bring the screen back"
    [ "$(mouse)" = 11 ] || fail "the mouse reports did not come back after $1 and fg: $(mouse)"
    sleep 0.3
    [ "$(tmx capture-pane -p)" = "$before" ] || fail "the screen after $1 and fg is not the one before"
  }
  burst C-z
  stopped_and_back Ctrl-Z "First name: Xnn"
  # The keypad, Alt and bracketed paste are the program's again.
  tmx set-buffer "1 Elm Street"
  burst Tab Tab
  tmx paste-buffer -p
  wait_text "1 Elm Street" || fail "a paste after fg did not reach the field"
  burst M-n
  wait_text "Last name: Brown" || fail "Alt-N after fg did not save and go on"
  # A stop sent from outside, to the job as the shell's job control sends it, gives the
  # same modes back and takes them again at fg.
  before=$(tmx capture-pane -p)
  tty=$(tmx display -p '#{pane_tty}')
  job=$(ps -t "${tty#/dev/}" -o pgid=,comm= | awk '$2 == "zantp" { print $1 }')
  [ -n "$job" ] || fail "no zantp found on $tty"
  kill -TSTP -- "-$job"
  stopped_and_back SIGTSTP "Last name: Brown"
  burst Escape
  wait_text "Add and modify data in the database." || fail "Esc did not leave the form"
  burst e e
  wait_end
  [ "$(book_csv)" = "$(printf 'Xnn,Adams\nBob,Brown\nCy,Cole')" ] || fail "the book holds $(book_csv)"
  echo "Ctrl-Z stopped zantp, and fg brought its screen, its keys and its modes back"
  ;;
esac
