// Particle billboards: one caller-owned block per particle system, a header
// of parameters followed by one state record and one draw record per
// particle. Every evaluation computes each particle in closed form at the
// absolute time it is given (time since the effect started); only the birth
// position drifts under wind, and a new life (a fresh random birth point and
// velocity) is rolled whenever the time passes into the particle's next
// life. The draw hands the live records to the particle upload as
// camera-facing quads.
//
// Units: angles in the parameter record are degrees; inside the block they
// are 1/65536 of a turn. Random numbers come from the program's generator
// (_sRandom::getRandMT_F32), drawn in a fixed order (see the .cpp), so a
// seeded generator gives the same particles.
//
// Limits kept: a negative particle count or one whose block does not fit in
// 32 bits sizes to 0 and initialises nothing; a texture division outside 0
// to 2 and a rotation-step index outside 0 to 5 count as 0; a cell period of
// exactly 0 uses cell 0; a draw takes at most the shared particle buffer's
// records and counts the rest as dropped. Main thread only.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"
#include "layout/math/ZvMatrix.h"
#include "layout/render/QvPrimLow.h"

class QvTexture;

// The parameter record the caller fills: 56 four-byte words.
struct KfParticleBillboardParam {
  s32 count;
  f32 period;    // birth delays spread over [0, period)
  f32 endBirth;  // above 0: no life starts at or after it
  f32 lifeBase, lifeRange;
  s32 birthType;  // 0 circle, 1 box, other: the origin
  f32 birthRadius;
  f32 birthBox[4];
  u32 radial;  // radial initial velocity (circle births only)
  f32 v0Base[4];
  f32 v0Range[4];
  f32 radialSpeedBase, radialSpeedRange;
  f32 elevation, elevationRange;  // degrees
  f32 acceleration[4];
  f32 drag;  // 0: none
  u32 spinFade;
  f32 spinBase, spinRange;  // degrees per time unit
  u32 velocityInWorld;
  u32 accelerationInWorld;
  u32 division;  // 0 whole texture, 1 grid of 4 x 4, 2 grid of 8 x 4
  u32 cellCount;
  f32 cellPeriod;
  f32 sizeBase, sizeRange;
  f32 sizeGrowth;
  f32 rotationRange;  // degrees
  f32 rotationSpeed;  // degrees per time unit
  f32 colorBirth[4];
  f32 colorMiddle[4];
  f32 colorDeath[4];
  f32 fadeIn, fadeOut;
};
static_assert(sizeof(KfParticleBillboardParam) == 56 * 4 && offsetof(KfParticleBillboardParam, radial) == 44 &&
              offsetof(KfParticleBillboardParam, drag) == 112 && offsetof(KfParticleBillboardParam, division) == 136 &&
              offsetof(KfParticleBillboardParam, colorBirth) == 168 && offsetof(KfParticleBillboardParam, fadeOut) == 220);

// One particle's state: 25 four-byte members.
struct KfParticleBillboardSub {
  f32 birth[4];
  f32 velocity[4];
  f32 acceleration[4];
  f32 spinAxis[4];
  s32 lifeIndex;  // the life the record was rolled for
  f32 ownRadius;
  s32 ownAngle;  // 1/65536 turn
  f32 delay;
  f32 life;  // L
  f32 size;  // at birth
  f32 rotation;  // initial, 1/65536 turn
  s32 spinSpeed;  // 1/65536 turn per time unit
  s32 born;
};
static_assert(sizeof(KfParticleBillboardSub) == 100);
static_assert(sizeof(KfParticleBillboardSub) + sizeof(QvParticleVertex) == 148);

// The block's header; its state and draw records follow it.
struct KfParticleBillboard {
  KfParticleBillboardSub* pSub;
  s32 count;
  QvParticleVertex* pDraw;
  s32 liveCount;  // draw records written by the last evaluation
  f32 period, endBirth, lifeBase, lifeRange;
  s32 birthEndFade;
  s32 birthType;
  f32 birthRadius;
  f32 birthBox[4];
  u32 radial;
  f32 v0Base[4], v0Range[4];
  f32 radialSpeedBase, radialSpeedRange;
  f32 elevation, elevationRange;  // whole numbers of 1/65536 turn
  f32 acceleration[4];
  f32 plusV0;  // c: acceleration += c * velocity
  f32 drag;
  u32 spinFade, velocityInWorld, accelerationInWorld;
  s32 cellCount;
  f32 cellRate;  // -1: cells spread over the life
  const f32 (*pCells)[4];
  u32 division;
  f32 colorBirth[4], colorMiddle[4], colorMiddle2[4], colorDeath[4];
  f32 fadeIn, fadeOut, sizeGrowth;
  f32 ratioY;
  s32 rotationStep;
  f32 rotationStepRate;
  f32 rotationSpeed;  // 1/65536 turn per time unit
  f32 baseColor[4];
  s32 middle2;
  QvTexture* pTexture;  // written by the draw
  s32 blendMode;        // written by the draw
};
// 71 members: 284 bytes where pointers take 4; here the four pointers and
// the padding they bring take their own size.
static_assert(sizeof(void*) != 4 || sizeof(KfParticleBillboard) == 284);
static_assert(sizeof(void*) != 8 || sizeof(KfParticleBillboard) == 312);
static_assert(offsetof(KfParticleBillboard, pTexture) % alignof(void*) == 0);

