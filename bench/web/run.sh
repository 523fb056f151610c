#!/usr/bin/env bash
# The browser page's benchmarks, the page's, its synth's and its listening's: builds the page, serves it on a free
# port, prints the figures.
#   bench/web/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/setup.sh
clavimar_packages=("${clavimar_web_packages[@]}" "${clavimar_web_test_packages[@]}")
clavimar_install
clavimar_install_web_test_tools
clavimar_build_web >/dev/null
site=${WEB_BUILD_DIR:-build-web}/site
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# With its gzipped copies, as a host with gzip_static sends the page.
python3 tools/web/serve_site.py --bind 127.0.0.1 --directory "$site" "$port" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.1
done
NODE_PATH=${WEB_BUILD_DIR:-build-web}/test-tools/node_modules node bench/web/page_bench.cjs "http://127.0.0.1:$port/" "$site"
NODE_PATH=${WEB_BUILD_DIR:-build-web}/test-tools/node_modules node bench/web/synth_bench.cjs "http://127.0.0.1:$port/"
NODE_PATH=${WEB_BUILD_DIR:-build-web}/test-tools/node_modules node bench/web/listen_bench.cjs "http://127.0.0.1:$port/"
