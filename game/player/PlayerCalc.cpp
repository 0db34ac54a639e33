// The player's frame: exec and calc, the status machine, the in-play and
// firing steps and the gun modes.
#include <cmath>
#include <cstdio>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/player/Player.h"
#include "game/player/PlayerLocal.h"
#include "game/player/PlayerShot.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/GameParam.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "game/shell/debug/DebugContext.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/System.h"

using namespace playerlocal;

namespace {

// Frames of machine-gun fire before a cartridge cue is due.
constexpr int kShellFrames = 10;
// Oar and slingshot: the stroke's countdown and the arm modes that play it.
constexpr int kSpecialShotCount = 8;
// These must match the request numbers in PlayerArms.cpp, whose enum is local to that file: 3 for
// the oar, 4 for the slingshot, 12 for the stage-start draw.
constexpr int kUdeSwing = 3, kUdeDraw = 4, kUdeGunDraw = 12;
// Frames of status 3 without a combo hit, and shots without one, before the
// combo is paid.
constexpr int kComboFrames = 180, kComboMissShots = 8;

bool heldByGame(int g) { return g >= 1 && g <= 3; }

}  // namespace

void acpPlayer::exec() {
  if (!(g_bContinuePause && !inGame())) calc();
  draw();
}

void acpPlayer::draw() {
  gunPut = 0;
  if (status == STATUS_JOINING || status == STATUS_PLAY || status == STATUS_IN_GAME) put_sight();
}

// One frame in a fixed order. A requested gun mode change comes first, and UdeExec runs after the
// status switch so that an arm request made by fireStep can start in the same frame.
void acpPlayer::calc() {
  autoStart = 0;
  if (gunModeReq != -1) {
    changeGmode(gunModeReq, gunModeForce != 0);
    gunModeReq = -1;
    gunModeForce = 0;
  }
  sightType = sightOn ? 0 : 1;
  input();
  StatusManage();
  if (damagePause != 0) --damagePause;
  if (voicePause != 0) --voicePause;
  if (raiseCount > 0) --raiseCount;

  // The aim ray in camera space, pixel units; without a game camera it
  // keeps its last value.
  if (const acpCameraManager* cameras = acpCameraManager::getMain()) {
    if (const acpCamera* cam = cameras->getCamera(acpCameraManager::CAMERA_GAME)) {
      const f32 w = windowWidth(), h = windowHeight();
      // The window centre becomes the origin and y turns upward. With a 640 by 480 window and a 90
      // degree vertical view, an aim at (320, 240) gives (0, 0, -240).
      gan_v[index][0] = screenX - w * 0.5f;
      gan_v[index][1] = h * 0.5f - screenY;
      gan_v[index][2] = (h * -0.5f) / std::tan(cam->m_fFovY * 0.5f);
    }
  }
  if (lastShootPhase != 0) LastShootExec();

  bool fired = false;
  switch (status) {
    case STATUS_OUT:
      show(sightSlot, false);
      if (startReq) setStart();
      break;
    case STATUS_JOINING:
      show(sightSlot, false);
      sightTypeStep();
      break;
    case STATUS_LEAVING:
      if (--leaveCount < 1) {
        acpSystem::setGameEnd(index);
        status = STATUS_OUT;
      }
      break;
    case STATUS_PLAY:
      fired = inPlayStep();
      break;
    case STATUS_IN_GAME:
      show(sightSlot, false);
      if (hp <= 0.0f) runOutOfLife(true);
      sightTypeStep();
      hudStep();
      break;
    case STATUS_CONTINUE:
      show(sightSlot, false);
      if (startReq) {
        setStart();
      } else {
        continueStep();
      }
      break;
    default:
      break;
  }
  UdeExec();

  if (!fired) {
    // The cartridge cue waits for the first frame without fire and is picked at random from four;
    // a burst too short to set shellDue ends without one.
    if (shellDue && gunMode == GMODE_GUN) {
      vrbAudio_request_add_base(kShellCues[ov::_sRandom::getRandMT_U32() & 3], 0, false);
    }
    shellDue = 0;
    shellCount = 0;
  }

  // The check on the maximum also keeps the percentage from dividing by zero. A compatibility of
  // 45 out of 60 prints as 75.00%.
  if (!g_bNotDispMatching && g_pScoreManager != nullptr && g_pScoreManager->m_iCompatibilityMax > 0 &&
      g_pVRBFont != nullptr) {
    const ScoreManager& s = *g_pScoreManager;
    constexpr struct {
      s32 x;
      u32 colour;
    } kLines[] = {{492, 0xFFFFFFFF}, {495, 0x80000000}};
    for (const auto& line : kLines) {
      vrbFont::Entry* e = g_pVRBFont->add();
      if (e == nullptr) break;
      e->x = line.x;
      e->y = 0;
      e->scaleX = e->scaleY = 2.0f;
      for (u32& c : e->colorTable[0]) c = line.colour;
      std::snprintf(e->text, sizeof e->text, "%.2f%% (%.2f/%4d)",
                    static_cast<double>(s.m_fCompatibility / static_cast<f32>(s.m_iCompatibilityMax) * 100.0f),
                    static_cast<double>(s.m_fCompatibility), s.m_iCompatibilityMax);
    }
  }
}

