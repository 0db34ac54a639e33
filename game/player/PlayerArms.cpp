// The player's arm state machine: arm requests become motions on the left
// arm, the right arm and the weapon, phase by phase, until the left arm's
// motion ends and the gun is handed back.
#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/player/Player.h"
#include "game/player/PlayerLocal.h"
#include "game/screens/GameParam.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"

namespace {

// Holds at most one pending arm request in udeModeReq and plays it as a series of numbered phases.
// setUdeModeReq decides whether a request may replace the running one, udeTake starts it from
// phase 0, and UdeExec advances the phases, with udeReaction letting a hit break into gestures and
// weapon strokes. udeMode names the running request and udePhase its step. udeReqParam carries
// motion numbers, and several follow-up phases play the stored number plus one.
enum UdeRequest : int {
  UDE_DAMAGE_S = 1,
  UDE_GESTURE = 2,
  UDE_OAR = 3,
  UDE_SLINGSHOT = 4,
  UDE_DAMAGE_L = 5,
  UDE_POSE = 6,
  UDE_POSE_GMODE = 7,
  UDE_POSE_LR = 8,
  UDE_POSE_RAISE = 9,
  UDE_POSE_ARMED = 10,
  UDE_MAP = 11,
  UDE_DRAW = 12,
  UDE_KIDNAPPED = 13,
};
// A flag above the request number: the request stays pending until g_GameStatus is 0. 0x1000C, for
// example, is a waiting request 12.
constexpr int kWaitGameStatus = 0x10000;
constexpr int kRequestMask = 0xFFFF;
// The pose requests that lower a raised gun first, and the raise count at
// which a pending request is taken.
constexpr int kPoseFirst = UDE_POSE, kPoseLast = UDE_MAP, kTakeAtRaise = 3;
constexpr int kLowerLength = 20;

// Ready pose by gun mode: left, right, weapon (0: none).
constexpr int kKamae[6][3] = {{7, 5, 5}, {1, 1, 1}, {10, 8, 8}, {16, 14, 14}, {0, 0, 0}, {7, 5, 5}};
// The stage-start draw by gun mode 1 to 3: left, right, weapon.
constexpr int kDraw[3][3] = {{8, 6, 6}, {9, 7, 7}, {15, 13, 13}};
// Frames from the draw's start to its cue, and the cues, by player.
constexpr int kDrawCueFrames[2] = {27, 32};
constexpr u32 kDrawCues[2] = {6555392, 6624000};
constexpr int kSlingCueFrames = 16;
constexpr u32 kSlingCues[2] = {152635395, 152638467};
// An oar stroke plays at 0.9 to 1.1 times its speed.
constexpr f32 kStrokeSpeedBase = 0.9f, kStrokeSpeedRange = 0.20000005f;
constexpr int kReactionBlend = 10;

bool isPose(int req) { return req >= kPoseFirst && req <= kPoseLast; }

}  // namespace

void acpPlayer::setKamae() {
  if (gunMode < 0 || gunMode > 5 || kKamae[gunMode][0] == 0) return;
  udeMotions(kKamae[gunMode][0], kKamae[gunMode][1], kKamae[gunMode][2], true);
}

void acpPlayer::udeMotions(int left, int right, int weapon, bool force) {
  udeMods[0].setMotion(left, force);
  udeMods[1].setMotion(right, force);
  udeMods[2].setMotion(weapon, force);
}

// Returns true when the request is stored or deliberately ignored, false when it is refused. With
// no mode running, a new request replaces a pending one. The comparisons use the number without
// the wait flag, but the request is stored with it.
bool acpPlayer::setUdeModeReq(int req, int p0, int p1, int p2) {
  if (!isInPlay()) return false;
  if (udeMode != 0) {
    const int r = req & kRequestMask;
    bool take = false;
    if (udeMode == UDE_DAMAGE_S || udeMode == UDE_DAMAGE_L) {
      // Nothing is stored here: the running reaction still reads udeReqParam for its second
      // motion, so new parameters must not overwrite it.
      if (r == UDE_DAMAGE_S || r == UDE_GESTURE || r == UDE_DAMAGE_L) return true;
      take = r == UDE_DRAW || r == UDE_KIDNAPPED;
    } else if (udeMode == UDE_GESTURE || udeMode == UDE_OAR || udeMode == UDE_SLINGSHOT) {
      take = r == UDE_DAMAGE_S || r == UDE_DAMAGE_L || r == UDE_DRAW;
    } else {
      take = r == UDE_DRAW;
    }
    if (!take) {
      g_dbgConsole.printf("illegal Ude Request   now : %d     req : %d \n", udeMode, req);
      return false;
    }
  }
  udeReqParam[0] = p0;
  udeReqParam[1] = p1;
  udeReqParam[2] = p2;
  udeModeReq = req;
  return true;
}

