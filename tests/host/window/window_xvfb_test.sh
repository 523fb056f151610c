#!/usr/bin/env bash
# The window host on a virtual X server, driven with real key and mouse events through the
# range menu to a question, with no sound at all too. The window opens 4:3 and fits the screen, on screens of two sizes.
# Each screen the window shows must be, once the window's scaling is sampled back, the script
# host's dump-png of the same screen, every pixel row and column kept; the bars around it black;
# every staff line equally thick at two window sizes; a window shrunk to 1x1 and grown again goes
# on; shrunk below 640x480 it comes back to that size, the strip hidden until a whole 640x480
# picture fits above it. Closing the window (as a window manager asks, with python3's help),
# Ctrl-C, SIGTERM and SIGHUP must end the program with their exit codes, and after two right
# answers keep the practice in the history, marked as ended early. A recording through
# --audio-in answers a practice, the row under the keys saying what it heard.
#
#   tests/host/window/window_xvfb_test.sh [CLAVIMAR]    (default: build/clavimar of this tree)
#
# Exit 0 on success, 1 on a failure, 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
# KEEP=1 keeps the screenshots and dumps in the work folder and says where it is.
# LISTEN_CORPUS names the recordings' renderer (default: tests/listen_corpus beside CLAVIMAR).
set -u

here=$(cd "$(dirname "$0")" && pwd)
clavimar=${1:-${CLAVIMAR:-$here/../../../build/clavimar}}
for tool in Xvfb xdotool import convert compare python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (Debian: apt-get install xvfb xdotool imagemagick python3)"
    exit 77
  fi
done
[ -x "$clavimar" ] || { echo "FAIL: no program at $clavimar"; exit 1; }

started=$(date +%s%N)
work=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  if [ "${KEEP:-0}" = 1 ]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$work/window.err" ] && sed 's/^/  window: /' "$work/window.err"
  exit 1
}

# Waits up to 5 s for the program to end, and checks its exit code.
ends_with() {
  local how=$1 expected=$2
  for _ in $(seq 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && fail "$how did not end the program"
  wait "$app_pid"
  code=$?
  app_pid=""
  [ "$code" = "$expected" ] || fail "$how ended the program with $code, not $expected"
  echo "ok: $how ended the program with $code"
}

# With job control the program gets SIGINT as a terminal would deliver it, not ignored as a
# background command of a script.
set -m

# A virtual screen of this size. Xvfb picks a free display itself and writes its number to
# descriptor 3.
start_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x$2x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -1 "$work/display")"
  screen_width=$1 screen_height=$2
}

# The window's events take a moment to reach the program, and the frame up to 1/60 s more.
settle() { sleep 0.3; }
key() {
  xdotool key "$1"
  settle
}
# One motion event a poll: the program counts polls that see motion.
mouse_steps() {
  for _ in 1 2 3 4; do
    xdotool mousemove_relative -- 0 "$1"
    sleep 0.1
  done
  settle
}

start_window() {
  local extra=("$@")
  mkdir -p "${drive:-$work/drive}"
  # The X and D-Bus libraries under SDL keep allocations to the end, which a sanitizer build's
  # leak check would count as the program's.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$clavimar" --host=window --midi=none --synth=off --keyboard-strip=off --drive-c="${drive:-$work/drive}" "${extra[@]}" \
    2>"$work/window.err" &
  app_pid=$!
  wid=$(timeout 10 xdotool search --sync --name '^Clavimar' | head -1)
  [ -n "$wid" ] || fail "no window appeared"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  window_width=$WIDTH window_height=$HEIGHT
}

# The window opens 4:3, inside the screen, and at least 60% of its height.
opens_fitting() {
  [ $((window_width <= screen_width && window_height <= screen_height)) = 1 ] ||
    fail "the window opened at ${window_width}x$window_height, larger than the ${screen_width}x$screen_height screen"
  [ $((window_height * 10 >= screen_height * 6)) = 1 ] ||
    fail "the window opened at ${window_width}x$window_height, less than 60% of the screen's height"
  local off=$((window_width * 3 - window_height * 4))
  [ "${off#-}" -le 4 ] || fail "the window opened at ${window_width}x$window_height, not 4:3"
  echo "ok: on a ${screen_width}x$screen_height screen the window opens 4:3 at ${window_width}x$window_height"
}

resize() {
  xdotool windowsize --sync "$wid" "$1" "$2" 2>/dev/null || xdotool windowsize "$wid" "$1" "$2"
  settle
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended when the window became $1x$2"
  window_width=$1 window_height=$2
}

# Runs the script host with these script lines.
run_script() {
  printf '%s\n' "$@" >"$work/run.script"
  "$clavimar" --script="$work/run.script" "--mpu=${script_mpu:-none}" 2>"$work/script.err" ||
    fail "the script host failed: $(cat "$work/script.err")"
}

