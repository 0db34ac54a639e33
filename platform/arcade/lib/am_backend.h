// The platform library's settings for the machine it runs on.
//
// One back-end switch chooses between the cabinet's own hardware (`real`) and
// the in-process emulation of it (`emulated`). Emulated is the default and is
// what every test uses; nothing in the library chooses `real` by itself, and
// every real back-end refuses to open unless the switch says so. Setting the
// switch also sets the audio kit's back-end, so there is one setting.
//
// The root prefix is put in front of every absolute platform path ("/dev/...",
// "/proc/...", "/etc/...", "/var/...", "/tmp/..."). It is empty on the cabinet;
// tests and desktops point it at a directory of their own.
//
// The NVRAM directory holds the emulated boards' memory images (SRAM, flash,
// EEPROM).
//
// Thread rules: set everything at start-up, before any board is opened; the
// getters may be called from any thread afterwards.
#pragma once

#include <string>

#include "base/platform/Types.h"

enum AM_BACKEND {
  AM_BACKEND_EMULATED = 0,
  AM_BACKEND_REAL = 1,
};

void amBackendSet(AM_BACKEND backend);
AM_BACKEND amBackendGet();
inline bool amBackendIsReal() { return amBackendGet() == AM_BACKEND_REAL; }

// Null or "" clears the prefix. A trailing '/' is dropped.
void amBackendSetRootPrefix(const char* prefix);
const std::string& amBackendGetRootPrefix();
// The host path of an absolute platform path: the root prefix, then the path.
std::string amBackendPath(const char* platformPath);

// Null or "" goes back to the default, "nvram" under the root prefix (or in
// the working directory when there is no prefix).
void amBackendSetNvramDir(const char* directory);
std::string amBackendGetNvramDir();

// Takes the settings from the environment: VR_BACKEND ("real" opts in, any
// other value or none is emulated), VR_ROOT_PREFIX and VR_NVRAM_DIR. An
// unknown VR_BACKEND value is reported and ignored.
void amBackendConfigureFromEnvironment();
