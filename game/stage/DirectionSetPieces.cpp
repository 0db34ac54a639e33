// The direction script's set pieces: the immediate entries whose values are
// computed when their event fires (random draws, arrangement keys, the
// objects of play). Each one needing an object of play that is absent says
// so on the console and does nothing more; the rest of its event is still
// created.
#include <cmath>

#include "engine/math/Random.h"
#include "game/enemy/EnemyArrange.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjAiAM.h"
#include "game/object/ObjDecoration.h"
#include "game/object/ObjOso.h"
#include "game/player/Vehicle.h"
#include "game/presentation/Stage.h"
#include "game/shell/debug/Console.h"
#include "game/stage/DirectionScriptLocal.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageRatio.h"

namespace dirscript {

using Mat34 = ov::_sSerial::_sMatrix34;

bool present(const void* object, const char* what) {
  if (object != nullptr) return true;
  g_dbgConsole.printf("direction script: %s skipped, nothing to act on\n", what);
  return false;
}

namespace {

Mat34 translate(f32 x, f32 y, f32 z) {
  Mat34 m = Mat34::unit;
  m.m[0][3] = x;
  m.m[1][3] = y;
  m.m[2][3] = z;
  return m;
}

// Right-handed rotations about one axis (radians).
Mat34 rotX(f32 a) {
  const f32 c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
}
Mat34 rotY(f32 a) {
  const f32 c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}
Mat34 rotZ(f32 a) {
  const f32 c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}}};
}

constexpr f32 kQuarter = 1.5707964f;  // 90 degrees
constexpr f32 kPropLife = 10.0f;      // seconds

// The props that fall from the moving stage as the frog boss rises: where
// each is held relative to the stage body before the random turn about x,
// the turn's range (2r - 1 or 8r - 4 radians), and whether it is a sphere
// (turned a quarter about y after the x turn) or a gun.
struct FrogProp {
  f32 x, y, z;
  f32 zTurn;
  f32 xScale, xBias;
  bool sphere;
};
constexpr FrogProp kFrogProps[] = {
    {4.0f, 4.0f, 16.0f, kQuarter, 2.0f, -1.0f, false},
    {-3.0f, 4.0f, 14.0f, -kQuarter, 2.0f, -1.0f, false},
    {-3.0f, 4.0f, 20.0f, -kQuarter, 8.0f, -4.0f, true},
    {6.0f, 4.0f, 21.0f, -kQuarter, 8.0f, -4.0f, true},
};

void frogProps(TObjStage& stage) {
  for (const FrogProp& prop : kFrogProps) {
    if (!TObjBase::canCreate("the frog boss's props")) return;
    VrbObjModulePhysicsCore* core = nullptr;
    TObjBase* object = nullptr;
    if (prop.sphere) {
      auto* sphere = new TObjSphere("ny_slingshot.efo", 5.0f, TObjSphere::SHADE_CASTER_RECEIVER);
      sphere->m_Core.setAttach(&stage.m_core.m_matWorld, stage.m_iID);
      core = &sphere->m_Core;
      object = sphere;
    } else {
      auto* gun = new TObjArms("ny_fal.efo", 5.0f);
      gun->m_bShot = false;
      gun->setAttach(&stage.m_core.m_matWorld, stage.m_iID);
      core = &gun->m_core;
      object = gun;
    }
    const f32 r = ov::_sRandom::getRandMT_F32();
    Mat34 offset = translate(0.0f, 0.0f, -120.0f) * translate(prop.x, prop.y, prop.z) * rotZ(prop.zTurn) *
                   rotX(prop.xScale * r + prop.xBias);
    if (prop.sphere) offset = offset * rotY(kQuarter);
    core->m_matAttachOffset = offset;
    object->m_fAliveTime = kPropLife;
  }
}

}  // namespace

void setPieceAreaEffect() {
  if (!present(g_pStageManager, "set piece 6") || !present(g_pFenwirth, "set piece 6")) return;
  const Mat34& area = g_pStageManager->getNowOffsetMatrix();
  const ov::_sSerial::_sVector3d position{area.m[0][3], area.m[1][3], area.m[2][3]};
  const ov::_sSerial::_sVector3d direction{area.m[0][2], area.m[1][2], area.m[2][2]};
  g_pFenwirth->beginSpecialEffectPV(6, position, direction);
}

void setPieceCrashSounds() {
  constexpr s32 kBands[] = {0, 60, 120};  // start frames of the three crashes
  for (s32 band : kBands) {
    const u32 k = ov::_sRandom::getRandMT_U32() % 3;
    const s32 start = static_cast<s32>(ov::_sRandom::getRandMT_U32() % 30) + band;
    new TDirectionSoundEnv(TDirectionSoundEnv::TYPE_FADE_TO, &dir_sound_data_stage2_crash[k], 1, start);
  }
}

void setPieceFrogBoss() {
  if (present(g_pStageRatio, "the stage ratio 90")) g_pStageRatio->setStageRatio(90.0f);
  for (int i = 0; i < 5; ++i) new_ObjOsoSphere_BossFrogGun(-1);
}

void setPieceFrogProps() {
  if (present(TObjStage::s_pTObjStage, "the frog boss's props")) frogProps(*TObjStage::s_pTObjStage);
}

void setPieceCavernCues() {
  if (!present(g_pVehicle, "the cues around the ride vehicle")) return;
  Mat34 vehicle = g_pVehicle->m_mtxWorld;
  vehicle.m[0][3] = g_pVehicle->m_vPos.x;
  vehicle.m[1][3] = g_pVehicle->m_vPos.y;
  vehicle.m[2][3] = g_pVehicle->m_vPos.z;
  constexpr u32 kDripCue = 16723200;
  for (int i = 0; i < 3; ++i) {
    const f32 r1 = ov::_sRandom::getRandMT_F32();
    const f32 r2 = ov::_sRandom::getRandMT_F32();
    const f32 r3 = ov::_sRandom::getRandMT_F32();
    auto* cue = new TDirectionAudio;
    cue->initSubtitle(static_cast<int>(kDripCue), 10.0f, 0.0f);
    cue->m_bObjSound = 1;
    cue->m_matrix = vehicle * translate(60.0f * r1 - 30.0f, 30.0f * r2, 60.0f * r3 - 30.0f + 100.0f);
  }
}

void setPieceStalactites() {
  Mat34 m;
  char key[40];
  for (int i = 1; i <= 8; ++i) {
    std::snprintf(key, sizeof key, "parts02c__esp__shounyu%02d", i);
    if (VRBEnemyArrange_getMatrix(&m, key, 1, 10000.0f) != 0) new_OsoShounyuM(m);
  }
  if (VRBEnemyArrange_getMatrix(&m, "parts02c__esp__dainyu01", 1, 10000.0f) != 0) new_OsoDainyuM(m);
}

void setPieceRiver() {
  Mat34 m;
  if (VRBEnemyArrange_getMatrix(&m, "parts07a__ssp__103riv", 1, 10000.0f) != 0 &&
      present(g_pStage, "the river's far models")) {
    g_pStage->setFarModelMat(m);
  }
  new TDirectionSoundEnv(160, 0, 60, -30);
  new TDirectionSoundEnv(161, 1, 60, -30);
}

void setPieceSignboard() {
  new_OsoKanban();
  if (present(g_pVehicle, "the elephant")) g_pVehicle->m_iKind = acpVehicle::KIND_ELEPHANT;
}

}  // namespace dirscript
