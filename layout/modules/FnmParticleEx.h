// The extended billboard particle kind (101): a fixed pool of particles
// emitted in bursts at an interval from an emitter area around a base
// point, each moved by its own velocity and acceleration one explicit step
// a frame, coloured by colour keys over its age, optionally scaled by size
// keys, walked through texture patterns of the leaf's texture and drawn as
// textured quads that face the camera (facing 0), stand upright about the
// world Y axis (1) or keep an orientation of their own (2); a quad turns by
// its angle, once at birth, or with its velocity on the screen.
//
// Particles are emitted and removed in ExecCallingNow and moved, aged and
// drawn in DrawCallingNow, so a particle is moved in the frame it is born,
// and a particle that dies is drawn once more fully transparent and returns
// to the pool in the next frame. A pre-roll runs the effect ahead at the
// first ExecCalling1st.
//
// What cannot work disables the module (it neither emits, moves nor draws):
// a block shorter than the kind's 65 words; a pool size of 0 or below, or
// one too large for the layout's record count; size animation with fewer
// than two size keys; pattern animation on a leaf without enough resources
// or with a pattern range outside the texture; no leaf texture; no colour
// keys or a negative key duration; no memory. Without a current camera the
// camera's steps are skipped that frame (identity billboard, the stored
// angle, the base point as given). Main thread only.
#pragma once

#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkMomKinds.h"
#include "layout/modules/FnmParticleFamily.h"

class QvTexture;

class _fnmParticleBillboardEx : public _fnkMomBase {
 public:
  // The parameter block's word count.
  static constexpr u32 kWords = 65;

  struct _stParticle : FnmParticleCore {
    f32 corner[4][2];  // (−w/2, +h/2), (−w/2, −h/2), (+w/2, +h/2), (+w/2, −h/2), maybe turned
    s32 poolIndex;
    _stParticle* prev;
    _stParticle* next;
  };

  _fnmParticleBillboardEx(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmParticleBillboardEx>(t, b, l);
  }
  static u32 GetId() { return 101; }

  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix* leaf, float step) override;
  void DrawCallingNow(ZvMatrix* leaf, float) override;

  bool isDisabled() const { return (flags & FLAG_FAILED) != 0; }
  // The live list, newest first.
  const _stParticle* liveParticles() const { return m_pool.live(); }
  u32 liveCount() const { return m_pool.liveCount(); }
  u32 emittedCount() const { return m_emitted; }
  s32 patternWalk() const { return m_patterns.walk; }

  // Initialises one taken particle and links it (0 for a null record); a
  // null leaf matrix (the pre-roll) adds no leaf origin.
  s32 _CreateParticle(_stParticle* p, const ZvMatrix* leaf);
  // Advances one particle by the step and stores its four vertices.
  void _ParticleMainExec(_stParticle* p, f32 step);
  // Advances one particle without drawing (the pre-roll).
  void _ParticlePreExec(_stParticle* p, f32 step);
  // The packed colour at a colour time.
  u32 _GetParticleColor(f32 colorTime) const;

 private:
  // One burst; true when at least one attempt was made.
  bool emit(const ZvMatrix* leaf, bool preroll);
  bool limitReached(bool preroll) const {
    return _fnmEmissionLimitReached(m_limitMode, m_limitValue, m_emitted, m_running, preroll);
  }
  FnmParticleLook look() const { return {&m_patterns, m_patternAnimation, &m_sizes, m_sizeAnimation == 1, m_sizeLoop}; }
  void preroll();
  // Begins a batch of quads in the environment's store.
  void beginBatch();

  // The block.
  s32 m_facing = 0;
  f32 m_direction[3][2] = {};
  FnmEmitter m_emitter;
  bool m_worldEmission = false;
  f32 m_width[2] = {}, m_height[2] = {};
  bool m_keepAspect = false;
  s32 m_sizeAnimation = 0;
  bool m_sizeLoop = false;
  bool m_leafColour = false;
  s32 m_poolSize = 0;
  f32 m_interval = 0.0f;
  s32 m_perEmission = 0;
  s32 m_limitMode = 0;
  f32 m_limitValue = 0.0f;
  f32 m_angle[2] = {};
  s32 m_rotationMode = 0;
  s32 m_velocityMode = 0;
  f32 m_velocity[3][2] = {}, m_radialSpeed[2] = {}, m_acceleration[3][2] = {};
  s32 m_lifeMode = 0;
  f32 m_lifeValue = 0.0f;
  f32 m_preroll = 0.0f;
  bool m_colourLoop = false;
  bool m_patternAnimation = false;
  s32 m_resourceBound = 0;
  bool m_randomStart = false;

  // The state.
  ZvMatrix m_billboard{};
  KfVector m_u{}, m_v{};
  bool m_axes = false;  // U and V are this frame's camera's
  s32 m_textureIndex = 0;
  s32 m_blendMode = 3;
  FnmPatternWalk m_patterns;
  u32 m_emitted = 0;
  f32 m_keptStep = 0.0f, m_timer = 0.0f, m_running = 0.0f;
  FnmColorKeys m_colours;
  FnmSizeKeys m_sizes;
  QvTexture* m_texture = nullptr;
  FnmParticlePool<_stParticle> m_pool;
  std::unique_ptr<ZvMatrix[]> m_orientations;
  // The side of an upright quad in this draw (facing 1).
  KfVector m_side{1.0f, 0.0f, 0.0f, 0.0f};
};
