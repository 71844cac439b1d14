#!/usr/bin/env bash
# Smoke tests of the terminal back end inside tmux, on a private server with a fixed window:
#   keys TERM ZANTP_KEYS      every key tmux can send arrives with its exact KeyCode (Ctrl-Z
#                             excepted, which stops the job); so do a paste, a character
#                             code page 437 lacks and the quit event
#   screen TERM PROBE [rgb]   glyphs, colours, border and cursor as capture-pane shows them
#                             (with rgb: in 24-bit colour, the terminal saying it takes it)
#   restore PROBE             the terminal is put back on normal end, on the quit event and
#                             on signals, a stack overflow included (mouse reports off)
#   gone PROBE ZANTP_KEYS     a pane that is closed ends the program through the quit event
#   suspend PROBE             the terminal is handed back around a command and taken again,
#                             keypad, Alt, paste and mouse modes with it
#   between PROBE             a prompt on the normal screen while handed back, one key read
#                             there without echo, and the next key kept for the program
#   cursor PROBE              a hidden cursor and an underline shape reach the terminal
#   resize ZANTP_KEYS         a too small window shows a notice and drops the keys typed
#   small-start ZANTP_KEYS    too small at start: the notice until enlarged; Ctrl-C ends it
#   unsupported ZANTP_KEYS    no terminal: left alone, reason given
# Exits 77 (skipped) when tmux is not installed.
set -euo pipefail

mode=$1
shift
socket="zantp-test-$$"
work=$(mktemp -d /tmp/zantp-tmux-XXXXXX)
# shellcheck source=tmux_test_lib.sh
source "$(dirname "$0")/tmux_test_lib.sh"
trap 'echo "FAIL: command failed at line $LINENO"' ERR

# Starts a pane running the command line $1 with TERM=$2 in a 100x30 window.
start() {
  tmx new-session -d -x 100 -y 30 "env TERM=$2 LANG=C.UTF-8 LC_ALL=C.UTF-8 sh -c '$1'"
}

# Waits until the file $1 has at least $2 lines (about 5 s at most).
wait_lines() {
  for _ in $(seq 250); do
    [ -f "$1" ] && [ "$(wc -l <"$1")" -ge "$2" ] && return 0
    sleep 0.02
  done
  return 1
}

