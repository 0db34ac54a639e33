/*
 * Simulates ropes as a chain of masses, one for each bone from a root down its first children, and
 * turns the bones of a model toward them. The shared core builds the chain; the hanging rope and
 * the gun strap differ in how they step and place it. Both leave the model alone until the first
 * mass's hold count has dropped below zero, then run extra idles if that mass jumped, and pose the
 * model last. The factories tune and attach a rope after its constructor has built the chain.
 */
#include "game/object/ObjMsdRope.h"

#include "engine/math/Math2.h"
#include "engine/math/Random.h"
#include "engine/runtime/scene/Node.h"
#include "game/object/ObjBoneTurn.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kModelLift = 10.0f;
constexpr float kFriction2 = 0.8f;
// A settle loop ends when the anchor stops jumping; this bounds it should
// the anchor's matrix itself keep changing (it never does in a frame).
constexpr int kMaxSettles = 8;

float distance(const _sMatrix34& a, const _sMatrix34& b) {
  return getVecLength(objbone::positionOf(a) - objbone::positionOf(b));
}

}  // namespace

// ---- The shared body ----

void TObjMsdRopeCore::initRope(const char* model, const char* rootNode, bool castShadow, const char* who) {
  TObjBase::init();
  // The old masses are dropped before the set is initialised again, so a rope can be built a
  // second time.
  finish();
  m_msd.init();
  m_lineTree.init();
  m_fMass = 0.1f;
  m_fDamping = 0.1f;
  m_fRestitution = 0.5f;
  m_fFriction = 0.8f;
  m_fStiffness = 4.0f;
  m_fSpringDamping = 10.0f;

  ov::_sSerial::_sSceneDatabase* database =
      g_pBankManager != nullptr && model != nullptr ? g_pBankManager->getSceneDatabase(model, 0) : nullptr;
  if (database == nullptr) {
    m_tree.destroy();
    g_dbgConsole.errPrintf("%s: no model \"%s\"\n", who, model != nullptr ? model : "");
  } else {
    if (castShadow) setStateShadowCaster(database, false);
    m_tree.initialize(getSceneManager(), database);
    // The masses below are placed from the world matrices this update produces, so the rope starts
    // in the model's own pose, raised by the lift.
    m_tree.mtxBase = objbone::translation({0.0f, kModelLift, 0.0f});
    m_tree.update();
    m_lineTree.init(&m_tree, rootNode);  // says so when the name fits no single bone
  }

  // A null node means the model or the root bone was not found. The rope then has no masses, and
  // the calc methods return early when there is no first mass.
  const ov::_sNode* node = m_lineTree.m_pNode;
  if (node != nullptr) {
    const auto worldOf = [&](const ov::_sNode* n) {
      return objbone::positionOf(*m_tree.getNodeWorldMatrix(n->ulNodeIndex));
    };
    VrbObjModuleMass* previous =
        m_msd.addMass(worldOf(node), m_fMass, m_fDamping, m_fRestitution, m_fFriction, kFriction2, 0.0f);
    m_lineTree.initRoot(&previous->m_vPos);
    // Each bone adds one mass and one spring to the mass before it, so three bones give three
    // masses and two springs. Siblings are ignored.
    for (node = node->getChild(); node != nullptr; node = node->getChild()) {
      VrbObjModuleMass* mass =
          m_msd.addMass(worldOf(node), m_fMass, m_fDamping, m_fRestitution, m_fFriction, kFriction2, 0.0f);
      if (mass == nullptr) break;  // the set is full: the chain stops here
      m_msd.addSpring(previous, mass, m_fStiffness, m_fSpringDamping);
      m_lineTree.addChild(&mass->m_vPos);
      previous = mass;
    }
  }
  m_eAttachMode = ATTACHMODE_NONE;
}

void TObjMsdRopeCore::setPramAll(float mass, float damping, float restitution, float friction, float stiffness,
                                 float springDamping) {
  m_fMass = mass;
  m_fDamping = damping;
  m_fRestitution = restitution;
  m_fFriction = friction;
  m_fStiffness = stiffness;
  m_fSpringDamping = springDamping;
  m_msd.setPramAll(mass, damping, restitution, friction, stiffness, springDamping);
}

int TObjMsdRopeCore::setAttach(Mat34* m, int ownerId, ATTACHMODE mode) {
  if (VrbObjModuleMass* first = firstMass()) first->setAttach(m, ownerId);
  m_eAttachMode = mode;
  return m_iID;
}

void TObjMsdRopeCore::finish() {
  m_msd.finish();
  // The counts are zeroed here as well, so whoever reads them after finish sees an empty set.
  m_msd.m_iMassNum = 0;
  m_msd.m_iSpringNum = 0;
  m_lineTree.finish();
}

// A strap is hidden while its player does not exist or that player's getGunPut is false. A rope
// whose first mass has neither strap mark is never hidden.
bool TObjMsdRopeCore::gunHidden() const {
  const VrbObjModuleMass* first = firstMass();
  if (first == nullptr) return false;
  const auto notPut = [](const acpPlayer* player) { return player == nullptr || !player->getGunPut(); };
  return (first->m_bGunStrap1 && notPut(g_pPlayer1)) || (first->m_bGunStrap2 && notPut(g_pPlayer2));
}

