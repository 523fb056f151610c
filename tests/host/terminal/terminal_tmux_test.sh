#!/bin/sh
# The terminal host in a real terminal: clavimar --host=terminal runs in an 80 x 25 tmux pane,
# gets keys through send-keys, and the pane is read with capture-pane. Checks the range menu's
# texts and its highlight moving with Down, the note a too small terminal shows (at the menu and
# during a question), then that Esc
# ends the program with exit code 0, the alternate screen left and "Bye" alone readable in the pane.
# Then the practice's texts, the built-in synth's sound, questions answered with piano keys, and
# practices ended without their report (Ctrl-C, SIGTERM, the terminal closed) kept in the history;
# a practice answered by a recording through --audio-in; the same without any sound.
#
# Usage: terminal_tmux_test.sh [CLAVIMAR]   (default: $CLAVIMAR, else build/clavimar)
# LISTEN_CORPUS names the recordings' renderer (default: tests/listen_corpus beside CLAVIMAR).
# Exit codes: 0 passed, 1 failed, 77 skipped (no tmux).
set -u

here=$(cd "$(dirname "$0")" && pwd)
clavimar=${1:-${CLAVIMAR:-$here/../../../build/clavimar}}

if ! command -v tmux >/dev/null 2>&1; then
  echo "skipped: tmux is not installed"
  exit 77
fi
if [ ! -x "$clavimar" ]; then
  echo "failed: no program at $clavimar"
  exit 1
fi

work=$(mktemp -d)
drive=$(mktemp -d)
socket="$work/tmux.socket"
session=clavimar
conf="$work/tmux.conf"
printf 'set -g status off\n' >"$conf"
tmux() { command tmux -S "$socket" -f "$conf" "$@"; }
cleanup() {
  tmux kill-server 2>/dev/null
  rm -rf "$work" "$drive"
}
trap cleanup EXIT

fail() {
  echo "failed: $1"
  echo "--- the pane:"
  tmux capture-pane -p -t "$session" 2>/dev/null
  exit 1
}

screen() { tmux capture-pane -p -t "$session"; }
# The pane with its colours, as SGR sequences.
coloured() { tmux capture-pane -p -e -t "$session"; }

# Waits up to 10 s for a condition given as a shell command.
wait_for() {
  tries=0
  while ! eval "$1"; do
    tries=$((tries + 1))
    [ $tries -ge 200 ] && return 1
    sleep 0.05
  done
  return 0
}

started=$(date +%s.%N)
# A shell around the program keeps the pane open afterwards and notes the exit code.
tmux new-session -d -s "$session" -x 80 -y 25 \
  "'$clavimar' --host=terminal --midi=none --synth=off '--drive-c=$drive'; echo \$? >'$work/status'; exec sleep 600" ||
  fail "tmux did not start"
size=$(tmux display-message -p -t "$session" '#{pane_width}x#{pane_height}')
[ "$size" = "80x25" ] || fail "the pane is $size, not 80x25"

# Without a MIDI interface the program says so at start-up and waits for Enter.
answered=""
menu_shown() {
  text=$(screen)
  case "$text" in *"Choose the notes to practice"*) return 0 ;; esac
  case "$text" in
    *"Unable to determine IRQ level."* | *"Unable to open the MIDI interface."*)
      if [ -z "$answered" ]; then
        tmux send-keys -t "$session" Enter
        answered=yes
      fi
      ;;
  esac
  return 1
}
wait_for menu_shown || fail "the range menu did not come"

for text in "Clavimar by Orrin Tamsley" "C. C Position" "M. Middle C Position" \
  "7. Notes on the Treble Clef and above" "O. Options menu" \
  "Choose the notes to practice  <Enter> accepts, <Esc> ends"; do
  screen | grep -qF "$text" || fail "the range menu lacks \"$text\""
done

# The highlighted line is blue on light grey (SGR 34 and 47); Down moves it from C to Middle C.
highlighted() { coloured | grep -F "$1" | grep -qE '[[;]47m'; }
wait_for 'highlighted "C. C Position"' || fail "C Position is not highlighted"
tmux send-keys -t "$session" Down
wait_for 'highlighted "M. Middle C Position"' || fail "Down did not move the highlight"
highlighted "C. C Position" && fail "C Position is still highlighted after Down"

# Too small a terminal shows a note instead; a larger one the screen again, in its middle (10
# columns and 2 rows in at 100 x 30).
tmux resize-window -t "$session" -x 60 -y 20
wait_for 'screen | grep -qxF "Clavimar needs a terminal of at least 80 x 25 characters"' ||
  fail "a 60 x 20 terminal does not show the note"
