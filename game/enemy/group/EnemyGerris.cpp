// The water strider's life: construction and loading, set-up, the frame,
// its sounds, its termination and destruction; the factories and the
// debug drive functions.
#include "game/enemy/group/EnemyGerris.h"

#include <cmath>
#include <cstring>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/enemy/group/EnemyGroup.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Vehicle.h"

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

float TEnemyGerris::attack_frame_1p = 27.0f;
float TEnemyGerris::attack_frame_2p = 22.0f;
float TEnemyGerris::hosei_frame_degree = 0.5f;
float TEnemyGerris::hosei_frame_limit = 2.0f;
int TEnemyGerris::attack_hokan_pos_time = 24;
int TEnemyGerris::attack_hokan_ang_time = 16;
float TEnemyGerris::fraud_recovery = 0.67f;
int TEnemyGerris::type_attack = 2;

namespace {

constexpr const char* kGerrisFinalArea = "parts02c";
constexpr float kGerrisFinalFrame = 25.0f;
constexpr int kFinalFrames = 600;
constexpr float kFinalDriftEnd = -300.0f;
constexpr float kFinalDriftStep = 0.5f;
constexpr u32 kWaterBit = 0x1000;
constexpr s32 kSideMaterial = 0x4200;
constexpr float kBodyRadius = 15.0f;
constexpr int kMoveEffectGround = 6;
constexpr u32 kHitCue = 0x00FF4802;

// The cue of each sound item, one row per item; -1 plays nothing.
constexpr s32 kSoundCodes[VRBEnemySoundModule::SE_NUM] = {
    0x00FF3E06,  // 0 first frame
    -1,          // 1
    -1,          // 2 attack
    0x04131800,  // 3 attack hit
    -1,          // 4 hit without damage
    0x00FF3E0A,  // 5 hit (and the positional 0x00FF4802)
    0x00FF3E0A,  // 6 hit, stage 1
    0x00FF3E0A,  // 7 hit, stage 2
    -1,          // 8
    -1,          // 9
    -1,          // 10
    -1,          // 11
    0x00FF3E0F,  // 12 death
};

_sVector3d translation(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

}  // namespace

// True once the last area is the part at index 0, or the part at index 1 with the vehicle more
// than 25 along. Without a vehicle the distance is 0 and the second way cannot hold.
bool TEnemyGerris::isFinalNear() {
  const float frame = g_pVehicle != nullptr ? g_pVehicle->m_fDistance : 0.0f;
  return (std::strcmp(get_stage_part_name(1), kGerrisFinalArea) == 0 && frame > kGerrisFinalFrame) ||
         std::strcmp(get_stage_part_name(0), kGerrisFinalArea) == 0;
}

TEnemyGerris::TEnemyGerris(const _sMatrix34& matrix, const VRBEnemyOptionData* option)
    : VRBEnemySpecies(EnemyGerrisData), m_matCreate(matrix), m_pOption(option) {
  // Takes the shared type and then advances it, so successive striders get 2, 0, 1 and 2 again.
  m_iAttackType = type_attack;
  type_attack = (type_attack + 1) % 3;
  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(kKind);
  // If the model is not ready yet, the task starts in init_2nd, which asks again on each call
  // until it is.
  const bool loaded =
      m_Modules.m_SOModule.initSceneObjectPoco(data().model, data().animationCount, data().animations) != 0;
  attachProc(_acpTaskManager::LEVEL_CALC, loaded ? &TEnemyGerris::init : &TEnemyGerris::init_2nd);
}

// The group is left both here and in beginTerminateFunc. A strider destroyed without going through
// termination leaves it here.
TEnemyGerris::~TEnemyGerris() {
  vrbAudio_release3d_keep_add_base(m_iSound, false);
  m_iSound = 0;
  vrbGroupLeave(getGroupID(), m_iGroupKind, m_iGroupMemberNo);
}

void TEnemyGerris::init_2nd() {
  // A model that never comes (a missing file) must not keep the strider
  // past the stage's kill command: its life step does not run yet.
  if (getTerminate()) {
    beginTerminate();
    return;
  }
  if (m_Modules.m_SOModule.initSceneObjectPoco(data().model, data().animationCount, data().animations) != 0) {
    // Swaps the calc step, so this retry stops and init takes its place.
    m_proc[_acpTaskManager::LEVEL_CALC].change(&TEnemyGerris::init);
  }
}

// One-time set-up. It replaces itself with calc, and it attaches draw here so that drawing does
// not start on a model still loading.
void TEnemyGerris::init() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  m_Modules.setColliModPtr(&m_Collision);
  // Or-ed in, so the kinds the check already looks for stay set.
  m_Collision.m_CheckModule.m_iType |= kWaterBit;
  move.setCollisionSideMode(VRBEnemyMoveModule::COLLISION_MODE(2));
  m_Collision.m_CheckModule.setSideMaterialType(kSideMaterial);

