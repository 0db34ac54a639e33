// acpPlayer: one gun position of the cabinet (g_pPlayer1, g_pPlayer2), alive
// for the whole run. Each frame exec() reads the light gun on the JVS board
// (input), walks the status machine that the game status and the story
// scenes drive (StatusManage), fires the current weapon while the trigger is
// held and drives the gun's recoil motor bit of g_uJvsOutput.
//
// Status (`status`): 0 out, 1 joining, 2 leaving (ends the credit the next
// frame), 3 in play, 4 held by a story scene or the game status, 5 waiting
// to continue. Gun modes (`gunMode`): 0 empty hands, 1 machine gun, 2 oar,
// 3 slingshot, 4 nothing in hand, 5 the guide map; a request
// (changeGmodeReq) applies at the start of the next frame, modes 0 to 3 are
// remembered in g_DefaultGunMode for a player who joins later.
//
// Layout slots (members ending in Slot/Slots) are slots of g_pFenwirth; any
// negative value means no slot: nothing is shown, hidden or freed for it.
//
// Life: the two players share one life (s_fLife), shown as one gauge across
// the screen and on the ride board's life LEDs; a hit also lowers the hit
// player's own hp, paced by damagePause, voiced and fed back into the
// difficulty. While the shared life lasts no hp falls below 1; once it is
// gone the players wait for a continue (status 5) and the tour ends.
// Combo and score: each player keeps its hit combo, paid out by
// COMBO_BONUS_TBL, and its score, shown through the game layout's HUD slots.
//
// Main thread only; player 1 is stepped before player 2 in every frame.
#pragma once

#include <list>
#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/player/UdeAnimMod.h"

struct acpCollisionData;
class VRBCollisionGridModule;
class VRBEnemyBase;

// The combo bonus by combo length: the first row whose threshold is above
// the combo gives the bonus (0 pays nothing).
struct ComboBonusRow {
  u16 threshold;
  u16 bonus;
};
extern const ComboBonusRow COMBO_BONUS_TBL[11];

class acpPlayer {
 public:
  enum : int {
    STATUS_OUT = 0,
    STATUS_JOINING = 1,
    STATUS_LEAVING = 2,
    STATUS_PLAY = 3,
    STATUS_IN_GAME = 4,
    STATUS_CONTINUE = 5,
  };
  enum : int { GMODE_NONE = 0, GMODE_GUN = 1, GMODE_OAR = 2, GMODE_PACHINKO = 3, GMODE_EMPTY = 4, GMODE_MAP = 5 };
  static constexpr float kFullLife = 100.0f;
  static constexpr int kNoPlayerOverFrames = 120;
  static constexpr int kRaiseLength = 20;
  // JVS switch bits of a player port.
  static constexpr unsigned long kTriggerBits = 0x2800000;
  static constexpr unsigned long kStartBit = 0x400000;
  static constexpr unsigned long kOffScreenBit = 0x1000000;
  // The keyboard-and-mouse port's mouse button.
  static constexpr unsigned long kMouseBit = 0x20000000;
  // Cue ids of the cartridge falling after a machine-gun burst.
  static constexpr u32 kShellCues[4] = {0x620501, 0x620502, 0x631101, 0x631102};

  // Player 0 (port 1, channels 0 and 1) or 1 (port 2, channels 2 and 3);
  // calibration set A from the EEPROM image (the defaults without one),
  // every slot -1, status 0; then init().
  explicit acpPlayer(int index);
  ~acpPlayer();
  acpPlayer(const acpPlayer&) = delete;
  acpPlayer& operator=(const acpPlayer&) = delete;

  // A new game: HP gauge and score slots freed, hp 100, status 0, gun mode
  // 0, calibration set A reloaded, score and combo cleared.
  void init();
  // A stage starts: machine gun, gun offset, arms prepared (udeReady).
  void initStage();
  void initScore();
  void setStartReq() { startReq = true; }
  void ToNextStage();
  // Status 3 and 4 go to 1 (the next stage joins through 1); 5 stays.
  void ToResultStage();
  // Game over for this player: arms finished, every slot freed, status 0.
  void toOver();
  // End-of-play bookkeeping in status 1 or 3 (play time, play counters).
  void Totals();
  // In status 5 ends the continue at the next frame.
  void LastStageContinueStop();

