// The dango's two body states: curled (rolling up, a ball that rolls and
// bounces) and uncurled (opening, crawling and writhing), with their
// physics settings and their sound objects.
#include <cmath>

#include "game/enemy/ai/EnemyDango.h"
#include "game/object/ObjSound.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using Dango = TEnemyDango;

constexpr float kPi = 3.14159265358979f;
constexpr float kUncurledR = 2.0f;
constexpr float kHopSpeed = 3.0f;
constexpr float kFreshSpin = 0.05f * kPi;
constexpr float kBounceLevel = 1000;  // squared velocity change of a hard bounce
constexpr float kBounceLife = 0.5f;
constexpr float kCrawlLife = 0.25f;

// The physics of a state: restitution, friction, collision mode.
struct StateRow {
  float* restitution;
  float* friction;
  int collisionMode;
};
const StateRow kCurled = {&Dango::s_fE_Manmaru, &Dango::s_fUkManmaru, 9};
const StateRow kUncurled = {&Dango::s_fE_Normal, &Dango::s_fUkNormal, 6};

void apply(VrbObjModulePhysicsCore& body, const StateRow& row, float radius) {
  body.m_fRestitution = *row.restitution;
  body.m_fFriction = *row.friction;
  body.setCollisionMode(row.collisionMode);
  body.m_fCollisionR = radius;
}

}  // namespace

// The turning frame is reached at frame 29, or when the looping animation
// has wrapped past its end: a slowed animation (the white model's scale
// slows it) can step over frame 29 straight back to its start.
bool TEnemyDango::turnFrameReached() const {
  const VRBEnemySOModule& so = m_Modules.m_SOModule;
  return so.getCurrentFrame() >= kTurnFrame || so.getLastFrame() > so.getCurrentFrame();
}

void TEnemyDango::curledPhysics(float radius) { apply(m_Core, kCurled, radius); }
void TEnemyDango::uncurledPhysics() { apply(m_Core, kUncurled, kUncurledR); }

bool TEnemyDango::touched() const { return m_Core.m_bLand || m_Core.m_bHitV || m_Core.m_bHitS; }

bool TEnemyDango::gimicMarumari(bool curl) {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  bool result = false;
  if (curl) {
    if (!sequenceIs(Sequence_GURURU) && !sequenceIs(Sequence_MANMARU)) so.requestSequence(Sequence_GURURU, -1);
    if (sequenceIs(Sequence_GURURU)) {
      setNoDamageMode(true);
      if (so.getCurrentSequence() == Sequence_GURURU) {
        const float frame = so.getCurrentFrame();
        const float t = std::fmin(1.0f, frame / kTurnFrame);
        curledPhysics(kUncurledR + (m_fCurlRadius - kUncurledR) * t);
        if (turnFrameReached()) {
          m_Core.m_fCollisionR = m_fCurlRadius;
          so.requestSequence(Sequence_MANMARU, -1);
          m_Core.m_matRot = getQuaternionMatrix({1, 0, 0}, kFreshSpin);
          reRegister(false);
          result = true;
        }
      }
    } else {
      curledPhysics(m_fCurlRadius);
      setNoDamageMode(false);
      result = true;
      if (touched()) m_Core.setSphereRotate();
    }
    if (m_ModeCompanion.get() == nullptr) {
      m_ModeCompanion.keep(g_NewObjSound(taskHandle(), &m_Core.m_matWorld, kSoundBall, -1.0f));
    }
    const _sVector3d& dv = m_Core.m_vImpulse;
    if (dv.x * dv.x + dv.y * dv.y + dv.z * dv.z > kBounceLevel && m_BounceSound.get() == nullptr) {
      m_BounceSound.keep(g_NewObjSound(taskHandle(), &m_Core.m_matWorld, kSoundBounce, kBounceLife));
    }
    return result;
  }

  if (!sequenceIs(Sequence_MOVE) && !sequenceIs(Sequence_HIRAKU)) {
    m_Core.m_vVelocity.y = kHopSpeed;
    m_Core.m_matRot = _sMatrix34::unit;
    so.requestSequence(Sequence_HIRAKU, -1);
  }
  if (sequenceIs(Sequence_HIRAKU)) {
    vrbAiCancelGravity(m_Core);
    m_Core.setLookAtVelocity(0.5f, 0.2f);
    if (so.getCurrentSequence() == Sequence_HIRAKU && turnFrameReached()) {
      so.requestSequence(Sequence_MOVE, -1);
      uncurledPhysics();
      VRBEnemySoftBody::restartFromPose(m_Msd, m_Line);
      reRegister(true);
      result = true;
    }
    return result;
  }
  uncurledPhysics();
  gimicMoveWrithe();
  if (TObjBase* sound = m_ModeCompanion.get()) {
    sound->m_fAliveTime = kCrawlLife;
  } else {
    m_ModeCompanion.keep(g_NewObjSound(taskHandle(), &m_Core.m_matWorld, kSoundCrawl, kCrawlLife));
  }
  return true;
}

void TEnemyDango::gimicMoveWrithe() {
  VRBEnemySoftBody::writhe(m_Core, m_Msd, &m_fWrithePhase, {s_fWritheSwing, s_fWritheTime});
}
