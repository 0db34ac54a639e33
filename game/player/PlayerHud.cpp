// A player's combo and score and the player's HUD layouts: the HP gauge
// parts, the score, the combo counter and its bonus pop-up, the teamwork
// pop-ups and the kidnap instructions, all slots of the game layout.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "game/collision/CollisionGridModule.h"
#include "game/enemy/EnemyBase.h"
#include "game/player/Player.h"
#include "game/player/PlayerLocal.h"
#include "game/screens/StrComma.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/System.h"

using namespace playerlocal;

const ComboBonusRow COMBO_BONUS_TBL[11] = {
    {10, 0},   {20, 10},  {30, 30},  {40, 50},  {50, 100}, {60, 150},
    {70, 200}, {80, 250}, {90, 300}, {99, 400}, {100, 500},
};

namespace {

using MOVE = vrbFenwirth::MOVE_TYPE;

// The HUD's trunks of the game layout, by element (P1, P2).
struct HudTrunk {
  MOVE move;
  int trunk[2];
};
constexpr HudTrunk kGauge = {vrbFenwirth::MOVE_OWNER, {3, 6}};
constexpr HudTrunk kGauge2 = {vrbFenwirth::MOVE_OWNER, {11, 11}};
constexpr HudTrunk kGauge3 = {vrbFenwirth::MOVE_OWNER, {71, 71}};
constexpr HudTrunk kGaugeBase = {vrbFenwirth::MOVE_NONE, {4, 7}};
constexpr HudTrunk kScore = {vrbFenwirth::MOVE_NONE, {5, 8}};
constexpr HudTrunk kComboLabel = {vrbFenwirth::MOVE_NONE, {37, 38}};
// Combo number and bonus by tier: combo 0-9, 10-19, ... 40-49, 50 and more.
constexpr int kComboTiers = 6;
constexpr int kComboNumber[kComboTiers][2] = {{39, 40}, {41, 42}, {43, 44}, {45, 46}, {47, 48}, {49, 50}};
constexpr int kComboBonus[kComboTiers][2] = {{59, 60}, {61, 62}, {63, 64}, {65, 66}, {67, 68}, {69, 70}};
// Teamwork pop-ups: types 0 and 1 (P1 in the first slot, P2 in the
// second); type 2 fills both slots of the calling player.
constexpr int kXShot[2][2] = {{52, 51}, {56, 55}};
constexpr int kXShotBoth[2] = {53, 54};
// The kidnap instructions by player: kidnapped, let go.
constexpr int kKidnapTrunk[2][2] = {{2, 3}, {0, 1}};

constexpr int kComboMax = 99;
// Enemy kinds from here on are bosses, plant parts and later kinds; their
// hits count only inside a sight.
constexpr int kBossKinds = 20;
constexpr s32 kHitInSight = 2;
constexpr int kScoreWidth = 8;
constexpr int kBonusShownFrames = 90;
constexpr int kLabelCarryMax = 2;

int comboTier(int combo) { return std::clamp(combo / 10, 0, kComboTiers - 1); }

int bonusOf(int combo) {
  for (const ComboBonusRow& row : COMBO_BONUS_TBL) {
    if (row.threshold > combo) return row.bonus;
  }
  return 0;
}

int gameData() { return g_pFenwirth != nullptr ? g_pFenwirth->getDataNo("ok_sp_game.fnr", 0) : -1; }

int start(int data, MOVE move, int trunk) { return g_pFenwirth != nullptr ? g_pFenwirth->set(data, move, trunk) : -1; }
int start(const HudTrunk& t, int player) { return start(gameData(), t.move, t.trunk[player]); }

FnkTrunk* trunkOfPlayerHud(int slot) {
  vrbFenwirth::SSlot* s = slotOf(slot);
  return s != nullptr && s->iState == vrbFenwirth::STATE_RUNNING ? s->pTrunk : nullptr;
}

ov::_sFontDef::Variant* textValues(vrbFenwirth::TEXT_TABLE t) {
  return g_pFenwirth != nullptr ? g_pFenwirth->getTextValues(t) : nullptr;
}

void bindText(int slot, vrbFenwirth::TEXT_TABLE t) {
  if (slotOf(slot) != nullptr) g_pFenwirth->bindText(slot, t);
}

// The player in play that a hit reported for `p` counts for.
acpPlayer* comboPlayer(acpPlayer* p, acpPlayer* other) {
  if (p != nullptr && p->isInPlay()) return p;
  if (other != nullptr && other->isInPlay()) return other;
  return nullptr;
}

}  // namespace

