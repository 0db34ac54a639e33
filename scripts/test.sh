#!/usr/bin/env bash
# Builds and runs every test: the sanitizer build (AddressSanitizer and
# UndefinedBehaviorSanitizer) with all unit tests, the ThreadSanitizer build
# with the threaded tests, and the libFuzzer targets for a bounded run each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
for flavour in asan tsan fuzz; do
  echo "=== $flavour"
  cmake --preset "$flavour" >/dev/null
  cmake --build --preset "$flavour" -j "$jobs"
  ctest --preset "$flavour" -j "$jobs"
done
echo "=== all tests passed"
