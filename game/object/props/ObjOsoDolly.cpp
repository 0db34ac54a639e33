// The plant boss's dolly that rolls a drum can in, the task that sets the
// drum down when the dolly's animation ends, and the drum's factories.
#include <cstdio>

#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjAnim.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/props/ObjOsoDrumcan.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/StageManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr const char* kDollyAnimation = "si_dolly_sp_rolling_drum_c.ixo";
constexpr const char* kRollingEffects[] = {"mn_rolling_drum_a.fnr", "mn_rolling_drum_b.fnr"};
constexpr _sVector3d kDropOffset = {50.0f, 10.0f, -260.0f};
constexpr float kDropProbe = 100.0f;
constexpr int kDropMask = 0x100;
constexpr float kDrumPi = 3.14159265f;

// Resolves a task id kept from an earlier frame. Tasks are held by id because the dolly, drum or
// boss may be gone by the time they are needed. The id -1, used for a dolly that was not created,
// gives null without a lookup, and the dynamic_cast gives null when the id belongs to a task of
// another class.
template <class T>
T* liveTask(int id) {
  if (id <= 0) return nullptr;
  void* object = ov::_sIdManager::get(static_cast<u32>(id));
  return object != nullptr ? dynamic_cast<T*>(static_cast<ov::_sTask*>(object)) : nullptr;
}

// Node 0 of the dolly's model, or null when the model has none.
_sMatrix34* dollyNode(const TObjAnim& dolly) {
  ov::_sSceneNode* node = dolly.m_sceneObject.getSceneNode(0u);
  return node != nullptr ? &node->mtxW : nullptr;
}

// Whether the dolly has brought the drum in: its animation stopped, on its
// last frame, or never there; a dolly without node 0 cannot carry it.
bool dollyDone(const TObjAnim& dolly) {
  if (dolly.m_bTerminate || dollyNode(dolly) == nullptr) return true;
  const ixo::Animation* anim = dolly.m_sceneObject.getCurrentAnimation();
  // A clip whose _endFrame is 60 counts as finished from frame 59 on, so the drum is released even
  // if the animation is never reported as stopped.
  return anim == nullptr || dolly.m_sceneObject.isCurrentAnimStop() || anim->_currentFrame + 1.0f >= anim->_endFrame;
}

bool areaSlotReady(const char* who) {
  if (!TObjBase::canCreate(who)) return false;
  if (g_pStageManager != nullptr) return true;
  g_dbgConsole.errPrintf("%s: no stage area slot to place it in\n", who);
  return false;
}

}  // namespace

// The start matrix stands in for node 0 until calc has seen the dolly once; a dolly that is
// missing on the first call releases the drum there.
TObjOsoDrumcanConnectTask::TObjOsoDrumcanConnectTask(int drumId, int dollyId, int bossId, const _sMatrix34& start)
    : _acpTask<TObjOsoDrumcanConnectTask>(LINK_GROUP_HEAD),
      m_iDrumId(drumId),
      m_iDollyId(dollyId),
      m_iBossId(bossId),
      m_mtxDolly(start) {
  attachProc(_acpTaskManager::LEVEL_CALC, &TObjOsoDrumcanConnectTask::calc);
}

// The release test runs before the node is copied, so arm gets the pose stored on the previous
// call. That stored pose is what still allows a release when the dolly has already been destroyed.
void TObjOsoDrumcanConnectTask::calc() {
  TObjAnim* dolly = liveTask<TObjAnim>(m_iDollyId);
  if (dolly == nullptr || dollyDone(*dolly)) {
    if (TObjOsoDrumcan* drum = liveTask<TObjOsoDrumcan>(m_iDrumId)) {
      drum->attach();
      drum->arm(m_mtxDolly, m_iBossId);
      // The boss hears of the drum only if both are still alive. If the drum is gone, the task
      // just ends.
      if (TEnemyBossPlant* boss = liveTask<TEnemyBossPlant>(m_iBossId)) boss->set_sight_drumcan();
    }
    terminate();
  }
  if (dolly != nullptr) {
    if (const _sMatrix34* node = dollyNode(*dolly)) m_mtxDolly = *node;
  }
}

