/*
 * Swings a pendant by stepping a physics body on its owner's matrix, then a sprung link hung from
 * that body, and finally aiming the body at the link. Within calc the attach matrix feeds the
 * body, the body's matrix feeds the link, the link's position turns the body, and the result
 * places the model tree. The factory tunes the object after init, because init resets the body to
 * its defaults.
 */
#include "game/object/ObjOrnament.h"

#include <cmath>

#include "engine/math/Math2.h"
#include "game/object/ObjBoneTurn.h"
#include "game/shell/BankManager.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

void TObjOrnament::init(const char* model) {
  m_body.init();
  m_body.m_bSlopeSlip = false;
  m_link.init();
  m_link.setAttachTM(&m_body.m_matWorld, nullptr, m_iID);
  ov::_sSerial::_sSceneDatabase* database =
      g_pBankManager != nullptr && model != nullptr ? g_pBankManager->getSceneDatabase(model, 0) : nullptr;
  if (database != nullptr) {
    m_tree.initialize(getSceneManager(), database);
  } else {
    m_tree.destroy();
  }
  m_body.m_fCollisionR = 1.0f;
  m_body.m_fSqueezeR = 1.0f;
}

int TObjOrnament::setAttach(Mat34* m, int ownerId, ATTACHMODE mode) {
  m_body.setAttach(m, ownerId);
  m_eAttachMode = mode;
  return m_iID;
}

void TObjOrnament::setParamAll(float mass, float damping, float angularDamping, float restitution) {
  m_body.m_fMass = mass;
  m_body.m_fDamping = damping;
  m_body.m_fAngularDamping = angularDamping;
  m_body.m_fRestitution = restitution;
}

void TObjOrnament::calc() {
  if (alivetimer()) {
    m_bAttachLost = m_body.m_bAttachLost;  // the previous step's: an end one frame later
    m_body.calc();
    m_link.calc();
    // The body axis to aim is the direction of the link's offset: the earring's (0, -2, 0) gives
    // (0, -1, 0), so the body's -Y points at the link. Rate 1 closes the whole angle, and roll
    // rate 0 leaves the roll step without effect.
    const _sVector3d axis = getVecNormalize(objbone::positionOf(m_link.m_matAttachOffset));
    m_body.setLookAt(objbone::positionOf(m_link.m_matWorld), axis, _sVector3d::unitPZ, 1.0f, 0.0f);
  }
  m_tree.mtxBase = m_body.m_matWorld;
  m_tree.update();
}

void TObjOrnament::draw() {
  if (s_bDrawAll) m_tree.addScene();
}

namespace {

// The earring's pivot in the ear bone's frame:
// Rz(-90) Ry(90) Rx(30) T(-0.718, 0.426, -0.254) Ry(13).
_sMatrix34 earringOffset() {
  const auto turn = [](int axis, float degrees) {
    const float a = degrees * ov::_sMath::PI / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    _sMatrix34 r = _sMatrix34::unit;
    const int p = (axis + 1) % 3, q = (axis + 2) % 3;  // axis p turns toward axis q
    r.m[p][p] = c;
    r.m[p][q] = -s;
    r.m[q][p] = s;
    r.m[q][q] = c;
    return r;
  };
  // The product acts on a point from right to left, so the 13 degree turn comes first and the
  // shift is measured along axes turned by the three factors before it.
  return turn(2, -90.0f) * turn(1, 90.0f) * turn(0, 30.0f) * objbone::translation({-0.718f, 0.426f, -0.254f}) *
         turn(1, 13.0f);
}

}  // namespace

int new_ObjOrnament_RikEarrings(_sMatrix34* m, int ownerId) {
  if (!TObjBase::canCreate("new_ObjOrnament_RikEarrings")) return 0;
  auto* ornament = new TObjOrnament("si_rikpiace.efo");
  ornament->setAttach(m, ownerId, TObjBase::ATTACHMODE_END);
  ornament->m_body.m_matAttachOffset = earringOffset();
  ornament->m_body.setCollisionMode(1);
  ornament->m_link.m_matAttachOffset = objbone::translation({0.0f, -2.0f, 0.0f});
  ornament->m_link.setPramAllTM(0.5f, 0.0f, 0.0f, 1.2f, 0.8f, 0.5f, 0.8f, 2.0f);
  ornament->m_link.m_vGravity.y = -16.0f;
  g_standInLog.add(ornament, "new_ObjOrnament_RikEarrings(%d)", ownerId);
  return ornament->m_iID;
}

void new_ObjOrnament(void*) {}