void acpPlayer::setUdeDepthBias(int on) {
  if (!udeReady) return;
  for (acpUdeAnimMod& m : udeMods) m.setModelDepthBias(on);
}

void acpPlayer::StartYarareS() {
  motor(false);
  udeMode = udeModeReq;
  udeModeReq = 0;
  lowerCount = 0;
  aimBlend = kReactionBlend;
  aimFollow = 0;
  udePhase = 1;
  udeReqParam[0] = 2;
  udeMods[0].setMotion(2, true);
}

// Disarms the player until phase 4 ends. The motion numbers go into udeReqParam because phase 3
// adds one to each: 4, 2, 2 in gun mode continues as 5, 3, 3. Gun modes without a branch of their
// own use the requester's parameters.
void acpPlayer::StartYarareL() {
  motor(false);
  udeMode = udeModeReq;
  udeModeReq = 0;
  lowerCount = 0;
  aimFollow = 0;
  udePhase = 3;
  sightOn = armed = 0;
  poseCtrl = 1;
  if (gunMode == GMODE_GUN) {
    udeReqParam[0] = 4;
    udeReqParam[1] = udeReqParam[2] = 2;
    aimBlend = kReactionBlend;
  } else if (gunMode == GMODE_OAR || gunMode == GMODE_PACHINKO) {
    udeReqParam[0] = 23;
    udeReqParam[1] = udeReqParam[2] = 21;
    aimBlend = 0;
  } else {
    aimBlend = kReactionBlend;
  }
  udeMotions(udeReqParam[0], udeReqParam[1], udeReqParam[2], true);
}

// Clearing poseCtrl lets the next udeTake pass the pose check, and the full raiseCount makes it
// wait until the count has fallen to 3. udeTake calls this with udeMode at 0, so the pending
// request survives the first line.
void acpPlayer::udeLowerFirst() {
  if (udeMode != 0) udeMode = udeModeReq = udePhase = 0;
  sightOn = armed = poseCtrl = 0;
  raiseCount = raiseLength = kRaiseLength;
  lowerCount = 0;
  motor(false);
}

void acpPlayer::udeRaise() {
  if (g_GameStatus == 1) return;
  setKamae();
  takeUpGun();
}

bool acpPlayer::udeReaction() {
  if (udeModeReq == UDE_DAMAGE_S) {
    StartYarareS();
    return true;
  }
  if (udeModeReq == UDE_DAMAGE_L) {
    StartYarareL();
    return true;
  }
  return false;
}

void acpPlayer::udeRestoreGmode(int mode) {
  // A request accepted during the pose (udeMode is 0 then) would be lost
  // with the gun mode's reset: it is kept and taken after the raise.
  const s32 pending = udeModeReq;
  s32 params[3] = {udeReqParam[0], udeReqParam[1], udeReqParam[2]};
  changeGmode(mode, false);
  udeModeReq = pending;
  for (int i = 0; i < 3; ++i) udeReqParam[i] = params[i];
}

// Counts one step per call and plays the cue only on the step that reaches 0, so a count of 27
// sounds on the 27th call and then stays silent.
void acpPlayer::udeCue(const u32 (&cues)[2]) {
  if (lastShootFrame > 0 && --lastShootFrame == 0) vrbAudio_request_add_base(cues[index], 0, false);
}

