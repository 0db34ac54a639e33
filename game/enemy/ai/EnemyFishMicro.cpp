// The small fish's tables, construction, placement and what it does every
// frame outside its modes (EnemyFishMicroModes.cpp, EnemyFishMicroAttack.cpp).
#include "game/enemy/ai/EnemyFishMicro.h"

// The bank manager's vertex formats come before the GL headers.
#include "game/shell/BankManager.h"
#include "engine/runtime/scene/SceneManager.h"

#include <cmath>
#include <cstdio>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyManager.h"
#include "game/layout/Fenwirth.h"
#include "game/player/AutoCamera.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using FishMicro = TEnemyFishMicro;

constexpr float kPiFishMicro = 3.14159265358979f;
constexpr int kDeadLimitFishMicro = 60;
// A water crossing must be faster than this, up or down, to splash, so a fish bobbing slowly at
// the surface stays silent.
constexpr float kSplashSpeedFishMicro = 5.0f;
constexpr float kCameraTargetWeight = 10.0f;
constexpr const char* kPlaceKey = "nrm__fshz01villa01a";
constexpr int kPlaceChoices = 8;
constexpr float kPlaceReach = 300.0f;

// Sound items the fish voices: {first item, last item, code}.
struct SoundRowFishMicro {
  int first, last, code;
};
// The rows are searched from the top with both ends of a range included, and the first match wins.
// Items 9 to 11 are in no row here, so they fall through to getSoundCodeFunc's -1.
constexpr SoundRowFishMicro kSoundsFishMicro[] = {
    {VRBEnemySoundModule::SE_ATTACK_HIT, VRBEnemySoundModule::SE_ATTACK_HIT, FishMicro::kSoundBite},  // attack hit
    {5, 8, FishMicro::kSoundHurt},                                                                    // hits taken
    {12, 12, FishMicro::kSoundHurt},                                                                  // death
};

// Camera-target kind by mode 0 to 10 (variety 6); other modes 0.
constexpr int kCameraTargetKindFishMicro[FishMicro::kModeNum] = {1, 1, 0, 1, 1, 3, 0, 3, 0, 0, 0};

// The drop below the surface by variety; the plain varieties also drift
// sideways first.
void drop(int variety, _sMatrix34& world) {
  // Column 3 of the matrix holds the position, so these references move the fish in world axes and
  // leave its rotation alone.
  float& x = world.m[0][3];
  float& y = world.m[1][3];
  switch (variety) {
    case 1:
    case 3:
    case 4: y += FishMicro::uniform(-30, -20); break;
    case 6: y += FishMicro::uniform(-30, -15); break;
    default:
      // Both shifts are in world units: a default fish ends 15 to 70 below the height it was given
      // and up to 5 to either side.
      x += FishMicro::uniform(-5, 5);
      y += FishMicro::uniform(-70, -15);
      break;
  }
}

}  // namespace

