/*
 * Builds the props thrown during the boss fight, each from random draws. The two sphere factories
 * pick a launch matrix, check that it exists, build the object, and hand it to one shared routine
 * for its flight and body settings; the crate factory uses the camera alone and sets up its own
 * body. The order of draws matters, because each one moves the shared generator on for whatever
 * draws next. Every factory ends by logging its result, which is null when nothing was built.
 */
#include "game/object/props/PropBossFrog.h"

#include <cmath>

#include "engine/math/Random.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/props/ObjSphere.h"
#include "game/object/props/ObjUpright.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/StageManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kPiFrog = 3.14159265f;
constexpr int kCrashSound = 0xFF4802;
constexpr int kCollisionType = 0x500;
constexpr int kCollisionMode = 10;
constexpr float kProbeHeight = 50.0f;

using props::FrogRow;
using props::kFrogRows;

u32 low16() { return ov::_sRandom::getRandMT_U32() & 0xFFFFu; }
float frogRnd() { return ov::_sRandom::getRandMT_F32(); }

// Row 1 to 8: a draw of 1 to 8, where an 8 stands only when a second draw
// is a multiple of 9, else a third picks 1 to 7.
int drawFrogRow() {
  // One to three draws are used, depending on the values. A first draw of 15 gives 8; a second of
  // 18 keeps it, since 18 is a multiple of 9, while a second of 20 rejects it, and a third of 20
  // then gives 20 % 7 + 1 = 7.
  int k = static_cast<int>(low16() % 8) + 1;
  if (k == 8 && low16() % 9 != 0) k = static_cast<int>(low16() % 7) + 1;
  return k;
}

// Where a throw starts: the game camera's world matrix, or the current
// area's placement on the course.
struct Launch {
  bool fromCamera;
  const _sMatrix34* matrix;  // null when what it reads is missing
};
Launch drawLaunch() {
  // An odd draw picks the camera, an even one the stage. The branch is fixed before availability
  // is known, so a missing camera does not fall back to the stage; the matrix just stays null.
  Launch launch{(low16() & 1u) != 0, nullptr};
  if (launch.fromCamera) {
    if (const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME)) launch.matrix = &camera->m_mtxViewInv;
  } else if (g_pStageManager != nullptr) {
    launch.matrix = &g_pStageManager->getNowOffsetMatrix();
  }
  return launch;
}

// The launch matrix with its translation moved by its rotation times the
// drawn offset (x drawn before z): near the camera, or far down the area.
_sMatrix34 launchPose(const Launch& launch, float offsetY) {
  _sVector3d offset;
  if (launch.fromCamera) {
    // With draws from 0 to 1, x spans -10 to 10 and z 10 to 50. The throws go towards negative z,
    // so a prop starts on the far side of the camera's origin and flies past it.
    offset.x = 20 * frogRnd() - 10;
    offset.y = 0;
    offset.z = 40 * frogRnd() + 10;
  } else {
    // Here x spans -5 to 55 and z -410 to -390, in the area's own axes.
    offset.x = 60 * frogRnd() - 5;
    offset.y = offsetY;
    offset.z = 20 * frogRnd() - 410;
  }
  // Reads the matrix unchecked, so launchReady must have passed first. The copy keeps the camera's
  // or the stage's own matrix unchanged.
  _sMatrix34 pose = *launch.matrix;
  objbone::setPosition(&pose, objbone::transform(pose, offset));
  return pose;
}

_sVector3d drawSpin() {
  const float x = 2 * frogRnd() - 1;
  const float y = 2 * frogRnd() - 1;
  const float z = 2 * frogRnd() - 1;
  return {x, y, z};
}

// The thrown sphere's flight and body: velocity R (0, 15, forward), spin,
// restitution, the collision settings, the owner and its 30 to 33 s.
void throwSphere(TObjSphere& s, const _sMatrix34& pose, float forward, int ownerId) {
  VrbObjModulePhysicsCore& core = s.m_Core;
  core.m_matWorld = pose;
  // The direction is given in the launch's axes and rotated into the world, so the same numbers
  // work for either launch; the translation plays no part.
  core.m_vVelocity = objbone::rotate(pose, {0, 15, forward});
  core.m_vAngVelocity = drawSpin();
  core.setCollisionType(kCollisionType);
  // Restitution falls between 0.7 and 0.9. It is drawn after the spin and before the lifetime, and
  // moving this line would change which draw each of them gets.
  s.setParamAll(1.0f, 0.005f, 0.01f, 0.2f * frogRnd() + 0.7f);
  core.setCollisionMode(kCollisionMode);
  core.m_bSlopeSlip = true;
  core.m_fCollisionStartLength = kProbeHeight;
  core.m_iAttachOwnerID = ownerId;
  s.m_fAliveTime = 3 * frogRnd() + 30;
  TVrbObjModulePhysicsCoreTerminal::add(&core, s.m_iID);
}

bool launchReady(const Launch& launch, const char* who) {
  if (launch.matrix != nullptr) return true;
  g_dbgConsole.errPrintf("%s: no %s to throw from\n", who, launch.fromCamera ? "game camera" : "stage manager");
  return false;
}

}  // namespace