// The caller must have checked that a first mass exists. The loop repeats while the last step
// moved that mass farther than the limit, and only if it hangs from a matrix; a free rope gets no
// extra idles.
void TObjMsdRopeCore::settle(float limit) {
  const VrbObjModuleMass& first = *firstMass();
  for (int i = 0;
       i < kMaxSettles && first.m_pAttachMatrix != nullptr && distance(first.m_matWorld, first.m_matWorldPrev) > limit;
       ++i) {
    m_msd.idleSec(1.0f);
  }
}

// The line tree turns bones whose world matrices the tree update has just refreshed, so the three
// steps must keep this order.
void TObjMsdRopeCore::placeModel(const Mat34& base) {
  m_tree.mtxBase = base;
  m_tree.update();
  m_lineTree.update();
}

// ---- The hanging rope ----

void TObjMsdRope::init(const char* model, const char* rootNode) { initRope(model, rootNode, true, "TObjMsdRope"); }

void TObjMsdRope::calc() {
  // A rope switched off still runs its timer and so can end, while a hidden one returns below
  // before the timer is called.
  if (!m_bCalcOn) {
    alivetimer();
    return;
  }
  if (gunHidden()) return;
  if (!alivetimer()) return;
  VrbObjModuleMass* first = firstMass();
  if (first == nullptr) return;
  // Read before the masses step, so a loss noticed during this step shows on the object one call
  // later.
  m_bAttachLost = first->m_bAttachLost;
  m_msd.calc();
  if (first->m_iHoldCount < 0) {
    settle(kSettleJump);
    // Only the position follows the first mass; the base keeps the rotation it had.
    Mat34 base = m_tree.mtxBase;
    objbone::setPosition(&base, first->m_vPos);
    placeModel(base);
  } else if (first->m_iHoldCount == 0 && !first->m_bGunStrap1 && !first->m_bGunStrap2 && !first->m_bFollowVehicle &&
             !first->m_bFollowCamera && g_pVehicle != nullptr) {
    const _sVector3d column = {g_pVehicle->m_mtxWorld.m[0][3], g_pVehicle->m_mtxWorld.m[1][3],
                               g_pVehicle->m_mtxWorld.m[2][3]};
    m_msd.setMassPosAll(g_pVehicle->m_vPos + column);
  }
}

void TObjMsdRope::draw() {
  if (!m_bDrawOn || !hasRope() || gunHidden()) return;
  if (s_bDrawAll) m_tree.addScene();
}

// ---- The gun strap ----

void TObjMsdRopePlayer::init(const char* model, const char* rootNode) {
  initRope(model, rootNode, false, "TObjMsdRopePlayer");
  if (VrbObjModuleMass* first = firstMass()) first->m_iHoldCount = kSettleFrames;
  m_matStrap = Mat34::unit;
}

void TObjMsdRopePlayer::calc() {
  VrbObjModuleMass* first = firstMass();
  if (first != nullptr && gunHidden()) {
    // The count is put back on each hidden call, so the strap settles in afresh whenever the gun
    // returns.
    first->m_iHoldCount = kSettleFrames;
    return;
  }
  if (!alivetimer() || first == nullptr) return;
  m_bAttachLost = first->m_bAttachLost;
  if (m_pGunMatrix != nullptr) {
    // The strap matrix keeps the gun's rotation but sits at the origin. Masses attached to it feel
    // the gun turn but not travel; the gun's real position comes back only when the model is
    // placed below.
    m_matStrap = *m_pGunMatrix;
    objbone::setPosition(&m_matStrap, _sVector3d::zero);
  }
  m_msd.calc();
  if (first->m_iHoldCount >= 0) return;  // settling in: the model stays
  settle(kSettleJump);
  // The full gun matrix times the front mass's offset puts the model's base at the strap's front
  // end on the gun.
  if (m_pGunMatrix != nullptr) placeModel(*m_pGunMatrix * first->m_matAttachOffset);
}

void TObjMsdRopePlayer::draw() {
  if (!hasRope() || gunHidden()) return;
  if (s_bDrawAll) m_tree.addScene();
}

void TObjMsdRopePlayer::funcCameraAttach(float) {
  const acpCamera* camera = getCamera(acpCameraManager::CAMERA_GAME);
  if (camera == nullptr) return;
  Mat34 inverse;
  inverse.setInverse34(camera->m_mtxViewInv);
  // The product is the camera's change since the last call, seen from the camera now. With
  // unrotated matrices at x = 5 before and x = 7 now, the masses shift by -2; a still camera gives
  // the unit matrix. The old matrix may be replaced only after this use.
  m_msd.preTranslateAllMass(inverse * m_matCameraPrev);
  m_matCameraPrev = camera->m_mtxViewInv;
}

// ---- Factories ----