  // The per-frame entry: calc (unless the continue pause holds outside a
  // running game), then the sight and arms in status 1, 3 or 4.
  void exec();
  void calc();
  void draw();
  bool getGunPut() const { return gunPut != 0; }

  void changeGmodeReq(int mode, bool force);
  void changeGmode(int mode, bool force);
  void setGunOffset(int kind);

  // Gun input (PlayerInput.cpp).
  void input();
  // The attract demo's player (PlayerAuto.cpp): bursts, the nearest enemy
  // in front on the player's side (a boss's sight, the frog's gas bomb, the
  // plant boss's drum can, a plant part's target point), a shown scenery
  // sight over any enemy, aiming with jitter, roaming, a bounded aim step,
  // and button presses while an action sequence takes its input.
  void autoPlayer();
  void autoBurst();
  // One frame's pacing of the simulated action-sequence presses, by the
  // running trial's kind, into bufShot (g_pActionSequence must exist).
  void autoActionPress();
  // One step of the aim phase: true when this frame aims.
  bool autoAimStep();
  // The target search, enemies then scenery sights (world point in
  // target); `second` is the second pass, `sided` says a side preference
  // replaced the target in the first. While a player is held by a boss, a
  // boss's sight set may take a press (one frame in ten).
  bool autoSearch(bool second, bool sided, ov::_sSerial::_sVector3d* target, bool* replacedBySide) const;
  bool autoSearchEnemies(const std::vector<VRBEnemyBase*>& enemies, const ov::_sSerial::_sMatrix34& view, bool second,
                         bool sided, ov::_sSerial::_sVector3d* target, bool* replacedBySide) const;
  u16 plgetStickX() const;
  u16 plgetStickY() const;
  void plsetStickX(short v) { bufStickX = v; }
  void plsetStickY(short v) { bufStickY = v; }
  void plsetShotB(bool b) { bufShot = b; }
  void plsetInputBuffer(bool b) { inputBuffer = b; }
  bool plcheckStsOnShotB(bool force) const;
  bool plcheckTrgOnShotB(bool force) const;
  bool plcheckTrgOnStartB(bool force) const;
  bool plcheckStsOnStartB(bool force) const;

  // Life (PlayerLife.cpp). decLife: one hit of `damage` in status 3 or 4
  // (keepAlive: in a running game the shared life stops at 1.0). plusLife:
  // hp up to 100. getDamageSE stops the player's voice files and answers
  // this frame's damage cue (-1 for a player index other than 0 and 1);
  // getDeathSE the death cue. setStart: joins from status 0 or continues
  // from 5 (and brings a waiting other player back). initContinue frees the
  // combo slots.
  void decLife(float damage, bool keepAlive);
  void plusLife(float v);
  void setLifeZero() { hp = 0.0f; }
  s32 getDamageSE() const;
  s32 getDeathSE() const { return index == 0 ? 0xe0901 : 0xf1500; }
  void setStart();
  void initContinue();
  void calcContinue() {}
  void delContinue() {}
  void restart() {}

  // The shared life gauge (PlayerGauge.cpp): initUnifiedLife at a game's
  // start (acts once until exitUnifiedLife), calcUnifiedLife once a frame
  // after both players, finishUnifiedLife at the end of a play.
  // isNoPlayerGameOverOK: the shared life is gone and more than 120 frames
  // have passed (then frees the tour-end layout).
  static void initUnifiedLife();
  static void startUnifiedLife(bool);
  static void setUnifiedLifeBlink(bool on);
  static void setDispUnifiedLife(bool on);
  static void calcUnifiedLife();
  static void calcUnifiedLifeBase();
  static void calcUnifiedLifeBase_basebar();
  static void calcUnifiedLifeBase_basebar_offset();
  static void calcUnifiedLifeBase_flash();
  static void calcUnifiedLifeBase_ctrl();
  static void calcUnifiedLifeNoPlayerGameOver();
  static void finishUnifiedLife();
  static void exitUnifiedLife() { s_bInit = false; }
  static bool isNoPlayerGameOverOK();

