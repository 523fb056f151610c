#!/usr/bin/env bash
# The browser page in headless Chromium: its screens against the script host's, Web MIDI through a
# fake MIDIAccess, drive C: kept across reloads, the piano keys, and bad input. Sets up what is
# missing, brings the page (build-web/site) and the native program (build/) up to date, serves
# the page on a free port of 127.0.0.1 and runs each tests/host/web/*.cjs.
#
#   tests/host/web/run.sh
#   ONLY=controls tests/host/web/run.sh     (only tests/host/web/controls.cjs)
#
# Exit 0 on success, 1 on a failure, 77 (skipped) when Chromium cannot run here.
# KEEP=1 keeps the pictures (the canvas's, the expected, the page's) in the work folder.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
cd "$root" || exit 1
started=$(date +%s%N)

source tools/setup.sh
clavimar_packages=("${clavimar_web_packages[@]}" "${clavimar_web_test_packages[@]}" "${clavimar_run_packages[@]}")
clavimar_install || { echo "FAIL: the packages could not be installed"; exit 1; }
clavimar_install_web_test_tools || { echo "FAIL: puppeteer-core could not be installed"; exit 1; }
web_dir=${WEB_BUILD_DIR:-build-web}
native_dir=${BUILD_DIR:-build}
# Both builds are brought up to date: quick when nothing changed.
clavimar_say "building the page in $web_dir/site"
clavimar_build_web >/dev/null 2>&1 || { echo "FAIL: the page did not build"; exit 1; }
clavimar_say "building the script host and the picture scaler in $native_dir"
{ cmake -S . -B "$native_dir" >/dev/null &&
  cmake --build "$native_dir" -j "$(nproc 2>/dev/null || echo 2)" --target clavimar clavimar_scale_picture listen_corpus >/dev/null; } ||
  { echo "FAIL: the native program did not build"; exit 1; }

chromium=${CHROMIUM:-/usr/bin/chromium}
if ! timeout 30 "$chromium" --headless --no-sandbox --disable-gpu --dump-dom about:blank >/dev/null 2>&1; then
  echo "skipped: Chromium ($chromium) cannot run here"
  exit 77
fi

work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  if [ "${KEEP:-0}" = 1 ]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A port the system gives as free, never the one ./run --web takes by default; the server gets it
# a moment later, and tries again should another program have taken it meanwhile.
free_port() {
  python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}
for _ in 1 2 3 4 5; do
  port=$(free_port)
  [ "$port" = 8330 ] && continue
  python3 -m http.server --bind 127.0.0.1 --directory "$web_dir/site" "$port" >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/page.js')" 2>/dev/null && break 2
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
  server_pid=""
done
[ -n "$server_pid" ] || { echo "FAIL: the page could not be served: $(cat "$work/server.log")"; exit 1; }

export WEB_TEST_URL=http://127.0.0.1:$port WEB_TEST_WORK=$work CHROMIUM=$chromium
export CLAVIMAR=$root/$native_dir/clavimar CLAVIMAR_SCALE_PICTURE=$root/$native_dir/clavimar_scale_picture
export LISTEN_CORPUS=$root/$native_dir/tests/listen_corpus
export NODE_PATH=$root/$web_dir/test-tools/node_modules
status=0
for test in "$here"/${ONLY:-*}.cjs; do
  node "$test" || status=1
done

elapsed=$((($(date +%s%N) - started) / 1000000))
if [ "$status" = 0 ]; then
  echo "passed in $((elapsed / 1000)).$(printf '%03d' $((elapsed % 1000))) s"
else
  echo "FAIL: some browser checks failed (KEEP=1 keeps their pictures)"
fi
exit "$status"
