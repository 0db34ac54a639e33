// The giant water bug's life cycle and body: construction and loading, the
// start delay, set-up and registration, the frame, each appearance and its
// placement, the splash, and the motion on the water and in its jump and
// glide.
#include "game/enemy/group/EnemyLethocerus.h"

#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/collision/CollisionData.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/enemy/group/EnemyGroup.h"
#include "game/enemy/group/EnemySpiderWC.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraMath.h"

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr s32 kWaterBitLethocerus = 0x1000;
constexpr float kBodyRadiusLethocerus = 5.0f;
constexpr float kInterestRadius = 400.0f;
constexpr float kScreenRadius = 10.0f;
constexpr int kSplashPiece = 4;
constexpr vud::ULong kSplashCue = 0x04142308;
constexpr int kMoveEffectGroundLethocerus = 6;
constexpr float kMoveEffectRise = 200.0f;
constexpr float kMatrixRise = 100.0f;

_sVector3d translationOf(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// The ride vehicle's world pose; the identity at the origin without one.
const _sMatrix34& vehiclePose() { return g_pVehicle != nullptr ? g_pVehicle->m_mtxPlaced : _sMatrix34::unit; }

// The game camera's camera-to-world matrix; the identity without a camera.
const _sMatrix34& cameraPose() {
  const _sMatrix34* inverse = gEnemyManager_getViewMatrixInv();
  return inverse != nullptr ? *inverse : _sMatrix34::unit;
}

int randomMod(u32 n) { return static_cast<int>(_sRandom::getRandMT_U32() % n); }

}  // namespace

// --- construction and the task's procedures ---------------------------------

TEnemyLethocerus::TEnemyLethocerus(const _sMatrix34& matrix, const VRBEnemyOptionData* option)
    : VRBEnemySpecies(EnemyLethocerusData) {
  m_Modules.initCharacter(kKind);
  const bool loaded = m_Modules.m_SOModule.initSceneObjectPoco(data().model, data().animationCount,
                                                               data().animations) != 0;
  // A negative flag means no script batch announced this bug, so place() will use the matrix
  // instead of vpos. Resetting it here keeps one announcement from marking a second construction.
  m_bPlacedByMatrix = debug_flag < 0;
  debug_flag = -1;
  m_iAppSide = app_side_now;
  app_side_now = -1;
  m_matCreate = matrix;
  m_pOptionData = option;
  // A batch made in one frame surfaces over the next 64.
  m_iFramesLeft = randomMod(kStartDelays);
  attachProc(_acpTaskManager::LEVEL_CALC, !loaded ? &TEnemyLethocerus::ready
                                          : m_iFramesLeft == 0 ? &TEnemyLethocerus::init
                                                               : &TEnemyLethocerus::wait);
  m_bEneCon = enecon_id != 0;
}

TEnemyLethocerus::~TEnemyLethocerus() { vrbGroupLeave(getGroupID(), m_iGroupKind, m_iGroupMemberNo); }

void TEnemyLethocerus::ready() {
  // A model that never comes (a missing file) must not keep the bug past
  // the stage's kill command: its life step does not run yet.
  if (getTerminate()) {
    beginTerminate();
    return;
  }
  const bool loaded = m_Modules.m_SOModule.initSceneObjectPoco(data().model, data().animationCount,
                                                               data().animations) != 0;
  // The start delay runs on while the model loads. With a delay of 5 and loading done on the third
  // call, the count stands at 3 here, wait takes over, and the line below leaves it at 2.
  if (loaded) m_proc[_acpTaskManager::LEVEL_CALC].change(m_iFramesLeft == 0 ? &TEnemyLethocerus::init
                                                                            : &TEnemyLethocerus::wait);
  if (m_iFramesLeft > 0) --m_iFramesLeft;
}

void TEnemyLethocerus::wait() {
  if (m_iFramesLeft == 0) {
    m_proc[_acpTaskManager::LEVEL_CALC].change(&TEnemyLethocerus::init);
  } else {
    --m_iFramesLeft;
  }
}

void TEnemyLethocerus::init() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  m_Modules.setColliModPtr(&m_Collision);
  so.initSequence(static_cast<u32>(data().sequenceCount), data().sequences);
  so.setWorldMatrix(&m_matCreate);
  m_Modules.m_MoveModule.m_vPos = translationOf(m_matCreate);
  m_Collision.init(static_cast<u32>(data().collisionCount), data().collisions, true);
  so.setSeqNameTbl(const_cast<const char**>(data().sequenceNames));
  m_Modules.m_CameraModule.resetPriority();
  // The option pointer was only stored at construction, so the data behind it must stay alive
  // through loading and the start delay.
  parseOptionData(m_pOptionData);
  initMenu();

  m_proc[_acpTaskManager::LEVEL_CALC].change(&TEnemyLethocerus::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyLethocerus::draw);
  // The behaviour asks for its own damage and death sequences.
  so.m_bDamageDeath = false;
  if (m_bPlacedByMatrix) m_vecBase = translationOf(m_matCreate);

  m_iGroupKind = kKind;
  m_iGroupMemberNo = vrbGroupJoin(getGroupID(), kKind);
  // The batch's air cue goes to the first member that registers.
  if (m_iGroupMemberNo >= 0 && iAirID != 0) {
    group_root->set_air_id(getGroupID(), kKind, iAirID);
    iAirID = 0;
  }
  reinit(3 + randomMod(3), 0);
}

