// A boss's weak-point sights: the frame step (kidnap scaling, following the
// joints, sphere hits, beeps, time-up, colours and reticles).
#include <algorithm>
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "game/collision/CollisionData.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/layout/Fenwirth.h"
#include "game/player/AutoCamera.h"
#include "game/player/Player.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr int kBlinkFrames = 90;    // the last frames blink yellow and red
constexpr int kBlinkPeriod = 7;
constexpr int kBlinkYellow = 3;     // yellow for the first frames of each period
constexpr u8 kAlpha = 229;
constexpr int kBrokenKeep = 20;     // frames shown after the last break, plus one
constexpr int kReticleGrow = 10;    // frames the reticle takes to shrink to its size

// Colour keys of the time running out: blue, green, orange.
struct ColourKey {
  f32 r, g, b;
};
constexpr ColourKey kKeys[3] = {{0.0f, 0.5f, 1.0f}, {0.0f, 1.0f, 0.5f}, {1.0f, 0.7f, 0.2f}};

u8 channel(f32 v) {
  const f32 c = v * 255.0f;
  if (c > 254.0f) return 255;
  if (c < 1.0f) return 0;
  return static_cast<u8>(c);
}

f32 lerp(f32 a, f32 b, f32 t) { return std::clamp(a + (b - a) * t, 0.0f, 1.0f); }

bool hasNaN(const _sMatrix34& m) {
  for (const auto& row : m.m) {
    for (f32 v : row) {
      if (std::isnan(v)) return true;
    }
  }
  return false;
}

bool anyKidnapped() {
  for (acpPlayer** p : PlayerAddr) {
    if (*p != nullptr && (*p)->isKidnap()) return true;
  }
  return false;
}

bool anyPressed() {
  for (acpPlayer** p : PlayerAddr) {
    if (*p != nullptr && (*p)->plcheckTrgOnStartB(false)) return true;
  }
  return false;
}

}  // namespace

// Sizes are settled before positions because follow projects the radius that scaleForKidnap sets.
// The array and count are tested again after the boss's hook, and a false from countDown means
// terminateSight has run, so no sight is touched after it.
void VRBEnemySightModule::calc() {
  if (sights == nullptr || sightNum == 0) ++m_iNoSightCounter;
  scaleForKidnap();
  // Sights made by the base's init have no joints to follow.
  for (int i = 0; sights != nullptr && m_pJoint != nullptr && i < sightNum; ++i) follow(i);
  if (m_pBoss != nullptr) m_pBoss->calcSightFunc();
  if (sights == nullptr || sightNum == 0) return;
  if (!countDown()) return;
  for (int i = 0; sights != nullptr && i < sightNum; ++i) {
    colour(sights[i]);
    reticle(i);
  }
}

// Each frame with a press adds a step, however many players press, and steps drain with time.
// Radii come from baseRadius, so the factor never compounds: step 0 gives 0.3, step 1 gives 0.9,
// and step 12 reaches the cap of 2.0. Once no player is kidnapped, the last radii stay.
void VRBEnemySightModule::scaleForKidnap() {
  if (!anyKidnapped()) return;
  if (anyPressed()) ++scaleStep;
  int events = 0;
  if (m_pBoss != nullptr && m_pBoss->m_pBossModules != nullptr) {
    events = m_pBoss->m_pBossModules->m_PhaseModule.getEventCount();
  }
  // With no events a step drains every 10 frames, with two events every 30, so later phases are
  // easier to hold.
  const int period = 10 * (events + 1);
  if (period > 0 && counter % period == 0 && scaleStep > 0) --scaleStep;
  const f32 factor = scaleStep == 0 ? 0.3f : std::min(2.0f, 0.8f + 0.1f * static_cast<f32>(scaleStep));
  for (int i = 0; sights != nullptr && i < sightNum; ++i) {
    sights[i].radius = sights[i].baseRadius * factor;
    if (m_pJoint != nullptr) m_pJoint[i].sphere.setRadius(sights[i].radius);
  }
}

// Needs both arrays and a row for the joint. A sight without a joint keeps its position and is
// only projected again.
void VRBEnemySightModule::follow(int i) {
  SSight& s = sights[i];
  SJoint& j = m_pJoint[i];
  if (j.joint != nullptr) {
    const _sMatrix34& w = *j.joint;
    if (hasNaN(w)) g_dbgConsole.errPrintf("Mat NAN\n");
    s.pos = {w.m[0][3], w.m[1][3], w.m[2][3]};
    // Measured at the joint's own place, before the offset moves the sight.
    s.screenRadius = VRBEnemyBase::getProjectLength(&s.pos, s.radius, -1, nullptr);
    const _sVector3d& o = s.offset;
    if (o.x != 0.0f || o.y != 0.0f || o.z != 0.0f) {
      // The offset is in the joint's space, so it goes through the matrix's 3x3 part and turns
      // with the joint.
      s.pos.x += w.m[0][0] * o.x + w.m[0][1] * o.y + w.m[0][2] * o.z;
      s.pos.y += w.m[1][0] * o.x + w.m[1][1] * o.y + w.m[1][2] * o.z;
      s.pos.z += w.m[2][0] * o.x + w.m[2][1] * o.y + w.m[2][2] * o.z;
    }
    j.matrix = w;
    j.matrix.m[0][3] = s.pos.x;
    j.matrix.m[1][3] = s.pos.y;
    j.matrix.m[2][3] = s.pos.z;
  } else {
    s.screenRadius = VRBEnemyBase::getProjectLength(&s.pos, s.radius, -1, nullptr);
  }
  VRBEnemyBase::getProjectSprite(&s.screenPos, &s.pos, -1, nullptr);
  vrbSetAutoCamTarget(s.pos, s.radius, j.row->cameraValue, j.row->cameraKind);
  j.sphere.calc();
  if (j.sphere.m_bHit) passSphereHit(j);
}

