// The last-shot finale, the kidnap and the direct recoil motor requests.
#include "audio/frontend/vrb_audio.h"
#include "game/player/Player.h"
#include "game/player/PlayerLocal.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"

using namespace playerlocal;

namespace {

// Finale phases: none, start, aiming; then the shot's phases that only a
// caller of their own enters.
enum : int { LS_NONE, LS_START, LS_AIM, LS_SHOT, LS_EFFECT, LS_WAIT, LS_DONE };
// The aiming pose and the shot's motions (left arm; right arm and weapon).
constexpr int kAimMotion[2] = {20, 18}, kShotMotion[2] = {21, 19};
// The shot's effect: after this many frames, 1.5 below and 7 in front of the
// game camera, aimed 60 ahead along its view.
constexpr int kEffectFrames = 3;
constexpr f32 kEffectBelow = 1.5f, kEffectAhead = 7.0f, kEffectAim = 60.0f;
// The stage manager's reply that releases one wait of the ride's script.
constexpr s32 kReplyRelease = 7;
// The kidnapped pose and its parameters; the kidnap instructions' delay.
constexpr int kUdeKidnap = 13;
constexpr int kKidnapParam[3] = {6, 4, 4};
constexpr int kKidnapDelay = 61;
constexpr s32 kNoRearm = 99999;

}  // namespace

void acpPlayer::setStartLastShoot() {
  lastShootPhase = LS_START;
  udeDrop();
  udeMode = 0;
  udePhase = 0;
  poseCtrl = 1;
}

void acpPlayer::udeDrop() {
  if (udeMode != 0) udeMode = udeModeReq = udePhase = 0;
  sightOn = armed = poseCtrl = 0;
  raiseCount = raiseLength = kRaiseLength;
  lowerCount = 0;
  motor(false);
}

void acpPlayer::LastShootExec() {
  switch (lastShootPhase) {
    case LS_START:
      udeMotions(kAimMotion[0], kAimMotion[1], kAimMotion[1], true);
      lastShootFrame = 0;
      lastShootPhase = LS_AIM;
      break;
    case LS_SHOT:
      udeMotions(kShotMotion[0], kShotMotion[1], kShotMotion[1], true);
      lastShootPhase = LS_EFFECT;
      break;
    case LS_EFFECT:
      if (++lastShootFrame < kEffectFrames) break;
      if (index == 0) startLastShootEffect();
      lastShootFrame = 0;
      lastShootPhase = LS_WAIT;
      break;
    case LS_WAIT:
      if (udeMods[0].getMotionStatus()) break;
      setEndLastShoot();
      if (g_pStageManager != nullptr && g_pStageManager->m_pEventStageManager != nullptr) {
        g_pStageManager->m_pEventStageManager->reply = kReplyRelease;
      }
      g_GameStatus = 1;
      if (isInPlay()) {
        lowerGunForFinale();
      } else {
        poseCtrl = 0;
      }
      lastShootPhase = LS_DONE;
      break;
    case LS_DONE:
      lastShootPhase = LS_NONE;
      break;
    default:
      break;
  }
  if (!isInPlay()) {
    gunPut = 0;
    put_sight();
  }
}

void acpPlayer::startLastShootEffect() {
  const acpCameraManager* cameras = acpCameraManager::getMain();
  const acpCamera* cam = cameras != nullptr ? cameras->getCamera(acpCameraManager::CAMERA_GAME) : nullptr;
  if (cam == nullptr || g_pFenwirth == nullptr) return;
  const ov::_sSerial::_sMatrix34& m = cam->m_mtxViewInv;
  // Camera space: x right, y up, looking along -z.
  auto toWorld = [&m](f32 x, f32 y, f32 z, bool point) {
    const f32 w = point ? 1.0f : 0.0f;
    return ov::_sSerial::_sVector3d{m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3] * w,
                                    m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3] * w,
                                    m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z + m.m[2][3] * w};
  };
  const ov::_sSerial::_sVector3d pos = toWorld(0.0f, -kEffectBelow, -kEffectAhead, true);
  const ov::_sSerial::_sVector3d dir = toWorld(0.0f, 0.0f, -kEffectAim, false);
  release(lastShootSlot);
  lastShootSlot = g_pFenwirth->set(g_pFenwirth->getDataNo("mn_finalshot01.fnr", 0), pos, dir,
                                   vrbFenwirth::MOVE_POS_DIR, 0);
}

void acpPlayer::lowerGunForFinale() {
  udeDrop();
  OffHpGauge();
  OffScore2D();
}

void acpPlayer::setShootLastShoot() {
  g_GameStatus = 1;
  if (isInPlay()) lowerGunForFinale();
}

void acpPlayer::setEndLastShoot() {
  if (lastShootPhase != LS_NONE) {
    lastShootPhase = LS_NONE;
    setKamae();
    poseCtrl = 0;
  }
  release(lastShootSlot);
}

bool acpPlayer::startKidnap() {
  rearmCount = kNoRearm;
  kidnapped = 1;
  kidnap2DDelay = kKidnapDelay;
  if (!isInPlay()) return false;
  if (udeMode == 0 || udeMode == 1 || udeMode == 5) {
    for (int i = 0; i < 3; ++i) udeReqParam[i] = kKidnapParam[i];
    udeModeReq = kUdeKidnap;
    return true;
  }
  g_dbgConsole.printf("illegal Ude Request   now : %d     req : %d \n", udeMode, kUdeKidnap);
  return false;
}

void acpPlayer::endKidnap(int frames) {
  kidnapped = 0;
  kidnap2DDelay = 1;
  rearmCount = frames;
}

void acpPlayer::GunMotorOnReq() { g_uJvsOutput |= motorBit(); }
void acpPlayer::GunMotorOffReq() { setJvsOutputOff(motorBit()); }
