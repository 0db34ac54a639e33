// The particle-vertex kinds: each particle goes to the render adapter as one
// particle vertex (position, size, texture rectangle, colour, angle,
// texture index) that the adapter expands into a camera-facing sprite.
//
//  103 ParticleBillboardPV  the extended billboard's pool, bursts, emitter
//                           areas and pre-roll; a burst is emitted whole
//                           (the limit is tested once before it), and once
//                           the limit is met the burst timer is never reset
//  105 SparklingTail        a trail behind the leaf (or a node of the
//                           branch's coordinate object): each frame a
//                           random count of sparks spread along the path
//                           from the newest recorded position back to the
//                           previous one, as a line, a three-point Bezier
//                           curve or a spline through five positions once
//                           the history is full; all in world space
//
// Both share the particle family's pieces (FnmParticleFamily.h) and one
// particle step here; 103 packs key colours wrapped, 105 clamped. The
// rotation modes: 0 (or below) the birth angle, 1 the exact screen angle of
// the velocity, 2 and above the approximated one. What disables them is the
// extended billboard's list (see FnmParticleEx.h) with their own block
// lengths (58 and 53 words); 105 also needs a path type of 0 to 2. Main
// thread only.
#pragma once

#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkMomKinds.h"
#include "layout/modules/FnmParticleFamily.h"

class QvTexture;

// Where a kind's block keeps the words the two kinds share. The pattern
// words follow the colour keys in one order: colour loop, pattern
// animation, resource bound, texture index, frame time, pattern loop,
// divisions, first, last, direction, random start.
struct FnmParticleVertexWords {
  u32 count;
  u32 width, height, keepAspect, sizeAnimation, sizeKeys, sizeLoop, leafColour, blend, pool;
  u32 limitMode, limitValue, angle, rotation, velocityMode, velocity, speed, acceleration;
  u32 lifeMode, lifeValue, colourKeys;
};

class _fnmParticleVertexBase : public _fnkMomBase {
 public:
  struct _stParticlePV : FnmParticleCore {
    f32 width, height;
    s32 poolIndex;  // the pool's own bookkeeping
    _stParticlePV* prev;
    _stParticlePV* next;
  };

  void DrawCallingNow(ZvMatrix* leaf, float) override;

  bool isDisabled() const { return (flags & FLAG_FAILED) != 0; }
  const _stParticlePV* liveParticles() const { return m_pool.live(); }
  u32 liveCount() const { return m_pool.liveCount(); }
  u32 emittedCount() const { return m_emitted; }

  // Advances one particle by the step and stores its vertex.
  void _ParticleMainExec(_stParticlePV* p, f32 step);
  // Advances one particle without drawing (the pre-roll).
  void _ParticlePreExec(_stParticlePV* p, f32 step);

 protected:
  _fnmParticleVertexBase(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmParticleVertexWords& w,
                         FnmColorPacking packing);
  // The start both kinds make: patterns, pool, texture, keys. False (and
  // disabled) when something cannot work.
  bool startParticles();
  // Acceleration, size, angle, pattern and its timer of a new particle, then
  // its ages and life; links it.
  void finishParticle(_stParticlePV* p);
  bool limitReached(bool preroll) const {
    return _fnmEmissionLimitReached(m_limitMode, m_limitValue, m_emitted, m_running, preroll);
  }
  FnmParticleLook look() const { return {&m_patterns, m_patternAnimation, &m_sizes, m_sizeAnimation != 0, m_sizeLoop}; }
  // The camera-plane axes for the velocity angle (rotation above 0).
  void refreshAxes();
  void disable() { flags |= FLAG_FAILED; }

  FnmParticleVertexWords m_words;
  FnmColorPacking m_packing;
  f32 m_width[2] = {}, m_height[2] = {};
  bool m_keepAspect = false;
  s32 m_sizeAnimation = 0;
  bool m_sizeLoop = false, m_leafColour = false;
  s32 m_blendMode = 3, m_textureIndex = 0, m_poolSize = 0;
  s32 m_limitMode = 0;
  f32 m_limitValue = 0.0f;
  f32 m_angle[2] = {};
  s32 m_rotationMode = 0, m_velocityMode = 0;
  f32 m_velocity[3][2] = {}, m_speed[2] = {}, m_acceleration[3][2] = {};
  s32 m_lifeMode = 0;
  f32 m_lifeValue = 0.0f;
  bool m_colourLoop = false, m_patternAnimation = false, m_randomStart = false;

  KfVector m_u{}, m_v{};
  bool m_axes = false;
  FnmPatternWalk m_patterns;
  FnmColorKeys m_colours;
  FnmSizeKeys m_sizes;
  QvTexture* m_texture = nullptr;
  FnmParticlePool<_stParticlePV, 92> m_pool;
  u32 m_emitted = 0;
  f32 m_keptStep = 0.0f, m_running = 0.0f;
  bool m_worldEmission = false;
};

class _fnmParticleBillboardPV : public _fnmParticleVertexBase {
 public:
  static constexpr u32 kWords = 58;

  _fnmParticleBillboardPV(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmParticleBillboardPV>(t, b, l);
  }
  static u32 GetId() { return 103; }
  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix* leaf, float step) override;

  f32 burstTimer() const { return m_timer; }
  s32 _CreateParticle(_stParticlePV* p, const ZvMatrix* leaf);

 private:
  // One whole burst unless the limit is met; true when it was emitted.
  bool burst(const ZvMatrix* leaf);

  FnmEmitter m_emitter;
  f32 m_interval = 0.0f, m_preroll = 0.0f, m_timer = 0.0f;
  s32 m_perEmission = 0;
};

class _fnmSparklingTail : public _fnmParticleVertexBase {
 public:
  static constexpr u32 kWords = 53;

  _fnmSparklingTail(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmSparklingTail>(t, b, l);
  }
  static u32 GetId() { return 105; }
  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix* leaf, float step) override;

  // The positions recorded, newest first, and how many are filled.
  const KfVector* history() const { return m_history; }
  s32 filled() const { return m_filled; }
  // The placement of the last frame's sparks: 0 none, 1 the line, 2 the
  // Bezier curve, 3 the spline.
  s32 lastPlacement() const { return m_placement; }
  s32 _CreateParticle(_stParticlePV* p, const KfVector* position);
  void _GetNodeWorldPos(KfVector* out, const ZvMatrix* leaf) const;

 private:
  // The sparks of one frame along the path.
  void emit(f32 step);

  s32 m_path = 0, m_points = 0, m_filled = 0;
  f32 m_delay = 0.0f;
  s32 m_min = 0, m_max = 0, m_node = -1;
  KfVector m_offset{};
  KfVector m_history[5] = {};
  bool m_paused = false;
  s32 m_placement = 0;
};
