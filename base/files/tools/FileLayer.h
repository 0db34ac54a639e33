// Brings up the audio middleware's file access for a program that reads
// files without the game's sound start-up (tools, benchmarks, fuzz targets),
// and takes it down again. The set-up is counted, so a later sound start-up
// in the same process only counts it.
#pragma once

#include "audio/middleware/osq_linux.h"
#include "audio/middleware/osqm.h"

namespace brevo::tools {

class FileLayer {
 public:
  // Framework 1 runs the middleware's servers only in OSQM_ExecMain (which
  // FileManager::execute and blocking reads call); 2 adds its threads.
  explicit FileLayer(s32 framework = OSQM_FRAMEWORK_NOTHRD)
      : m_ok(OSQLINUX_SetupFileAccess(nullptr, framework) == 1) {}
  ~FileLayer() {
    if (m_ok) OSQLINUX_ShutdownFileAccess();
  }
  FileLayer(const FileLayer&) = delete;
  FileLayer& operator=(const FileLayer&) = delete;

  bool isReady() const { return m_ok; }

 private:
  bool m_ok;
};

}  // namespace brevo::tools
