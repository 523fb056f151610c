#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS seconds from a fixed seed.
# Exits non-zero when a target crashes or a check fails; the input that did it is kept in
# build-fuzz/artifacts.
set -euo pipefail
seconds=${1:?usage: fuzz/run.sh SECONDS}
cd "$(dirname "$0")/.."

CXX=clang++ cmake -S . -B build-fuzz -DCLAVIMAR_FUZZ=ON -DCLAVIMAR_TESTS=OFF -DCLAVIMAR_BENCH=OFF >/dev/null
cmake --build build-fuzz --target settings_reader_fuzz number_parse_fuzz -j8

mkdir -p build-fuzz/artifacts
for target in settings_reader_fuzz number_parse_fuzz; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  build-fuzz/fuzz/$target -seed=1 -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/$target- "$corpus" fuzz/seeds/$target
done
