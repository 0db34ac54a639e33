// Starts the reflection library once for a fuzz target, with its messages
// silenced: broken input is expected and reported on every run.
#pragma once

#include "base/reflection/System.h"

namespace fuzz {

inline void startQuietLibrary() {
  static const bool started = [] {
    palvoren::System::initializeSystem(0, nullptr);
    vud::Platform::setDiagnosisHandler([](vud::ErrorLevel, const char*) {});
    return true;
  }();
  (void)started;
}

}  // namespace fuzz
