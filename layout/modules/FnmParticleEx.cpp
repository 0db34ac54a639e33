/*
 * Emits particles into a fixed pool, moves and ages them, and draws each as a textured quad of
 * four vertices. The constructor copies most of the block into members; the start call prepares
 * the patterns, pool and keys, resets the counters and runs the pre-roll. ExecCallingNow emits,
 * refreshes the camera data and removes the dead, but leaves its step in m_keptStep.
 * DrawCallingNow spends that step moving and ageing the particles, so motion depends on both
 * calls, in this order.
 */
#include "layout/modules/FnmParticleEx.h"

#include <cmath>

#include "engine/math/Random.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/modules/FnmCommon.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvPrimLow.h"

namespace {

// The environment's store holds this many textured vertices between
// submissions.
constexpr s32 kStoreVertices = static_cast<s32>(QvEnv::kStoreBytes / sizeof(QvTextureVertex));

// Block words.
enum : u32 {
  W_FACING = 0,
  W_DIRECTION = 1,  // x min, x max, y min, y max, z min, z max
  W_AREA = 7,
  W_WORLD = 8,
  W_BASE = 9,
  W_CAMERA_BASE = 12,
  W_RADIUS = 13,
  W_BOX = 14,
  W_WIDTH = 17,
  W_HEIGHT = 19,
  W_KEEP_ASPECT = 21,
  W_SIZE_ANIMATION = 22,
  W_SIZE_KEYS = 23,
  W_SIZE_LOOP = 24,
  W_LEAF_COLOUR = 25,
  W_BLEND = 26,
  W_POOL = 27,
  W_INTERVAL = 28,
  W_PER_EMISSION = 29,
  W_LIMIT_MODE = 30,
  W_LIMIT_VALUE = 31,
  W_ANGLE = 32,
  W_ROTATION = 34,
  W_VELOCITY_MODE = 35,
  W_VELOCITY = 36,
  W_RADIAL = 42,
  W_ACCELERATION = 44,
  W_LIFE_MODE = 50,
  W_LIFE_VALUE = 51,
  W_PREROLL = 52,
  W_COLOUR_KEYS = 53,
  W_COLOUR_LOOP = 54,
  W_PATTERN_ANIMATION = 55,
  W_RESOURCE_BOUND = 56,
  W_TEXTURE_INDEX = 57,
  W_FRAME_TIME = 58,
  W_PATTERN_LOOP = 59,
  W_DIVISIONS = 60,
  W_FIRST = 61,
  W_LAST = 62,
  W_DIRECTION_WALK = 63,
  W_RANDOM_START = 64,
};
static_assert(W_RANDOM_START + 1 == _fnmParticleBillboardEx::kWords);

enum FACING : s32 { FACING_CAMERA = 0, FACING_UPRIGHT = 1, FACING_OWN = 2 };
// Mode 0 turns the quad by its matrix at each draw, mode 1 turns the corners once at birth, and
// modes above 1 take the angle from the velocity at each draw.
enum ROTATION : s32 { ROTATION_MATRIX = 0, ROTATION_CORNERS = 1, ROTATION_VELOCITY_EXACT = 2 };

}  // namespace

