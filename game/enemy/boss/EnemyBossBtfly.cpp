// The butterfly boss's life: its factory, construction, the set-up of a
// fight, its frame and drawing, the swarm's making and the destructor's
// hand-over to the antennae and the manager.
#include "game/enemy/boss/EnemyBossBtfly.h"

#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/task/IdManager.h"
#include "game/enemy/boss/EnemyBossBtflyData.h"
#include "game/enemy/boss/EnemyBossFactories.h"
#include "game/enemy/boss/EnemyBtflyMini.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjChain.h"
#include "game/player/Vehicle.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageRatio.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr const char* kReceiverName = "vrbBossButterfly";

// The turn by `degrees` about the y (axis 1) or z (axis 2) axis.
_sMatrix34 btflyTurn(int axis, float degrees) {
  const float a = degrees * 3.14159265358979f / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  _sMatrix34 m = _sMatrix34::unit;
  // Axis 1 turns +x toward -z; any other value is taken as z and turns +x toward +y. At 90 degrees
  // (1, 0, 0) becomes (0, 0, -1) or (0, 1, 0).
  if (axis == 1) {
    m.m[0][0] = c, m.m[0][2] = s, m.m[2][0] = -s, m.m[2][2] = c;
  } else {
    m.m[0][0] = c, m.m[0][1] = -s, m.m[1][0] = s, m.m[1][1] = c;
  }
  return m;
}

_sMatrix34 btflyMove(const _sVector3d& t) {
  _sMatrix34 m = _sMatrix34::unit;
  m.m[0][3] = t.x, m.m[1][3] = t.y, m.m[2][3] = t.z;
  return m;
}

void btflyNoJoint(const char* joint, const char* what) {
  g_dbgConsole.errPrintf("bossBtfly: %s has no joint \"%s\": no %s\n", TEnemyBossBtfly::kModel, joint, what);
}

}  // namespace

VRBEnemyBase* new_EnemyBossBtfly(const _sMatrix34&, const VRBEnemyOptionData*) {
  // Every step of the boss flies beside the ride vehicle.
  if (g_pVehicle == nullptr) {
    g_dbgConsole.errPrintf("new_EnemyBossBtfly: no ride vehicle: no boss\n");
    return nullptr;
  }
  auto* boss = new TEnemyBossBtfly();
  boss->init();
  return boss;
}

TEnemyBossBtfly::TEnemyBossBtfly()
    : _acpTask<TEnemyBossBtfly>(LINK_GROUP_HEAD), m_Collision(this), m_Modules(this) {
  m_Modules.init();
  // m_Collision is declared before m_Modules, so it is already constructed when its address is
  // stored and it outlives the container.
  m_Modules.setColliModPtr(&m_Collision);
}

TEnemyBossBtfly::~TEnemyBossBtfly() {
  vrbAudio_release3d_keep_add_base(wingSoundHandle, false);
  wingSoundHandle = 0;
  // An antenna may have ended first (its owner check, a stage change).
  for (int& id : antennaId) {
    // The chains are kept as ids, not pointers, and looked up afresh: one that has already ended
    // gives null and is skipped, as is an id of 0.
    if (void* task = id != 0 ? ov::_sIdManager::get(static_cast<u32>(id)) : nullptr) {
      // The lookup returns a void pointer, so it goes back to _sTask first. Casting straight to
      // TObjBase would lose the adjustment between the two types' addresses.
      static_cast<TObjBase*>(static_cast<ov::_sTask*>(task))->setTerminate(true);
    }
    id = 0;
  }
  if (miniManager != nullptr) {
    // The manager is a task of its own and is still there after this destructor, so its way back
    // to the boss is cut before it is told to end.
    miniManager->boss = nullptr;
    miniManager->terminateRequest = true;
    miniManager = nullptr;
  }
  // Its virtual destructor unlinks it from the stage's receivers.
  delete eventModule;
  eventModule = nullptr;
}