# Where the window draws the screen's picture: the largest 4:3 picture, centred. Sets place_w,
# place_h, place_x, place_y.
placement() {
  local w=$window_width h=${picture_height:-$window_height}
  if [ $((w * 3)) -ge $((h * 4)) ]; then
    place_h=$h place_w=$(((2 * h * 4 + 3) / 6))
  else
    place_w=$w place_h=$(((2 * w * 3 + 4) / 8))
  fi
  place_x=$(((w - place_w) / 2)) place_y=$(((h - place_h) / 2))
}

# Takes a screenshot of the window and samples the picture in it back to the PC's screen size,
# each PC pixel read at its middle.
shoot() {
  local name=$1 pw=$2 ph=$3
  import -window "$wid" "$work/$name-window.png" || fail "no screenshot of the window"
  local size
  size=$(identify -format '%wx%h' "$work/$name-window.png")
  [ "$size" = "${window_width}x${window_height}" ] || fail "the window is $size, not ${window_width}x${window_height}"
  placement
  convert "$work/$name-window.png" -crop "${place_w}x${place_h}+${place_x}+${place_y}" +repage \
    -sample "${pw}x${ph}!" "$work/$name-sampled.png"
  # Everything outside the picture, above the strip of keys when there is one, is black.
  convert "$work/$name-window.png" -crop "${window_width}x${picture_height:-$window_height}+0+0" +repage -fill black -draw \
    "rectangle $place_x,$place_y $((place_x + place_w - 1)),$((place_y + place_h - 1))" \
    "$work/$name-bars.png"
  [ "$(convert "$work/$name-bars.png" -format '%[fx:maxima]' info:)" = 0 ] ||
    fail "$name: the window is not black around the picture"
}

# Pixels that differ by more than the blend of a scaled edge: a window pixel in the middle of a PC
# pixel takes most of its colour from it, even where the PC pixel is under two window pixels wide.
# A row or column lost to scaling differs entirely.
differing_pixels() { compare -metric AE -fuzz 45% "$1" "$2" null: 2>&1; }

# The staff lines of the question screen's picture, down one column of the window at the PC's
# column 250 (past the clefs and the note), as the sum of their whiteness in window pixels: each
# must be as heavy as the scale makes one PC pixel row, give or take a tenth of a pixel.
staff_lines_even() {
  local name=$1 pw=$2 ph=$3
  local column=$((place_x + (2 * 250 + 1) * place_w / (2 * pw)))
  convert "$work/$name-window.png" -crop "1x${place_h}+${column}+${place_y}" +repage -colorspace gray -depth 8 \
    txt:- | awk -v want="$(awk -v h="$place_h" -v ph="$ph" 'BEGIN { print h / ph }')" -v name="$name" '
    /^#/ { next }
    { split($2, value, /[(),]/); level = value[2] / 255 }
    level > 0 { weight += level; next }
    weight > 0 { lines[++count] = weight; weight = 0 }
    END {
      if (weight > 0) lines[++count] = weight
      if (count != 10) { printf "%s: %d staff lines down the column, not 10\n", name, count; exit 1 }
      for (i = 1; i <= count; ++i)
        if (lines[i] < want - 0.1 || lines[i] > want + 0.1) {
          printf "%s: staff line %d is %.2f window pixels heavy, not %.2f\n", name, i, lines[i], want
          exit 1
        }
      printf "ok: %s: all 10 staff lines %.2f window pixels heavy, within a tenth of %.2f\n", name, lines[1], want
    }' || fail "the staff lines are not equally thick (KEEP=1 to look)"
}

same_as_dump() {
  local name=$1 dump=$2
  local differ
  differ=$(differing_pixels "$work/$name-sampled.png" "$dump")
  [ "$differ" = 0 ] || fail "$name: $differ pixels differ from the script host's dump (KEEP=1 to look)"
  echo "ok: $name matches the script host's dump-png"
}

# --- The first window on two screens -----------------------------------------------------
start_xvfb 1920 1080
start_window
opens_fitting
kill "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""

# --- The range menu and a question, by keys and the mouse -------------------------------------
start_xvfb 1280 1024
start_window
opens_fitting
first_width=$window_width first_height=$window_height
if command -v xprop >/dev/null 2>&1; then
  xprop -id "$wid" _NET_WM_ICON | grep -q "Icon (64 x 64)" || fail "the window has no icon"
  echo "ok: the window has its icon"
fi
xdotool mousemove --window "$wid" 100 100
settle

key Return  # the notice that there is no MIDI interface
key Down
mouse_steps 8
menu_lines=('key Enter' 'key Down' 'mouse move 4 x4')
run_script "${menu_lines[@]}" "dump-png $work/menu-dump.png" 'key Esc'
shoot menu 720 400
same_as_dump menu "$work/menu-dump.png"

