/*
 * Plays a model animation at a fixed place and spawns such objects around the ride vehicle. The
 * static tables describe the single sequence that init hands to the scene object; the constructors
 * run init before the spawner writes life, place and distance limit. calc advances the sequence
 * and then measures the distance to the vehicle, but does not move the place, so a vehicle that
 * drives on leaves the object behind.
 */
#include "game/object/ObjInsectButterfly.h"

#include <cmath>
#include <cstdio>

#include "engine/math/Random.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/player/Vehicle.h"
#include "game/shell/util/StandInLog.h"

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using SceneObject = VrbObjModuleSceneObject;

const SceneObject::SAnimationTable kButterflyAnimations[] = {{"butterfly/butterfly.ixo", 0}};
const SceneObject::SSequenceStep kButterflySteps[] = {{0, 1.0f, -1, nullptr, true}};
const SceneObject::SSequence Sequence_BUTTERFLY = {0, 0, 1, kButterflySteps};
const SceneObject::SSequence* const tblSequence_LABEL[] = {&Sequence_BUTTERFLY};
const char* const Sequence_NameTbl_LABEL[] = {"BUTTERFLY", "END"};
const char* const Action_NameTbl_LABEL[] = {"NOTHING", "END"};

}  // namespace

TObjInsectButterfly::TObjInsectButterfly() { init(); }

TObjInsectButterfly::TObjInsectButterfly(float, float, float) { init(); }

TObjInsectButterfly::~TObjInsectButterfly() = default;

void TObjInsectButterfly::init() {
  m_sceneObject.initSceneObject(kModel, 1, kButterflyAnimations);
  m_sceneObject.initSequence(1, tblSequence_LABEL);
  m_sceneObject.setActNameTbl(Action_NameTbl_LABEL);
  m_sceneObject.setSeqNameTbl(Sequence_NameTbl_LABEL);
  m_sceneObject.requestSequence(0, -1);
  m_matPlace = _sMatrix34::unit;
  m_bFollowVehicle = false;
  m_fDistanceLimit = -1.0f;
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

void TObjInsectButterfly::ModuleProcess() {
  m_sceneObject.setWorldMatrix(&m_matPlace);
  m_sceneObject.processAll();
}

void TObjInsectButterfly::calc() {
  if (!alivetimer()) return;
  ModuleProcess();
  // The vehicle is looked up afresh: a vehicle gone is never read.
  if (m_bFollowVehicle && m_fDistanceLimit > 0.0f && g_pVehicle != nullptr) {
    if (getVecLength(objbone::positionOf(m_matPlace) - g_pVehicle->m_vPos) > m_fDistanceLimit) {
      // Ends through the life timer: alivetimer sees the spent life in a later calc, so the object
      // is not destroyed in the middle of this one.
      m_fAliveTime = 0.0f;
    }
  }
}

void TObjInsectButterfly::draw() {
  if (s_bDrawAll) m_sceneObject.draw();
}

int new_ObjInsectButterfly(int count, float life, float distance) {
  // Read before anything is made, so the return value leaves out the new butterfly. With count 3
  // and three alive, none is made and 3 is returned.
  const int alive = TObjInsectButterfly::s_iCount;
  TObjInsectButterfly* made = nullptr;
  if (alive < count && g_pVehicle != nullptr && TObjBase::canCreate("new_ObjInsectButterfly")) {
    made = new TObjInsectButterfly;
    // A random value of 0.25 with a life of 10 gives 7.5 s.
    made->m_fAliveTime = (_sRandom::getRandMT_F32() + 0.5f) * life;
    _sMatrix34 place;
    place.setMul(objbone::translation(g_pVehicle->m_vPos), g_pVehicle->m_mtxWorld);
    const bool right = (_sRandom::getRandMT_U32() & 0xffff) % 2 == 1;
    // A random value of 0.25 gives x = 60 on one side or -80 on the other; the strip between -50
    // and 50 stays free.
    const float x = right ? 50.0f + 40.0f * _sRandom::getRandMT_F32() : -90.0f + 40.0f * _sRandom::getRandMT_F32();
    const float y = 5.0f + 15.0f * _sRandom::getRandMT_F32();
    const float z = 100.0f + 100.0f * _sRandom::getRandMT_F32();
    // x, y and z are in the vehicle's frame; transform takes them to the world, while place keeps
    // the vehicle's turn.
    objbone::setPosition(&place, objbone::transform(place, {x, y, z}));
    const float yaw = 6.2831855f * _sRandom::getRandMT_F32();
    _sMatrix34 turn = _sMatrix34::unit;
    const float c = std::cos(yaw), s = std::sin(yaw);
    turn.m[0][0] = c;
    turn.m[0][2] = s;
    turn.m[2][0] = -s;
    turn.m[2][2] = c;
    // The yaw matrix has no translation and stands on the right, so it turns the butterfly about
    // its own y axis without shifting its position.
    made->m_matPlace.setMul(place, turn);
    made->m_bFollowVehicle = true;
    made->m_fDistanceLimit = distance;
  }
  g_standInLog.add(made, "new_ObjInsectButterfly(%d, %g, %g)", count, life, distance);
  return alive;
}

void new_ObjInsectButterfly(void*) {
  if (!TObjBase::canCreate("new_ObjInsectButterfly")) return;
  auto* made = new TObjInsectButterfly;
  made->m_fAliveTime = 15.0f;
}
