#!/usr/bin/env bash
# Smoke tests of the real zantp in tmux, on a private server with a 100x30 window, each in
# an empty folder of its own:
#   session ZANTP   add two records through the menus and the hot keys, Alt-X, start again:
#                   the first record in last-name order, the bar, the form and its colours
#   second ZANTP    a second zantp on the same folder is refused and changes nothing
#   hangup ZANTP    the terminal closed under an edit: the record saved, the book closed
#   resize ZANTP    a pull-down open while the window is too small comes back whole
#   report ZANTP TOOL  a book of 30 records (imported with zantp-tool) listed on the
#                   screen: the pauses after every fourth record, Esc at the second, the way
#                   back to the form
#   escape ZANTP TOOL [truecolor]   Alt-O in an edit (in 24-bit colour if asked): a shell on the normal screen with the book locked
#                   against zantp-tool, the prompt after it, the screen drawn again exactly,
#                   the prompt's key kept from the form and the next key reaching it
#   dir ZANTP       Disk dir from the Exit menu: the folder listed on the normal screen, then
#                   the form and the pull-down again
#   browse ZANTP TOOL  a book of 300 records (imported with zantp-tool): Alt-N, Alt-P,
#                   Alt-B and Alt-T in the form, Ctrl-PgDn in the menus
#   walk ZANTP TOOL    in an 80x24 window, every command: add, edit, copy, delete, each
#                   navigation command, a search, fast find, totals, the screen report with
#                   every record seen, reindex, pack, the shell escape, Disk dir, exit
#   small-stop ZANTP   Ctrl-Z during the notice stops zantp; fg brings the notice back
#   small ZANTP     started in a 70x20 window: the notice, keys typed then change nothing,
#                   and the program goes on when the window is enlarged to 80x24
#   search ZANTP TOOL  the criteria form from the Query menu, the first match and the next
#                   ones, and "No such record found" after the last
#   mouse ZANTP TOOL   clicks as a terminal reports them, through tmux: a click opens a
#                   pull-down and one chooses an item, the wheel moves to the next record, a
#                   click outside closes the pull-down, a click on a field moves there; with
#                   --no-mouse tmux passes no click on
# Exits 77 (skipped) when tmux is not installed.
set -euo pipefail

mode=$1
zantp=$2
socket="zantp-program-$$"
work=$(mktemp -d /tmp/zantp-program-XXXXXX)
# shellcheck source=../platform/tmux_test_lib.sh
source "$(dirname "$0")/../platform/tmux_test_lib.sh"
book="$work/book"
mkdir "$book"

# Runs zantp (with the arguments given) in the book folder in a new window; its exit status
# goes to $work/status.N. The shell escape starts /bin/sh.
runs=0
size="-x 100 -y 30"
colour=16  # the terminal's sixteen colours, or "truecolor"
shell=/bin/sh  # the shell escape's SHELL
start() {
  runs=$((runs + 1))
  local cmd="cd $book && $zantp $*; echo \$? >$work/status.$runs; sleep 60"
  local environment="TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 SHELL=$shell ZANTP_COLOR=$colour"
  if tmx has-session 2>/dev/null; then
    tmx new-window "env $environment sh -c '$cmd'"
  else
    # shellcheck disable=SC2086
    tmx new-session -d $size "env $environment sh -c '$cmd'"
  fi
}
wait_file() {
  for _ in $(seq 250); do
    [ -s "$1" ] && return 0
    sleep 0.02
  done
  return 1
}
keys() { tmx send-keys "$@"; sleep 0.1; }
type_text() { tmx send-keys -l "$1"; sleep 0.1; }
# The byte at offset $2 of file $1, in decimal.
byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
closed_cleanly() { [ "$(byte "$book/I1ZANTP.INX" 14)" = 1 ]; }

# The notice, then "Data file is empty" in a new folder; waits for the bar.
past_start() {
  wait_text "Press any key to Continue" || fail "no notice"
  keys Enter
  if [ "${1:-}" = empty ]; then
    wait_text "Data file is empty" || fail "no empty-book message"
    keys Enter
  fi
  wait_text "Add and modify data in the database." || fail "no bar"
}