resize 1 1
resize 1160 760
shoot menu-small 720 400
same_as_dump menu-small "$work/menu-dump.png"

mouse_steps -8
xdotool click 1
settle
shoot question 640 350

# The note asked comes from the time the program started, which the window cannot share with
# the script host: the window's question must be one of the screens the script host draws for
# the starting times tried here.
question_lines=("${menu_lines[@]}" 'mouse move -4 x4' 'mouse click left')
matched=""
for second in 00 01 02; do
  for hundredth in $(seq -w 0 99); do
    run_script "clock 12:00:$second.$hundredth" "${question_lines[@]}" "dump-png $work/question-dump.png" \
      'key Esc' 'key Space'
    if [ "$(differing_pixels "$work/question-sampled.png" "$work/question-dump.png")" = 0 ]; then
      matched="12:00:$second.$hundredth"
      break 2
    fi
  done
done
[ -n "$matched" ] || fail "question: the window matches none of the script host's question screens (KEEP=1 to look)"
echo "ok: question matches the script host's dump-png (its program started at $matched)"
staff_lines_even question 640 350

resize "$first_width" "$first_height"
shoot question-large 640 350
same_as_dump question-large "$work/question-dump.png"
staff_lines_even question-large 640 350

key Escape  # the final report
key space
ends_with "Esc at the question, then Space at the report," 0

# --- The options form's cursor blinks, and a blink changes the cursor's cell alone ------------
start_window
settle
key Return
key o
run_script 'key Enter' 'key "o"' "dump-png $work/options-dump.png" 'key Esc' 'key Esc'
with_cursor=0 without_cursor=0
# Up to 40 screenshots, until both phases were seen: a loaded machine takes them slowly.
for shot in $(seq 40); do
  [ "$with_cursor" -gt 0 ] && [ "$without_cursor" -gt 0 ] && [ "$shot" -gt 12 ] && break
  shoot "options-$shot" 720 400
  differ=$(differing_pixels "$work/options-$shot-sampled.png" "$work/options-dump.png")
  if [ "$differ" = 0 ]; then
    without_cursor=$((without_cursor + 1))
  else
    # The cursor's scan lines within its 9 x 16 cell, and nothing else.
    compare -fuzz 45% "$work/options-$shot-sampled.png" "$work/options-dump.png" -compose src -highlight-color white \
      -lowlight-color black "$work/options-$shot-diff.png" 2>/dev/null
    box=$(convert "$work/options-$shot-diff.png" -trim -format '%w %h' info:)
    [ "${box% *}" -le 9 ] && [ "${box#* }" -le 16 ] ||
      fail "options form: the pixels that differ from the script host's dump span $box, more than a cell"
    with_cursor=$((with_cursor + 1))
  fi
  sleep 0.04
done
[ "$with_cursor" -gt 0 ] && [ "$without_cursor" -gt 0 ] ||
  fail "options form: the cursor did not blink ($with_cursor screenshots with it, $without_cursor without)"
echo "ok: the options form's cursor blinks, and only its cell changes"
kill "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""

# --- The strip of piano keys and the piano keys ------------------------------------------------
# With the built-in synth (into a file) the PC has its MIDI interface; --midi-log shows what the
# program sends it. The strip's geometry: 36 white keys across the window from C2, the strip
# min(width x 4.5 / 36, height / 5) high at the bottom; under the keys a row of text 18 pixels high
# for each whole 100 of the strip's height (at least one); the black keys on the keys' upper 62%.
strip_geometry() {
  strip_h=$((window_width * 45 / 360 < window_height / 5 ? window_width * 45 / 360 : window_height / 5))
  strip_top=$((window_height - strip_h))
  row_scale=$((strip_h / 100 > 1 ? strip_h / 100 : 1))
  row_h=$((18 * row_scale))
  keys_h=$((strip_h - row_h))
  black_h=$((keys_h * 62 / 100))
  picture_height=$strip_top
}
# A white key's left edge and width: sets key_left, key_width.
white_key_box() {
  local from=$(($1 - 36)) before=(0 1 1 2 2 3 4 4 5 5 6 6)
  local index=$((from / 12 * 7 + ${before[$((from % 12))]}))
  key_left=$((index * window_width / 36))
  key_width=$(((index + 1) * window_width / 36 - key_left))
}
# A point of a white key just below the black keys, clear of its letter and name, in window
# pixels: sets key_x, key_y.
white_key_at() {
  white_key_box "$1"
  key_x=$((key_left + key_width / 2))
  key_y=$((strip_top + black_h + 2))
}
# The colour of one pixel of the window, as six hex digits.
pixel() {
  import -window "$wid" "$work/pixel.png"
  convert "$work/pixel.png" -crop "1x1+$1+$2" -depth 8 txt:- | awk 'NR == 2 { print substr($3, 2, 6) }'
}
# Waits up to 5 s for a pixel to take a colour: the verdict shows for a moment, and a loaded
# machine takes screenshots slowly.
pixel_becomes() {
  local x=$1 y=$2 colour=$3 seen
  for _ in $(seq 25); do
    seen=$(pixel "$x" "$y")
    [ "$seen" = "$colour" ] && return 0
    sleep 0.2
  done
  echo "the pixel at $x,$y is $seen, not $colour"
  return 1
}
right_key=30B040 wrong_key=D83030 hint_key=F0D040 plain_key=F2F2F2 lit_key=78C8F0
log_has() { tr -d '\n' <"$work/midi.log" | sed 's/data / /g' | grep -qF "$1"; }
right_bytes="C9 63 B9 07 64 99 36 64 99 36 00 C9 01 B9 07 64"
wrong_bytes="C9 63 B9 07 64 99 37 64 99 37 00 C9 01 B9 07 64"
# The note the question on show asks, found as the script host finds it right: sets asked.
find_asked() {
  local lines=("$@") note
  asked=""
  for note in $(seq 36 96); do
    run_script_status "clock $matched" "${lines[@]}" "midi 90 $(printf '%02X' "$note") 40" \
      "expect-gtext 479 17 \"$right_score\""
    if [ "$status" = 0 ]; then
      asked=$note
      return
    fi
  done
  fail "no note answers the question right"
}
run_script_status() {
  printf '%s\n' "$@" 'key Esc' 'key Space' >"$work/run.script"
  "$clavimar" --script="$work/run.script" 2>"$work/script.err" >/dev/null
  status=$?
}

