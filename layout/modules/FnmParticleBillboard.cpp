/*
 * Runs one particle simulation for the module and draws it once under each placement matrix. The
 * constructor reads the wind mode and, for a keyed wind, takes the first key. The start call turns
 * the block into a setup record, allocates the system and the matrices, and applies the settings
 * the record has no field for. The frame call advances the wind and then the system, so the wind
 * must be current before the orbit is calculated. m_system marks a successful start: the frame and
 * draw calls return at once while it is null.
 */
#include "layout/modules/FnmParticleBillboard.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/database/SceneDatabase.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/modules/FnmCommon.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvMatrix.h"
#include "layout/render/QvResource.h"

namespace {

// Block words.
enum : u32 {
  PB_TEXTURE_INDEX = 0,
  PB_LEAF_COLOUR = 1,
  PB_BLEND = 2,
  PB_TIME_OFFSET = 3,
  PB_COUNT = 4,
  PB_EVEN_BIRTHS = 9,
  PB_BIRTH_END_FADE = 10,
  PB_PLUS_V0 = 30,
  PB_RATIO_Y = 43,
  PB_PATTERN = 46,
  PB_PATTERN_PERIOD = 47,
  PB_MIDDLE2 = 56,
  PB_MIDDLE2_COLOUR = 57,
  PB_WIND_MODE = 67,
  PB_WIND_LOOP = 68,
  PB_WIND_KEYS = 69,
  PB_PLACEMENTS = 70,
};
// The placement list word is the last one, so a block layout that grows or shrinks without a
// matching kWords stops the build.
static_assert(PB_PLACEMENTS + 1 == _fnmParticleBillboard::kWords);

constexpr u32 kPbKeyWords = 14;
constexpr u32 kPbPlacementWords = 9;
// The most wind keys one call takes.
constexpr u32 kPbMostKeysACall = 1024;

enum PB_WIND_MODE : s32 { PB_WIND_NONE = 0, PB_WIND_KEYED = 1, PB_WIND_ZERO = 2 };

// The setup record from the block, in the record's field order; the words
// the block does not carry are 0.
KfParticleBillboardParam billboardSetupOf(const FnkMomParam& p) {
  KfParticleBillboardParam s{};
  u32 w = PB_COUNT;
  auto f = [&] { return p.f(w++); };
  auto u = [&] { return p.u(w++); };
  s.count = static_cast<s32>(u());
  s.period = f();
  s.endBirth = f();
  s.lifeBase = f();
  s.lifeRange = f();
  w = 11;  // past the even-births and birth-end-fade words
  s.birthType = static_cast<s32>(u());
  s.birthRadius = f();
  for (int k = 0; k < 3; ++k) s.birthBox[k] = f();
  s.radial = u();
  for (int k = 0; k < 3; ++k) s.v0Base[k] = f();
  for (int k = 0; k < 3; ++k) s.v0Range[k] = f();
  s.radialSpeedBase = f();
  s.radialSpeedRange = f();
  s.elevation = f();
  s.elevationRange = f();
  for (int k = 0; k < 3; ++k) s.acceleration[k] = f();
  ++w;  // the acceleration-plus-velocity factor, handed every frame
  s.drag = f();
  s.spinFade = u();
  s.spinBase = f();
  s.spinRange = f();
  s.velocityInWorld = u();
  s.accelerationInWorld = u();
  s.division = u();
  s.cellCount = u();
  s.cellPeriod = f();
  s.sizeBase = f();
  s.sizeRange = f();
  s.sizeGrowth = f();
  ++w;  // the Y ratio
  s.rotationRange = f();
  s.rotationSpeed = f();
  // The cursor stands at 46 here, on the two pattern words, which the start call passes to the
  // system separately. Setting w outright skips them.
  w = 48;
  for (f32& c : s.colorBirth) c = f();
  for (f32& c : s.colorMiddle) c = f();
  w = 61;  // past the second middle colour
  for (f32& c : s.colorDeath) c = f();
  s.fadeIn = f();
  s.fadeOut = f();
  return s;
}

}  // namespace

_fnmParticleBillboard::_fnmParticleBillboard(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l) {
  _callState |= CALL_WANTS_DRAW;
  const FnkMomParam p(this);
  m_windMode = p.s(PB_WIND_MODE);
  m_windLoop = p.s(PB_WIND_LOOP) != 0;
  // In the other modes no key is ever taken, so the key count and all wind vectors keep their zero
  // defaults.
  if (m_windMode != PB_WIND_KEYED) return;
  m_keyCount = p.listCount(PB_WIND_KEYS);
  if (m_keyCount == 0) {
    flags |= FLAG_FAILED;
    return;
  }
  m_keyIndex = 0;
  m_pending = 0.0f;
  m_target = {};
  // The first key is taken with its duration. As m_hasKey is still false, m_start stays zero and
  // the wind blends up from nothing.
  _SetWindParam(1);
}