case "$mode" in
keys)
  term=$1 keys=$2
  log="$work/keys.log"
  start "$keys $log; echo \$? >$work/status; sleep 60" "$term"
  wait_text "Alt-X ends" || fail "zantp-keys did not start"
  # tmux key name, then the KeyCode it must arrive as.
  table=(
    Escape 011B Enter 1C0D Tab 0F09 BTab 0F00 BSpace 0E08
    Up 4800 Down 5000 Left 4B00 Right 4D00 Home 4700 End 4F00
    PPage 4900 NPage 5100 IC 5200 DC 5300
    C-Left 7300 C-Right 7400 C-Home 7700 C-End 7500 C-PPage 8400 C-NPage 7600
    C-Up 8D00 C-Down 9100
    F1 3B00 F2 3C00 F3 3D00 F4 3E00 F5 3F00 F6 4000 F7 4100 F8 4200 F9 4300 F10 4400
    F11 8500 F12 8600
    M-a 1E00 M-b 3000 M-c 2E00 M-d 2000 M-e 1200 M-f 2100 M-i 1700 M-k 2500
    M-n 3100 M-o 1800 M-p 1900 M-t 1400 M-y 1500
    C-n 310E C-p 1910 C-s 1F13 C-t 1414 C-c 2E03 C-q 1011
    . 342E Space 3920 a 1E61 A 1E41 1 0231
    M-x 2D00
  )
  n=0
  for ((i = 0; i < ${#table[@]}; i += 2)); do
    name=${table[i]} want=${table[i + 1]}
    tmx send-keys -- "$name"
    n=$((n + 1))
    wait_lines "$log" "$n" || fail "$name: no key arrived"
    got=$(sed -n "${n}p" "$log" | cut -d' ' -f1)
    [ "$got" = "$want" ] || fail "$name arrived as $got, not $want (TERM=$term)"
  done
  wait_lines "$work/status" 1 || fail "zantp-keys did not end on Alt-X"
  [ "$(cat "$work/status")" = 0 ] || fail "zantp-keys ended with status $(cat "$work/status")"
  echo "all ${n} keys arrived as expected (TERM=$term)"

  # Beyond the PC keyboard: text typed in UTF-8, a paste (tmux brackets it only for a
  # program that asked for bracketed paste), and SIGTERM, which ends zantp-keys cleanly.
  # (The pane's shell writes the exit status to a file: tmux itself does not always reap a
  # pane's process in time to tell it.)
  rm -f "$log"
  stop_server
  socket="zantp-test-$$-events"
  rm -f "$work/status"
  start "$keys $log; echo \$? >$work/status; sleep 60" "$term"
  wait_text "Alt-X ends" || fail "zantp-keys did not start again"
  tmx send-keys -l "é"
  wait_lines "$log" 1 || fail "é: no key arrived"
  [ "$(sed -n 1p "$log")" = "0082 character 'é'" ] || fail "é arrived as $(sed -n 1p "$log")"
  wait_text "0082  character 'é'" || fail "the name of é is not shown as é"
  tmx send-keys -l "Ł"
  wait_lines "$log" 2 || fail "Ł: no key arrived"
  [ "$(sed -n 2p "$log")" = "FD00 unstorable character" ] || fail "Ł arrived as $(sed -n 2p "$log")"
  tmx set-buffer -- "José Müller"
  tmx paste-buffer -p
  wait_lines "$log" 3 || fail "the paste did not arrive"
  [ "$(sed -n 3p "$log")" = "FE00 paste, 11 characters" ] || fail "the paste arrived as $(sed -n 3p "$log")"
  kill -TERM "$(ps -o pid= --ppid "$(tmx display -p '#{pane_pid}')" | tr -d ' ')"
  wait_lines "$work/status" 1 || fail "zantp-keys did not end on SIGTERM"
  [ "$(sed -n 4p "$log")" = "FF00 quit event" ] || fail "SIGTERM arrived as $(sed -n 4p "$log")"
  status=$(cat "$work/status")
  [ "$status" = 0 ] || fail "zantp-keys ended on SIGTERM with status $status"
  echo "text, paste and the quit event arrived as expected (TERM=$term)"
  ;;

screen)
  term=$1 probe=$2 colours=${3:-16}
  # The terminal's sixteen colours, or 24-bit colour where the terminal says it takes it.
  if [ "$colours" = 16 ]; then
    start "ZANTP_COLOR=16 $probe; sleep 60" "$term"
  else
    start "COLORTERM=truecolor $probe; sleep 60" "$term"
    term="$term-truecolor"
  fi
  wait_text "ABC" || fail "the probe did not draw"
  sleep 0.2
  tmx capture-pane -p -e -N >"$work/cells"
  # Replays the captured SGR codes and prints "row col char fg bg flags" (flags: b bold,
  # u underline, r reverse, - none) for the cells asked for.
  cells() {
    perl -CS -Mutf8 -e '
      my ($fg, $bg, %f) = (39, 49); my $row = 0; my %want = map { $_ => 1 } @ARGV;
      while (my $line = <STDIN>) {
        chomp $line; $row++; my $col = 0;
        for my $part (split /(\e\[[0-9;]*m)/, $line) {
          if ($part =~ /^\e\[([0-9;]*)m$/) {
            my @p = split /;/, $1; @p = (0) unless @p;
            while (@p) {
              my $c = shift @p;
              if ($c == 0) { ($fg, $bg) = (39, 49); %f = () }
              elsif ($c == 1) { $f{b} = 1 } elsif ($c == 4) { $f{u} = 1 } elsif ($c == 7) { $f{r} = 1 }
              elsif ($c == 22) { delete $f{b} } elsif ($c == 24) { delete $f{u} } elsif ($c == 27) { delete $f{r} }
              elsif (($c >= 30 && $c <= 37) || ($c >= 90 && $c <= 97) || $c == 39) { $fg = $c }
              elsif (($c >= 40 && $c <= 47) || ($c >= 100 && $c <= 107) || $c == 49) { $bg = $c }
              elsif ($c == 38 || $c == 48) {
                my $v = shift(@p) == 2 ? sprintf("%02X%02X%02X", splice(@p, 0, 3)) : "$c:" . shift(@p);
                if ($c == 38) { $fg = $v } else { $bg = $v } }
            }
          } else {
            for my $ch (split //, $part) {
              $col++;
              my $flags = join("", sort keys %f) || "-";
              print "$row $col $ch $fg $bg $flags\n" if $want{"$row,$col"};
            }
          }
        }
      }' "$@" <"$work/cells"
  }
  expect() {  # row col char fg bg flags
    local got
    got=$(cells "$1,$2")
    [ "$got" = "$*" ] || fail "TERM=$term: cell $1,$2 is '$got', not '$*'"
  }
  case "$term" in
  tmux-256color)  # sixteen colours
    expect 1 1 A 37 40 -
    expect 2 1 ╔ 97 44 -
    expect 2 4 ╗ 97 44 -
    expect 2 8 ┘ 97 44 -
    expect 3 1 ░ 93 41 -
    expect 3 4 █ 93 41 -
    expect 4 1 ☺ 30 47 -
    expect 4 7 ⌂ 30 47 -
    expect 5 1 é 92 40 -
    expect 5 4 ß 92 40 -
    expect 5 7 ■ 92 40 -
    expect 6 1 d 90 40 -
    expect 7 1 b 93 44 -
    expect 8 1 u 34 40 -
    # The 80x25 screen sits at the top left; the rest shows the border colour (red).
    expect 1 81 " " 37 41 -
    cells "26,1" | grep -q ' 41 -$' || fail "row 26 does not show the border colour"
    ;;
  tmux-256color-truecolor)  # the PC's colours as their RGB values
    expect 1 1 A AAAAAA 000000 -
    expect 2 1 ╔ FFFFFF 0000AA -
    expect 3 1 ░ FFFF55 AA0000 -
    expect 4 1 ☺ 000000 AAAAAA -
    expect 5 1 é 55FF55 000000 -
    expect 6 1 d 555555 000000 -
    expect 7 1 b FFFF55 0000AA -
    expect 8 1 u 0000AA 000000 -
    cells "26,1" | grep -q ' AA0000 -$' || fail "row 26 does not show the border colour"
    ;;
  xterm)  # eight colours: bright foregrounds are bold
    expect 1 1 A 37 40 -
    expect 2 1 ╔ 37 44 b
    expect 3 1 ░ 33 41 b
    expect 4 1 ☺ 30 47 -
    expect 5 1 é 32 40 b
    expect 6 1 d 30 40 b
    expect 7 1 b 33 44 b
    expect 8 1 u 34 40 -
    # (The border is there too, but curses clears it with bce, which capture-pane omits.)
    ;;
  vt100)  # no colours: as a monochrome display shows the attributes
    expect 1 1 A 39 49 -
    expect 2 1 ╔ 39 49 b
    expect 4 1 ☺ 39 49 r
    expect 5 1 é 39 49 b
    sed -n 6p "$work/cells" | grep -q dim && fail "dark grey on black is not blank in monochrome"
    expect 7 1 b 39 49 b
    expect 8 1 u 39 49 u
    ;;
  esac
  want_mode=3
  [ "$term" = vt100 ] && want_mode=7
  term=${term%-truecolor}
  [ "$(tmx capture-pane -p | sed -n 9p | tr -d ' ')" = "mode$want_mode" ] || fail "not video mode $want_mode"
  [ "$(tmx display -p '#{cursor_x},#{cursor_y},#{cursor_flag}')" = "9,4,1" ] ||
    fail "cursor at $(tmx display -p '#{cursor_x},#{cursor_y},#{cursor_flag}'), not 9,4 shown"
  echo "glyphs, colours, border and cursor as drawn (TERM=$term)"
  ;;

