// The factories of the first stage's scenes with the allied jeep.
#include <cmath>

#include "game/object/ObjPhysicsCore.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraMath.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/Angle.h"
#include "game/stage/StageManager.h"
#include "game/stage/VehicleAlly.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using Math = acpCameraMath;

constexpr const char* kFightRoute = "st1_parts04a_companion.ixo";
constexpr const char* kSuggestedRoute = "st1_parts05b_companion.ixo";
constexpr const char* kSuggestedRouteB = "st1_parts05b_companion_b.ixo";
constexpr f32 kBinaryAngle = 9.58738e-5f;      // radians of one binary-angle unit
// 500000 units an hour, about 138.9 a second.
constexpr f32 kSuggestedSpeed = 500000.0f / 3600.0f;

// Ends the current jeep (its riders with it) and makes the new current one.
TVehicleAlly* replaceJeep() {
  // Ended before the static pointer moves on, as the old jeep is reached through that pointer
  // here.
  if (TVehicleAlly::m_pVehicleAlly != nullptr) TVehicleAlly::m_pVehicleAlly->terminate();
  auto* jeep = new TVehicleAlly;
  TVehicleAlly::m_pVehicleAlly = jeep;
  return jeep;
}

// Whether what the factory needs is there; says once per call when not.
bool inPlay(const char* who, bool vehicle, bool stage) {
  if ((!vehicle || g_pVehicle != nullptr) && (!stage || g_pStageManager != nullptr)) return true;
  // When both are absent the message names the vehicle.
  g_dbgConsole.errPrintf("%s: no %s: the jeep stands at the origin\n", who,
                         vehicle && g_pVehicle == nullptr ? "ride vehicle" : "stage manager");
  return false;
}

void placeAt(_sMatrix34& m, const _sVector3d& p) {
  m.m[0][3] = p.x;
  m.m[1][3] = p.y;
  m.m[2][3] = p.z;
}

// The route placed by the current area slot; the posture at route frame
// `from`, heading toward frame `from` + 1 over the ground.
void startOnRoute(TVehicleAlly* jeep, const char* route, int from) {
  jeep->setSplineFile(jeep, route);
  // Set ahead of the first getSplinePos, so that the positions read below are those of the placed
  // route.
  jeep->m_mtxSpline = g_pStageManager->getNowOffsetMatrix();
  const _sVector3d p = jeep->getSplinePos(static_cast<f32>(from));
  const _sVector3d d = jeep->getSplinePos(static_cast<f32>(from + 1)) - p;
  jeep->m_mtxPos = _sMatrix34::unit;
  placeAt(jeep->m_mtxPos, p);
  // Matches turnYaw, whose forward axis is (sin a, 0, cos a): a step of (1, 0, 1) gives pi/4. The
  // height difference is left out, so the jeep starts level even on a slope.
  TVehicleAlly::turnYaw(jeep->m_mtxPos, std::atan2(d.x, d.z));
}

void fightRoute(TVehicleAlly* jeep) { startOnRoute(jeep, kFightRoute, 0); }

// Only n = 2 selects the second route. Without a stage manager the route is still loaded, but the
// jeep gets no placement and no starting speed.
void suggestedRoute(int n, const char* who) {
  TVehicleAlly* jeep = replaceJeep();
  jeep->m_iAIMode = 5;
  const char* route = n == 2 ? kSuggestedRouteB : kSuggestedRoute;
  if (!inPlay(who, false, true)) {
    jeep->setSplineFile(jeep, route);
    return;
  }
  startOnRoute(jeep, route, 2);
  // The direction comes from route frames 0 and 1, while the posture set above comes from frames 2
  // and 3.
  jeep->m_vecVelocity = getVecNormalize(jeep->getSplinePos(1) - jeep->getSplinePos(0)) * kSuggestedSpeed;
}

_sVector3d vehicleVelocity() { return g_pVehicle->m_vVelocity; }

}  // namespace

