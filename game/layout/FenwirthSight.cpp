// The HUD pieces the game's targets own: the boss life meter and the target
// sights' reticles and time rings. Their owners keep the slot numbers in
// their own records and call these members when the record is made, once a
// frame, when it is shown or hidden and when it goes; the pieces are placed
// and stepped here (move type 6), never by exec.

#include "engine/runtime/System.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/boss/EnemyLifeMeter.h"
#include "game/layout/ActionSequence.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/player/SightBase.h"
#include "game/shell/debug/Console.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/math/ZvMatrix.h"
#include "platform/arcade/game/System.h"

namespace {

constexpr const char* kHudLayout = "ok_sp_game.fnr";
// Trunks of the HUD layout.
constexpr int kBarTrunk = 9;
constexpr int kDrainedTrunk = 21;
constexpr int kFrameTrunk = 10;
constexpr int kReticleTrunk = 17;
constexpr int kRingTrunk = 16;
// The reticle's drawn size at scale 1, in HUD units.
constexpr float kReticleSize = 88.32f;
// The reticle's looks are its branches 1 to 5; a large sight (type 2)
// shows one per fifth of its maximum life.
constexpr int kLooks = 5;
constexpr int kLargeSight = 2;
// The meter's anchor: the bars scale along x from here.
constexpr float kMeterX = -407.0f;
constexpr float kMeterX43 = -323.0f;  // the 4:3 layouts
constexpr float kMeterY = 313.0f;
constexpr float kRingEnd = 100.0f;

// The row-major placement (s, 0, 0, x), (0, sy, 0, y), (0, 0, sz, 0).
ZvMatrix placement(float sx, float sy, float sz, float x, float y) {
  return ZvMatrix{{sx, 0, 0, x, 0, sy, 0, y, 0, 0, sz, 0, 0, 0, 0, 1}};
}

}  // namespace

void vrbFenwirth::showOwned(int slot, bool visible) {
  if (slot >= 0 && slot < kSlotNum) m_slot[slot].bVisible = visible;
}

void vrbFenwirth::initEnemyLifeMeter(VRBEnemyLifeMeterModule* meter) {
  if (meter == nullptr) return;
  const int data = getDataNo(kHudLayout, 0);
  if (data < 0) {
    for (s32& slot : meter->m_iSlot) slot = data;
    return;
  }
  meter->m_iSlot[VRBEnemyLifeMeterModule::SLOT_BAR] = set(data, MOVE_OWNER, kBarTrunk);
  meter->m_iSlot[VRBEnemyLifeMeterModule::SLOT_DRAINED] = set(data, MOVE_OWNER, kDrainedTrunk);
  meter->m_iSlot[VRBEnemyLifeMeterModule::SLOT_FRAME] = set(data, MOVE_NONE, kFrameTrunk);
}

void vrbFenwirth::calcEnemyLifeMeter(VRBEnemyLifeMeterModule* meter) {
  if (meter == nullptr) return;
  // Hidden while an instruction layout is up or a story scene is requested
  // or plays, whatever the switch.
  const bool instruction = g_pActionSequence != nullptr && g_pActionSequence->m_bInstruction;
  const bool sceneIdle = g_pFNScene == nullptr || g_pFNScene->m_bIdle;
  for (const s32 slot : meter->m_iSlot) showOwned(slot, !instruction && sceneIdle && meter->m_bDisp);

  const VRBEnemyBase* enemy = meter->m_pOwner;
  if (enemy == nullptr || enemy->m_pModules == nullptr) return;
  const VRBEnemyLifeModule& life = enemy->m_pModules->m_LifeModule;
  // A boss without a maximum life has no share of it to show.
  const float max = life.m_fLifeMax;
  const auto share = [max](float value) { return max > 0.0f ? value / max : 0.0f; };
  const float x0 = g_iScreenMode == 0 ? kMeterX : kMeterX43;
  const struct {
    int slot;
    float value;
  } bars[] = {{meter->m_iSlot[VRBEnemyLifeMeterModule::SLOT_BAR], life.m_fLife},
              {meter->m_iSlot[VRBEnemyLifeMeterModule::SLOT_DRAINED], meter->m_fShown}};
  for (const auto& bar : bars) {
    if (!hasTrunk(bar.slot)) continue;
    FnkTrunk* trunk = m_slot[bar.slot].pTrunk;
    const ZvMatrix m = placement(share(bar.value), 1.0f, 1.0f, x0, kMeterY);
    ZvMatrixCopy(&trunk->_status._coordinate, &m);
    trunk->ServerExec(1.0f);
  }
}

void vrbFenwirth::switchEnemyLifeMeter(VRBEnemyLifeMeterModule* meter) {
  if (meter == nullptr) return;
  for (const s32 slot : meter->m_iSlot) showOwned(slot, meter->m_bDisp);
}

void vrbFenwirth::delEnemyLifeMeter(VRBEnemyLifeMeterModule* meter) {
  if (meter == nullptr) return;
  for (s32& slot : meter->m_iSlot) {
    del(slot);
    slot = -1;
  }
}

bool vrbFenwirth::sightSlot(int slot, int trunk) {
  if (!hasTrunk(slot)) return false;
  const SSlot& s = m_slot[slot];
  return s.eMoveType == MOVE_OWNER && s.iTrunkNo == trunk && s.iDataNo == getDataNo(kHudLayout, 0);
}

