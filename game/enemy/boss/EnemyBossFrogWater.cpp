// The frog against the water and the boat: its dives, the water level the
// boat's corners give the shaders, the splashes along the boat's sides and
// the rocking that throws the loose props about.
#include <cmath>
#include <vector>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "engine/math/Random.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/enemy/boss/EnemyBossFrogLocal.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjDecoration.h"
#include "game/object/ObjOso.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace frogboss {

constexpr s32 kWaterQueryMask = 0x1000;
constexpr float kFloatEpsilon = 1.1920929e-07f;
constexpr float kWaterQueryHeight = 1000.0f;
constexpr float kDiveQueryHeight = 300.0f;

// The boat's corners in the area's frame.
constexpr _sVector3d kShipCorner[TEnemyBossFrog::kShipCornerNum] = {
    {-49, -20.4f, -453}, {-38, -20.4f, -534}, {118, -20.4f, -524}, {108, -20.4f, -434}};

// The splash points: corner i + (corner j - corner i) * t.
struct WaterEffectPoint {
  // Corner indices and the share of the way from i to j. The first point, {2, 1, 0.2}, lies at x =
  // 118 + (-38 - 118) * 0.2 = 86.8 in the area's frame.
  int i, j;
  float t;
};
constexpr WaterEffectPoint BossFrog_WaterEffectPoint[TEnemyBossFrog::kSplashPointNum] = {
    {2, 1, 0.2f}, {2, 1, 0.8f}, {2, 3, 0.5f}, {1, 0, 0.5f}};

constexpr int kSplashPiece = 17;
constexpr int kSurfacePiece = 14;
constexpr int kDivePiece = 13;
constexpr u32 kSplashCue = 0x1f531c1b;
constexpr u32 kDiveCue = 0x1f531c1c;
constexpr u32 kSurfaceJumpCue = 0x4142301;
constexpr u32 kSurfaceCue = 0x4142308;
constexpr int kSprayPoints = 20;

// The boat's rocking.
constexpr int kMaxSpheres = 30;
constexpr int kMaxUprights = 3;
constexpr float kPropLifeMin = 50.0f;  // no props thrown at this life or below
constexpr int kFurnitureFrame = 12;
constexpr int kPushPeriod = 120;
constexpr int kPushFrames = 60;
constexpr _sVector3d kPushFirst = {0, -0.4f, 0};
constexpr _sVector3d kPushLater = {0, -0.2f, 0};

const _sMatrix34& areaMatrix() {
  return g_pStageManager != nullptr ? g_pStageManager->getNowOffsetMatrix() : _sMatrix34::unit;
}

_sVector3d translation(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// Tests 21 evenly spaced points, both ends included, and keeps each with a chance of about one in
// ten. The result differs from call to call and may be empty.
std::vector<_sVector3d> sprayPoints(const _sVector3d& p0, const _sVector3d& p1) {
  std::vector<_sVector3d> out;
  for (int k = 0; k <= kSprayPoints; ++k) {
    const int draw = static_cast<int>(ov::_sRandom::getRandMT_U32());
    if (draw % 10 == 0) out.push_back(p0 + (p1 - p0) * (static_cast<float>(k) / kSprayPoints));
  }
  return out;
}

void effectAt(int piece, const _sVector3d& p) {
  if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(piece, p);
}

}  // namespace frogboss

void TEnemyBossFrog::initWaterLevel() { s_vecWaterLevel[0] = s_vecWaterLevel[1] = {0, 0, 0, 0}; }

// Clears the wet and rise counters along with the positions, so a new fight does not start from an
// old soaking.
void TEnemyBossFrog::initShipCorners() {
  for (int k = 0; k < kShipCornerNum; ++k) {
    m_ShipCorner[k] = {};
    m_ShipCorner[k].local.m[0][3] = frogboss::kShipCorner[k].x;
    m_ShipCorner[k].local.m[1][3] = frogboss::kShipCorner[k].y;
    m_ShipCorner[k].local.m[2][3] = frogboss::kShipCorner[k].z;
  }
  for (bool& s : m_bSplash) s = false;
}

