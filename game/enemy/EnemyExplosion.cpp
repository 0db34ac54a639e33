/*
 * Runs two short visual effects as tasks that count their own steps in calc and terminate
 * themselves. The rectangle attaches its procedures in its constructor; the burst does so at the
 * end of init, once its particles exist. init reads the collision library's last result, so no
 * other query may run between the hit and the call. Particle count, width and speed are read from
 * the tuning globals at set-up, but gravity and damping on each step, so changing those two also
 * bends bursts already in flight.
 */
#include "game/enemy/EnemyExplosion.h"

#include <cmath>

#include "engine/math/Random.h"
#include "game/collision/CollisionData.h"
#include "game/enemy/EnemyAxisRotation.h"
#include "game/enemy/EnemyBase.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

f32 g_EXP_GRAVTIMES = 3.0f;
f32 g_EXP_DAMPER = 0.9f;
f32 g_EXP_SPDLENGTH = 0.5f;
f32 g_EXP_PARTICLE_WIDTH = 0.5f;
int g_EXP_PARTICLE_NUM = 15;

namespace {

constexpr int kLayer = 8;
constexpr f32 kGravity = 0.027222222f;  // 9.8 / 360
constexpr f32 kPi = 3.14159265f;
// Radius the ring gains per calc step: at frame 30 it is 3.0.
constexpr f32 kRingGrowth = 0.1f;
constexpr int kRingSegments = 10;

// Line and ring colours by the low byte of the surface's flag word.
struct SurfaceColours {
  u32 lowByte;
  _sColor8 line;
  _sColor8 ring;
};
constexpr _sColor8 kWhite{255, 255, 255, 255};
constexpr _sColor8 kRed{255, 0, 0, 255};
// A low byte without a row here keeps the white set in init before the lookup.
constexpr SurfaceColours kSurfaceColours[] = {
    // low byte  line (r, g, b, a)          ring
    {1, {15, 255, 60, 255}, kWhite},
    {2, {0, 0, 0, 255}, kWhite},
    {3, {23, 148, 46, 255}, kWhite},
    {4, kRed, kRed},
    {7, kRed, kRed},
};

bool haveTaskManager(const char* what) {
  if (_acpTaskManager::getCurrentTaskManagerPtr() != nullptr) return true;
  g_dbgConsole.printf("%s: no task manager\n", what);
  return false;
}

}  // namespace

TDamage::TDamage() : m_vPos2{VRBEnemyBase::getDrawSizeX(), VRBEnemyBase::getDrawSizeY(), 0} {
  attachProc(_acpTaskManager::LEVEL_CALC, &TDamage::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TDamage::draw);
}

void TDamage::calc() {
  ++ulFrameCount;
  if (ulFrameCount > kLifeFrames) terminate();
}

void TDamage::draw() {
  // Counts 0 and 1 draw, 2 and 3 do not, 4 and 5 draw again.
  if ((ulFrameCount & 2) != 0) return;
  putPlane2D(m_vPos1, m_vPos2, _sColor8{128, 0, 0, 0}, kLayer);
}

void TExplosion::init(const _sVector3d& direction) {
  m_vOrigin = nlGetColliPos();
  const _sVector3d n = nlGetColliNrm();
  // A negative tuning value becomes 0 here, because the cast to size_t below would turn it into a
  // huge allocation.
  m_iParticleNum = g_EXP_PARTICLE_NUM > 0 ? g_EXP_PARTICLE_NUM : 0;
  m_fLineWidth = g_EXP_PARTICLE_WIDTH;
  m_pParticles = std::make_unique<SParticle[]>(static_cast<size_t>(m_iParticleNum));

  // Mirrors the direction at the surface, which needs a unit normal: (1, -1, 0) on normal (0, 1,
  // 0) has dot product -1 and gives (1, 1, 0).
  const _sVector3d reflected = direction - 2.0f * ov::_sSerial::dot(direction, n) * n;
  const f32 len = ov::_sSerial::length(reflected);
  // A zero direction has no reflection; normalising it would give NaN
  // particles, so the burst goes along the surface normal instead.
  m_vReflect = len > 0.0f ? reflected / len : n;
  const _sVector3d v = m_vReflect * g_EXP_SPDLENGTH;
  const _sVector3d axis = ov::_sSerial::cross(direction, v);

  const _sVector3d z = ov::_sSerial::cross(m_vReflect, n);
  const _sVector3d t = m_vOrigin + n;
  // Rows are written out, so the axes stand in the columns: reflection, normal, their cross
  // product, and the origin raised by one normal.
  m_mtxRing = _sMatrix34{{{m_vReflect.x, n.x, z.x, t.x}, {m_vReflect.y, n.y, z.y, t.y}, {m_vReflect.z, n.z, z.z, t.z}}};

  for (int i = 0; i < m_iParticleNum; ++i) {
    // A random value of 0.5 gives angle 0; 0 and 1 give -54 and +54 degrees.
    const f32 a1 = ov::_sRandom::getRandMT_F32() * 0.6f * kPi - 0.3f * kPi;
    const f32 a2 = ov::_sRandom::getRandMT_F32() * 0.6f * kPi - 0.3f * kPi;
    m_pParticles[i].vPos = m_vOrigin;
    // The inner rotation tilts v away from the reflection, then the outer one turns the result
    // about v.
    m_pParticles[i].vSpd = vrbRotate(vrbAxisRotation(v, a2), vrbRotate(vrbAxisRotation(axis, a1), v));
  }
  m_iFrame = 0;
  m_iLifeTime = 30;

  const u32 low = nlGetColliHitFlag() & 0xFFu;
  m_colLine = m_colRing = kWhite;
  for (const SurfaceColours& row : kSurfaceColours) {
    if (row.lowByte != low) continue;
    m_colLine = row.line;
    m_colRing = row.ring;
  }
  attachProc(_acpTaskManager::LEVEL_CALC, &TExplosion::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TExplosion::draw);
}

void TExplosion::calc() {
  for (int i = 0; i < m_iParticleNum; ++i) {
    SParticle& p = m_pParticles[i];
    p.vPos += p.vSpd;
    p.vSpd.x *= g_EXP_DAMPER;
    // Gravity goes in before damping: from rest the first step gives (0 - 3 * 0.0272) * 0.9, about
    // -0.0735.
    p.vSpd.y = (p.vSpd.y - g_EXP_GRAVTIMES * kGravity) * g_EXP_DAMPER;
    p.vSpd.z *= g_EXP_DAMPER;
  }
  ++m_iFrame;
  if (m_iFrame > m_iLifeTime) terminate();
}

void TExplosion::draw() {
  if ((ucFlags & FLAG_KILL) != 0) return;
  acpDrawPrimitiveBegin(m_colLine, _sMatrix34::unit, kLayer);
  for (int i = 0; i < m_iParticleNum; ++i) {
    const SParticle& p = m_pParticles[i];
    // The line runs from the particle to where the next calc will move it, so it shortens as
    // damping slows the particle.
    putLine3DWcore(p.vPos + p.vSpd, p.vPos, m_fLineWidth);
  }
  acpDrawPrimitiveEnd();
  putCircleY3D(m_mtxRing, static_cast<f32>(m_iFrame) * kRingGrowth, kRingSegments, m_colRing, kLayer);
}

TDamage* new_Damage() { return haveTaskManager("new_Damage") ? new TDamage : nullptr; }

TExplosion* new_Explosion(_sVector3d& direction) {
  if (!haveTaskManager("new_Explosion")) return nullptr;
  TExplosion* task = new TExplosion;
  task->init(direction);
  return task;
}

void new_BombDM(void*) {}
