// The vehicle's drawing by kind.
#include <cmath>

#include "anim/SceneObject.h"
#include "engine/runtime/scene/Node.h"
#include "game/layout/ActionSequence.h"
#include "game/layout/FNScene.h"
#include "game/player/Vehicle.h"
#include "platform/arcade/game/System.h"

using ov::_sSerial::_sMatrix34;

namespace {

// Draws the vehicle in its current kind: put() picks one put_* routine, which places the model at
// the vehicle's matrix and hands it to the scene. The jeep, boat and helicopter share m_tree and
// keep one order: base matrix, node turns if there are any, update(), addScene(). Kinds without a
// case, such as the tube, draw nothing here.
constexpr f32 kAngleToRad = 9.58738e-5f;
constexpr f32 kMotorTiltWide = 0.34906584f;  // 20 degrees, screen mode 0
constexpr f32 kMotorTiltOther = 0.47123888f;  // 27 degrees

// A node's local matrix turned to `turn`, keeping its translation (or not).
void turnNode(ov::_sSceneNode* node, _sMatrix34 turn, bool keepTranslation) {
  if (node == nullptr) return;
  for (int r = 0; r < 3; ++r) turn.m[r][3] = keepTranslation ? node->mtxL.m[r][3] : 0.0f;
  node->setLocalMatrix(&turn);
}
_sMatrix34 rotX(f32 a) {
  const f32 c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
}
_sMatrix34 rotY(f32 a) {
  const f32 c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}

}  // namespace

void acpVehicle::put() {
  if (g_pFNScene != nullptr && !g_pFNScene->m_bIdle) return;
  switch (m_iKind) {
    case KIND_JEEP:
      put_jeep();
      break;
    case KIND_BOAT:
      put_boat();
      break;
    case KIND_ELEPHANT:
      put_elephant();
      break;
    case KIND_HELI:
      put_heli();
      break;
    case KIND_WALK:
      put_walk();
      break;
    case KIND_CLIMB:
      put_climb();
      break;
    default:
      break;
  }
}

void acpVehicle::put_jeep() {
  if (!m_bTree) return;
  m_tree.mtxBase = m_mtxPlaced;
  m_tree.update();
  m_tree.addScene();
}

void acpVehicle::put_boat() {
  if (!m_bTree) return;
  m_tree.mtxBase = m_mtxPlaced;
  turnNode(m_pNodeEngine2, rotY(m_fMotorAngle), true);
  const f32 tilt = g_iScreenMode == 0 ? kMotorTiltWide : kMotorTiltOther;
  // m_angle.x counts 65536 to a full turn. The hull's pitch goes in negated, so the node turns
  // against the hull's rocking, with the fixed tilt on top: a pitch of 1820, about 10 degrees,
  // gives about -30 degrees in screen mode 0.
  turnNode(m_pNodeEngine1, rotX(-(static_cast<f32>(m_angle.x) * kAngleToRad) - tilt), true);
  m_tree.update();
  m_tree.addScene();
}

void acpVehicle::put_elephant() {
  if (m_pElephant == nullptr) return;
  if (m_pElephant->_treeNumber > 0) m_pElephant->_pTreeArray[0]->mtxBase = m_mtxPlaced;
  // No update() here: calc_elephant() advances this object, and holds it still while debug pauses
  // updates.
  m_pElephant->addScene();
}

void acpVehicle::put_heli() {
  if (!m_bTree || (g_pActionSequence != nullptr && !g_pActionSequence->m_bReady)) return;
  // Last frame's placement, as the camera saw it.
  m_tree.mtxBase = m_mtxPlacedPrev;
  // The phase is in turns: 0.66, the amount calc_heli() adds per call, becomes about 4.15 radians.
  turnNode(m_pNodePropeller, rotY(6.2831855f * m_fPhase), false);
  m_tree.update();
  m_tree.addScene();
}