namespace {

constexpr const char* kStrapModel = "ny_strap.efo";
constexpr const char* kStrapRoot = "j_strap5";
const _sVector3d kStrapFront = {0.0f, -0.199f, 3.648f};
const _sVector3d kStrapBack = {0.0f, -3.0f, 0.0f};

// The hanging strings of the debug spawner (and the prop factory's rows).
struct HangingRope {
  const char* model;
  const char* root;
};
constexpr HangingRope kSpawnerRopes[] = {
    {"oso_ny_garlic.efo", "j_garlic5"},
    {"oso_ny_sausage01.efo", "j_sausage5"},
    {"oso_ny_sausage02.efo", "j_sausage5"},
};

}  // namespace

// Returns the new object's id rather than a pointer, or -1 when nothing could be created. The
// player number picks the strap mark, and gunHidden uses that mark to decide whose gun to ask
// about.
int newGunStrap(_sMatrix34* gun, int player) {
  const char* who = player == 1 ? "new_ObjRopePlayer_ArmsGunDecoration01" : "new_ObjRopePlayer_ArmsGunDecoration02";
  TObjMsdRopePlayer* strap = nullptr;
  if (TObjBase::canCreate(who)) {
    strap = new TObjMsdRopePlayer(kStrapModel, kStrapRoot);
    strap->m_lineTree.setJointMode(0);
    strap->m_lineTree.setTwistMode(1);
    strap->m_pGunMatrix = gun;
    const int masses = strap->m_msd.m_iMassNum;
    if (VrbObjModuleMass* first = strap->firstMass()) {
      first->m_iHoldCount = TObjMsdRopePlayer::kSettleFrames;
      first->setAttach(&strap->m_matStrap, -1);
      // Multiplying on the right applies the shift along the offset's own axes, on top of what
      // setAttach left there.
      first->m_matAttachOffset = first->m_matAttachOffset * objbone::translation(kStrapFront);
      (player == 1 ? first->m_bGunStrap1 : first->m_bGunStrap2) = true;
      // Holding the last mass as well makes the strap hang between two ends. The index is valid
      // because a first mass exists, so the count is at least 1.
      VrbObjModuleMass* last = strap->m_msd.m_pMass[masses - 1];
      // A one-bone strap: its only mass keeps the front end.
      if (last != first) {
        last->setAttach(&strap->m_matStrap, -1);
        last->m_matAttachOffset = last->m_matAttachOffset * objbone::translation(kStrapBack);
      }
    }
    strap->m_fAliveTime = TObjBase::kEndless;
    strap->setPramAll(0.1f, 2.0f, 0.8f, 0.3f, 3.0f, 32.0f);
    strap->m_msd.setPramCollisionMode(1);
  }
  // The call is logged even when no strap was made.
  g_standInLog.add(strap, "%s()", who);
  return strap != nullptr ? strap->m_iID : -1;
}

int new_ObjRopePlayer_ArmsGunDecoration01(_sMatrix34* gun) { return newGunStrap(gun, 1); }
int new_ObjRopePlayer_ArmsGunDecoration02(_sMatrix34* gun) { return newGunStrap(gun, 2); }

// Call this after construction, since building the rope sets the mass and spring values back to
// their defaults.
void setHangingRopeSettings(TObjMsdRope* rope) {
  rope->m_lineTree.setJointMode(3);
  rope->m_lineTree.setTwistMode(1);
  rope->setPramAll(0.1f, 0.2f, 0.8f, 0.2f, 8.0f, 32.0f);
  VrbObjModuleMSD& set = rope->m_msd;
  set.setPramCollisionR(2.5f);
  set.setPramSerchGrid(true);
  set.setPramCollisionMode(10);
  set.setPramSlopeSlip(true);
  set.setPramCollisionStartLength(50.0f);
}

TObjMsdRope* new_ObjMSD_ROPE(void*) {
  if (!TObjBase::canCreate("new_ObjMSD_ROPE")) return nullptr;
  const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME);
  // Without a game camera the unit matrix stands in, so the ropes appear around a point 40 along
  // -z from the origin.
  const _sMatrix34 view = camera != nullptr ? camera->m_mtxViewInv : _sMatrix34::unit;
  TObjMsdRope* rope = nullptr;
  for (const HangingRope& kind : kSpawnerRopes) {
    rope = new TObjMsdRope(kind.model, kind.root);
    setHangingRopeSettings(rope);
    // About 40 ahead of the camera, scattered 10 each way.
    const float x = 20.0f * ov::_sRandom::getRandMT_F32() - 10.0f;
    const float y = 20.0f * ov::_sRandom::getRandMT_F32() - 10.0f;
    // Each axis draws its own random number: 0.25 gives -5 in x or y and -45 here, so z runs from
    // -50 to -30.
    const float z = -40.0f + 20.0f * ov::_sRandom::getRandMT_F32() - 10.0f;
    rope->m_msd.preTranslateAllMass(view * objbone::translation({x, y, z}));
    rope->m_fAliveTime = 180.0f;
  }
  // One rope is made for each table row but only the last is returned; the others are left to
  // their own 180 second lives.
  return rope;
}
