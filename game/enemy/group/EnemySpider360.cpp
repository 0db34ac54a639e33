// The 360-degree spiders: construction by type, the model and eye set-up,
// the near and far drawing, the action table, the follow-ups of a chosen
// sequence, the death start, the sounds and the factories.
#include "game/enemy/group/EnemySpider360.h"

#include "engine/database/SceneDatabase.h"
#include "engine/math/Random.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpiderData.h"
#include "game/player/Vehicle.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// Compared squared in drawFunc: a spider nearer than this gets its whole model, one at 220 or
// beyond only its eyes.
float TEnemySpider360::s_fLODDistance = 220;
// These statics hide the base's members of the same names, so a change here leaves the values of
// the other spiders alone.
float TEnemySpider360::s_fAttackDstDistance = 22;
float TEnemySpider360::s_fAttackBezier0Y = 15;
float TEnemySpider360::s_fAttackBezier1Y = 0;
// Handed to beginDeathWith: 0.2 along the damage direction against 2 upward, so the body is thrown
// mostly up.
float TEnemySpider360::s_fDeathSpdLength = 0.2f;
float TEnemySpider360::s_fDeathSpdY = 2;

namespace {
// Sequences of the 360 data sets (both share the numbering).
enum : int {
  // The numbers are positions in the sequence table, and esbProcessSequenceFunc does arithmetic on
  // them. The two groups of starts must stay adjacent and four long, and the catch, hit and
  // release groups must keep the same inner order.
  k360Wait = 0,
  k360Walk = 4,
  k360WalkBack = 5,
  k360PoseLoopL = 6,
  k360PoseLoopR = 7,
  k360Run = 8,
  k360MoveL = 10,
  k360MoveR = 11,
  k360TurnRight = 12,
  k360TurnLeft = 13,
  k360StartFirst = 29,   // 29 to 32 the first starts
  k360StartSecond = 33,  // 33 to 36 the second starts
  k360Start90 = 37,      // 37 to 40
  k360Start90Last = 40,
  k360Catch = 41,
  k360Hit = 45,
  k360Release = 49,
  k360PoseFirst = 53,
  k360PoseCount = 4,
  k360DamageAir = 57,
  k360DeadFirst = 58,
  k360DeadCount = 9,
};
// Actions with a fixed sequence ({action, sequence}); the others follow a
// rule.
struct Action360 {
  int action, sequence;
};
// Act2Seq searches these rows before its switch, so an action listed here never reaches a rule
// there.
constexpr Action360 k360Fixed[] = {{1, k360Wait}, {3, k360WalkBack}, {4, k360TurnRight}, {5, k360TurnLeft},
                                   {6, k360Run},  {9, k360Run},      {8, k360Catch},     {12, k360DamageAir}};
// Model set-up by type: the walk, the camera priority and distance limit.
constexpr float k360Sphere = 12.0f;
constexpr int k360Priority = 2, k360AmenboPriority = 0;
constexpr float k360CameraLimit = 1000.0f, k360AmenboCameraLimit = 200.0f;
// Compared with a dot product, so the ride must be faster than about 3.16 (the square root of 10).
constexpr float k360MovingSpeed2 = 10.0f;  // the ride's squared speed from which idle spiders walk
constexpr float k360Speed = 26.0f, k360RideSpeed = 1.2037038f, k360BossWalk = 0.7692308f, k360Ease = 0.05f;

u32 draw360() { return ov::_sRandom::getRandMT_U32(); }
}  // namespace

TEnemySpider360::TEnemySpider360(const _sMatrix34& matrix, const VRBEnemyOptionData* option, TYPE type)
    : TEnemySpiderBase(type, SpiderData[type], matrix, option) {
  m_bDrawModel = false;  // drawn by drawFunc, near or far
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  move.setTransformMode(VRBEnemyMoveModule::TRANSFORM_360);
  move.m_bStickToGround = true;
  VRBCollisionCheckModule& check = m_Collision.m_CheckModule;
  if (check.m_iType != -1) check.m_iType |= kWallKinds;
  if (type == TYPE_SPIDER5) {
    check.m_bFirstOnly = true;
    m_fMotSpdParam = 40;
  }
  // Set-up that finishes after construction takes its lifetime from this limit, so it has to be
  // set here whichever way set-up runs.
  m_iLifetimeLimit = kLifetimeFrames;
  // Set up at once inside the base's constructor, the set-up reached only
  // the base's hooks: the lifetime and the model set-up follow here.
  VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  // A lifetime already switched on shows that set-up has finished. Virtual calls made while the
  // base is being constructed do not reach this class, so attachModelFunc has to be called again
  // by hand.
  if (life.m_bLifetime) {
    life.m_iLifetime = kLifetimeFrames;
    attachModelFunc();
  }
}

TEnemySpider360::~TEnemySpider360() = default;