void TEnemyLethocerus::calc() {
  // The flag is shared by all bugs: the first grouped one whose reset is accepted clears it, so
  // the count is zeroed once per request.
  if (hit_count_reset && m_iGroupMemberNo >= 0 && group_root != nullptr) {
    if (group_root->set_attack_success_count(getGroupID(), kKind, 0) != 0) hit_count_reset = false;
  }
  m_Modules.calc();
  if (m_bGravity) m_fFallSpeed += m_fGravity;
  // The jump's strike starts this wait. When it runs out during ATTACK02_C the appearance ends
  // here, because that sequence is held at its last frame.
  if (m_bWait) {
    if (m_fWaitCount < m_fWaitLimit) {
      m_fWaitCount += 1.0f;
    } else if (m_Modules.m_SOModule.getCurrentSequence() == ATTACK02_C) {
      endAttackUnlessNext5();
      // reinit does not touch this flag, so it must be cleared here or the next appearance's first
      // sequence would be held at its end too.
      m_Modules.m_SOModule.m_bHoldAtEnd = false;
      reinit(m_iActionNext, -1);
    }
  }
  if (m_iMoveEffectTimer < kMoveEffectFrames) {
    ++m_iMoveEffectTimer;
  } else {
    const _sVector3d above = {m_vecPos.x, m_vecPos.y + kMoveEffectRise, m_vecPos.z};
    const float y = m_Collision.m_CheckModule.getCollisionV(above) != 0 ? nlGetColliPos().y : m_vecPos.y;
    if (g_pFenwirth != nullptr)
      g_pFenwirth->beginMoveEffectP(this, kMoveEffectGroundLethocerus, {m_vecPos.x, y, m_vecPos.z});
    m_iMoveEffectTimer = 0;
  }
  if (!isInScreen(&m_vecPos, kScreenRadius, -1)) {
    ++m_iOffScreen;
  } else {
    m_iOffScreen = 0;
  }
  if (m_iOffScreen >= kOffScreenFrames) setTerminate(true);
}

void TEnemyLethocerus::beginTerminateFunc() { vrbGroupLeave(getGroupID(), m_iGroupKind, m_iGroupMemberNo); }

int TEnemyLethocerus::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  switch (static_cast<int>(item)) {
    case 3: return 0x0413180A;  // the strike hits
    case 4: return 0x00FF2F00;
    case 5:
    case 6:
    case 7: return 0x00FF4802;  // hits taken
    case 12: return 0x00FF4504;  // death
    default: return -1;
  }
}

void TEnemyLethocerus::addMenu(const char* /*label*/) {}

bool TEnemyLethocerus::canStartAttack() const {
  return getInAttackNum() == 0 && isInScreen(&m_vecPos, kScreenRadius, -1);
}

// --- appearances ------------------------------------------------------------