void acpPlayer::udeTake() {
  if (!isInPlay() || udeModeReq == 0 || raiseCount > kTakeAtRaise) return;
  if ((udeModeReq & kWaitGameStatus) != 0 && g_GameStatus != 0) return;
  const int req = udeModeReq & kRequestMask;
  if (req > UDE_KIDNAPPED) return;
  // Drops the wait flag, so that udeMode and udeReaction's exact comparisons see the plain number.
  udeModeReq = req;
  if (req == 0) return;
  // First pass with the gun up: lower it and keep the request. udeLowerFirst clears poseCtrl, so a
  // later pass falls through to the switch.
  if (isPose(req) && poseCtrl) {
    udeLowerFirst();
    return;
  }
  const s32* p = udeReqParam;
  switch (req) {
    case UDE_DAMAGE_S:
      StartYarareS();
      break;
    case UDE_GESTURE:
      if (!armed) break;
      aimBlend = kReactionBlend;
      udeMode = req;
      udeModeReq = 0;
      udePhase = 5;
      lowerCount = 0;
      udeMods[0].setMotion(p[0], false);
      aimFollow = 0;
      break;
    case UDE_OAR: {
      udeMode = req;
      udeModeReq = 0;
      udePhase = 7;
      lowerCount = 0;
      udeMotions(11, 9, 9, false);
      // One random draw serves all three animators, which keeps arms and weapon in step; a draw of
      // 0.5 gives a speed of about 1.0.
      const f32 speed = kStrokeSpeedBase + kStrokeSpeedRange * ov::_sRandom::getRandMT_F32();
      for (acpUdeAnimMod& m : udeMods) m.setMotionSpeed(speed);
      break;
    }
    case UDE_SLINGSHOT:
      udeMode = req;
      udeModeReq = 0;
      udePhase = 8;
      lowerCount = 0;
      udeMotions(17, 15, 15, false);
      break;
    case UDE_DAMAGE_L:
      StartYarareL();
      break;
    case UDE_POSE:
      udeMode = req;
      udeModeReq = 0;
      udePhase = 12;
      udeMods[0].setMotion(p[0], true);
      udeMods[1].setMotion(5, true);
      if (gunMode == GMODE_GUN) udeMods[2].setMotion(5, true);
      if (gunMode == GMODE_OAR) udeMods[2].setMotion(12, true);
      poseCtrl = 1;
      aimBlend = 0;
      aimFollow = 0;
      break;
    case UDE_POSE_GMODE: {
      // The pose plays in gun mode p1; p1 keeps the mode to restore.
      const s32 previous = gunMode;
      udeModeReq = req;
      changeGmode(p[1], false);
      // p points at udeReqParam, so the old mode may be stored only after changeGmode has read the
      // new one from p[1].
      udeReqParam[1] = previous;
      // changeGmode clears udeModeReq when it goes through, so udeMode becomes 0 and the phase
      // alone marks the pose as running.
      udeMode = udeModeReq;
      udeModeReq = 0;
      udePhase = 13;
      udeMotions(p[0], 5, p[2], true);
      poseCtrl = 1;
      break;
    }
    case UDE_POSE_LR:
      udeMode = req;
      udeModeReq = 0;
      udePhase = 10;
      udeMotions(p[0], p[1], 5, true);
      poseCtrl = 1;
      aimFollow = 0;
      aimBlend = 0;
      break;
    case UDE_POSE_RAISE:
    case UDE_POSE_ARMED:
      udeMode = req;
      udeModeReq = 0;
      udePhase = 11;
      udeMotions(p[0], p[1], p[2], true);
      poseCtrl = 1;
      armed = 0;
      break;
    case UDE_MAP:
      udeModeReq = req;
      poseCtrl = 1;
      aimFollow = 0;
      aimBlend = 0;
      changeGmode(GMODE_MAP, false);
      // Set after changeGmode, which resets udePhase to 0.
      udePhase = 14;
      udeMode = udeModeReq;
      udeModeReq = 0;
      udeMotions(p[0], p[1], p[2], true);
      break;
    case UDE_DRAW: {
      udeModeReq = req;
      setGunOffset(0);
      poseCtrl = 1;
      raiseCount = 0;
      lowerCount = 0;
      aimBlend = 0;
      aimFollow = 1;
      // Only gun modes 1 to 3 have a row in kDraw; any other is armed at once in its ready pose,
      // with no phase to wait for.
      if (gunMode < GMODE_GUN || gunMode > GMODE_PACHINKO) {
        udeModeReq = udeMode = udePhase = 0;
        sightOn = armed = 1;
        setKamae();
        break;
      }
      udeModeReq = 0;
      udeMode = req;
      udePhase = 15;
      sightOn = armed = 0;
      const int* d = kDraw[gunMode - GMODE_GUN];
      udeMotions(d[0], d[1], d[2], true);
      if (gunMode == GMODE_GUN) lastShootFrame = kDrawCueFrames[index];
      break;
    }
    case UDE_KIDNAPPED:
      udeMode = req;
      udeModeReq = 0;
      udePhase = 16;
      lowerCount = 0;
      sightOn = armed = 0;
      udeMotions(p[0], p[1], p[2], true);
      break;
    default:
      break;
  }
}