_fnmParticleBillboard::~_fnmParticleBillboard() {
  if (!isEnded()) _release();
}

void _fnmParticleBillboard::_release() {
  // m_system points into the storage, so it is cleared before the memory goes. Calling this on a
  // module that holds nothing is harmless, which the start call relies on.
  m_system = nullptr;
  m_storage.reset();
  m_placements.reset();
  m_placementCount = 0;
  flags |= FLAG_ENDED;
}

void _fnmParticleBillboard::ExecCalling1st(ZvMatrix*, float) {
  if (isDisabled()) return;
  // The window opened again without a release: what the first start took
  // goes first.
  _release();
  // _release has just set the ended flag. Unless it is cleared here, the calls after the window
  // and the destructor would skip their release.
  flags &= ~FLAG_ENDED;
  const FnkMomParam p(this);
  const u32 placements = p.listCount(PB_PLACEMENTS);
  const KfParticleBillboardParam setup = billboardSetupOf(p);
  // A count of 0 or below never reaches the size calculation. The resulting size of 0 skips both
  // allocations and ends in the failure branch below.
  const u32 bytes = setup.count > 0 ? KfParticleBillboardCalcSize(&setup) : 0;
  if (placements != 0 && bytes != 0) {
    m_placements.reset(new (std::nothrow) ZvMatrix[placements]);
    // The byte size is rounded up to whole 8-byte words: 13 bytes give (13 + 7) / 8 = 2 words.
    // Widening before the addition keeps a size near the 32-bit limit from wrapping where size_t
    // is 64 bits.
    m_storage.reset(new (std::nothrow) u64[(static_cast<size_t>(bytes) + 7) / 8]);
  }
  // The release above emptied both pointers, so null here covers a skipped allocation as well as a
  // failed one. If just one succeeded, _release gives it back.
  if (m_placements == nullptr || m_storage == nullptr) {
    _release();
    flags |= FLAG_FAILED | FLAG_ENDED;
    return;
  }
  m_placementCount = placements;
  m_textureIndex = p.s(PB_TEXTURE_INDEX);
  m_blendMode = p.s(PB_BLEND);
  m_system = reinterpret_cast<KfParticleBillboard*>(m_storage.get());
  KfParticleBillboardInit(m_system, &setup, p.s(PB_EVEN_BIRTHS) != 0 ? 1 : 0);
  if (p.s(PB_MIDDLE2) != 0) {
    const f32 colour[4] = {p.f(PB_MIDDLE2_COLOUR), p.f(PB_MIDDLE2_COLOUR + 1), p.f(PB_MIDDLE2_COLOUR + 2),
                           p.f(PB_MIDDLE2_COLOUR + 3)};
    KfParticleBillboard_SetColorMiddle2(m_system, colour);
  }
  KfParticleBillboard_SetRotationPatternAnimation(m_system, p.s(PB_PATTERN), p.f(PB_PATTERN_PERIOD));
  // The ratio is handed over just when it differs from 1.
  if (p.f(PB_RATIO_Y) != 1.0f) KfParticleBillboard_SetScaleRatioY(m_system, p.f(PB_RATIO_Y));
  if (p.s(PB_BIRTH_END_FADE) == 0) KfParticleBillboard_BirthEndFadeOFF(m_system);
  for (u32 k = 0; k < placements; ++k) {
    ZvMatrix* m = &m_placements[k];
    ZvMatrixInit(m);
    // An entry outside the image places its copy at the origin.
    const u32* e = p.listData(PB_PLACEMENTS, k, kPbPlacementWords);
    if (e == nullptr) continue;
    // Entry words 0 to 2 are the translation, 3 to 5 the angles in degrees and 6 to 8 the scale.
    // The three calls build on the same matrix, so their order is part of the result.
    ZvMatrixTranslateXYZ(m, _fnmFloatWord(e, 0), _fnmFloatWord(e, 1), _fnmFloatWord(e, 2));
    ZvMatrixRotateXYZ(m, _fnmAngleOfDegrees(_fnmFloatWord(e, 3)), _fnmAngleOfDegrees(_fnmFloatWord(e, 4)),
                      _fnmAngleOfDegrees(_fnmFloatWord(e, 5)));
    ZvMatrixScaleXYZ(m, _fnmFloatWord(e, 6), _fnmFloatWord(e, 7), _fnmFloatWord(e, 8));
  }
}

