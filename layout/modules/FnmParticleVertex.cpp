/*
 * Runs two kinds of textured particles over one shared base: one emits timed bursts from an area,
 * the other lays sparks along the recent path of a point. The constructors copy the layout words,
 * and the first call sets up the pool and the keys. Each later call emits, refreshes the camera
 * axes, frees dead records and keeps the step for the draw. The draw is what moves, ages and
 * stores the live particles, so a particle that dies there is freed by the next call. A set-up
 * that fails disables the module.
 */
#include "layout/modules/FnmParticleVertex.h"

#include <cmath>

#include "engine/math/Random.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/modules/FnmCommon.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvPrimLow.h"

namespace {

// The environment's store holds this many particle vertices between
// submissions.
constexpr s32 kStoreRecords = static_cast<s32>(QvEnv::kStoreBytes / sizeof(QvParticleVertex));

// Block words of the two kinds (see FnmParticleVertexWords).
constexpr FnmParticleVertexWords kWords103 = {58, 10, 12, 14, 15, 16, 17, 18, 19, 20, 23,
                                              24, 25, 27, 28, 29, 35, 37, 43, 44, 46};
constexpr FnmParticleVertexWords kWords105 = {53, 8,  10, 12, 13, 14, 15, 16, 17, 18, 19,
                                              20, 21, 23, 24, 25, 31, 33, 39, 40, 41};
// The colour key word is followed by eleven pattern words, so a block ends 12 words after it
// starts: 46 + 12 = 58 and 41 + 12 = 53.
static_assert(kWords103.colourKeys + 12 == kWords103.count && kWords105.colourKeys + 12 == kWords105.count,
              "the pattern words end each block");

// 103's own words.
enum : u32 { W103_AREA = 0, W103_WORLD = 1, W103_BASE = 2, W103_CAMERA_BASE = 5, W103_RADIUS = 6, W103_BOX = 7 };
enum : u32 { W103_INTERVAL = 21, W103_PER_EMISSION = 22, W103_PREROLL = 45 };
// 105's own words.
enum : u32 { W105_PATH = 0, W105_DELAY = 1, W105_MIN = 2, W105_MAX = 3, W105_NODE = 4, W105_OFFSET = 5 };

// The pattern words after the colour keys.
enum : u32 {
  // Offsets from the colour key word, which is itself offset 0. Keep the order, as each value
  // follows from the one before.
  P_COLOUR_LOOP = 1,
  P_ANIMATION,
  P_BOUND,
  P_TEXTURE_INDEX,
  P_FRAME_TIME,
  P_LOOP,
  P_DIVISIONS,
  P_FIRST,
  P_LAST,
  P_DIRECTION,
  P_RANDOM_START,
};

// t = 0 gives a and t = 1 gives b, while w is taken from a throughout.
KfVector blend(const KfVector& a, const KfVector& b, f32 t) {
  return {a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t, a.z * (1.0f - t) + b.z * t, a.w};
}

}  // namespace