// The row is varietyClass() and the column is the AIMODE value. The four rows differ just in
// columns 2, 3 and 4 (wait, gather, provoke). A new mode needs kModeNum raised and an entry at the
// same column in each row, and mode 0 has no procedure to call.
const FishMicro::ModeProc FishMicro::kModeProcs[4][kModeNum] = {
    // 0      1 plain               2 wait               3 gather               4 provoke
    {nullptr, &FishMicro::procAiModeNormal, &FishMicro::procAiModeWaitA, &FishMicro::procAiModeGatherA,
     &FishMicro::procAiModeProvokeStage2,
     // 5 to-attack          6 no-attack           7 attack             8 damage
     &FishMicro::procAiModeTOAttack, &FishMicro::procAiModeNOAttack, &FishMicro::procAiModeAttack,
     &FishMicro::procAiModeDamage,
     // 9 escape           10 death
     &FishMicro::procAiModeEscape, &FishMicro::procAiModeDeath},
    {nullptr, &FishMicro::procAiModeNormal, &FishMicro::procAiModeWaitD, &FishMicro::procAiModeGatherD,
     &FishMicro::procAiModeProvokeStage2, &FishMicro::procAiModeTOAttack, &FishMicro::procAiModeNOAttack,
     &FishMicro::procAiModeAttack, &FishMicro::procAiModeDamage, &FishMicro::procAiModeEscape,
     &FishMicro::procAiModeDeath},
    {nullptr, &FishMicro::procAiModeNormal, &FishMicro::procAiModeWaitA, &FishMicro::procAiModeGatherA,
     &FishMicro::procAiModeProvokeStage5, &FishMicro::procAiModeTOAttack, &FishMicro::procAiModeNOAttack,
     &FishMicro::procAiModeAttack, &FishMicro::procAiModeDamage, &FishMicro::procAiModeEscape,
     &FishMicro::procAiModeDeath},
    {nullptr, &FishMicro::procAiModeNormal, &FishMicro::procAiModeWaitG, &FishMicro::procAiModeGatherA,
     &FishMicro::procAiModeProvokeG, &FishMicro::procAiModeTOAttack, &FishMicro::procAiModeNOAttack,
     &FishMicro::procAiModeAttack, &FishMicro::procAiModeDamage, &FishMicro::procAiModeEscape,
     &FishMicro::procAiModeDeath},
};

float TEnemyFishMicro::random01() { return ov::_sRandom::getRandMT_F32(); }
// A linear blend of one fresh draw: uniform(-5, 5) with a draw of 0.25 gives -5 + 0.25 x 10 =
// -2.5.
float TEnemyFishMicro::uniform(float a, float b) { return a + random01() * (b - a); }
// The height difference is dropped before normalizing, so a pull along this vector changes
// horizontal speed and leaves rising to the water push. When p and q share x and z, a zero vector
// goes into getVecNormalize.
_sVector3d TEnemyFishMicro::levelToward(const _sVector3d& p, const _sVector3d& q) {
  return getVecNormalize({q.x - p.x, 0, q.z - p.z});
}
_sMatrix34 TEnemyFishMicro::translation(const _sVector3d& p) {
  _sMatrix34 m = _sMatrix34::unit;
  vrbAiSetPos(m, p);
  return m;
}

// The default keeps unlisted varieties on row 0, so the result stays within the four rows of
// kModeProcs.
int TEnemyFishMicro::varietyClass() const {
  switch (m_iVariety) {
    case 3: return 1;
    case 4:
    case 5: return 2;
    case 6: return 3;
    default: return 0;
  }
}

TEnemyFishMicro::TEnemyFishMicro(const char* modelFile, const _sMatrix34& matrix, const VRBEnemyOptionData* option,
                                 float radius) {
  init(modelFile, matrix, option, radius);
}