  // Takes the HUD away (false) or brings the score back (true, when the
  // gauge is on).
  void setHpGaugeBack(bool back);
  // Action points, awarded by the score manager's action ranks (at most
  // 999999) and read by the teamwork reactions beside the score.
  s32 actionPoints = 0;

  // Arms (PlayerArms.cpp). setKamae: the ready pose of the gun mode on the
  // three animators. setUdeModeReq: an arm request (1-13, bit 0x10000: wait
  // for game status 0) with its parameters, when the mode playing allows
  // it; false outside status 3 and 4 or when refused (said on the console).
  // getUdeMotEnd: no arm mode and phase. setUdeDepthBias: the models' depth
  // bias, once the arms are prepared. UdeExec: the arm state machine, then
  // the three animators' step; once a frame.
  void setKamae();
  bool setUdeModeReq(int req, int p0, int p1, int p2);
  bool getUdeMotEnd() const { return udeMode == 0 && udePhase == 0; }
  void setUdeDepthBias(int on);
  void UdeExec();
  // The small and the large damage reaction of the arms.
  void StartYarareS();
  void StartYarareL();

  // The reticle and the arm placement (PlayerSight.cpp). initSight makes the
  // reticle slot (once); OnSight raises the gun, OffSight lowers it;
  // delSight frees the slot; calcSight shows the reticle branch of the
  // sight type; put_sight places the reticle and the models for this frame
  // and publishes the muzzle point and shot origin (gan_pos*, col_pos*).
  void initSight();
  void OnSight();
  void OffSight();
  void delSight();
  void setSightType(int t) { sightType = t; }
  void calcSight();
  void put_sight();

  // The last-shot finale and the kidnap (PlayerFinale.cpp).
  // setStartLastShoot: the fixed aiming pose from the next step on, the
  // trigger reads nothing; LastShootExec: one step of it (phases 1 and 2;
  // phases 3 to 6, the shot itself, only when a caller enters phase 3);
  // setShootLastShoot: holds the game (status 1) and lowers the gun;
  // setEndLastShoot: back to the ready pose. startKidnap: seized, without
  // the gun until endKidnap(frames) counts it back; true when the kidnapped
  // pose was asked for. The motor requests set and clear the player's recoil
  // bit of g_uJvsOutput.
  void setStartLastShoot();
  void LastShootExec();
  void setShootLastShoot();
  void setEndLastShoot();
  bool startKidnap();
  void endKidnap(int frames);
  bool isKidnap() const { return kidnapped != 0; }
  void GunMotorOnReq();
  void GunMotorOffReq();

  // Combo, score and HUD (PlayerHud.cpp). hitCombo: a shot of this player
  // hit the enemy (a hit of a player out of play counts for the other one
  // in play). setEnemyTechScoreAdd: a kill's points, less techScoreCut, at
  // least 1. resetCombo pays the combo's bonus, initCombo does not; both
  // clear it. The shown score is (score + carriedScore) x 100.
  void hitCombo(VRBEnemyBase* enemy);
  void setEnemyTechScoreAdd(int points);
  void resetCombo();
  void initCombo();
  // Counts one hit (paid at 99) and clears the miss counter and timer.
  void addCombo();
  void initHpGauge();
  void calcHpGauge() {}
  void OnHpGauge();
  void OffHpGauge();
  void delHpGauge();
  void setLifeUpEnd() { lifeUp = 0; }
  void initScore2D();
  void calcScore2D();
  void OnScore2D();
  void OffScore2D();
  void delScore2D();
  void initCombo2D();
  void calcCombo2D();
  void delCombo2D();
  void initComboBonus2D(int bonus);
  void calcComboBonus2D();
  void delComboBonus2D();
  void initXShot2D(int type);
  void delXShot2D();
  void initStartKidnap2D(int frames) { kidnap2DDelay = frames + 1; }
  void initEndKidnap2D(int frames) { kidnap2DDelay = frames + 1; }
  void calcKidnap2D();
  void delKidnap2D();

