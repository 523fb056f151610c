#!/bin/sh
# Real MIDI through JACK: a server on the dummy driver, a test keyboard with ports of its own, and
# Clavimar's side, each its own process. Both sides are tests in the test binary given.
# Usage: jack_midi_test.sh CLAVIMAR_TESTS
# Exit code 0 when both sides pass, 77 (skipped) without jackd, 1 otherwise.
set -u

tests=${1:?usage: jack_midi_test.sh CLAVIMAR_TESTS [CLAVIMAR]}
program=${2:-}
if ! command -v jackd >/dev/null 2>&1; then
  echo "jackd is not installed (Debian: apt-get install jackd2); skipped"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/clavimar-jack.XXXXXX")
# A server of our own, so that a JACK session of the user's is neither used nor disturbed. Its name
# is always the same: JACK keeps a server killed before it could clean up in its small table of
# servers until one of the same name starts, so a new name each run would fill the table.
JACK_DEFAULT_SERVER="clavimar-test"
CLAVIMAR_JACK_TEST=1
CLAVIMAR_JACK_READY="$work/keyboard-ready"
export JACK_DEFAULT_SERVER CLAVIMAR_JACK_TEST CLAVIMAR_JACK_READY
jackd_pid="" keyboard_pid="" clavimar_pid="" stopping_pid="" capture_pid=""

