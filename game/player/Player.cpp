/*
 * Builds the two players, resets them, and takes them through stage start, stage result and game
 * over. The manager owns both players, and the globals pointing to them are null outside its
 * lifetime. Constructing a player ends in init, which leaves it out of play with no weapon;
 * initStage then prepares the arms and gun, and ToResultStage or toOver finishes the arms again.
 * The manager also keeps the list of live shots, which it does not own.
 */
#include "game/player/Player.h"

#include <algorithm>

#include "game/player/PlayerLocal.h"
#include "game/screens/GameParam.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/InterfaceJvs.h"

using namespace playerlocal;

acpPlayer* g_pPlayer1 = nullptr;
acpPlayer* g_pPlayer2 = nullptr;
// Holds the addresses of the globals, not their values, so a lookup sees a player created or
// deleted later.
acpPlayer** const PlayerAddr[2] = {&g_pPlayer1, &g_pPlayer2};
acpPlayerManager* g_pPlayerManager = nullptr;
s32 g_DefaultGunMode = 0;
u8 g_PlayerBossMode = 0;
f32 g_fSpeed = 0.0f;
f32 g_fGanOffset = 10.0f;
f32 gan_v[2][3] = {};
u8 g_bSightDisp = 1;

namespace {

// Gun offset in camera space: x by player, y by screen mode, z.
constexpr f32 kGunOffsetX[2] = {-3.5f, 4.0f};
constexpr f32 kGunOffsetYWide = -3.35f, kGunOffsetYOther = -4.0f, kGunOffsetZ = -7.0f;
// The words of one player's calibration in a set of twelve.
constexpr int kWordsPerPlayer = 6, kWordsPerSet = 12;

}  // namespace

// The index must be 0 or 1, as it subscripts tables unchecked. It is stored before
// loadCalibration, which uses it to find the player's words.
acpPlayer::acpPlayer(int index_) {
  // The raw analog value passes unchanged: both ends of the gun's channels
  // at the full range, on the device record the player's port reads (port
  // mask 1 or 2 is port 0 or 1), so that the calibration sees the gun's own
  // values.
  jvsPort = index_ == 0 ? 1 : 2;
  const unsigned long device = _sInterfaceJvs::ulPortList[index_];
  for (unsigned long ch = 0; ch < 2; ++ch) {
    _sInterfaceJvs::setAnalogValue(device, static_cast<unsigned long>(index_) * 2 + ch, 0, 0xFFFF);
  }
  index = index_;
  loadCalibration(0);
  g_fSpeed = 60.0f;
  startReq = 0;
  status = STATUS_OUT;
  // Clears the rows of both players, whichever one is being built.
  for (auto& row : gan_v) std::fill(std::begin(row), std::end(row), 0.0f);
  screenX = screenY = 0.0f;
  offScreen = 0;
  shellCount = 0;
  shellDue = 0;
  init();
}

acpPlayer::~acpPlayer() {
  for (acpUdeAnimMod& m : udeMods) m.finish();
}

void acpPlayer::loadCalibration(int set) {
  const u16* words = g_pBackup != nullptr ? g_pBackup->getEEPROM_gun_adjust() : gun_adjust_default;
  // Sets lie one after another, player 0's six words before player 1's. Set 1 for player 1 starts
  // at word 1 * 12 + 1 * 6 = 18.
  const u16* w = words + set * kWordsPerSet + index * kWordsPerPlayer;
  adjXMinus = w[0];
  adjXPlus = w[1];
  // The Y pair is stored plus first, the X pair minus first.
  adjYPlus = w[2];
  adjYMinus = w[3];
  adjXCentre = w[4];
  adjYCentre = w[5];
}

void acpPlayer::init() {
  delHpGauge();
  release(scoreSlot);
  hp = kFullLife;
  status = STATUS_OUT;
  gunMode = GMODE_NONE;
  // -1 stands for no request, since 0 is itself a gun mode.
  gunModeReq = -1;
  gunModeForce = 0;
  shotCount = 0;
  carriedScore = 0;
  sightOn = armed = poseCtrl = 0;
  raiseCount = lowerCount = 0;
  aimBlend = 0;
  damagePause = voicePause = 0;
  rearmCount = 0;
  udeReady = 0;
  kidnapped = 0;
  hpGaugeHidden = 0;
  lastShootPhase = 0;
  lastShootSlot = -1;
  lastShootFrame = 0;
  autoFireCount = autoAimCount = autoActionCount = 0;
  autoGoalX = autoGoalY = 0.0f;
  autoStart = 0;
  checkFlag = index == 0 ? 2 : 4;
  jvsPort = index == 0 ? 1 : 2;
  loadCalibration(0);
  initScore();
  udeMode = udeModeReq = udePhase = 0;
  aimFollow = 0;
}

void acpPlayer::initStage() {
  OffHpGauge();
  setGunOffset(0);
  // Set before the animators are initialised, because two of them take the gun mode as a
  // parameter.
  gunMode = GMODE_GUN;
  g_DefaultGunMode = GMODE_GUN;
  g_PlayerBossMode = 0;
  rearmCount = 0;
  kidnapped = 0;
  udeMods[0].init(index, 0, 1);
  udeMods[1].init(index, 1, gunMode);
  udeMods[2].init(index, 2, gunMode);
  udeReady = 1;
  setKamae();
}