script_mpu=normal
shots=${SCREENSHOTS:-$(dirname "$clavimar")/screenshots}
mkdir -p "$shots"
start_window --synth=on "--audio-out=$work/strip.wav" "--midi-log=$work/midi.log" --keyboard-strip=on
strip_geometry
settle
key c
picture_height=$strip_top
shoot strip-question 640 350
cp "$work/strip-question-window.png" "$shots/strip-${window_width}x$window_height.png"
# The note on show: a start time at which the script host's first question shows the same note
# (the staff, below the score lines), then the note that answers that question right.
note_on_show() {
  local name=$1
  convert "$work/$name-sampled.png" -crop 640x290+0+60 +repage "$work/$name-staff.png"
  matched=""
  for second in 00 01 02; do
    for hundredth in $(seq -w 0 99); do
      run_script "clock 12:00:$second.$hundredth" 'key "c"' "dump-png $work/strip-dump.png" 'key Esc' 'key Space'
      convert "$work/strip-dump.png" -crop 640x290+0+60 +repage "$work/strip-dump-staff.png"
      if [ "$(differing_pixels "$work/$name-staff.png" "$work/strip-dump-staff.png")" = 0 ]; then
        matched="12:00:$second.$hundredth"
        break 2
      fi
    done
  done
  [ -n "$matched" ] || fail "$name: the window's question matches none of the script host's"
  right_score="1 out of 1 (100 percent)"
  find_asked 'key "c"'
}
note_on_show strip-question
first=$asked
echo "ok: the strip's question asks note $first"

# A white key that is not the one asked: a wrong answer.
other=$((first == 60 ? 62 : 60))
white_key_at "$other"
: >"$work/midi.log"
xdotool mousemove --window "$wid" "$key_x" "$key_y" mousedown 1
settle
# The verdict comes at the key's press, over its sounding colour.
pixel_becomes "$key_x" "$key_y" $wrong_key || fail "a wrong key clicked does not light red"
import -window "$wid" "$shots/strip-wrong.png"
xdotool mouseup 1
pixel_becomes "$key_x" "$key_y" $plain_key || fail "the key clicked stays lit after its release and the verdict"
log_has "$wrong_bytes" || fail "a click on another key did not give the wrong-answer event: $(tr '\n' ' ' <"$work/midi.log")"
white_key_at "$first"
[ "$(pixel "$key_x" "$key_y")" = $plain_key ] || fail "after one wrong try the key asked is lit already"
echo "ok: a click on note $other lights its key red for a moment and gives the wrong-answer event"

# The second wrong try lights the key asked (--hint=after-2) until it is answered.
other=$((first == 64 ? 65 : 64))
white_key_at "$other"
xdotool mousemove --window "$wid" "$key_x" "$key_y" click 1
white_key_at "$first"
pixel_becomes "$key_x" "$key_y" $hint_key || fail "after two wrong tries the key asked is not lit"
import -window "$wid" "$shots/strip-hint.png"
sleep 1.5
[ "$(pixel "$key_x" "$key_y")" = $hint_key ] || fail "the key asked goes out before it is answered"
echo "ok: after two wrong tries the key asked, note $first, lights and stays lit"

