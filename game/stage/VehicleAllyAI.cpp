// The jeep's AI modes, its riders, the machine gun and the cargo it throws.
// The bank manager's header comes before the input layer's, whose window
// system names collide with the engine's.
#include "game/shell/BankManager.h"

#include <algorithm>
#include <cmath>

#include "audio/frontend/vrb_sound.h"
#include "audio/frontend/vrb_sound_data.h"
#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjAiAM.h"
#include "game/object/ObjDecoration.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraMath.h"
#include "game/shell/debug/Console.h"
#include "game/stage/Direction.h"
#include "game/stage/VehicleAlly.h"
#include "platform/arcade/input/Interface.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using Math = acpCameraMath;

constexpr f32 kPiVehicleAllyAI = 3.14159265f;
constexpr f32 kHalfPi = kPiVehicleAllyAI / 2.0f;

f32 rand01() { return ov::_sRandom::getRandMT_F32(); }

// Matrices here hold the axes in columns 0 to 2 and the position in column 3.
_sVector3d translationOf(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

f32 horizontalDistance(const _sVector3d& a, const _sVector3d& b) {
  const f32 dx = a.x - b.x;
  const f32 dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The rider slots' characters; slot 0 is never used.
struct RiderKind {
  TObjAiAM::eAiAMTYPE type;
  int sub;
};
constexpr RiderKind kRiderKind[TVehicleAlly::kRiders] = {
    {TObjAiAM::eAiAMTYPE_NONE, 0},     {TObjAiAM::eAiAMTYPE_HUMAN01, 0}, {TObjAiAM::eAiAMTYPE_HUMAN01, 2},
    {TObjAiAM::eAiAMTYPE_HUMAN02, 2}, {TObjAiAM::eAiAMTYPE_HUMAN02, 0}, {TObjAiAM::eAiAMTYPE_HUMAN02, 1},
};
// Slot 2 is the exception in the spline chase, which starts that rider in AIMODE_ACT04 instead.
constexpr int kRiderAIMode = 4;  // what a rider runs once aboard
constexpr const char* kGunModel = "ny_fal.efo";
constexpr const char* kGunNode = "j_wrist_R";
constexpr const char* kSubtitles = "serihu.fnr";
constexpr const char* kRamSound = "car_landing.osq";
constexpr u32 kGunfireCue = 0xFF3300;

// A subtitle line and, when `voice` is set, its voice; both with wait mode 0.
void say(int line, const char* voice, f32 duration, f32 delay) {
  new TDirectionFenwirth(kSubtitles, duration, delay, line, 0, 0);
  if (voice == nullptr) return;
  auto* sound = new TDirectionSound;
  sound->initSubtitle(voice, duration, delay);
  sound->m_iWaitMode = TDirection::WAIT_NONE;
  sound->m_bForce = false;
}

// A layout placed by value; only a slot that was obtained is let go.
void startLayout(int data, const _sVector3d& pos, const _sVector3d& dir) {
  if (g_pFenwirth == nullptr) return;
  const int slot = g_pFenwirth->set(data, pos, dir, vrbFenwirth::MOVE_POS_DIR, 0);
  if (slot >= 0 && slot < vrbFenwirth::kSlotNum) g_pFenwirth->m_slot[slot].bKeep = false;
}

// Gives -1 while there is no layout system. startLayout tests the same pointer first, so that -1
// is not passed on to it.
int hitData(int entry) { return g_pFenwirth != nullptr ? g_pFenwirth->m_iHitEffectData[0][entry] : -1; }

}  // namespace

// Joins the rotation of m_mtxWorld with the position in m_vPos, which replaces the matrix's own
// translation. On false the output is left untouched, so callers must test the result before they
// use the frame.
bool TVehicleAlly::getVehicleFrame(Mat34* out) {
  if (g_pVehicle == nullptr) return false;
  *out = g_pVehicle->m_mtxWorld;
  out->m[0][3] = g_pVehicle->m_vPos.x;
  out->m[1][3] = g_pVehicle->m_vPos.y;
  out->m[2][3] = g_pVehicle->m_vPos.z;
  return true;
}

// Takes the jeep's world position into the axes of the given frame. With an unturned frame at
// (100, 0, 50) and the jeep at (60, 0, 90) the result is (-40, 0, 40): 40 to the negative x side
// and 40 ahead.
_sVector3d TVehicleAlly::getRelativePos(const Mat34& frame) const {
  _sMatrix34 inverse;
  inverse.setInverse34(frame);
  return Math::transformPoint(inverse, translationOf(m_mtxPos));
}

f32 TVehicleAlly::steerToward(const Vec3& target) {
  const f32 angle = getRotateDiff(target);
  // A target on the jeep has no direction (a NaN angle): the jeep keeps
  // straight rather than carry the NaN into its posture.
  m_fSteer = std::isnan(angle) ? 0.0f : std::clamp(-angle, -m_fSteerMax, m_fSteerMax);
  return angle;
}

// Moves the position itself over the ground by the fraction k of the remaining way, leaving
// velocity and height alone. At k = 1/60 a jeep 30 units off shifts by 0.5. It reads m_vecTarget,
// so an offset changed earlier in the same call has no effect until the target is worked out
// again.
void TVehicleAlly::pullToward(f32 k) {
  m_mtxPos.m[0][3] += k * (m_vecTarget.x - m_mtxPos.m[0][3]);
  m_mtxPos.m[2][3] += k * (m_vecTarget.z - m_mtxPos.m[2][3]);
}

// The stored pointer may outlive its rider, so the id is looked up first and both fields are
// cleared once the task is gone. Go through this method rather than reading m_apRider directly.
TObjAiAM* TVehicleAlly::getRider(int slot) {
  if (slot <= 0 || slot >= kRiders || m_aiRiderID[slot] == -1) return nullptr;
  if (ov::_sIdManager::get(static_cast<vud::ULong>(m_aiRiderID[slot])) == nullptr) {
    m_apRider[slot] = nullptr;
    m_aiRiderID[slot] = -1;
  }
  return m_apRider[slot];
}

// Fills the slot without looking at whether it is taken, which is why code that runs on each call
// tests getRider first. Pointer and id are stored together, since getRider judges the pointer by
// the id. Returns null for slot 0, a slot out of range or a failed creation.
TObjAiAM* TVehicleAlly::makeRider(int slot, int aiMode) {
  if (slot <= 0 || slot >= kRiders) return nullptr;
  TObjAiAM* rider =
      new_ObjAiAM(kRiderKind[slot].type, static_cast<TObjAiAM::eAiAMTYPE_SUB>(kRiderKind[slot].sub));
  if (rider == nullptr) return nullptr;
  const int id = rider->setAttach(&m_mtxPos, m_iTaskID);
  rider->m_core.setCollisionMode(2);
  rider->m_eAIMode = aiMode;
  m_apRider[slot] = rider;
  m_aiRiderID[slot] = id;
  return rider;
}

// The two quarter turns leave the x, y and z axes pointing along the old y, z and x. The offset is
// given in the turned axes, so (0.1, 0.9, 1.8) ends up as the translation (1.8, 0.1, 0.9).
_sMatrix34 TVehicleAlly::getArmsOffset() {
  _sMatrix34 m = _sMatrix34::unit;
  turnRoll(m, kHalfPi);
  turnPitch(m, kHalfPi);
  const _sVector3d t = Math::rotate(m, {0.1f, 0.9f, 1.8f});
  m.m[0][3] = t.x;
  m.m[1][3] = t.y;
  m.m[2][3] = t.z;
  return m;
}

// Hangs the gun on the rider's wrist node and leaves its id in m_iArmsID, through which
// procChaseSplineSub later fires it. If the node is absent or creation is refused, the rider stays
// aboard unarmed and m_iArmsID is not touched.
void TVehicleAlly::makeArms(TObjAiAM* rider) {
  ov::_sSceneNode* wrist = rider->m_sceneObject.getSceneNode(kGunNode);
  if (wrist == nullptr) {
    g_dbgConsole.errPrintf("ally jeep: rider 2 has no node %s: no gun\n", kGunNode);
    return;
  }
  if (!TObjBase::canCreate("ally jeep gun")) return;
  auto* gun = new TObjArms(kGunModel, 5.0f);
  gun->setAttach(&wrist->mtxW, rider->m_iID);
  gun->m_core.m_matAttachOffset = getArmsOffset();
  gun->m_eAttachMode = TObjBase::ATTACHMODE_LIFE;
  gun->m_fAliveTime = TObjBase::kEndless;
  gun->m_fShotInterval = 0.25f;
  gun->m_fSoundInterval = 0.1f;
  rider->m_iArmsID = gun->m_iID;
  rider->m_eAttachMode = TObjBase::ATTACHMODE_NONE;
}

// Fills slots 1, 4, 5 and 3, leaving out slot 2, the one that carries the gun. The rider in slot 4
// gets its sound in any case, the one in slot 3 just on request.
void TVehicleAlly::makeCrew(bool voiceOf3) {
  makeRider(1, kRiderAIMode);
  if (TObjAiAM* rider = makeRider(4, kRiderAIMode)) {
    g_NewObjSound(rider->m_iID, rider->m_core.getmPosW(), "SRN_019.osq", 10.0f);
  }
  makeRider(5, kRiderAIMode);
  TObjAiAM* rider = makeRider(3, kRiderAIMode);
  if (voiceOf3 && rider != nullptr) g_NewObjSound(rider->m_iID, rider->m_core.getmPosW(), "BRM_010.osq", 10.0f);
}

// Drives the jeep from input bits: 0x4 and 0x8 steer, 0x1 is the throttle, 0x2 brakes and then
// reverses. The throttle climbs by 1/75 a call, so the cap of 5 takes 375 calls, and letting go
// drops it to zero at once.
void TVehicleAlly::procAiControll() {
  if (m_bAIModeJustChange) m_bTireFire = false;
  const auto held = [](unsigned long bit) { return _sInterface::checkStsOn(1, bit); };
  // A step is about 0.0157 radians, or 0.9 degrees, and the limit is 54 degrees, so full lock
  // takes 60 calls.
  constexpr f32 kSteerStep = 0.052359883f * 0.3f;
  constexpr f32 kSteerLimit = 0.9424779f;
  constexpr f32 kThrottleStep = 0.013333334f;
  // With both bits held 0x4 wins. With neither held the wheel springs straight back to the middle.
  if (held(0x4) || held(0x8)) {
    m_fSteer = std::clamp(m_fSteer + (held(0x4) ? kSteerStep : -kSteerStep), -kSteerLimit, kSteerLimit);
  } else {
    m_fSteer = 0;
  }
  if (held(0x1)) {
    m_fThrottle += kThrottleStep;
  } else if (m_fThrottle > 0) {
    m_fThrottle = 0;
  }
  m_fThrottle = std::min(m_fThrottle, 5.0f);
  // This runs after the throttle has been handled, so when 0x1 is released a positive throttle is
  // already zero here and reversing can begin in the same call. Down to -0.5 the ground speed also
  // loses 5 percent a call; beyond that, after about 38 calls, the damping ends and the reverse
  // drive has its way.
  if (held(0x2)) {
    if (m_fThrottle > -0.5f) {
      m_vecVelocity.x *= 0.95f;
      m_vecVelocity.z *= 0.95f;
    }
    if (m_fThrottle <= 0) m_fThrottle -= kThrottleStep;
  } else if (m_fThrottle < 0) {
    m_fThrottle = 0;
  }
  if (held(0x40000)) m_vecVelocity = _sVector3d::zero;
  if (held(0x100000)) m_vecVelocity.y = 30.0f;
  DriveForce();
}

// Follows a point fixed in the player vehicle's frame. The target comes from the offset left by
// the previous call, then steering, throttle and forces work toward it, and the sub-mode step sets
// the offset for the next call.
void TVehicleAlly::procAiChasePlayer() {
  _sMatrix34 frame;
  if (!getVehicleFrame(&frame)) return;
  m_vecTarget = Math::transformPoint(frame, m_vecTargetOffset);
  const _sVector3d rel = getRelativePos(frame);
  const f32 angle = steerToward(m_vecTarget);
  const f32 dist = horizontalDistance(translationOf(m_mtxPos), m_vecTarget);
  // The throttle is capped at 1 but f is not, and the branches below rely on that. At 30 units f
  // is 0.5, at 120 it is 2, which makes 1 - f negative.
  const f32 f = dist / 60.0f;
  m_fThrottle = std::min(f, 1.0f);
  const f32 vz = m_vecVelocityLocal.z;
  // With the target behind, a jeep rolling backward is slowed when near and sped up when far. At a
  // local speed of -10, a distance of 30 adds 5 to the force and a distance of 120 adds -10.
  if (std::fabs(angle) > kHalfPi) {
    if (vz <= 0) {
      m_vecForce.z -= (1.0f - f) * vz;
    } else {
      Brake();
    }
  } else {
    // DriveForce overwrites the forward force while the other two lines add to it, so it has to
    // come first.
    if (dist > 60.0f) DriveForce();
    if (vz >= 0 && dist < 60.0f) m_vecForce.z -= (1.0f - f) * vz;
    if (vz < 0) Brake();
  }
  if (dist > 10.0f) pullToward(1.0f / 240.0f);
  procChasePlayerSub(rel);
  m_iCamTargetPriority = 3;
  setCamTarget();
}

// Each stage places the offset that procAiChasePlayer aims at on its next call. The stage number
// is not changed here; some stages just raise m_bAdvance when they are done.
void TVehicleAlly::procChasePlayerSub(const Vec3& rel) {
  const bool entry = m_bAIModeSubJustChange;
  const f32 t = m_fAIModeSubTime;
  switch (m_iAIModeSub) {
    case 0: {
      if (entry) {
        m_bThrowObj = false;
        m_vecTargetOffset = {0, 0, -27.5f};
      }
      m_iTargetGet = 1;
      m_vecCamTargetOffset = {0, 20.0f, 0};
      // Close to the vehicle the jeep gains speed along its present course, in world axes, on top
      // of the drive force.
      if (horizontalDistance(translationOf(m_mtxPos), g_pVehicle->m_vPos) < 60.0f) {
        m_vecAccel.x += 0.8f * m_vecVelocity.x;
        m_vecAccel.z += 0.8f * m_vecVelocity.z;
      }
      if (t < 2.0f) m_vecForce.z -= 0.8f * m_vecVelocityLocal.z;
      // For the first 4 seconds the jeep is drawn in behind the vehicle. Then the target weaves 20
      // units to either side; at t = 4 the side offset is -20 * sin(8), about -19.8.
      if (t >= 4.0f) {
        m_vecTargetOffset = {-20.0f * std::sin(2.0f * t), 0, m_fTargetOffsetBackZ};
      } else {
        pullToward(1.0f / 120.0f);
      }
      break;
    }
    case 1:
      if (entry) {
        const f32 r1 = rand01();
        const f32 r2 = rand01();
        // With draws from 0 to 1, x falls between -58 and -52 and z between -5 and 5, which is
        // alongside the vehicle.
        m_vecTargetOffset = {r1 * 6.0f - 3.0f - 55.0f, 0, r2 * 10.0f - 5.0f};
        say(149, vrbSoundGetOSQFileName(149), 2.0f, 0.0f);
      }
      m_iTargetGet = 0;
      m_bAdvance = t > 2.0f;
      break;
    case 2: procRam(rel); break;
    case 3: {
      if (entry) m_bAdvance = false;
      TObjAiAM* rider = getRider(2);
      if (rider != nullptr) {
        m_vecTargetOffset = {-55.0f, 0, 54.0f};
        // The test for stage 0 makes this a single push, so a rider that has moved on is not set
        // back.
        if (rider->m_iAIStage == 0 && t > 1.0f) rider->m_iAIStage = 1;
      } else {
        m_vecTargetOffset = {-60.0f, 0, 42.0f};
      }
      pullToward(1.0f / 60.0f);
      // Without the rider there is nothing to wait for and the stage is done at once, even on its
      // first call.
      if (t > 4.0f || rider == nullptr) m_bAdvance = true;
      break;
    }
    case 4:
      if (entry) {
        if (TObjAiAM* rider = getRider(1)) {
          rider->m_sceneObject.m_bOneShotMotion = true;
          rider->requestAIMode(TObjAiAM::AIMODE_ACT05);
        }
        say(298, vrbSoundGetOSQFileName(298), 2.0f, 0.0f);
        say(150, vrbSoundGetOSQFileName(150), 1.0f, 2.0f);
      }
      // Drawn anew on each call, so the target jitters between 35 and 45 ahead, and the slow pull
      // smooths this out.
      m_vecTargetOffset = {-45.0f, 0, rand01() * 10.0f - 5.0f + 40.0f};
      pullToward(1.0f / 60.0f);
      break;
    default: break;
  }
}

// A ram goes through arming, a hit and a rest. The jeep swings beside the vehicle, arms while it
// keeps some distance, and strikes when it comes close; m_bRamArmed then stops one contact from
// counting again on the next call.
void TVehicleAlly::procRam(const Vec3& rel) {
  m_iTargetGet = 2;
  m_vecCamTargetOffset = {0, 17.5f, 0};
  // A reference, not a copy: assigning t rewinds the sub-mode clock. While t is negative the swing
  // below is skipped and the offset stays where the last hit put it.
  f32& t = m_fAIModeSubTime;
  if (t > 0) {
    // Swings the target sideways: x is -50 at t = 0, about -44 at t = pi/2 and -70 at t = pi.
    m_vecTargetOffset = {-20.0f * std::sin(-t) - 50.0f - 20.0f * std::sin(t / 2.0f), 0, 40.0f};
    pullToward(1.0f / 120.0f);
    if (t > 5.0f) t = rand01() * 2.5f - 2.5f;
  }
  // Arming ends at -40 but a hit needs x above -35, so the jeep has to close in by 5 more units
  // before it strikes.
  if (!m_bRamArmed && 1.0f - s_fDistPlayerJeepDiffX < rel.x && rel.x < -40.0f) m_bRamArmed = true;
  if (m_bRamArmed && -40.0f < rel.z && rel.z < 40.0f && rel.x > -35.0f) {
    const f32 r1 = rand01();
    const f32 r2 = rand01();
    const f32 r3 = rand01();
    m_vecAngAccel.z += 120.0f;
    // Throws the jeep away from the vehicle along its own x axis. With s_fChasePlayerCollPow at 0
    // the force lies between -300 and -600.
    m_vecForce.x += (r1 * 5.0f + 5.0f + s_fChasePlayerCollPow) * -60.0f;
    m_vecTargetOffset = {-55.0f - (r2 * 5.0f + 10.0f), 0, 40.0f};
    test_request_osq(kRamSound, -1, 0, 0, false);
    m_bRamArmed = false;
    // Gives a rest of half to one second before the swing starts again.
    t = r3 * 0.5f - 1.0f;
    const _sVector3d p = translationOf(m_mtxPos);
    const _sVector3d& vehicle = g_pVehicle->m_vPos;
    const _sVector3d mid = (p + vehicle) * 0.5f + _sVector3d{0, 1.0f, 0};
    startLayout(hitData(vrbFenwirth::kHitMetal), mid, vehicle - mid);
    VRBEnemyBase::SpecialCtrlSetSeatSwing(8, 0, 1, 0);
  }
  // The jeep strayed too far out while armed, so the same blow is dealt the other way, without
  // sparks or a new offset. With a limit of 90, arming needs x above -89 and this needs x below
  // -90, so the two cannot both hold.
  if (m_bRamArmed && rel.x < -s_fDistPlayerJeepDiffX) {
    const f32 r1 = rand01();
    const f32 r2 = rand01();
    m_vecAngAccel.z -= 120.0f;
    m_vecForce.x -= (r1 * 5.0f + 5.0f + s_fChasePlayerCollPow) * -60.0f;
    test_request_osq(kRamSound, -1, 0, 0, false);
    m_bRamArmed = false;
    t = r2 * 0.5f - 1.0f;
  }
  // Comes after the ram logic, so on the first call this offset replaces one set above. m_bAdvance
  // must be cleared before the test at the end, which may raise it.
  if (m_bAIModeSubJustChange) {
    m_bAdvance = false;
    m_vecTargetOffset = {-55.0f, 0, rand01() * 10.0f - 5.0f + 40.0f};
    if (TObjAiAM* rider = getRider(4)) {
      rider->requestAIMode(TObjAiAM::AIMODE_ACT04);
      // Passed without a voice because the voice is started separately below, with a duration of
      // 10 rather than the subtitle's 2.
      say(301, nullptr, 2.0f, 0.0f);
      auto* voice = new TDirectionSound;
      voice->initSubtitle("SRN_000.osq", 10.0f, 0.0f);
      voice->m_iWaitMode = TDirection::WAIT_NONE;
      voice->m_bForce = false;
    }
    for (int slot : {3, 5}) {
      if (TObjAiAM* rider = getRider(slot)) rider->m_eAIMode = TObjAiAM::AIMODE_ACT02;
    }
  }
  const TObjAiAM* rider4 = getRider(4);
  // Uses the rider's own clock, since the jeep's sub-mode time is rewound by every ram.
  if (rider4 != nullptr && rider4->m_eAIMode == TObjAiAM::AIMODE_ACT04 && rider4->m_fAIModeTime > 2.0f) {
    m_bAdvance = true;
  }
}

// Drives along the route while keeping clear of the player vehicle. Riders 2 and 1 come aboard on
// entry, and procChaseSplineSub brings in the others one by one.
void TVehicleAlly::procAiChaseSpline() {
  if (m_bAIModeJustChange) {
    if (TObjAiAM* rider = makeRider(2, TObjAiAM::AIMODE_ACT04)) makeArms(rider);
    makeRider(1, kRiderAIMode);
  }
  _sMatrix34 frame;
  if (getVehicleFrame(&frame)) {
    const _sVector3d rel = getRelativePos(frame);
    procSplineFrame();
    // Changing the mode here makes the test for mode 3 below fail, so route steering stops in this
    // same call while side grip and the sub-mode step still run.
    if (isSplineEnd()) m_iAIMode = 2;
    const _sVector3d p = translationOf(m_mtxPos);
    const f32 dist = horizontalDistance(p, g_pVehicle->m_vPos);
    const f32 d = s_fDistBrakingPlayerWithSpline;
    if (std::fabs(rel.y) < d && dist < d - rel.y) {
      // The nearer the vehicle, the stronger the slowing: with d = 100 and a distance of 50 the
      // jeep keeps 95 percent of its ground speed.
      const f32 keep = 1.0f - 0.1f * (1.0f - dist / d);
      m_vecVelocity.x *= keep;
      m_vecVelocity.z *= keep;
    }
    if (m_iAIMode == 3) {
      const f32 angle = steerToward(getSplineAimPos());
      m_fThrottle = 1.5f;
      if (std::sqrt(rel.x * rel.x + rel.z * rel.z) < 16.0f) {
        m_vecVelocity.x *= 0.98f;
        m_vecVelocity.z *= 0.98f;
      }
      // Drives on just while the jeep is more than 60 behind the vehicle, shifted by the height
      // difference. At equal height, z = -80 drives and z = -50 brakes.
      if (std::fabs(angle) <= kHalfPi && rel.z < rel.y - 60.0f) {
        DriveForce();
      } else if (m_vecVelocityLocal.z > 0) {
        Brake();
      }
    }
  }
  // Resists sideways sliding, on top of the grip that Gimmick adds.
  m_vecForce.x -= 8.0f * m_vecVelocityLocal.x;
  turnYaw(m_mtxPos, m_fSteer * 10.0f / 60.0f);
  procChaseSplineSub();
  if (m_iCamTargetPriority > 0) setCamTarget();
}

// Stage 0 opens fire, and stages 1 to 3 fill one seat each, half a second into the stage at the
// earliest for moving on. From stage 4 on nothing happens.
void TVehicleAlly::procChaseSplineSub() {
  const f32 t = m_fAIModeSubTime;
  constexpr f32 kStepTime = 0.5f;
  switch (m_iAIModeSub) {
    case 0: {
      // Until this time the shots are effects aimed at random points beside the vehicle, x from
      // -60 to -30 and z from -20 to 20. Afterwards rider 2's gun does the shooting.
      if (t < s_fChaseSplineAct00) {
        _sMatrix34 frame;
        if (getVehicleFrame(&frame)) {
          const f32 r1 = rand01();
          const f32 r2 = rand01();
          directionShot(Math::transformPoint(frame, {r1 * 30.0f - 60.0f, 0, r2 * 40.0f - 20.0f}));
        }
      } else if (const TObjAiAM* rider = getRider(2); rider != nullptr && rider->m_iArmsID != -1) {
        // The gun can end before its rider, so it is looked up by id on each call, and the cast
        // turns away a task of another kind.
        auto* task = static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<vud::ULong>(rider->m_iArmsID)));
        if (auto* gun = dynamic_cast<TObjArms*>(task)) gun->m_bShot = true;
      }
      if (t > kStepTime && getRider(4) == nullptr) makeRider(4, kRiderAIMode);
      m_iCamTargetPriority = m_fAIModeTime > s_fChaseSplineAct01 ? 3 : 0;
      if (t > 2.0f) m_iAIModeSub = 1;
      break;
    }
    case 1:
    case 2:
    case 3: {
      // Indexed by the stage number; entry 0 is a filler, as stage 0 does not come here.
      static constexpr int kSlot[4] = {0, 4, 5, 3};
      const int slot = kSlot[m_iAIModeSub];
      if (getRider(slot) == nullptr) makeRider(slot, kRiderAIMode);
      if (t > kStepTime) m_iAIModeSub += 1;
      break;
    }
    default: break;
  }
}