void acpPlayer::initScore() {
  // Stage 7 keeps the teamwork values of the stage before.
  score = combo = comboMissShots = 0;
  techScoreCut = 0.0f;
  // Without a game loop the stage is unknown and the values are reset as for an ordinary stage.
  if (g_pScoreManager != nullptr && (pGameLoop == nullptr || pGameLoop->m_iStage != 7)) {
    g_pScoreManager->initCompatibility();
  }
}

void acpPlayer::setGunOffset(int kind) {
  if (kind != 0) return;
  gunOffset[0] = kGunOffsetX[index];
  gunOffset[1] = g_iScreenMode == 0 ? kGunOffsetYWide : kGunOffsetYOther;
  gunOffset[2] = kGunOffsetZ;
}

void acpPlayer::ToNextStage() {
  OffHpGauge();
  OffScore2D();
  // Kept apart from score, which initScore clears; only init sets the carried part back to 0.
  if (g_pScoreManager != nullptr) carriedScore = g_pScoreManager->m_iTotal[index];
}

void acpPlayer::ToResultStage() {
  if (status == STATUS_PLAY || status == STATUS_IN_GAME) {
    // Pays out the running combo before its display is removed below. Players in other states skip
    // this and keep their status.
    resetCombo();
    status = STATUS_JOINING;
  }
  hpGaugeOn = 1;
  if (scoreSlot >= 0) calcScore2D();
  OnScore2D();
  delCombo2D();
  delComboBonus2D();
  delKidnap2D();
  delXShot2D();
  poseCtrl = sightOn = armed = 0;
  lowerCount = raiseCount = aimBlend = 0;
  udeMode = udeModeReq = udePhase = 0;
  // With udeReady cleared the arms count as unprepared until initStage sets them up again.
  aimFollow = udeReady = 0;
  for (acpUdeAnimMod& m : udeMods) m.finish();
}

void acpPlayer::toOver() {
  udeMode = udeModeReq = udePhase = 0;
  aimFollow = udeReady = 0;
  for (acpUdeAnimMod& m : udeMods) m.finish();
  if (lastShootPhase != 0) {
    lastShootPhase = 0;
    setKamae();
    poseCtrl = 0;
  }
  release(lastShootSlot);
  sightOn = armed = poseCtrl = 0;
  raiseCount = raiseLength = kRaiseLength;
  lowerCount = 0;
  motor(false);
  delHpGauge();
  raiseCount = raiseLength = lowerCount = 0;
  release(sightSlot);
  delCombo2D();
  delComboBonus2D();
  delXShot2D();
  delKidnap2D();
  delScore2D();
  status = STATUS_OUT;
  gunMode = GMODE_NONE;
}

// Books the time since the last booking and moves the start to now, so a repeated call does not
// count it twice. With a start of 100, a call at 160 adds 60 and one at 170 adds 10.
void acpPlayer::Totals() {
  if (status != STATUS_JOINING && status != STATUS_PLAY) return;
  const s32 now = static_cast<s32>(ov::_sSystem::getTime());
  if (g_pBackup != nullptr) {
    g_pBackup->add_play_time(index, static_cast<u32>(now - g_GameParam.m_iPlayStartTime[index]));
  }
  g_GameParam.m_iPlayStartTime[index] = now;
  g_GameParam.m_iLastBookingTime = now;
  if (g_pBackup == nullptr) return;
  if (acpSystem::getPlayerGamePlay(index) != 1) g_pBackup->add_play_num_separate(index);
  const acpPlayer* o = other();
  // Counted only when the other player exists and is not out; one waiting to continue also counts.
  if (o != nullptr && o->status != STATUS_OUT) g_pBackup->add_play_num_togather();
}

void acpPlayer::LastStageContinueStop() {
  if (status == STATUS_CONTINUE) continueCount = 0;
}

// index ^ 1 turns 0 into 1 and 1 into 0. The result is null while the other player does not exist,
// so callers must test it.
acpPlayer* acpPlayer::other() const { return *PlayerAddr[index ^ 1]; }

void acpPlayer::motor(bool on) {
  if (on) {
    setJvsOutputOn(motorBit());
  } else {
    setJvsOutputOff(motorBit());
  }
}

void acpPlayer::addList(acpCollisionData* p) {
  // Added at the front to keep the list newest first.
  if (g_pPlayerManager != nullptr) g_pPlayerManager->m_shotList.push_front(p);
}

void acpPlayer::delList(acpCollisionData* p) {
  if (g_pPlayerManager != nullptr) g_pPlayerManager->m_shotList.remove(p);
}

// The manager.

acpPlayerManager::acpPlayerManager() {
  // Player 2's global is still null while player 1 is constructed.
  g_pPlayer1 = new acpPlayer(0);
  g_pPlayer2 = new acpPlayer(1);
}

acpPlayerManager::~acpPlayerManager() {
  delete g_pPlayer1;
  g_pPlayer1 = nullptr;
  delete g_pPlayer2;
  g_pPlayer2 = nullptr;
  // Drops the pointers only; the shots themselves are not deleted.
  m_shotList.clear();
}

void new_Player() {
  // The global is assigned after the constructor returns, so addList and delList do nothing while
  // the players are being built.
  if (g_pPlayerManager == nullptr) g_pPlayerManager = new acpPlayerManager();
}

void delete_Player() {
  // The global stays set during the destructor, so a delList call from there still finds the list.
  // Deleting null does nothing.
  delete g_pPlayerManager;
  g_pPlayerManager = nullptr;
}
