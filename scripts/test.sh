#!/usr/bin/env bash
# Builds and runs every test: the sanitizer build (AddressSanitizer and
# UndefinedBehaviorSanitizer) with all unit tests, the ThreadSanitizer build
# with the threaded tests, and the libFuzzer targets for a bounded run each.
# At its end it prints the time each flavour took to build and to test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

# Minutes and seconds of a duration in seconds: 754 -> 12m34s.
duration() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

jobs=$(nproc)
# The tests run one more at a time than there are cores: the program's runs
# sleep five seconds after an orderly end and wait for its windows, and a
# test that waits leaves its core to the next one.
testJobs=$((jobs + 1))
times=()
# The times are printed on the way out, so a failing run shows them too.
report() { [ ${#times[@]} -eq 0 ] || printf '%s\n' "${times[@]}" "total $(duration "$SECONDS")"; }
trap report EXIT
for flavour in asan tsan fuzz; do
  echo "=== $flavour"
  start=$SECONDS
  cmake --preset "$flavour" >/dev/null
  cmake --build --preset "$flavour" -j "$jobs"
  built=$SECONDS
  times+=("$(printf '%-5s build %s' "$flavour" "$(duration $((built - start)))")")
  ctest --preset "$flavour" -j "$testJobs"
  times[-1]+=", tests $(duration $((SECONDS - built)))"
done
echo "=== all tests passed"