tmux resize-window -t "$session" -x 100 -y 30
wait_for 'highlighted "M. Middle C Position"' || fail "the range menu did not come back at 100 x 30"
[ "$(screen | sed -n 4p)" = "$(printf '%37s' '')Clavimar by Orrin Tamsley" ] ||
  fail "the screen is not in the middle of a 100 x 30 terminal"

tmux send-keys -t "$session" Escape
wait_for '[ -s "$work/status" ]' || fail "Esc did not end the program"
status=$(cat "$work/status")
[ "$status" = 0 ] || fail "the program ended with exit code $status"
[ "$(tmux display-message -p -t "$session" '#{alternate_on}')" = 0 ] || fail "the alternate screen is still on"
[ "$(screen | grep -v '^ *$')" = "Bye" ] || fail "the main screen shows more or less than \"Bye\""

# --- The question's score lines and the report read as text over the staff's dots --------------
tmux kill-session -t "$session"
rm -f "$work/status"
tmux new-session -d -s "$session" -x 80 -y 25 \
  "'$clavimar' --host=terminal --midi=none --synth=off '--drive-c=$drive'; echo \$? >'$work/status'; exec sleep 600" ||
  fail "tmux did not start again"
answered=""
wait_for menu_shown || fail "the range menu did not come the second time"
shows() { screen | grep -qE "$1"; }
tmux send-keys -t "$session" c
for line in '0 out of 0 \(0 percent\)' '0 in a row correct; longest streak 0' 'Time: 0:00' \
  'Average time per question: 0\.00 seconds'; do
  wait_for "shows '$line'" || fail "the question does not show \"$line\" as text"
done
# The question too gives way to the note in a terminal too small, and comes back after it.
tmux resize-window -t "$session" -x 60 -y 20
wait_for 'screen | grep -qxF "Clavimar needs a terminal of at least 80 x 25 characters"' ||
  fail "a 60 x 20 terminal during the question does not show the note"
tmux resize-window -t "$session" -x 80 -y 25
wait_for "shows 'Time: 0:'" || fail "the question did not come back at 80 x 25"
tmux send-keys -t "$session" q
report_shown() {
  for line in '0 out of 0 \(0 percent\)' '0 in a row correct; longest streak 0' \
    'It took you 0 minutes [0-9]+ seconds to do 0 questions,' 'an average of 0\.00 seconds per question' \
    'Press space to continue'; do
    wait_for "shows '$line'" || fail "the report at $1 does not show \"$line\" as text"
  done
}
report_shown "80 x 25"
tmux resize-window -t "$session" -x 160 -y 50
report_shown "160 x 50"
tmux send-keys -t "$session" Space
wait_for '[ -s "$work/status" ]' || fail "Space after the report did not end the program"

# --- The built-in synth alone: its sound into a WAV file is silent until a wrong answer ---------
if command -v sox >/dev/null 2>&1; then
  tmux kill-session -t "$session"
  rm -f "$work/status"
  launched=$(date +%s.%N)
  tmux new-session -d -s "$session" -x 80 -y 25 \
    "'$clavimar' --host=terminal --midi=none --piano-keys=off '--audio-out=$work/answer.wav' '--drive-c=$drive' 2>'$work/synth.err'; echo \$? >'$work/status'; exec sleep 600" ||
    fail "tmux did not start for the synth"
  answered=""
  wait_for menu_shown || fail "the range menu did not come with the synth"
  [ -z "$answered" ] || fail "with the built-in synth the PC still had no MIDI interface"
  tmux send-keys -t "$session" c
  wait_for "shows 'Time: 0:00'" || fail "no question with the synth"
  sleep 1.5
  # Any key of the computer is a wrong answer.
  answer=$(date +%s.%N)
  tmux send-keys -t "$session" x
  sleep 1
  tmux send-keys -t "$session" q
  wait_for "shows 'Press space to continue'" || fail "no report with the synth"
  tmux send-keys -t "$session" Space
  wait_for '[ -s "$work/status" ]' || fail "the program with the synth did not end"
  grep -qF "the answers play on the built-in synth" "$work/synth.err" ||
    fail "the start-up line does not say the synth plays: $(cat "$work/synth.err")"
  # The file starts when the program does, a moment after the launch: up to half a second before
  # the key the sound is silent, and in the second after it the answer is heard.
  before=$(awk "BEGIN { printf \"%.2f\", $answer - $launched - 0.5 }")
  loudest() { sox "$work/answer.wav" -n trim "$1" "$2" stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }'; }
  quiet=$(loudest 0 "$before")
  heard=$(loudest "$before" 1.5)
  awk "BEGIN { exit !($quiet == 0) }" || fail "the sound is not silent before the answer (loudest $quiet)"
  awk "BEGIN { exit !($heard > 0.01) }" || fail "the answer is not heard in the sound file (loudest $heard)"
  echo "ok: the built-in synth's sound file is silent for ${before} s, then carries the answer (loudest $heard)"