case "$mode" in
session)
  start
  past_start empty
  keys d a
  wait_text "Add a record" || fail "Add did not open the form"
  type_text "Ann"; keys Enter; type_text "Smith"; keys C-End
  wait_text "Add and modify data" || fail "Ctrl-End did not go back to the menus"
  keys d e
  wait_text "Edit a record" || fail "Edit did not open the form"
  keys M-a
  wait_text "Add a record" || fail "Alt-A did not start an Add"
  type_text "Bob"; keys Enter; type_text "Jones"
  keys M-x
  wait_file "$work/status.1" || fail "Alt-X did not end zantp"
  [ "$(cat "$work/status.1")" = 0 ] || fail "exit status $(cat "$work/status.1")"
  closed_cleanly || fail "the book was not closed cleanly"
  [ "$(stat -c %s "$book/ZANTP.DTA")" = 544 ] || fail "ZANTP.DTA holds $(stat -c %s "$book/ZANTP.DTA") bytes, not 2 records"

  start
  past_start
  screen=$(tmx capture-pane -p)
  row() { sed -n "$1p" <<<"$screen"; }
  [[ "$(row 12)" == *"First name: Bob"*"Last name: Jones"* ]] || fail "row 12 is '$(row 12)', not Bob Jones"
  [[ "$(row 1)" == *"Data entry"*"Navigate"*"Query"*"Maintenance"*"Exit"* ]] || fail "no bar on row 1"
  [[ "$(row 8)" == *"╔═══"*"╗"* ]] || fail "no frame on row 8: '$(row 8)'"
  [[ "$(row 14)" == *"Address:"* ]] || fail "no labels"
  # The fields in black on light grey, the labels in light cyan and the frame in white,
  # both on blue.
  tmx capture-pane -p -e | sed -n 12p >"$work/row12"
  sgr() { perl -ne "exit(/$1/ ? 0 : 1)" "$work/row12"; }
  sgr '\e\[(30m\e\[47|30;47)mBob' || fail "the field is not black on grey: $(cat -v "$work/row12")"
  sgr '\e\[96m(\e\[44m)?First name:' || fail "the label is not light cyan: $(cat -v "$work/row12")"
  sgr '\e\[97m\e\[44m║' || fail "the frame is not white on blue: $(cat -v "$work/row12")"
  keys e e
  wait_file "$work/status.2" || fail "the menu's Exit did not end zantp"
  closed_cleanly || fail "the book was not closed cleanly the second time"
  echo "two records added through the menus and the hot keys, and shown again at the next start"
  ;;