_fnmParticleVertexBase::_fnmParticleVertexBase(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l,
                                               const FnmParticleVertexWords& w, FnmColorPacking packing)
    : _fnkMomBase(t, b, l), m_words(w), m_packing(packing) {
  _callState |= CALL_WANTS_DRAW;
  const FnkMomParam p(this);
  // Everything below reads at offsets inside the block, so a shorter one has to be turned away
  // first. The derived constructors check isDisabled() for the same reason.
  if (p.count() < w.count) {
    disable();
    return;
  }
  for (u32 k = 0; k < 2; ++k) {
    m_width[k] = p.f(w.width + k);
    m_height[k] = p.f(w.height + k);
    m_angle[k] = p.f(w.angle + k);
    m_speed[k] = p.f(w.speed + k);
  }
  // Ranges are stored axis by axis as (min, max) pairs: the y maximum of the velocity is at offset
  // 2 × 1 + 1 = 3.
  for (u32 a = 0; a < 3; ++a) {
    for (u32 k = 0; k < 2; ++k) {
      m_velocity[a][k] = p.f(w.velocity + 2 * a + k);
      m_acceleration[a][k] = p.f(w.acceleration + 2 * a + k);
    }
  }
  m_keepAspect = p.s(w.keepAspect) != 0;
  m_sizeAnimation = p.s(w.sizeAnimation);
  m_sizeLoop = p.s(w.sizeLoop) == 1;
  m_leafColour = p.s(w.leafColour) != 0;
  m_poolSize = p.s(w.pool);
  m_limitMode = p.s(w.limitMode);
  m_limitValue = p.f(w.limitValue);
  m_rotationMode = p.s(w.rotation);
  m_velocityMode = p.s(w.velocityMode);
  m_lifeMode = p.s(w.lifeMode);
  m_lifeValue = p.f(w.lifeValue);
  m_colourLoop = p.s(w.colourKeys + P_COLOUR_LOOP) != 0;
  m_patternAnimation = p.s(w.colourKeys + P_ANIMATION) == 1;
  m_randomStart = p.s(w.colourKeys + P_RANDOM_START) != 0;
  const bool sizeKeysMissing = m_sizeAnimation == 1 && FnmSizeKeys::count(p, w.sizeKeys) < 2;
  // Turns away a bad pool size before anything is allocated for it.
  if (sizeKeysMissing || !decltype(m_pool)::usableSize(m_poolSize)) disable();
}

// Returns false only after disabling the module, so callers just stop. On success the pool is
// empty and the counters are back at zero, even on a repeated start.
bool _fnmParticleVertexBase::startParticles() {
  const FnkMomParam p(this);
  const u32 c = m_words.colourKeys;
  const f32 frame = p.f(c + P_FRAME_TIME);
  m_patterns.walk = -1;
  if (m_patternAnimation) {
    // The texture list has to be longer than the bound word, and the pattern range has to fit the
    // grid, before a walk is accepted.
    const s32 resources = static_cast<s32>(_pLeafControl->resources[0].count);
    const bool usable = resources > 0 && resources > p.s(c + P_BOUND) &&
                        m_patterns.setUp(p.s(c + P_DIVISIONS), p.s(c + P_FIRST), p.s(c + P_LAST), p.s(c + P_DIRECTION),
                                         frame, p.s(c + P_LOOP) != 0);
    if (!usable) {
      disable();
      return false;
    }
  } else {
    // A 1 × 1 grid with direction -1 leaves no walk and only pattern 0, but still stores the frame
    // time that finishParticle reads.
    m_patterns.setUp(1, 0, 0, -1, frame, false);
  }
  // A second start reuses what the first allocated.
  m_texture = _pLeafStatus->GetTexturePtr();
  if (!m_pool.setUp(m_poolSize) || m_texture == nullptr) {
    disable();
    return false;
  }
  m_textureIndex = p.s(c + P_TEXTURE_INDEX);
  m_blendMode = p.s(m_words.blend);
  // Size keys are read only when size animation is on. Colour keys are needed even when the leaf's
  // colour is used for drawing, since a failed read disables the module either way.
  if ((m_sizeAnimation != 0 && !m_sizes.read(p, m_words.sizeKeys)) || !m_colours.read(p, c, m_packing)) {
    disable();
    return false;
  }
  m_emitted = 0;
  m_running = 0.0f;
  // A draw that comes before the next call then moves nothing.
  m_keptStep = 0.0f;
  return true;
}

// Run once per call so that all particles of the draw share the same axes. m_axes remembers
// whether there was a camera to take them from.
void _fnmParticleVertexBase::refreshAxes() {
  if (m_rotationMode > 0) m_axes = _fnmCameraPlaneAxes(&m_u, &m_v);
}