white_key_at "$first"
: >"$work/midi.log"
xdotool mousemove --window "$wid" "$key_x" "$key_y" mousedown 1
pixel_becomes "$key_x" "$key_y" $right_key || fail "the key asked, clicked, does not light green"
import -window "$wid" "$shots/strip-right.png"
xdotool mouseup 1
settle
log_has "$right_bytes" || fail "a click on the note asked did not give the right-answer event: $(tr '\n' ' ' <"$work/midi.log")"
pixel_becomes "$key_x" "$key_y" $plain_key || fail "the key answered right stays lit"
echo "ok: a click on note $first lights it green for a moment and gives the right-answer event"

# The letters the piano keys put on the keys, and the row's line, read back through the text
# font's glyphs as the script host draws the range menu.
run_script "dump-png $work/menu.png" "dump-text $work/menu.txt" 'key Esc'
convert "$work/menu.png" -depth 8 "ppm:$work/menu.ppm"
import -window "$wid" "$work/letters.png"
cp "$work/letters.png" "$shots/strip-letters.png"
convert "$work/letters.png" -depth 8 "ppm:$work/letters.ppm"
reader() { python3 "$here/strip_reader.py" "$work/menu.ppm" "$work/menu.txt" "$work/$1.ppm" "${@:2}"; }
# Z is C3: E3 is C, G3 B, A3 N, B3 M, E4 E, G4 T, E5 P; the black keys D#3 D, F#3 G, C#4 2, D#4 3,
# F#4 5. The menu has none of the other letters.
for pair in 52:C 55:B 57:N 59:M 64:E 67:T 76:P; do
  white_key_box "${pair%%:*}"
  scale=$((key_width / 24 > 1 ? key_width / 24 : 1))
  reader letters glyph "$key_left" "$((strip_top + black_h))" "$key_width" "$((keys_h - black_h))" "$scale" "${pair##*:}" ||
    fail "the key of note ${pair%%:*} does not carry ${pair##*:}"
done
for pair in 51:D 54:G 61:2 63:3 66:5; do
  white_key_box $((${pair%%:*} + 1))
  reader letters glyph "$((key_left - key_width / 2))" "$strip_top" "$key_width" "$black_h" 1 "${pair##*:}" ||
    fail "the black key of note ${pair%%:*} does not carry ${pair##*:}"
done
echo "ok: the keys the letter rows reach carry their letters"
help_on="F12: piano keys off · PgUp/PgDn octave · F11 strip · Esc ends · answers on the built-in synth"
read_row=$(reader letters row "$((strip_top + keys_h))" "$row_h" "$row_scale" "$help_on") ||
  fail "the row under the keys: $read_row"
echo "ok: the row under the keys reads: $read_row"

# The piano keys answer the next question; PgDn moves them an octave down.
shoot strip-second 640 350
note_on_show strip-second
offset=$((asked - 48))
row=zsxdcvgbhnjmq2w3er5t6y7ui9o0p
while [ "$offset" -lt 0 ]; do xdotool key Next; offset=$((offset + 12)); done
while [ "$offset" -gt 28 ]; do xdotool key Prior; offset=$((offset - 12)); done
letter=${row:$offset:1}
: >"$work/midi.log"
xdotool key "$letter"
settle
log_has "$right_bytes" || fail "the piano key for note $asked did not answer right: $(tr '\n' ' ' <"$work/midi.log")"
echo "ok: the piano key $letter answers note $asked right"
# A held piano key plays once, whatever the key's repeats; turning the piano keys off ends it.
: >"$work/midi.log"
xdotool keydown z
sleep 1
white_key_at 48
pixel_becomes "$key_x" "$key_y" $lit_key || fail "the held piano key Z does not light C3 once its verdict is gone"
answers=$(($(grep -c '^data C9$' "$work/midi.log") / 2))
[ "$answers" -le 1 ] || fail "a piano key held for a second answered $answers times"
xdotool key F12
settle
[ "$(pixel "$key_x" "$key_y")" = F2F2F2 ] || fail "C3 still sounds after F12 turned the piano keys off"
xdotool keyup z
xdotool getwindowname "$wid" | grep -q "Z is C" && fail "F12 did not turn the piano keys off"
import -window "$wid" "$work/keys-off.png"
cp "$work/keys-off.png" "$shots/strip-keys-off.png"
convert "$work/keys-off.png" -depth 8 "ppm:$work/keys-off.ppm"
help_off="F12: piano keys on · F11 strip · Esc ends · answers on the built-in synth"
read_row=$(reader keys-off row "$((strip_top + keys_h))" "$row_h" "$row_scale" "$help_off") ||
  fail "the row with the piano keys off: $read_row"
white_key_box 52
reader keys-off glyph "$key_left" "$((strip_top + black_h))" "$key_width" "$((keys_h - black_h))" 1 C >/dev/null &&
  fail "with the piano keys off, E3 still carries its letter"