else
  echo "skipped: the built-in synth's sound file (sox is not installed)"
fi

# --- Piano keys: the letter rows answer the questions ------------------------------------------
# The built-in synth into a file gives the PC its interface. In 80 x 40 the picture fills 30 rows
# and leaves the last to the piano keys' status line. The note asked is found by trying: C Position
# asks C3 to G3 and C4 to G4, the white keys Z to B and Q to T; a wrong note is a wrong answer and
# the question waits on, the right one ends it and the score's count of questions goes up.
# A run with the piano keys on in 80 x 40 on drive $2, up to its range menu: its sound, MIDI log
# and standard error in files named $1, and $3 saying what it is for.
start_piano_run() {
  tmux kill-session -t "$session"
  rm -f "$work/status"
  answer_log="$work/$1.midi"
  tmux new-session -d -s "$session" -x 80 -y 40 \
    "'$clavimar' --host=terminal --midi=none --piano-keys=on '--audio-out=$work/$1.wav' '--midi-log=$answer_log' '--drive-c=$2' 2>'$work/$1.err'; echo \$? >'$work/status'; exec sleep 600" ||
    fail "tmux did not start for $3"
  answered=""
  wait_for menu_shown || fail "the range menu did not come for $3"
}
start_piano_run piano "$drive" "the piano keys"
if [ -n "$answered" ]; then
  echo "skipped: the piano keys (the built-in synth cannot play: the PC has no MIDI interface)"
else
  status_is() { [ "$(screen | sed -n 40p)" = "$1" ]; }
  # 80 columns leave out "Esc ends" between the octave and what plays the answers.
  keys_on() { echo "F12: piano keys off · PgUp/PgDn octave, Z is $1 · answers on the built-in synth"; }
  # Tries the white keys one by one until the score counts $1 questions; Q is a note, not the
  # end of the practice.
  logged() { if [ -f "$answer_log" ]; then wc -l <"$answer_log"; else echo 0; fi; }
  answer_by_trying() {
    for key in z x c v b q w e r t; do
      before=$(logged)
      tmux send-keys -t "$session" "$key"
      # Each judged answer sends its sound to the interface: the next key waits for the verdict
      # on this one, however slowly a loaded machine gives it.
      tries=0
      while [ "$(logged)" -le "$before" ] && [ $tries -lt 100 ]; do
        tries=$((tries + 1))
        sleep 0.05
      done
      tries=0
      while [ $tries -lt 10 ]; do
        shows "out of $1 \\(" && return 0
        tries=$((tries + 1))
        sleep 0.05
      done
      shows 'Press space to continue' && fail "the piano key $key ended the practice"
    done
    return 1
  }
  tmux send-keys -t "$session" c
  wait_for "shows 'Time: 0:00'" || fail "no question for the piano keys"
  wait_for "status_is '$(keys_on C3)'" || fail "the status line does not tell the piano keys on"
  answer_by_trying 1 || fail "no piano key from Z to T answered the first question"

  # Three octaves up the rows reach none of the notes asked, three down they answer again.
  tmux send-keys -t "$session" PPage PPage PPage
  wait_for "status_is '$(keys_on C6)'" || fail "PgUp did not move the piano keys up"
  for key in z x c v b q w e r t; do
    tmux send-keys -t "$session" "$key"
    sleep 0.05
  done
  sleep 0.5
  shows 'out of 1 \(' || fail "a piano key three octaves up answered the question"
  tmux send-keys -t "$session" NPage NPage NPage
  wait_for "status_is '$(keys_on C3)'" || fail "PgDn did not move the piano keys down"
  answer_by_trying 2 || fail "no piano key from Z to T answered the second question"

  tmux send-keys -t "$session" F12
  wait_for "status_is 'F12: piano keys on · Esc ends · answers on the built-in synth'" || fail "F12 did not turn the piano keys off"
  tmux send-keys -t "$session" F12
  wait_for "status_is '$(keys_on C3)'" || fail "F12 did not turn the piano keys on again"
  tmux send-keys -t "$session" Escape
  wait_for "shows 'Press space to continue'" || fail "Esc did not end the practice with the piano keys on"
  tmux send-keys -t "$session" Space
  wait_for '[ -s "$work/status" ]' || fail "the program with the piano keys did not end"
  [ "$(cat "$work/status")" = 0 ] || fail "the program with the piano keys ended with exit code $(cat "$work/status")"
  # Nothing but the start-up line, said below the last screen, and the line for the practice kept.
  [ "$(sort -u "$work/piano.err" | wc -l)" -eq 2 ] && grep -q "^clavimar: this practice is kept in the history; " "$work/piano.err" ||
    fail "the piano keys wrote on stderr: $(cat "$work/piano.err")"
  echo "ok: two questions answered with piano keys"

  # --- A practice ended without its report is kept, marked as ended early ----------------------
  # Two questions answered, then Ctrl-C typed, SIGTERM, or the terminal closed (tmux ends the
  # pane's programs with a hang-up): History.csv holds the practice's line with "ended early"
  # after its eight fields, and Questions.csv a line for each answer.
  for ending in Ctrl-C:130 SIGTERM:143 hang-up:; do
    how=${ending%%:*} code=${ending#*:}
    early="$work/early-$how"
    mkdir -p "$early"
    start_piano_run "early-$how" "$early" "the practice ended by $how"
    tmux send-keys -t "$session" c
    wait_for "shows 'Time: 0:00'" || fail "no question for the practice ended by $how"
    answer_by_trying 1 && answer_by_trying 2 || fail "the piano keys did not answer two questions before $how"
    case $how in
      Ctrl-C) tmux send-keys -t "$session" C-c ;;
      SIGTERM) kill -TERM "$(pgrep -P "$(tmux display-message -p -t "$session" '#{pane_pid}')")" ;;
      hang-up) tmux kill-session -t "$session" ;;
    esac
    kept() { grep -q 'ended early' "$early/History.csv" 2>/dev/null; }
    wait_for kept || fail "the practice ended by $how was not kept as ended early"
    if [ -n "$code" ]; then
      wait_for '[ -s "$work/status" ]' || fail "$how did not end the program"
      [ "$(cat "$work/status")" = "$code" ] || fail "$how ended the program with $(cat "$work/status"), not $code"
    fi
    line=$(tail -n +2 "$early/History.csv" | tr -d '\r')
    echo "$line" | grep -qE '^[0-9-]+ [0-9:]+,0,"C Position",2,[0-2],[0-2],[0-9]+,[0-9]+\.[0-9]{2},ended early$' ||
      fail "the practice ended by $how has not one line of 2 questions ended early: $line"
    [ "$(grep -c "^${line%%,*}," "$early/Questions.csv")" = 2 ] ||
      fail "Questions.csv does not hold the 2 answers of the practice ended by $how: $(cat "$early/Questions.csv")"
    echo "ok: $how after two answers keeps them, ended early: $line"
  done
