// Root classes of the reflection library. palvoren::Core is the base of the
// library's own classes, so they reach the platform functions by inheritance.
// None of these classes holds data.
#pragma once

#include "base/platform/Platform.h"

namespace palvoren {

// Start-up record handed to the reflection library; only passed on.
struct PlatformConfig {
  vud::PlatformConfig vudConfig;
};

class Platform : public vud::Platform {
 public:
  // A null record is accepted: no field is read.
  static void initialize(PlatformConfig* config);
  static void terminate();
};

class Core : public Platform {
 public:
  static void initialize(PlatformConfig* config) { Platform::initialize(config); }
  static void terminate() { Platform::terminate(); }
};

// The data-free base that forbids copying.
class NonCopyable : public Core {
 public:
  NonCopyable() = default;
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;
};

inline void Platform::initialize(PlatformConfig* config) {
  vud::Platform::initialize(config != nullptr ? &config->vudConfig : nullptr);
}

inline void Platform::terminate() { vud::Platform::terminate(); }

}  // namespace palvoren