  // The manager's list of live shots (nothing without a manager): add at
  // the front; del removes every entry equal to p.
  static void addList(acpCollisionData* p);
  static void delList(acpCollisionData* p);
  // How close the nearest live shot passes the point: the distance (only
  // segments nearer than 1000 count; 1000000 when none does), and in
  // `offset` the way from the point to the segment without its component
  // along the segment (left alone when none counts). Of equal distances the
  // newer shot wins. Enemies that dodge ask it.
  static float getDistToNearestBullet(const ov::_sSerial::_sVector3d& point, ov::_sSerial::_sVector3d& offset);

  bool isInPlay() const { return status == STATUS_PLAY || status == STATUS_IN_GAME; }
  // The recoil motor bit (0x08, 0x40) and the start lamp bit (0x80, 0x10).
  u8 motorBit() const { return index == 0 ? 0x08 : 0x40; }

  // Identity and status
  s32 index = 0;
  s32 status = STATUS_OUT;
  u8 startReq = 0;
  u8 sightOn = 0;
  u8 armed = 0;
  u8 poseCtrl = 0;
  u8 gunPut = 0;
  s32 raiseCount = 0;
  s32 raiseLength = 0;
  s32 lowerCount = 0;
  acpUdeAnimMod udeMods[3];
  // Arm animation state
  s32 udeMode = 0;
  s32 udeModeReq = 0;
  s32 udeReqParam[3] = {};
  s32 udePhase = 0;
  s32 aimBlend = 0;
  u8 aimFollow = 0;
  u8 udeReady = 0;
  // Finale, gun mode and countdowns
  s32 lastShootPhase = 0;
  s32 lastShootSlot = -1;
  s32 gunMode = 0;
  s32 gunModeReq = -1;
  u8 gunModeForce = 0;
  s32 lastShootFrame = 0;
  s32 rearmCount = 0;
  s32 continueCount = 0;
  s32 leaveCount = 0;
  s32 comboShotId = 0;
  s32 shellCount = 0;
  u8 shellDue = 0;
  // Gun and input
  f32 screenX = 0, screenY = 0;  // window pixels, y downwards
  f32 gunX = 0, gunY = 0;        // calibrated, -1..1
  u8 offScreen = 0;
  s32 adjXPlus = 0, adjXMinus = 0, adjXCentre = 0, adjYPlus = 0, adjYMinus = 0, adjYCentre = 0;
  u8 inputBuffer = 0;
  // Forced input, set by the attract loop's how-to-play sequence while it
  // shows the guns at work. The sight is computed whatever the status
  // already; the flag tells the sequence's steps apart.
  u8 forceInput = 0;
  s16 bufStickX = 0, bufStickY = 0;
  u8 bufShot = 0;
  s32 shotCount = 0;
  f32 gunOffset[3] = {};
  f32 aimAngles[3] = {};
  s32 checkFlag = 0;
  s32 jvsPort = 0;
  u8 trigger = 0;
  // Life, score and combo
  f32 hp = 0;
  s32 damagePause = 0;
  s32 voicePause = 0;
  s32 score = 0;
  s32 carriedScore = 0;
  s32 combo = 0;
  s32 comboMissShots = 0;
  s32 comboTimer = 0;
  f32 techScoreCut = 0;
  // Sight and HUD slots
  s32 sightType = 0;
  s32 sightTypeShown = 0;
  s32 sightSlot = -1;
  ov::_sSerial::_sVector3d sightPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d sightDir = ov::_sSerial::_sVector3d::zero;
  u8 hpGaugeHidden = 0;
  s32 hpGaugeSlots[4] = {-1, -1, -1, -1};
  u8 hpGaugeOn = 0;
  s32 continueSlots[2] = {-1, -1};
  s32 comboCountSlot = -1, comboLabelSlot = -1;
  s32 comboShown = 0;
  s32 comboBonusSlot = -1;
  s32 comboBonusPoints = 0, comboBonusCount = 0;
  char comboBonusText[20] = {};
  s32 scoreSlot = -1;
  char scoreText[20] = {};
  s32 kidnap2DSlot = -1;
  s32 kidnap2DDelay = 0;
  u8 kidnapped = 0;
  s32 xShotSlots[2] = {-1, -1};
  // Attract auto-play
  s32 autoFireCount = 0;
  s32 autoAimCount = 0;
  u8 autoStart = 0;
  f32 autoGoalX = 0, autoGoalY = 0;
  s32 autoActionCount = 0;

