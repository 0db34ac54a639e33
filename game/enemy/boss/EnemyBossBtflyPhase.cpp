// The butterfly boss's phase flow: what each phase does every frame, what
// leaving it sets, and which phase follows.
//
// Course: 0 -> 3 -> 8 -> 6 -> 12 -> 13 (or 20) -> 2 -> 5 -> 9 -> 7 -> 18 or
// 14 -> 19 or 15 (or 21) -> 2, or 1 once life is below a fifth; the finale
// 1 -> 4 -> 10 -> 22 -> 23 -> 24. Phases 11, 16 and 17 are never reached.
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "game/enemy/boss/BtflyLocal.h"
#include "game/enemy/boss/EnemyBossBtfly.h"
#include "game/enemy/boss/EnemyBtflyMini.h"
#include "game/layout/Fenwirth.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraGame.h"
#include "game/shell/BankManager.h"
#include "game/stage/Direction.h"
#include "game/stage/DirectionScript.h"
#include "game/stage/EventModule.h"

using ov::_sSerial::_sVector3d;

namespace {

constexpr u32 kCallCue = 0x705506;
constexpr u32 kWindUpCue = 0x46f1f08;
constexpr u32 kWindUpEndCue = 0x70550c;
constexpr u32 kLoopEndCue = 0x705505;
constexpr u32 kWingLoopCue = 0x46f1f00;
constexpr int kSwingEvent = 167;
constexpr const char* kSwingLayout = "mn_boss_swing01.fnr";

void homeAngle(float x, float y) {
  if (g_pAutoCamera != nullptr) g_pAutoCamera->setHomeAngle(x, y);
}

// The riders' seat pose on the vehicle: 1 left, 2 right, 3 low.
void vehiclePose(int pose) {
  if (g_pVehicle != nullptr) g_pVehicle->m_iSubMode = pose;
}

_sVector3d vehiclePosition() { return g_pVehicle != nullptr ? g_pVehicle->m_vPos : _sVector3d::zero; }

}  // namespace

// Runs the phase's timed events and moves on when its timer ends. Phase 24 is outside the range,
// so it has no timer and no exit here.
void TEnemyBossBtfly::calcPhaseFunc() {
  const int ph = phase();
  if (ph < 0 || ph > 23) return;
  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  const _sVector3d& at = m_Modules.m_MoveModule.m_vPos;
  const bool loop = ph == 12 || ph == 14 || ph == 18;
  if (loop) switchCutterBlurs();
  // The count drops before the tests, so a timer set to 60 is first seen as 59. The events below
  // compare for equality and fire on a single frame; a start value at or below an event's number
  // would skip it.
  const int t = --phaseTimer;
  switch (ph) {
    case 0: case 1:
      if (t == 90) {
        homeAngle(0, -90);
        camera.resetPriority();
      }
      break;
    case 2:
      if (t == 90) {
        homeAngle(0, 90);
        camera.resetPriority();
      }
      break;
    case 3: case 4: case 5:
      if (t == 30) vrbAudio_request3d_add_base(kCallCue, 0, at, false, false);
      break;
    case 6: case 7:
      if (t == 80) vrbAudio_request3d_add_base(kWindUpCue, 0, at, false, false);
      if (t == 40) camera.setPriority(0);
      if (t == 10) vrbAudio_request3d_add_base(kWindUpEndCue, 0, at, false, false);
      break;
    case 12: case 14: case 18:
      loopAngle = flyLoopAngle(t);
      // openSights hands the same number to initSight, which is just the number of frames the loop
      // has left.
      if (t == s_iFlyAttackSightTime) openSights();
      break;
    case 13: case 15: case 19:
      if (t == s_iFlyAttackCutterTime - s_iFlyAttackCutterHitTime) cutterHit();
      break;
    case 20: case 21:
      // hitSightFunc has already hidden the blurs; this hides one that has been switched on again
      // since.
      for (EffectBlur& blur : cutterBlur) {
        if (blur.m_bShown) blur.dispOFF();
      }
      if (t == 30) camera.setPriority(0);
      break;
    case 23:
      if (t == 200) {
        const int swing = g_pBankManager != nullptr ? g_pBankManager->getFNDataNo(kSwingLayout, 0) : -1;
        if (g_pFenwirth != nullptr && swing >= 0) g_pFenwirth->set(swing, &rootWorldMatrix(), false);
        new_DirectionStageEvent(kSwingEvent);
        if (eventModule != nullptr) eventModule->reply = VRBEventModule::REPLY_RELEASE;
      }
      if (t == 160) set_CameraGameShakeSwing(180, 30.0f, {2.5f, 3.0f, 2.0f});
      break;
    default: break;
  }
  const bool swarmDone = miniManager == nullptr || miniManager->isAtkEnd();
  // The test is t <= 0 and not t == 0 because setNextPhase does nothing during an event; the timer
  // then runs below zero and the change is tried again each frame. Phase 10 starts with 1080
  // frames and may end after 780 if the swarm has finished, and a missing swarm counts as
  // finished.
  if (t <= 0 || (ph == 10 && t <= 300 && swarmDone)) setNextPhase();
}