second)
  start
  past_start empty
  before=$(md5sum "$book"/*)
  start  # a second window, the same folder
  wait_text "Press any key to Continue" || fail "no notice from the second zantp"
  keys Enter
  wait_text "already open" || fail "the second zantp was not refused"
  keys Enter
  wait_file "$work/status.2" || fail "the second zantp did not end"
  tmx capture-pane -p | grep -qF "zantp: The address book in this folder is already open." ||
    fail "the reason is not left on the terminal"
  [ "$(md5sum "$book"/*)" = "$before" ] || fail "the second zantp changed the files"
  tmx kill-window
  keys e e
  wait_file "$work/status.1" || fail "the first zantp did not end"
  closed_cleanly || fail "the first zantp did not close the book cleanly"
  echo "a second zantp on the same folder is refused"
  ;;

hangup)
  start
  past_start empty
  keys d a
  wait_text "Add a record" || fail "Add did not open the form"
  type_text "Cy"; keys Enter; type_text "Brown"
  tmx kill-window
  for _ in $(seq 250); do
    closed_cleanly 2>/dev/null && break
    sleep 0.02
  done
  closed_cleanly || fail "the book was not closed cleanly after the terminal went away"
  [ "$(stat -c %s "$book/ZANTP.DTA")" = 272 ] || fail "the record being typed was not saved"
  echo "the terminal closed under an edit: the record saved and the book closed"
  ;;

sigpipe)
  start
  past_start empty
  keys d a
  wait_text "Add a record" || fail "Add did not open the form"
  type_text "Cy"; keys Enter; type_text "Brown"
  pid=$(pgrep -P "$(tmx display -p '#{pane_pid}')" -x zantp) || fail "no zantp to send SIGPIPE to"
  kill -PIPE "$pid"
  wait_file "$work/status.1" || fail "zantp did not end on SIGPIPE"
  closed_cleanly || fail "the book was not closed cleanly after SIGPIPE"
  [ "$(stat -c %s "$book/ZANTP.DTA")" = 272 ] || fail "the record being typed was not saved"
  echo "SIGPIPE from outside under an edit: the record saved and the book closed"
  ;;

escapekeys)
  # A "shell" that runs a while, then takes the terminal for a process group of its own and
  # ends without giving it back, as an interactive shell that is killed does.
  cat >"$work/grab.sh" <<'GRAB'
#!/bin/sh
sleep 0.5
exec perl -MPOSIX -e '$SIG{TTOU} = "IGNORE"; setpgid(0, 0); tcsetpgrp(0, getpgrp()) or die "tcsetpgrp: $!"'
GRAB
  chmod +x "$work/grab.sh"
  shell=$work/grab.sh
  start
  past_start empty
  keys e o
  sleep 0.1
  type_text "x"  # typed while the child runs: it answers the prompt after it
  wait_text "Exit to DOS" || fail "the program did not come back after a child that kept the terminal"
  keys d  # the Exit pull-down is open again: Disk dir
  type_text "z"  # right as the listing ends
  wait_text "Exit to DOS" || fail "the pull-down did not come back after Disk dir"
  sleep 0.2
  tmx capture-pane -p | grep -qF "Press any key to continue" && fail "the prompt still waits"
  keys Escape
  wait_text "Exit program?" || fail "Esc did not reach the menus"
  keys y
  wait_file "$work/status.1" || fail "zantp did not end"
  [ "$(cat "$work/status.1")" = 0 ] || fail "exit status $(cat "$work/status.1")"
  echo "the shell escape and Disk dir come back with keys typed during and right after them"
  ;;

resize)
  start
  past_start empty
  keys n
  wait_text "Next record" || fail "the Navigate pull-down did not open"
  tmx resize-window -x 70 -y 20
  wait_text "zantp needs a terminal of at least 80x24; this one is 70x20" || fail "no notice in a 70x20 window"
  # Keys typed meanwhile change nothing: Right would open the next pull-down.
  keys Right
  keys Right
  tmx resize-window -x 100 -y 30
  wait_text "Next record" || fail "the pull-down did not come back"
  sleep 0.2
  tmx capture-pane -p | grep -qF "Next record" || fail "a key typed during the notice moved the menu bar"
  keys Escape
  wait_text "Exit program?" || fail "Esc did not reach the menus"
  keys y
  wait_file "$work/status.1" || fail "zantp did not end"
  echo "a pull-down open while the window was too small comes back"
  ;;

report)
  tool=$3
  for i in $(seq -w 0 29); do echo "F0$i,L0$i,$i Elm Street,Springfield,IL,62701,555-01$i,note"; done >"$work/book.csv"
  "$tool" -C "$book" import "$work/book.csv" >/dev/null || fail "zantp-tool could not import the book"
  start
  past_start
  keys q r
  wait_text "Report Section" || fail "Report did not show its dialog"
  keys Enter Enter Enter Enter
  wait_text "Hit any key when ready . . ." || fail "the dialog did not end on Enter at the last question"
  keys Enter
  wait_text "--MORE--" || fail "no pause"
  screen=$(tmx capture-pane -p)
  grep -q "^Page: \{10\}1 \{25\}Sorted by     : last" <<<"$screen" || fail "no page header: $screen"
  grep -q "^Date: " <<<"$screen" || fail "the header's first line is not on the screen: $screen"
  for n in 0 1 2; do
    grep -q "^ F00$n L00$n\$" <<<"$screen" || fail "record $n is not listed before the first pause"
  done
  grep -q "F003" <<<"$screen" && fail "the fourth record came before the pause, with the header"
  grep -q "^01 Elm Street\$" <<<"$screen" || fail "no address line"
  grep -q "^Springfield, IL 62701\$" <<<"$screen" || fail "no city line"
  keys Enter
  wait_text " F006 L006" || fail "the listing did not go on after the pause"
  wait_text "--MORE--" || fail "no second pause"
  keys Escape
  wait_text "Press any key to go back to main menu." || fail "Esc at the pause did not end the listing"
  tmx capture-pane -p | grep -q "F007" && fail "records were listed after Esc"
  keys Enter
  wait_text "First name: F000" || fail "the form was not drawn again"
  wait_text "Listing of all records in the database." || fail "the Query pull-down did not come back"
  keys Escape
  wait_text "Exit program?" || fail "Esc did not reach the exit question"
  keys y
  wait_file "$work/status.1" || fail "zantp did not end"
  closed_cleanly || fail "the book was not closed cleanly"
  echo "the report listed the book on the screen, paused after the header and three records, then four, and stopped on Esc"
  ;;

escape)
  tool=$3
  colour=${4:-16}
  start
  past_start empty
  keys d a
  wait_text "Add a record" || fail "Add did not open the form"
  type_text "Ann"; keys Enter; type_text "Smith"; keys C-End
  keys d e
  wait_text "Edit a record" || fail "Edit did not open the form"
  tmx capture-pane -p -e >"$work/before"
  if [ "$colour" = truecolor ]; then
    grep -qF "38;2;85;255;255" "$work/before" || fail "the labels are not in light cyan as RGB: $(cat -v "$work/before")"
  fi
  cursor=$(tmx display -p '#{cursor_x},#{cursor_y},#{cursor_flag}')
  keys M-o
  wait_text "Type exit to come back to zantp." || fail "no shell on the normal screen"
  type_text "echo from-the-shell-\$((6*7)); $tool check; echo tool=\$?"; keys Enter
  wait_text "tool=1" || fail "zantp-tool was not refused"
  tmx capture-pane -p | grep -qF "The address book in this folder is already open." || fail "no reason from zantp-tool"
  tmx capture-pane -p | grep -qF "from-the-shell-42" || fail "the shell's output is not shown"
  type_text "exit"; keys Enter
  wait_text "Press any key to continue..." || fail "no prompt after the shell"
  tmx capture-pane -p | grep -qF "tool=1" || fail "the shell's output went before the key"
  type_text "Z"
  wait_text "Edit a record" || fail "the form did not come back"
  sleep 0.2
  tmx capture-pane -p -e >"$work/after"
  cmp -s "$work/before" "$work/after" || fail "the screen is not drawn again as it was: $(diff "$work/before" "$work/after" | cat -v)"
  [ "$(tmx display -p '#{cursor_x},#{cursor_y},#{cursor_flag}')" = "$cursor" ] || fail "the cursor is not back at $cursor"
  type_text "Q"
  wait_text "First name: Qnn" || fail "the key after the return did not reach the form"
  keys M-x
  wait_file "$work/status.1" || fail "Alt-X did not end zantp"
  closed_cleanly || fail "the book was not closed cleanly"
  grep -q "Qnn" "$book/ZANTP.DTA" || fail "the edit was not saved"
  grep -q "Z" "$book/ZANTP.DTA" && fail "the prompt's key reached the form"
  echo "the shell escape and back: the book locked meanwhile, the screen as it was, no key lost"
  ;;

dir)
  start
  past_start empty
  keys d a
  wait_text "Add a record" || fail "Add did not open the form"
  type_text "Ann"; keys C-End
  keys e
  wait_text "Exit this application." || fail "the Exit pull-down did not open"
  keys d
  wait_text "Press any key to continue ... " || fail "no prompt after the listing"
  for name in ZANTP.DTA I1ZANTP.INX I2ZANTP.INX; do
    tmx capture-pane -p | grep -qE "^-.* $name\$" || fail "$name is not listed as ls -l lists it"
  done
  keys Enter
  wait_text "Display disk directory." || fail "the pull-down did not come back with Disk dir highlighted"
  tmx capture-pane -p | grep -qF "Disk dir" || fail "no Exit pull-down"
  tmx capture-pane -p | grep -qF "First name: Ann" || fail "the form was not drawn again"
  keys e
  wait_file "$work/status.1" || fail "Exit to DOS did not end zantp"
  closed_cleanly || fail "the book was not closed cleanly"
  echo "Disk dir lists the folder and the program comes back"
  ;;

browse)
  tool=$3
  for i in $(seq -w 0 299); do echo "F$i,L$i,$i Elm Street,Springfield,IL,62701,555-0$i,note"; done >"$work/book.csv"
  "$tool" -C "$book" import "$work/book.csv" >/dev/null || fail "zantp-tool could not import the book"
  start
  past_start
  wait_text "Last name: L000" || fail "the first record is not shown"
  keys d e
  wait_text "Edit a record" || fail "Edit did not open the form"
  keys M-n
  wait_text "Last name: L001" || fail "Alt-N did not go to the next record"
  keys M-n
  wait_text "Last name: L002" || fail "a second Alt-N did not go on"
  keys M-p
  wait_text "Last name: L001" || fail "Alt-P did not go back"
  keys M-b
  wait_text "Last name: L299" || fail "Alt-B did not go to the bottom record"
  keys M-n
  wait_text "Move beyond bottom record" || fail "Alt-N at the bottom did not say so"
  keys Enter
  keys M-t
  wait_text "Last name: L000" || fail "Alt-T did not go to the top record"
  wait_text "Edit a record" || fail "the form is not in Edit mode after Alt-T"
  keys Escape
  wait_text "Add and modify data" || fail "Esc did not go back to the menus"
  keys C-NPage
  wait_text "Last name: L001" || fail "Ctrl-PgDn in the menus did not go to the next record"
  keys C-NPage
  wait_text "Last name: L002" || fail "a second Ctrl-PgDn did not go on"
  keys e e
  wait_file "$work/status.1" || fail "zantp did not end"
  closed_cleanly || fail "the book was not closed cleanly"
  [ "$(stat -c %s "$book/ZANTP.DTA")" = $((300 * 272)) ] || fail "browsing changed the data file's length"
  echo "a book of 300 records browsed with Alt-N, Alt-P, Alt-B, Alt-T and Ctrl-PgDn"
  ;;

search)
  tool=$3
  for i in $(seq -w 0 199); do echo "F$i,L$i,,,,,,"; done >"$work/book.csv"
  printf 'Jo,SMITH,,,,,,\nAl,SMALL,,,,,,\nJan,SMYTHE,,,,,,\nBo,smith,,,,,,\n' >>"$work/book.csv"
  "$tool" -C "$book" import "$work/book.csv" >/dev/null || fail "zantp-tool could not import the book"
  start
  past_start
  keys q s s
  wait_text "Set search criteria. Press Esc when finished, Alt-C to clear criteria." || fail "no criteria form"
  keys Enter
  type_text "SM"
  keys Escape
  wait_text "Last name: SMALL" || fail "the search did not show the first match"
  keys s n
  wait_text "Last name: SMITH" || fail "Search for next match did not go on"
  keys s n
  wait_text "Last name: SMYTHE" || fail "the third match was not found"
  keys s n
  wait_text "No such record found" || fail "no word after the last match"
  keys Enter
  wait_text "Last name: SMYTHE" || fail "the last match did not stay"
  keys Escape
  wait_text "Exit program?" || fail "Esc did not reach the exit question"
  keys y
  wait_file "$work/status.1" || fail "zantp did not end"
  closed_cleanly || fail "the book was not closed cleanly"
  echo "a criteria search from the menus found the matches in order and said when there were no more"
  ;;

walk)
  tool=$3
  for i in $(seq -w 0 29); do echo "F0$i,L0$i,$i Elm Street,Springfield,IL,62701,555-01$i,note"; done >"$work/book.csv"
  "$tool" -C "$book" import "$work/book.csv" >/dev/null || fail "zantp-tool could not import the book"
  size="-x 80 -y 24"
  start
  past_start
  row() { tmx capture-pane -p | sed -n "$1p"; }
  [[ "$(row 24)" == *"Add and modify data in the database."* ]] || fail "the message line is not on row 24: '$(row 24)'"
  [[ "$(row 23)" == *"╚═"* ]] || fail "the form's frame is not on row 23: '$(row 23)'"
  keys d a
  wait_text "Add a record" || fail "Add did not open the form"
  type_text "Ann"; keys Enter; type_text "AAA"; keys C-End
  wait_text "Add and modify data" || fail "Ctrl-End did not save and go back to the menus"
  keys d e
  wait_text "Edit a record" || fail "Edit did not open the form"
  wait_text "Last name: AAA" || fail "the added record is not the current one"
  keys M-n
  wait_text "Last name: L000" || fail "Alt-N did not go to the next record"
  keys M-t
  wait_text "Last name: AAA" || fail "Alt-T did not go to the top record"
  keys M-b
  wait_text "Last name: L029" || fail "Alt-B did not go to the bottom record"
  keys M-p
  wait_text "Last name: L028" || fail "Alt-P did not go back"
  keys M-t
  wait_text "Last name: AAA" || fail "Alt-T did not go back to the top record"
  keys M-k
  wait_text "Enter no. of records to skip (+ or -):" || fail "Alt-K did not ask"
  keys Enter
  wait_text "Last name: L004" || fail "Skip 5 did not reach L004"
  keys M-i
  wait_text "Current index: last" || fail "Alt-I did not ask"
  keys Enter
  keys M-f
  type_text "L02"; keys Enter
  wait_text "Last name: L020" || fail "fast find did not find L020"
  keys M-e
  type_text "Edited"; keys C-End
  wait_text "First name: Edited" || fail "the edit is not shown"
  keys d y
  wait_text "Last name: L020" || fail "Copy did not start from the current record"
  type_text "Copy"; keys C-End
  wait_text "Add and modify data" || fail "Ctrl-End did not save the copy"
  keys d e
  wait_text "Edit a record" || fail "Edit did not open the form"
  keys M-t
  wait_text "Last name: AAA" || fail "Alt-T did not go to the top record"
  keys M-n
  wait_text "Last name: L000" || fail "Alt-N did not go to L000"
  keys M-d
  wait_text "Delete this record. Are you sure (Y/N)?" || fail "Alt-D did not ask"
  [[ "$(row 24)" == *"Delete this record. Are you sure (Y/N)?"* ]] || fail "the question is not on row 24"
  keys y
  keys Escape
  keys q s s
  wait_text "Set search criteria." || fail "no criteria form"
  keys Enter; type_text "L01"; keys Escape
  wait_text "Last name: L010" || fail "the search did not show the first match"
  keys s n
  wait_text "Last name: L011" || fail "Search for next match did not go on"
  keys Escape Escape
  wait_text "Exit program?" || fail "Esc did not reach the bar"
  keys n
  keys q n
  wait_text "Active records : 31, deleted records : 1" || fail "no totals"
  keys Enter
  keys q r
  wait_text "Report Section" || fail "Report did not show its dialog"
  keys Enter Enter Enter Enter
  wait_text "Hit any key when ready . . ." || fail "the dialog did not end"
  keys Enter
  : >"$work/seen"
  for _ in $(seq 20); do
    sleep 0.2
    tmx capture-pane -p >>"$work/seen"
    grep -qF "Press any key to go back to main menu." "$work/seen" && break
    wait_text "--MORE--" || fail "no pause"
    keys Enter
  done
  grep -qF "Press any key to go back to main menu." "$work/seen" || fail "the listing did not end"
  grep -q "^Date: " "$work/seen" || fail "the page header's first line was never seen"
  for name in AAA L020; do
    grep -q " .* $name\$" "$work/seen" || fail "$name was never seen in the listing"
  done
  for i in $(seq -w 1 29); do
    grep -q "^ .* L0$i\$" "$work/seen" || fail "record $i was never seen in the listing"
  done
  keys Enter
  wait_text "Listing of all records in the database." || fail "the Query pull-down did not come back"
  keys Escape Escape
  wait_text "Exit program?" || fail "Esc did not reach the exit question"
  keys n
  keys m r
  wait_text "Reindex the datafile. Are you sure (Y/N)?" || fail "Reindex did not ask"
  keys y
  wait_text "Last name: AAA" || fail "Reindex did not show the first record"
  keys m p
  wait_text "Pack the datafile. Are you sure (Y/N)?" || fail "Pack did not ask"
  keys y
  sleep 0.5
  [ "$(stat -c %s "$book/ZANTP.DTA")" = $((31 * 272)) ] || fail "Pack did not remove the deleted record: $(stat -c %s "$book/ZANTP.DTA") bytes"
  keys Escape Escape
  wait_text "Exit program?" || fail "Esc did not reach the exit question"
  keys n
  keys e o
  wait_text "Type exit to come back to zantp." || fail "no shell"
  type_text "exit"; keys Enter
  wait_text "Press any key to continue..." || fail "no prompt after the shell"
  keys Enter
  wait_text "Suspend application and go to DOS." || fail "the Exit pull-down did not come back after the shell"
  keys Escape Escape
  wait_text "Exit program?" || fail "Esc did not reach the exit question"
  keys n
  keys e d
  wait_text "Press any key to continue ... " || fail "no prompt after Disk dir"
  keys Enter
  wait_text "Display disk directory." || fail "the pull-down did not come back after Disk dir"
  keys e
  wait_file "$work/status.1" || fail "Exit did not end zantp"
  [ "$(cat "$work/status.1")" = 0 ] || fail "exit status $(cat "$work/status.1")"
  closed_cleanly || fail "the book was not closed cleanly"
  echo "every command walked in an 80x24 window"
  ;;

small)
  size="-x 70 -y 20"
  start
  wait_text "zantp needs a terminal of at least 80x24; this one is 70x20" || fail "no notice at start in 70x20"
  keys Enter Right Right y
  tmx resize-window -x 80 -y 24
  wait_text "Press any key to Continue" || fail "the program did not go on at 80x24"
  sleep 0.3
  tmx capture-pane -p | grep -qF "Press any key to Continue" || fail "a key typed during the notice was acted on"
  past_start empty
  keys e e
  wait_file "$work/status.1" || fail "zantp did not end"
  echo "started at 70x20: the notice, keys typed then ignored, the program at 80x24"
  ;;

small-stop)
  # Ctrl-Z during the notice stops zantp as on any screen; fg brings the notice back.
  tmx new-session -d -x 70 -y 20 "cd $book && env TERM=tmux-256color LANG=C.UTF-8 ZANTP_COLOR=16 PS1='sh\$ ' sh -i"
  wait_text 'sh$' || fail "no shell"
  type_text "$zantp"; keys Enter
  wait_text "zantp needs a terminal of at least 80x24; this one is 70x20" || fail "no notice at start in 70x20"
  keys C-z
  wait_text "Stopped" || fail "Ctrl-Z during the notice did not stop zantp"
  type_text "fg"; keys Enter
  wait_text "zantp needs a terminal of at least 80x24; this one is 70x20" || fail "fg did not bring the notice back"
  tmx resize-window -x 80 -y 24
  past_start empty
  keys e e
  for _ in $(seq 250); do
    closed_cleanly 2>/dev/null && break
    sleep 0.02
  done
  closed_cleanly || fail "zantp did not end and close the book"
  echo "Ctrl-Z during the notice stops zantp, and fg brings it back"
  ;;

mouse)
  # tmux hands a click on to the program in its pane only when the program asked for mouse
  # reports, and in the form it asked for. So the "terminal" here is a second tmux whose
  # pane runs a client of the first: the SGR reports typed into that pane are the bytes a
  # terminal sends for a click, and the client turns them into clicks for zantp. It is an
  # 80x24 terminal, where the message line shows on row 24.
  tool=$3
  for i in $(seq -w 0 2); do echo "F00$i,L00$i,$i Elm Street,Springfield,IL,62701,555-01$i,note"; done >"$work/book.csv"
  "$tool" -C "$book" import "$work/book.csv" >/dev/null || fail "zantp-tool could not import the book"
  outer() { tmux -L "$socket-outer" -f /dev/null "$@"; }
  trap 'outer kill-server >/dev/null 2>&1 || true; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket-outer"; cleanup' EXIT
  # Press and release of the left button at column $1, row $2; the wheel ($1 64 up, 65
  # down) at $2, $3; text typed.
  click() { outer send-keys -l $'\e[<0;'"$1;$2M"$'\e[<0;'"$1;$2m"; sleep 0.2; }
  wheel() { outer send-keys -l $'\e[<'"$1;$2;$3M"; sleep 0.2; }
  typed() { outer send-keys -l "$1"; sleep 0.2; }
  attach() {
    tmx set -g status off >/dev/null
    outer new-session -d -x 80 -y 24 "env TERM=xterm-256color tmux -L $socket -f /dev/null attach"
    outer set -g status off >/dev/null
  }

  start
  attach
  past_start
  click 16 1
  wait_text "Next record" || fail "a click on Navigate did not open its pull-down"
  click 20 3
  wait_text "Last name: L001" || fail "a click on Next record did not go to the next record"
  wait_text "Next record" || fail "the pull-down did not come back after the move"
  wheel 65 60 20
  wait_text "Last name: L002" || fail "the wheel over the form did not go to the next record"
  click 70 20
  wait_text "Move to other records in the database." || fail "a click outside the pull-down left no bar"
  tmx capture-pane -p | grep -q "Next record" && fail "a click outside the pull-down did not close it"
  tmx capture-pane -p | grep -q "Exit program" && fail "a click outside the pull-down asked the exit question"
  click 3 1
  click 5 5
  wait_text "Edit a record" || fail "clicks on Data entry and Edit did not open the form"
  click 16 15
  typed "Paris"
  click 50 12
  typed "X"
  click 30 22
  typed "seen"
  outer send-keys C-End
  wait_text "City: Paris" || fail "a click on the city did not move there"
  wait_text "Last name: L002X" || fail "a click just after the last name did not move there"
  wait_text "seen" || fail "a click on the notes, row 22, did not move there"
  outer send-keys Escape
  wait_text "Exit program?" || fail "Esc did not reach the exit question"
  click 50 24
  tmx capture-pane -p | grep -q "Exit program?" || fail "a click answered the exit question"
  typed y
  wait_file "$work/status.1" || fail "zantp did not end"
  closed_cleanly || fail "the book was not closed cleanly"
  "$tool" -C "$book" find Paris | grep -q "L002X" || fail "the edit was not saved: $("$tool" -C "$book" find L002)"

  start --no-mouse  # a new window, which the client shows
  past_start
  click 16 1
  sleep 0.3
  tmx capture-pane -p | grep -q "Next record" && fail "a click reached zantp --no-mouse"
  typed n
  wait_text "Next record" || fail "the keys did not reach zantp --no-mouse"
  outer send-keys Escape
  wait_text "Exit program?" || fail "Esc did not reach the exit question"
  typed y
  wait_file "$work/status.2" || fail "zantp --no-mouse did not end"
  echo "clicks through tmux open and choose from the menus, the wheel moves, a click goes to a field"
  ;;

*)
  echo "unknown mode $mode" >&2
  exit 2
  ;;
esac
