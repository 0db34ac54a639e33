// The sphere props' debug spawners; nothing in the game calls them.
#include <cstddef>

#include "engine/math/Random.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjDecoration.h"
#include "game/object/props/ObjSphere.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr const char* kThrownModels[] = {"ny_manbag.efo", "ny_pbucket.efo", "ny_water.efo"};
// Derived from the array, so a model added there joins the draw with no other change.
constexpr std::size_t kThrownModelNum = sizeof kThrownModels / sizeof kThrownModels[0];
constexpr float kThrownRadius = 5.0f;
constexpr const char* kRockModel = "ny_slingshot.efo";
// Where the two rocks hang on the stage body.
constexpr _sVector3d kRockPlaces[] = {{-10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}};

float rndSpawner() { return ov::_sRandom::getRandMT_F32(); }

// The thrown sphere's settings: light (collision mode 4, slope slide, 60 s)
// or heavy (mass 1, collision mode 7, no slope slide, 20 s).
struct ThrowRow {
  // Names the spawner in the console line and in the canCreate call.
  const char* who;
  float mass;
  int collisionMode;
  bool slopeSlip;
  float life;
};
constexpr ThrowRow kThrowLight = {"new_ObjSphere", 0.1f, 4, true, 60.0f};
constexpr ThrowRow kThrowHeavy = {"new_ObjSphereV", 1.0f, 7, false, 20.0f};

// Both checks come before the first draw and the construction, so a failed throw uses no random
// numbers and leaves no object behind.
void throwFromCamera(const ThrowRow& row) {
  const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME);
  if (camera == nullptr) {
    g_dbgConsole.errPrintf("%s: no game camera to throw from\n", row.who);
    return;
  }
  if (!TObjBase::canCreate(row.who)) return;
  // The low 16 bits modulo 3 give the index: a draw of 40000 leaves 1, the second model.
  const u32 k = (ov::_sRandom::getRandMT_U32() & 0xFFFFu) % kThrownModelNum;
  auto* s = new TObjSphere(kThrownModels[k], kThrownRadius, TObjSphere::SHADE_CASTER_RECEIVER);
  VrbObjModulePhysicsCore& core = s->m_Core;
  core.m_matWorld = camera->m_mtxViewInv;
  // Needs the matrix set on the line before: the throw, up 30 and along negative z by 20, is
  // turned by the camera's rotation.
  core.m_vVelocity = objbone::rotate(core.m_matWorld, {0, 30, -20});
  // Each spin component spans -10 to 10, ten times the range of the boss's throws.
  const float x = 20 * rndSpawner() - 10;
  const float y = 20 * rndSpawner() - 10;
  const float z = 20 * rndSpawner() - 10;
  core.m_vAngVelocity = {x, y, z};
  // Restitution spans 0.5 to 0.9, drawn after the three spin values.
  s->setParamAll(row.mass, 0.005f, 0.01f, 0.4f * rndSpawner() + 0.5f);
  core.setCollisionMode(row.collisionMode);
  core.m_bSlopeSlip = row.slopeSlip;
  s->m_fAliveTime = row.life;
  TVrbObjModulePhysicsCoreTerminal::add(&core, s->m_iID);
}

}  // namespace

void new_ObjSphere(void*) { throwFromCamera(kThrowLight); }
void new_ObjSphereV(void*) { throwFromCamera(kThrowHeavy); }

void new_ObjSphereROCK(void*) {
  TObjStage* stage = TObjStage::s_pTObjStage;
  if (stage == nullptr) {
    g_dbgConsole.errPrintf("new_ObjSphereROCK: no stage body\n");
    return;
  }
  for (const _sVector3d& place : kRockPlaces) {
    // Asked again for each rock, so a refusal at the second leaves the first one hanging.
    if (!TObjBase::canCreate("new_ObjSphereROCK")) return;
    auto* rock = new TObjSphere(kRockModel, kThrownRadius, TObjSphere::SHADE_CASTER_RECEIVER);
    rock->m_Core.m_matAttachOffset = objbone::translation(place);
    // The rock is given the address of the stage body's matrix, with the stage's task id as its
    // owner. The offset set above is its place relative to that matrix, 10 to either side along x.
    rock->m_Core.setAttach(&stage->m_core.m_matWorld, stage->m_iID);
    TVrbObjModulePhysicsCoreTerminal::add(&rock->m_Core, rock->m_iID);
  }
}