fi

# --- A recording answers the practice: --audio-in=FILE.wav ---------------------------------------
# The recording plays at its own pace from the program's start: after a lead-in long enough to
# start the practice, the ten notes of C position in turn, twice. Whatever note a question asks,
# the first round answers it and the second round the question after it, at least. The row below the picture
# says what was heard last, and the synth plays only the verdicts.
corpus=${LISTEN_CORPUS:-$(dirname "$clavimar")/tests/listen_corpus}
if [ -x "$corpus" ]; then
  notes="" at=3
  for round in 1 2; do
    for note in 48 50 52 53 55 60 62 64 65 67; do
      notes="$notes $note:$at:$(awk "BEGIN { print $at + 0.35 }")"
      at=$(awk "BEGIN { print $at + 0.6 }")
    done
  done
  # shellcheck disable=SC2086
  "$corpus" render "$work/answers.wav" $notes || fail "listen_corpus could not render the recording"
  tmux kill-session -t "$session"
  rm -f "$work/status"
  tmux new-session -d -s "$session" -x 80 -y 40 \
    "'$clavimar' --host=terminal --midi=none --piano-keys=off '--audio-in=$work/answers.wav' '--audio-out=$work/heard.wav' '--drive-c=$drive' 2>'$work/heard.err'; echo \$? >'$work/status'; exec sleep 600" ||
    fail "tmux did not start for the recording"
  answered=""
  wait_for menu_shown || fail "the range menu did not come with a recording to listen to"
  tmux send-keys -t "$session" c
  wait_for "shows 'Time: 0:00'" || fail "no question with a recording to listen to"
  heard_row="listening: G4 · F12: piano keys on · Esc ends · answers on the built-in synth"
  # The recording lasts 17.5 s; 25 s are allowed for a loaded machine.
  tries=0
  until shows 'out of ([2-9]|[1-9][0-9]) \(' && [ "$(screen | sed -n 40p)" = "$heard_row" ]; do
    tries=$((tries + 1))
    [ $tries -ge 500 ] && fail "the recording did not answer two questions or more, its last note G4 shown in the row"
    sleep 0.05
  done
  score=$(screen | grep -oE '[0-9]+ out of [0-9]+')
  tmux send-keys -t "$session" Escape
  wait_for "shows 'Press space to continue'" || fail "Esc did not end the practice answered by the recording"
  tmux send-keys -t "$session" Space
  wait_for '[ -s "$work/status" ]' || fail "the program answered by the recording did not end"
  [ "$(cat "$work/status")" = 0 ] || fail "the program answered by the recording ended with $(cat "$work/status")"
  grep -qF "listening to answers.wav" "$work/heard.err" ||
    fail "the start-up line does not say what listens: $(cat "$work/heard.err")"
  echo "ok: a recording answered questions: $score, the row saying \"listening: G4\""

  # A recording that cannot be read: where no row will say so, one line before the start, and the
  # drill goes on with the other inputs.
  tmux kill-session -t "$session"
  rm -f "$work/status"
  tmux new-session -d -s "$session" -x 80 -y 25 \
    "'$clavimar' --host=terminal --midi=none --synth=off '--audio-in=$work/missing.wav' '--drive-c=$drive' 2>'$work/missing.err'; echo \$? >'$work/status'; exec sleep 600" ||
    fail "tmux did not start for a missing recording"
  wait_for 'tmux capture-pane -p -J -t "$session" | grep -qF "Press a key to start"' ||
    fail "no pause to read why nothing listens"
  tmux capture-pane -p -J -t "$session" | grep -qF "no such recording: $work/missing.wav" ||
    fail "the line before the start does not say the recording is missing"
  tmux send-keys -t "$session" Space
  answered=""
  wait_for menu_shown || fail "the range menu did not come after a missing recording"
  [ -z "$answered" ] || fail "listening to a missing recording left the PC without its interface"
  tmux send-keys -t "$session" Escape
  wait_for '[ -s "$work/status" ]' || fail "the program with a missing recording did not end"
  echo "ok: a missing recording is said before the start, and the program goes on"
