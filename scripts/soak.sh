#!/usr/bin/env bash
# A long unattended run of the program on a private Xvfb, looking for what
# only shows after minutes or hours: heap corruption, sanitizer reports,
# crashes, hangs and memory that grows.
#
#   scripts/soak.sh [-f FLAVOUR] [-m MINUTES] [-t CYCLES] [-c FRAMES] [-k KINDS] [-o DIR]
#
#   -f release   the optimised program with the C library's heap checks on
#                (MALLOC_CHECK_ through libc_malloc_debug, freed memory
#                filled with a pattern) (default)
#      asan      AddressSanitizer and UndefinedBehaviorSanitizer
#      tsan      ThreadSanitizer (the threads' races)
#   -m MINUTES   how long to run (default 30)
#   -t CYCLES    operator test mode in and out after every CYCLES cabinet
#                cycles; its EXIT ends the process, which the soak starts
#                again, as the cabinet's boot loader does (default 0: never,
#                so one process runs the whole soak and its memory is
#                measured over all of it; at the end the soak closes the
#                window, which runs the orderly shutdown)
#   -c FRAMES    frames a cabinet cycle lasts (default 9000)
#   -k KINDS     the kinds of cabinet cycle to loop, by number (below), e.g.
#                -k 1 for only games nobody plays; with -c 80000 such a game
#                stays in its first stage for over 65536 frames (default
#                0123: all four in turn)
#   -o DIR       where the logs go (default build/soak/FLAVOUR-TIME)
#
# The scripted panel (VR_PANEL_SCRIPT) loops whole cabinet cycles, four kinds
# in turn: 0 one player buys a game with a coin and shoots; 1 a coin and
# START twice with nobody shooting; 2 two players with two coins, both
# shooting; 3 attract mode that nobody plays. The program runs on the data
# set the build writes (the fonts, sounds and skies a game shows), as
# scripts/run.sh runs it. The automatic attendant does the ride
# operator's part (INITIALIZE, the tower's START, the belts). Meanwhile other
# X clients connect and leave (xdpyinfo, xwininfo, xmessage windows), and the
# input focus and the pointer move between the game's window, other windows
# and the root window.
#
# The soak stops at the first of: a sanitizer report, a C library heap
# report, a crash (any end but test mode's EXIT), a hang (no processor time
# used for a minute, or no new game counted in the bookkeeping for 5 cycles
# at the flavour's slowest frame rate) or the end of the time. It prints the
# first report with the end of the program's log, the cycles run and the
# program's RSS over time (also in DIR/rss.txt: seconds since the process started, kB). The exit
# status is 0 only for a run that ended at its time with nothing reported.
#
# Mesa's software renderer runs on one thread (LP_NUM_THREADS=1), so a soak
# takes one to two cores; several soaks can run side by side, each on its own
# display.
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

flavour=release minutes=30 test_every=0 cycle_frames=9000 kinds=0123 out=""
while getopts "f:m:t:c:k:o:h" opt; do
  case $opt in
    f) flavour=$OPTARG ;;
    m) minutes=$OPTARG ;;
    t) test_every=$OPTARG ;;
    c) cycle_frames=$OPTARG ;;
    k) kinds=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2 ;;
  esac
done
case $flavour in release | asan | tsan) ;; *) echo "soak: no flavour '$flavour' (release, asan, tsan)" >&2; exit 2 ;; esac
case $kinds in *[!0-3]* | "") echo "soak: cycle kinds are digits 0 to 3, not '$kinds'" >&2; exit 2 ;; esac

scripts/deps.sh || exit 1
soak_packages=(xdotool x11-utils)
missing=()
for p in "${soak_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || exit 1
fi

cmake --preset "$flavour" >/dev/null || exit 1
cmake --build --preset "$flavour" --target vrride vrnvram vr_dataset -j "${SOAK_JOBS:-3}" || exit 1
program="$source_dir/build/$flavour/tools/vrride"
nvram_tool="$source_dir/build/$flavour/platform/arcade/game/tools/vrnvram"
[ -x "$nvram_tool" ] || nvram_tool=$(find "$source_dir/build/$flavour" -name vrnvram -type f -perm -u+x | head -n1)

