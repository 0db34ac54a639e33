// A player's life: hits, joining, running out and the continue wait.
#include <algorithm>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "engine/math/Random.h"
#include "game/enemy/EnemyBase.h"
#include "game/player/Player.h"
#include "game/player/PlayerLocal.h"
#include "game/screens/GameParam.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "game/shell/debug/DebugContext.h"
#include "game/stage/Direction.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"

using namespace playerlocal;

namespace {

// Damage pauses: a light hit (scaled damage below kHeavyHit) and a heavy
// one; the pause after joining; the voice pause.
constexpr int kLightPause = 5, kHeavyPause = 60, kJoinPause = 60, kVoicePause = 60;
constexpr float kHeavyHit = 10.0f;
// Up to this scaled damage the machine gun's arms show the small reaction.
constexpr float kSmallReaction = 25.0f;
constexpr int kReqSmall = 1, kReqLarge = 5;
// Continue: the countdown (two frames a count), the trigger's cut, the
// start lamps of both players.
constexpr int kContinueCount = 119, kContinueCut = 60;
constexpr u8 kStartLamps = 0x90;
constexpr float kContinueCutStep = 0.02f, kContinueCutMax = 0.5f;

// Per player: the voice files' name prefix and the damage cues of even and
// odd frames.
struct DamageVoice {
  const char* prefix;
  s32 cue[2];
};
constexpr DamageVoice kDamageVoice[2] = {{"RIK_", {0xff0903, 0xff0902}}, {"MIR_", {0xff1503, 0xff1502}}};

}  // namespace

s32 acpPlayer::getDamageSE() const {
  if (index != 0 && index != 1) return -1;
  const DamageVoice& v = kDamageVoice[index];
  test_stop_se(v.prefix, 4);
  return v.cue[ov::_sSystem::ulCount & 1];
}

void acpPlayer::plusLife(float v) { hp = std::min(hp + v, kFullLife); }

void acpPlayer::decLife(float damage, bool keepAlive) {
  if (!isInPlay()) return;
  bool keep = inGame() ? keepAlive : true;
  // With the auto-play marker the strength of every hit is random (a soak
  // of random damage).
  if (!g_bNotAutoPlayCheck) damage *= ov::_sRandom::getRandMT_F32() * 9.9f + 0.1f;
  s_fLife -= damage;
  if (keep && s_fLife < 1.0f) s_fLife = 1.0f;
  if (s_fLife > 0.0f) {
    keep = true;
  } else {
    s_fLife = 0.0f;
    for (acpPlayer** p : PlayerAddr) {
      if (*p != nullptr) (*p)->hp = 0.0f;
    }
    if (sceneIdle()) VRBEnemyBase::SpecialCtrlSetSeatSwing(8, 0, 1, 0);
    VRBEnemyBase::SpecialCtrlSetAir(3);
    VRBEnemyBase::SpecialCtrlSetSeatSwingBaseStop(-1);
  }
  const float scaled = damage * g_GameParam.getPlayerDamageRate();
  if (damagePause == 0) {
    hp -= scaled;
    damagePause = scaled < kHeavyHit ? kLightPause : kHeavyPause;
    if (voicePause == 0 && sceneIdle()) {
      vrbAudio_request_add_base(static_cast<u32>(getDamageSE()), 0, false);
      voicePause = kVoicePause;
    }
    if (!kidnapped) damageReaction(scaled);
    if (keep || kidnapped) hp = std::max(hp, 1.0f);
    g_GameParam.DifficultyAdjustDown(scaled);
  }
  resetCombo();
}

void acpPlayer::damageReaction(float scaled) {
  if (rearmCount != 0 || status != STATUS_PLAY) return;
  int req = 0;
  if (gunMode == GMODE_GUN) {
    req = scaled <= kSmallReaction ? kReqSmall : kReqLarge;
  } else if (gunMode == GMODE_OAR || gunMode == GMODE_PACHINKO) {
    req = kReqLarge;
  } else {
    return;
  }
  switch (udeMode) {
    case 0:
    case 2:
    case 3:
    case 4:
      udeReqParam[0] = udeReqParam[1] = udeReqParam[2] = 0;
      udeModeReq = req;
      break;
    case kReqSmall:
    case kReqLarge:
      break;  // a reaction already plays
    default:
      g_dbgConsole.printf("illegal Ude Request   now : %d     req : %d \n", udeMode, req);
      break;
  }
}