// Hands the sphere's hit to the owner's collision module as if that had been struck. The sphere's
// flags are cleared even without such a module, so one hit is not passed on twice.
void VRBEnemySightModule::passSphereHit(SJoint& j) {
  VRBCollisionNoModelModule& sphere = j.sphere;
  if (VRBEnemyCollisionModule* c = collision()) {
    c->m_bHit = true;
    c->m_HitResult.pos = sphere.m_HitResult.pos;
    c->m_vecHitDir = sphere.m_vecHitDir;
    c->m_fPower = sphere.m_fPower;
    c->m_iHitID = sphere.m_iHitID;
    c->m_iShotID = sphere.m_iShotID;
    c->m_iPlayer = sphere.m_iPlayer;
    setHitData();
    // Read from the collision module after setHitData, not copied from the sphere.
    if ((c->m_iHitFlags & VRBEnemyCollisionModule::HITKIND_SIGHT) != 0) {
      // setHit places its effect from the current low-level result.
      const tagNL_COLLI_RESULT previous = s_nlColliResult;
      s_nlColliResult = c->m_HitResult;
      m_pOwner->setHit();
      s_nlColliResult = previous;
    }
  }
  sphere.m_bHit = false;
  sphere.m_iHitFlags = 0;
}

// Advances the clock by one frame and returns false once the sights have been ended.
bool VRBEnemySightModule::countDown() {
  // One beep as each sight appears: with an interval of 10 and three sights, at counter 0, 10 and
  // 20.
  if (counter % s_iSightAppInterval == 0 && counter / s_iSightAppInterval < sightNum) {
    vrbAudio_request_add_base(kSoundBeep, 0, false);
  }
  if (liveNum <= 0) {
    if (m_iBrokenFrames > kBrokenKeep) {
      terminateSight();
      return false;
    }
    ++m_iBrokenFrames;
  } else {
    const int left = m_iTimeUpCount - counter;
    // Beeps quicken as time runs out: 200 frames left gives k = 5, one every 32 frames; 100 left
    // gives every 8; under 60 every 4.
    const int k = std::clamp(left / 60 + 2, 2, 5);
    if (left < m_iBeepStart && left % (1 << k) == 0) vrbAudio_request_add_base(kSoundBeep, 0, false);
  }
  if (counter < m_iTimeUpCount) {
    // Counts up to m_iWarningLength by time-up, which brings the reticle's size to zero.
    if (counter >= m_iTimeUpCount - m_iWarningLength) ++m_iWarning;
    ++counter;
  } else {
    if (m_iTimeUpFrames >= m_iKeepAfterTimeUp) {
      terminateSight();
      return false;
    }
    // The frame count is still zero only on the first pass, so this runs once, and not when every
    // sight is broken.
    if (m_iTimeUpFrames == 0 && liveNum > 0) beginTimeUp();
    ++m_iTimeUpFrames;
    ++counter;
  }
  if (m_pOwner->m_pModules != nullptr && m_pOwner->m_pModules->m_LifeModule.m_fLife <= 0.0f) {
    terminateSight();
    return false;
  }
  return true;
}

// With a time-up of 690 the fade spans 600 frames: at counter 150, t is 0.25 and u is 0.5, halfway
// from blue to green, giving (0, 191, 191). A time-up of 90 or less blinks from the start and
// never reaches the division.
void VRBEnemySightModule::colour(SSight& s) const {
  const int blinkFrom = m_iTimeUpCount - kBlinkFrames;
  if (counter < blinkFrom) {
    const f32 t = static_cast<f32>(counter) / static_cast<f32>(blinkFrom);
    const int half = t < 0.5f ? 0 : 1;
    const f32 u = (t - 0.5f * static_cast<f32>(half)) / 0.5f;
    const ColourKey& a = kKeys[half];
    const ColourKey& b = kKeys[half + 1];
    s.color = _sColor8(channel(lerp(a.r, b.r, u)), channel(lerp(a.g, b.g, u)), channel(lerp(a.b, b.b, u)), kAlpha);
  } else {
    s.color = _sColor8(255, counter % kBlinkPeriod < kBlinkYellow ? 255 : 0, 0, 255);
  }
}

void VRBEnemySightModule::reticle(int i) {
  SSight& s = sights[i];
  // Frames since this sight's turn to appear; negative means it is not shown yet.
  const int c = counter - s_iSightAppInterval * i;
  if (c < 0) return;
  f32 size = s.screenRadius;
  // The warning shrink takes over from the opening one. m_iWarning rises only while the warning
  // length is above zero, so the division holds.
  if (m_iWarning > 0) {
    size *= 1.0f - static_cast<f32>(m_iWarning) / static_cast<f32>(m_iWarningLength);
  } else if (c <= kReticleGrow) {
    // Ten times the size at c = 0, 5.5 times at c = 5, exactly the size at c = 10.
    size *= static_cast<f32>(kReticleGrow - c) * 9.0f / 10.0f + 1.0f;
  }
  if (std::isnan(size)) g_dbgConsole.errPrintf("nan...\n");
  // Goes past 100 after time-up, since the counter keeps rising while the sights are kept.
  const f32 percent = m_iTimeUpCount > 0 ? static_cast<f32>(counter) / static_cast<f32>(m_iTimeUpCount) * 100.0f
                                         : 100.0f;
  if (g_pFenwirth != nullptr) g_pFenwirth->calcSight(&s, size, percent);
}