void _fnmParticleBillboard::ExecCallingNow(ZvMatrix* leaf, float step) {
  if (isDisabled() || m_system == nullptr) return;
  const FnkMomParam p(this);
  KfParticleBillboard_SetAccelerationPlusV0(m_system, p.f(PB_PLUS_V0));
  if (p.s(PB_LEAF_COLOUR) != 0) {
    const QvColorReal& c = _pLeafStatus->_color;
    const f32 colour[4] = {c.r, c.g, c.b, c.a};
    // The leaf's colour is handed over again on each frame, so a leaf colour that changes during
    // the window reaches the particles.
    KfParticleBillboard_SetBaseColor(m_system, colour);
  }
  const f32 time = GetMyCounter() + p.f(PB_TIME_OFFSET);
  switch (m_windMode) {
    case PB_WIND_NONE: KfParticleBillboardCalculateOrbit(m_system, time, leaf); break;
    case PB_WIND_KEYED: {
      _SetWindInnerSet(step);
      // m_wind is a speed and the system gets the distance for this frame: a wind of 3 with a step
      // of 0.5 pushes by 1.5.
      const KfVector push = {m_wind.x * step, m_wind.y * step, m_wind.z * step, 0.0f};
      KfParticleBillboardCalculateOrbit_WithWind(m_system, time, &push, leaf);
      break;
    }
    // Nothing sets the key value in this mode: it stays the zero vector.
    case PB_WIND_ZERO: KfParticleBillboardCalculateOrbit_WithWind(m_system, time, &m_value, leaf); break;
    default: break;
  }
}

void _fnmParticleBillboard::ExecCallingAfter(ZvMatrix*, float) {
  if (!isEnded()) _release();
}

void _fnmParticleBillboard::DrawCallingNow(ZvMatrix*, float) {
  QvEnv* env = g_pEnv;
  if (isDisabled() || m_system == nullptr || env == nullptr) return;
  QvTexture* texture = _pLeafStatus->GetTexturePtr();
  if (texture == nullptr) return;
  const u32 textures = texture->_pDatabase != nullptr ? texture->_pDatabase->getTextureNumber() : 0u;
  // The cast turns a negative index into a very large number, so one comparison rejects both ends
  // of the range. A texture without a database counts as having 0 textures and draws nothing.
  if (static_cast<u32>(m_textureIndex) >= textures) return;
  const QvEnvTextureScope scope(env, texture, m_textureIndex);
  QvAttribute* attribute = env->GetAttribute();
  // The old mode is read before the change and put back after the last copy, so the next user of
  // the shared attribute finds it as it was.
  const u8 before = attribute->blendMode;
  env->_stackAttribute();
  attribute->blendMode = static_cast<u8>(m_blendMode);
  // The placements replace the leaf matrix: they are not composed with it.
  QvMatrixPush();
  for (u32 k = 0; k < m_placementCount; ++k) {
    QvMatrixSet(&m_placements[k]);
    QvParticleBillboardDraw(m_system);
  }
  QvMatrixPop();
  env->_stackAttribute();
  attribute->blendMode = before;
}

bool _fnmParticleBillboard::readKey(u32 index, Key* out) const {
  const FnkMomParam p(this);
  const u32* w = p.listData(PB_WIND_KEYS, index, kPbKeyWords);
  if (w == nullptr) return false;
  // Words 2 to 9 hold four min and max pairs, so the duration (a = 3) sits in words 8 and 9. On
  // failure nothing is written to the output.
  out->random = static_cast<s32>(w[0]);
  out->add = w[1] != 0;
  for (u32 a = 0; a < 4; ++a) {
    out->range[a][0] = _fnmFloatWord(w, 2 + 2 * a);
    out->range[a][1] = _fnmFloatWord(w, 3 + 2 * a);
  }
  out->interpolation = static_cast<s32>(w[10]);
  out->exponent[0] = _fnmFloatWord(w, 11);
  out->exponent[1] = _fnmFloatWord(w, 12);
  out->ease = static_cast<s32>(w[13]);
  return true;
}

f32 _fnmParticleBillboard::_GetValueRandom(f32 min, f32 max, u32 seed) const {
  // The table modes read entry (counter + leaf index + k); _fnmRandomDraw
  // adds the first two itself.
  return _fnmRandomDraw(this, m_key.random, min, max, seed);
}

