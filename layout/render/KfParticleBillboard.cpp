/*
 * Lays out and evaluates a particle system kept in one caller-owned block. Init converts the
 * parameters to the block's units and draws each particle's lasting traits; an orbit call then
 * passes every state record to evaluate(), which works out the life and age at the given time, has
 * rollLife() draw a new birth when the life changes, and appends a draw record. Init must run
 * first, since the other functions rely on the pointers and count it sets. New birth, velocity or
 * acceleration values show only at a particle's next roll, while colours, height ratio and
 * rotation steps count from the next evaluation.
 */
#include "layout/render/KfParticleBillboard.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/math/Random.h"

namespace {

constexpr float kDegreeToAngle = 182.04445f;   // 65536 / 360
constexpr float kAngleToRadian = 9.58738e-5f;  // 2 pi / 65536
constexpr u32 kSubAndDraw = sizeof(KfParticleBillboardSub) + sizeof(QvParticleVertex);

// A cell is u left, v top, u right, v bottom, the order in which evaluate() reads it.
constexpr float kWholeCell[1][4] = {{0, 0, 1, 1}};

template <int Columns>
struct CellGrid {
  float cells[Columns * 4][4];
  constexpr CellGrid() : cells() {
    for (int i = 0; i < Columns * 4; ++i) {
      const int c = i % Columns, r = i / Columns;
      const float w = 1.0f / Columns;
      cells[i][0] = c * w;
      cells[i][1] = r * 0.25f;
      cells[i][2] = (c + 1) * w;
      cells[i][3] = (r + 1) * 0.25f;
    }
  }
};
constexpr CellGrid<4> kGrid4x4;
constexpr CellGrid<8> kGrid8x4;

// Cells and cell tables by texture division.
struct Division {
  s32 cells;
  const float (*table)[4];
};
// Indexed by the texture division, which Init first limits to 0 to 2; the cell count here caps the
// count the caller asks for.
constexpr Division kDivisions[] = {{1, kWholeCell}, {16, kGrid4x4.cells}, {32, kGrid8x4.cells}};

// In 1/65536 of a turn: 0, 45, 90, 180, 270 and 315 degrees.
constexpr s32 kRotationSteps[] = {0, 8192, 16384, 32768, 49152, 57344};

float rnd() { return ov::_sRandom::getRandMT_F32(); }
// base ± range with a fresh draw.
float spread(float base, float range) { return base - range + 2.0f * range * rnd(); }

// Truncation toward zero of a value that may be out of range or NaN (which
// the conversion leaves undefined): those give 0.
s32 trunc32(float v) {
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
  return static_cast<s32>(v);
}

void copy4(float* to, const float* from) { std::memcpy(to, from, 4 * sizeof(float)); }

// Applies the top three rows of m to v (with translation for a point).
void transform(float v[4], const ZvMatrix& m, bool point) {
  // Saved first because the loop overwrites v while later rows still need the inputs; v[3] stays
  // as it was.
  const float x = v[0], y = v[1], z = v[2];
  for (int r = 0; r < 3; ++r) v[r] = m.m[4 * r] * x + m.m[4 * r + 1] * y + m.m[4 * r + 2] * z + (point ? m.m[4 * r + 3] : 0.0f);
}

// Draws the start of one life and stores it for all evaluations of that life. The matrix acts only
// here, so a particle stays where the emitter stood at its birth even if the emitter moves on. The
// number of random draws depends on the birth type and the radial flag, so a new draw added here
// shifts the sequence for everything after it.
void rollLife(KfParticleBillboard& b, KfParticleBillboardSub& s, s32 life, const ZvMatrix* m) {
  // Each life takes the next multiple of the particle's own angle: 10000 gives 10000 in life 0 and
  // 20000 in life 1. Unsigned arithmetic lets a large product wrap, which drops whole turns only,
  // as 2^32 is a multiple of 65536.
  const s32 theta = static_cast<s32>(static_cast<u32>(life + 1) * static_cast<u32>(s.ownAngle));
  const float ct = std::cos(static_cast<float>(theta) * kAngleToRadian);
  const float st = std::sin(static_cast<float>(theta) * kAngleToRadian);
  if (b.birthType == 0) {
    s.birth[0] = s.ownRadius * ct, s.birth[1] = 0.0f, s.birth[2] = s.ownRadius * st;
  } else if (b.birthType == 1) {
    // Centres the box on the origin: a side of 4 and a draw of 0.75 give 3 − 2 = 1.
    for (int k = 0; k < 3; ++k) s.birth[k] = rnd() * b.birthBox[k] - 0.5f * b.birthBox[k];
  } else {
    s.birth[0] = s.birth[1] = s.birth[2] = 0.0f;
  }
  s.birth[3] = 1.0f;
  // Radial velocity reuses the circle's angle, so it points outward from the centre through the
  // birth point, raised by phi towards y. The speed is drawn before the elevation; swapping them
  // changes what a seeded generator gives.
  if (b.radial != 0 && b.birthType == 0) {
    const float speed = spread(b.radialSpeedBase, b.radialSpeedRange);
    const s32 phi = trunc32(b.elevation) - trunc32(b.elevationRange) + trunc32(2.0f * b.elevationRange * rnd());
    const float cp = std::cos(static_cast<float>(phi) * kAngleToRadian);
    const float sp = std::sin(static_cast<float>(phi) * kAngleToRadian);
    s.velocity[0] = cp * speed * ct, s.velocity[1] = sp * speed, s.velocity[2] = cp * speed * st;
  } else {
    for (int k = 0; k < 3; ++k) s.velocity[k] = spread(b.v0Base[k], b.v0Range[k]);
  }
  s.velocity[3] = 1.0f;
  // Copied afresh at each roll, so the velocity share added below does not pile up from life to
  // life.
  copy4(s.acceleration, b.acceleration);
  s.spinAxis[0] = 0.0f, s.spinAxis[1] = 1.0f, s.spinAxis[2] = 0.0f, s.spinAxis[3] = 0.0f;
  if (m != nullptr) {
    transform(s.birth, *m, true);
    if (b.velocityInWorld == 0) transform(s.velocity, *m, false);
    if (b.accelerationInWorld == 0) transform(s.acceleration, *m, false);
    transform(s.spinAxis, *m, false);
  }
  // Comes after the transforms so that the share is taken from the velocity as finally stored.
  // With plusV0 at −0.5, a velocity of 4 changes the acceleration by −2.
  for (int k = 0; k < 3; ++k) s.acceleration[k] += b.plusV0 * s.velocity[k];
  s.lifeIndex = life;
  s.born = 1;
}

// The offset from the birth point at age F: closed form, the drag term
// through a fifth-order series of exp(-kF).
float offset(float v, float g, float k, float F) {
  // Displacement under the acceleration g − k × velocity. No drag needs its own formula, because
  // the general one divides by k.
  if (k == 0.0f) return v * F + 0.5f * g * F * F;
  const float x = std::fabs(k * F);
  // The series is summed for the positive exponent, where no terms cancel, and inverted for a
  // decaying one. With v 1, g 0, k 0.5 and F 2, e is 2.7167, then 0.3681, and the result is about
  // 1.264 instead of the 2 without drag.
  float e = 1.0f + x + x * x / 2.0f + x * x * x / 6.0f + x * x * x * x / 24.0f + x * x * x * x * x / 120.0f;
  if (-k * F < 0.0f) e = 1.0f / e;
  const float q = (1.0f - e) / (k * k);
  return g * (F / k) + (v * k - g) * q;
}

// Drops the fraction and keeps the low eight bits without clamping: 127.5 gives 127, 255 stays
// 255, and 300 wraps to 44.
u8 lowByte(float v) { return static_cast<u8>(static_cast<u32>(trunc32(v))); }

// Writes at most one draw record, at index liveCount. It also changes the state record, through
// wind drift and rolls, so a second call at the same time repeats the drift but not the roll.
void evaluate(KfParticleBillboard& b, KfParticleBillboardSub& s, float t, const KfVector& wind, const ZvMatrix* m) {
  const float L = s.life;
  const float a = t - s.delay;
  // The negated test also turns away a NaN life; a negative age means the particle's delay has not
  // yet passed.
  if (!(L > 0.0f) || a < 0.0f) return;
  const s32 life = trunc32(a / L);
  // The limit counts from the particle's own first birth, not from time 0. With a life of 2 and a
  // limit of 3, the life begun at 2 still runs to 4, and the one due at 4 is not started.
  if (b.endBirth > 0.0f && a >= b.endBirth && static_cast<float>(life) * L >= b.endBirth) return;
  float F = std::fmod(a, L);
  if (F < 0.0f) F += L;
  QvParticleVertex& out = b.pDraw[b.liveCount];

  // The born flag is needed because a cleared record already has life index 0 and would pass for a
  // rolled first life. Wind moves the birth point, so the whole path shifts with it; the
  // evaluation that rolls a life adds no wind.
  if (life == s.lifeIndex && s.born != 0) {
    s.birth[0] += wind.x, s.birth[1] += wind.y, s.birth[2] += wind.z;
  } else {
    rollLife(b, s, life, m);
  }

  float p[3];
  for (int k = 0; k < 3; ++k) p[k] = offset(s.velocity[k], s.acceleration[k], b.drag, F);

  // Turns the displacement from the birth point about the spin axis; the quad's own rotation is
  // separate. A fade alone also needs this step, even at spin speed 0.
  if (s.spinSpeed != 0 || b.spinFade != 0) {
    const s32 alpha = trunc32(static_cast<float>(s.spinSpeed) * F);
    float cs = std::cos(static_cast<float>(alpha) * kAngleToRadian);
    float sn = std::sin(static_cast<float>(alpha) * kAngleToRadian);
    // Scaling sine and cosine alike shrinks the distance from the spin axis but leaves the
    // movement along it whole, so the particle is drawn in towards the axis. Halfway through the
    // life the factor is 0.5.
    if (b.spinFade != 0) {
      const float fade = (L - F) / L;
      cs *= fade, sn *= fade;
    }
    const float ax = s.spinAxis[0], ay = s.spinAxis[1], az = s.spinAxis[2];
    const float o = 1.0f - cs;
    const float r[3][3] = {{o * ax * ax + cs, o * ax * ay - sn * az, o * ax * az + sn * ay},
                           {o * ax * ay + sn * az, o * ay * ay + cs, o * ay * az - sn * ax},
                           {o * ax * az - sn * ay, o * ay * az + sn * ax, o * az * az + cs}};
    const float q[3] = {p[0], p[1], p[2]};
    for (int k = 0; k < 3; ++k) p[k] = r[k][0] * q[0] + r[k][1] * q[1] + r[k][2] * q[2];
  }

  out.x = s.birth[0] + p[0], out.y = s.birth[1] + p[1], out.z = s.birth[2] + p[2];
  u32 cell = 0;
  // A count of 0 keeps cell 0. A positive rate loops through the cells: rate 10, age 0.35 and 3
  // cells give 3 % 3 = 0. Otherwise the cells are spread once over the life: 16 cells at age 1 of
  // 2 give cell 8, and the clamp holds the index inside the count.
  if (b.cellCount >= 1) {
    if (b.cellRate > 0.0f) {
      // An infinite rate (a period of exactly 0) has no cell of its own: cell 0.
      cell = std::isinf(b.cellRate) ? 0 : static_cast<u32>(trunc32(b.cellRate * F)) % static_cast<u32>(b.cellCount);
    } else {
      const s32 c = trunc32(static_cast<float>(b.cellCount) * F / L);
      cell = c < 0 ? 0 : (c >= b.cellCount ? static_cast<u32>(b.cellCount - 1) : static_cast<u32>(c));
    }
  }
  out.uLeft = b.pCells[cell][0], out.vTop = b.pCells[cell][1];
  out.uRight = b.pCells[cell][2], out.vBottom = b.pCells[cell][3];
  // A shrinking particle stops at size 0 but still takes up a draw record and counts as live.
  const float size = F * b.sizeGrowth + s.size;
  out.width = size < 0.0f ? 0.0f : size;
  const float height = size * b.ratioY;
  out.height = height < 0.0f ? 0.0f : height;
  // Adds whole pattern steps to the steady rotation. The sum is unsigned so that overflow wraps,
  // which for these angles drops only whole turns.
  out.rotation = static_cast<s32>(static_cast<u32>(trunc32(F * b.rotationStepRate)) * static_cast<u32>(b.rotationStep) +
                                  static_cast<u32>(trunc32(F * b.rotationSpeed + s.rotation)));
  out.textureIndex = 0;

  const float* from;
  const float* to;
  float f;
  // The order of the tests keeps every divisor above 0: a fade-in of 0 never enters the first
  // branch, the middle one needs fadeIn <= F < L − fadeOut, and with a fade-out of 0 the age stays
  // below L and never reaches the last. With L 4 and both fades 1, age 2 gives f = 0.5.
  if (F < b.fadeIn) {
    from = b.colorBirth, to = b.colorMiddle, f = F / b.fadeIn;
  } else if (F < L - b.fadeOut) {
    from = b.colorMiddle, to = b.colorMiddle2, f = (F - b.fadeIn) / (L - b.fadeIn - b.fadeOut);
  } else {
    from = b.colorMiddle2, to = b.colorDeath, f = (F - (L - b.fadeOut)) / b.fadeOut;
  }
  u8 c[4];
  for (int k = 0; k < 4; ++k) c[k] = lowByte(b.baseColor[k] * 255.0f * (from[k] + (to[k] - from[k]) * f));
  out.color = ov::_sSerial::_sColor8(c[0], c[1], c[2], c[3]);
  ++b.liveCount;
}

// Stands in for a missing wind, since a null wind makes the evaluation return without doing
// anything.
const KfVector kNoWind = {0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

// The count limit also keeps the product well inside 32 bits: 2^20 particles at 148 bytes are
// about 155 million. A count of 0 is valid and gives the header alone.
u32 KfParticleBillboardCalcSize(const KfParticleBillboardParam* param) {
  if (param == nullptr || param->count < 0 || param->count > kKfParticleMaxCount) return 0;
  return static_cast<u32>(sizeof(KfParticleBillboard) + kSubAndDraw * static_cast<u32>(param->count));
}

void KfParticleBillboardInit(KfParticleBillboard* block, const KfParticleBillboardParam* param, u32 flags) {
  if (block == nullptr || param == nullptr || KfParticleBillboardCalcSize(param) == 0) return;
  KfParticleBillboard& b = *block;
  const KfParticleBillboardParam& p = *param;
  const s32 n = p.count;
  // Both arrays lie inside the caller's block, so a block copied elsewhere would still point into
  // the old one. The count must not grow afterwards, as the draw records start right after the
  // last state record.
  b.pSub = reinterpret_cast<KfParticleBillboardSub*>(block + 1);
  b.count = n;
  b.pDraw = reinterpret_cast<QvParticleVertex*>(b.pSub + n);
  b.liveCount = 0;
  b.period = p.period, b.endBirth = p.endBirth, b.lifeBase = p.lifeBase, b.lifeRange = p.lifeRange;
  b.birthEndFade = 1;
  b.birthType = p.birthType;
  b.birthRadius = p.birthRadius;
  copy4(b.birthBox, p.birthBox);
  b.radial = p.radial;
  copy4(b.v0Base, p.v0Base);
  copy4(b.v0Range, p.v0Range);
  b.radialSpeedBase = p.radialSpeedBase, b.radialSpeedRange = p.radialSpeedRange;
  // Cut to whole units here, as rollLife() truncates them again: 45 degrees become 8192.
  b.elevation = static_cast<float>(trunc32(p.elevation * kDegreeToAngle));
  b.elevationRange = static_cast<float>(trunc32(p.elevationRange * kDegreeToAngle));
  copy4(b.acceleration, p.acceleration);
  b.plusV0 = 0.0f;
  b.drag = p.drag;
  b.spinFade = p.spinFade, b.velocityInWorld = p.velocityInWorld, b.accelerationInWorld = p.accelerationInWorld;
  b.division = p.division <= 2 ? p.division : 0;
  const Division& division = kDivisions[b.division];
  // Compared while still unsigned, so a huge count is capped before it could turn negative in the
  // cast.
  b.cellCount = p.cellCount >= static_cast<u32>(division.cells) ? division.cells : static_cast<s32>(p.cellCount);
  // A negative period gives −1, which evaluate() takes as cells spread over the life; a period of
  // 0 gives infinity, which it tests for.
  b.cellRate = p.cellPeriod >= 0.0f ? 1.0f / p.cellPeriod : -1.0f;
  b.pCells = division.table;
  copy4(b.colorBirth, p.colorBirth);
  copy4(b.colorMiddle, p.colorMiddle);
  // Both middle colours start equal, so the colour holds steady between the fades until a second
  // one is set.
  copy4(b.colorMiddle2, p.colorMiddle);
  copy4(b.colorDeath, p.colorDeath);
  b.fadeIn = p.fadeIn, b.fadeOut = p.fadeOut, b.sizeGrowth = p.sizeGrowth;
  b.ratioY = 1.0f;
  b.rotationStep = 0;
  b.rotationStepRate = 0.0f;
  b.rotationSpeed = p.rotationSpeed * kDegreeToAngle;
  b.baseColor[0] = b.baseColor[1] = b.baseColor[2] = b.baseColor[3] = 1.0f;
  b.middle2 = 0;
  b.pTexture = nullptr;
  b.blendMode = 0;

  for (s32 i = 0; i < n; ++i) {
    KfParticleBillboardSub& s = b.pSub[i];
    std::memset(&s, 0, sizeof s);
    s.lifeIndex = 0;
    s.born = 0;
    // The order of the draws from here to the rotation decides what a seeded generator gives. Even
    // delays skip one draw per particle, so the flag also changes the later values.
    s.ownRadius = b.birthRadius * rnd();
    s.ownAngle = trunc32(rnd() * 65536.0f);
    s.spinSpeed = trunc32(spread(p.spinBase, p.spinRange) * kDegreeToAngle);
    s.life = spread(p.lifeBase, p.lifeRange);
    // Even spacing of 4 particles over a period of 2 gives delays of 0, 0.5, 1 and 1.5.
    s.delay = (flags & 1) != 0 ? static_cast<float>(i) * p.period / static_cast<float>(n) : rnd() * p.period;
    s.size = spread(p.sizeBase, p.sizeRange);
    s.rotation = (2.0f * p.rotationRange * rnd() - p.rotationRange) * kDegreeToAngle;
    std::memset(&b.pDraw[i], 0, sizeof(QvParticleVertex));
  }
}

// Live records are packed from the start of pDraw, so only the first liveCount are current. A null
// wind returns before the reset and leaves the last result standing. The wind is not scaled by
// time: the caller passes the drift for one call.
void KfParticleBillboardCalculateOrbit_WithWind(KfParticleBillboard* block, float time, const KfVector* wind,
                                                const ZvMatrix* matrix) {
  if (block == nullptr || wind == nullptr) return;
  block->liveCount = 0;
  for (s32 i = 0; i < block->count; ++i) evaluate(*block, block->pSub[i], time, *wind, matrix);
}

void KfParticleBillboardCalculateOrbit(KfParticleBillboard* block, float time, const ZvMatrix* matrix) {
  KfParticleBillboardCalculateOrbit_WithWind(block, time, &kNoWind, matrix);
}

void KfParticleBillboard_GetBaseColor(const KfParticleBillboard* block, float out[4]) {
  if (block != nullptr) copy4(out, block->baseColor);
}
void KfParticleBillboard_SetBaseColor(KfParticleBillboard* block, const float colour[4]) {
  if (block != nullptr) copy4(block->baseColor, colour);
}
float KfParticleBillboard_GetEndBirth(const KfParticleBillboard* block) {
  return block != nullptr ? block->endBirth : 0.0f;
}
// A time of 0 or less lifts the limit; lives already running still end normally.
void KfParticleBillboard_ChengeEndBirth(KfParticleBillboard* block, float time) {
  if (block != nullptr) block->endBirth = time;
}
s32 KfParticleBillboard_GetBirthType(const KfParticleBillboard* block) {
  return block != nullptr ? block->birthType : 3;
}
float KfParticleBillboard_GetBirthRadius(const KfParticleBillboard* block) {
  return block != nullptr ? block->birthRadius : 0.0f;
}
// Uses one random draw per particle. Current lives keep their birth points; the new radius counts
// from the next roll, and only for circle births.
void KfParticleBillboard_ChengeBirthRadius(KfParticleBillboard* block, float radius) {
  if (block == nullptr) return;
  block->birthRadius = radius;
  for (s32 i = 0; i < block->count; ++i) block->pSub[i].ownRadius = radius * rnd();
}
void KfParticleBillboard_GetBirthBox(const KfParticleBillboard* block, float out[4]) {
  if (block != nullptr) copy4(out, block->birthBox);
}
void KfParticleBillboard_ChengeBirthBox(KfParticleBillboard* block, const float box[4]) {
  if (block != nullptr) copy4(block->birthBox, box);
}
s32 KfParticleBillboard_CheckRadially(const KfParticleBillboard* block) {
  return block != nullptr && block->radial != 0 ? 1 : 0;
}
void KfParticleBillboard_GetV0_direct(const KfParticleBillboard* block, float base[4], float range[4]) {
  if (block == nullptr) return;
  if (base != nullptr) copy4(base, block->v0Base);
  if (range != nullptr) copy4(range, block->v0Range);
}
void KfParticleBillboard_ChengeV0_direct(KfParticleBillboard* block, const float base[4], const float range[4]) {
  if (block == nullptr) return;
  if (base != nullptr) copy4(block->v0Base, base);
  if (range != nullptr) copy4(block->v0Range, range);
}
void KfParticleBillboard_GetV0_radially(const KfParticleBillboard* block, float* speed, float* speedRange,
                                        float* elevation, float* elevationRange) {
  if (block == nullptr) return;
  if (speed != nullptr) *speed = block->radialSpeedBase;
  if (speedRange != nullptr) *speedRange = block->radialSpeedRange;
  if (elevation != nullptr) *elevation = block->elevation;
  if (elevationRange != nullptr) *elevationRange = block->elevationRange;
}
// The angles are stored as given, in the block's 1/65536 of a turn and not in degrees as in the
// parameter record: 16384 is a quarter turn. The getter returns the same unit.
void KfParticleBillboard_ChengeV0_radially(KfParticleBillboard* block, float speed, float speedRange, float elevation,
                                           float elevationRange) {
  if (block == nullptr) return;
  block->radialSpeedBase = speed, block->radialSpeedRange = speedRange;
  block->elevation = elevation, block->elevationRange = elevationRange;
}
void KfParticleBillboard_GetAcceleration(const KfParticleBillboard* block, float out[4]) {
  if (block != nullptr) copy4(out, block->acceleration);
}
void KfParticleBillboard_ChengeAcceleration(KfParticleBillboard* block, const float acceleration[4]) {
  if (block != nullptr) copy4(block->acceleration, acceleration);
}
void KfParticleBillboard_BirthEndFadeOFF(KfParticleBillboard* block) {
  if (block != nullptr) block->birthEndFade = 0;
}
void KfParticleBillboard_SetAccelerationPlusV0(KfParticleBillboard* block, float c) {
  if (block != nullptr) block->plusV0 = c;
}
// Index 2 with a period of 0.5 turns the quad 90 degrees every 0.5 of its age. A period of 0 or
// less sets the rate to 0, so no step is ever added.
void KfParticleBillboard_SetRotationPatternAnimation(KfParticleBillboard* block, s32 index, float period) {
  if (block == nullptr) return;
  block->rotationStep = kRotationSteps[index >= 0 && index <= 5 ? index : 0];
  block->rotationStepRate = period > 0.0f ? 1.0f / period : 0.0f;
}
void KfParticleBillboard_SetScaleRatioY(KfParticleBillboard* block, float ratio) {
  if (block != nullptr) block->ratioY = ratio;
}
// Makes the span between the fades blend from the first middle colour to this one.
void KfParticleBillboard_SetColorMiddle2(KfParticleBillboard* block, const float colour[4]) {
  if (block == nullptr) return;
  copy4(block->colorMiddle2, colour);
  block->middle2 = 1;
}