void TEnemyBossFrog::shiftDiveFunc(bool dive) {
  if (!isAlive()) return;
  const _sMatrix34* jaw = so().getSceneNode("j_jaw") != nullptr ? so().getNodeWorldMatrix("j_jaw") : nullptr;
  _sVector3d p = jaw != nullptr ? frogboss::translation(*jaw) : move().m_vPos;
  // The query starts 300 above the jaw, or above the frog's position when the model has no jaw
  // node, so that it can meet the surface while the frog is submerged.
  p.y += frogboss::kDiveQueryHeight;
  if (vrbGetCollisionV(p, frogboss::kWaterQueryMask) != 0) {
    const _sVector3d hit = *vrbGetColliPosRef();
    if (dive) {
      frogboss::effectAt(frogboss::kDivePiece, hit);
      vrbAudio_request_add_base(frogboss::kDiveCue, 0, false);
    } else {
      frogboss::effectAt(frogboss::kSurfacePiece, hit);
      const bool jumping = so().getCurrentSequence() == frogboss::SEQ_ATTACK_JUMP;
      vrbAudio_request_add_base(jumping ? frogboss::kSurfaceJumpCue : frogboss::kSurfaceCue, 0, false);
    }
  }
  // Stands outside the water test, so a dive makes this call even when no water was hit.
  if (dive) SpecialCtrlSetAir(4, 30);
}

// Finds where the edge from the upper corner a to the lower corner b meets height h. With a at 4,
// b at -6 and h at 0 the drop is 10 and the point lies 0.4 of the way along. An edge that is level
// or runs upward returns a, which also avoids a division by zero.
void TEnemyBossFrog::calcWaterLevel_calcPoint(const _sVector3d& a, const _sVector3d& b, _sVector3d& out, float h) {
  const float drop = a.y - b.y;
  if (!(drop > frogboss::kFloatEpsilon)) {
    out = a;
    return;
  }
  out = a + (b - a) * ((a.y - h) / drop);
}