void TEnemyLethocerus::reinit(int action, int mode) {
  // In a later appearance, a grouped bug with fewer than two members left, or with no registry,
  // draws its action again, so a planned 5 can turn into 3 or 4, or the other way round.
  if (mode < 0 && m_iGroupMemberNo >= 0 &&
      (group_root == nullptr || group_root->get_group_member_num(getGroupID(), kKind) < 2)) {
    action = 3 + randomMod(3);
  }
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  so.clearStack();
  // Set again each time because the jump's strike clears the bit.
  m_Collision.m_CheckModule.m_iType |= kWaterBitLethocerus;
  m_Modules.m_BodyModule.initSphere(kBodyRadiusLethocerus);
  m_Modules.m_CameraModule.m_fRadius = kInterestRadius;
  m_Track.m_fFramePrev = -1.0f;
  m_Track.m_iSeqPrev = -1;
  m_fSwimRate = 0.02f;
  m_fSavedFrameSpeed = m_fSwimSpeed = m_fSwimSpeedTarget = 0.0f;
  m_iAction = action;
  m_Modules.m_MoveModule.m_bFree = false;
  m_vecVelocity = _sVector3d::zero;
  m_bGravity = false;
  m_fGravity = -0.0125f;
  m_fFallSpeed = 0.0f;
  m_bWait = false;
  m_fWaitCount = m_fWaitLimit = 0.0f;
  m_fWaterY = 0.0f;
  m_iMoveEffectTimer = 0;
  m_iOffScreen = 0;
  m_iState = 1;
  m_iPhase = 0;
  setNoDamageMode(false);
  // An attack left open by endAttackUnlessNext5 is ended here, before case 5 below asks
  // canStartAttack, which needs that no attack is running.
  if (inAttack()) m_Modules.m_AttackModule.endAttack();

  auto start = [&so](int first, int then) {
    so.setSequenceForce(first, -1, 0);
    so.enqueueSequence(then);
  };
  // State 1 is the approach, 3 the way out, 4 a strike. Action 2 starts in state 3, so
  // ebAnimLoopFunc calls reinit when RETURN01 loops; action 5 starts in state 4, so the swim code
  // leaves its velocity alone.
  switch (action) {
    case 0: start(SHOW01, WAIT01); break;
    case 1:
    case 3: start(SHOW02, WAIT02A); break;
    case 2:
      start(SHOW01, RETURN01);
      m_iState = 3;
      break;
    case 4: start(SHOW02, SWIM01); break;
    case 5:
      if (canStartAttack()) {
        m_Modules.m_AttackModule.beginAttack();
        m_iState = 4;
        m_iPhase = 0;
        so.setSequenceForce(ATTACK03_A, -1, 0);
        so.enqueueSequence(ATTACK03_B);
        so.enqueueSequence(ATTACK03_C);
      } else {
        // When it may not strike, the bug becomes action 3 or 4. m_iAction is changed, not the
        // parameter, because place() chooses its spot by it.
        m_iAction = 3 + static_cast<int>(_sRandom::getRandMT_U32() & 1);
        start(SHOW02, m_iAction == 3 ? WAIT02A : SWIM01);
      }
      break;
    default: break;
  }
  m_iActionNext = 3 + randomMod(3);
  m_vecPos = m_vecAngle = _sVector3d::zero;
  // Must follow the switch, which settles m_iAction, and precede the splash, which needs the new
  // position and water height.
  place();
  set_effect_water(false);
  m_bLastMember = false;
}

void TEnemyLethocerus::place() {
  if (!m_bPlacedByMatrix) {
    // In the vehicle's frame vpos is transformed again for each appearance, so the group moves
    // along with the vehicle.
    m_vecBase = m_bEneCon ? vpos : acpCameraMath::transformPoint(vehiclePose(), vpos);
    if (m_iAction == 5) {
      // 25 ahead of the camera, 10 above its height, up to 15 to either side.
      const float r = _sRandom::getRandMT_F32();
      m_vecPos = acpCameraMath::transformPoint(cameraPose(), {30.0f * r - 15.0f, 10.0f, -25.0f});
    } else {
      _sVector3d toBase = _sVector3d::zero;
      get_angle_ppos_opos_Y(m_vecBase, translationOf(vehiclePose()), toBase);
      _sMatrix34 around = vrbGroupRotation({0.0f, toBase.y, 0.0f});
      around.m[0][3] = m_vecBase.x;
      around.m[1][3] = m_vecBase.y;
      around.m[2][3] = m_vecBase.z;
      const float r1 = _sRandom::getRandMT_F32();
      const float r2 = _sRandom::getRandMT_F32();
      // With random values 0.75 and 0.5 this gives 10 along x, and along z 17.5 for action 4 or 5
      // for the others.
      _sVector3d local = {40.0f * r1 - 20.0f, 10.0f, m_iAction == 4 ? 5.0f * r2 + 15.0f : 10.0f * r2};
      if (m_bEneCon) local = {20.0f * r1 - 10.0f, 10.0f, 20.0f * r2 - 10.0f};
      m_vecPos = acpCameraMath::transformPoint(around, local);
    }
  } else {
    m_vecPos = {m_vecBase.x, m_vecBase.y + kMatrixRise, m_vecBase.z};
  }
  // The height found becomes both the bug's and the water's; set_effect_water draws at this stored
  // height even when the bug is in the air.
  if (m_Collision.m_CheckModule.getCollisionV(m_vecPos) != 0) m_vecPos.y = m_fWaterY = nlGetColliPos().y;
  m_vecAngle.y = get_to_camera_angleY(m_vecPos, 0);
  if (m_iAppSide != 0) {
    // Only the first appearance may start nearer the camera.
    if (m_iAction == 2 || m_iAction == 4) {
      // The share runs from 0.125 to 0.3 of the horizontal way to the camera: at 0.2, a bug 100
      // away along x starts 80 away. The move is straight towards the camera, so the yaw worked
      // out above still fits.
      const float share = 0.125f + 0.175f * _sRandom::getRandMT_F32();
      const _sVector3d camera = translationOf(cameraPose());
      m_vecPos.x += (camera.x - m_vecPos.x) * share;
      m_vecPos.z += (camera.z - m_vecPos.z) * share;
    }
    m_iAppSide = 0;
  }
  m_matRot = vrbGroupRotation(m_vecAngle);
  _sMatrix34 world = m_matRot;
  world.m[0][3] = m_vecPos.x;
  world.m[1][3] = m_vecPos.y;
  world.m[2][3] = m_vecPos.z;
  // Both the model and the move module need the new place: the AI hook reads m_vecPos back from
  // the model's root matrix, and an old matrix would return it to the last spot.
  m_Modules.m_SOModule.setWorldMatrix(&world);
  m_Modules.m_MoveModule.m_vPos = m_vecPos;
}