[ -n "$out" ] || out="$source_dir/build/soak/$flavour-$(date -u +%Y%m%d-%H%M%S)"
mkdir -p "$out/work" "$out/root" || exit 1
out=$(cd "$out" && pwd)
# The game reads its banks, fonts and sounds from ./data and its shaders from
# ./shader and ./extraShader (the sky's among them), as in the data set's own
# directory; each is linked (an empty directory an older soak left there
# gives way to the link).
for entry in "$source_dir/build/$flavour/data"/*; do
  name=$(basename "$entry")
  [ -d "$out/work/$name" ] && [ ! -L "$out/work/$name" ] && rmdir "$out/work/$name" 2>/dev/null
  ln -sfn "$entry" "$out/work/$name" || exit 1
done
log="$out/program.log"
: >"$log"
: >"$out/rss.txt"

# The panel script: the cycles, and test mode in and out after the last one
# when the process is to end there. Without test mode, enough cycles for the
# whole time at 60 frames a second.
cycles=$test_every
if [ "$cycles" -le 0 ]; then cycles=$(((minutes * 60 * 60) / cycle_frames + 2)); fi
python3 - "$cycles" "$cycle_frames" "$test_every" "$kinds" >"$out/panel.txt" <<'EOF'
import sys
cycles, length, test_every = (int(a) for a in sys.argv[1:4])
kinds = [int(k) for k in sys.argv[4]]
seed = 20261213
def rand():
    global seed
    seed = (seed * 1103515245 + 12345) % 2**31
    return seed / 2**31
out = ["# the soak's cabinet cycles, %d frames each" % length]
for c in range(cycles):
    b = 100 + c * length
    kind = kinds[c % len(kinds)]
    out.append("# cycle %d: %s" % (c, ["one player shooting", "a coin, START twice, nobody shooting",
                                      "two players shooting", "attract mode, nobody plays"][kind]))
    if kind == 0:
        out.append("at %d tap coin1" % b)
        out += ["at %d tap start1" % f for f in range(b + 120, b + 1500, 90)]
        for f in range(b + 1500, b + length - 2000, 40):
            if int(f / 40) % 8 == 0:
                out.append("at %d aim 1 %.3f %.3f" % (f, rand(), rand()))
            out.append("at %d tap trigger1" % f)
        out += ["at %d tap action1" % f for f in range(b + 1600, b + length - 2000, 700)]
    elif kind == 1:
        out += ["at %d tap coin1" % b, "at %d tap start1" % (b + 120), "at %d tap start1" % (b + 400)]
    elif kind == 2:
        out += ["at %d tap coin1" % b, "at %d tap coin2" % (b + 10), "at %d tap coin1" % (b + 20)]
        for f in range(b + 120, b + 1500, 90):
            out += ["at %d tap start1" % f, "at %d tap start2" % (f + 30)]
        for f in range(b + 1500, b + length - 2000, 50):
            if int(f / 50) % 6 == 0:
                out += ["at %d aim 1 %.3f %.3f" % (f, rand(), rand()), "at %d aim 2 %.3f %.3f" % (f, rand(), rand())]
            out += ["at %d tap trigger1" % f, "at %d tap trigger2" % (f + 20)]
        out += ["at %d press gunbutton2" % (b + 2000), "at %d release gunbutton2" % (b + 2300)]
    else:
        out.append("at %d tap motion" % (b + 200))
        out += ["at %d tap motion" % (b + 400), "at %d tap motion" % (b + 600)]
        out.append("at %d tap coin2" % (b + length // 2))
if test_every > 0:
    end = 100 + cycles * length
    out += ["# test mode in, then EXIT", "at %d tap test" % end, "at %d tap test" % (end + 300)]
print("\n".join(out))
EOF

numberFile="$out/display"
Xvfb -displayfd 3 -screen 0 2048x768x24 -nolisten tcp 3>"$numberFile" 2>"$out/xvfb.log" &
xvfb=$!
pid=""
churn=""
cleanup() {
  [ -n "$churn" ] && { kill "$churn" 2>/dev/null; wait "$churn" 2>/dev/null; }
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM
for _ in $(seq 100); do
  grep -q . "$numberFile" 2>/dev/null && break
  kill -0 "$xvfb" 2>/dev/null || { echo "soak: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
display=":$(head -n1 "$numberFile")"
export DISPLAY=$display

# Asks the program's window to close as a window manager does
# (WM_DELETE_WINDOW), which runs the program's orderly shutdown.
close_window() {
  python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class Ev(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
d = x.XOpenDisplay(None)
ev = Ev(type=33, window=int(sys.argv[1]), format=32)
ev.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
ev.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XSendEvent(d, int(sys.argv[1]), 0, 0, ctypes.byref(ev))
x.XFlush.argtypes = [ctypes.c_void_p]
x.XFlush(d)
EOF
}

# Other X clients coming and going, and the focus and the pointer moving.
churn_loop() {
  local n=0 w
  while true; do
    n=$((n + 1))
    xdpyinfo >/dev/null 2>&1
    xwininfo -root -tree >/dev/null 2>&1
    w=$(xdotool search --name VRB 2>/dev/null | head -n1)
    if [ $((n % 3)) -eq 0 ]; then
      xmessage -geometry 300x100+$((n * 37 % 1600))+$((n * 53 % 600)) -timeout 4 "soak $n" >/dev/null 2>&1 &
      sleep 0.5
      m=$(xdotool search --name xmessage 2>/dev/null | head -n1)
      [ -n "$m" ] && xdotool windowfocus "$m" >/dev/null 2>&1
    fi
    xdotool mousemove $((n * 211 % 2048)) $((n * 97 % 768)) >/dev/null 2>&1
    [ -n "$w" ] && [ $((n % 2)) -eq 0 ] && xdotool windowfocus "$w" >/dev/null 2>&1
    [ $((n % 5)) -eq 0 ] && xdotool mousemove 2047 767 >/dev/null 2>&1
    sleep 2
  done
}
churn_loop >/dev/null 2>&1 &
churn=$!

# The frame rates below which a flavour on a busy machine is taken to hang
# (ThreadSanitizer on a loaded machine was seen well under 5 frames a second).
case $flavour in release) slowest_fps=15 ;; asan) slowest_fps=8 ;; tsan) slowest_fps=2 ;; esac
case $flavour in
  release) flavour_env=(LD_PRELOAD=libc_malloc_debug.so.0 MALLOC_CHECK_=3 MALLOC_PERTURB_=165
                        GLIBC_TUNABLES=glibc.malloc.check=3:glibc.malloc.perturb=165) ;;
  asan) flavour_env=(ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0
                     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1) ;;
  # The software GL driver takes and gives back its own locks in ways the
  # lock-order detector cannot follow (it stopped a soak after 47 minutes on
  # an internal check inside the driver's rasteriser thread), so a soak runs
  # without it; races stay reported, and the tests keep the detector on.
  tsan) flavour_env=("TSAN_OPTIONS=halt_on_error=1:detect_deadlocks=0:suppressions=$source_dir/scripts/tsan.supp") ;;
esac

# The sanitizers' reports and the C library's heap reports.
report_pattern='ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|WARNING: ThreadSanitizer|(malloc|free|realloc|calloc|memalign|malloc_consolidate)\(\): |double free or corruption|corrupted (size|double-linked)'
deadline=$(($(date +%s) + minutes * 60))
start=$(date +%s)
runs=0
verdict=""
games() { "$nvram_tool" "$out/nvram" 2>/dev/null | sed -n 's/^statistics.games = //p' | head -n1; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }

echo "soak: $flavour for $minutes min on Xvfb $display, logs in $out"
while [ -z "$verdict" ] && [ "$(date +%s)" -lt "$deadline" ]; do
  runs=$((runs + 1))
  echo "=== run $runs at $(date -u +%H:%M:%S)" >>"$log"
  (
    cd "$out/work" || exit 1
    exec env DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=1 MESA_SHADER_CACHE_DISABLE=true \
      VR_AUDIO=null VR_ROOT_PREFIX="$out/root" VR_NVRAM_DIR="$out/nvram" VR_PANEL_SCRIPT="$out/panel.txt" \
      VUD_DIR="$source_dir/build/$flavour/data" "${flavour_env[@]}" "$program"
  ) >>"$log" 2>&1 &
  pid=$!
  run_start=$(date +%s)
  last_ticks=-1 still=0 last_games="" games_at=$run_start
  while kill -0 "$pid" 2>/dev/null; do
    sleep 10
    now=$(date +%s)
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    [ -n "$rss" ] && echo "$runs $((now - start)) $((now - run_start)) $rss" >>"$out/rss.txt"
    if grep -qE "$report_pattern" "$log"; then verdict="report"; break; fi
    ticks=$(cpu_ticks "$pid")
    if [ -n "$ticks" ] && [ "$ticks" = "$last_ticks" ]; then still=$((still + 10)); else still=0; fi
    last_ticks=$ticks
    if [ "$still" -ge 60 ]; then verdict="hang (no processor time for a minute)"; break; fi
    g=$(games)
    if [ -n "$g" ] && [ "$g" != "$last_games" ]; then last_games=$g games_at=$now; fi
    # A cycle lasts at least cycle_frames / 60 seconds; five cycles at the
    # flavour's slowest frame rate on a busy machine pass without a game.
    if [ $((now - games_at)) -gt $((cycle_frames * 5 / slowest_fps)) ]; then
      verdict="hang (no game counted for $((now - games_at)) s)"; break
    fi
    if [ "$now" -ge "$deadline" ]; then
      # The search is retried (a busy server may not answer at once), and
      # the log says whether a close was sent, so a program that ignores it
      # tells apart from a close never sent.
      w=""
      for _ in $(seq 10); do
        w=$(xdotool search --name '^VRB - ' 2>/dev/null | head -n1)
        [ -n "$w" ] && break
        sleep 1
      done
      if [ -n "$w" ]; then
        echo "=== window $w asked to close at $(date -u +%H:%M:%S)" >>"$log"
        close_window "$w"
      else
        echo "=== no window of the program found to close at $(date -u +%H:%M:%S)" >>"$log"
      fi
      for _ in $(seq 120); do kill -0 "$pid" 2>/dev/null || break; sleep 1; done
      break
    fi
  done
  if kill -0 "$pid" 2>/dev/null; then
    [ -n "$verdict" ] || verdict="hang (the window close did not end the program)"
    kill -ABRT "$pid" 2>/dev/null
    sleep 5
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid"
  status=$?
  pid=""
  echo "=== run $runs ended with status $status at $(date -u +%H:%M:%S)" >>"$log"
  if [ -z "$verdict" ] && grep -qE "$report_pattern" "$log"; then verdict="report"; fi
  if [ -z "$verdict" ] && [ "$status" -ne 0 ]; then verdict="crash (status $status)"; fi
done

elapsed=$((($(date +%s) - start) / 60))
played=$(games)
echo
echo "soak: $flavour, $elapsed min, $runs process run(s), ${played:-0} games counted," \
  "script cycles of $cycle_frames frames"
echo "RSS (run, seconds since the soak began, seconds since the run began, kB):"
# The first sample of each run's every five minutes, and the last.
awk '{ b = $1 " " int($3 / 300) } !(b in seen) { seen[b] = 1; print "  " $0 } END { print "  " $0 " (last)" }' \
  "$out/rss.txt"
if [ -n "$verdict" ]; then
  echo "soak: FAILED: $verdict"
  first=$(grep -nE "$report_pattern" "$log" | head -n1 | cut -d: -f1)
  if [ -n "$first" ]; then sed -n "$((first > 5 ? first - 5 : 1)),$((first + 80))p" "$log"; else tail -n 60 "$log"; fi
  echo "(full log: $log)"
  exit 1
fi
echo "soak: passed (log: $log)"