restore)
  probe=$1
  for how in key TERM HUP INT SEGV ABRT overflow; do
    # A server of its own for each round: a new one on the old socket may meet the old
    # one still shutting down.
    stop_server
    socket="zantp-test-$$-$how"
    rm -f "$work"/{before,after,status,pid}
    args=""
    [ "$how" = overflow ] && args=--overflow
    start "stty -g >$work/before; echo before-the-program; ZANTP_PROBE_PID_FILE=$work/pid $probe $args; echo \$? >$work/status; stty -g >$work/after; sleep 60" tmux-256color
    wait_text "ABC" || fail "the probe did not draw"
    if [ "$how" = key ]; then
      tmx send-keys Enter
      want=0
    elif [ "$how" = overflow ]; then
      tmx send-keys Enter
      want=$((128 + $(kill -l SEGV)))
    elif [ "$how" = TERM ] || [ "$how" = HUP ]; then
      # Told to end, the program ends as it chooses; the terminal comes back on the way.
      kill -s "$how" "$(cat "$work/pid")"
      want=0
    else
      pid=$(cat "$work/pid")
      kill -s "$how" "$pid"
      want=$((128 + $(kill -l "$how")))
    fi
    wait_lines "$work/after" 1 || fail "$how: the probe did not end"
    [ "$(cat "$work/status")" = "$want" ] || fail "$how: status $(cat "$work/status"), not $want"
    cmp -s "$work/before" "$work/after" || fail "$how: terminal modes not put back"
    wait_text "before-the-program" || fail "$how: the screen from before is not back"
    [ "$(tmx display -p '#{cursor_flag}')" = 1 ] || fail "$how: the cursor is left hidden"
    [ "$(tmx display -p '#{mouse_standard_flag}#{mouse_sgr_flag}')" = 00 ] || fail "$how: mouse reports left on"
    echo "$how: terminal put back"
  done
  ;;

