#!/usr/bin/env bash
# Builds and runs every test: the sanitizer build (AddressSanitizer and
# UndefinedBehaviorSanitizer) with all unit tests, the ThreadSanitizer build
# with the threaded tests, and the libFuzzer targets for a bounded run each.
# At its end it prints the time each flavour took to build and to test.
#
# The tsan and fuzz flavours build at the lowest priority while the asan
# tests run: the tests wait for windows, for the program's end and for each
# other, and on a small machine their last minutes leave cores idle that the
# next builds can use. The tests keep the processor whenever they want it.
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
background=""
# The times are printed on the way out, so a failing run shows them too; a
# build still running behind a failed test is stopped.
report() {
  if [ -n "$background" ]; then kill -- "-$background" 2>/dev/null || true; fi
  [ ${#times[@]} -eq 0 ] || printf '%s\n' "${times[@]}" "total $(duration "$SECONDS")"
}
trap report EXIT

# The later flavours' builds, one after the other, each leaving the second
# it ended in build/<flavour>.built (and its output in build/<flavour>.log).
laterBuilds() {
  for flavour in tsan fuzz; do
    rm -f "build/$flavour.built"
    if cmake --preset "$flavour" >"build/$flavour.log" 2>&1 &&
       cmake --build --preset "$flavour" -j "$jobs" >>"build/$flavour.log" 2>&1; then
      echo "$SECONDS" >"build/$flavour.built"
    else
      echo failed >"build/$flavour.built"
      return 1
    fi
  done
}

# Waits for a later flavour's build; its output is shown as if it had run here.
waitFor() {
  local flavour=$1
  while [ ! -e "build/$flavour.built" ] && kill -0 "$background" 2>/dev/null; do
    sleep 1
  done
  cat "build/$flavour.log"
  if ! grep -qx '[0-9]*' "build/$flavour.built" 2>/dev/null; then
    echo "the $flavour build failed (build/$flavour.log)" >&2
    exit 1
  fi
}

echo "=== asan"
start=$SECONDS
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
built=$SECONDS
times+=("$(printf '%-5s build %s' asan "$(duration $((built - start)))")")
mkdir -p build
# set -m gives the builds a process group of their own, stopped whole on a failure.
set -m
nice -n 19 bash -c "$(declare -f laterBuilds); jobs=$jobs; SECONDS=$SECONDS; laterBuilds" </dev/null &
background=$!
set +m
laterStart=$SECONDS
ctest --preset asan -j "$testJobs"
asanEnd=$SECONDS
times[-1]+=", tests $(duration $((asanEnd - built)))"

for flavour in tsan fuzz; do
  echo "=== $flavour"
  start=$SECONDS
  waitFor "$flavour"
  ended=$(cat "build/$flavour.built")
  # The build's own time: from its start (the end of the asan build, or of
  # the flavour before it) to its end, and how much of it was still to wait
  # for once the tests before it had finished.
  times+=("$(printf '%-5s build %s (%s after the tests before it)' "$flavour" \
    "$(duration $((ended - laterStart)))" "$(duration $((SECONDS - start)))")")
  laterStart=$ended
  built=$SECONDS
  ctest --preset "$flavour" -j "$testJobs"
  times[-1]+=", tests $(duration $((SECONDS - built)))"
done
wait "$background"
background=""
echo "=== all tests passed"