echo "ok: with the piano keys off the row says how to turn them on: $read_row"
xdotool key F12
settle
echo "ok: a held piano key answers once, and F12 ends its note"
xdotool key Next
settle
xdotool getwindowname "$wid" | grep -q "Z is C" || fail "the title does not show the piano keys' octave"
title_before=$(xdotool getwindowname "$wid")
xdotool key Next
settle
[ "$(xdotool getwindowname "$wid")" != "$title_before" ] || fail "PgDn did not move the piano keys"
echo "ok: PgDn moves the piano keys: $(xdotool getwindowname "$wid")"

# A drag across the keys: each sounds and ends in turn, none left sounding.
white_key_at 48
from_x=$key_x
white_key_at 55
: >"$work/midi.log"
xdotool mousemove --window "$wid" "$from_x" "$key_y" mousedown 1
for x in $(seq "$from_x" 12 "$key_x"); do xdotool mousemove --window "$wid" "$x" "$key_y"; done
xdotool mouseup 1
settle
# The note-ons the drag plays are judged (an answer sound has two program changes); a right one
# among them brings the next question, which may pass over a note that came meanwhile.
answers=$(($(grep -c '^data C9$' "$work/midi.log") / 2))
[ "$answers" -ge 3 ] || fail "a drag across 5 white keys gave $answers answers"
# Each verdict goes after its moment, whichever key was judged last (a right answer passes over
# the notes that came meanwhile); then nothing is lit but, after wrong tries, the key asked.
for note in 48 50 52 53 55; do
  white_key_at "$note"
  for _ in $(seq 25); do
    lit=$(pixel "$key_x" "$key_y")
    [ "$lit" = $plain_key ] || [ "$lit" = $hint_key ] && break
    sleep 0.2
  done
  [ "$lit" = $plain_key ] || [ "$lit" = $hint_key ] || fail "after the drag, note $note is still lit ($lit)"
done
echo "ok: a drag across the keys plays each key in turn ($answers answers), none left sounding"

resize 900 700
strip_geometry
import -window "$wid" "$shots/strip-${window_width}x$window_height.png"
# The window keeps a 640 x 480 picture at least: shrunk below, it comes back to that size, with
# the strip hidden; one strip's height taller, the strip is back under the whole picture.
resize 200 150
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "${WIDTH}x$HEIGHT" = 640x480 ] || fail "shrunk to 200x150, the window is ${WIDTH}x$HEIGHT, not its smallest 640x480"
window_width=640 window_height=480
white_key_at 36
[ "$(pixel "$key_x" "$key_y")" != F2F2F2 ] || fail "the strip is still shown in a 640x480 window"
resize 640 560
strip_geometry
# D2: on so narrow a strip C2's letter stands beside the black key, over its name.
white_key_at 38
[ "$(pixel "$key_x" "$key_y")" = F2F2F2 ] || fail "no strip under a 640x480 picture in a 640x560 window"
echo "ok: the window is 640x480 at its smallest, the strip shown only below a whole 640x480 picture"
resize 1000 750
strip_geometry
# C2 and D2 are no note of C Position: two wrong tries light the key asked, which goes with its
# question when Esc brings the report.
for note in 36 38; do
  white_key_at "$note"
  xdotool mousemove --window "$wid" "$key_x" "$key_y" click 1
  settle
done
hinted=""
for _ in $(seq 25); do
  for note in 48 50 52 53 55 60 62 64 65 67; do
    white_key_at "$note"
    [ "$(pixel "$key_x" "$key_y")" = $hint_key ] && hinted=$note && break 2
  done
  sleep 0.2
done
[ -n "$hinted" ] || fail "after two wrong tries no key of C Position is lit as the key asked"
key Escape
pixel_becomes "$key_x" "$key_y" $plain_key || fail "on the report the key asked, note $hinted, is still lit"
import -window "$wid" "$shots/strip-report.png"
echo "ok: the key asked, note $hinted, lit after two wrong tries, goes out on the report"
xdotool key space
ends_with "Esc with the piano keys on, then Space at the report," 0
echo "ok: screenshots of the strip kept in $shots"
picture_height="" script_mpu=none

# With the built-in synth into a file the PC has its MIDI interface and the letter rows are piano
# keys; the MIDI log tells the right-answer event from the wrong one.
start_synth_window() {
  : >"$work/answers.log"
  start_window --synth=on "--audio-out=$work/answers.wav" "--midi-log=$work/answers.log"
  settle
}
right_answers() { tr -d '\n' <"$work/answers.log" | sed 's/data / /g' | grep -oF "$right_bytes" | wc -l; }
# Answers the question on show right: the piano keys of C position (C3 to G3, C4 to G4) in turn,
# each judged before the next, until the right-answer event comes.
answer_right() {
  local before letter
  before=$(right_answers)
  for letter in z x c v b q w e r t; do
    key "$letter"
    [ "$(right_answers)" -gt "$before" ] && return
  done
  fail "no piano key of C position answered the question right"
}