void TEnemyBossBtfly::init() {
  attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyBossBtfly::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyBossBtfly::draw);

  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(kKind);

  VRBEnemySOModule& so = m_Modules.m_SOModule;
  so.initSceneObject(kModel, Animation_BossBtfly_Size, Animation_BossBtfly);
  so.initSequence(Sequence_BossBtfly_Size, Sequence_BossBtfly);

  // Phase 0 starts with 500 frames on the timer that the phase flow counts down.
  phaseTimer = 500;
  so.m_bDamageDeath = false;
  m_Modules.m_PhaseModule.setPhase(0);
  so.setSequenceForce(BTFLY_SEQ_WING01, -1, 0);

  // The factory refuses to make a boss without a vehicle; a hand-made one
  // starts at the origin.
  const _sMatrix34 placed = g_pVehicle != nullptr ? g_pVehicle->m_mtxPlaced : _sMatrix34::unit;
  const _sVector3d vehicleAt = g_pVehicle != nullptr ? g_pVehicle->m_vPos : _sVector3d::zero;
  so.setWorldMatrix(&placed);
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  // The offset is added along the world's x axis and is not turned by the vehicle's matrix: a
  // vehicle at (10, 5, 0) puts the boss at (310, 5, 0).
  move.m_vPos = vehicleAt + _sVector3d{300, 0, 0};
  move.setEnableGravity(false);
  move.m_bFree = true;

  // Both flags start set: the first flight step puts the boss on its target, and later steps steer
  // toward it.
  snapToTarget = true;
  steerToTarget = true;
  accel = _sVector3d::zero;
  // Starting with the vehicle's velocity lets the boss keep pace from the first frame instead of
  // speeding up from rest.
  velocity = g_pVehicle != nullptr ? g_pVehicle->m_vVelocity : _sVector3d::zero;
  arriveRadius = 20.0f;
  steerGain = 0.001f;
  maxSpeed = 5.5555553f;
  // Separate random starts keep the three hover phases from running in step and vary them between
  // fights.
  for (float& h : hoverPhase) h = ov::_sRandom::getRandMT_F32();

  m_Collision.init(Collision_BossBtfly_Size, Collision_BossBtfly, true);

  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  camera.m_iDefaultPriority = 3;
  camera.m_iExtra = 1;
  camera.m_bUseBone = true;
  camera.setBoneIDByName("j_bubody_4");
  camera.m_fRadius = 80;
  camera.m_vOffset = {-40, 0, 0};
  camera.m_fDistanceLimit = 1000;
  camera.setPriority(0);

  // Made only if there is none yet; a receiver that already exists is reused and just has its
  // state reset below.
  if (eventModule == nullptr) eventModule = new_EventModule(kReceiverName);
  eventModule->reply = VRBEventModule::IDLE;
  eventModule->command = VRBEventModule::IDLE;
  eventModule->ownerState = 0;

  loopAngle = 0;
  flyAttackCount = 0;
  rotateMode = 0;
  wingSoundHandle = 0;

  for (int i = 0; i < 2; ++i) {
    // The node is looked up before its matrix is asked for, so a model without the joint ends in
    // the message below instead of a blur bound to nothing.
    _sMatrix34* edge = so.getSceneNode(kBlurJoint[i]) != nullptr ? so.getNodeWorldMatrix(kBlurJoint[i]) : nullptr;
    if (edge == nullptr) {
      btflyNoJoint(kBlurJoint[i], "blur");
    } else {
      cutterBlur[i].set(edge, kBlurLayout);
    }
    // Hidden even when no joint was found; switchCutterBlurs shows the trails later, once the boss
    // is fast enough.
    cutterBlur[i].dispOFF();
  }

  _sMatrix34* head = so.getSceneNode(kHeadJoint) != nullptr ? so.getNodeWorldMatrix(kHeadJoint) : nullptr;
  if (head == nullptr) btflyNoJoint(kHeadJoint, "antennae");
  for (int i = 0; i < 2 && head != nullptr; ++i) {
    const float side = i == 0 ? 1.0f : -1.0f;
    TObjChain* chain = new_ObjChain_stage5_Boss_Hige(head, static_cast<int>(_acpTask<TEnemyBossBtfly>::ulHandle));
    // The id stays 0 for a chain that could not be made, which the destructor reads as no antenna.
    if (chain == nullptr) continue;
    // Read from right to left: tilt by 30 degrees about z, move 3.5 along x, then swing 20 degrees
    // to one side about y. The roots end up near (3.29, 0, -1.20) for the first antenna and (3.29,
    // 0, 1.20) for the second, in the head's frame.
    chain->m_body.m_matAttachOffset =
        btflyTurn(1, side * 20.0f) * btflyMove({3.5f, 0.0f, 0.0f}) * btflyTurn(2, 30.0f);
    antennaId[i] = chain->m_iID;
  }

  miniManager = nullptr;
  // The swarm comes last because it reads the boss's root matrix, which needs the model and the
  // placement above.
  makeSwarm();
}

void TEnemyBossBtfly::calc() {
  // The modules go first, since the flight runs inside them: the sound and the move effect below
  // then use the position of this frame.
  m_Modules.calc();
  const _sVector3d& at = m_Modules.m_MoveModule.m_vPos;
  vrbAudio_update3d_keep_add_base(wingSoundHandle, at);
  const int ph = phase();
  const u32 every = ph >= 8 && ph <= 10 ? 20u : 6u;
  // The interval follows the global counter and not the phase's start, so the first effect of a
  // phase can come anywhere from at once to a full interval later.
  if (g_pFenwirth != nullptr && ov::_sSystem::ulCount % every == 0) {
    g_pFenwirth->beginMoveEffectP(this, kMoveEffectGround, at);
  }
  const VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  // The test for a positive maximum guards the division; with no maximum the boss counts as below
  // half and the ratio is 70. With a maximum of 100, a life of 50 still gives 30 and 49 gives 70.
  const bool halfLeft = life.m_fLifeMax > 0 && life.m_fLife / life.m_fLifeMax >= 0.5f;
  if (g_pStageRatio != nullptr) g_pStageRatio->setStageRatio(halfLeft ? 30.0f : 70.0f);
}

void TEnemyBossBtfly::draw() { m_Modules.draw(); }

void TEnemyBossBtfly::makeSwarm() {
  // While a manager is held the call does nothing, so bone() is not run on it a second time.
  if (miniManager != nullptr) return;
  miniManager = new BtflyMiniManager(this);
  miniManager->bone(kFirstSwarm);
}

const _sMatrix34& TEnemyBossBtfly::rootWorldMatrix() const {
  // The tree is tested as well as the count, so an empty slot 0 also falls back to m_mtxRoot.
  const ov::_sTree* tree = m_Modules.m_SOModule.getTreeNum() > 0 ? m_Modules.m_SOModule.getTree(0) : nullptr;
  return tree != nullptr ? tree->mtxBase : m_mtxRoot;
}

// Makes the same choice as the const version. A write through the result changes the model's own
// root once a model is loaded, and m_mtxRoot before that.
_sMatrix34& TEnemyBossBtfly::rootWorldMatrix() {
  ov::_sTree* tree = m_Modules.m_SOModule.getTreeNum() > 0 ? m_Modules.m_SOModule.getTree(0) : nullptr;
  return tree != nullptr ? tree->mtxBase : m_mtxRoot;
}