void TVehicleAlly::procAiShotRum() {
  if (!m_bAIModeJustChange) return;
  m_bTireFire = false;
  makeCrew(false);
}

// Follows the route with burning tires and stops at its end. Between a forward speed of 45 and a
// sharp turn away from the route there is neither drive nor brake, so the jeep coasts.
void TVehicleAlly::procAiCourseOut() {
  if (m_bAIModeJustChange) {
    m_bTireFire = true;
    makeCrew(false);
  }
  const bool vehicle = g_pVehicle != nullptr;
  if (vehicle) {
    procSplineFrame();
    const f32 angle = steerToward(getSplineAimPos());
    m_fThrottle = 1.5f;
    if (std::fabs(angle) > kHalfPi) {
      if (m_vecVelocityLocal.z > 0) Brake();
    } else if (m_vecVelocityLocal.z < 45.0f) {
      DriveForce();
    }
  }
  m_vecForce.x -= 8.0f * m_vecVelocityLocal.x;
  turnYaw(m_mtxPos, m_fSteer * 10.0f / 60.0f);
  if (m_iAIModeSub == 0) m_iCamTargetPriority = m_fAIModeTime > 0.8f && m_fAIModeTime < 3.0f ? 3 : 0;
  if (m_iCamTargetPriority > 0) setCamTarget();
  // Repeated on each call after the end is reached, which cancels speed gained since the last one.
  if (vehicle && isSplineEnd()) {
    m_iCamTargetPriority = 0;
    m_vecVelocity = _sVector3d::zero;
  }
}