gone)
  probe=$1 keys=$2
  # The shell ignores SIGHUP so that it outlives the pane and writes the status. The probe
  # ignores it too, so that only the end of its input can tell it that the terminal went.
  programs=("$probe --ignore-hup" "$keys $work/keys.log")
  drawn=("ABC" "Alt-X ends")
  for i in 0 1; do
    program=${programs[i]}
    stop_server
    socket="zantp-test-$$-gone-$i"
    rm -f "$work/status"
    start "trap \"\" HUP; $program; echo \$? >$work/status" tmux-256color
    wait_text "${drawn[i]}" || fail "$program did not draw"
    tmx kill-pane
    wait_lines "$work/status" 1 || fail "$program did not end when its pane closed"
    [ "$(cat "$work/status")" = 0 ] || fail "$program ended with status $(cat "$work/status")"
  done
  [ "$(tail -n 1 "$work/keys.log")" = "FF00 quit event" ] || fail "zantp-keys saw $(tail -n 1 "$work/keys.log")"
  echo "a closed pane ends the program through the quit event"
  ;;

suspend)
  probe=$1
  # The pane waits for the output to be piped before the probe starts.
  start "stty -g >$work/before; echo before-the-program; while [ ! -f $work/go ]; do sleep 0.02; done; $probe --suspend $work/during; echo \$? >$work/status; stty -g >$work/after; sleep 60" tmux-256color
  tmx pipe-pane -o "cat >>$work/output"
  touch "$work/go"
  keypad() { tmx display -p '#{keypad_cursor_flag}#{keypad_flag}'; }
  # Mouse reports: clicks (1000) and SGR (1006) while the program has the terminal, never
  # drags or motion (1002, 1003), which would take Shift-drag selection from the terminal.
  mouse() { tmx display -p '#{mouse_standard_flag}#{mouse_sgr_flag}#{mouse_button_flag}#{mouse_all_flag}'; }
  # How often the output so far holds the bytes $1 (printf escapes).
  count() { perl -0777 -ne 'BEGIN { $n = 0; $want = shift } $n++ while /\Q$want\E/g; END { print $n }' "$(printf "$1")" "$work/output"; }
  modes() { echo "$(count '\033[?1036s\033[?1036h') $(count '\033[?2004h') $(count '\033[?2004l\033[?1036r')"; }
  wait_text "ABC" || fail "the probe did not draw"
  [ "$(keypad)" = 11 ] || fail "keypad not in transmit mode while the program runs: $(keypad)"
  [ "$(modes)" = "1 1 0" ] || fail "Alt and paste modes not taken: $(modes) (Alt, paste, given back)"
  [ "$(mouse)" = 1100 ] || fail "mouse modes not clicks and SGR reports: $(mouse)"
  tmx send-keys Enter
  wait_text "between-the-screens" || fail "the command did not get the terminal"
  cmp -s "$work/before" "$work/during" || fail "the terminal modes were not put back for the command"
  tmx capture-pane -p | grep -qF before-the-program || fail "the screen from before is not shown to the command"
  [ "$(keypad)" = 00 ] || fail "keypad not back in normal mode for the command: $(keypad)"
  [ "$(modes)" = "1 1 1" ] || fail "Alt and paste modes not given back for the command: $(modes)"
  [ "$(mouse)" = 0000 ] || fail "mouse modes not given back for the command: $(mouse)"
  wait_text "ABC" || fail "the screen was not drawn again after the command"
  [ "$(keypad)" = 11 ] || fail "keypad not in transmit mode again: $(keypad)"
  [ "$(modes)" = "2 2 1" ] || fail "Alt and paste modes not taken again: $(modes)"
  [ "$(mouse)" = 1100 ] || fail "mouse modes not taken again: $(mouse)"
  tmx send-keys Enter
  wait_lines "$work/after" 1 || fail "the probe did not end"
  [ "$(cat "$work/status")" = 0 ] || fail "the probe ended with status $(cat "$work/status")"
  cmp -s "$work/before" "$work/after" || fail "terminal modes not put back at the end"
  [ "$(keypad)" = 00 ] || fail "keypad not back in normal mode at the end: $(keypad)"
  [ "$(modes)" = "2 2 2" ] || fail "Alt and paste modes not given back at the end: $(modes)"
  [ "$(mouse)" = 0000 ] || fail "mouse modes not given back at the end: $(mouse)"
  echo "terminal and its keyboard modes handed back to a command and taken again"
  ;;