else
  echo "skipped: a recording answering the practice (no listen_corpus at $corpus)"
fi

# --- No audio device and no MIDI system: a silent interface, the reason said before the start ----
# SDL_AUDIODRIVER names a driver that is not there, so the synth finds no audio device wherever
# the test runs. 80 x 25 has no row below the picture for the sound's state.
tmux kill-session -t "$session"
rm -f "$work/status"
tmux new-session -d -s "$session" -x 80 -y 25 \
  "SDL_AUDIODRIVER=no-such-driver '$clavimar' --host=terminal --midi=none '--drive-c=$drive' 2>'$work/silent.err'; echo \$? >'$work/status'; exec sleep 600" ||
  fail "tmux did not start without sound"
joined() { tmux capture-pane -p -J -t "$session"; }
wait_for 'joined | grep -qF "Press a key to start"' || fail "no pause to read why nothing sounds"
joined | grep -q "^clavimar: .*nothing plays the answers: the built-in synth cannot play: no audio" ||
  fail "the line before the start does not say why nothing sounds"
sleep 0.5
screen | grep -qF "Choose the notes to practice" && fail "the program started without a key"
tmux send-keys -t "$session" Space
answered=""
wait_for menu_shown || fail "the range menu did not come without sound"
[ -z "$answered" ] || fail "without sound the PC had no MIDI interface"
tmux send-keys -t "$session" c
wait_for "shows 'Time: 0:00'" || fail "no question without sound"
answered=""
for key in z x c v b q w e r t; do
  tmux send-keys -t "$session" "$key"
  tries=0
  while [ $tries -lt 10 ] && [ -z "$answered" ]; do
    shows 'out of 1 \(' && answered=yes
    tries=$((tries + 1))
    sleep 0.05
  done
  [ -n "$answered" ] && break
done
[ -n "$answered" ] || fail "no letter from Z to T answered the question without sound"
tmux send-keys -t "$session" Escape
wait_for "shows 'Press space to continue'" || fail "Esc did not end the practice without sound"
tmux send-keys -t "$session" Space
wait_for '[ -s "$work/status" ]' || fail "the program without sound did not end"
[ "$(grep -c "nothing plays the answers" "$work/silent.err")" = 1 ] ||
  fail "the start-up line is not said once: $(cat "$work/silent.err")"
echo "ok: without sound the letter rows answer, the reason said before the start"

ended=$(date +%s.%N)
echo "passed in $(awk "BEGIN { printf \"%.2f\", $ended - $started }") s"
exit 0