// Completes a record whose position and velocity the caller has set. Records are reused with their
// old contents, so the remaining fields are written here, and linking comes last, once the record
// is ready to be drawn.
void _fnmParticleVertexBase::finishParticle(_stParticlePV* p) {
  p->acceleration = _fnmTableVector(m_acceleration);
  p->width = _fnmTableBetween(m_width[0], m_width[1]);
  // Keeping the aspect scales by the two minimum sizes: a width of 3 against minimums of 2 and 4
  // gives a height of 6. No table entry is taken for the height in that case.
  p->height = m_keepAspect ? p->width / m_width[0] * m_height[0] : _fnmTableBetween(m_height[0], m_height[1]);
  p->angle = _fnmAngleOfDegrees(_fnmTableBetween(m_angle[0], m_angle[1]));
  const f32 frame = m_patterns.frameTime;
  if (m_randomStart) {
    // Without pattern animation there is no walk: pattern 0, the whole
    // texture, but the frame timer is still drawn.
    p->pattern = m_patterns.randomPattern();
    // Spreads the first pattern change over one frame time so that particles born together do not
    // flip together. A frame time of about 0 takes no draw.
    p->patternTimer = std::fabs(frame) < kFnmParticleEpsilon ? 0.0f : frame * ov::_sRandom::getRandMT_F32();
  } else {
    p->pattern = m_patterns.first;
    p->patternTimer = frame;
  }
  p->dead = 0;
  p->sizeTime = p->colorTime = 0.0f;
  p->life = m_lifeValue;
  m_pool.link(p);
  // Counts births since the start, not live particles; deaths never lower it, so a count limit
  // bounds the total.
  ++m_emitted;
}

void _fnmParticleVertexBase::DrawCallingNow(ZvMatrix* leaf, float) {
  if (isDisabled() || m_pool.live() == nullptr) return;
  // The particles already hold world positions, so the leaf's transform is replaced by the
  // identity to keep it from being applied a second time.
  if (m_worldEmission && leaf != nullptr) ZvMatrixInit(leaf);
  // Holds the whole primitive state, because each batch ends the primitive and the next one has to
  // set it up again.
  const auto begin = [this] {
    QvPrimitiveBegin();
    QvPrimitiveSetType(QV_PRIMITIVE_PARTICLE, 1);
    QvPrimitiveSetTexture(m_texture, m_textureIndex);
    QvPrimitiveSetBlendMode(static_cast<u32>(m_blendMode));
    QvPrimitiveBeginParticleVertex();
  };
  _fnmDrawBatched(
      m_pool.live(), 1, kStoreRecords, begin,
      [] {
        QvPrimitiveEndParticleVertex();
        QvPrimitiveEnd();
      },
      [this](_stParticlePV* p) { _ParticleMainExec(p, m_keptStep); });
  // The step is used up. A second draw without a call in between shows the particles where they
  // are instead of moving them again.
  m_keptStep = 0.0f;
}

void _fnmParticleVertexBase::_ParticleMainExec(_stParticlePV* p, f32 step) {
  f32 uv[4], sx, sy;  // left, top, right, bottom
  look().step(p, step, uv, &sx, &sy);
  // Motion comes first, so the angle and the speed-based life test below both see this step's
  // velocity.
  _fnmParticleMove(&p->position, &p->velocity, p->acceleration, step);
  // Without a camera this frame the particle keeps its last angle.
  if (m_rotationMode > 0 && m_axes) p->angle = _fnmVector2Angle(p->velocity, m_u, m_v, m_rotationMode == 1 ? 2 : 3);
  if (_fnmParticleDies(m_lifeMode, &p->life, p->velocity, step)) p->dead = 1;
  // A particle that dies in this step is still stored, with colour 0, and leaves the live list at
  // the next removeDead().
  u32 colour = 0;
  if (p->dead == 0) {
    if (m_leafColour) {
      colour = _fnkPackLeafColor(_pLeafStatus);
    } else {
      // The colour time moves only when the particle's own keys are in use.
      m_colours.advance(&p->colorTime, step, m_colourLoop);
      colour = m_colours.at(p->colorTime);
    }
  }
  QvPrimitiveStoreParticleVertex(p->position.x, p->position.y, p->position.z, p->width * sx, p->height * sy, uv[0],
                                 uv[1], uv[2], uv[3], _fnmColour8(colour), p->angle, m_textureIndex);
}