// Gives the phase that follows when the timer runs out, or -1 to stay. Phases 20 and 21 are not
// results here, since hitSightFunc requests them itself.
int TEnemyBossBtfly::nextPhase() const {
  switch (phase()) {
    case 0: return 3;
    case 1: return 4;
    case 2: return 5;
    case 3: return 8;
    case 4: return 10;
    case 5: return 9;
    case 8: return 6;
    case 9: return 7;
    case 6: return 12;
    // setNextPhase asks for this before it raises flyAttackCount, so a count of 0 gives 18 and the
    // next round, with 1, gives 14.
    case 7: return flyAttackCount % 2 != 0 ? 14 : 18;
    case 10: return 22;
    case 12: return 13;
    case 14: return 15;
    case 18: return 19;
    case 13: case 20: return 2;
    case 15: case 19: case 21: {
      const VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
      // The first test avoids a division by zero. A life of 90 out of 500 (0.18) starts the
      // finale, 110 (0.22) does not. Phase 20 has no such test, so a boss shot out of its first
      // loop still flies the second half of the course.
      return life.m_fLifeMax > 0 && life.m_fLife / life.m_fLifeMax < 0.2f ? 1 : 2;
    }
    case 22: return 23;
    case 23: return 24;
    default: return -1;
  }
}

