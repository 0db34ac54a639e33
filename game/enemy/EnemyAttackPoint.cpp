/*
 * Keeps a fixed set of positions placed around the vehicle and a reservation flag for each.
 * initialize must run before calc, since it sets the ground mask and the starting direction. Each
 * calc updates the base direction from the vehicle's movement, picks the formation's axes and
 * distance, applies a running slide, then places position 0 and builds the others from it.
 * Reservations do not affect the placing; they only decide whether the camera gets a target.
 */
#include "game/enemy/EnemyAttackPoint.h"

#include <cmath>
#include <numbers>

#include "game/collision/CollisionData.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"

using ov::_sSerial::_sVector3d;

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kLag = 300.0f;       // the base direction looks from this far behind
constexpr float kRayHeight = 100.0f;  // the ground ray starts this far above a position
constexpr float kCameraWeight = 20.0f;
constexpr int kCameraKind = 2;
constexpr int kDebugLayer = 8;

// Row r and k for index i of 1..19: from i + 1, subtract 3, 4, 5, ... while
// the remainder stays above 0; the row is the number of subtractions less
// one, k the last remainder plus the next number.
struct RowK {
  int row, k;
};
// Index 4 starts with rest 5, which goes to 2 and then -2; two subtractions leave next at 5, so
// the row is 1 and k is 3. Indices 1 and 2 fall in row 0, 3 to 6 in row 1, 7 to 11 in row 2.
constexpr RowK rowK(int i) {
  int rest = i + 1, next = 3, count = 0;
  do {
    rest -= next++;
    ++count;
  } while (rest > 0);
  return {count - 1, rest + next};
}

}  // namespace

int CAttackPointModule::rowOf(int i) { return i <= 0 ? 0 : rowK(i).row; }

// Odd k goes to the negative side, even k to the positive, and odd rows shift by half a spacing:
// index 4 (row 1, k 3) gives -1 - 0.5 = -1.5. Index 0 needs its own case because rowK(0) has k 2,
// which would move it to 1.
float CAttackPointModule::lateralOf(int i) {
  if (i <= 0) return 0;
  const RowK r = rowK(i);
  const int half = r.k / 2;
  return static_cast<float>(r.k % 2 != 0 ? -half : half) - (r.row % 2 != 0 ? 0.5f : 0.0f);
}

void CAttackPointModule::initialize() {
  m_iType = kGroundMask;
  m_bSpeedValid = false;
  m_vBaseDirection = {0, 0, 1};
  m_vVehiclePos = m_vVehiclePosPrev = _sVector3d::zero;
  if (g_pVehicle != nullptr) {
    m_vVehiclePos = m_vVehiclePosPrev = g_pVehicle->m_vPos;
    // The heading is a binary angle where 32768 is half a turn, so 16384 gives the direction (1,
    // 0, 0).
    const float a = static_cast<float>(g_pVehicle->m_angle.y) * std::numbers::pi_v<float> / 32768.0f;
    m_vBaseDirection = {std::sin(a), 0, std::cos(a)};
  }
  m_fDistance1 = m_fDistance2 = 180.0f;
  m_fDistance3 = 130.0f;
  m_fLateral = m_fRow = 50.0f;
  resetOffset();
  for (int i = 0; i < kNum; ++i) {
    m_pos[i] = {};
    m_vSpeed[i] = _sVector3d::zero;
    m_bReserved[i] = false;
    m_bEnable[i] = true;
  }
  m_iFormation = 1;
  m_bDebugDraw = false;
  m_bForceCamera = true;
}

