/*
 * Turns input bits into rudder, throttle and brake, turns those into pushes on a vehicle's masses,
 * and reads the vehicle's pose back from the masses. The functions keep no state: the caller owns
 * the model, the masses and the three control values. In a frame procDrive comes first, then
 * poseFromMasses, placeModel and procPropulsion, which needs the fresh matrix. The result of
 * loadModel chooses the branch in placeModel and drawModel, so the caller has to keep it.
 */
#include "game/object/ObjVehicleDrive.h"

#include <cmath>

#include "engine/database/SceneDatabase.h"
#include "engine/math/Random.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjBoneTurn.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "platform/arcade/input/Interface.h"

namespace vehicle {

namespace {

constexpr _sInterface::PORT_NUMBER kDrivePort = 1;

bool held(unsigned long bit) { return _sInterface::checkStsOn(kDrivePort, bit); }

// Null for an index outside the body, so a vehicle with no masses gets no hops and no propulsion.
VrbObjModuleMass* massAt(VrbObjModuleMSD& msd, int index) {
  return index >= 0 && index < msd.m_iMassNum ? msd.m_pMass[index] : nullptr;
}

void lift(VrbObjModuleMSD& msd, int index, float speed) {
  if (VrbObjModuleMass* mass = massAt(msd, index)) mass->m_vVelocity.y += speed;
}

// The hops: which bit lifts which masses by what share of the hop.
struct HopRow {
  unsigned long bit;
  bool front;  // the front pair, else the rear pair
  float share;
};
// Rows add up when several bits are on. With a hop of 5, kBitHopAll gives the front pair 5 and the
// rear pair 4; with kBitHopFront as well the front pair gets 10.
constexpr HopRow kHops[] = {
    {kBitHopAll, true, 1.0f},
    {kBitHopAll, false, 0.8f},
    {kBitHopFront, true, 1.0f},
};

bool touches(const VrbObjModuleMass& mass) { return mass.m_bLand || mass.m_bInWater; }

}  // namespace

// False means either a single shape or no model at all; the console line tells them apart.
bool loadModel(const char* model, ov::_sTree& tree, ov::_sStandardModel& shape, Mat34* world, float* radius,
               const char* who) {
  ov::_sSerial::_sSceneDatabase* database =
      g_pBankManager != nullptr && model != nullptr ? g_pBankManager->getSceneDatabase(model, 0) : nullptr;
  if (database == nullptr) {
    g_dbgConsole.errPrintf("%s: no model \"%s\"\n", who, model != nullptr ? model : "");
    return false;
  }
  const bool isTree = database->getShapeHeaderNumber() > 1;
  setStateShadowCasterReceiver(database, false);
  if (isTree) {
    tree.initialize(TObjBase::getSceneManager(), database);
    tree.update();
    // The height of node "R" becomes the radius. Its world matrix is valid because of the update
    // just above.
    if (ov::_sNode* r = tree.getNodeByName("R")) *radius = tree.getNodeWorldMatrix(r->ulNodeIndex)->m[1][3];
  } else {
    g_pBankManager->initModel(&shape, model, 0);
    shape.entryWorldMatrix(world);
  }
  return isTree;
}

void placeModel(bool isTree, ov::_sTree& tree, ov::_sStandardModel& shape, const Mat34& world) {
  if (isTree) {
    tree.mtxBase = world;
    tree.update();
  } else {
    shape.setWorldMatrix(world);
  }
}

void drawModel(bool isTree, const ov::_sTree& tree, ov::_sStandardModel& shape) {
  if (isTree) {
    tree.addScene();
  } else if (ov::_sSceneManager* view = TObjBase::getSceneManager()) {
    view->addModel(&shape);
  }
}

// Draws of 0.5 give (0, 65, 0); a draw of 0 still leaves 30 upward.
Vec3 randomThrow() {
  const float x = ov::_sRandom::getRandMT_F32() * 60.0f - 30.0f;
  const float y = ov::_sRandom::getRandMT_F32() * 70.0f + 30.0f;
  const float z = ov::_sRandom::getRandMT_F32() * 60.0f - 30.0f;
  return {x, y, z};
}

Mat34 rotationOf(const Mat34& m) {
  Mat34 r = m;
  objbone::setPosition(&r, Vec3::zero);
  return r;
}

// A positive angle turns +z towards +x: at 0.3 pi, (0, 0, 1) becomes about (0.81, 0, 0.59).
Mat34 yaw(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  Mat34 r = Mat34::unit;
  r.m[0][0] = c;
  r.m[0][2] = s;
  r.m[2][0] = -s;
  r.m[2][2] = c;
  return r;
}

// The origin is the mean of masses 1 to 4, forward points from there to the middle of the front
// pair and up to mass 0. With fewer than five masses the old matrix stays.
void poseFromMasses(VrbObjModulePhysicsCore& core, const VrbObjModuleMSD& msd) {
  if (msd.m_iMassNum < 5) return;
  // The masses' positions: their world matrices stand there after every
  // step, and a pose taken before the first step (or right after the
  // masses were moved) must not read matrices left behind.
  const auto at = [&](int i) { return msd.m_pMass[i]->m_vPos; };
  const Vec3 q = (at(1) + at(2) + at(3) + at(4)) * 0.25f;
  const Vec3 forward = (at(1) + at(2)) * 0.5f - q;
  const Vec3 up = at(0) - q;
  core.m_matWorld = objbone::translation(q);
  core.setMatAxel(forward, up, 1.0f);
}

void procDrive(VrbObjModuleMSD& msd, const Wheels& wheels, float hop, float& steer, float& throttle, float& brake) {
  for (const HopRow& row : kHops) {
    if (!held(row.bit)) continue;
    const int* pair = row.front ? wheels.front : wheels.rear;
    lift(msd, pair[0], hop * row.share);
    lift(msd, pair[1], hop * row.share);
  }
  // Reads the rudder of the frame before, since steering is updated further down; a centred rudder
  // gives no side hop.
  if (held(kBitHopSide)) {
    // The side away from the turn: the right pair for a positive rudder.
    if (steer > 0.0f) {
      lift(msd, wheels.front[1], hop);
      lift(msd, wheels.rear[1], hop);
    } else if (steer < 0.0f) {
      lift(msd, wheels.front[0], hop);
      lift(msd, wheels.rear[0], hop);
    }
  }

  // With both bits on, up wins. With neither, the rudder centres at once.
  const bool up = held(kBitSteerUp);
  if (up || held(kBitSteerDown)) {
    steer += up ? kSteerStep : -kSteerStep;
    if (std::fabs(steer) > kSteerMax) steer = steer > 0.0f ? kSteerMax : -kSteerMax;
  } else {
    steer = 0.0f;
  }

  if (held(kBitThrottle)) {
    throttle += kThrottleStep;
  } else if (throttle > 0.0f) {
    throttle = 0.0f;
  }
  if (throttle > 1.0f) throttle = 1.0f;

  if (held(kBitBrake)) {
    // From rest, holding the brake raises the brake and drives the throttle below 0 together,
    // until at -0.5 the brake stops growing. A throttle still above 0 here, with both bits held,
    // is braked without going into reverse.
    if (throttle > -0.5f) brake += kThrottleStep;
    if (throttle <= 0.0f) throttle -= kThrottleStep;
  } else {
    if (brake > 0.0f) brake = 0.0f;
    if (throttle < 0.0f) throttle = 0.0f;
  }
  if (brake > 1.0f) brake = 1.0f;
}

void procPropulsion(const Mat34& world, VrbObjModuleMSD& msd, const Wheels& wheels, float power, float steer,
                    float throttle, float brake) {
  const Mat34 r = rotationOf(world);
  for (int index : wheels.rear) {
    VrbObjModuleMass* mass = massAt(msd, index);
    if (mass == nullptr || !touches(*mass)) continue;
    mass->m_vAccelWorld = mass->m_vAccelWorld + objbone::rotate(r, {0.0f, 0.0f, power * throttle});
    // A brake of 0.25 leaves 75% of the speed each frame; 1 stops the mass.
    mass->m_vVelocity = mass->m_vVelocity * (1.0f - brake);
  }
  const Mat34 turned = r * yaw(steer);
  for (int index : wheels.front) {
    VrbObjModuleMass* mass = massAt(msd, index);
    if (mass == nullptr || !touches(*mass)) continue;
    // Takes the share k of the forward speed out along the body and puts it back along the rudder.
    // At forward speed 10, friction 0.8 and rudder 0.3 pi, k is 8 and (0, 0, 10) becomes about
    // (6.5, 0, 6.7); a centred rudder changes nothing.
    const float k = objbone::inverseRotate(r, mass->m_vVelocity).z * mass->m_fFriction;
    mass->m_vVelocity = mass->m_vVelocity + objbone::rotate(r, {0.0f, 0.0f, -k});
    mass->m_vVelocity = mass->m_vVelocity + objbone::rotate(turned, {0.0f, 0.0f, k});
  }
}

}  // namespace vehicle
