// The library object of the animation classes, "ixo", and the library's
// process-wide settings.
//
// Every reflected class of the animation library names Libixo as its library.
// The library registers itself at start-up through its registrar, or on first
// use through getLibrary(); it binds no file extension of its own (animation
// files are bound when the animation registry starts).
//
// Thread rules: registration runs on the main thread during start-up.
#pragma once

#include "base/reflection/LibraryBase.h"
#include "base/reflection/SelfRegister.h"

namespace ixo {

class Libixo : public palvoren::LibraryOf<Libixo> {
 public:
  static constexpr int kVersion = 1002;

  const char* getLibraryName() const override { return "ixo"; }
  int getVersion() const override { return kVersion; }
  // Files of the previous version hold the same classes.
  bool testVersion(int version) const override { return isVersionWithin(version, 1001, kVersion); }
};

using LibixoRegister = palvoren::LibraryRegister<Libixo>;
extern LibixoRegister __gLibixoRegister;

// Process-wide settings of the animation library. Written only at start-up
// (or by tests); read by evaluation on the main thread.
struct Environment {
  // Below this squared dot product of the two candidate rotations a slerp
  // with a reference rotation lets the reference pick the candidate. 0.0
  // switches the reference off.
  static inline float _invSlerpEpsilon = 0.0f;
  // 0: an animation steps by its speed once per update (frame stepping);
  // 1: by the frame time elapsed since its last step, in frames of
  // _framePerSecond, times its speed.
  static inline u32 _updateMode = 0;
  static inline u16 _framePerSecond = 0;

  // Switches every animation to time-based steps at fps frames per second;
  // 0 means 60 over the engine's retraces per frame (_sSystem::
  // ulIntervalCount, taken as 1 when 0). Returns the rate stored.
  static u16 dependOnTime(u16 fps);
};

}  // namespace ixo