// Puts every part into a start state that does not depend on the variety, which the factory sets
// after construction. Position, first mode and the final wait time are therefore left to place().
// The matrix parameter is unnamed because nothing here reads it.
void TEnemyFishMicro::init(const char* modelFile, const _sMatrix34&, const VRBEnemyOptionData* option, float radius) {
  // A null name becomes an empty string, and a name longer than 255 characters is cut to fit with
  // its terminator.
  std::snprintf(m_szModelFile, sizeof m_szModelFile, "%s", modelFile != nullptr ? modelFile : "");
  for (int i = 0; i < kModelNum; ++i) {
    m_aModelMatrix[i] = _sMatrix34::unit;
    m_aModel[i].entryWorldMatrix(&m_aModelMatrix[i]);
  }
  if (g_pBankManager != nullptr) {
    // Four of the six slots get a shape here. Slots 1 and 2 stay without one, so m_iModelNo should
    // hold just the MODEL values.
    for (const SModelKey& k : kModelKeys) {
      const int shape = getSkeletonNo(g_pBankManager->getSceneDatabase(m_szModelFile, 0), k.key);
      g_pBankManager->initModel(&m_aModel[k.slot], m_szModelFile, shape);
    }
  }
  m_iModelNo = MODEL_NORMAL;

  m_Core.init();
  m_Core.setCollisionMode(3);
  m_Core.m_vGravity.y = s_fDefAeY;
  m_Core.m_fWaterDrag = s_fCw;
  m_Core.m_fBuoyancy = s_fF;
  m_Core.m_fSqueezePower = 0.6f;
  // The body's own radius comes from the caller. The factory passes half of s_fCollisionR, 3.5 x
  // 0.5 = 1.75, while m_Collision below is set up with the full 3.5.
  m_Core.m_fCollisionR = radius;
  m_Core.m_fSqueezeR = s_fCollisionSqueezeR;
  m_Core.m_bSlopeSlip = true;

  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(kKind);
  m_Modules.m_LifeModule.m_iDeadLimit = kDeadLimitFishMicro;
  m_Collision.init({s_fCollisionR, 0x10400});
  // The collision is given the address of the body's world matrix, not a separate pose, so the
  // body stays the one place where the fish's position is kept.
  m_Collision.initMatrixPtr(&m_Core.m_matWorld, 0);

  initOptionData(option);

  initModeFields(AIMODE_PLAIN);
  m_mtxTarget = _sMatrix34::unit;
  m_bTargetInWorld = false;
  // The leap count is copied for each fish and counted down in provoke(). The static itself is
  // still read there to work out the leap distances, so changing it while fish are alive alters
  // their spacing but not their remaining leaps.
  m_iPrvokeRest = s_iPrvokeNum;
  m_fWaitTime = s_fWaitTime;
  m_iPrvokeStep = 0;
  m_bPrvokeRight = false;
  m_iOptionType = 0;

  // With the default 0.1 the overall size lies between 0.9 and 1.1. Each axis then gets its own
  // factor in the same range, so fish differ in proportions as well as in size.
  m_fModelScale = 1 + uniform(-s_fModelScaleRandom, s_fModelScaleRandom);
  m_vModelScale = {1, 1, 1};
  m_vModelScale.x *= 1 + uniform(-s_vModelScaleRandom.x, s_vModelScaleRandom.x);
  m_vModelScale.y *= 1 + uniform(-s_vModelScaleRandom.y, s_vModelScaleRandom.y);
  m_vModelScale.z *= 1 + uniform(-s_vModelScaleRandom.z, s_vModelScaleRandom.z);
  attachProcs();
}

int TEnemyFishMicro::getSkeletonNo(ov::_sSerial::_sSceneDatabase* db, const char* key) {
  return serchSkeletonNo(db, key);
}

int TEnemyFishMicro::sh(const char* key, const char* text) { return serchStrNum(key, text); }

void TEnemyFishMicro::setParamAll(float mass, float damping, float angularDamping, float restitution,
                                  float friction) {
  m_Core.m_fMass = mass;
  m_Core.m_fDamping = damping;
  m_Core.m_fAngularDamping = angularDamping;
  m_Core.m_fRestitution = restitution;
  m_Core.m_fFriction = friction;
}

// The body is removed under the task handle with which the factory registered it. The terminal
// pointer is tested first because this also runs from the destructor, when the terminal may be
// gone.
void TEnemyFishMicro::finish() {
  if (TVrbObjModulePhysicsCoreTerminal::s_pPhysicsCoreTerminal != nullptr) {
    TVrbObjModulePhysicsCoreTerminal::dellByTaskId(m_iCoreOwner);
  }
}

