// The run configuration of the program off the cabinet: which back-end, where
// the emulated boards keep their memories, where the platform's absolute
// paths land, and what stands in front of the simulated cabinet.
//
// With no settings the program runs on the emulated back-end, with
//   its NVRAM directory  $XDG_STATE_HOME/vrride/nvram
//                        (else $HOME/.local/state/vrride/nvram), so the
//                        settings, credits and statistics last;
//   its root prefix      $XDG_RUNTIME_DIR/vrride/root
//                        (else $TMPDIR or /tmp, /vrride-UID/root), so marker
//                        files such as "/var/tmp/seatini" last until that
//                        directory is cleared, as a power cycle would clear
//                        them on the cabinet;
// the desktop panel and the automatic attendant. The settings, from the
// environment:
//   VR_BACKEND=real        the cabinet's own hardware: no root prefix, the
//                          NVRAM directory of the platform library, no panel
//                          and no attendant unless set
//   VR_ROOT_PREFIX=DIR     the root prefix
//   VR_NVRAM_DIR=DIR       the NVRAM directory
//   VR_PANEL_SCRIPT=FILE   the scripted panel with this script instead of the
//                          desktop panel (ScriptPanel.h)
//   VR_PANEL_CONFIG=FILE   the desktop panel's mapping (PanelConfig.h); by
//                          default $XDG_CONFIG_HOME/vrride/panel.conf (else
//                          $HOME/.config/vrride/panel.conf) when it exists
//   VR_ATTENDANT=off|on    the automatic attendant (Attendant.h)
//   VR_JVS_NODES=0|1|2     simulated JVS nodes on the base board (1; 0 is a
//                          cabinet whose I/O board is missing)
//   VR_REGION=1|2|3        the game region of the emulated cabinet's system
//                          record (1 Japanese, 2 English with the age
//                          ratings, 3 English; by default the platform's
//                          record: 1)
//
// Thread rules: at start-up, before any board opens.
#pragma once

#include <functional>
#include <string>

#include "platform/arcade/lib/am_backend.h"

namespace vrpanel {

struct RunConfig {
  AM_BACKEND backend = AM_BACKEND_EMULATED;
  std::string rootPrefix;   // "" none
  std::string nvramDir;     // "" the platform library's default
  std::string panelScript;  // "" the desktop panel
  std::string panelConfig;  // "" the default mapping
  bool desktopPanel = true;
  bool attendant = true;
  int jvsNodes = 1;
  int region = 0;  // 1 to 3 from VR_REGION; 0 the platform's default record
};

// An environment variable's value, or null when it is not set.
using Environment = std::function<const char*(const char* name)>;
// The process's own environment.
Environment processEnvironment();

// The settings of `env` over the defaults. False, with the reason, for a
// value that cannot be used (a relative directory, an unknown switch value)
// or when no directory is left to fall back on.
bool runConfigFrom(const Environment& env, RunConfig* out, std::string* error);

// Makes the directories (private to the user) and installs the back-end,
// root prefix and NVRAM directory in the platform library. False with the
// reason when a directory cannot be made.
bool applyRunConfig(const RunConfig& config, std::string* error);

}  // namespace vrpanel