// Combo and score.

void acpPlayer::addCombo() {
  if (++combo >= kComboMax) resetCombo();
  comboMissShots = 0;
  comboTimer = 0;
}

void acpPlayer::hitCombo(VRBEnemyBase* enemy) {
  acpPlayer* p = comboPlayer(this, other());
  if (p == nullptr || enemy == nullptr || enemy->m_pModules == nullptr) return;
  const VRBCollisionGridModule* module = enemy->m_pModules->m_pCollisionModule;
  if (module == nullptr) return;
  const s32 shot = module->m_iShotID;
  if (enemy->getKind() < kBossKinds) {
    if (shot == p->comboShotId) {
      // The same shot again: it counts once, but it still hit.
      p->comboMissShots = p->comboTimer = 0;
      return;
    }
  } else if (shot == p->comboShotId || (module->m_iHitFlags & kHitInSight) == 0) {
    return;
  }
  p->comboShotId = shot;
  p->addCombo();
}

void HitComboOso(VRBCollisionGridModule* module) {
  if (module == nullptr || module->m_iPlayer < 0 || module->m_iPlayer > 1) return;
  acpPlayer* p = comboPlayer(*PlayerAddr[module->m_iPlayer], *PlayerAddr[module->m_iPlayer ^ 1]);
  if (p != nullptr) p->addCombo();
}

void acpPlayer::resetCombo() {
  // The bonus is looked up before the combo clears, so the pop-up shows the
  // tier that earned it.
  const int bonus = bonusOf(combo);
  if (bonus != 0) {
    score += bonus;
    initComboBonus2D(bonus);
  }
  combo = comboMissShots = 0;
}

void acpPlayer::initCombo() { combo = comboMissShots = 0; }

void acpPlayer::setEnemyTechScoreAdd(int points) {
  if (!isInPlay()) return;
  int amount = static_cast<int>(static_cast<float>(points) * (1.0f - techScoreCut));
  if (amount == 0 && points > 0) amount = 1;
  score += amount;
}

// The HP gauge parts. The visible life is the shared gauge; these stay
// hidden, but keep animating through the pauses.

void acpPlayer::initHpGauge() {
  hpGaugeOn = 0;
  s_bDisp = false;
  for (s32& slot : hpGaugeSlots) release(slot);
  const HudTrunk* parts[4] = {&kGauge, &kGauge2, &kGaugeBase, &kGauge3};
  for (int i = 0; i < 4; ++i) {
    hpGaugeSlots[i] = start(*parts[i], index);
    if (vrbFenwirth::SSlot* s = slotOf(hpGaugeSlots[i])) s->bPausable = false;
  }
  if (FnkTrunk* base = trunkOfPlayerHud(hpGaugeSlots[2])) base->SleepBranch(2);
  for (s32 slot : hpGaugeSlots) show(slot, false);
}

void acpPlayer::OnHpGauge() { hpGaugeOn = 1; }

void acpPlayer::OffHpGauge() {
  hpGaugeOn = 0;
  for (s32 slot : hpGaugeSlots) show(slot, false);
}

void acpPlayer::delHpGauge() {
  OffHpGauge();
  // Gauge, second part, third part, base.
  for (int i : {0, 1, 3, 2}) release(hpGaugeSlots[i]);
}

void acpPlayer::setHpGaugeBack(bool back) {
  if (back) {
    hpGaugeHidden = 0;
    if (hpGaugeOn) show(scoreSlot, true);
  } else {
    hpGaugeHidden = 1;
    for (s32 slot : hpGaugeSlots) show(slot, false);
    show(scoreSlot, false);
  }
}

// The score.

void acpPlayer::initScore2D() {
  release(scoreSlot);
  scoreSlot = start(kScore, index);
  show(scoreSlot, false);
  bindText(scoreSlot, vrbFenwirth::TEXT_SCORE);
  calcScore2D();
}

void acpPlayer::calcScore2D() {
  if (slotOf(scoreSlot) == nullptr) return;
  const long long shown = (static_cast<long long>(score) + carriedScore) * 100;
  gSetStrComma(scoreText, static_cast<int>(std::clamp<long long>(shown, 0, INT_MAX)), kScoreWidth);
  if (ov::_sFontDef::Variant* v = textValues(vrbFenwirth::TEXT_SCORE)) v[index].pString = scoreText;
}