between)
  probe=$1
  start "stty -g >$work/before; $probe --key-between $work/keys; echo \$? >$work/status; stty -g >$work/after; sleep 60" tmux-256color
  wait_text "ABC" || fail "the probe did not draw"
  tmx send-keys Enter
  wait_text "Press any key → " || fail "the prompt did not reach the normal screen (code page 437 as UTF-8)"
  tmx capture-pane -p | grep -qF "output of the command" || fail "the line before the prompt is not shown"
  tmx capture-pane -p | grep -qF ABC && fail "the program's screen is still shown"
  # Ctrl-C is a key here, not the end of the program; the key after it must not be lost.
  tmx send-keys C-c y
  wait_lines "$work/status" 1 || fail "the probe did not end"
  [ "$(cat "$work/status")" = 0 ] || fail "the probe ended with status $(cat "$work/status")"
  [ "$(sed -n 1p "$work/keys")" = 2E03 ] || fail "the key on the normal screen arrived as $(sed -n 1p "$work/keys")"
  [ "$(sed -n 2p "$work/keys")" = 1579 ] || fail "the key typed after it arrived as $(sed -n 2p "$work/keys")"
  cmp -s "$work/before" "$work/after" || fail "terminal modes not put back at the end"
  tmx capture-pane -p | grep -q "any key → .*[y^]" && fail "a key was echoed on the normal screen"
  echo "a key read on the normal screen and the next one after the return"
  ;;