// The position passed in is ignored, because the route's first frame decides where the jeep
// starts.
void new_VehicleAlly_1stFightWithAlly(_sVector3d) {
  TVehicleAlly* jeep = replaceJeep();
  jeep->m_iAIMode = 3;
  if (!inPlay("new_VehicleAlly_1stFightWithAlly", true, true)) {
    jeep->setSplineFile(jeep, kFightRoute);
    return;
  }
  // Takes over just the z part of the vehicle's velocity, times 60: a value of 2 becomes 120.
  // startOnRoute leaves the velocity alone, so it survives the placement.
  jeep->m_vecVelocity = {0, 0, 60.0f * vehicleVelocity().z};
  fightRoute(jeep);
}

void new_VehicleAlly_1stSuggestedRoute(int n) { suggestedRoute(n, "new_VehicleAlly_1stSuggestedRoute"); }

void new_VehicleAlly_1stBoss() {
  TVehicleAlly* jeep = replaceJeep();
  jeep->m_iAIMode = 6;
  _sMatrix34 frame;
  // The second test also fills the frame, so nothing below may use it before this line.
  if (!inPlay("new_VehicleAlly_1stBoss", true, false) || !TVehicleAlly::getVehicleFrame(&frame)) return;
  jeep->m_mtxPos = frame;
  // Measured in the vehicle's own axes: 120 toward negative x, 40 up and 120 behind. The jeep
  // keeps the vehicle's rotation.
  placeAt(jeep->m_mtxPos, Math::transformPoint(frame, {-120.0f, 40.0f, -120.0f}));
  jeep->m_vecVelocity = vehicleVelocity();
}

// Builds the posture from binary angles, 16384 being a quarter turn. Yaw, pitch and roll each act
// on the axes already turned, so their order must stay.
void new_VehicleAlly(_sVector3d pos, acpAngle angle) {
  TVehicleAlly* jeep = replaceJeep();
  jeep->m_mtxPos = _sMatrix34::unit;
  TVehicleAlly::turnYaw(jeep->m_mtxPos, static_cast<f32>(angle.y) * kBinaryAngle);
  TVehicleAlly::turnPitch(jeep->m_mtxPos, static_cast<f32>(angle.x) * kBinaryAngle);
  TVehicleAlly::turnRoll(jeep->m_mtxPos, static_cast<f32>(angle.z) * kBinaryAngle);
  placeAt(jeep->m_mtxPos, pos);
}

void new_VehicleAlly() { replaceJeep(); }

// The new jeep first takes the vehicle's pose, which fightRoute then replaces with the start of
// the route. What lasts from the vehicle is its whole velocity, times 60. The argument is unused.
void new_VehicleAllyA(void*) {
  if (!inPlay("new_VehicleAllyA", true, true)) {
    replaceJeep()->m_iAIMode = 3;
    return;
  }
  new_VehicleAlly(g_pVehicle->m_vPos, g_pVehicle->m_angle);
  TVehicleAlly* jeep = TVehicleAlly::m_pVehicleAlly;
  jeep->m_vecVelocity = vehicleVelocity() * 60.0f;
  jeep->m_iAIMode = 3;
  fightRoute(jeep);
}

// Here no route follows, so the jeep stays at the vehicle's own position and posture and starts in
// mode 1.
void new_VehicleAllyB(void*) {
  if (!inPlay("new_VehicleAllyB", true, false)) {
    replaceJeep()->m_iAIMode = 1;
    return;
  }
  new_VehicleAlly(g_pVehicle->m_vPos, g_pVehicle->m_angle);
  TVehicleAlly* jeep = TVehicleAlly::m_pVehicleAlly;
  jeep->m_vecVelocity = vehicleVelocity() * 60.0f;
  jeep->m_iAIMode = 1;
}

// Variants 1 and 3 load the same route and differ just in the name they report.
void new_VehicleAllyC1(void*) { suggestedRoute(1, "new_VehicleAllyC1"); }
void new_VehicleAllyC2(void*) { suggestedRoute(2, "new_VehicleAllyC2"); }
void new_VehicleAllyC3(void*) { suggestedRoute(3, "new_VehicleAllyC3"); }
