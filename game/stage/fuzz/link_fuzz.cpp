// Feeds arbitrary bytes to the animation registry's memory loader and reads
// the link transform of the course spline that loads: whatever the file
// holds, the placement it gives is finite and its rotation part is a
// rotation (rows of unit length) or the identity.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "anim/AnimDatabase.h"
#include "base/reflection/fuzz/FuzzLibrary.h"
#include "engine/core/Debug.h"
#include "game/stage/StageManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  static const bool quiet = [] {
    ov::_sDebug::setConsoleSink(nullptr);
    return true;
  }();
  (void)quiet;
  ixo::AnimDatabase* db = ixo::AnimDatabase::createFromMemory(data, static_cast<u32>(size), 0);
  if (db == nullptr) return 0;
  const ov::_sSerial::_sMatrix34 m = VRBStageManager::linkMatrix(db, "fuzz.ixo");
  for (const auto& row : m.m) {
    for (f32 v : row) {
      if (!std::isfinite(v)) __builtin_trap();
    }
    const f32 length = row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
    if (std::fabs(length - 1.0f) > 1e-3f) __builtin_trap();
  }
  db->destroy();
  return 0;
}