_fnmParticleBillboardEx::_fnmParticleBillboardEx(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l) {
  _callState |= CALL_WANTS_DRAW;
  const FnkMomParam p(this);
  // The length is checked before any word is read. Nothing further is copied from a short block,
  // and the failed flag keeps the other calls from working on the defaults.
  if (p.count() < kWords) {
    flags |= FLAG_FAILED;
    return;
  }
  m_facing = p.s(W_FACING);
  // A facing outside the three has no quad vertices: it faces the camera.
  if (m_facing < FACING_CAMERA || m_facing > FACING_OWN) m_facing = FACING_CAMERA;
  // The pairs lie as min and max per axis: z max of the direction (a = 2, k = 1) is word 1 + 4 + 1
  // = 6, the last before the area word.
  for (u32 a = 0; a < 3; ++a) {
    for (u32 k = 0; k < 2; ++k) {
      m_direction[a][k] = p.f(W_DIRECTION + 2 * a + k);
      m_velocity[a][k] = p.f(W_VELOCITY + 2 * a + k);
      m_acceleration[a][k] = p.f(W_ACCELERATION + 2 * a + k);
    }
  }
  m_emitter.area = p.s(W_AREA);
  m_worldEmission = p.s(W_WORLD) == 1;
  m_emitter.base = {p.f(W_BASE), p.f(W_BASE + 1), p.f(W_BASE + 2), 0.0f};
  m_emitter.cameraRelative = p.s(W_CAMERA_BASE) != 0;
  m_emitter.radius = p.f(W_RADIUS);
  m_emitter.box = {p.f(W_BOX), p.f(W_BOX + 1), p.f(W_BOX + 2), 0.0f};
  for (u32 k = 0; k < 2; ++k) {
    m_width[k] = p.f(W_WIDTH + k);
    m_height[k] = p.f(W_HEIGHT + k);
    m_angle[k] = p.f(W_ANGLE + k);
    m_radialSpeed[k] = p.f(W_RADIAL + k);
  }
  m_keepAspect = p.s(W_KEEP_ASPECT) != 0;
  m_sizeAnimation = p.s(W_SIZE_ANIMATION);
  m_sizeLoop = p.s(W_SIZE_LOOP) == 1;
  m_leafColour = p.s(W_LEAF_COLOUR) != 0;
  m_poolSize = p.s(W_POOL);
  m_interval = p.f(W_INTERVAL);
  m_perEmission = p.s(W_PER_EMISSION);
  m_limitMode = p.s(W_LIMIT_MODE);
  m_limitValue = p.f(W_LIMIT_VALUE);
  m_rotationMode = p.s(W_ROTATION);
  m_velocityMode = p.s(W_VELOCITY_MODE);
  m_lifeMode = p.s(W_LIFE_MODE);
  m_lifeValue = p.f(W_LIFE_VALUE);
  m_preroll = p.f(W_PREROLL);
  m_colourLoop = p.s(W_COLOUR_LOOP) != 0;
  m_patternAnimation = p.s(W_PATTERN_ANIMATION) == 1;
  m_resourceBound = p.s(W_RESOURCE_BOUND);
  m_randomStart = p.s(W_RANDOM_START) != 0;
  ZvMatrixInit(&m_billboard);
  const bool sizeKeysMissing = m_sizeAnimation == 1 && FnmSizeKeys::count(p, W_SIZE_KEYS) < 2;
  if (sizeKeysMissing || !FnmParticlePool<_stParticle>::usableSize(m_poolSize)) flags |= FLAG_FAILED;
}

void _fnmParticleBillboardEx::ExecCalling1st(ZvMatrix*, float) {
  if (isDisabled()) return;
  const FnkMomParam p(this);
  m_patterns.walk = -1;
  if (m_patternAnimation) {
    const s32 resources = static_cast<s32>(_pLeafControl->resources[0].count);
    // The order matters: a leaf without enough resources fails before the pattern set-up is tried.
    // The bound is exclusive, so a bound of 2 needs at least 3 resources.
    const bool usable = resources > 0 && resources > m_resourceBound &&
                        m_patterns.setUp(p.s(W_DIVISIONS), p.s(W_FIRST), p.s(W_LAST), p.s(W_DIRECTION_WALK),
                                         p.f(W_FRAME_TIME), p.s(W_PATTERN_LOOP) != 0);
    if (!usable) {
      flags |= FLAG_FAILED;
      return;
    }
  } else {
    // Without pattern animation the walk still needs a valid state, since new particles read their
    // frame time from it. One division and the range 0 to 0 leave pattern 0.
    m_patterns.setUp(1, 0, 0, -1, p.f(W_FRAME_TIME), false);
  }
  // A second start (the window opened again) reuses what the first
  // allocated.
  m_texture = _pLeafStatus->GetTexturePtr();
  if (!m_pool.setUp(m_poolSize) || m_texture == nullptr) {
    flags |= FLAG_FAILED;
    return;
  }
  // One matrix per pool record, found through poolIndex. The array survives a second start because
  // the pool size is fixed at construction.
  if (m_facing == FACING_OWN && m_orientations == nullptr) {
    m_orientations.reset(new (std::nothrow) ZvMatrix[static_cast<size_t>(m_poolSize)]);
    if (m_orientations == nullptr) {
      flags |= FLAG_FAILED;
      return;
    }
  }
  m_textureIndex = p.s(W_TEXTURE_INDEX);
  m_blendMode = p.s(W_BLEND);
  if ((m_sizeAnimation != 0 && !m_sizes.read(p, W_SIZE_KEYS)) ||
      !m_colours.read(p, W_COLOUR_KEYS, FnmColorPacking::Wrap)) {
    flags |= FLAG_FAILED;
    return;
  }
  // The timer starts full, so the first frame emits at once instead of waiting out an interval.
  // The emission limits begin again with the two counters below.
  m_timer = m_interval;
  m_emitted = 0;
  m_running = 0.0f;
  m_keptStep = 0.0f;
  // The pre-roll comes last because it creates and ages real particles, which needs the pool,
  // patterns, size keys and counters to be ready.
  preroll();
}