# --- A drive C: that refuses the program's files ------------------------------------------------
# Folders standing where the settings' new file and the history would go refuse them even to
# root, for whom a folder's permissions refuse nothing. The practice ends as always, and a line
# for each thing lost follows on standard error.
drive=$work/refusing
mkdir -p "$drive/Clavimar.new" "$drive/History.csv"
start_synth_window
key c
answer_right
key Escape
xdotool key space
ends_with "a practice on a folder that refuses its files" 0
for line in \
  "clavimar: the settings were not saved: $drive/Clavimar.ini: cannot create Clavimar.new: something other than a file stands there" \
  "clavimar: this practice was not added to the history: $drive/History.csv: cannot open History.csv for writing: something other than a file stands there"; do
  grep -qxF "$line" "$work/window.err" || fail "no line on standard error saying: $line"
done
echo "ok: a folder that refuses the settings and the history gets a line for each"
drive=""

# --- A recording answers the practice: --audio-in=FILE.wav ---------------------------------------
# The recording plays at its own pace from the program's start: after a lead-in long enough to
# start the practice, the ten notes of C position in turn, twice, so that two questions at least
# are answered right whatever they ask. The row under the keys then says the note heard last, and
# the synth plays only the verdicts.
corpus=${LISTEN_CORPUS:-$(dirname "$clavimar")/tests/listen_corpus}
if [ -x "$corpus" ]; then
  notes=() at=3
  for round in 1 2; do
    for note in 48 50 52 53 55 60 62 64 65 67; do
      notes+=("$note:$at:$(awk "BEGIN { print $at + 0.35 }")")
      at=$(awk "BEGIN { print $at + 0.6 }")
    done
  done
  "$corpus" render "$work/answers.wav" "${notes[@]}" || fail "listen_corpus could not render the recording"
  : >"$work/answers.log"
  start_window --synth=on "--audio-out=$work/heard.wav" "--midi-log=$work/answers.log" --keyboard-strip=on \
    "--audio-in=$work/answers.wav"
  strip_geometry
  settle
  key c
  help_heard="listening: G4 · F12: piano keys off · PgUp/PgDn octave · F11 strip · Esc ends · answers on the built-in synth"
  # The recording lasts 17.5 s; 30 s are allowed for a loaded machine.
  for _ in $(seq 100); do
    if [ "$(right_answers)" -ge 2 ]; then
      import -window "$wid" "$work/listening.png"
      convert "$work/listening.png" -depth 8 "ppm:$work/listening.ppm"
      read_row=$(reader listening row "$((strip_top + keys_h))" "$row_h" "$row_scale" "$help_heard") && break
    fi
    sleep 0.3
  done
  [ "$(right_answers)" -ge 2 ] || fail "the recording answered $(right_answers) questions right, not two or more"
  reader listening row "$((strip_top + keys_h))" "$row_h" "$row_scale" "$help_heard" >/dev/null ||
    fail "after the recording the row under the keys: $read_row"
  cp "$work/listening.png" "$shots/strip-listening.png"
  key Escape
  xdotool key space
  ends_with "Esc and Space after a practice answered by a recording" 0
  grep -qF "listening to answers.wav" "$work/window.err" ||
    fail "the start-up line does not say what listens: $(cat "$work/window.err")"
  echo "ok: a recording answered $(right_answers) questions right; the row reads: $read_row"
else
  echo "skipped: a recording answering the practice (no listen_corpus at $corpus)"
fi

# --- No audio device and no MIDI system: a silent interface, and the letter rows answer --------
# SDL_AUDIODRIVER names a driver that is not there, so the synth finds no audio device wherever
# the test runs. The PC still has its interface: the range menu comes at once, as the script
# host's with an interface draws it, and the piano keys start on.
export SDL_AUDIODRIVER=no-such-driver
start_window --synth=auto "--midi-log=$work/midi.log" --keyboard-strip=on
unset SDL_AUDIODRIVER
strip_geometry
settle
script_mpu=normal
run_script "dump-png $work/silent-menu-dump.png" 'key Esc'
script_mpu=none
shoot silent-menu 720 400
same_as_dump silent-menu "$work/silent-menu-dump.png"
# Why nothing sounds stands where the student looks: on the row under the keys.
convert "$work/silent-menu-window.png" -depth 8 "ppm:$work/silent-menu-window.ppm"
help_silent="F12: piano keys off · PgUp/PgDn octave · F11 strip · Esc ends · silent: no audio device"
read_row=$(reader silent-menu-window row "$((strip_top + keys_h))" "$row_h" "$row_scale" "$help_silent") ||
  fail "without sound the row under the keys: $read_row"