void acpPlayer::StatusManage() {
  switch (status) {
    case STATUS_PLAY: {
      // A scene that is not idle forces the shared g_GameStatus to 2, which takes the player out
      // of play; the STATUS_IN_GAME case sets it back to 0 once the scene is idle.
      const int g = sceneIdle() ? g_GameStatus : 2;
      g_GameStatus = g;
      if (!heldByGame(g)) break;
      status = STATUS_IN_GAME;
      resetCombo();
      if (udeMode != 0) udeMode = udeModeReq = udePhase = 0;
      sightOn = armed = poseCtrl = 0;
      raiseCount = raiseLength = kRaiseLength;
      lowerCount = 0;
      motor(false);
      break;
    }
    case STATUS_IN_GAME:
      // Statuses 1 and 3 are not released here: the player waits until other code sets
      // g_GameStatus to 0.
      if (g_GameStatus == 2) {
        if (!sceneIdle()) break;
        g_GameStatus = 0;
      } else if (g_GameStatus != 0) {
        break;
      }
      status = STATUS_PLAY;
      g_GameParam.m_ucFirstEntry[index] = 0;
      // With an arm request pending the gun stays down, and udeTake decides what the arms do next.
      if (udeModeReq != 0) break;
      setKamae();
      takeUpGun();
      break;
    case STATUS_JOINING:
      statusJoin();
      break;
    default:
      break;
  }
}

// Runs every frame while joining and returns early until g_GameStatus is 0 and the scene is idle.
// If the partner is not yet playing, this player's arms must also be ready; otherwise the partner
// must be armed, at the continue stage or still marked as first entry.
void acpPlayer::statusJoin() {
  const acpPlayer* o = other();
  const int otherStatus = o != nullptr ? o->status : STATUS_OUT;
  if (otherStatus <= STATUS_JOINING) {
    if (!sceneIdle() || !udeReady) return;
    if (g_GameStatus <= 1) {
      hpGaugeOn = 1;
      OnScore2D();
    }
    if (g_GameStatus != 0) return;
  } else {
    if (g_GameStatus <= 1) {
      hpGaugeOn = 1;
      OnScore2D();
    }
    if (!sceneIdle() || g_GameStatus != 0) return;
    if (!(o->armed || o->status == STATUS_CONTINUE || g_GameParam.m_ucFirstEntry[o->index] != 0)) return;
  }
  poseCtrl = sightOn = armed = 0;
  raiseCount = lowerCount = aimBlend = 0;
  aimFollow = 1;
  udeModeReq = 0;
  setKamae();
  if (g_pCoin != nullptr) g_pCoin->OffWait(index);
  if (inGame()) {
    hpGaugeOn = 1;
    OnScore2D();
  }
  // Must precede changeGmode, which ignores an unforced change unless the status is play or in
  // game.
  status = STATUS_PLAY;
  if (gunMode != g_DefaultGunMode) changeGmode(g_DefaultGunMode, false);
  if (g_GameParam.m_ucFirstEntry[index] != 0 && gunMode == GMODE_GUN) {
    udeReqParam[0] = udeReqParam[1] = udeReqParam[2] = 0;
    // Written after changeGmode, which would have cleared the request; UdeExec picks it up from
    // phase 0.
    udeModeReq = kUdeGunDraw;
  } else {
    g_GameParam.m_ucFirstEntry[index] = 0;
    setKamae();
    takeUpGun();
  }
}