// Needs m_iVariety already set, because the spot, the depth, the wait time and the first mode all
// depend on it. It fills both the goal and the body's pose, and overrides the plain mode that
// init() set.
void TEnemyFishMicro::place() {
  const Vec3 c = s_vCreateCameraOffsetPos;
  bool placed = false;
  if (m_iVariety == 6) {
    _sMatrix34 point;
    if (VRBEnemyArrange_getMatrix(&point, kPlaceKey, kPlaceChoices, kPlaceReach) != 0) {
      const float r = uniform(1, 10);
      // x and z use separate angles, so the offset falls inside a square of half side r rather
      // than on a circle. With r = 10 the fish can lie up to about 14.1 from the point.
      const float a = 2 * kPiFishMicro * random01();
      const float b = 2 * kPiFishMicro * random01();
      const Vec3 local = {r * std::cos(a), 0, r * std::sin(b)};
      _sMatrix34 at = _sMatrix34::unit;
      vrbAiSetPos(at, local);
      // The offset is applied in the point's own axes and just the resulting position is kept, so
      // the fish starts without the point's rotation.
      m_mtxTarget = translation(vrbAiPos(point * at));
      m_Core.m_matWorld = m_mtxTarget;
      m_bTargetInWorld = true;
      placed = true;
    }
  }
  // Also reached by a variety-6 fish that found no arrangement point. It then keeps
  // m_bTargetInWorld false and its goal is a camera-space pose like that of the others.
  if (!placed) {
    const float r = m_iVariety == 3 ? uniform(0, 50) : uniform(0, 10);
    const float a = 2 * kPiFishMicro * random01();
    const float b = 2 * kPiFishMicro * random01();
    const float z0 = m_iVariety == 3 ? c.z : s_fApperDepth;
    m_mtxTarget = translation({c.x + r * std::cos(a), c.y, z0 + r * std::sin(b)});
    // The goal stays in camera space while the body needs a world pose, hence the conversion for
    // the body alone.
    m_Core.m_matWorld = vrbAiWorldFromCamera(m_mtxTarget);
  }
  // To the surface (no surface: no rise), then under it.
  m_Core.Collision();
  m_Core.m_matWorld.m[1][3] += m_Core.m_fWaterDepth;
  drop(m_iVariety, m_Core.m_matWorld);

  // Varieties 1 and 4 keep the s_fWaitTime copied by init(). The others, apart from variety 3,
  // wait by their place in the list: number 40 gets 40 x 0.005 = 0.2, so a shoal starts staggered
  // instead of all at once.
  const bool waitsForTime = m_iVariety == 1 || m_iVariety == 4;
  if (m_iVariety == 3) {
    m_fWaitTime = 0.5f;
  } else if (!waitsForTime) {
    m_fWaitTime = static_cast<float>(m_iListNo) * 0.005f;
  }
  // With no time to wait, a variety 1 or 4 fish skips waiting and gathering and begins by leaping.
  m_iAIMode = waitsForTime && s_fWaitTime <= 0 ? AIMODE_PROVOKE : AIMODE_WAIT;
}

// The body moves before the modules run, so they work with this frame's pose.
void TEnemyFishMicro::calc() {
  m_Core.calc();
  m_Modules.calc();
}

void TEnemyFishMicro::draw() {
  // A model number outside the array falls back to the swimming model instead of indexing past the
  // end.
  const int n = m_iModelNo >= 0 && m_iModelNo < kModelNum ? m_iModelNo : MODEL_NORMAL;
  const float s = 2 * m_fModelScale;
  _sMatrix34 scale = _sMatrix34::unit;
  scale.m[0][0] = s * m_vModelScale.x;
  scale.m[1][1] = s * m_vModelScale.y;
  scale.m[2][2] = s * m_vModelScale.z;
  // The scale is on the right of the product, so it stretches the model along its own axes and
  // leaves the body's matrix, which physics uses, unscaled.
  m_aModel[n].setWorldMatrix(m_Core.m_matWorld * scale);
  if (g_pAcpMain != nullptr && g_pAcpMain->m_pSceneManager8 != nullptr) g_pAcpMain->m_pSceneManager8->addModel(&m_aModel[n]);
  m_Modules.draw();
}

