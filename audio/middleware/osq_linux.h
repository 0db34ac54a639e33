// Set-up of the kit's file system on this platform, and the one early call
// that makes file access work before the game's sound start-up runs.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/orv_sched.h"

// The file system's parameters: the root directory of the "LX" device
// (null: names are taken from the working directory).
struct OSQLINUX_FSPRM {
  const char* root_dir;
};

// Registers the "MFS" and "LX" devices, makes "LX" the default and reports
// the file system's errors through the OSQ error reporter. Counted: only the
// first call sets up (and sets the root); later calls only count, and the
// last shutdown tears down.
void OSQLINUX_SetupFileSystem(const OSQLINUX_FSPRM* prm);
void OSQLINUX_ShutdownFileSystem();
void OSQLINUX_SetupSound();
void OSQLINUX_ShutdownSound();

// File system, framework (code as for OSQM_SetupFramework) and talk library
// in one call, for users of the file handles that start before the sound
// does. Every step is counted, so the sound start-up making the same calls
// later only counts them. 1, or 0 for an unknown framework code (nothing is
// left set up then).
s32 OSQLINUX_SetupFileAccess(const OSQLINUX_FSPRM* prm, s32 framework_code);
// The matching shutdown, in reverse order.
void OSQLINUX_ShutdownFileAccess();