// Arms the player at once, but fireStep holds fire until raiseCount has fallen below a fifth of
// raiseLength. With a length of 30, say, the first shot is possible at a count of 5.
void acpPlayer::takeUpGun() {
  if (gunMode == GMODE_NONE) {
    sightOn = armed = 0;
  } else {
    sightOn = armed = 1;
    raiseCount = raiseLength = kRaiseLength;
  }
  poseCtrl = 1;
  lowerCount = 0;
  aimBlend = 0;
  aimFollow = 1;
  shotCount = 0;
}

bool acpPlayer::inPlayStep() {
  ++comboTimer;
  show(sightSlot, g_bSightDisp != 0);
  if (comboTimer > kComboFrames) resetCombo();
  bool fired = false;
  if (!armed) {
    show(sightSlot, false);
    if (rearmCount > 0 && --rearmCount == 0) {
      udeMode = udeModeReq = udePhase = 0;
      setKamae();
      takeUpGun();
    }
    motor(false);
  } else {
    if (gunMode == GMODE_OAR) sightOn = 1;
    fired = fireStep();
  }
  if (hp <= 0.0f) runOutOfLife(false);
  sightTypeStep();
  calcKidnap2D();
  hudStep();
  return fired;
}

// Returns true while the weapon counts as firing, including the frames between shots; calc uses
// this to time the cartridge cue. Every path that returns false also stops the motor.
bool acpPlayer::fireStep() {
  if (!trigger) {
    motor(false);
    return false;
  }
  const int c = shotCount - 1;
  if (!poseCtrl || raiseCount >= raiseLength / 5) {
    shotCount = c;
    motor(false);
    return false;
  }
  switch (gunMode) {
    case GMODE_GUN: {
      shotCount = c;
      // The first firing frame loads 10 and the next ten count it down, so shellDue is set on the
      // 11th frame of an unbroken burst.
      if (!shellDue) {
        if (shellCount <= 0) {
          shellCount = kShellFrames;
        } else if (--shellCount == 0) {
          shellDue = 1;
        }
      }
      // With an interval of 3 the counter runs 3, 2, 1, 0 and fires at -1, so a shot leaves every
      // fourth frame.
      if (shotCount >= 0) {
        motor(true);
        return true;
      }
      if (++comboMissShots > kComboMissShots) resetCombo();
      const int interval = g_ctxDebug.m_iShotInterval;
      const acpPlayer* one = g_pPlayer1;
      // Stepping shotCount from -1 back to 0 makes it reach -1 again next frame. With both
      // triggers held, the two players then stay a frame apart.
      if (index == 1 && one != nullptr && one->armed && one->trigger && one->shotCount == interval) {
        // Player 1 fired this frame: this player's shot comes a frame later.
        ++shotCount;
      } else {
        new tskPlayerShotGun(g_fSpeed, 60, g_fGanOffset, index, gunMode);
        shotCount = interval;
      }
      motor(true);
      return true;
    }
    case GMODE_OAR:
      return fireSpecial(kUdeSwing);
    case GMODE_PACHINKO:
      return fireSpecial(kUdeDraw);
    default:
      shotCount = c;
      motor(false);
      return false;
  }
}

