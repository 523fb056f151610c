# Sourced by ./run and ./test: installs what the build needs, then builds into build/.
# BUILD_DIR and CMAKE_ARGS may be set by the caller.

clavimar_packages=(cmake make g++ pkg-config libgtest-dev unifont libpng-dev libsdl2-dev xvfb xdotool imagemagick librtmidi-dev jackd2 tmux)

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
      echo "Installing: ${missing[*]}"
      $sudo apt-get update -qq </dev/null
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" </dev/null
      return
    fi
  fi
  for tool in cmake make c++; do
    command -v "$tool" >/dev/null 2>&1 && continue
    echo "Clavimar needs: a C++20 compiler, CMake 3.25 or later, make, pkg-config and GoogleTest." >&2
    echo "On Debian or Ubuntu: apt-get install ${clavimar_packages[*]}" >&2
    return 1
  done
}

clavimar_build() {
  local dir="${BUILD_DIR:-build}"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} >/dev/null
  cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)"
}