  u8 lifeUp = 0;

  // The shared life and its gauge (one set for both players).
  static constexpr int kGaugeSlots = 7;
  static float s_fLife;
  static float s_fLifeOld;        // the life the gauge still shows as lost
  static int s_iLifeFlashCount;   // the loss flash's countdown (30 at its start)
  static int s_iNoPlayerOverCount;
  static int s_iULID[kGaugeSlots];
  static bool s_bInit;
  static bool s_bStart;
  static bool s_bStartPlayer;     // someone joined since initUnifiedLife
  static bool s_bDisp;
  static bool s_bNoPlayer;        // nobody had joined when the gauge started

  // Loads one calibration set (0 A, 1 B) of this player from the EEPROM
  // image (the operator test menu too).
  void loadCalibration(int set);

 private:
  void StatusManage();
  void statusJoin();
  void takeUpGun();
  // The in-play step; true when a weapon fired or stayed busy this frame.
  bool inPlayStep();
  // The firing step; true when a weapon fired or stayed busy this frame.
  bool fireStep();
  bool fireSpecial(int udeReq);
  void sightTypeStep();
  void hudStep();
  // Life ran out in status 3, or in status 4 (held: the music stops too).
  void runOutOfLife(bool held);
  // Status 5 without a start request: the countdown and its end.
  void continueStep();
  // The arm reaction a hit asks for.
  void damageReaction(float scaled);
  // The arm state cleared and the gun lowered (the raise countdown set,
  // the recoil motor off).
  void udeDrop();
  // The finale's gun lowering with the HUD taken away; its shot effect.
  void lowerGunForFinale();
  void startLastShootEffect();
  void motor(bool on);
  acpPlayer* other() const;
  // Arm machine steps: motions on the three animators; the lowering before
  // a pose; the raise after one; a pending reaction started (true); the
  // phase-0 start of a request; the gun mode restored after a pose; a
  // countdown to a sound cue.
  void udeMotions(int left, int right, int weapon, bool force);
  void udeLowerFirst();
  void udeRaise();
  bool udeReaction();
  void udeTake();
  void udeRestoreGmode(int mode);
  void udeCue(const u32 (&cues)[2]);
};

class acpPlayerManager {
 public:
  // Creates player 1 into g_pPlayer1, then player 2 into g_pPlayer2.
  acpPlayerManager();
  // Deletes player 1 then player 2 (clearing the globals), then the list.
  virtual ~acpPlayerManager();
  acpPlayerManager(const acpPlayerManager&) = delete;
  acpPlayerManager& operator=(const acpPlayerManager&) = delete;

  // The live shot segments, newest first.
  std::list<acpCollisionData*> m_shotList;
};

extern acpPlayer* g_pPlayer1;
extern acpPlayer* g_pPlayer2;
extern acpPlayer** const PlayerAddr[2];
extern acpPlayerManager* g_pPlayerManager;
extern s32 g_DefaultGunMode;
extern u8 g_PlayerBossMode;
extern f32 g_fSpeed;
extern f32 g_fGanOffset;
extern f32 gan_v[2][3];
extern u8 g_bSightDisp;
// Per player, the muzzle point and the origin of new shots in the world,
// written by put_sight each frame.
extern ov::_sSerial::_sVector3d gan_pos1P, gan_pos2P;
extern ov::_sSerial::_sVector3d col_pos1P, col_pos2P;

// The manager and both players; again while they exist does nothing.
void new_Player();
// Deletes them; safe when they do not exist.
void delete_Player();

// Button queries over both players (n: 0 or 1; false for a missing player).
bool checkPlayerTrgOnStartB(int n);
bool checkPlayerTrgOnShotB(int n);
bool checkPlayerTrgOnStartBHarrok();
bool checkPlayerTrgOnStartBAlways(int n);
// Input buffering for both players; bufStickX and bufShot cleared.
void setPlayerInputBuffer(bool b);
// A shot hit a prop or a boss part: the module's recorded player (or the
// other one in play) counts a hit, every report.
void HitComboOso(VRBCollisionGridModule* module);
