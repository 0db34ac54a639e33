// The particle family's shared pieces, private to the particle kinds (101
// and the kinds that reuse its pool, emitter and keys): a fixed pool of
// particle records with an idle and a live list, the emitter-area sampler
// around a base point, the velocity and life steps, the colour-key track
// with its packing policy, the size keys, the texture-pattern walker and
// the camera-plane axes.
//
// Random values come in two kinds, drawn in the order the steps name them:
// table-between(a, b) = a + (b − a) × the next entry of the runtime's fixed
// table (cheap, for a particle's shape), between(a, b) from the program's
// MT generator (min when |b − a| is below the float epsilon, with no draw).
//
// Nothing here allocates after a pool is set up; main thread only, as the
// modules.
#pragma once

#include <memory>
#include <new>
#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/math/ZvInterpolation.h"
#include "layout/math/ZvMatrix.h"
#include "layout/render/KfParticleBillboard.h"

inline constexpr f32 kFnmParticleEpsilon = 1.1920929e-7f;
// Times below this count as none (intervals, pre-roll, cycles, pauses).
inline constexpr f32 kFnmShortestTime = 0.0001f;
// The pre-roll's steps are bounded: a pre-roll far longer than the interval
// (or one whose running sum stops growing in single precision) would never
// end, and the pool has long been in its steady state.
inline constexpr u32 kFnmMostPrerollSteps = 100000;
inline constexpr KfVector kFnmUp = {0.0f, 1.0f, 0.0f, 0.0f};

// table-between and between (see above); sign-random is 2 × MT − 1.
f32 _fnmTableBetween(f32 a, f32 b);
f32 _fnmBetween(f32 a, f32 b);
f32 _fnmSignRandom();
// (table-between of x, then y, then z) over ranges of (min, max).
KfVector _fnmTableVector(const f32 range[3][2]);
// A packed 0xAARRGGBB colour as a vertex colour.
ov::_sSerial::_sColor8 _fnmColour8(u32 argb);