void CAttackPointModule::calc() {
  if (g_pVehicle == nullptr) return;
  m_vVehiclePosPrev = m_vVehiclePos;
  m_vVehiclePos = g_pVehicle->m_vPos;

  // With no movement this is -300 times the old direction, so the direction stays. A 10 unit
  // sidestep turns it by only about 2 degrees.
  _sVector3d v = (m_vVehiclePosPrev - kLag * m_vBaseDirection) - m_vVehiclePos;
  if (std::sqrt(v.x * v.x + v.z * v.z) > kEpsilon) {
    const float squared = dot(v, v);
    v = squared > kEpsilon ? v / std::sqrt(squared) : _sVector3d{0, 0, 1};
  }
  m_vBaseDirection = -1.0f * v;
  const _sVector3d& h = m_vBaseDirection;

  struct Layout {
    _sVector3d u, s;
    float f;
  };
  const Layout formations[kFormations] = {
      {h, {-h.z, 0, h.x}, m_fDistance1},
      {-1.0f * h, {h.z, 0, -h.x}, m_fDistance1},
      {{h.z, 0, -h.x}, h, m_fDistance2},
      {{-h.z, 0, h.x}, -1.0f * h, m_fDistance3},
      {{0, 0, 1}, {1, 0, 0}, m_fDistance1},
      {{0, 0, -1}, {-1, 0, 0}, m_fDistance1},
      {{1, 0, 0}, {0, 0, -1}, m_fDistance2},
      {{-1, 0, 0}, {0, 0, 1}, m_fDistance3},
  };
  Layout layout = m_iFormation >= 0 && m_iFormation < kFormations ? formations[m_iFormation]
                                                                  : Layout{_sVector3d::zero, _sVector3d::zero, 0};

  if (m_bSlide) {
    ++m_iSlideCount;
    // The offset is added before it grows, so a slide's first frame adds nothing. With step z 2
    // and 3 frames, four calcs add 0, 2, 4 and 6 before the reset.
    layout.f += m_vSlideOffset.z;
    m_vSlideOffset += m_vSlideStep;
    if (m_iSlideCount > m_iSlideFrames) resetOffset();
  }

  // Index 0 must come first: the others start from its position after the ground drop, height
  // included. Where the ray finds nothing, the computed point stands.
  for (int i = 0; i < kNum; ++i) {
    SPos& p = m_pos[i];
    p.vPrev = p.vPos;
    _sVector3d target = i == 0 ? m_vVehiclePos + layout.f * layout.u
                               : m_pos[0].vPos + (m_fLateral * lateralOf(i)) * layout.s +
                                     (m_fRow * static_cast<float>(rowOf(i))) * layout.u;
    if (getCollisionV({target.x, target.y + kRayHeight, target.z}) != 0) target = nlGetColliPos();
    p.vPos = target;
    // Skipped on the first calc after initialize, when vPrev is still the origin and the
    // difference would be a huge jump.
    if (m_bSpeedValid) m_vSpeed[i] = p.vPos - p.vPrev;
  }
  m_bSpeedValid = true;

  if (m_bForceCamera && !isAttackPosFreeAll() && !m_bSlide) {
    vrbSetAutoCamTarget(m_pos[0].vPos, kCameraWeight, 0, kCameraKind);
  }
}

void CAttackPointModule::draw() const {
  if (!m_bDebugDraw) return;
  for (const SPos& p : m_pos) putAxis(p.vPos, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, kDebugLayer);
}

// The pointer leads into the live array, so its contents change with the next calc. The shared
// zero vector is cleared on every refusal because a caller may have written to it.
_sVector3d* CAttackPointModule::getAttackPos(int i) {
  if (isIdValid(i)) return &m_pos[i].vPos;
  g_dbgConsole.errPrintf("getAttackPos: no attack position %d\n", i);
  m_vZero = _sVector3d::zero;
  return &m_vZero;
}

_sVector3d* CAttackPointModule::getAttackPosSpd(int i) {
  if (isIdValid(i)) return &m_vSpeed[i];
  m_vZero = _sVector3d::zero;
  return &m_vZero;
}

int CAttackPointModule::checkReserveAttackPos() const {
  for (int i = 0; i < kNum; ++i) {
    if (!m_bReserved[i]) return i;
  }
  return -1;
}

bool CAttackPointModule::isAttackPosFreeAll() const {
  for (bool reserved : m_bReserved) {
    if (reserved) return false;
  }
  return true;
}

// When nothing is free, the -1 passes through setAttackPos, which ignores it. The enemy is not
// recorded, so a release needs only the index.
int CAttackPointModule::reserveAttackPos(VRBEnemyBase*) {
  const int i = checkReserveAttackPos();
  setAttackPos(i, true);
  return i;
}

void CAttackPointModule::setFormation(int type, float value) {
  if (type < 0 || type >= kFormations) {
    g_dbgConsole.errPrintf("setAttackPositionFormation: no formation %d\n", type);
    return;
  }
  // Stored before the value is checked, so a negative value switches formation and keeps the
  // distances.
  m_iFormation = type;
  if (value < 0.0f) return;
  if (type == 0 || type == 1) m_fDistance1 = value;
  if (type == 2) m_fDistance2 = value;
  if (type == 3) m_fDistance3 = value;
}

void CAttackPointModule::setParam(float d1, float lateral, float row, float d2, float d3) {
  m_fDistance1 = d1;
  m_fLateral = lateral;
  m_fRow = row;
  m_fDistance2 = d2;
  m_fDistance3 = d3;
}

void CAttackPointModule::startOffset(const _sVector3d& step, int frames) {
  m_bSlide = true;
  m_vSlideStep = step;
  m_iSlideFrames = frames;
}

void CAttackPointModule::resetOffset() {
  m_bSlide = false;
  m_vSlideStep = m_vSlideOffset = _sVector3d::zero;
  m_iSlideCount = m_iSlideFrames = 0;
}