void new_ObjOsoSphere_BossFrog(int ownerId) {
  TObjSphere* made = nullptr;
  // Asked before the first draw, so a refusal leaves the generator untouched. A missing launch
  // matrix is found only after the row and the branch have been drawn.
  if (TObjBase::canCreate("new_ObjOsoSphere_BossFrog")) {
    const FrogRow& row = kFrogRows[drawFrogRow() - 1];
    const Launch launch = drawLaunch();
    if (launchReady(launch, "new_ObjOsoSphere_BossFrog")) {
      made = new TObjSphere(row.model, row.radius, TObjSphere::SHADE_CASTER_RECEIVER);
      made->setLife(row.crash, kCrashSound, row.hp);
      made->m_Core.m_vModelOffset = {0, row.offsetY, 0};
      // A zero upper radius means no tilt mode. In the table only the chair has one, 2 to 6, which
      // replaces the radii the constructor derived from its radius of 4.
      if (row.tiltMax > 0) {
        made->m_iTiltMode = 1;
        made->m_fTiltRadiusMin = row.tiltMin;
        made->m_fTiltRadiusMax = row.tiltMax;
      }
      if (row.deathCount > 0) made->m_Life.setDeathOso(0, row.deathType, row.deathVariant, row.deathCount);
      throwSphere(*made, launchPose(launch, 5.0f), -30.0f, ownerId);
    }
  }
  g_standInLog.add(made, "new_ObjOsoSphere_BossFrog(%d)", ownerId);
}

void new_ObjOsoSphere_BossFrogGun(int ownerId) {
  TObjSphere* made = nullptr;
  if (TObjBase::canCreate("new_ObjOsoSphere_BossFrogGun")) {
    const Launch launch = drawLaunch();
    if (launchReady(launch, "new_ObjOsoSphere_BossFrogGun")) {
      made = new TObjSphere(props::kFrogGunModel, 4.0f, TObjSphere::SHADE_CASTER_RECEIVER);
      throwSphere(*made, launchPose(launch, 0.0f), -15.0f, ownerId);
      // Replaces the tilt radii of 4 and 8 that the constructor set from the radius. Without a
      // setLife call the gun also keeps the constructor's hit points and has no crash effect.
      made->m_iTiltMode = 1;
      made->m_fTiltRadiusMin = 1.0f;
      made->m_fTiltRadiusMax = 6.0f;
    }
  }
  g_standInLog.add(made, "new_ObjOsoSphere_BossFrogGun(%d)", ownerId);
}

void new_ObjOsoUpright_BossFrog(int ownerId) {
  TObjUpright* made = nullptr;
  const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME);
  if (camera == nullptr) {
    g_dbgConsole.errPrintf("new_ObjOsoUpright_BossFrog: no game camera to throw from\n");
  } else if (TObjBase::canCreate("new_ObjOsoUpright_BossFrog")) {
    ov::_sRandom::getRandMT_U32();  // drawn, and not used
    made = new TObjUpright(props::kFrogCrateModel, 1.5f);
    made->m_Core.m_vModelOffset = {0, -1.5f, 0};
    made->setLife(props::kFrogCrateCrash, kCrashSound, 5.0f);
    made->m_Life.setDeathOso(0, 2, 0, 12);
    made->m_fTiltRadiusMax = 3.0f;
    VrbObjModulePhysicsCore& core = made->m_Core;
    _sMatrix34 pose = camera->m_mtxViewInv;
    // x spans -10 to 10 and z 10 to 80, a deeper range than the spheres get from the camera.
    const float x = 20 * frogRnd() - 10;
    const float z = 70 * frogRnd() + 10;
    objbone::setPosition(&pose, objbone::transform(pose, {x, 0, z}));
    core.setCollisionType(kCollisionType);
    core.setCollisionMode(kCollisionMode);
    core.m_bSlopeSlip = true;
    // Taken from the pose while it still has the camera's axes. After the roll below, the upward
    // 15 would point sideways.
    core.m_vVelocity = objbone::rotate(pose, {0, 15, -20});
    core.m_vAngVelocity = drawSpin();
    // On its side: a quarter turn about its own z, after the velocity.
    const float angle = 2 * frogRnd() - 1 > 0 ? 1.5f * kPiFrog : 0.5f * kPiFrog;
    const float c = std::cos(angle), s = std::sin(angle);
    // Mixes the first two columns of the rotation and leaves the third column and the position
    // alone. Both old values are saved first, since the first write would spoil the second. At a
    // quarter turn c is about 0 and s is 1, so the first column becomes the old second and the
    // second the old first negated; at three quarters the signs swap.
    for (int r = 0; r < 3; ++r) {
      const float cx = pose.m[r][0], cy = pose.m[r][1];
      pose.m[r][0] = c * cx + s * cy;
      pose.m[r][1] = -s * cx + c * cy;
    }
    // The body gets its matrix only now, so it starts with both the offset and the roll.
    core.m_matWorld = pose;
    made->setParamAll(0.1f, 0.005f, 0.1f, 0.3f);
    core.m_fFriction = 0.5f;
    core.m_fFriction2 = 0.5f;  // read by no step the crate runs
    core.m_fBuoyancy = 200.0f;
    made->m_fAliveTime = 30.0f;
    core.m_iAttachOwnerID = ownerId;
    TVrbObjModulePhysicsCoreTerminal::add(&core, made->m_iID);
  }
  g_standInLog.add(made, "new_ObjOsoUpright_BossFrog(%d)", ownerId);
}

void new_ObjOsoSphere_BossFrog(void*) { new_ObjOsoSphere_BossFrog(-1); }
void new_ObjOsoSphere_BossFrogGun(void*) { new_ObjOsoSphere_BossFrogGun(-1); }
void new_ObjOsoUpright_BossFrog(void*) { new_ObjOsoUpright_BossFrog(-1); }
