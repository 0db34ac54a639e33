#include "game/object/ObjPhysicsCore.h"

#include <cmath>

#include "engine/task/IdManager.h"
#include "game/object/ObjBase.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

void VrbObjModulePhysicsCore::init() {
  m_fMass = 1.0f;
  m_fDamping = 0.0f;
  m_fAngularDamping = 0.01f;
  m_fRestitution = 0.55f;
  m_fFriction = 0.05f;
  m_fGravity = -98.0f;
  m_matWorld = _sMatrix34::unit;
  m_vVelocity = _sVector3d::zero;
  m_vAngVelocity = _sVector3d::zero;
  m_iAttachOwnerID = -1;
  m_matAttachOffset = _sMatrix34::unit;
  m_bFollowVehicle = false;
  m_bVehiclePrev = false;
  m_pAttachMatrix = nullptr;
  m_iCollisionMode = 0;
  m_vModelOffset = _sVector3d::zero;
  m_bAttachLost = false;
}

void VrbObjModulePhysicsCore::calc() {
  if (!m_bAttachLost && m_iAttachOwnerID != -1 && ov::_sIdManager::get(static_cast<u32>(m_iAttachOwnerID)) == nullptr) {
    setForcedAttachOff();
  }
  if (m_pAttachMatrix != nullptr) m_matWorld.setMul(*m_pAttachMatrix, m_matAttachOffset);
}

void VrbObjModulePhysicsCore::setAttach(_sMatrix34* matrix, int ownerId) {
  m_pAttachMatrix = matrix;
  m_iAttachOwnerID = ownerId;
  m_bAttachLost = false;
}

void VrbObjModulePhysicsCore::setForcedAttachOff() {
  m_pAttachMatrix = nullptr;
  m_bFollowVehicle = false;
  m_bVehiclePrev = false;
  m_iAttachOwnerID = -1;
  m_bAttachLost = true;
}

void TVrbObjModulePhysicsCoreTerminal::add(VrbObjModulePhysicsCore* core, int ownerId) {
  g_standInLog.add(core, "TVrbObjModulePhysicsCoreTerminal::add(%d)", ownerId);
}

void stepObjectBody(TObjBase& object, VrbObjModulePhysicsCore& core) {
  core.calc();
  object.m_bAttachLost = core.m_bAttachLost;
}

_sVector3d getVecNormalize(const _sVector3d& v) {
  const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
  if (!(squared > 1.1920929e-7f)) return _sVector3d::unitPY;
  const float length = std::sqrt(squared);
  return {v.x / length, v.y / length, v.z / length};
}

void setVecNormalize(_sVector3d* v) {
  if (v != nullptr) *v = getVecNormalize(*v);
}

float getVecLength(const _sVector3d& v) {
  const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
  return squared > 1.4210855e-14f ? std::sqrt(squared) : 0.0f;
}
