// Brings up the audio middleware's file access for a test, benchmark or fuzz
// target that reads files without the game's sound start-up, and takes it
// down again. The set-up is counted, so a later sound start-up in the same
// process only counts it.
#pragma once

#include "audio/middleware/osq_linux.h"
#include "audio/middleware/osqm.h"

namespace vrtest {

class FileLayer {
 public:
  // Paths are looked up under `root` (null: as they stand). Framework 1 runs
  // the middleware's servers only in OSQM_ExecMain (which
  // FileManager::execute and blocking reads call); 2 adds its threads.
  explicit FileLayer(const char* root = nullptr, s32 framework = OSQM_FRAMEWORK_NOTHRD)
      : m_ok(setUp(root, framework)) {}
  ~FileLayer() {
    if (m_ok) OSQLINUX_ShutdownFileAccess();
  }
  FileLayer(const FileLayer&) = delete;
  FileLayer& operator=(const FileLayer&) = delete;

  bool isReady() const { return m_ok; }

 private:
  static bool setUp(const char* root, s32 framework) {
    OSQLINUX_FSPRM parameters{root};
    return OSQLINUX_SetupFileAccess(root != nullptr ? &parameters : nullptr, framework) == 1;
  }

  bool m_ok;
};

}  // namespace vrtest