echo "ok: without sound the row under the keys reads: $read_row"
key c
xdotool getwindowname "$wid" | grep -q "Z is C3" || fail "without sound the piano keys did not start on"
# C Position asks C3 to G3 and C4 to G4: the white keys Z to B and Q to T; the right one gives
# the right-answer event.
: >"$work/midi.log"
answered=""
for letter in z x c v b q w e r t; do
  xdotool key "$letter"
  settle
  if log_has "$right_bytes"; then
    answered=$letter
    break
  fi
done
[ -n "$answered" ] || fail "without sound no letter from Z to T answered the question: $(tr '\n' ' ' <"$work/midi.log")"
key Escape
xdotool key space
ends_with "Esc and Space without sound" 0
grep -q "nothing plays the answers: the built-in synth cannot play: no audio" "$work/window.err" ||
  fail "the start-up line does not say why nothing sounds"
echo "ok: without sound the menu comes at once and the letter $answered answers the question"

# --- No MIDI interface: no key can answer, so the strip has no keys; its row alone says why -----
start_window --keyboard-strip=on
strip_geometry
settle
import -window "$wid" "$work/no-interface.png"
cp "$work/no-interface.png" "$shots/strip-no-interface.png"
convert "$work/no-interface.png" -depth 8 "ppm:$work/no-interface.ppm"
help_none="no MIDI interface: piano keys cannot answer · F11 strip · Esc ends · silent: synth off (--synth=off)"
read_row=$(reader no-interface row "$((window_height - row_h))" "$row_h" "$row_scale" "$help_none") ||
  fail "without an interface the row: $read_row"
white_key_at 60
[ "$(pixel "$key_x" "$key_y")" != $plain_key ] || fail "without an interface the strip's keys are drawn"
kill -TERM "$app_pid"
ends_with "SIGTERM without an interface" 143
echo "ok: without an interface the row alone stands under the picture and reads: $read_row"

# --- Closing the window and signals end the program through its exit chain -------------------
# What a window manager sends when the user closes a window; there is none on this server.
close_window() {
  python3 - "$wid" <<'PYTHON'
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

display = x11.XOpenDisplay(None)
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x11.XSendEvent(display, event.xclient.window, 0, 0, ctypes.byref(event))
x11.XFlush(display)
x11.XCloseDisplay(display)
PYTHON
}


if command -v python3 >/dev/null 2>&1; then
  start_window
  settle
  key Return
  close_window
  ends_with "closing the window" 0
else
  echo "skipped: closing the window (python3 is not installed)"
fi
for signal in INT:130 TERM:143 HUP:129; do
  start_window
  settle
  kill -"${signal%%:*}" "$app_pid"
  ends_with "SIG${signal%%:*}" "${signal##*:}"
done

# --- A practice ended without its report is kept, marked as ended early -------------------------
# Two questions answered right, then the window closed or a signal: History.csv has the practice's
# line with "ended early" after its eight fields, and Questions.csv a line for each answer.
ended_early_kept() {
  local how=$1 history questions
  history=$(tail -n +2 "$drive/History.csv" | tr -d '\r')
  questions=$(tail -n +2 "$drive/Questions.csv" | tr -d '\r')
  [ "$(head -1 "$drive/History.csv" | tr -d '\r')" = \
    "started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds" ] ||
    fail "$how: History.csv does not start with its header"
  [ "$(printf '%s\n' "$history" | wc -l)" = 1 ] || fail "$how: History.csv holds not one practice: $history"
  printf '%s\n' "$history" | grep -qE '^[0-9-]+ [0-9:]+,0,"C Position",2,[0-2],[0-2],[0-9]+,[0-9]+\.[0-9]{2},ended early$' ||
    fail "$how: the practice's line is not 2 questions ended early: $history"
  [ "$(printf '%s\n' "$questions" | grep -c "^${history%%,*},")" = 2 ] ||
    fail "$how: Questions.csv does not hold the practice's 2 answers: $questions"
  echo "ok: $how after two right answers keeps them, ended early: $history"
}
endings=(TERM:143 INT:130 HUP:129)
command -v python3 >/dev/null 2>&1 && endings=(close:0 "${endings[@]}")
for ending in "${endings[@]}"; do
  drive=$work/ended-${ending%%:*}
  start_synth_window
  key c
  answer_right
  answer_right
  if [ "${ending%%:*}" = close ]; then
    close_window
    how="closing the window"
  else
    kill -"${ending%%:*}" "$app_pid"
    how="SIG${ending%%:*}"
  fi
  ends_with "$how" "${ending##*:}"
  ended_early_kept "$how"
done
drive=""

elapsed=$((($(date +%s%N) - started) / 1000000))
echo "passed in $((elapsed / 1000)).$(printf '%03d' $((elapsed % 1000))) s"
