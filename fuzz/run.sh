#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS seconds from a fixed seed, or only
# the targets named after it. Exits non-zero when a target crashes or a check fails; the input
# that did it is kept in build-fuzz/artifacts.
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

mkdir -p build-fuzz/artifacts
# Cairo's fontconfig keeps allocations LeakSanitizer cannot see; the tests suppress the same.
export LSAN_OPTIONS="suppressions=$PWD/tests/leak_suppressions.txt"
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  build-fuzz/fuzz/$target -seed=1 -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/$target- "$corpus" fuzz/seeds/$target
done
