/*
 * Runs hand tests of the collision world as a set of tasks. The spawner aims from the camera
 * through the unprojected mouse pointer and calls new_Ball; the ball then moves itself, sweeping
 * its step with getCollisionL and reading what it met from s_nlColliResult. Balls hold no pointer
 * to the spawner but look up g_pBallControl as they run, so a switch changed there also affects
 * balls already in flight. The ground has two tasks: a manager that gets the file pack into its
 * bank, and the land task it creates afterwards.
 */
#include "game/collision/CollisionTestTasks.h"

#include <cmath>

#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/CollisionType.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"
#include "platform/arcade/input/Interface.h"

using Vec3 = ov::_sSerial::_sVector3d;
using Mat34 = ov::_sSerial::_sMatrix34;

TBallControl* g_pBallControl = nullptr;
TCollisionChecker* g_pCollisionChecker = nullptr;

namespace {

constexpr const char* kBallModel = "ny_horsefly.efo";

f32 length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

// ---------------------------------------------------------------------------
// The spawner

TBallControl::TBallControl() {
  g_pBallControl = this;
  attachProc(_acpTaskManager::LEVEL_CALC, &TBallControl::calc);
}

TBallControl::~TBallControl() {
  if (g_pBallControl == this) g_pBallControl = nullptr;
}

void TBallControl::calc() {
  if (!m_bEnable || !_sInterface::checkStsOn(1, kThrowSwitch)) return;
  // Only frames that pass the switch test are counted: with m_iInterval 3, counts 1, 2 and 3
  // return and count 4 throws. Releasing the switch keeps the count, so the next press may throw
  // sooner. The count is cleared before the camera test, so a throw that fails there still costs a
  // full interval.
  if (++m_iThrowCount <= m_iInterval) return;
  m_iThrowCount = 0;
  ov::_sSceneManager* scene = ov::_sSceneManager::get(1);
  const ov::_sCamera* camera = scene != nullptr ? scene->getAttachedCamera() : nullptr;
  if (camera == nullptr) return;
  const Vec3 eye = camera->vPosition;
  // The depth of 0.5 has no effect on the ball's speed, because the distance to the unprojected
  // point is divided out below.
  const Vec3 pointer{static_cast<f32>(_sInterface::getMousePosX()), static_cast<f32>(_sInterface::getMousePosY()),
                     0.5f};
  Vec3 target;
  scene->getUnProject(&target, &pointer, &Mat34::unit);
  const Vec3 direction{target.x - eye.x, target.y - eye.y, target.z - eye.z};
  const f32 distance = length(direction);
  // The pointer unprojected onto the eye gives no direction.
  if (!(distance > 0) || !std::isfinite(distance)) return;
  // Scales the direction to length m_fBallSpeed: at speed 4 and distance 8, k is 0.5.
  const f32 k = m_fBallSpeed / distance;
  new_Ball(eye, Vec3{direction.x * k, direction.y * k, direction.z * k}, m_iBallLife);
}

void new_BallControl() { new TBallControl; }

int delete_BallControl() {
  TBallControl* task = g_pBallControl;
  if (task == nullptr) return 0;
  // Cleared before terminate(), so balls still in flight find no spawner from here on and run with
  // every switch clear, which makes them end at their next hit. The destructor then no longer
  // finds itself in the global and leaves it alone.
  g_pBallControl = nullptr;
  task->terminate();
  return 1;
}

// ---------------------------------------------------------------------------
// The balls

TCBall::TCBall(const Vec3& position, const Vec3& velocity, s32 life, ov::_sSerial::_sSceneDatabase* database)
    : m_vecPos(position), m_vecVel(velocity), m_uDbId(database->getID()), m_uLife(static_cast<u32>(life)),
      m_WorldMatrix(Mat34::unit) {
  m_iFlags = FLAG_REPORT;
  m_Model.initialize(database, 0);
  m_Model.entryWorldMatrix(&m_WorldMatrix);
  attachProc(_acpTaskManager::LEVEL_CALC, &TCBall::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TCBall::draw);
}

TCBall* new_Ball(const Vec3& position, const Vec3& velocity, int life) {
  ov::_sSerial::_sSceneDatabase* database =
      g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(kBallModel, 0) : nullptr;
  // The constructor calls database->getID() without a test, so a missing bank manager or model has
  // to be turned away here.
  if (database == nullptr) return nullptr;
  return new TCBall(position, velocity, life, database);
}

void TCBall::calc() {
  const TBallControl* control = g_pBallControl;  // none: every switch clear
  Vec3 start = m_vecPos;
  Vec3 end{start.x + m_vecVel.x, start.y + m_vecVel.y, start.z + m_vecVel.z};
  f32 remaining = length(m_vecVel);
  // The segment's end is passed first, its start second. A nonzero result is the type word of the
  // surface; position, normal and squared distance are read from s_nlColliResult before the next
  // query.
  int hit = getCollisionL(end, start);
  bool touched = false;
  for (int reflections = 0; hit != 0; ++reflections) {
    // Set ahead of the resting test, so a ball that merely leaves the surface it lies on counts as
    // touched too, and ends unless hits are kept.
    touched = true;
    const Vec3 p = s_nlColliResult.pos;
    const Vec3 n = s_nlColliResult.nrm;
    const f32 travelled = std::sqrt(s_nlColliResult.length2);
    // Resting on the surface it last hit: it leaves by its velocity.
    if (p.x == start.x && p.y == start.y && p.z == start.z) break;
    start = p;
    // Mirrors the velocity about the surface, v - 2(v.n)n. With v (0, -4, 0) and n (0, 1, 0),
    // along is -8 and v becomes (0, 4, 0). The speed is kept as long as n has length 1.
    const f32 along = 2 * (m_vecVel.x * n.x + m_vecVel.y * n.y + m_vecVel.z * n.z);
    m_vecVel = Vec3{m_vecVel.x - along * n.x, m_vecVel.y - along * n.y, m_vecVel.z - along * n.z};
    remaining -= travelled;
    if (control != nullptr && control->isPrintHit()) {
      g_dbgConsole.printf("coli[%s][%s]\n", vrbGetColliTypeStr(hit), vrbGetColliKindStr(hit));
    }
    const f32 speed = length(m_vecVel);
    // The negated comparisons also stop on NaN, and the speed test keeps the division below from
    // dividing by zero.
    if (!(remaining > 0) || !(speed > 0) || reflections + 1 >= kMaxReflections) break;
    // Aims the next segment along the new velocity for the unused distance only: at speed 4 with a
    // hit after 1, remaining is 3 and k is 0.75.
    const f32 k = remaining / speed;
    end = Vec3{start.x + m_vecVel.x * k, start.y + m_vecVel.y * k, start.z + m_vecVel.z * k};
    hit = getCollisionL(end, start);
  }
  m_vecPos = start;
  if (control != nullptr && control->isGravity()) m_vecVel.y -= kGravity;
  m_vecPos = Vec3{m_vecPos.x + m_vecVel.x, m_vecPos.y + m_vecVel.y, m_vecPos.z + m_vecVel.z};
  const bool keepOnHit = control != nullptr && control->isKeepOnHit();
  // The life is compared before the frame count goes up, so a life of 200 ends in the step that
  // finds ulFrameCount at 201. Both are unsigned: a life of -1 becomes 4294967295.
  if ((!keepOnHit && touched) || m_uLife < ulFrameCount) terminate();
  ++ulFrameCount;
  if (ulCountdown != 0 && --ulCountdown == 0) ulCountdownEnded = 1;
}

void TCBall::draw() {
  if ((ucFlags & FLAG_KILL) != 0) return;
  const TBallControl* control = g_pBallControl;
  if (control != nullptr && control->isDrawModel()) {
    Mat34 placed = Mat34::unit;
    placed.m[0][3] = m_vecPos.x;
    placed.m[1][3] = m_vecPos.y;
    placed.m[2][3] = m_vecPos.z;
    m_Model.setWorldMatrix(placed);
    if (ov::_sSceneManager* scene = ov::_sSceneManager::get(1)) scene->addModel(&m_Model);
    return;
  }
  const Vec3 ahead{m_vecPos.x + m_vecVel.x, m_vecPos.y + m_vecVel.y, m_vecPos.z + m_vecVel.z};
  putLine3D(m_vecPos, ahead, ov::_sSerial::_sColor8::red, Mat34::unit, 8);
}

// ---------------------------------------------------------------------------
// The test stage ground

TStageCollision::TStageCollision() : m_Matrix(Mat34::unit) {
  const char* path = kGroundPath;
  // A file pack's entries are not among the bank's loaded objects: the grid
  // is made from the pack's entry when bank 2 holds it, else asked of the
  // bank by name like any ground.
  palvoren::Object* object = nullptr;
  // Deserializing takes an index, not a name, so the entry found by name is searched for again by
  // pointer. A null entry ends the search; if no object comes out of it, the module is built from
  // the path instead.
  if (g_pBankManager != nullptr && g_pBankManager->getFileObject(path, TStageCollisionManager::kBank) != nullptr) {
    const VRBPal::FileObject* entry = g_pBankManager->getFileObject(path, TStageCollisionManager::kBank);
    for (int i = 0; object == nullptr; ++i) {
      const VRBPal::FileObject* at = g_pBankManager->getFileObject(i, TStageCollisionManager::kBank);
      if (at == nullptr) break;
      if (at == entry) object = g_pBankManager->deserializePVObject(i, TStageCollisionManager::kBank);
    }
  }
  m_pLand = object != nullptr ? new VRBCollisionLandModule(object, path) : new VRBCollisionLandModule(path);
  if (object != nullptr) object->unlink();  // the module holds its own reference
  m_pLand->setMatrixPtr(&m_Matrix, 0);
  attachProc(_acpTaskManager::LEVEL_CALC, &TStageCollision::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TStageCollision::draw);
}

// The module was given the address of m_Matrix, so it is deleted here in the body, while that
// member still exists.
TStageCollision::~TStageCollision() { delete m_pLand; }

TStageCollisionManager::TStageCollisionManager() {
  if (g_pBankManager != nullptr && !g_pBankManager->checkFilePack(kBank)) {
    g_pBankManager->loadFilePack(kBank, kPackPath);
    m_bLoaded = true;
  }
  // Must follow the load, because the TStageCollision constructor looks its ground up in the bank
  // at once.
  new TStageCollision;
}

TStageCollisionManager::~TStageCollisionManager() {
  if (m_bLoaded && g_pBankManager != nullptr) g_pBankManager->deleteFilePack(kBank);
}

void new_TestStageCollision() { new TStageCollisionManager; }

// ---------------------------------------------------------------------------
// The checker

TCollisionChecker::TCollisionChecker() { attachProc(_acpTaskManager::LEVEL_DRAW, &TCollisionChecker::draw); }

TCollisionChecker::~TCollisionChecker() {
  if (g_pCollisionChecker == this) g_pCollisionChecker = nullptr;
}

void new_CollisionChecker(void*) {
  if (g_pCollisionChecker == nullptr) g_pCollisionChecker = new TCollisionChecker;
}