s32 _fnmParticleBillboard::_SetWindParam(u32 drawDuration) {
  Key key;
  // An entry outside the image reads as a key of zeros: no time, no wind.
  if (!readKey(m_keyIndex, &key)) key = Key{};
  if (m_hasKey) {
    // The start of the new blend depends on what the old and new keys mean. Between two adding
    // keys the rate carries on from the old target. From adding to plain, the blend starts at the
    // wind summed up so far. From plain to adding, the wind settles on the old target and the rate
    // starts at zero: a plain 5 followed by an adding 2 holds 5 and grows ever faster.
    if (m_key.add && key.add) {
      m_start = m_target;
    } else if (m_key.add) {
      m_start = m_wind;
    } else if (key.add) {
      m_start = {};
      m_wind = m_target;
    } else {
      m_start = m_target;
    }
  }
  // The key must be stored before the draws below, because _GetValueRandom takes its random rule
  // from m_key. The cases above need the old key, so this cannot move up either.
  m_key = key;
  m_hasKey = true;
  if (drawDuration != 0) {
    f32 d = _GetValueRandom(key.range[3][0], key.range[3][1], 0);
    // A negative or NaN duration would never run out: it takes no time.
    if (!(d > 0.0f)) d = 0.0f;
    m_duration = m_remaining = d;
  }
  m_target = {_GetValueRandom(key.range[0][0], key.range[0][1], 1),
              _GetValueRandom(key.range[1][0], key.range[1][1], 2),
              _GetValueRandom(key.range[2][0], key.range[2][1], 3), 0.0f};
  // Each drawn value passes its own seed, 0 for the duration up to 4 for the exponent, so that the
  // table modes read different entries.
  m_exponent = _GetValueRandom(key.exponent[0], key.exponent[1], 4);
  if (m_remaining == 0.0f) {
    m_value = m_target;
    return 0;
  }
  return 1;
}

void _fnmParticleBillboard::_SetWindInnerSet(float step) {
  if (m_keyCount == 0) return;
  // A key that draws anew on every frame gets a fresh target but keeps its duration and remaining
  // time. The first call is left out, as the key was drawn when it was taken, and so is a step of
  // 0.
  if (m_key.random == FNM_RANDOM_EVERY_FRAME && step != 0.0f && (flags & FLAG_WIND_RUNNING) != 0) _SetWindParam(0);
  if ((flags & FLAG_WIND_FINISHED) != 0) return;
  flags |= FLAG_WIND_RUNNING;
  // A time that is no number would never be used up.
  if (!std::isfinite(m_pending)) {
    flags |= FLAG_WIND_FINISHED;
    return;
  }
  const u32 first = m_keyIndex;
  bool timed = false;
  u32 taken = 0;
  // m_pending is the step of the previous call, so the first call starts with 0. With 2 left on a
  // key and 2.5 pending, the loop takes the next key with 0.5 pending; if that key lasts 3, it has
  // 2.5 left afterwards.
  while (!(m_pending < m_remaining)) {
    // Keys far shorter than the step would take them by the million: the
    // rest of the time is dropped and the wind stays on this key.
    if (++taken > kPbMostKeysACall) {
      m_pending = 0.0f;
      break;
    }
    m_pending -= m_remaining;
    if (m_keyIndex + 1 >= m_keyCount) {
      if (!m_windLoop) {
        flags |= FLAG_WIND_FINISHED;
        return;
      }
      m_keyIndex = 0;
    } else {
      ++m_keyIndex;
    }
    if (_SetWindParam(1) != 0) timed = true;
    // The test follows the taking of the key, so the key the lap began with counts too. Back at
    // that key with no timed one met, another lap would use up no time.
    if (!timed && m_keyIndex == first) {
      flags |= FLAG_WIND_FINISHED;
      return;
    }
  }
  m_remaining -= m_pending;
  m_pending = step;
  if (m_duration == 0.0f) {
    m_value = m_target;
    return;
  }
  const f32 f = _fnmEase(m_key.interpolation, m_key.ease, m_exponent, m_duration, m_remaining, 1.0f);
  m_value = {_fnmBlend(m_start.x, m_target.x, f), _fnmBlend(m_start.y, m_target.y, f),
             _fnmBlend(m_start.z, m_target.z, f), 0.0f};
  // An adding key treats its blended value as a rate: a value of 2 over a step of 0.5 raises the
  // wind by 1. Any other key sets the wind to the value itself.
  if (m_key.add) {
    m_wind.x += m_value.x * step;
    m_wind.y += m_value.y * step;
    m_wind.z += m_value.z * step;
  } else {
    m_wind = m_value;
  }
}

FNK_BIND_MOMENTUM_KIND(100, _fnmParticleBillboard, GetId)
