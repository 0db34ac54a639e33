#!/usr/bin/env bash
# Builds the program and starts it. With a display (DISPLAY set) the window
# opens there; without one, the script starts Xvfb with a 2048x768x24 screen,
# runs the program on it with Mesa's software renderer, and stops Xvfb after.
# The program runs until its window is closed (or the script is interrupted:
# Ctrl-C ends it in order, a second Ctrl-C at once, and Xvfb only after it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

cmake --preset release >/dev/null
cmake --build --preset release --target vrride vr_dataset -j 4
program="$PWD/build/release/tools/vrride"
# The engine reads its data (the shader set, and the compiled-program caches
# it writes beside it) and the game its banks, fonts and sounds (the data set,
# docs/data-set.md) from the build's data directory, and runs there, so a
# failed shader compile's dump "err.cg" lands there too.
export VUD_DIR="$PWD/build/release/data"
# Mesa keeps the shader programs it compiled (keyed by its driver and the
# source, and compiled again when either changes) in the build folder, not in
# the user's home: a second start skips the few seconds of compiles.
export MESA_SHADER_CACHE_DIR="$PWD/build/release/shader_cache" MESA_SHADER_CACHE_DISABLE=false
cd "$VUD_DIR"
# English texts with the age-rating screens unless a region is asked for
# (docs/cabinet.md): the game font holds the English texts whole.
export VR_REGION="${VR_REGION:-2}"

if [ -n "${DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

numberFile=$(mktemp)
# Xvfb and the program run in sessions of their own, so a Ctrl-C in the
# terminal reaches only this script, which passes it on to the program alone.
setsid Xvfb -displayfd 3 -screen 0 2048x768x24 -nolisten tcp 3>"$numberFile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$numberFile"' EXIT

for _ in $(seq 100); do
  [ -s "$numberFile" ] && grep -q . "$numberFile" && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
display=":$(head -n1 "$numberFile")"
[ "$display" != ":" ] || { echo "Xvfb reported no display" >&2; exit 1; }
echo "running on Xvfb $display (2048x768x24)"

set +e
DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 setsid "$program" "$@" &
game=$!
# An interrupted script ends the program in order (a second interruption at
# once) and waits for it; Xvfb stops after it.
trap 'kill -TERM "$game" 2>/dev/null' INT TERM
while true; do
  wait "$game"
  status=$?
  kill -0 "$game" 2>/dev/null || break
done
exit "$status"
