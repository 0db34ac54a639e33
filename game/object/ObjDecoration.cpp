#include "game/object/ObjDecoration.h"

#include <cstring>

#include "game/shell/util/StandInLog.h"

bool TObjSpore::s_bAllDeath = false;
TObjStage* TObjStage::s_pTObjStage = nullptr;

TObjSphere::TObjSphere(const char* model, float radius, _eModelShadeType shade) : m_eShadeType(shade) {
  m_Core.m_fFriction = 0.0f;
  g_standInLog.add(this, "TObjSphere(%s, %g, %d)", model != nullptr ? model : "null", radius, shade);
}

TObjSphere::TObjSphere(const char* model, int modelIndex, float radius, _eModelShadeType shade)
    : m_eShadeType(shade), m_iModelIndex(modelIndex) {
  m_Core.m_fFriction = 0.0f;
  m_Core.m_fCollisionR = radius;
  g_standInLog.add(this, "TObjSphere(%s, %d, %g, %d)", model != nullptr ? model : "null", modelIndex, radius, shade);
}

TObjSphere::~TObjSphere() = default;

void TObjSphere::setLife(const char* effect, int sound, int hitPoints) {
  m_iHitPoints = hitPoints;
  g_standInLog.add(this, "TObjSphere::setLife(%s, %d, %d)", effect != nullptr ? effect : "null", sound, hitPoints);
}

void TObjSphere::setSpin(const ov::_sSerial::_sVector3d& w) {
  m_Core.m_vAngVelocity = w;
  g_standInLog.add(this, "TObjSphere::setSpin(%g, %g, %g)", w.x, w.y, w.z);
}

void TObjSphere::setModelOffset(const ov::_sSerial::_sVector3d& o) {
  m_Core.m_vModelOffset = o;
  g_standInLog.add(this, "TObjSphere::setModelOffset(%g, %g, %g)", o.x, o.y, o.z);
}

void TObjSphere::setLifeModuleOn(bool on) {
  m_bLifeModuleOn = on;
  g_standInLog.add(this, "TObjSphere::setLifeModuleOn(%d)", on ? 1 : 0);
}

void TObjSphere::setBody(int collisionMode, int collisionType, bool grid, bool slopeSlip, float startLength) {
  m_Core.setCollisionMode(collisionMode);
  m_Core.setCollisionType(collisionType);
  m_Core.m_check.m_bGrid = grid;
  m_Core.m_bSlopeSlip = slopeSlip;
  m_Core.m_fCollisionStartLength = startLength;
  g_standInLog.add(this, "TObjSphere::setBody(%d, 0x%x, %d, %d, %g)", collisionMode, collisionType, grid ? 1 : 0,
                   slopeSlip ? 1 : 0, startLength);
}

void TObjSphere::setAliveTime(float seconds) {
  m_fAliveTime = seconds;
  g_standInLog.add(this, "TObjSphere::setAliveTime(%g)", seconds);
}

void TObjSphere::calc() {
  if (!alivetimer()) return;
  stepObjectBody(*this, m_Core);
}

void TObjSphere::setParamAll(float mass, float damping, float angularDamping, float restitution) {
  m_Core.m_fMass = mass;
  m_Core.m_fDamping = damping;
  m_Core.m_fAngularDamping = angularDamping;
  m_Core.m_fRestitution = restitution;
}

TObjUpright::TObjUpright(const char* model, float radius) {
  m_Core.m_fCollisionR = radius;
  g_standInLog.add(this, "TObjUpright(%s, %g)", model != nullptr ? model : "null", radius);
}

TObjUpright::~TObjUpright() = default;

void TObjUpright::calc() {
  if (!alivetimer()) return;
  stepObjectBody(*this, m_Core);
}

TObjAnimalChicken::TObjAnimalChicken() {
  g_standInLog.add(this, "TObjAnimalChicken()");
}

TObjAnimalChicken::~TObjAnimalChicken() = default;

void TObjAnimalChicken::calc() {
  if (!alivetimer()) return;
  stepObjectBody(*this, m_core);
}

TObjSpore::TObjSpore() = default;

TObjSpore::~TObjSpore() {
  // The last spore gone (the kind's count drops after this body), a later
  // cloud may start.
  if (s_iCount == 1) s_bAllDeath = false;
}

void TObjSpore::calc() {
  if (s_bAllDeath) setTerminate(true);
  alivetimer();
}

TObjSpore* new_ObjSporeCamera() {
  TObjSpore* made = TObjBase::canCreate("new_ObjSporeCamera") ? new TObjSpore : nullptr;
  g_standInLog.add(made, "new_ObjSporeCamera()");
  return made;
}

TObjInsectButterfly::TObjInsectButterfly() = default;

TObjInsectButterfly::~TObjInsectButterfly() = default;

void TObjInsectButterfly::calc() { alivetimer(); }

int new_ObjInsectButterfly(int count, float life, float distance) {
  const int alive = TObjInsectButterfly::s_iCount;
  TObjInsectButterfly* made = nullptr;
  if (alive < count && TObjBase::canCreate("new_ObjInsectButterfly")) {
    made = new TObjInsectButterfly;
    made->m_fAliveTime = life;
  }
  g_standInLog.add(made, "new_ObjInsectButterfly(%d, %g, %g)", count, life, distance);
  return alive;
}

TObjStage::TObjStage() { s_pTObjStage = this; }

TObjStage::~TObjStage() {
  if (s_pTObjStage == this) s_pTObjStage = nullptr;
}

void TObjStage::calc() {
  if (!alivetimer()) return;
  stepObjectBody(*this, m_core);
}

void TObjStage::s_addForceWorld(ov::_sSerial::_sVector3d pos, ov::_sSerial::_sVector3d force) {
  g_standInLog.add(s_pTObjStage, "TObjStage::s_addForceWorld(%g, %g, %g, %g, %g, %g)", pos.x, pos.y, pos.z, force.x,
                   force.y, force.z);
}

void new_ObjStage() {
  TObjStage* made = nullptr;
  if (TObjStage::s_pTObjStage != nullptr) {
    TObjStage::s_pTObjStage->setTerminate(true);
  } else if (TObjBase::canCreate("new_ObjStage")) {
    made = new TObjStage;
  }
  g_standInLog.add(made, "new_ObjStage()");
}

void del_ObjStage() {
  if (TObjStage::s_pTObjStage != nullptr) TObjStage::s_pTObjStage->setTerminate(true);
  g_standInLog.add(nullptr, "del_ObjStage()");
}
