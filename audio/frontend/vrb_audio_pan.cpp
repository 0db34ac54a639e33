// 3D panning: four speaker gains from the direction and distance of a source
// as the game camera sees it, with the seat's rotation added so that a sound
// stays where it is in the game world while the seat turns.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/frontend/vrb_audio.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/ScreenManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::_sVector4d;

f32 seat_rotate_buf = 0.0f;

namespace {

constexpr f32 kPi = std::numbers::pi_v<f32>;
constexpr f32 kQuarter = kPi / 4;
constexpr f32 kHalf = kPi / 2;

}  // namespace

_sVector3d calc_game_camera_position(const _sVector3d& p) {
  const acpCamera* camera = g_pAcpMain != nullptr && g_pAcpMain->m_pCameraManager != nullptr
                                ? g_pAcpMain->m_pCameraManager->getCamera(acpCameraManager::CAMERA_GAME)
                                : nullptr;
  if (camera == nullptr) return p;
  const _sMatrix34& m = camera->mtxView;
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

namespace {

// The direction of a camera-space point: 0 straight ahead, positive to the
// left, +-pi behind.
f32 directionOf(const _sVector3d& p) { return std::atan2(-p.x, -p.z); }

// The angle warp phi = theta - w sin 2 theta, which leaves 0, +-pi/2 and +-pi
// in place and draws the diagonals towards the sides (w = -0.5).
f32 warp(f32 theta, f32 w) {
  return static_cast<f32>(static_cast<double>(theta) - static_cast<double>(w) * std::sin(2.0 * theta));
}

// Sends 0-3 the gains with the rear pair scaled, 4 (centre) 0, 5 (low
// frequency) the distance gain; 6 and 7 0.
OrvAuPlyOutputParameter_Obj sendsOf(const _sVector4d& gains, f32 distanceGain, f32 rearFactor) {
  OrvAuPlyOutputParameter_Obj s = {};
  s.level[0] = gains.x;
  s.level[1] = gains.y;
  s.level[2] = gains.z * rearFactor;
  s.level[3] = gains.w * rearFactor;
  s.level[4] = 0.0f;
  s.level[5] = distanceGain;
  return s;
}

}  // namespace

void calc_volume_4ch_base(float a, _sVector4d& gains) {
  // Each speaker's gain falls linearly from 1 at its own angle to 0 at its
  // neighbours'; x is the distance from its angle in quarter turns, 1 (no
  // gain) outside its sector.
  const f32 x0 = a >= -kQuarter && a < 3 * kQuarter ? (a - kQuarter) / kHalf : 1.0f;
  const f32 x1 = a >= -3 * kQuarter && a < kQuarter ? (a + kQuarter) / kHalf : 1.0f;
  f32 x2 = 1.0f;
  if (a >= kQuarter || a < -3 * kQuarter) x2 = ((a < -3 * kQuarter ? a + 2 * kPi : a) - 3 * kQuarter) / kHalf;
  f32 x3 = 1.0f;
  if (a >= 3 * kQuarter || a < -kQuarter) x3 = ((a >= 3 * kQuarter ? a - 2 * kPi : a) + 3 * kQuarter) / kHalf;
  gains = {1.0f - std::fabs(x0), 1.0f - std::fabs(x1), 1.0f - std::fabs(x2), 1.0f - std::fabs(x3)};
}

float calc_volume_distance_base(float d, const __pan3d_data& p, _sVector4d& gains) {
  if (d < p.nearDistance) {
    const f32 f = d / p.nearDistance;
    const f32 s = (p.nearDistance - d) / p.nearDistance * p.nearLevel;
    gains = {gains.x * f + s, gains.y * f + s, gains.z * f + s, gains.w * f + s};
    return 1.0f;
  }
  // A sheet without a fade length steps to the far level at the near
  // distance (the fade would divide 0 by 0).
  const f32 g = p.fadeLength > 0.0f
                    ? 1.0f - (1.0f - p.farLevel) * std::min(p.fadeLength, d - p.nearDistance) / p.fadeLength
                    : p.farLevel;
  gains = {gains.x * g, gains.y * g, gains.z * g, gains.w * g};
  return g;
}

void calcSpeakerVolumeForOSQ(const _sVector3d& position, _sVector4d& gains) {
  calc_volume_4ch_base(warp(directionOf(position), pan3d_data_default.angleWarp), gains);
  calc_volume_distance_base(std::sqrt(position.x * position.x + position.z * position.z), pan3d_data_default, gains);
}

int testSound::calc_3d(AUPlayer* player, const __pan3d_data* pan, bool local) {
  player->m_dry = {};
  const _sVector3d p = local ? player->m_vPos : calc_game_camera_position(player->m_vPos);
  _sVector4d gains;
  f32 distanceGain;
  if (isAllSpeakerCue(player->m_uCueId)) {
    calc_volume_4ch_base(0.0f, gains);
    distanceGain = calc_volume_distance_base(0.0f, pan3d_data_default, gains);
  } else {
    const __pan3d_data& prm = pan == nullptr || pan->nearDistance < 0.0f ? pan3d_data_default : *pan;
    f32 theta = directionOf(p) + seat_rotate_buf;
    if (theta < -kPi) {
      theta += 2 * kPi;
    } else if (theta > kPi) {
      theta -= 2 * kPi;
    }
    calc_volume_4ch_base(warp(theta, prm.angleWarp), gains);
    distanceGain = calc_volume_distance_base(std::sqrt(p.x * p.x + p.z * p.z), prm, gains);
  }
  player->m_dry = sendsOf(gains, distanceGain, m_fRearFactor);
  orvAuPly_SetDrySendLevel(player->m_pPlayer, &player->m_dry);
  orvAuPly_SetWetSendLevel(player->m_pPlayer, &wet_test);
  return 1;
}

void testSound::pan_front(AUPlayer* player) {
  _sVector4d gains;
  calc_volume_4ch_base(m_fFrontAngle, gains);
  player->m_dry = sendsOf(gains, 1.0f, m_fRearFactor);
  orvAuPly_SetDrySendLevel(player->m_pPlayer, &player->m_dry);
}

void testSound::pan_by_mode(AUPlayer* player) {
  const bool known = player->m_iSheet >= 0 && player->m_iSheet <= kCueSheetLast;
  const __pan3d_data* pan = known ? &csb_data_table[player->m_iSheet].pan : nullptr;
  switch (player->m_iPanMode) {
    case AU_PAN_FRONT: pan_front(player); break;
    case AU_PAN_3D: calc_3d(player, pan, false); break;
    case AU_PAN_LOCAL: calc_3d(player, pan, true); break;
    default: break;
  }
}

void testSound::update_seat_angle() {
  f32 angle = 0.0f;
  if (g_pCbord != nullptr && m_bSeatCompensation) {
    const u8 position = g_pCbord->m_status.angle;
    angle = position == 0 ? 0.0f : position * VRBCbord::kAngleStep - g_pCbord->m_fHomeAngle;
    if (g_pScreenManager != nullptr && g_pScreenManager->m_iScreenState == 1) angle -= kPi;
    if (angle <= -kPi) {
      angle += 2 * kPi;
    } else if (angle > kPi) {
      angle -= 2 * kPi;
    }
  }
  seat_rotate_buf = angle;
}