  so.initSequence(static_cast<u32>(data().sequenceCount), data().sequences);
  so.setWorldMatrix(&m_matCreate);
  move.m_vPos = translation(m_matCreate);
  m_Collision.init(static_cast<u32>(data().collisionCount), data().collisions, true);
  m_Modules.m_BodyModule.initSphere(kBodyRadius);
  so.setSeqNameTbl(const_cast<const char**>(data().sequenceNames));

  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  camera.resetPriority();
  camera.setPriority(0);
  camera.m_iExtra = 1;

  parseOptionData(m_pOption);
  initMenu();

  m_proc[_acpTaskManager::LEVEL_CALC].change(&TEnemyGerris::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyGerris::draw);

  // It glides by its own velocity: the animations do not move it, and the
  // hooks choose its damage and death sequences.
  m_iMirror = m_iAttackType == 1 ? 1 : 0;
  so.m_bRootMotionOff = true;
  so.m_bDamageDeath = false;
  so.requestSequence(m_iMirror, -1);

  m_vecPos = translation(m_matCreate);
  // Only the position of the creation matrix is kept. The angles start at zero and the world
  // matrix is rebuilt from them, so a rotation given to the factory is dropped.
  m_vecAngle = _sVector3d::zero;
  m_matRot = vrbGroupRotationYXZ(m_vecAngle.x, m_vecAngle.y, m_vecAngle.z);
  _sMatrix34 world = m_matRot;
  world.m[0][3] = m_vecPos.x;
  world.m[1][3] = m_vecPos.y;
  world.m[2][3] = m_vecPos.z;
  so.setWorldMatrix(&world);
  move.m_vPos = m_vecPos;
  m_fMoveAngle = m_fFaceAngle = 0;

  m_iState = STATE_SKATE;
  m_iAttackStep = 0;
  m_iAttackVariant = 0;
  m_vecVelocity = _sVector3d::zero;
  m_fDamp = m_fDampTarget = 1.0f;
  m_fSideOffset = m_fSideSpeed = 0;
  m_iHokanPos = m_iHokanAng = 0;
  m_fFinalDrift = 0;

  m_bFinalNear = isFinalNear();
  if (m_bFinalNear) {
    // Created in the last area: it starts 200 behind the vehicle's line,
    // across -200 to 200, on the surface below.
    const float r = _sRandom::getRandMT_F32();
    const _sMatrix34 vehicle = g_pVehicle != nullptr ? g_pVehicle->m_mtxPlaced : _sMatrix34::unit;
    const _sMatrix34 local = [r] {
      _sMatrix34 m = _sMatrix34::unit;
      // For example, r = 0.75 gives x = 100. The offset is in the vehicle's own frame until the
      // product below takes it into the world.
      m.m[0][3] = -200.0f + 400.0f * r;
      m.m[2][3] = -200.0f;
      return m;
    }();
    _sVector3d point = translation(vehicle * local);
    // Raised first so that the vertical check starts above the surface. If it finds nothing, the
    // strider keeps this raised height.
    point.y += 100.0f;
    // The hit point comes from a shared result, so it has to be read before another check
    // overwrites it.
    if (m_Collision.m_CheckModule.getCollisionV(point) != 0) point.y = vrbGetColliPosRef()->y;
    m_vecPos = point;
    world.m[0][3] = point.x;
    world.m[1][3] = point.y;
    world.m[2][3] = point.z;
    so.setWorldMatrix(&world);
    move.m_vPos = point;
  }

  m_bFinalIn = false;
  m_iFinalTimer = kFinalFrames;
  m_iAttackEnd = 0;
  m_iSound = vrbAudio_get3d_keep_add_base();
  // The first move effect comes after 40 to 59 frames, so striders made together do not all show
  // it at once.
  m_iMoveEffectTimer = 40 + static_cast<int>(_sRandom::getRandMT_U32() % 20);
  m_iGroupKind = kKind;
  // The member number must be kept, since vrbGroupLeave needs it together with the kind.
  m_iGroupMemberNo = vrbGroupJoin(getGroupID(), kKind);
}