void acpPlayer::UdeExec() {
  const bool leftEnded = udeMods[0].isMotionEnd();
  const s32* p = udeReqParam;
  switch (udePhase) {
    case 0:
      udeTake();
      break;
    case 1:
      if (!leftEnded) break;
      udeMods[0].setMotion(p[0] + 1, false);
      udePhase = 2;
      aimBlend = kReactionBlend;
      aimFollow = 1;
      break;
    case 2:
      if (!leftEnded) break;
      udeMode = udeModeReq = 0;
      udePhase = 0;
      udeMods[0].setMotion(1, false);
      break;
    case 3:
      if (!leftEnded) break;
      udeMotions(p[0] + 1, p[1] + 1, p[2] + 1, false);
      aimFollow = 1;
      udePhase = 4;
      aimBlend = kReactionBlend;
      break;
    case 4:
      if (!leftEnded) break;
      udeMode = 0;
      udePhase = 0;
      if (udeModeReq == UDE_DAMAGE_S || udeModeReq == UDE_DAMAGE_L) udeModeReq = 0;
      sightOn = armed = poseCtrl = 1;
      setKamae();
      break;
    case 5:
      if (udeReaction()) break;
      // lowerCount climbs by one a frame to at most 20, and phase 6 walks it back down. If the
      // motion ends on the 12th frame, it jumps from 12 to 20 below.
      if (lowerCount < kLowerLength) ++lowerCount;
      if (!udeMods[0].isMotionEnd()) break;
      udeMods[0].setMotion(p[0] + 1, false);
      udePhase = 6;
      lowerCount = kLowerLength;
      aimBlend = kReactionBlend;
      aimFollow = 1;
      break;
    case 6:
      if (udeReaction()) break;
      if (lowerCount > 0) --lowerCount;
      if (!udeMods[0].isMotionEnd()) break;
      lowerCount = 0;
      udeMode = 0;
      udePhase = 0;
      setKamae();
      break;
    case 7:
    case 8:
    case 9:
      if (udeReaction()) break;
      if (udePhase == 9) udeCue(kSlingCues);
      udeModeReq = 0;
      if (!leftEnded) break;
      // The slingshot has two motions: when the first ends, phase 9 plays the second and counts 16
      // frames to its cue.
      if (udePhase == 8) {
        udeMotions(15, 13, 13, false);
        lastShootFrame = kSlingCueFrames;
        udePhase = 9;
        break;
      }
      udeMode = 0;
      udePhase = 0;
      sightOn = 1;
      setKamae();
      break;
    case 10:
      if (!leftEnded) break;
      udeMode = 0;
      udePhase = 0;
      aimFollow = 1;
      udeRaise();
      break;
    case 11:
      if (!leftEnded) break;
      if (udeMode == UDE_POSE_ARMED) {
        udeMode = udePhase = 0;
        sightOn = armed = 1;
        setKamae();
      } else {
        udeMode = udePhase = 0;
        udeRaise();
      }
      break;
    case 12:
      if (!leftEnded) break;
      udeMode = udePhase = 0;
      // Lasts only if udeRaise declines because g_GameStatus is 1; otherwise takeUpGun sets
      // poseCtrl back to 1.
      poseCtrl = 0;
      aimFollow = 1;
      udeModeReq = 0;
      udeRaise();
      break;
    case 13:
    case 14:
      if (!leftEnded) break;
      // changeGmode records gun, oar and slingshot modes as the default, so phase 13 may find the
      // pose's own mode there and needs the saved p[1]. Map mode is not recorded, so phase 14 can
      // return to the default.
      udeRestoreGmode(udePhase == 13 ? p[1] : g_DefaultGunMode);
      udeMode = udePhase = 0;
      udeRaise();
      break;
    case 15:
      if (gunMode == GMODE_GUN) udeCue(kDrawCues);
      if (!leftEnded) break;
      udeMode = udePhase = 0;
      sightOn = armed = poseCtrl = 1;
      setKamae();
      // Cleared for both players, so while the flags stay 0 a partner who joins later takes up the
      // gun directly instead of playing the draw.
      if (gunMode == GMODE_GUN) g_GameParam.m_ucFirstEntry[0] = g_GameParam.m_ucFirstEntry[1] = 0;
      break;
    case 16:
      if (!leftEnded) break;
      udeMode = udePhase = 0;
      poseCtrl = 0;
      udeMotions(7, 5, 5, true);
      break;
    default:
      break;
  }
  // Stepped after the switch, so a motion set above gets its first step in the same frame.
  for (acpUdeAnimMod& m : udeMods) m.exec();
}