// While udeMode already shows this stroke, only the countdown runs: it starts at 8, so the motor
// runs for eight frames and then stops, even with the trigger still held. The next stroke waits
// until UdeExec has ended this one.
bool acpPlayer::fireSpecial(int udeReq) {
  if (udeMode == udeReq) {
    --shotCount;
  } else {
    if (udeMode == 0) {
      udeReqParam[0] = udeReqParam[1] = udeReqParam[2] = 0;
      udeModeReq = udeReq;
    } else {
      --shotCount;
      g_dbgConsole.printf("illegal Ude Request   now : %d     req : %d \n", udeMode, udeReq);
    }
    shotCount = kSpecialShotCount;
    if (udeReq == kUdeSwing) {
      if (g_PlayerBossMode) {
        new tskPlayerShotOar(4, 10, 0.0f, 0.0f, 0.0f, 10.0f, index, true, gunMode);
      } else {
        new tskPlayerShotOar(4, 10, 10.0f, 8.0f, 13.0f, 2.5f, index, false, gunMode);
      }
    } else {
      new tskPlayerShotPachinko(60.0f, 8, 60, 4.0f, index, gunMode);
    }
  }
  const bool busy = shotCount >= 1;
  motor(busy);
  return busy;
}

void acpPlayer::sightTypeStep() {
  if (sightType != sightTypeShown) {
    const vrbFenwirth::SSlot* s = slotOf(sightSlot);
    FnkTrunk* trunk = s != nullptr && s->iState == vrbFenwirth::STATE_RUNNING ? s->pTrunk : nullptr;
    if (trunk != nullptr && (sightType == 0 || sightType == 1)) {
      trunk->StartBranch(sightType, 1);
      trunk->SleepBranch(sightType ^ 1);
    }
  }
  sightTypeShown = sightType;
}

void acpPlayer::hudStep() {
  calcComboBonus2D();
  calcCombo2D();
  calcScore2D();
}

void acpPlayer::changeGmodeReq(int mode, bool force) {
  gunModeReq = mode;
  gunModeForce = force;
}

// Drops the running arm mode and any pending request, so a caller that needs the request must save
// it first. It also leaves the player unarmed in every gun mode; takeUpGun or a draw arms them
// again.
void acpPlayer::changeGmode(int mode, bool force) {
  if (!force && status != STATUS_PLAY && status != STATUS_IN_GAME) return;
  udeMode = udeModeReq = udePhase = 0;
  sightOn = armed = 0;
  raiseCount = lowerCount = aimBlend = 0;
  damagePause = voicePause = 0;
  shotCount = 0;
  lastShootFrame = 0;
  if (g_GameStatus != 2) poseCtrl = 1;
  udeMods[2].finish();
  gunMode = mode;
  // Motions of animators 0, 1 and 2 by gun mode.
  constexpr int kMotions[4][3] = {{0, 0, 0}, {7, 5, 5}, {14, 12, 12}, {7, 5, 5}};
  switch (mode) {
    case GMODE_NONE:
      sightOn = armed = poseCtrl = 0;
      setKamae();
      break;
    case GMODE_GUN:
    case GMODE_OAR:
    case GMODE_PACHINKO:
      udeMods[2].init(index, 2, mode);
      for (int k = 0; k < 3; ++k) udeMods[k].setMotion(kMotions[mode][k], false);
      break;
    case GMODE_MAP:
      udeMods[2].init(index, 2, mode);
      sightOn = armed = 0;
      poseCtrl = 1;
      setKamae();
      break;
    default:
      break;
  }
  // Map mode is left out, so the default still names the gun mode to return to afterwards.
  if (mode >= GMODE_NONE && mode <= GMODE_PACHINKO) g_DefaultGunMode = mode;
}