// Picks the walk, sets the body sphere and camera limits by type, then builds the separate eye
// model that drawFunc shows from afar.
void TEnemySpider360::attachModelFunc() {
  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  int priority = k360Priority;
  camera.m_fDistanceLimit = k360CameraLimit;
  if (m_eType == TYPE_360AMENBO) {
    // One random bit picks the side, and the choice also becomes the default sequence, so the
    // spider falls back to the same sideways move.
    m_iWalkSeq = (draw360() & 1u) != 0 ? k360MoveL : k360MoveR;
    m_Modules.m_SOModule.setDefaultSequence(VRB_SEQ_CATEGORY_NORMAL, m_iWalkSeq);
    priority = k360AmenboPriority;
    camera.m_fDistanceLimit = k360AmenboCameraLimit;
  } else {
    m_iWalkSeq = k360Walk;
  }
  m_Modules.m_BodyModule.initSphere(k360Sphere);
  if (m_bCamPrio) camera.setPriority(priority);
  // Without a scene object there is no chest to follow, and an existing root means the eyes are
  // already built; this keeps a second call from initializing them twice.
  if (m_Modules.m_SOModule.m_pSceneObject == nullptr || m_treeEye.getRoot() != nullptr) return;
  ov::_sSerial::_sSceneDatabase* eyes =
      g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(kEyeModel, 0) : nullptr;
  // Missing eyes do not end the spider: it still draws whole when near, and drawFunc shows nothing
  // when it is far.
  if (eyes == nullptr) {
    g_dbgConsole.errPrintf("cannot find model[%s]\n", kEyeModel);
    return;
  }
  m_treeEye.initialize(getSceneManager(), eyes, eyes->getSkeleton(0));
  copyChestToEyes();
  m_treeEye.update();
}

void TEnemySpider360::copyChestToEyes() {
  // If the joint is not found, the eyes keep their previous base matrix.
  if (const _sMatrix34* chest = m_Modules.m_SOModule.getNodeWorldMatrix("j_chest")) m_treeEye.mtxBase = *chest;
}

void TEnemySpider360::drawFunc() {
  m_bDrewEyes = false;
  const float lod2 = s_fLODDistance * s_fLODDistance;
  // Squared distances avoid a square root: 220 becomes 48400. TYPE_SPIDER5 skips the distance test
  // and is drawn whole at any range.
  if (m_eType == TYPE_SPIDER5 || getSqDistToCamera() < lod2) {
    m_Modules.draw();
    return;
  }
  if (m_treeEye.getRoot() == nullptr) return;  // no eye model: nothing far away
  // The eyes are a tree of their own and do not follow the body by themselves, so the chest matrix
  // must be copied before the update that poses them.
  copyChestToEyes();
  m_treeEye.update();
  m_treeEye.addScene();
  m_bDrewEyes = true;
}

int TEnemySpider360::Act2Seq(int action) {
  for (const Action360& row : k360Fixed) {
    if (row.action == action) return row.sequence;
  }
  switch (action) {
    case 2: return m_iWalkSeq;
    case 11: {
      const int kept = keptDamagePose(k360PoseFirst, k360PoseCount);
      // A damage pose already playing is kept; otherwise one of 53 to 56 is drawn. The mask 3
      // matches k360PoseCount of 4 and must change with it.
      return kept >= 0 ? kept : k360PoseFirst + static_cast<int>(draw360() & 3u);
    }
    // Gives 58 to 66, since the remainder runs from 0 to 8.
    case 22: return k360DeadFirst + static_cast<int>(draw360() % k360DeadCount);
    default: {
      const bool drifts = m_eType == TYPE_360AMENBO || m_eType == TYPE_SPIDER5;
      const bool rideMoving = g_pVehicle != nullptr && dot(g_pVehicle->m_vVelocity, g_pVehicle->m_vVelocity) > k360MovingSpeed2;
      return drifts && rideMoving ? m_iWalkSeq : k360Wait;
    }
  }
}