finish() {
  [ -S "$work/tmux.socket" ] && tmux -S "$work/tmux.socket" kill-server 2>/dev/null
  for pid in $clavimar_pid $keyboard_pid $capture_pid $stopping_pid $jackd_pid; do kill "$pid" 2>/dev/null; done
  for pid in $clavimar_pid $keyboard_pid $capture_pid $stopping_pid $jackd_pid; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM

show_logs() {
  for log in "$work"/*.log; do
    echo "---- $(basename "$log")"
    cat "$log"
  done
}

# A side passed when its tests (one unless told) ran and passed: a filter that matches nothing
# also exits 0.
passed() {
  grep -q "^\[  PASSED  \] ${2:-1} test" "$1"
}

# A long period leaves each client time for its cycle on a loaded machine; what the test checks
# does not depend on latency.
jackd --no-realtime -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
if ! jack_wait --wait --timeout 10 >/dev/null 2>&1; then
  echo "the JACK server did not start"
  show_logs
  exit 1
fi

# With no device on the server, the port list says what would bring one; the server's sound card
# has its capture ports, whatever other audio this machine has.
if [ -n "$program" ]; then
  listed=$(SDL_AUDIODRIVER=jack "$program" --list-midi --midi=jack --synth=off 2>&1)
  expected="MIDI system: JACK
input: none (plug in a MIDI keyboard, by USB or through a MIDI interface)
output: none (a keyboard with sounds of its own, or a synthesizer such as FluidSynth)
output: synth (the built-in synth is off: --synth=off)
Audio inputs (--audio-in=NAME):
  system:capture_1
  system:capture_2"
  if [ "$listed" != "$expected" ]; then
    echo "--list-midi on a JACK server without devices printed:"
    echo "$listed"
    exit 1
  fi
  echo "--list-midi without devices: passed"
fi

"$tests" --gtest_filter='JackMidiKeyboard.*' >"$work/keyboard.log" 2>&1 &
keyboard_pid=$!
tries=0
while [ ! -e "$CLAVIMAR_JACK_READY" ] && [ $tries -lt 200 ] && kill -0 "$keyboard_pid" 2>/dev/null; do
  sleep 0.05
  tries=$((tries + 1))
done

"$tests" --gtest_filter='MidiConnectionJack.*' >"$work/clavimar.log" 2>&1 &
clavimar_pid=$!

wait "$keyboard_pid"
keyboard_pid=""
# A keyboard that gave up leaves Clavimar's side waiting for notes.
passed "$work/keyboard.log" || kill "$clavimar_pid" 2>/dev/null
wait "$clavimar_pid"
clavimar_pid=""

if ! passed "$work/keyboard.log" || ! passed "$work/clavimar.log"; then
  show_logs
  exit 1
fi
echo "MIDI through JACK: passed"

# The synth's sound through the server, whatever other audio this machine has.
SDL_AUDIODRIVER=jack "$tests" --gtest_filter='SynthThroughJack.*' >"$work/synth.log" 2>&1
if ! passed "$work/synth.log"; then
  show_logs
  exit 1
fi
echo "the synth through JACK: passed"

# The microphone's port, fed by a tone of the test's own, and by the sound card's capture.
SDL_AUDIODRIVER=jack "$tests" --gtest_filter='CaptureThroughJack.*' >"$work/capture.log" 2>&1
if ! passed "$work/capture.log" 2 || grep -q '^\[  SKIPPED \]' "$work/capture.log"; then
  show_logs
  exit 1
fi
grep "^JACK's capture" "$work/capture.log"

# A second server, without a sound card's capture ports, stopped while the microphone's port is
# on it; its name too is always the same.
stopping_server="clavimar-test-stop"
JACK_DEFAULT_SERVER=$stopping_server jackd --no-realtime -d dummy -C 0 -r 48000 -p 512 >"$work/jackd-stop.log" 2>&1 &
stopping_pid=$!
if ! JACK_DEFAULT_SERVER=$stopping_server jack_wait --wait --timeout 10 >/dev/null 2>&1; then
  echo "the second JACK server did not start"
  show_logs
  exit 1
fi
JACK_DEFAULT_SERVER=$stopping_server SDL_AUDIODRIVER=jack CLAVIMAR_JACK_CAPTURE_READY="$work/capture-ready" \
  "$tests" --gtest_filter='CaptureJackServerStops.*' >"$work/capture-stop.log" 2>&1 &
capture_pid=$!
tries=0
while [ ! -e "$work/capture-ready" ] && [ $tries -lt 200 ] && kill -0 "$capture_pid" 2>/dev/null; do
  sleep 0.05
  tries=$((tries + 1))
done
kill "$stopping_pid" 2>/dev/null
wait "$stopping_pid" 2>/dev/null
stopping_pid=""
wait "$capture_pid"
capture_pid=""
if ! passed "$work/capture-stop.log" || grep -q '^\[  SKIPPED \]' "$work/capture-stop.log"; then
  show_logs
  exit 1
fi
echo "the microphone through JACK: passed"
if [ -z "$program" ] || ! command -v tmux >/dev/null 2>&1; then
  exit 0
fi

pane() { tmux -S "$work/tmux.socket" "$@"; }
mkdir "$work/drive"
pane -f /dev/null new-session -d -s clavimar -x 80 -y 25 \
  "'$program' --host=terminal --midi=jack '--drive-c=$work/drive'; echo \$? >'$work/status'; exec sleep 600"
menu=""
for _ in $(seq 200); do
  text=$(pane capture-pane -p -t clavimar)
  case "$text" in *"Choose the notes to practice"*) menu=yes; break ;; esac
  # A synth that cannot play is told before the start, until a key.
  case "$text" in *"Press a key to start"*) pane send-keys -t clavimar Space ;; esac
  sleep 0.05
done
ports=$(jack_lsp 2>/dev/null)
shown=$(pane capture-pane -p -t clavimar)
pane send-keys -t clavimar Escape
for _ in $(seq 200); do
  [ -s "$work/status" ] && break
  sleep 0.05
done
program_failed() {
  echo "the program in the terminal host: $1"
  echo "--- the pane:"
  echo "$shown"
  exit 1
}
[ -n "$menu" ] || program_failed "the range menu did not come (no interface found?)"
for port in "Clavimar In:Clavimar" "Clavimar Out:Clavimar"; do
  echo "$ports" | grep -qxF "$port" || program_failed "JACK does not list $port"
done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || program_failed "Esc did not end it with exit code 0"
shown=$(pane capture-pane -p -t clavimar)
echo "$shown" | awk '/^Bye/ { bye = 1 } bye && /^clavimar: JACK: ports named Clavimar/ { found = 1 } END { exit !found }' ||
  program_failed "the MIDI start-up line is not below the last screen"
# Its wrapped lines joined.
joined=$(pane capture-pane -p -J -t clavimar)
[ "$(echo "$joined" | grep -c '^clavimar: JACK: ports named Clavimar')" = 1 ] ||
  program_failed "the MIDI start-up line is not there once"
# Where the synth finds no audio device but the server (no sound card here), it plays through it.
if JACK_DEFAULT_SERVER=clavimar-no-server "$program" --list-midi --midi=none | grep -q "cannot play: no audio device"; then
  echo "$joined" | grep -q "^clavimar: JACK: .*the answers play on the built-in synth (soundfont .*, through JACK)" ||
    program_failed "the synth does not play through JACK where there is no audio device"
fi
echo "the program on JACK in the terminal host: passed"
exit 0