void vrbFenwirth::initSight(VRBSightEntry* sight) {
  if (sight == nullptr) return;
  const int data = getDataNo(kHudLayout, 0);
  if (data >= 0) {
    sight->reticleSlot = set(data, MOVE_OWNER, kReticleTrunk);
    sight->timerSlot = set(data, MOVE_OWNER, kRingTrunk);
    showOwned(sight->reticleSlot, false);
    showOwned(sight->timerSlot, false);
  } else {
    sight->reticleSlot = sight->timerSlot = data;
  }
  sight->layoutPos = sight->layoutDir = ov::_sSerial::_sVector3d::zero;
  sight->reticleScale = 0.0f;
}

void vrbFenwirth::calcSight(VRBSightEntry* sight, float size, float time) {
  if (sight == nullptr) return;
  // A NaN depth counts as in front.
  const bool shown = sight->on && !(sight->screenPos.z < 0.0f);
  if (sightSlot(sight->reticleSlot, kReticleTrunk)) showOwned(sight->reticleSlot, shown);
  if (sightSlot(sight->timerSlot, kRingTrunk)) showOwned(sight->timerSlot, shown);
  if (!shown) return;

  const float x = sight->screenPos.x - static_cast<float>(ov::_sSystem::ulWindowSizeX) * 0.5f;
  const float y = static_cast<float>(ov::_sSystem::ulWindowSizeY) * 0.5f - sight->screenPos.y;
  sight->layoutPos = {x, y, 0.0f};
  sight->layoutDir = ov::_sSerial::_sVector3d::zero;
  const float s = size / kReticleSize;
  sight->reticleScale = s;
  const ZvMatrix m = placement(s, s, s, x, y);

  if (sight->reticleSlot >= 0 && sight->reticleSlot < kSlotNum) {
    // A slot the table freed meanwhile (free, or another layout's since) is
    // no longer this sight's, and neither is the ring's step this frame.
    if (!sightSlot(sight->reticleSlot, kReticleTrunk)) {
      g_dbgConsole.errPrintf("sight type=0\n");
      return;
    }
    FnkTrunk* reticle = m_slot[sight->reticleSlot].pTrunk;
    const float level = sight->lifeMax / static_cast<float>(kLooks);
    const float life = sight->life;
    int look = 0;  // none
    if (life > 0.0f && life <= level) {
      look = 1;
    } else if (sight->type == kLargeSight) {
      for (int k = 2; k <= kLooks; ++k) {
        if (life > static_cast<float>(k - 1) * level && life <= static_cast<float>(k) * level) look = k;
      }
    } else {
      look = 1;
    }
    for (int k = 1; k <= kLooks; ++k) {
      if (k == look) {
        reticle->StartBranch(k, 1);
      } else {
        reticle->SleepBranch(k);
      }
    }
    ZvMatrixCopy(&reticle->_status._coordinate, &m);
    _fnkTrunkStatus& status = reticle->_status;
    status._colorOverride = 1;
    status._colorR = static_cast<float>(sight->color.r) / 255.0f;
    status._colorG = static_cast<float>(sight->color.g) / 255.0f;
    status._colorB = static_cast<float>(sight->color.b) / 255.0f;
    status._colorA = static_cast<float>(sight->color.a) / 255.0f;
    reticle->ServerExec(1.0f);
  }

  if (sightSlot(sight->timerSlot, kRingTrunk)) {
    FnkTrunk* ring = m_slot[sight->timerSlot].pTrunk;
    const float t = time < kRingEnd ? time : kRingEnd;
    const float e = ring->getElapsedTime();
    ZvMatrixCopy(&ring->_status._coordinate, &m);
    // Run forward until the ring has caught up with the time; never back.
    if (e <= kRingEnd && t - e > 0.0f) {
      for (int i = static_cast<int>(e); i < static_cast<int>(t - 1.0f); ++i) {
        ring->ServerExec(1.0f);
        ring->ServerPostExec();
      }
    }
    ring->ServerExec(0.0f);
  }
}

void vrbFenwirth::resetSight(VRBSightEntry* sight, float time) {
  if (sight == nullptr || !sightSlot(sight->timerSlot, kRingTrunk)) return;
  FnkTrunk* ring = m_slot[sight->timerSlot].pTrunk;
  ring->Restart();
  ring->ServerExec(time);
  ring->ServerPostExec();
}

void vrbFenwirth::delSight(VRBSightEntry* sight) {
  if (sight == nullptr) return;
  // A slot number of -1 (or out of the table) reads as a freed slot; so
  // does a slot another layout took since the table freed the sight's (a
  // screen started after the stage's layouts went): it is not the sight's
  // to free.
  if (sightSlot(sight->reticleSlot, kReticleTrunk)) {
    del(sight->reticleSlot);
    sight->reticleSlot = -1;
  } else {
    g_dbgConsole.errPrintf("sight type=0\n");
  }
  if (sightSlot(sight->timerSlot, kRingTrunk)) {
    del(sight->timerSlot);
    sight->timerSlot = -1;
  } else {
    g_dbgConsole.errPrintf("sight timer type=0\n");
  }
}
