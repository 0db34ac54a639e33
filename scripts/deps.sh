#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail

# Each package with what needs it, so that one nothing needs any more shows.
packages=(
  cmake ninja-build          # the build (CMakePresets.json: Ninja)
  ccache                     # compiles shared between builds and clones (cmake/Project.cmake)
  lld                        # the linker of every flavour (cmake/Project.cmake)
  g++                        # the asan, tsan and release flavours
  clang-14 libclang-rt-14-dev  # the fuzz flavour: libFuzzer and clang's sanitizer runtimes
  libgtest-dev               # every test program (vr_test links GTest::gtest)
  libbenchmark-dev           # the benchmarks of the release flavour (vr_benchmark)
  libx11-dev                 # the engine's window, the desktop panel, the shell and tools (X11::X11)
  libxext-dev                # linked by the X test and video-mode extensions (X11::Xtst, X11::Xxf86vm)
  libxtst-dev                # tests and tools that press keys and move the pointer (X11::Xtst)
  libxxf86vm-dev             # the engine's window: the display's video mode (engine/runtime)
  libgl-dev                  # the engine's drawing (OpenGL::GLX in engine/runtime)
  libgl1-mesa-dri            # Mesa's software renderer, for drawing under Xvfb
  xvfb                       # drawing tests and benchmarks (testkit/XvfbServer.h), scripts/run.sh with no display
  libasound2-dev             # the sound output (ALSA in audio/platform)
  libmpg123-dev              # the reference decoder the audio encoder's tests check frames with (audio/middleware)
  zlib1g-dev                 # the reference the compressed stream's and the bank load's benchmarks measure against (base/reflection, game/shell)
  python3                    # writes the system messages at build time (platform/arcade/game)
  imagemagick                # the DDS tests check that other image tools read what ddstool writes (engine/runtime)
  xfonts-unifont pcf2bdf     # the data set's fonts: unifont's PCF face, turned into BDF for the font builder (tools/dataset)
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