void _fnmParticleVertexBase::_ParticlePreExec(_stParticlePV* p, f32 step) { look().preStep(p, m_lifeMode, step); }

// 103.

_fnmParticleBillboardPV::_fnmParticleBillboardPV(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmParticleVertexBase(t, b, l, kWords103, FnmColorPacking::Wrap) {
  // The base constructor may have found the block too short, and then none of these words may be
  // read.
  if (isDisabled()) return;
  const FnkMomParam p(this);
  m_emitter.area = p.s(W103_AREA);
  m_worldEmission = p.s(W103_WORLD) == 1;
  m_emitter.base = {p.f(W103_BASE), p.f(W103_BASE + 1), p.f(W103_BASE + 2), 0.0f};
  m_emitter.cameraRelative = p.s(W103_CAMERA_BASE) != 0;
  m_emitter.radius = p.f(W103_RADIUS);
  m_emitter.box = {p.f(W103_BOX), p.f(W103_BOX + 1), p.f(W103_BOX + 2), 0.0f};
  m_interval = p.f(W103_INTERVAL);
  m_perEmission = p.s(W103_PER_EMISSION);
  m_preroll = p.f(W103_PREROLL);
}

void _fnmParticleBillboardPV::ExecCalling1st(ZvMatrix*, float) {
  if (isDisabled() || !startParticles()) return;
  // Starting with a full interval makes the first regular call emit at once.
  m_timer = m_interval;
  // The pre-roll tests a count limit before each particle, and no time
  // limit.
  _fnmPreroll(
      m_pool, m_interval, m_preroll,
      [this] {
        for (s32 i = 0; i < m_perEmission && !limitReached(true); ++i) {
          // No leaf matrix is passed here, so particles born in the pre-roll do not get the leaf's
          // offset, not even under world emission.
          if (_CreateParticle(m_pool.take(), nullptr) == 0) break;
        }
      },
      [this](_stParticlePV* q) { _ParticlePreExec(q, m_interval); });
}

// False means the limit was reached and tells the caller to leave its timer alone. A burst cut
// short by a full pool still counts as done.
bool _fnmParticleBillboardPV::burst(const ZvMatrix* leaf) {
  // Tested once per burst, not per particle: with a limit of 10 and 4 per burst, 8 births allow
  // another full burst and end at 12.
  if (limitReached(false)) return false;
  for (s32 i = 0; i < m_perEmission; ++i) {
    // The pool is full: the rest of the burst would find no record either.
    if (_CreateParticle(m_pool.take(), leaf) == 0) break;
  }
  return true;
}

void _fnmParticleBillboardPV::ExecCallingNow(ZvMatrix* leaf, float step) {
  if (isDisabled() || !m_pool.ready()) return;
  m_keptStep = step;
  m_timer += step;
  m_running += step;
  // At most one burst per call, and the time beyond the interval is dropped: an interval of 1 and
  // a step of 2.5 give one burst and a timer of 0.
  if (!(m_interval > m_timer) && burst(leaf)) m_timer = 0.0f;
  refreshAxes();
  // Comes after the burst, so records that died in the last draw become available to the next
  // call, not to this one.
  m_pool.removeDead();
}

// Takes ownership of a record just taken from the pool. A null record means the pool is empty, and
// the 0 returned lets the emitting loops stop.
s32 _fnmParticleBillboardPV::_CreateParticle(_stParticlePV* p, const ZvMatrix* leaf) {
  if (p == nullptr) return 0;
  p->dead = 0;
  const KfVector base = m_emitter.basePoint();
  p->position = m_emitter.sample(base);
  // A radial burst leaves the base point wherever the leaf stands: its
  // direction is taken before a world emission moves the particle to the
  // leaf, else every particle would fly away from the world's origin.
  const KfVector from = {p->position.x - base.x, p->position.y - base.y, p->position.z - base.z, 0.0f};
  if (m_worldEmission && leaf != nullptr) {
    // Only the leaf's translation is added; its rotation and scale do not reach the position.
    p->position.x += leaf->m[3];
    p->position.y += leaf->m[7];
    p->position.z += leaf->m[11];
  }
  p->velocity = _fnmParticleVelocity(m_velocityMode, from, true, m_speed, m_velocity);
  finishParticle(p);
  return 1;
}

// 105.

_fnmSparklingTail::_fnmSparklingTail(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmParticleVertexBase(t, b, l, kWords105, FnmColorPacking::Clamp) {
  // The sparks hold world positions: the draw is always under the identity.
  m_worldEmission = true;
  if (isDisabled()) return;
  const FnkMomParam p(this);
  m_path = p.s(W105_PATH);
  m_delay = p.f(W105_DELAY);
  m_min = p.s(W105_MIN);
  m_max = p.s(W105_MAX);
  m_node = p.s(W105_NODE);
  m_offset = {p.f(W105_OFFSET), p.f(W105_OFFSET + 1), p.f(W105_OFFSET + 2), 0.0f};
  static constexpr s32 kPoints[] = {2, 3, 5};
  // The path doubles as the index into kPoints, so it has to be within 0 to 2 before the lookup
  // below.
  if (m_path < 0 || m_path > 2) {
    disable();
    return;
  }
  m_points = kPoints[m_path];
}

void _fnmSparklingTail::ExecCalling1st(ZvMatrix*, float) {
  if (isDisabled() || !startParticles()) return;
  m_filled = 0;
  m_paused = false;
  for (KfVector& h : m_history) h = {};
}

// Needs a leaf matrix and a coordinate object, both of which the caller checks. The offset goes
// through the node's matrix and so turns with the node.
void _fnmSparklingTail::_GetNodeWorldPos(KfVector* out, const ZvMatrix* leaf) const {
  const _fndBranchControl* branch = _pDataInst->getCurrentBranch();
  ZvMatrix base, node;
  _fnmNodeBase(FNM_NODE_BASE_TRUNK_LEAF_UNIT, branch != nullptr ? static_cast<s32>(branch->coordinateMode) : 0,
               _pTrunkStatus, *leaf, &base);
  _pBranchStatus->_pCoordinateObject->GetNodeConverted(&node, &base, m_node);
  ZvMatrixCalcPoint(out, &node, &m_offset);
}

// A step below 0.0001 counts as standing still. The first such call still places a spark and then
// sets m_paused; further ones return early until time moves again.
void _fnmSparklingTail::ExecCallingNow(ZvMatrix* leaf, float step) {
  if (isDisabled() || !m_pool.ready()) return;
  m_keptStep = step;
  const bool still = step < kFnmShortestTime;
  if (still && m_paused) return;
  if (!still) m_paused = false;
  m_running += step;
  // Nothing is recorded during the delay, so the trail begins where the point is when the delay
  // ends.
  if (m_running < m_delay) return;
  if (!still) {
    // Copies from the oldest end so that no point is overwritten before it has moved: A, B, C
    // becomes A, A, B, and slot 0 then takes the new point. While time stands still only slot 0 is
    // replaced.
    for (s32 i = m_points - 1; i > 0; --i) m_history[i] = m_history[i - 1];
  }
  KfVector newest{};
  if (_pBranchStatus->_pCoordinateObject == nullptr || m_node < 0 || leaf == nullptr) {
    // Without a usable node the point is the offset plus the leaf's translation, with the offset
    // left unrotated.
    newest = {m_offset.x, m_offset.y, m_offset.z, 0.0f};
    if (leaf != nullptr) {
      newest.x += leaf->m[3];
      newest.y += leaf->m[7];
      newest.z += leaf->m[11];
    }
  } else {
    _GetNodeWorldPos(&newest, leaf);
  }
  m_history[0] = newest;
  if (m_filled < m_points) ++m_filled;
  // Stays 0 when this call lays no trail; emit() sets 1 for a single point or a straight line, 2
  // for the Bezier curve and 3 for the spline.
  m_placement = 0;
  if (!limitReached(false)) emit(step);
  if (still) m_paused = true;
  refreshAxes();
  m_pool.removeDead();
}

void _fnmSparklingTail::emit(f32 step) {
  // The count's span wraps as an unsigned number when the maximum lies
  // below the minimum; however large, it is bounded by the pool's free
  // records, as each spark stops at the first that finds none.
  u32 count = 1;
  if (!(step < kFnmShortestTime)) {
    // A minimum of 3 and a maximum of 5 give a span of 3 and a count of 3 to 5. A maximum one
    // below the minimum gives span 0, which must not reach the modulo and yields the minimum.
    const u32 span = static_cast<u32>(m_max) - static_cast<u32>(m_min) + 1u;
    count = static_cast<u32>(m_min) + (span != 0 ? ov::_sRandom::getRandMT_U32() % span : 0u);
  }
  const auto place = [this](const KfVector& at) { return _CreateParticle(m_pool.take(), &at) != 0; };
  // One point makes no line yet, so a single spark is placed whatever the count.
  if (m_filled == 1) {
    m_placement = 1;
    place(m_history[0]);
    return;
  }
  if (count == 0) return;
  // The curves need their full set of points; until the history has filled, they fall back to the
  // straight line.
  if (m_filled < m_points || m_path == 0) {
    m_placement = 1;
    // Four sparks sit at t = 0, 0.25, 0.5 and 0.75, from the newest point towards the previous
    // one. t = 1 is left out, so the end shared with the previous stretch is not covered twice.
    const f32 d = 1.0f / static_cast<f32>(count);
    f32 t = 0.0f;
    for (u32 i = 0; i < count; ++i, t += d) {
      if (!place(blend(m_history[0], m_history[1], t))) return;
    }
    return;
  }
  if (m_path == 1) {
    m_placement = 2;
    ZvInterpolationBezierAD3Point stepper;
    // The last argument shrinks as the count grows, 0.1 for five sparks, so more sparks lie closer
    // together on the curve.
    stepper.Create(m_history, 0.0f, 0.5f / static_cast<f32>(count));
    for (u32 i = 0; i < count; ++i) {
      if (!place(*stepper.Next())) return;
    }
    return;
  }
  m_placement = 3;
  ZvInterpolationKBSpline::Key keys[5];
  f32 time = 0.0f;
  // Puts the five points at times 0, 0.2, 0.4, 0.6 and 0.8, newest first.
  for (s32 i = 0; i < 5; ++i, time += 0.2f) {
    ZvInterpolationKBSpline::SetKey(keys[i], time, m_history[i].x, m_history[i].y, m_history[i].z, 0, 0, 0, 0, 0);
  }
  ZvInterpolationKBSpline spline(keys, 5);
  // Divides only the first key interval: four sparks fall at 0, 0.05, 0.1 and 0.15, between the
  // two newest points. The older points just shape the curve.
  const f32 d = 0.2f / static_cast<f32>(count);
  f32 t = 0.0f;
  for (u32 i = 0; i < count; ++i, t += d) {
    KfVector at = m_history[0];
    spline.GetPosition(at, t);
    if (!place(at)) return;
  }
}

s32 _fnmSparklingTail::_CreateParticle(_stParticlePV* p, const KfVector* position) {
  if (p == nullptr) return 0;
  p->dead = 0;
  p->position = *position;
  // Sparks have no base point to fly away from, so radial is false, and velocity mode 1 draws a
  // random direction.
  p->velocity = _fnmParticleVelocity(m_velocityMode, {}, false, m_speed, m_velocity);
  finishParticle(p);
  return 1;
}

FNK_BIND_MOMENTUM_KIND(103, _fnmParticleBillboardPV, GetId)
FNK_BIND_MOMENTUM_KIND(105, _fnmSparklingTail, GetId)