// Brings the jeep up from behind to a point ahead of the vehicle. Stage 0 picks the point, stage 1
// closes in and stage 2 holds on to it and raises m_bEscSt1Boss.
void TVehicleAlly::procAiEscapeBoss() {
  if (m_bAIModeJustChange) {
    m_bTireFire = false;
    makeCrew(true);
  }
  _sMatrix34 frame;
  if (!getVehicleFrame(&frame)) return;
  // A full turn is 65536 units, so 16384 gives pi/2.
  const f32 yaw = static_cast<f32>(g_pVehicle->m_angle.y) * (2.0f * kPiVehicleAllyAI / 65536.0f);
  const f32 c = std::cos(yaw);
  const f32 s = std::sin(yaw);
  const _sVector3d& o = m_vecTargetOffset;
  // Turns the offset by yaw alone, so the vehicle's pitch and roll do not tilt the target. At a
  // yaw of pi/2 the offset (120, 0, 200) becomes (200, 0, -120).
  m_vecTarget = g_pVehicle->m_vPos + _sVector3d{c * o.x + s * o.z, o.y, -s * o.x + c * o.z};
  const _sVector3d rel = getRelativePos(frame);
  const f32 angle = steerToward(m_vecTarget);
  const _sVector3d p = translationOf(m_mtxPos);
  const f32 dist = horizontalDistance(p, m_vecTarget);
  m_fThrottle = 1.5f;
  const f32 vz = m_vecVelocityLocal.z;
  if (std::fabs(angle) <= kHalfPi && rel.z < rel.y - 60.0f) {
    if (dist > 60.0f) DriveForce();
    if (vz >= 0 && dist < 60.0f) m_vecForce.z -= (1.0f - dist / 60.0f) * vz;
    if (vz < 0) Brake();
  }
  const f32 t = m_fAIModeSubTime;
  switch (m_iAIModeSub) {
    case 0:
      m_vecTargetOffset = {120.0f, 0, rand01() * 10.0f - 5.0f + 200.0f};
      m_iAIModeSub = 1;
      break;
    case 1: {
      m_iTargetGet = 0;
      const _sVector3d way = {m_vecTarget.x - p.x, 0, m_vecTarget.z - p.z};
      const f32 length = std::sqrt(way.x * way.x + way.z * way.z);
      if (length > 0) {
        // Unlike pullToward this covers the same length on each call, 150 * kStep, however far the
        // target is. The test on length avoids dividing by zero.
        const f32 move = 300.0f * kStep * 0.5f / length;
        m_mtxPos.m[0][3] += way.x * move;
        m_mtxPos.m[2][3] += way.z * move;
      }
      turnYaw(m_mtxPos, m_fSteer * 10.0f / 60.0f);
      // Any one of these ends the approach; the limit of 8 seconds keeps the stage from lasting
      // forever when the jeep cannot catch up.
      if (dist < 15.0f || rel.z > -80.0f || t > 8.0f) {
        m_iAIModeSub = 2;
        m_bThrowObj = false;
      }
      break;
    }
    case 2:
      if (t > 0) {
        pullToward(1.0f / 60.0f);
        turnYaw(m_mtxPos, m_fSteer * 10.0f / 60.0f);
        // The ground speed is cleared so that the pull alone moves the jeep.
        m_vecVelocity.x = 0;
        m_vecVelocity.z = 0;
      }
      if (t > 0.25f) {
        m_bEscSt1Boss = true;
        m_bAdvance = true;
      }
      break;
    case 3: biginBroke(); break;
    default: break;
  }
}