void _fnmParticleBillboardEx::preroll() {
  // Time runs ahead in steps of one interval. The bursts get no leaf matrix, so a world emission
  // adds no leaf origin to these particles.
  _fnmPreroll(
      m_pool, m_interval, m_preroll, [this] { emit(nullptr, true); },
      [this](_stParticle* q) { _ParticlePreExec(q, m_interval); });
}

bool _fnmParticleBillboardEx::emit(const ZvMatrix* leaf, bool preroll) {
  bool attempted = false;
  for (s32 i = 0; i < m_perEmission; ++i) {
    // The limit is tested before each particle, so it can cut a burst short. If it is already
    // reached, the result is false and the caller leaves its timer running. A full pool still
    // counts as an attempt.
    if (limitReached(preroll)) break;
    attempted = true;
    // The pool is full: the rest of the burst would find no record either.
    if (_CreateParticle(m_pool.take(), leaf) == 0) break;
  }
  return attempted;
}

void _fnmParticleBillboardEx::ExecCallingNow(ZvMatrix* leaf, float step) {
  if (isDisabled() || !m_pool.ready()) return;
  m_keptStep = step;
  m_timer += step;
  m_running += step;
  // At most one burst is made per call, and the timer returns to 0 without keeping the excess: an
  // interval of 2 with the timer at 1.5 and a step of 1 reaches 2.5, emits and restarts from 0.
  if (!(m_interval > m_timer) && m_perEmission > 0 && emit(leaf, false)) m_timer = 0.0f;
  if (m_facing == FACING_CAMERA) _fnmCameraBillboard(&m_billboard);
  // The draw call uses these camera axes to turn a velocity into a screen angle. m_axes records
  // whether there was a camera to take them from.
  if (m_rotationMode > ROTATION_CORNERS) m_axes = _fnmCameraPlaneAxes(&m_u, &m_v);
  // Removal follows the emission, so records of particles that died in the last draw are not free
  // for this frame's burst.
  m_pool.removeDead();
}