cursor)
  probe=$1
  start "$probe --cursor; sleep 60" tmux-256color
  tmx pipe-pane -o "cat >>$work/output"
  wait_text "ABC" || fail "the probe did not draw"
  [ "$(tmx display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is not shown"
  tmx send-keys Enter
  for _ in $(seq 250); do
    [ "$(tmx display -p '#{cursor_flag}')" = 0 ] && break
    sleep 0.02
  done
  [ "$(tmx display -p '#{cursor_flag}')" = 0 ] || fail "the cursor was not hidden"
  sleep 0.2
  grep -qF "$(printf '\033[4 q')" "$work/output" || fail "the cursor did not become an underline"
  echo "cursor shape and visibility follow the screen"
  ;;

resize)
  keys=$1
  log="$work/keys.log"
  start "$keys $log; sleep 60" tmux-256color
  wait_text "Alt-X ends" || fail "zantp-keys did not start"
  tmx resize-window -x 70 -y 20
  wait_text "zantp needs a terminal of at least 80x24; this one is 70x20" || fail "no notice in a 70x20 window"
  tmx capture-pane -p -e | head -n 1 | grep -qF $'\e[37m\e[40mzantp needs' ||
    fail "the notice is not light grey on black: $(tmx capture-pane -p -e | head -n 1 | cat -v)"
  tmx send-keys a Right
  sleep 0.3
  [ ! -s "$log" ] || fail "a key was delivered while the window was too small"
  tmx resize-window -x 80 -y 24
  wait_text "Alt-X ends" || fail "the screen did not come back at 80x24"
  tmx capture-pane -p | grep -qF "needs a terminal" && fail "the notice stayed"
  tmx send-keys b
  wait_lines "$log" 1 || fail "the key typed afterwards was lost"
  [ "$(cut -d' ' -f1 "$log")" = 3062 ] || fail "the keys typed while too small were kept: $(cat "$log")"
  tmx send-keys M-x
  echo "notice while too small, the keys typed meanwhile dropped, the screen back afterwards"
  ;;
small-start)
  keys=$1
  log="$work/keys.log"
  # Too small at start: the notice, then the program once the window is large enough;
  # Ctrl-C during the notice ends it, the terminal put back.
  tmx new-session -d -x 70 -y 20 "env TERM=tmux-256color sh -c 'echo before-the-program; $keys $log; echo status=\$?; sleep 60'"
  wait_text "zantp needs a terminal of at least 80x24; this one is 70x20" || fail "no notice at start in a 70x20 window"
  tmx send-keys x
  tmx resize-window -x 80 -y 24
  wait_text "Alt-X ends" || fail "zantp-keys did not go on when the window was enlarged"
  tmx resize-window -x 70 -y 20
  wait_text "this one is 70x20" || fail "no notice after the second shrink"
  tmx send-keys C-c
  wait_text "status=0" || fail "Ctrl-C during the notice did not end zantp-keys cleanly"
  tmx capture-pane -p | grep -qF before-the-program || fail "the normal screen was not given back"
  grep -q "^1E78" "$log" && fail "the key typed during the notice was delivered"
  [ "$(tail -n 1 "$log")" = "FF00 quit event" ] || fail "Ctrl-C came as $(tail -n 1 "$log")"
  echo "too small at start: the notice, then the program; Ctrl-C during the notice ends it"
  ;;
unsupported)
  keys=$1
  out=$("$keys" </dev/null 2>"$work/err") && fail "zantp-keys ran without a terminal"
  [ -z "$out" ] || fail "output without a terminal: $out"
  grep -qF "Standard input is not a terminal." "$work/err" || fail "reason: $(cat "$work/err")"
  echo "unsupported terminals are left alone, with the reason given"
  ;;

*)
  echo "unknown mode $mode" >&2
  exit 2
  ;;
esac