void acpPlayer::OnScore2D() { show(scoreSlot, true); }
void acpPlayer::OffScore2D() { show(scoreSlot, false); }
void acpPlayer::delScore2D() { release(scoreSlot); }

// The combo counter.

void acpPlayer::calcCombo2D() {
  if (combo != comboShown) {
    comboShown = combo;
    if (combo >= 2) initCombo2D();
  }
  if (combo >= 2 && slotOf(comboLabelSlot) != nullptr) {
    if (ov::_sFontDef::Variant* v = textValues(vrbFenwirth::TEXT_COMB)) v[index].slValue = combo;
  }
}

void acpPlayer::initCombo2D() {
  // A combo that grows quickly carries a little of the label's animation
  // into the new label instead of restarting it.
  int carry = 0;
  if (slotOf(comboLabelSlot) != nullptr) {
    carry = g_pFenwirth->getNowTime(comboLabelSlot);
    if (combo > 0 && carry > kLabelCarryMax) carry = kLabelCarryMax;
  }
  delCombo2D();
  const int data = gameData();
  comboCountSlot = start(data, vrbFenwirth::MOVE_NONE, kComboNumber[comboTier(combo)][index]);
  comboLabelSlot = start(kComboLabel, index);
  if (FnkTrunk* label = trunkOfPlayerHud(comboLabelSlot)) {
    const float step = g_pFenwirth->m_slot[comboLabelSlot].fSpeed;
    for (int i = 0; i < carry; ++i) {
      label->ServerExec(step);
      label->ServerPostExec();
    }
  }
  bindText(comboCountSlot, vrbFenwirth::TEXT_COMB);
}

void acpPlayer::delCombo2D() {
  release(comboCountSlot);
  release(comboLabelSlot);
}

// The combo bonus pop-up.

void acpPlayer::initComboBonus2D(int bonus) {
  delCombo2D();
  release(comboBonusSlot);
  comboBonusPoints = bonus * 100;
  comboBonusSlot = start(gameData(), vrbFenwirth::MOVE_NONE, kComboBonus[comboTier(combo)][index]);
  comboBonusCount = combo;
  bindText(comboBonusSlot, vrbFenwirth::TEXT_COMB_BONUS);
}

void acpPlayer::calcComboBonus2D() {
  if (slotOf(comboBonusSlot) == nullptr) return;
  char points[16];
  gSetStrComma(points, comboBonusPoints, 0);
  std::snprintf(comboBonusText, sizeof comboBonusText, "+%s", points);
  if (ov::_sFontDef::Variant* v = textValues(vrbFenwirth::TEXT_COMB_BONUS)) {
    v[index].pString = comboBonusText;
    v[2 + index].slValue = comboBonusCount;
  }
  if (g_pFenwirth->getNowTime(comboBonusSlot) > kBonusShownFrames) show(comboBonusSlot, false);
}

void acpPlayer::delComboBonus2D() { release(comboBonusSlot); }

// Teamwork pop-ups.

void acpPlayer::initXShot2D(int type) {
  delXShot2D();
  const int data = gameData();
  if (type == 0 || type == 1) {
    xShotSlots[index] = start(data, vrbFenwirth::MOVE_NONE, kXShot[type][index]);
  } else if (type == 2) {
    for (int i = 0; i < 2; ++i) xShotSlots[i] = start(data, vrbFenwirth::MOVE_NONE, kXShotBoth[i]);
  }
}

void acpPlayer::delXShot2D() {
  for (acpPlayer* p : {this, other()}) {
    if (p == nullptr) continue;
    for (s32& slot : p->xShotSlots) release(slot);
  }
}

// The kidnap instructions.

void acpPlayer::calcKidnap2D() {
  if (kidnap2DDelay == 1) {
    delKidnap2D();
    const char* file =
        acpSystem::getRegion() == 1 ? "ok_sp_action_inst_Boss2p.fnr" : "ok_sp_English_action_inst_Boss2p.fnr";
    const int data = g_pFenwirth != nullptr ? g_pFenwirth->getDataNo(file, 0) : -1;
    kidnap2DSlot = start(data, vrbFenwirth::MOVE_NONE, kKidnapTrunk[index & 1][kidnapped ? 0 : 1]);
  }
  if (kidnap2DDelay > 0) --kidnap2DDelay;
}

void acpPlayer::delKidnap2D() {
  release(kidnap2DSlot);
  kidnap2DDelay = 0;
}