// Two separate timers pace the effect and its sound, and they run down just while this is called.
// Effects are 0.15 to 0.2 seconds apart, sounds at least 0.016.
void TVehicleAlly::directionShot(Vec3 target) {
  m_fShotWait -= kStep;
  m_fShotSoundWait -= kStep;
  if (m_fShotWait <= 0) {
    m_fShotWait = 0.15f + rand01() * 0.05f;
    const _sVector3d muzzle = Math::transformPoint(m_mtxPos, {0, 25.0f, 0});
    startLayout(hitData(vrbFenwirth::kHitMachineGun), muzzle, target - translationOf(m_mtxPos));
  }
  if (m_fShotSoundWait <= 0) {
    m_fShotSoundWait = 0.016f;
    auto* cue = new TDirectionAudio;
    cue->initSubtitle(static_cast<int>(kGunfireCue), 5.0f, 0.0f);
    cue->m_iWaitMode = TDirection::WAIT_NONE;
  }
}

// Called by Collision on a hard landing. Nothing is thrown while two pieces of cargo already
// exist.
void TVehicleAlly::GimmickThrowObj() {
  if (!m_bThrowObj || TObjSphere::s_iCount > 1) return;
  if (!TObjBase::canCreate("ally jeep cargo")) return;
  // The 65536 possible values divide evenly by 4, so each model is equally likely.
  const u32 k = (ov::_sRandom::getRandMT_U32() & 0xFFFF) % 4;
  auto* cargo = new TObjSphere(kCargoModel[k], 5.0f, TObjSphere::SHADE_CASTER_RECEIVER);
  VrbObjModulePhysicsCore& body = cargo->m_Core;
  body.m_matWorld = m_mtxPos;
  const f32 r1 = rand01();
  const f32 r2 = rand01();
  const _sVector3d offset = Math::rotate(m_mtxPos, {r1 - 0.5f, 10.0f, r2 * 10.0f});
  body.m_matWorld.m[0][3] += offset.x;
  body.m_matWorld.m[1][3] += offset.y;
  body.m_matWorld.m[2][3] += offset.z;
  // Turns the jeep's movement since m_mtxPosOld into a velocity with a factor of 19.5: a shift of
  // 2 units gives the cargo 39.
  constexpr f32 kCarry = 60.0f * 0.5f * 0.65f;
  const f32 r3 = rand01();
  body.m_vVelocity = {(m_mtxPos.m[0][3] - m_mtxPosOld.m[0][3]) * kCarry, r3 * 10.0f + 30.0f,
                      (m_mtxPos.m[2][3] - m_mtxPosOld.m[2][3]) * kCarry};
  const f32 a = rand01() * 20.0f - 10.0f;
  const f32 b = rand01() * 20.0f - 10.0f;
  const f32 c = rand01() * 20.0f - 10.0f;
  body.m_vAngVelocity = {a, b, c};
  body.setCollisionMode(2);
  const f32 r4 = rand01();
  cargo->setParamAll(0.1f, 0.1f, 0.01f, r4 * 0.2f - 0.1f + 0.8f);
  body.m_fFriction = 0.9f;
  cargo->m_fAliveTime = 3.0f;
  // Handed to the physics last, when position, speed and collision mode are all set.
  TVrbObjModulePhysicsCoreTerminal::add(&body, cargo->m_iID);
}