s32 _fnmParticleBillboardEx::_CreateParticle(_stParticle* p, const ZvMatrix* leaf) {
  if (p == nullptr) return 0;
  if (m_facing == FACING_OWN) {
    const KfVector direction = _fnmUnitOr(_fnmTableVector(m_direction), kFnmUp);
    ZvQuaternion q;
    _fnmCreateQuaternion(&q, {0.0f, 0.0f, 1.0f, 0.0f}, direction);
    // The matrix belongs to the pool record, so a reused record must have it rebuilt at each
    // birth. It turns the quad's +Z toward the drawn direction, or toward kFnmUp when that
    // direction has no usable length.
    _fnmQuaternionMatrix(&m_orientations[p->poolIndex], q);
  }
  // The base point is taken once, so the sample and the difference below share it. With the base
  // at x = 1 and a sample at 3, the offset is 2, and it stays 2 after a leaf at 10 moves the
  // particle to 13.
  const KfVector base = m_emitter.basePoint();
  p->position = m_emitter.sample(base);
  // A radial burst leaves the base point wherever the leaf stands: its
  // direction is taken before a world emission moves the particle to the
  // leaf, else every particle would fly away from the world's origin.
  const KfVector from = {p->position.x - base.x, p->position.y - base.y, p->position.z - base.z, 0.0f};
  if (m_worldEmission && leaf != nullptr) {
    // These elements are the leaf's translation. Its rotation and scale do not enter the
    // particle's position.
    p->position.x += leaf->m[3];
    p->position.y += leaf->m[7];
    p->position.z += leaf->m[11];
  }
  p->velocity = _fnmParticleVelocity(m_velocityMode, from, true, m_radialSpeed, m_velocity);
  p->acceleration = _fnmTableVector(m_acceleration);
  const f32 w = _fnmTableBetween(m_width[0], m_width[1]);
  // With the aspect kept, the height follows the drawn width: for a least width of 10, a least
  // height of 5 and a drawn width of 16, it is 16 / 10 * 5 = 8. The upper height is not used.
  const f32 h = m_keepAspect ? w / m_width[0] * m_height[0] : _fnmTableBetween(m_height[0], m_height[1]);
  p->angle = _fnmAngleOfDegrees(_fnmTableBetween(m_angle[0], m_angle[1]));
  if (m_randomStart) {
    const f32 frame = m_patterns.frameTime;
    // Scaling the frame time by a random factor keeps particles of one burst from changing pattern
    // in step. A frame time near zero gives a timer of 0 without a draw.
    p->patternTimer = std::fabs(frame) < kFnmParticleEpsilon ? 0.0f : frame * ov::_sRandom::getRandMT_F32();
  } else {
    p->patternTimer = m_patterns.frameTime;
  }
  p->pattern = m_patternAnimation ? (m_randomStart ? m_patterns.randomPattern() : m_patterns.first) : 0;
  // The order is top left, bottom left, top right, bottom right, as a two-triangle strip needs it;
  // the draw pairs its texture coordinates with the same order. A 4 by 2 quad starts at (-2, 1).
  const f32 corners[4][2] = {{-w / 2, h / 2}, {-w / 2, -h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}};
  const f32 a = static_cast<f32>(p->angle) * kFnmAngleToRadians;
  const f32 c = std::cos(a), s = std::sin(a);
  for (int k = 0; k < 4; ++k) {
    const f32 x = corners[k][0], y = corners[k][1];
    if (m_rotationMode == ROTATION_CORNERS) {
      // A quarter turn takes the corner (-2, 1) to (-1, -2). In the other modes the corners stay
      // straight, since the draw turns the matrix instead.
      p->corner[k][0] = x * c - y * s;
      p->corner[k][1] = x * s + y * c;
    } else {
      p->corner[k][0] = x;
      p->corner[k][1] = y;
    }
  }
  // Records are reused, so the dead mark and both ages must be reset, or the particle would carry
  // on from its predecessor's state.
  p->dead = 0;
  p->sizeTime = p->colorTime = 0.0f;
  p->life = m_lifeValue;
  // Linking waits until every field is filled, as it puts the particle on the list that the draw
  // walks.
  m_pool.link(p);
  ++m_emitted;
  return 1;
}

void _fnmParticleBillboardEx::beginBatch() {
  QvPrimitiveBegin();
  QvPrimitiveSetType(QV_PRIMITIVE_STRIP_3D, 1);
  QvPrimitiveSetTexture(m_texture, m_textureIndex);
  QvPrimitiveSetBlendMode(static_cast<u32>(m_blendMode));
  QvPrimitiveBeginTextureVertex(4);
}

void _fnmParticleBillboardEx::DrawCallingNow(ZvMatrix* leaf, float) {
  if (isDisabled() || m_pool.live() == nullptr) return;
  // A world particle already got the leaf's origin at birth, so the leaf matrix is made the
  // identity to keep it from counting twice. This writes to the caller's matrix.
  if (m_worldEmission && leaf != nullptr) ZvMatrixInit(leaf);
  if (m_facing == FACING_UPRIGHT) {
    KfVector eye, target;
    m_side = {1.0f, 0.0f, 0.0f, 0.0f};
    if (_fnmCameraEyeTarget(&eye, &target)) {
      const KfVector d = {target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f};
      m_side = _fnmUnitOr(_fnmCross(d, {0.0f, 1.0f, 0.0f, 0.0f}), {0.0f, 1.0f, 0.0f, 0.0f});
    }
  }
  // Each particle takes 4 vertices. The helper gets the store's capacity and the begin and end
  // steps, so that a long list can be split over several batches.
  _fnmDrawBatched(
      m_pool.live(), 4, kStoreVertices, [this] { beginBatch(); },
      [] {
        QvPrimitiveEndTextureVertex();
        QvPrimitiveEnd();
      },
      [this](_stParticle* p) { _ParticleMainExec(p, m_keptStep); });
  // The step is spent. A second draw before the next ExecCallingNow shows the particles again
  // without moving or ageing them.
  m_keptStep = 0.0f;
}