// One frame: final-area flags, end conditions, modules, sound, move effect. The final flags go
// from false to true and are not cleared here.
void TEnemyGerris::calc() {
  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  if (!m_bFinalNear && isFinalNear()) {
    m_bFinalNear = true;
    camera.setPriority(0);
  }
  if (!m_bFinalIn && std::strcmp(get_stage_part_name(0), kGerrisFinalArea) == 0) {
    // Being in the area implies being near it, so both flags are set and the drift below runs in
    // either case.
    m_bFinalNear = m_bFinalIn = true;
    camera.setPriority(0);
  }
  if (m_bFinalIn) {
    if (m_iFinalTimer > 0) --m_iFinalTimer;
    // In the last area a strider ends after 600 frames or as soon as it leaves the screen,
    // whichever comes first.
    if (m_iFinalTimer == 0 || !isInScreen(&m_vecPos, 10.0f, -1)) setTerminate(true);
  }
  // At 0.5 a frame, the drift takes 600 frames to go from 0 to -300 and then stays there.
  if (m_bFinalNear && m_fFinalDrift > kFinalDriftEnd) m_fFinalDrift -= kFinalDriftStep;

  m_Modules.calc();
  // Placed after the modules have run, so the sound follows this frame's position and not the last
  // one.
  vrbAudio_update3d_keep_add_base(m_iSound, m_Modules.m_MoveModule.m_vPos);

  if (m_iMoveEffectTimer != 0) {
    --m_iMoveEffectTimer;
    return;
  }
  if (g_pFenwirth != nullptr) {
    // The heading from the yaw alone: an angle of 0 points along +z.
    const _sVector3d direction{std::sin(m_vecAngle.y), 0.0f, std::cos(m_vecAngle.y)};
    g_pFenwirth->beginMoveEffectPV(this, kMoveEffectGround, m_vecPos, direction);
  }
  // Set again even when there was no effect system to ask, so the check keeps its rhythm of 12 to
  // 17 frames.
  m_iMoveEffectTimer = 12 + static_cast<int>(_sRandom::getRandMT_U32() % 6);
}

// More than a lookup: for the three damaging hits it also requests a sound at the strider's
// position, so calling it just to read a code is audible. Items outside the table give -1, the
// same as a silent item.
int TEnemyGerris::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  if (item < 0 || item >= VRBEnemySoundModule::SE_NUM) return -1;
  if (item == VRBEnemySoundModule::SE_HIT || item == VRBEnemySoundModule::SE_HIT_STAGE1 ||
      item == VRBEnemySoundModule::SE_HIT_STAGE2) {
    vrbAudio_request3d_add_base(kHitCue, 0, m_vecPos, false, false);
  }
  return kSoundCodes[item];
}

// Leaves the group when termination begins, so the others stop counting this strider before its
// task is destroyed.
void TEnemyGerris::beginTerminateFunc() { vrbGroupLeave(getGroupID(), m_iGroupKind, m_iGroupMemberNo); }

VRBEnemyBase* new_EnemyGerris(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  return new TEnemyGerris(matrix, option);
}

VRBEnemyBase* new_EnemyGerris(const _sVector3d& position, const VRBEnemyOptionData* option) {
  return new_EnemyGerris(gEnemyManager_getCreateMatrixFromPos(position), option);
}

namespace {
constexpr u32 kDriveTurnButton = 0x2000000;
constexpr u32 kKeyboardTurn = 0x100;
constexpr float kTurnStep = 0.0625f;

// A raw stick value as 0 to 2 (1 at rest).
float stick(s16 raw) { return static_cast<float>((raw >> 5) + 1024) / 1023.5f; }
}  // namespace

// One stick steers both: its y always drives forward and back, while its x moves sideways or, with
// the button held, turns. A full push with the button held gives a turn of 0.0625.
void debug_enemy_drive(_sVector3d& move, _sVector3d& turn, _sInterface::PORT_NUMBER port) {
  move = turn = _sVector3d::zero;
  // The raw value is cut to 2048 steps, 0 to 2047, and divided by 1023.5. A raw 0 gives about
  // 1.0005, so a stick at rest still leaves a tiny movement.
  const float x = stick(_sInterface::getStickBX(port));
  const float y = stick(_sInterface::getStickBY(port));
  if (!_sInterface::checkStsOn(port, kDriveTurnButton)) {
    move.x = 1.0f - x;
  } else {
    turn.x = kTurnStep * y - kTurnStep;
    turn.y = kTurnStep - kTurnStep * x;
  }
  move.z = y - 1.0f;
}

// The key version. Unlike the stick, holding the turn key replaces movement completely, because
// each key then feeds turn alone.
void debug_enemy_drive_keyboard(_sVector3d& move, _sVector3d& turn, _sInterface::PORT_NUMBER port) {
  move = turn = _sVector3d::zero;
  // {bit, turn x, turn y, move z, move x}
  struct Key {
    u32 bit;
    float turnX, turnY, moveZ, moveX;
  };
  constexpr Key kKeys[] = {{1, -kTurnStep, 0, 1, 0}, {2, kTurnStep, 0, -1, 0}, {4, 0, kTurnStep, 0, 1},
                           {8, 0, -kTurnStep, 0, -1}};
  const bool turning = _sInterface::checkStsOn(port, kKeyboardTurn);
  for (const Key& k : kKeys) {
    // Keys add up, so opposite ones such as bits 1 and 2 cancel out and neighbours combine into a
    // diagonal.
    if (!_sInterface::checkStsOn(port, k.bit)) continue;
    if (turning) {
      turn.x += k.turnX;
      turn.y += k.turnY;
    } else {
      move.z += k.moveZ;
      move.x += k.moveX;
    }
  }
}
