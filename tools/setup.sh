# Sourced by ./run and ./test: installs what the build needs, then builds.
# BUILD_DIR and CMAKE_ARGS may be set by the caller.

# What building and running Clavimar needs; the tests need the rest as well.
clavimar_run_packages=(cmake make g++ pkg-config unifont libpng-dev libsdl2-dev librtmidi-dev libfluidsynth-dev
  libsndfile1-dev libcairo2-dev libaubio-dev timgm6mb-soundfont)
clavimar_test_packages=(libgtest-dev xvfb xdotool x11-utils imagemagick jackd2 tmux sox lintian desktop-file-utils
  appstream man-db musescore-general-soundfont-small espeak-ng)
# The browser build: emscripten (offline, with its own Node), and what serves the page.
clavimar_web_packages=(cmake make g++ unifont emscripten python3 timgm6mb-soundfont)
# The browser tests: Chromium, driven from Node with puppeteer-core.
clavimar_web_test_packages=(chromium)
clavimar_packages=("${clavimar_run_packages[@]}")

# A line of progress, on standard error so that the program's own output stays apart.
clavimar_say() { echo "clavimar: $*" >&2; }

clavimar_install() {
  local missing=()
  if command -v dpkg-query >/dev/null 2>&1; then
    local package
    for package in "${clavimar_packages[@]}"; do
      dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if command -v apt-get >/dev/null 2>&1; then
      local sudo=""
      [ "$(id -u)" -ne 0 ] && sudo="sudo"
      clavimar_say "installing ${missing[*]} (this takes a while the first time)"
      $sudo apt-get update -qq </dev/null
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" </dev/null >&2
      return
    fi
  fi
  for tool in cmake make c++; do
    command -v "$tool" >/dev/null 2>&1 && continue
    echo "Clavimar needs: a C++20 compiler, CMake 3.25 or later, make, pkg-config and the libraries listed below." >&2
    echo "On Debian or Ubuntu: apt-get install ${clavimar_packages[*]}" >&2
    return 1
  done
}

# Make's lines for targets already up to date are left out, so a build with nothing to do says
# nothing; what it builds, and every error, still shows as it comes.
clavimar_build() {
  local dir="${BUILD_DIR:-build}"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} >/dev/null
  cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" 2>&1 |
    { grep --line-buffered -v -E '^\[ *[0-9]+%\] Built target |^Consolidate compiler generated dependencies of target ' || true; }
  return "${PIPESTATUS[0]}"
}

# The page in one folder of static files, ${WEB_BUILD_DIR:-build-web}/site. Emscripten's tools
# find their Node modules only where Debian keeps them.
clavimar_build_web() {
  local dir="${WEB_BUILD_DIR:-build-web}"
  export NODE_PATH=/usr/share/nodejs
  clavimar_install_web_synth || return 1
  clavimar_fetch_web_aubio || return 1
  emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)"
}

# puppeteer-core for the browser tests, from npm, into the build folder (never the tree).
clavimar_install_web_test_tools() {
  local dir="${WEB_BUILD_DIR:-build-web}/test-tools"
  [ -f "$dir/node_modules/puppeteer-core/package.json" ] && return 0
  if ! command -v npm >/dev/null 2>&1; then
    clavimar_packages=(npm)
    clavimar_install
  fi
  mkdir -p "$dir"
  clavimar_say "installing puppeteer-core for the browser tests"
  npm install --silent --no-audit --no-fund --prefix "$dir" puppeteer-core@24 >&2 </dev/null
}

# The page's synth: js-synthesizer (FluidSynth as wasm) from npm, into the build folder, where the
# web build copies it beside the page. It declares a newer Node than Debian's; it needs none.
clavimar_js_synthesizer_version=1.13.0
clavimar_install_web_synth() {
  local dir="${WEB_BUILD_DIR:-build-web}/js-synthesizer"
  local package="$dir/node_modules/js-synthesizer/package.json"
  grep -qs "\"version\": \"$clavimar_js_synthesizer_version\"" "$package" && return 0
  if ! command -v npm >/dev/null 2>&1; then
    clavimar_packages=(npm)
    clavimar_install
  fi
  mkdir -p "$dir"
  clavimar_say "installing js-synthesizer for the page's synth"
  npm install --silent --no-audit --no-fund --prefix "$dir" "js-synthesizer@$clavimar_js_synthesizer_version" >&2 </dev/null
}

# aubio's source for the page's listener: Debian's source package, fetched through an apt
# configuration of its own (a deb-src line, its own lists and cache, all in the build folder) so
# that the system's is untouched; the web build compiles it with emcc and downloads nothing.
clavimar_fetch_web_aubio() {
  local dir="${WEB_BUILD_DIR:-build-web}/aubio-source"
  [ -f "$dir/source/src/aubio.h" ] && return 0
  command -v dpkg-source >/dev/null 2>&1 || { clavimar_say "dpkg-source is missing (apt-get install dpkg-dev)"; return 1; }
  local apt="$dir/apt"
  mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial"
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  cat >"$apt/sources/aubio.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  local options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$(realpath "$apt/sources")"
    -o "Dir::State::Lists=$(realpath "$apt/lists")" -o "Dir::Cache=$(realpath "$apt/cache")"
    -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o Debug::NoLocking=1)
  clavimar_say "fetching aubio's source for the page's listener"
  apt-get "${options[@]}" -qq update </dev/null >&2 || return 1
  (cd "$dir" && apt-get "${options[@]}" -qq source --download-only aubio </dev/null >&2) || return 1
  rm -rf "$dir/source"
  dpkg-source --no-check -x "$(ls "$dir"/aubio_*.dsc | tail -n 1)" "$dir/source" >&2
}