void TEnemyLethocerus::set_effect_water(bool atPelvis) {
  _sVector3d point = {m_vecPos.x, m_fWaterY, m_vecPos.z};
  if (atPelvis && m_Modules.m_SOModule.getTreeNum() > 0) {
    if (const _sMatrix34* pelvis = m_Modules.m_SOModule.getNodeWorldMatrix("j_pelvis")) {
      point.x = pelvis->m[0][3];
      point.z = pelvis->m[2][3];
    }
  }
  if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(kSplashPiece, point);
  vrbAudio_request3d_add_base(kSplashCue, 0, m_vecPos, false, false);
}

// --- motion -----------------------------------------------------------------

void TEnemyLethocerus::ebProcessTransformPreFunc() {
  // In states 4 to 8 the velocity is left as the attack steps or the death throw wrote it;
  // otherwise it comes from the swim speed.
  if (m_iState < 4 || m_iState > 8) {
    m_fSwimSpeed += (m_fSwimSpeedTarget - m_fSwimSpeed) * m_fSwimRate;
    const float yaw = m_vecAngle.y;
    m_vecVelocity = {m_fSwimSpeed * std::sin(yaw), 0.0f, m_fSwimSpeed * std::cos(yaw)};
  }
  // The fall speed goes into a copy; added to m_vecVelocity it would pile up from frame to frame
  // in the states that keep their velocity.
  _sVector3d move = m_vecVelocity;
  if (m_bGravity) move.y += m_fFallSpeed;
  m_Modules.m_MoveModule.m_vMove = move;
  m_vecAngle.y = get_to_camera_angleY(m_vecPos, 0);
  vrbGroupTurnModel(m_Modules.m_SOModule, m_matRot, m_vecAngle);
}

_sVector3d TEnemyLethocerus::attackPointWorld() const {
  // The point is kept in the camera's frame and transformed on each call, so a moving camera moves
  // the target too.
  return acpCameraMath::transformPoint(cameraPose(), m_vecAttackPoint);
}

void TEnemyLethocerus::jump_move() {
  // Runs only while frames are left: L >= 1 here, and T >= 48 from the start.
  if (m_iFramesLeft <= 0 || m_iJumpFrames <= 0) return;
  const float left = static_cast<float>(m_iFramesLeft);
  const float total = static_cast<float>(m_iJumpFrames);
  const float t = (total - left) / total;
  // An extra rise of up to 0.5 a frame, largest halfway. Each later frame divides what is left of
  // the way again, which takes the rise back out.
  const float h = 0.5f * std::sin(ov::_sMath::PI * t);
  const _sVector3d target = attackPointWorld();
  const float cameraY = cameraPose().m[1][3];
  // With 30 to go and 10 frames left the step is 3, and the next frame has 27 over 9. The height
  // aims at the camera's own, not the target point's.
  m_vecVelocity = {(target.x - m_vecPos.x) / left, (cameraY - m_vecPos.y) / left + h, (target.z - m_vecPos.z) / left};
  --m_iFramesLeft;
}

void TEnemyLethocerus::glide_move() {
  if (m_iFramesLeft == 0) {
    m_vecVelocity = _sVector3d::zero;
    return;
  }
  --m_iFramesLeft;
  // The count is lowered first: from 85 it becomes 84 and k is 1/43, from 1 it becomes 0 and k is
  // 1, so the last step covers the whole rest.
  const float k = 1.0f / (static_cast<float>(m_iFramesLeft) * 0.5f + 1.0f);
  const _sVector3d target = attackPointWorld();
  m_vecVelocity = {(target.x - m_vecPos.x) * k, 0.0f, (target.z - m_vecPos.z) * k};
}

VRBEnemyBase* new_EnemyLethocerus(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  return new TEnemyLethocerus(matrix, option);
}

VRBEnemyBase* new_EnemyLethocerus(const _sVector3d& position, const VRBEnemyOptionData* option) {
  return new_EnemyLethocerus(gEnemyManager_getCreateMatrixFromPos(position), option);
}
