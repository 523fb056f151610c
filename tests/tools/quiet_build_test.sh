#!/usr/bin/env bash
# ./run and ./test build through clavimar_build: a build with nothing to do prints nothing, one
# that builds shows what it builds, and a failed one shows its error and fails. CMake is a stand-in
# here that answers as make does for each kind of build.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
cat >"$fake/cmake" <<'FAKE'
#!/usr/bin/env bash
[ "$1" = "--build" ] || exit 0
case $FAKE_BUILD in
  none) printf '%s\n' 'Consolidate compiler generated dependencies of target clavimar_core' \
          '[ 50%] Built target clavimar_core' '[100%] Built target clavimar' ;;
  some) printf '%s\n' '[ 50%] Built target clavimar_core' '[ 75%] Building CXX object src/CMakeFiles/main.cpp.o' \
          '[100%] Linking CXX executable clavimar' '[100%] Built target clavimar' ;;
  fails) echo 'main.cpp:1:1: error: expected unqualified-id' >&2; exit 2 ;;
esac
FAKE
chmod +x "$fake/cmake"

status=0
build() { (cd "$root" && PATH="$fake:$PATH" FAKE_BUILD=$1 BUILD_DIR="$fake/build" bash -c 'source tools/setup.sh; clavimar_build'); }
expect() {
  local kind=$1 code=$2 wanted=$3 out got
  out=$(build "$kind"); got=$?
  if [ "$got" != "$code" ] || [ "$out" != "$wanted" ]; then
    echo "FAIL: a build with $kind to do gave code $got and printed:"; echo "$out"; status=1
  else
    echo "ok: a build with $kind to do gives code $code and prints ${wanted:-nothing}" | head -1
  fi
}
expect none 0 ''
expect some 0 $'[ 75%] Building CXX object src/CMakeFiles/main.cpp.o\n[100%] Linking CXX executable clavimar'
expect fails 2 'main.cpp:1:1: error: expected unqualified-id'
exit $status
