// The billboard particle kind (100): a thin driver of the runtime's own
// particle system. At the start of its window it fills the system's setup
// record from the block and builds one matrix per placement entry; every
// frame inside the window it steps the whole system once to the module's
// time (pushed by a keyed wind when asked), and in the draw phase it draws
// that one system under each placement matrix in turn, with the leaf's
// texture and the block's blend mode. So n placements cost one simulation
// and n draws.
//
// The keyed wind runs from construction and advances on frames inside the
// window only; without its loop word it ends at the last key and the wind
// then stays as it was. A key with a duration of 0 (or a drawn duration
// below 0 or NaN, which counts as 0) reaches its target at once, and a pass
// over keys that all take no time ends the wind instead of spinning; one
// frame takes at most 1024 keys, and drops the rest of its time.
//
// What cannot work disables the module: an empty wind key list in wind
// mode 1 (at construction); no placement, a particle count of 0 or below or
// too large to size, or no memory (at start, which also ends it). A texture
// index outside the leaf texture draws nothing. A second start frees what
// the first allocated. Main thread only.
#pragma once

#include <memory>

#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkMomKinds.h"
#include "layout/render/KfParticleBillboard.h"

class _fnmParticleBillboard : public _fnkMomBase {
 public:
  // The parameter block's word count.
  static constexpr u32 kWords = 71;
  // Wind bits of the state flags.
  static constexpr u32 FLAG_WIND_RUNNING = 0x1;
  static constexpr u32 FLAG_WIND_FINISHED = 0x2;

  _fnmParticleBillboard(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  ~_fnmParticleBillboard() override;
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmParticleBillboard>(t, b, l);
  }
  static u32 GetId() { return 100; }

  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix* leaf, float step) override;
  void ExecCallingAfter(ZvMatrix*, float) override;
  void DrawCallingNow(ZvMatrix*, float) override;

  // Frees the particle system and the placement matrices; ended.
  void _release();
  // Takes the wind key at the key index, drawing its duration too when
  // `drawDuration` is set; 1 when the key has time left, else 0.
  s32 _SetWindParam(u32 drawDuration);
  // Advances the keyed wind by one call.
  void _SetWindInnerSet(float step);
  // The current key's random rule for one value.
  f32 _GetValueRandom(f32 min, f32 max, u32 seed) const;

  bool isDisabled() const { return (flags & FLAG_FAILED) != 0; }
  bool isEnded() const { return (flags & FLAG_ENDED) != 0; }
  const KfParticleBillboard* system() const { return m_system; }
  u32 placementCount() const { return m_placementCount; }
  const ZvMatrix* placements() const { return m_placements.get(); }
  const KfVector& wind() const { return m_wind; }
  const KfVector& windValue() const { return m_value; }
  u32 windIndex() const { return m_keyIndex; }

 private:
  // One wind key as read from its entry.
  struct Key {
    s32 random = 0;
    bool add = false;
    f32 range[4][2] = {};  // x, y, z, duration
    s32 interpolation = 0;
    f32 exponent[2] = {};
    s32 ease = 0;
  };
  bool readKey(u32 index, Key* out) const;

  s32 m_textureIndex = 0;
  s32 m_blendMode = 4;
  s32 m_windMode = 0;
  bool m_windLoop = false;
  u32 m_keyCount = 0;
  std::unique_ptr<u64[]> m_storage;  // the particle system's block, aligned for pointers
  KfParticleBillboard* m_system = nullptr;
  std::unique_ptr<ZvMatrix[]> m_placements;
  u32 m_placementCount = 0;

  // The keyed wind.
  bool m_hasKey = false;
  Key m_key;
  KfVector m_wind{}, m_value{}, m_start{}, m_target{};
  u32 m_keyIndex = 0;
  f32 m_duration = 0.0f, m_remaining = 0.0f, m_pending = 0.0f, m_exponent = 0.0f;
};