void TEnemyBossFrog::calcWaterLevel() {
  const _sMatrix34& area = frogboss::areaMatrix();
  // One query above corner 0 gives the level for the whole boat; if it finds no water, the level
  // is taken as 0.
  _sVector3d probe = frogboss::translation(area * m_ShipCorner[0].local);
  probe.y += frogboss::kWaterQueryHeight;
  float h = 0.0f;
  if (vrbGetCollisionV(probe, frogboss::kWaterQueryMask) != 0) {
    h = vrbGetColliPosRef()->y;
  } else {
    g_dbgConsole.errPrintf("cannot get waterlevel\n");
  }

  int underNum = 0;
  int riseSum = 0;
  for (SShipCorner& c : m_ShipCorner) {
    // Read before world is overwritten, since the rise test compares the corner's last height with
    // its new one.
    const float yOld = c.world.y;
    c.world = frogboss::translation(area * c.local);
    c.under = c.world.y < h;
    if (c.under) {
      ++underNum;
      // A corner soaks three times as fast as it dries: 10 calls under water give 30, which takes
      // 30 calls above it to run out.
      c.wet += 3;
      // Grows while a submerged corner holds its height or comes up, and falls to 0 as soon as it
      // sinks further.
      c.rise = yOld <= c.world.y ? c.rise + 5 : 0;
    } else {
      if (c.wet > 0) --c.wet;
      if (c.rise > 0) --c.rise;
    }
    riseSum += c.rise;
  }

  // The water line across the deck: two points on the edges where the
  // water crosses, the corner above water the upper one.
  const auto corner = [&](int k) -> const _sVector3d& { return m_ShipCorner[(k + kShipCornerNum) % kShipCornerNum].world; };
  bool line = false;
  _sVector3d p0 = _sVector3d::zero, p1 = _sVector3d::zero;
  if (underNum == 1 || underNum == 3) {
    const bool lookFor = underNum == 1;  // the lone corner: under (1) or above (3)
    int i = 0;
    while (i < kShipCornerNum && m_ShipCorner[i].under != lookFor) ++i;
    // The line crosses the two edges that meet at the lone corner. The argument order flips
    // between the cases because calcPoint wants the corner above water first.
    if (underNum == 1) {
      calcWaterLevel_calcPoint(corner(i - 1), corner(i), p0, h);
      calcWaterLevel_calcPoint(corner(i + 1), corner(i), p1, h);
    } else {
      calcWaterLevel_calcPoint(corner(i), corner(i - 1), p0, h);
      calcWaterLevel_calcPoint(corner(i), corner(i + 1), p1, h);
    }
    line = true;
  } else if (underNum == 2) {
    _sVector3d* out[2] = {&p0, &p1};
    int found = 0;
    // With corners 0 and 1 under, the state changes on edges 1-2 and 3-0, and those give the two
    // points. The search stops at two, even when opposite corners are under and all four edges
    // cross.
    for (int k = 0; k < kShipCornerNum && found < 2; ++k) {
      const SShipCorner& a = m_ShipCorner[k];
      const SShipCorner& b = m_ShipCorner[(k + 1) % kShipCornerNum];
      if (a.under == b.under) continue;
      if (a.under) {
        calcWaterLevel_calcPoint(b.world, a.world, *out[found++], h);
      } else {
        calcWaterLevel_calcPoint(a.world, b.world, *out[found++], h);
      }
    }
    line = found == 2;
  } else if (underNum == 4 && corner(0).y > corner(1).y && corner(2).y < corner(3).y) {
    calcWaterLevel_calcPoint(corner(0), corner(1), p0, h);
    calcWaterLevel_calcPoint(corner(3), corner(2), p1, h);
    line = true;
  }

  // This edge order makes the normal point up: with the corners as placed in the area's frame its
  // y is 14140 before scaling. A degenerate deck falls back to straight up.
  const _sVector3d n = ov::_sSerial::cross(corner(1) - corner(2), corner(3) - corner(2));
  const float n2 = ov::_sSerial::dot(n, n);
  const _sVector3d up = n2 > frogboss::kFloatEpsilon ? n * (1.0f / std::sqrt(n2)) : _sVector3d{0, 1, 0};
  // The order is corner 2, 1, 3, 0, not by index; whatever reads the vector depends on it.
  s_vecWaterLevel[0] = {static_cast<float>(m_ShipCorner[2].wet), static_cast<float>(m_ShipCorner[1].wet),
                        static_cast<float>(m_ShipCorner[3].wet), static_cast<float>(m_ShipCorner[0].wet)};
  s_vecWaterLevel[1] = {h, static_cast<float>(riseSum), up.x, up.z};

  for (int s = 0; s < kSplashPointNum; ++s) {
    const frogboss::WaterEffectPoint& e = frogboss::BossFrog_WaterEffectPoint[s];
    const _sVector3d p = corner(e.i) + (corner(e.j) - corner(e.i)) * e.t;
    const bool under = p.y < h;
    // A splash comes only when a point changes sides, in either direction, not on each call it
    // spends under water.
    if (under == m_bSplash[s]) continue;
    frogboss::effectAt(frogboss::kSplashPiece, p);
    m_bSplash[s] = under;
    if (isAlive()) vrbAudio_request3d_add_base(frogboss::kSplashCue, 0, p, false, false);
  }

  // Without a line both end points are still zero, and the spray would appear at the origin.
  if (!line) return;
  for (const _sVector3d& p : frogboss::sprayPoints(p0, p1)) frogboss::effectAt(frogboss::kSplashPiece, p);
}

void TEnemyBossFrog::calcShip() {
  if (!m_bShipRocking) return;
  // Runs before the counter goes up, so it sees the count of the previous call.
  createOSO();
  const int c = ++m_iShipCounter;
  // Pushes during counts 1 to 59, then 120 to 179, 240 to 299 and so on. Count 120 still gets the
  // stronger first force; from 121 on the weaker one applies.
  if (c % frogboss::kPushPeriod >= frogboss::kPushFrames) return;
  const _sVector3d force = c <= frogboss::kPushPeriod ? frogboss::kPushFirst : frogboss::kPushLater;
  const auto& hit = move().m_GroundHit.pos;
  TObjStage::s_addForceWorld({hit.x, hit.y, hit.z}, force);
}

void TEnemyBossFrog::createOSO() {
  // Adds at most one sphere and one upright per call, so the props build up gradually to 30 and 3.
  if (m_Modules.m_LifeModule.m_fLife > frogboss::kPropLifeMin) {
    const int owner = static_cast<int>(getTaskID());
    if (TObjSphere::s_iCount < frogboss::kMaxSpheres) new_ObjOsoSphere_BossFrog(owner);
    if (TObjUpright::s_iCount < frogboss::kMaxUprights) new_ObjOsoUpright_BossFrog(owner);
  }
  // Outside the life test, so it happens at low life too. The exact comparison makes it a single
  // request as the count passes 12.
  if (m_iShipCounter == frogboss::kFurnitureFrame) test_request_osq("furniture_break.osq", -1, 1, 0, false);
}