// The most particles one system or pool takes. The shared draw buffer holds
// a few hundred a frame, so a count past this is a corrupt or hostile layout
// word; refusing it keeps such a layout from asking for gigabytes.
constexpr s32 kKfParticleMaxCount = 1 << 20;

// Bytes of the block for the record: the header and 148 per particle; 0 for
// a null record, a negative count or one past kKfParticleMaxCount.
u32 KfParticleBillboardCalcSize(const KfParticleBillboardParam* param);
// Lays out and fills the block (of KfParticleBillboardCalcSize bytes, aligned
// for pointers). flags bit 0: birth delays evenly spread instead of random.
void KfParticleBillboardInit(KfParticleBillboard* block, const KfParticleBillboardParam* param, u32 flags);
// Evaluates every particle at `time` with the wind (added to the birth
// positions once per call) and the emitter matrix (null: none).
void KfParticleBillboardCalculateOrbit_WithWind(KfParticleBillboard* block, float time, const KfVector* wind,
                                                const ZvMatrix* matrix);
void KfParticleBillboardCalculateOrbit(KfParticleBillboard* block, float time, const ZvMatrix* matrix);

void KfParticleBillboard_GetBaseColor(const KfParticleBillboard* block, float out[4]);
void KfParticleBillboard_SetBaseColor(KfParticleBillboard* block, const float colour[4]);
float KfParticleBillboard_GetEndBirth(const KfParticleBillboard* block);
void KfParticleBillboard_ChengeEndBirth(KfParticleBillboard* block, float time);
s32 KfParticleBillboard_GetBirthType(const KfParticleBillboard* block);  // 3 for null
float KfParticleBillboard_GetBirthRadius(const KfParticleBillboard* block);
// Rolls every particle's own birth radius again.
void KfParticleBillboard_ChengeBirthRadius(KfParticleBillboard* block, float radius);
void KfParticleBillboard_GetBirthBox(const KfParticleBillboard* block, float out[4]);
void KfParticleBillboard_ChengeBirthBox(KfParticleBillboard* block, const float box[4]);
s32 KfParticleBillboard_CheckRadially(const KfParticleBillboard* block);
void KfParticleBillboard_GetV0_direct(const KfParticleBillboard* block, float base[4], float range[4]);
void KfParticleBillboard_ChengeV0_direct(KfParticleBillboard* block, const float base[4], const float range[4]);
void KfParticleBillboard_GetV0_radially(const KfParticleBillboard* block, float* speed, float* speedRange,
                                        float* elevation, float* elevationRange);
void KfParticleBillboard_ChengeV0_radially(KfParticleBillboard* block, float speed, float speedRange, float elevation,
                                           float elevationRange);
void KfParticleBillboard_GetAcceleration(const KfParticleBillboard* block, float out[4]);
void KfParticleBillboard_ChengeAcceleration(KfParticleBillboard* block, const float acceleration[4]);
void KfParticleBillboard_BirthEndFadeOFF(KfParticleBillboard* block);
void KfParticleBillboard_SetAccelerationPlusV0(KfParticleBillboard* block, float c);
void KfParticleBillboard_SetRotationPatternAnimation(KfParticleBillboard* block, s32 index, float period);
void KfParticleBillboard_SetScaleRatioY(KfParticleBillboard* block, float ratio);
void KfParticleBillboard_SetColorMiddle2(KfParticleBillboard* block, const float colour[4]);

// Uploads the live records through the shared particle buffer with the
// environment's texture and the attribute's blend mode, which is restored.
void QvParticleBillboardDraw(KfParticleBillboard* block);
// Records the draws could not take since the last call (then 0 again).
u64 QvParticleBillboardTakeDropped();