// The newest fish's list number stands in for the shoal's size, and larger shoals splash for fewer
// crossings. For example, n = 12 and a divisor of 5 give k = 2: the counter runs 1, 2, 0, 1 and
// passes at 1, so one crossing in three splashes. The counter belongs to the whole shoal, with one
// for each direction.
void TEnemyFishMicro::splash(int& counter, int piece) {
  const int n = s_pLast != nullptr ? s_pLast->m_iListNo : 0;
  const int every = s_iEffectNum > 0 ? s_iEffectNum : 1;
  const int k = n / every;
  counter = counter < k ? counter + 1 : 0;
  // Below the divisor every crossing splashes; k is 0 there, and a count
  // modulo 0 is never taken.
  if (!(n < s_iEffectNum || (k > 0 && counter % k == 1))) return;
  const Vec3 p = vrbAiPos(m_Core.m_matWorld);
  // Adding the water depth to the fish's height puts the effect on the surface, even when the fish
  // is already well past it.
  if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(piece, {p.x, p.y + m_Core.m_fWaterDepth, p.z});
  vrbAudio_request3d_add_base(kSoundSplash, 0, p, false, false);
}

void TEnemyFishMicro::ebProcessPostFunc() {
  const Vec3 p = vrbAiPos(m_Core.m_matWorld);
  m_Modules.m_MoveModule.m_vPos = p;
  if (m_iVariety == 6) {
    const int kind = m_iAIMode >= 0 && m_iAIMode < kModeNum ? kCameraTargetKindFishMicro[m_iAIMode] : 0;
    const int n = m_iModelNo >= 0 && m_iModelNo < kModelNum ? m_iModelNo : MODEL_NORMAL;
    vrbSetAutoCamTarget(vrbAiPos(m_aModelMatrix[n]), kCameraTargetWeight, 0, kind);
  }
  // The two flags differ just on the frame of a crossing. The sign of the vertical speed, not the
  // flags, then chooses between the entry and exit splash.
  if (m_Core.m_bInWater != m_Core.m_bInWaterPrev) {
    if (m_Core.m_vVelocity.y < -kSplashSpeedFishMicro) splash(s_iCountWaterIn, kPieceSplashIn);
    if (m_Core.m_vVelocity.y > kSplashSpeedFishMicro) splash(s_iCountWaterOut, kPieceSplashOut);
  }
  updateListNo();
}

int TEnemyFishMicro::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  for (const SoundRowFishMicro& row : kSoundsFishMicro) {
    if (item >= row.first && item <= row.last) return row.code;
  }
  return -1;
}

VRBEnemyBase* new_FishMicro(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  const u32 draw = ov::_sRandom::getRandMT_U32();
  // The mask and the remainder leave the lowest bit to decide: an odd draw takes model A, an even
  // one model B.
  const char* file = (draw & 0xffffu) % 2 != 0 ? FishMicro::kModelA : FishMicro::kModelB;
  auto* fish = new TEnemyFishMicro(file, matrix, option, FishMicro::s_fCollisionR * 0.5f);
  // This must come between construction and place(), which reads the variety to choose where and
  // how the fish starts.
  fish->m_iVariety = FishMicro::s_eVarietyCreate;
  fish->place();
  VrbObjModulePhysicsCore& body = fish->m_Core;
  // Making the two flags equal stops the placement itself from looking like a water crossing,
  // which would set off a splash or a leap on the first frame.
  body.m_bInWaterPrev = body.m_bInWater;
  fish->setParamAll(0.1f, 0, 0.01f, 0.2f, 0.1f);
  body.m_bSlopeSlip = false;
  fish->m_iCoreOwner = static_cast<int>(fish->_acpTask<FishMicro>::ulHandle);
  // Variety 3 is not registered, so the terminal does not handle its body together with those of
  // the other fish.
  if (fish->m_iVariety != 3) TVrbObjModulePhysicsCoreTerminal::add(&body, fish->m_iCoreOwner);
  return fish->enemy();
}

VRBEnemyBase* new_FishMicro(const _sVector3d& position, const VRBEnemyOptionData* option) {
  return new_FishMicro(gEnemyManager_getCreateMatrixFromPos(position), option);
}
