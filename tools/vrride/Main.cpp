// The program's entry point: its options, then the engine's main.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/platform/Platform.h"
#include "engine/system/ProgramMain.h"
#include "game/layout/Fenwirth.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/panel/PanelConfig.h"
#include "tools/dataset/FixtureCourse.h"
#include "tools/vrride/DesktopCabinet.h"
// Last: the X headers define names (None) the others use.
#include "engine/runtime/X11Window.h"

namespace {

constexpr const char* kUsage =
    "usage: vrride [-t]\n"
    "  -t        start in test mode (the operator's menus)\n"
    "  --help    this text\n"
    "\n"
    "Off the cabinet the program plays on a simulated cabinet driven by the mouse\n"
    "and keys. It ends when its window is closed, on Ctrl-C (SIGINT) or SIGTERM,\n"
    "or with the test switch (F2) in attract mode; it lingers 5 s after its end.\n"
    "\n"
    "Environment:\n"
    "  VR_BACKEND=real        the cabinet's own hardware (only on the cabinet)\n"
    "  VR_NVRAM_DIR=DIR       where the settings, credits and statistics are kept\n"
    "                         (default $XDG_STATE_HOME/vrride/nvram, else\n"
    "                         $HOME/.local/state/vrride/nvram)\n"
    "  VR_ROOT_PREFIX=DIR     where the cabinet's own paths and markers land\n"
    "                         (default $XDG_RUNTIME_DIR/vrride/root, else\n"
    "                         $TMPDIR or /tmp, /vrride-UID/root)\n"
    "  VR_PANEL_CONFIG=FILE   the keys and buttons, as lines like those below\n"
    "                         (default $XDG_CONFIG_HOME/vrride/panel.conf, else\n"
    "                         $HOME/.config/vrride/panel.conf, when it exists)\n"
    "  VR_PANEL_SCRIPT=FILE   a scripted panel instead of the mouse and keys\n"
    "  VR_ATTENDANT=off|on    the automatic attendant (on)\n"
    "  VR_JVS_NODES=0|1|2     simulated I/O boards (1; 0 is a missing board)\n"
    "  VR_AUDIO=null|wav:FILE|alsa:DEVICE\n"
    "                         the sound output (default: the sound card, else none)\n"
    "  VRRIDE_CONSOLE=verbose the engine's full start-up listing on standard error\n"
    "  VUD_DIR=DIR            the data directory (scripts/run.sh sets the build's)\n"
    "\n"
    "Keys and buttons (the defaults):\n";

// The game reads its one option, "-t", as the whole command line.
bool runs(int argc, char** argv) { return argc == 1 || (argc == 2 && std::strcmp(argv[1], "-t") == 0); }

}  // namespace

int main(int argc, char** argv) {
  ov::g_pWindowTitle = "VRB - two-player light-gun ride (vrride)";
  if (runs(argc, argv)) {
    std::string error;
    if (!vrrideCabinetReady(&error)) {
      std::fprintf(stderr, "vrride: %s: the simulated cabinet cannot work, so the program ends\n", error.c_str());
      return 1;
    }
    // Stage 1 rides the data set's fixture course, whose stage events drive
    // the vehicle and bring a wave of enemies; stage 1's own placeholder
    // course has no events, so its vehicle would stand and nothing appear.
    // Without the data set its files are reported missing, as any missing file.
    VRBStageManager::setStageDataTbl(1, dataset::fixtureCourse());
    // Its first wave is of the reference species, standing in for spiders
    // (the course's own spiders come later): it has no effects of its own
    // and shows the spider's. Said once here rather than at every hit and
    // death.
    vrbFenwirth::setReferenceSpeciesStandsIn(true);
    vud::Platform::diagnosis(vud::EL_INFO,
                             "vrride: the data set's fixture course rides as stage 1; its first spiders are the "
                             "reference species standing in for the spider species, and their hits and deaths show "
                             "the spider's effects\n");
    return ov::sWinProc_RunProgram(argc, argv);
  }
  const bool asked = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
  std::FILE* out = asked ? stdout : stderr;
  if (!asked) {
    const char* unknown = argv[argc - 1];
    for (int i = argc - 1; i >= 1; --i) {
      if (std::strcmp(argv[i], "-t") != 0) unknown = argv[i];
    }
    std::fprintf(stderr, "vrride: unknown option %s\n", unknown);
  }
  std::string keys = vrpanel::describeBindings(vrpanel::PanelConfig::defaults());
  std::string indented;
  for (size_t at = 0; at < keys.size();) {
    const size_t end = keys.find('\n', at);
    indented += "  " + keys.substr(at, end - at + 1);
    at = end + 1;
  }
  std::fprintf(out, "%s%s  the mouse aims player 1's gun\n", kUsage, indented.c_str());
  return asked ? 0 : 2;
}