void TEnemySpider360::esbProcessSequenceFunc(int sequence) {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (sequence == k360Walk || sequence == k360WalkBack) {
    const float v = g_pVehicle != nullptr ? length(g_pVehicle->m_vVelocity) : 0.0f;
    // The speed closes 5% of the gap to its target per call. With the ride at 1.2037 the target is
    // 1 + 0.769, so a speed of 1.0 becomes about 1.038.
    if (m_eType == TYPE_SPIDER5 && m_bMissileWait) {
      // Waiting spiders keep pace with the boss, and stand while it is not there.
      if (bossAnchors() != nullptr) m_fMotSpeed += k360Ease * (v / k360RideSpeed + k360BossWalk - m_fMotSpeed);
    } else {
      // The spider's own pace is added to the ride's. For TYPE_SPIDER5 the parameter is 40, so
      // beside a standing ride the target is 40 / 26, about 1.54.
      const float o = m_eType == TYPE_360AMENBO ? m_fMotSpeedRate * m_fMotSpdParam : m_fMotSpdParam;
      m_fMotSpeed += k360Ease * (o / k360Speed + v / k360RideSpeed - m_fMotSpeed);
    }
    so.requestFrameSpeed(m_vecMove.z * m_fMotSpeed, sequence);
  } else if (sequence == k360TurnRight || sequence == k360TurnLeft) {
    // Turning uses the speed the last walk left and does not ease it further.
    so.requestFrameSpeed(m_vecRot.y * m_fMotSpeed, sequence);
  } else if (sequence >= k360StartFirst && sequence < k360StartSecond) {
    // Two times in three a second start, the same side or the other; the
    // catch, hit and thrown release are the left-hand ones of the set.
    const int i = sequence - k360StartFirst;
    // For start 29, a draw of 0 adds 33, 1 adds its partner 34, and 2 goes straight on to the
    // catch. For start 30 the partner is 33.
    switch (draw360() % 3u) {
      case 0: so.enqueueSequence(sequence + 4); break;
      case 1: so.enqueueSequence(k360StartSecond + ((i & 1) == 0 ? i + 1 : i - 1)); break;
      default: break;
    }
    // Clearing the low bit gives both starts of a pair the same chain: 31 and 32 both have k = 2
    // and queue 43, 47 and 51.
    const int k = i & ~1;
    so.enqueueSequence(k360Catch + k);
    so.enqueueSequence(k360Hit + k);
    so.enqueueSequence(k360Release + k);
  } else if (sequence >= k360Start90 && sequence <= k360Start90Last) {
    // These starts have no second part, and the chain is drawn instead of derived: 41, 45, 49 or
    // 43, 47, 51.
    const int k = 2 * static_cast<int>(draw360() & 1u);
    so.enqueueSequence(k360Catch + k);
    so.enqueueSequence(k360Hit + k);
    // Action 8 picks the catch without a start before it, so the hit and release are queued from
    // here.
    so.enqueueSequence(k360Release + k);
  } else if (sequence == k360Catch) {
    so.enqueueSequence(k360Hit);
    so.enqueueSequence(k360Release);
  }
}

void TEnemySpider360::esbAnimLoopFunc() {
  const int current = m_Modules.m_SOModule.getCurrentSequence();
  // Only the two pose loops hand over to the walk; the sideways moves 10 and 11 do not match, so a
  // spider drifting on them keeps its side.
  if (current == k360PoseLoopL || current == k360PoseLoopR) m_iWalkSeq = k360Walk;
}

void TEnemySpider360::beginDeathFunc() {
  beginDeathWith(s_fDeathSpdLength, s_fDeathSpdY);
  // Walking and turning scale the frame speed, so it is put back to normal for the death
  // animation.
  m_Modules.m_SOModule.setFrameSpeed(1.0f);
  // Undoes the free-turning mode the constructor chose, so the death flight moves under the normal
  // transform.
  m_Modules.m_MoveModule.setTransformMode(VRBEnemyMoveModule::TRANSFORM_NORMAL);
}

int TEnemySpider360::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) { return getSoundCodeFor(item); }

namespace {
VRBEnemyBase* make360(const _sMatrix34& m, const VRBEnemyOptionData* o, TEnemySpiderBase::TYPE type) {
  return new TEnemySpider360(m, o, type);
}
}  // namespace

VRBEnemyBase* new_Spider360(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return make360(m, o, TEnemySpiderBase::TYPE_360);
}
// The position overloads only build a matrix and forward to the matrix overload, which leaves the
// type chosen in one place.
VRBEnemyBase* new_Spider360(const _sVector3d& p, const VRBEnemyOptionData* o) {
  return new_Spider360(gEnemyManager_getCreateMatrixFromPos(p), o);
}
VRBEnemyBase* new_Spider360p(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return make360(m, o, TEnemySpiderBase::TYPE_360P);
}
VRBEnemyBase* new_Spider360p(const _sVector3d& p, const VRBEnemyOptionData* o) {
  return new_Spider360p(gEnemyManager_getCreateMatrixFromPos(p), o);
}
VRBEnemyBase* new_Spider360amenbo(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return make360(m, o, TEnemySpiderBase::TYPE_360AMENBO);
}
VRBEnemyBase* new_Spider360amenbo(const _sVector3d& p, const VRBEnemyOptionData* o) {
  return new_Spider360amenbo(gEnemyManager_getCreateMatrixFromPos(p), o);
}
VRBEnemyBase* new_Spider5(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return make360(m, o, TEnemySpiderBase::TYPE_SPIDER5);
}
VRBEnemyBase* new_Spider5(const _sVector3d& p, const VRBEnemyOptionData* o) {
  return new_Spider5(gEnemyManager_getCreateMatrixFromPos(p), o);
}