void _fnmParticleBillboardEx::_ParticleMainExec(_stParticle* p, f32 step) {
  f32 uv[4], sx, sy;  // left, top, right, bottom
  look().step(p, step, uv, &sx, &sy);
  KfVector local[4];
  for (int k = 0; k < 4; ++k) {
    if (m_facing == FACING_UPRIGHT) {
      // corner[0][0] is minus half the width for an unturned quad, so the first two corners land
      // on the negative side and the last two on the positive: a width of 4 gives -2, -2, 2, 2
      // along m_side.
      const f32 across = (k < 2 ? 1.0f : -1.0f) * p->corner[0][0] * sx;
      local[k] = {m_side.x * across, m_side.y * across + p->corner[k][1] * sy, m_side.z * across, 1.0f};
    } else {
      local[k] = {p->corner[k][0] * sx, p->corner[k][1] * sy, 0.0f, 1.0f};
    }
  }
  _fnmParticleMove(&p->position, &p->velocity, p->acceleration, step);
  ZvMatrix m;
  ZvMatrixInit(&m);
  ZvMatrixTranslate(&m, &p->position);
  // The mode 0 turn goes in before the facing matrix, while the velocity modes turn after it. Mode
  // 1 does neither, or its corners would be turned twice.
  if (m_rotationMode == ROTATION_MATRIX) ZvMatrixRotateZ(&m, p->angle);
  if (m_facing == FACING_CAMERA) ZvMatrixMul(&m, &m_billboard, nullptr);
  if (m_facing == FACING_OWN) ZvMatrixMul(&m, &m_orientations[p->poolIndex], nullptr);
  if (m_rotationMode > ROTATION_CORNERS) {
    // Without a camera this frame the particle keeps its last angle.
    if (m_axes) p->angle = _fnmVector2Angle(p->velocity, m_u, m_v, m_rotationMode);
    ZvMatrixRotateZ(&m, p->angle);
  }
  // The particle is marked here and not unlinked, so the list stays intact while the draw walks
  // it.
  if (_fnmParticleDies(m_lifeMode, &p->life, p->velocity, step)) p->dead = 1;
  // The colour time moves before the lookup, so the quad shows the colour at the end of this step.
  m_colours.advance(&p->colorTime, step, m_colourLoop);
  const ov::_sSerial::_sColor8 colour = _fnmColour8(p->dead != 0 ? 0u : _GetParticleColor(p->colorTime));
  QvPrimitiveStoreTextureVertex(local[0].x, local[0].y, local[0].z, uv[0], uv[1], colour, &m);
  QvPrimitiveStoreTextureVertex(local[1].x, local[1].y, local[1].z, uv[0], uv[3], colour, &m);
  QvPrimitiveStoreTextureVertex(local[2].x, local[2].y, local[2].z, uv[2], uv[1], colour, &m);
  QvPrimitiveStoreTextureVertex(local[3].x, local[3].y, local[3].z, uv[2], uv[3], colour, &m);
}

// Uses the same look and life mode as the drawn step, so the pre-roll ages particles by the same
// block settings.
void _fnmParticleBillboardEx::_ParticlePreExec(_stParticle* p, f32 step) { look().preStep(p, m_lifeMode, step); }

u32 _fnmParticleBillboardEx::_GetParticleColor(f32 colorTime) const {
  // The leaf's colour replaces the colour keys altogether; the two are not multiplied.
  if (m_leafColour) return _fnkPackLeafColor(_pLeafStatus);
  return m_colours.at(colorTime);
}

FNK_BIND_MOMENTUM_KIND(101, _fnmParticleBillboardEx, GetId)