TObjOsoDrumcan* new_ObjOsoDolly_BossPlant(int bossId) {
  TObjOsoDrumcan* drum = nullptr;
  if (areaSlotReady("new_ObjOsoDolly_BossPlant")) {
    drum = new TObjOsoDrumcan(TObjOsoDrumcan::kModel, TObjOsoDrumcan::kRadius);
    setStateShadowCaster(TObjOsoDrumcan::kModel, false);
    drum->detach();  // frozen and hidden while the dolly runs
    TObjAnim* dolly = new_ObjAnim(TObjOsoDrumcan::kModel, kDollyAnimation);
    const _sMatrix34& base = g_pStageManager->getNowOffsetMatrix();
    // Stays -1 when no dolly could be made; the connect task then finds no dolly on its first calc
    // and releases the drum at base.
    int dollyId = -1;
    if (dolly != nullptr) {
      dollyId = dolly->m_iID;
      dolly->m_matAttach = base;
      // The pointer refers to the dolly's own copy of the slot matrix, so it lasts as long as the
      // dolly. The copy must be filled first.
      dolly->setAttach(&dolly->m_matAttach, -1);
      dolly->m_core.m_matWorld = base;
      _sMatrix34* node = dollyNode(*dolly);
      if (g_pFenwirth != nullptr && g_pBankManager != nullptr) {
        for (const char* effect : kRollingEffects) {
          // Each effect follows a matrix inside the dolly, node 0 if there is one and otherwise
          // the body, and is then tied to the dolly's id.
          const int slot = g_pFenwirth->set(g_pBankManager->getFNDataNo(effect, 0),
                                            node != nullptr ? node : &dolly->m_core.m_matWorld, false);
          g_pFenwirth->setOwner(slot, static_cast<u32>(dollyId));
        }
      }
    }
    // The task keeps ids and ends itself through terminate(), so its pointer is not stored.
    new TObjOsoDrumcanConnectTask(drum->m_iID, dollyId, bossId, base);
  }
  g_standInLog.add(drum, "new_ObjOsoDolly_BossPlant(%d)", bossId);
  return drum;
}

TObjOsoDrumcan* new_ObjOsoDrumcan_BossPlant(int ownerId) {
  TObjOsoDrumcan* drum = nullptr;
  if (areaSlotReady("new_ObjOsoDrumcan_BossPlant")) {
    drum = new TObjOsoDrumcan(TObjOsoDrumcan::kModel, TObjOsoDrumcan::kRadius);
    VrbObjModulePhysicsCore& core = drum->m_Core;
    _sMatrix34 pose = g_pStageManager->getNowOffsetMatrix();
    // The offset is transformed by the slot matrix, so it follows the slot's rotation as well as
    // its position.
    objbone::setPosition(&pose, objbone::transform(pose, kDropOffset));
    _sVector3d hit{};
    _sVector3d normal{};
    // Onto the stage below, then armed as at release: a radius above the hit.
    core.m_matWorld = pose;
    // The probe takes no start point, so the body is put at the drop pose first. On a miss, pose
    // keeps the drop position and the drum is armed in mid-air.
    if (core.getCollisionV({0, -kDropProbe, 0}, kDropMask, &hit, &normal)) objbone::setPosition(&pose, hit);
    drum->arm(pose, ownerId);
    // Read back from the body because arm has raised it by the radius. The quarter turn is
    // multiplied on the right, so it is about the drum's own z axis and leaves the position alone.
    pose = core.m_matWorld;
    pose = pose * getQuaternionMatrix(_sVector3d::unitPZ, kDrumPi / 2.0f);
    // Both matrices are written because lastStep copies m_matWorldPrev over m_matWorld; setting
    // only the latter would lose the turn.
    core.m_matWorld = core.m_matWorldPrev = pose;
    // Velocity and spin are set after arm, which zeroes both.
    core.m_vVelocity = objbone::rotate(pose, {0, 0, -30});
    const float x = 2 * ov::_sRandom::getRandMT_F32() - 1;
    const float y = 2 * ov::_sRandom::getRandMT_F32() - 1;
    const float z = 2 * ov::_sRandom::getRandMT_F32() - 1;
    core.m_vAngVelocity = {x, y, z};
    // Recomputes m_mtxDrum and the tree from the turned body; the call inside arm used the upright
    // pose.
    drum->lastStep();
  }
  g_standInLog.add(drum, "new_ObjOsoDrumcan_BossPlant(%d)", ownerId);
  return drum;
}

// With owner -1 the drum reports to no boss, since onTimeUp and afterSounds require an id above
// zero.
void new_ObjOsoDrumcan(void*) { new_ObjOsoDrumcan_BossPlant(-1); }