// The switch goes by the phase being left, but the timer, sounds and flags it sets are for the
// phase that follows. Nothing may change before the two early returns, because the call is
// repeated on later frames.
void TEnemyBossBtfly::setNextPhase() {
  VRBEnemyPhaseModule& phases = m_Modules.m_PhaseModule;
  if (phases.isInEvent()) return;
  const int ph = phase();
  const int next = nextPhase();
  if (next < 0) return;
  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  const _sVector3d& at = m_Modules.m_MoveModule.m_vPos;
  const auto wingLoop = [&](bool on) {
    // The old handle is released before a new one replaces it, so no looping sound is left without
    // a handle to stop it.
    vrbAudio_release3d_keep_add_base(wingSoundHandle, false);
    wingSoundHandle = on ? vrbAudio_request3d_keep_add_base(kWingLoopCue, 0, at, false, true) : 0;
  };
  const auto blurs = [&](bool on) {
    for (EffectBlur& blur : cutterBlur) on ? blur.dispON() : blur.dispOFF();
  };
  // Shared end of dives and broken loops. Both leave the boss away from its hover place, so
  // snapToTarget puts it there in one frame, and steering is switched back on for the flight that
  // follows.
  const auto endOfAttack = [&] {
    phaseTimer = 120;
    camera.setPriority(0);
    blurs(false);
    snapToTarget = true;
    maxSpeed = 5.5555553f;
    if (miniManager != nullptr) miniManager->syncToBoss = true;
    steerToTarget = true;
  };
  switch (ph) {
    case 0: case 1: case 2:
      // movRotateFunc divides the timer by 60 in phases 3 and 5, so this length and that divisor
      // must change together.
      phaseTimer = 60;
      vehiclePose(ph == 2 ? 1 : 2);
      break;
    case 3:
      phaseTimer = 840;
      if (miniManager != nullptr) miniManager->setAttack(BtflyMiniManager::ATTACK_AL, 540, 0);
      break;
    case 4:
      phaseTimer = 1080;
      if (miniManager != nullptr) {
        miniManager->refillUnlimited = false;
        miniManager->setAttack(BtflyMiniManager::ATTACK_B, 780, 0);
      }
      break;
    case 5: {
      phaseTimer = 840;
      // The attack variant and the camera height cycle together: counts 0, 1 and 2 give -120, 80
      // and 0, and 3 starts over.
      const int p = flyAttackCount % 3;
      if (miniManager != nullptr) miniManager->setAttack(BtflyMiniManager::ATTACK_AR, 540, p);
      constexpr float kOffsetY[3] = {-120, 80, 0};
      camera.m_vOffset = {-40, kOffsetY[p], 0};
      break;
    }
    case 8: case 9:
      if (ph == 9) camera.m_vOffset = {-40, 0, 0};
      // The wind-up offset and the double roll are both worked out for 90 frames.
      phaseTimer = 90;
      so.setSequenceForce(3, -1, 0);
      wingLoop(true);
      blurs(true);
      break;
    case 6: case 7:
      camera.resetPriority();
      loopAngle = 0;
      phaseTimer = s_iFlyAttackTime;
      steerToTarget = false;
      // The loop starts from this offset to the vehicle, so with loopAngle at 0 the first target
      // is where the boss already is.
      pathPoint[1] = at - vehiclePosition();
      if (ph == 7) ++flyAttackCount;
      break;
    case 10: {
      // Matches the step of 1/180 a frame by which phase 22 follows its curve.
      phaseTimer = 180;
      const ov::_sSerial::_sMatrix34& O = g_pVehicle != nullptr ? g_pVehicle->m_mtxWorld
                                                                 : ov::_sSerial::_sMatrix34::unit;
      pathPoint[0] = btfly::rotate(O, at - vehiclePosition());
      pathPoint[1] = {200, 0, 250};
      pathPoint[2] = {-100, 0, 250};
      pathPoint[3] = {-200, 0, 0};
      steerToTarget = false;
      (new TDirectionCall())->initSubtitle(1.0f, PlayerToHarrok);
      (new TDirectionCall())->initSubtitle(2.8f, PlayerReturnHarrok);
      if (miniManager != nullptr) miniManager->attackState = BtflyMiniManager::STATE_RECALL;
      break;
    }
    case 12: case 14: case 18:
      vrbAudio_request3d_add_base(kWindUpCue, 0, at, false, false);
      vrbAudio_request3d_add_base(kLoopEndCue, 0, at, false, false);
      so.setSequenceForce(3, -1, 0);
      phaseTimer = s_iFlyAttackCutterTime;
      blurs(true);
      break;
    case 13: case 20:
      endOfAttack();
      so.setSequenceForce(0, -1, 0);
      wingLoop(false);
      break;
    case 15: case 19: case 21:
      endOfAttack();
      // The finale begins here: from now on the boss turns toward the vehicle instead of along its
      // flight, and no later phase change sets rotateMode back.
      if (next == 1) {
        so.setDefaultSequence(0, 1);
        so.setSequenceForce(1, -1, 0);
        wingLoop(false);
        camera.m_vOffset = _sVector3d::zero;
        rotateMode = 1;
        if (miniManager != nullptr) miniManager->formationB = true;
      } else {
        so.setSequenceForce(0, -1, 0);
        wingLoop(false);
      }
      break;
    case 22:
      phaseTimer = 315;
      so.setSequenceForce(2, -1, 0);
      so.setDefaultSequence(0, 1);
      wingLoop(false);
      vehiclePose(1);
      steerToTarget = true;
      break;
    case 23:
      so.setSequenceForce(1, -1, 0);
      vehiclePose(3);
      homeAngle(0, 180);
      camera.setPriority(0);
      // Phase 24's place in front of the vehicle is taken in one frame instead of being flown to.
      snapToTarget = true;
      if (eventModule != nullptr) eventModule->reply = VRBEventModule::REPLY_RELEASE;
      break;
    default: break;
  }
  phases.setPhaseRequest(next);
}
