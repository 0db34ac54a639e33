/*
 * Runs a test model on a physics body that shots can knock about, and builds a debug flag with
 * tension links on its bones. The body's world matrix is the shared state: the collision sphere
 * and camera target point at it, and the model tree is copied from it after each step. The spawner
 * makes the flag, moves it in front of the camera, refreshes its bones and only then attaches the
 * links.
 */
#include "game/object/ObjTMTest.h"

#include <cstdio>

#include "engine/runtime/scene/Node.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjTensionalMass.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"

using objbone::positionOf;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

// The spawner's flag and where its decoration begins.
constexpr const char* kFlagModel = "td_obj_flag_koinobori.efo";
constexpr float kFlagRadius = 5.0f;
constexpr const char* kFirstBone = "joint2";
constexpr float kFlagDistance = 30.0f;  // in front of the game camera

}  // namespace

TObjTM_TEST::TObjTM_TEST(const char* model, float radius) { init(model, radius); }

TObjTM_TEST::~TObjTM_TEST() = default;

void TObjTM_TEST::init(const char* model, float radius) {
  m_core.init();
  m_core.setCollisionMode(2);
  m_core.m_fCollisionR = radius;
  m_fRadius = radius;
  ov::_sSerial::_sSceneDatabase* database =
      model != nullptr && g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(model, 0) : nullptr;
  // Without a database the tree stays empty, which is why later uses test getRoot(). A tree that
  // already has a root is kept if init runs again.
  if (database != nullptr && m_tree.getRoot() == nullptr) {
    m_tree.initialize(getSceneManager(), database);
    m_tree.mtxBase = m_core.m_matWorld;
    m_tree.update();
  }
  m_colli.init({radius, kSphereType});
  // Bound by address, so the sphere follows the body without being told of each move.
  m_colli.setMatrixPtr(&m_core.m_matWorld, 0);
  m_pAutoCamMatrix = &m_core.m_matWorld;
  m_iID = static_cast<int>(ulHandle);
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

void TObjTM_TEST::setParamAll(float mass, float damping, float angularDamping, float restitution) {
  m_core.m_fMass = mass;
  m_core.m_fDamping = damping;
  m_core.m_fAngularDamping = angularDamping;
  m_core.m_fRestitution = restitution;
}

void TObjTM_TEST::calc() {
  if (!alivetimer()) return;
  stepObjectBody(*this, m_core);
  if (m_colli.m_bHit) {
    // Away from the hit, seen from where the sphere stood when it was hit;
    // a hit at its very centre knocks it upward.
    const _sVector3d away = getVecNormalize(positionOf(m_core.m_matWorldPrev) - m_colli.m_HitResult.pos);
    // Added after this frame's step, so the knock first moves the body in the next one.
    m_core.m_vVelocity += away * kKnockSpeed;
  }
  m_colli.calc();
  if (m_core.m_bLand) m_core.setSphereRotate();
  procAutoCamTarget(kAutoCamWeightActive);
  if (m_tree.getRoot() != nullptr) {
    // Copied last, after the step and the roll, so the model is drawn at the body's final pose for
    // this frame.
    m_tree.mtxBase = m_core.m_matWorld;
    m_tree.update();
  }
}

void TObjTM_TEST::draw() {
  if (!s_bDrawAll || !m_bDrawOn) return;
  if (m_tree.getRoot() != nullptr) m_tree.addScene();
  putCircle3D(m_core.m_matWorld, m_fRadius, kCircleSegments, ov::_sSerial::_sColor8::white, kCircleLayer);
  putCircleY3D(m_core.m_matWorld, m_fRadius, kCircleSegments, ov::_sSerial::_sColor8::white, kCircleLayer);
}

TObjTensionalMass* new_ObjTensionalMass(void*) {
  if (!TObjBase::canCreate("new_ObjTensionalMass")) return nullptr;
  auto* flag = new TObjTM_TEST(kFlagModel, kFlagRadius);
  // Without a game camera the flag stays where init left it.
  if (const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME)) {
    const _sVector3d ahead = getVecNormalize(camera->vTarget - camera->vPosition);
    objbone::setPosition(&flag->m_core.m_matWorld, camera->vPosition + ahead * kFlagDistance);
  }
  ov::_sTree& tree = flag->m_tree;
  ov::_sNode* node = tree.getRoot() != nullptr ? tree.getNodeByName(kFirstBone) : nullptr;
  if (node == nullptr) {
    g_dbgConsole.errPrintf("new_ObjTensionalMass: no %s in %s\n", kFirstBone, kFlagModel);
    // The flag already exists and lives on; only the decoration is not made.
    return nullptr;
  }
  // The links hang from the bones where the flag stands.
  tree.mtxBase = flag->m_core.m_matWorld;
  tree.update();
  auto* decoration = new TObjTensionalMass;
  // The decoration has no time limit of its own. It is attached with the flag's id as owner, and
  // its calc ends it once that id is gone.
  decoration->m_fAliveTime = TObjBase::kEndless;
  // Follows first children only, so sibling branches get no link. A bone without a matrix is
  // skipped and the walk goes on below it.
  for (; node != nullptr; node = node->getChild()) {
    _sMatrix34* bone = tree.getNodeWorldMatrix(node->ulNodeIndex);
    if (bone != nullptr) decoration->addAttach(bone, bone, flag->m_iID, &tree);
  }
  return decoration;
}
