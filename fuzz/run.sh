#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS seconds from a fixed seed, or only
# the targets named after it, as many at once as there are cores. Exits non-zero when a target
# crashes or a check fails; the input that did it is kept in build-fuzz/artifacts.
set -euo pipefail
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
cd "$(dirname "$0")/.."

all=(settings_reader_fuzz number_parse_fuzz terminal_input_fuzz midi_stream_fuzz midi_port_fuzz
     script_reader_fuzz host_conf_fuzz history_files_fuzz options_fuzz)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

CXX=clang++ cmake -S . -B build-fuzz -DCLAVIMAR_FUZZ=ON -DCLAVIMAR_TESTS=OFF -DCLAVIMAR_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]}" -j"$(nproc 2>/dev/null || echo 2)"

mkdir -p build-fuzz/artifacts build-fuzz/logs
# Cairo's fontconfig keeps allocations LeakSanitizer cannot see; the tests suppress the same.
export LSAN_OPTIONS="suppressions=$PWD/tests/leak_suppressions.txt"
# A target fuzzes on one core: as many run at once as there are cores, so the time taken is the
# seconds asked for times the targets over the cores. Each one's output is shown when it ends.
jobs=$(nproc 2>/dev/null || echo 2)
fuzz_one() {
  local target=$1 corpus=build-fuzz/corpus/$1
  mkdir -p "$corpus"
  build-fuzz/fuzz/$target -seed=1 -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/$target- "$corpus" fuzz/seeds/$target >"build-fuzz/logs/$target.log" 2>&1
}
declare -A running=()
failed=()
# Shows the target that ended as process $1 with status $2.
finish_one() {
  local target=${running[$1]} status=$2
  unset "running[$1]"
  echo "== $target for ${seconds}s"
  cat "build-fuzz/logs/$target.log"
  [ "$status" = 0 ] || failed+=("$target")
}
# Waits for the next target to end, and shows it.
finish_next() {
  local ended status=0
  wait -n -p ended "${!running[@]}" || status=$?
  finish_one "$ended" "$status"
}
for target in "${targets[@]}"; do
  while [ ${#running[@]} -ge "$jobs" ]; do finish_next; done
  fuzz_one "$target" &
  running[$!]=$target
done
while [ ${#running[@]} -gt 0 ]; do finish_next; done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: these targets failed: ${failed[*]} (their inputs are in build-fuzz/artifacts)" >&2
  exit 1
fi
