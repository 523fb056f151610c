#!/usr/bin/env bash
# The rooms of src/host keep to their seams: what every host shares includes nothing of SDL, of
# the terminal or of Linux's epoll, and nothing of a host's own room; no host's room includes
# another's. The browser host builds on the shared rooms alone, and on nothing of the desktop's
# sound or MIDI ports (RtMidi, FluidSynth), which a browser does not have.
#   tests/host/rooms_test.sh [SRC]    (default: src of this tree)
set -u
src=${1:-$(cd "$(dirname "$0")/../.." && pwd)/src}
host=$src/host
status=0

refuse() {  # refuse PATTERN WHY FILE...
  local pattern=$1 why=$2
  shift 2
  local found
  found=$(grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$@" 2>/dev/null)
  if [ -n "$found" ]; then
    echo "$why:"
    echo "$found"
    status=1
  fi
}

shared=$(find "$host"/shared "$host"/picture "$host"/keyboard "$host"/touch "$host"/midi "$host"/history "$host"/listen \
           -name '*.h' -o -name '*.cpp')
shared+=" "$(find "$host" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) ! -name 'host_main.*')
# shellcheck disable=SC2086
refuse 'SDL|termios\.h|sys/epoll\.h|sys/eventfd\.h|sys/ioctl\.h|poll\.h|emscripten' \
  "a shared room includes SDL, the terminal, epoll or emscripten" $shared
# shellcheck disable=SC2086
refuse 'host/(window|terminal|script|web)/' "a shared room includes a host's own room" $shared
for room in window terminal script web; do
  others=$(echo window terminal script web | tr ' ' '\n' | grep -vx "$room" | paste -sd'|')
  refuse "host/($others)/" "the $room host includes another host's room" \
    $(find "$host/$room" -name '*.h' -o -name '*.cpp')
done
# shellcheck disable=SC2046
refuse 'host/(sound|midi/midi_ports|midi/host_midi)|RtMidi|fluidsynth' "the browser host includes the desktop's sound or MIDI ports" \
  $(find "$host/web" -name '*.h' -o -name '*.cpp')
[ "$status" = 0 ] && echo "ok: the rooms of $host keep to their seams"
exit $status
