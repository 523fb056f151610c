#!/usr/bin/env bash
# The soak: random whole sessions of the program built in BUILD_DIR (build-sanitize by default,
# the sanitizer build), from a fixed seed, 8 at a time. Further arguments go to the soak, e.g.
# --only=K to run one session again (with --keep-all to keep it even when it passes), --runs=N,
# --verbose.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build-sanitize}
cmake --build "$build" --target clavimar session_soak -j8 >/dev/null
exec "$build/tools/soak/session_soak" --clavimar="$build/clavimar" --seed="${SOAK_SEED:-1}" \
  --runs="${SOAK_RUNS:-4000}" --jobs="${SOAK_JOBS:-8}" --keep="$build/soak-failures" \
  --suppressions=tests/leak_suppressions.txt "$@"