// v / |v|, or `fallback` when the squared length is not above the float
// epsilon.
KfVector _fnmUnitOr(const KfVector& v, const KfVector& fallback);
KfVector _fnmCross(const KfVector& a, const KfVector& b);
inline f32 _fnmDot(const KfVector& a, const KfVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// What every particle of the family keeps; a kind's record adds its own
// fields and the list links of the pool.
struct FnmParticleCore {
  KfVector acceleration, velocity, position;
  f32 sizeTime, colorTime;
  f32 life;  // remaining life time, or the speed limit
  f32 patternTimer;
  s32 pattern;  // row × n + column
  s32 angle;    // 1/65536 turn
  s32 dead;
};

// The pool of particle records R. R has the members prev, next (R*),
// poolIndex (s32) and dead (s32). Records live in one array allocated at
// set-up and zeroed, so a field a kind leaves unset reads 0; emission and
// removal only relink them. The live list is newest first. LayoutBytes is
// the record size the layout data counts a pool in: a pool whose byte size
// does not fit a signed 32-bit count is refused.
template <class R, s32 LayoutBytes = 120>
class FnmParticlePool {
 public:
  static constexpr s32 kLayoutRecordBytes = LayoutBytes;

  // Sizes of 0 or below, or too large, are unusable: past the particle cap a
  // count is a corrupt layout word, not a pool.
  static bool usableSize(s32 size) {
    return size > 0 && size <= 0x7FFFFFFF / kLayoutRecordBytes && size <= kKfParticleMaxCount;
  }
  // Allocates (or, when already allocated at this size, reuses) the records,
  // zeroes them and chains them all into the idle list. False when the size
  // is unusable or there is no memory.
  bool setUp(s32 size) {
    if (!usableSize(size)) return false;
    if (m_records == nullptr || m_size != size) {
      m_records.reset(new (std::nothrow) R[static_cast<size_t>(size)]);
      if (m_records == nullptr) return false;
      m_size = size;
    }
    for (s32 i = 0; i < m_size; ++i) {
      m_records[i] = R{};
      m_records[i].poolIndex = i;
      m_records[i].next = i + 1 < m_size ? &m_records[i + 1] : nullptr;
    }
    m_idle = &m_records[0];
    m_live = nullptr;
    return true;
  }
  bool ready() const { return m_records != nullptr; }
  s32 size() const { return m_size; }

  // The idle head, unlinked (its fields as the last particle left them), or
  // null when every record is live.
  R* take() {
    R* p = m_idle;
    if (p == nullptr) return nullptr;
    m_idle = p->next;
    if (m_idle != nullptr) m_idle->prev = nullptr;
    p->next = p->prev = nullptr;
    return p;
  }
  // Puts a taken record in front of the live list.
  void link(R* p) {
    p->prev = nullptr;
    p->next = m_live;
    if (m_live != nullptr) m_live->prev = p;
    m_live = p;
  }
  // Moves every live record with the dead flag to the front of the idle
  // list.
  void removeDead() {
    R* p = m_live;
    while (p != nullptr) {
      R* next = p->next;
      if (p->dead != 0) {
        if (p->prev != nullptr) p->prev->next = next;
        if (next != nullptr) next->prev = p->prev;
        if (m_live == p) m_live = next;
        p->prev = nullptr;
        p->next = m_idle;
        if (m_idle != nullptr) m_idle->prev = p;
        m_idle = p;
      }
      p = next;
    }
  }
  R* live() const { return m_live; }
  u32 liveCount() const {
    u32 n = 0;
    for (const R* p = m_live; p != nullptr; p = p->next) ++n;
    return n;
  }

 private:
  std::unique_ptr<R[]> m_records;
  s32 m_size = 0;
  R* m_live = nullptr;
  R* m_idle = nullptr;
};

enum FNM_EMITTER_AREA : s32 {
  FNM_EMITTER_SPHERE_SURFACE = 1,
  FNM_EMITTER_BOX_VOLUME = 2,
  FNM_EMITTER_BOX_SURFACE = 3,  // any other value: the sphere's volume
};

// Where particles are born: an area around a base point, which may be given
// relative to the current camera (along its right vector, world up and
// against the viewing direction).
struct FnmEmitter {
  s32 area = 0;
  KfVector base{};
  bool cameraRelative = false;
  f32 radius = 0.0f;
  KfVector box{};

  // The base point of this frame: without a current camera a camera-relative
  // base is taken as given.
  KfVector basePoint() const;
  // One position drawn in the area around `at` (MT draws).
  KfVector sample(const KfVector& at) const;
};

// velocity += acceleration × step, then position += velocity × step.
void _fnmParticleMove(KfVector* position, KfVector* velocity, const KfVector& acceleration, f32 step);

enum FNM_LIFE_MODE : s32 {
  FNM_LIFE_TIME = 0,        // the life value counts down by the step
  FNM_LIFE_SPEED_UP = 1,    // dies once the speed reaches the life value
  FNM_LIFE_SPEED_DOWN = 2,  // dies once the speed falls to it
};
// The life test: true when the particle dies this step (other modes never).
bool _fnmParticleDies(s32 mode, f32* life, const KfVector& velocity, f32 step);

// The emission limit: 1 by count (the limit value truncated, or as a float
// in the pre-roll), 2 by running time (not in the pre-roll); other modes
// none.
bool _fnmEmissionLimitReached(s32 mode, f32 value, u32 emitted, f32 running, bool preroll);

// A new particle's velocity: mode 1 the unit vector from the base point
// (or `radial` false: a random direction) times between(speed); mode 0 the
// table ranges; other modes none (0).
KfVector _fnmParticleVelocity(s32 mode, const KfVector& from, bool radial, const f32 speed[2], const f32 ranges[3][2]);

enum class FnmColorPacking { Wrap, Clamp };

// A colour-key list: key 0's duration counts only in the cycle; the colour
// at time t blends key i and i + 1 over key i + 1's duration.
class FnmColorKeys {
 public:
  struct Key {
    f32 duration, r, g, b, a;
  };
  // Reads the list at word `word`. False (the module is unusable) without
  // keys, for a key outside the image or a negative duration.
  bool read(const FnkMomParam& p, u32 word, FnmColorPacking packing);
  f32 cycle() const { return m_cycle; }
  u32 firstPacked() const { return m_first; }
  // The last key's packed colour (0 without keys).
  u32 lastPacked() const {
    return m_keys.empty() ? 0u : pack(m_keys.back().r, m_keys.back().g, m_keys.back().b, m_keys.back().a);
  }
  // The packed colour (0xAARRGGBB) at time t.
  u32 at(f32 t) const;
  // Colour time += step, then wrapped by the cycle (loop, and a cycle above
  // 0.0001) or held at the cycle's end.
  void advance(f32* time, f32 step, bool loop) const;
  u32 pack(f32 r, f32 g, f32 b, f32 a) const;

 private:
  std::vector<Key> m_keys;
  FnmColorPacking m_packing = FnmColorPacking::Wrap;
  f32 m_cycle = 0.0f;
  u32 m_first = 0;
};

// The size keys of a particle: two keys scale linearly over key 1's
// duration, more keys follow a KB spline whose key times are the running
// sums of the durations.
class FnmSizeKeys {
 public:
  // Reads the list at `word` and builds the slopes or the spline. False
  // with fewer than two keys, a key outside the image or a spline that
  // cannot be built.
  bool read(const FnkMomParam& p, u32 word);
  // Reads only the key count (the constructor's check).
  static u32 count(const FnkMomParam& p, u32 word) { return p.listCount(word); }
  f32 cycle() const { return m_cycle; }
  // The (width, height) scale at size time t.
  void scale(f32 t, f32* sx, f32* sy) const;

 private:
  f32 m_cycle = 0.0f;
  f32 m_base[2] = {1.0f, 1.0f};
  f32 m_slope[2] = {0.0f, 0.0f};
  std::unique_ptr<ZvInterpolationKBSpline> m_spline;
};

// The walk through the n × n texture patterns from a first to a last one:
// 0 forwards (first < last), 1 forwards wrapping past the end (first ≥
// last), 2 backwards wrapping (first < last), 3 backwards (first ≥ last);
// -1 none (pattern 0, the whole texture).
struct FnmPatternWalk {
  s32 walk = -1;
  s32 n = 1, first = 0, last = 0;
  f32 frameTime = 0.0f;
  bool loop = false;

  // Sets the walk up; false when the range lies outside the texture (the
  // module is unusable). A direction other than 0 and 1 leaves walk -1.
  bool setUp(s32 divisions, s32 firstPattern, s32 lastPattern, s32 direction, f32 frame, bool patternLoop);
  s32 count() const { return n * n; }
  // A random pattern of the walk's range (MT); a divisor of 0 keeps the
  // lower bound.
  s32 randomPattern() const;
  // Counts the frame timer down by the step; when it runs out the pattern
  // moves on by the walk (restarting at the first or staying on the last).
  void advance(s32* pattern, f32* timer, f32 step) const;
  // The UVs of a pattern: left, top, right, bottom.
  void uv(s32 pattern, f32 out[4]) const;
};

// How a kind's particles look as they age: the pattern walk and the size
// keys (`sizeOn`, with the size loop).
struct FnmParticleLook {
  const FnmPatternWalk* patterns;
  bool patternAnimation;
  const FnmSizeKeys* sizes;
  bool sizeOn, sizeLoop;

  // Advances the pattern and the size time by the step; the four UVs (left,
  // top, right, bottom) and the scale of this frame. Past the size cycle
  // the size time restarts at 0 (loop) or holds the cycle's end.
  void step(FnmParticleCore* p, f32 step, f32 uv[4], f32* sx, f32* sy) const;
  // The pre-roll's step: the life test first (a dead particle is not
  // moved); the ages grow, the size time keeping its remainder past the
  // cycle (loop); then the motion.
  void preStep(FnmParticleCore* p, s32 lifeMode, f32 step) const;
};

// Draws the live particles (newest first) in batches that fit the
// environment's store of `capacity` records, `perParticle` records a
// particle: `begin` starts a batch, `end` submits it, `draw` stores one
// particle. So every particle is drawn and nothing is written past the
// store.
template <class R, class Begin, class End, class Draw>
void _fnmDrawBatched(R* live, s32 perParticle, s32 capacity, Begin begin, End end, Draw draw);

// The camera-plane axes from the current camera's view direction D: U =
// normalise(D × Y), V = normalise(U × D), each (0, 1, 0) when degenerate.
// False (the axes kept) without a current camera.
bool _fnmCameraPlaneAxes(KfVector* u, KfVector* v);
// The billboard matrix: the transpose of the current camera's view
// rotation; the identity without a camera.
void _fnmCameraBillboard(ZvMatrix* out);
// The current camera's eye and target; false without one.
bool _fnmCameraEyeTarget(KfVector* eye, KfVector* target);

// The rotation turning unit vector `from` onto `to` (see the .cpp for the
// angle's quantisation); opposite vectors turn half a turn about an axis
// perpendicular to `from`.
void _fnmCreateQuaternion(ZvQuaternion* out, const KfVector& from, const KfVector& to);
// The rotation matrix of a unit quaternion, translation 0.
void _fnmQuaternionMatrix(ZvMatrix* out, const ZvQuaternion& q);
// The screen angle (1/65536 turn) of a velocity on the camera plane: exact
// (mode 2) or the table approximation (modes above 2).
s32 _fnmVector2Angle(const KfVector& velocity, const KfVector& u, const KfVector& v, s32 mode);

// The pre-roll: while t is below the pre-roll time, one burst, the pre-roll
// step of every live particle and the removal of the dead; t += interval.
// Nothing unless both times are above 0.0001; at most
// kFnmMostPrerollSteps steps, and it stops where t no longer grows.
template <class Pool, class Burst, class Step>
void _fnmPreroll(Pool& pool, f32 interval, f32 preroll, Burst burst, Step step) {
  if (!(interval > kFnmShortestTime) || !(preroll > kFnmShortestTime)) return;
  f32 t = 0.0f;
  for (u32 steps = 0; t < preroll && steps < kFnmMostPrerollSteps; ++steps) {
    burst();
    for (auto* q = pool.live(); q != nullptr; q = q->next) step(q);
    pool.removeDead();
    const f32 next = t + interval;
    if (!(next > t)) break;
    t = next;
  }
}

// The store's record count now; 0 without an environment.
s32 _fnmStoreCount();

template <class R, class Begin, class End, class Draw>
void _fnmDrawBatched(R* live, s32 perParticle, s32 capacity, Begin begin, End end, Draw draw) {
  begin();
  for (R* p = live; p != nullptr; p = p->next) {
    if (_fnmStoreCount() + perParticle > capacity) {
      end();
      begin();
    }
    draw(p);
  }
  end();
}