void acpPlayer::runOutOfLife(bool held) {
  if (held) {
    // The course's scripted directions (voices, seat moves, camera paths)
    // belong to the play that just ended; they go before the music stops.
    new_DirectionStageEvent(-1);
    test_request_bgm("", -1, -1, 1);
    test_request_omq("", 0);
  }
  hp = 0.0f;
  if (inGame()) Totals();
  acpSystem::setGameContinue(index);
  const acpPlayer* o = other();
  if (inGame() && g_pBackup != nullptr && (index == 0 || o == nullptr || o->status == STATUS_OUT)) {
    g_pBackup->add_set_playerdead_area();
  }
  status = STATUS_CONTINUE;
  if (udeMode != 0) udeMode = udeModeReq = udePhase = 0;
  sightOn = armed = poseCtrl = 0;
  raiseCount = raiseLength = kRaiseLength;
  lowerCount = 0;
  motor(false);
  OffHpGauge();
  OffScore2D();
  delCombo2D();
  delComboBonus2D();
  for (acpUdeAnimMod& m : udeMods) m.stopMotion();
  motor(false);
  if (!g_bContinuePause) {
    continueCount = kContinueCount;
    if (acpPlayer* p = other()) p->continueCount = kContinueCount;
    g_bContinuePause = true;
    setJvsOutputOff(kStartLamps);
  }
}

namespace {

// The trigger's cut: down to the next lower multiple of 60, not below 0.
int cutContinue(int count) {
  const int r = count % kContinueCut;
  return std::max(count - (r != 0 ? r : kContinueCut), 0);
}

}  // namespace

void acpPlayer::continueStep() {
  show(sightSlot, false);
  hp = std::max(hp, 0.0f);
  calcCombo2D();
  calcComboBonus2D();
  calcKidnap2D();
  if ((ov::_sSystem::ulCount & 1) != 0) --continueCount;
  const bool creditAdded = g_pCoin != nullptr && g_pCoin->m_bCoin;
  if (!creditAdded) {
    const bool pressed =
        !inputBuffer && (_sInterfaceJvs::checkTrgOn(static_cast<unsigned long>(jvsPort), kTriggerBits) ||
                         (g_ctxDebug.m_bKeyboardPlay && _sInterface::checkTrgOn(0, kMouseBit)));
    if (!pressed) {
      if (!g_bContinuePause) {
        show(continueSlots[0], sceneIdle());
        show(continueSlots[1], !sceneIdle());
      }
    } else {
      continueCount = cutContinue(continueCount);
      acpPlayer* o = other();
      if (o != nullptr && o->status == STATUS_CONTINUE) o->continueCount = cutContinue(o->continueCount);
    }
  }
  if (continueCount >= 1) return;
  acpSystem::setGameOver(index);
  status = STATUS_LEAVING;
  continueCount = 0;
  delHpGauge();
  raiseCount = raiseLength = lowerCount = 0;
  release(sightSlot);
  delCombo2D();
  delComboBonus2D();
  delXShot2D();
  delKidnap2D();
  delScore2D();
  leaveCount = 0;
}

void acpPlayer::setStart() {
  for (acpPlayer* p = this; p != nullptr;) {
    p->startReq = 0;
    if (p->status == STATUS_OUT) {
      p->hp = kFullLife;
      p->damagePause = kJoinPause;
      p->voicePause = 0;
      p->initSight();
      p->initHpGauge();
      p->initScore2D();
      if (g_bContinuePause) startUnifiedLife(true);
    } else if (p->status == STATUS_CONTINUE) {
      p->hp = kFullLife;
      p->damagePause = kJoinPause;
      p->voicePause = 0;
      g_bContinuePause = false;
      startUnifiedLife(true);
      p->initCombo();
      p->techScoreCut = std::min(p->techScoreCut + kContinueCutStep, kContinueCutMax);
    } else {
      return;
    }
    g_bContinuePause = false;
    p->rearmCount = 0;
    g_GameParam.PlayCounterReset(p->index);
    s_bStartPlayer = true;
    s_bNoPlayer = false;
    p->status = STATUS_JOINING;
    if (inGame()) {
      g_pCoin->OnWait(p->index);
      setJvsOutputStartButton(p->index, 0);
    }
    // One player's continue brings the other waiting player back too.
    acpPlayer* o = p->other();
    p = o != nullptr && o->status == STATUS_CONTINUE ? o : nullptr;
  }
}

void acpPlayer::initContinue() {
  delCombo2D();
  delComboBonus2D();
}
