// TEnemyManager: the one registry of every enemy during play, and the flat
// gEnemyManager_* interface that enemies, players, the stage, the scripts
// and the layouts ask through.
//
// The manager is a game task (calc at level 1, draw at level 2) made by
// new_EnemyManager when a play is set up, together with the enemy set-up,
// the enemy arrangement and the arranged-object manager, and ended by
// delete_EnemyManager. Every enemy registers while it initialises its kind
// and leaves in its destructor; the manager's exit ends every enemy still
// registered. g_pEnemyManager is the manager, or null.
//
// Counts: an enemy is alive while its life is above 0 (exactly 0 is
// dead). Deaths count once per enemy: a death report, or at termination
// for an enemy whose death never began.
//
// Without a manager every free function answers 0, false or null and does
// nothing; createEnemy and initEnemy also say so on the console. The camera
// queries read the camera manager and need no enemy manager.
//
// Attack throttling (EnemyManagerDamage.cpp): enemies ask canToAttack /
// canInAttack before they approach / attack and report the starts and
// ends. A start needs the global count below both the manager's limit and
// the enemy's own, more frames since the last start of its kind than the
// minimum interval, and someone in play (a player whose sight is shown, or
// the shared-life game without players). An end sets the count to the
// interval, so the next start may come one manager frame later.
//
// Damage to the players: every hit goes through requestDamage. Hits are
// refused while an immunity runs (120 manager frames) or nobody is in play.
// A hit above 2.0 starts an immunity; lighter hits less than 60 frames
// apart add up, and a sum above 25.0 starts one. The hit that starts an
// immunity is dealt in full. With both players in play the damage is split
// by the hit's screen side; then the screen overlay, the camera shake and,
// while the shared life lasts, the seat and air feedback by the attacking
// kind follow.
//
// Camera targets and seat control by camera (EnemyManagerCamera.cpp): up
// to 8 scripted points offered to the automatic camera every frame until
// their frames run out (0 or less: until deleted); and, while switched on,
// the seat turned to the side the current game camera looks away from a
// horizontal reference direction (middle within the dead zone, kept beyond
// 90 degrees), commanded only when that side changes.
//
// Attack positions (EnemyAttackPoint.h, EnemyManagerAttackPoint.cpp): the
// twenty positions around the ride vehicle, laid out in calc step 3; draw
// shows their axes while their debug switch is on.
//
// Main thread only.
#pragma once

#include <deque>
#include <utility>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyAttackPoint.h"
#include "game/enemy/EnemyKinds.h"
#include "game/enemy/EnemyModules.h"
#include "game/shell/TaskSystem.h"

class VRBEnemyBase;
class acpCamera;

class TEnemyManager : public _acpTask<TEnemyManager> {
 public:
  static constexpr int kReserve = 512;      // registry places reserved at init
  static constexpr int kImpactMax = 32;     // impact positions kept
  static int s_iMaxToAttackDefault;         // 2
  static int s_iMaxInAttackDefault;         // 2
  static bool s_bNoDamage;                  // the players take no damage

  // Joins the current game task manager and runs init.
  TEnemyManager();
  // Runs exit.
  ~TEnemyManager() override;

  // g_pEnemyManager := this, the enemy statics reset (VRBEnemyInit), every
  // count 0, scale one, 512 registry places, calc and draw attached.
  void init();
  // Ends every registered enemy at once (its destructor leaves the
  // registry), empties the impact list, VRBEnemyExit, and clears
  // g_pEnemyManager when it names this manager. An entry whose task cannot
  // be found is dropped with a console line.
  void exit();

  void calc();
  void draw();

  // Registration (the enemy framework's).
  void initEnemy(VRBEnemyBase* enemy);
  void dieEnemy(VRBEnemyBase* enemy);
  void terminateEnemy(VRBEnemyBase* enemy);

  // Creation: the kind's factory with the matrix (null for kinds 0, 5 and
  // 11 and kinds outside the list, which are said on the console).
  VRBEnemyBase* createEnemy(int kind, const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
  // Matrix Ry(angles.y) Rx(angles.x) Rz(angles.z) at the position.
  VRBEnemyBase* createEnemy(int kind, const ov::_sSerial::_sVector3d& position,
                            const ov::_sSerial::_sVector3d& angles, const VRBEnemyOptionData* option);
  // On the ground below the position (not the horsefly and the frog boss),
  // facing the ride vehicle.
  VRBEnemyBase* createEnemy(int kind, const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);

  // Counts over the registry; group -1 is any group.
  int getEnemyNum(int kind, bool aliveOnly, int group) const;
  int getEnemyNumByGroupID(int group, bool aliveOnly) const;
  VRBEnemyBase* getEnemy(int kind) const;
  // Terminate requests (the enemies end in their next life step).
  void killEnemyAll();
  void killEnemyGroup(int group);
  void killEnemyAllByCharaID(int kind);
  // Area damage: every enemy whose centre lies strictly within the radius
  // of the point (every enemy without a point, with a zero direction).
  void damageEnemy(float damage, const ov::_sSerial::_sVector3d* point, float radius);
  // Own attack limits of every enemy (of the group unless it is -1).
  void setMaxInAttackAll(int limit, int group);
  void setMaxToAttackAll(int limit, int group);
  // Camera priority of every enemy (of the group when it is 0 or more).
  void setCameraPriority(int priority, int group);
  // Newest first; the oldest goes when 32 are held.
  void addImpactPos(const ov::_sSerial::_sVector3d& position, int value);
  void delImpactPos() { m_impacts.clear(); }
  // Enemy count and alive count from the registry.
  void recount();

  // Attack throttling (see above).
  bool canToAttack(VRBEnemyBase* enemy) const;
  bool canInAttack(VRBEnemyBase* enemy) const;
  void beginToAttack();
  void endToAttack();
  void beginAttack();
  void endAttack();
  // n, or the class default for a negative n.
  void setMaxToAttackNum(int n);
  void setMaxInAttackNum(int n);
  void setMinIntToAttack(int n) { m_iMinIntToAttack = n; }
  void setMinIntInAttack(int n) { m_iMinIntInAttack = n; }
  int getNoAttackCount() const { return m_iNoAttackCount; }
  int getAfterInAttackCount() const { return m_iAfterInAttack; }
  int getAfterToAttackCount() const { return m_iAfterToAttack; }
  int getMaxInAttackNum() const { return m_iMaxInAttack; }
  int getMaxToAttackNum() const { return m_iMaxToAttack; }

  // Damage to the players (see above). The position is the hit's screen
  // position from the game view's centre (x to the right, pixels); the
  // enemy may be null. requestDamage: false when refused; doDamage deals
  // without the refusal test; canDamage is the refusal test alone.
  bool requestDamage(float damage, VRBEnemyAttackModule::ATTACK_TYPE type, VRBEnemyBase* enemy,
                     const ov::_sSerial::_sVector3d& position, float effectValue);
  bool doDamage(float damage, VRBEnemyAttackModule::ATTACK_TYPE type, VRBEnemyBase* enemy,
                const ov::_sSerial::_sVector3d& position, float effectValue);
  bool canDamage() const;
  // Player 1's share (0..1) of a hit at the position when both play.
  static float getDamageRatio(const ov::_sSerial::_sVector3d& position);
  // Takes the damage from the players in play (nothing with s_bNoDamage).
  void decPlayerLife(float damage, const ov::_sSerial::_sVector3d& position);
  // The seat shake and the air blow of the attacking kind (-1: no enemy).
  void SpecialCtrlDamage(VRBEnemyBase* enemy, float damage, VRBEnemyAttackModule::ATTACK_TYPE type,
                         const ov::_sSerial::_sVector3d& position, float effectValue);
  // The side of a screen position: 1 player 1's, 2 player 2's, 0 the middle.
  static int getAirPos(const ov::_sSerial::_sVector3d& position);

  int m_iEnemyNum = 0;
  int m_iEnemyNumAlive = 0;
  int m_iTotalCreate = 0;
  int m_iTotalDeath = 0;
  int m_iTotalTerminate = 0;
  ov::_sSerial::_sVector3d m_vScale = ov::_sSerial::_sVector3d::one;
  std::vector<VRBEnemyBase*> m_enemies;
  std::deque<std::pair<ov::_sSerial::_sVector3d, int>> m_impacts;
  // Camera targets and seat control by camera (see above).
  static constexpr int kCamTargetNum = 8;
  struct SCamTarget {
    bool bActive = false;
    int iGroup = 0;
    ov::_sSerial::_sVector3d vPos;
    float fWeight = 0;
    int iValue = 0;
    int iKind = 0;
    int iFrames = 0;
  };
  // The first free record; all 8 in use: said on the console, nothing kept.
  void addCamTarget(const ov::_sSerial::_sVector3d& position, int frames, float weight, int value, int kind,
                    int group);
  void delCamTargetAll();
  void delCamTargetByGroupID(int group);
  // The reference direction made horizontal and of unit length ((0, 0, 1)
  // when it has none), the dead zone in degrees, speed 0; neither switches
  // the control on nor changes the mode. The two extra values are kept and
  // change nothing.
  void beginSeatCtrlByCamera(const ov::_sSerial::_sVector3d& direction, float deadZone, float extraA, float extraB);
  void endSeatCtrlByCamera() { m_bSeatCtrl = false; }
  void setSeatCtrlByCamera(bool on) { m_bSeatCtrl = on; }
  bool isSeatCtrlByCamera() const { return m_bSeatCtrl; }
  void setSeatCtrlSpd(int speed) { m_iSeatCtrlSpeed = speed; }
  // calc steps 5 and 6.
  void calcCamTarget();
  void calcSeatCtrlByCamera();
  SCamTarget m_camTargets[kCamTargetNum];
  bool m_bSeatCtrl = false;
  ov::_sSerial::_sVector3d m_vSeatCtrlDirection = {0, 0, 1};
  float m_fSeatCtrlDeadZone = 0;
  float m_fSeatCtrlExtra[2] = {};
  int m_iSeatCtrlSpeed = 0;
  int m_iSeatCtrlMode = 0;

  // Throttling and damage pacing (frame counters advance in calc).
  static constexpr int kImmunityFrames = 120;
  static constexpr float kHeavyHit = 2.0f;
  static constexpr float kAccumulationLimit = 25.0f;
  static constexpr int kAccumulationWindow = 60;
  int m_iDamageWindow = 0;
  int m_iNoAttackCount = 0;
  int m_iAfterInAttack = 0;
  int m_iAfterToAttack = 0;
  int m_iMaxToAttack = 2;
  int m_iMaxInAttack = 2;
  int m_iMinIntToAttack = 0;
  int m_iMinIntInAttack = 40;
  float m_fAccumulatedDamage = 0;
  int m_iSinceLastDamage = 0;
  // The attack positions (see above).
  CAttackPointModule m_AttackPoint;
};

extern TEnemyManager* g_pEnemyManager;

// Creates the manager, the enemy set-up, the enemy arrangement and the
// arranged-object manager, in that order.
void new_EnemyManager();
// Ends them in the reverse order; safe when none exists.
void delete_EnemyManager();

bool gEnemyManager_IsEnable();
bool gEnemyManager_isEnableEnemyManager();
// The registry (null without a manager).
std::vector<VRBEnemyBase*>* gEnemyManager_getEnemyBasePtr();
int gEnemyManager_getEnemyNumAll();
int gEnemyManager_getEnemyNumAll(int kind, int group);
int gEnemyManager_getEnemyNumAlive();
int gEnemyManager_getEnemyNumAlive(int kind, int group);
int gEnemyManager_getEnemyNumByGroupID(int group, bool aliveOnly);
// True without a manager or without enemies.
bool gEnemyManager_isNoEnemy();
// No live enemy (also without a manager).
bool gEnemyManager_isNoEnemyAlive();
int gEnemyManager_getTotalEnemyNumCreate();
int gEnemyManager_getTotalEnemyNumDeath();
int gEnemyManager_getTotalEnemyNumTerminate();
VRBEnemyBase* gEnemyManager_getEnemy(int kind);
void gEnemyManager_initEnemy(VRBEnemyBase* enemy);
void gEnemyManager_dieEnemy(VRBEnemyBase* enemy);
void gEnemyManager_terminateEnemy(VRBEnemyBase* enemy);
VRBEnemyBase* gEnemyManager_createEnemy(int kind, const ov::_sSerial::_sMatrix34& matrix,
                                        const VRBEnemyOptionData* option);
VRBEnemyBase* gEnemyManager_createEnemy(int kind, const ov::_sSerial::_sVector3d& position,
                                        const ov::_sSerial::_sVector3d& angles, const VRBEnemyOptionData* option);
VRBEnemyBase* gEnemyManager_createEnemy(int kind, const ov::_sSerial::_sVector3d& position,
                                        const VRBEnemyOptionData* option);
// A world matrix at the position whose z axis points at the ride vehicle's
// viewpoint (without a vehicle: along the attack positions' base
// direction, (0, 0, 1) without a manager). A target at the position or
// straight above or below it is said on the console and gives the identity
// turned by pi about y.
ov::_sSerial::_sMatrix34 gEnemyManager_getCreateMatrixFromPos(const ov::_sSerial::_sVector3d& position);
void gEnemyManager_killEnemyAll(void* unused);
void gEnemyManager_killEnemyGroup(int group);
void gEnemyManager_killEnemyAllByCharaID(int kind);
void gEnemyManager_damageEnemy(float damage, const ov::_sSerial::_sVector3d* point, float radius);
// *value damage to every enemy.
void gEnemyManager_damageEnemy(void* value);
void gEnemyManager_setMaxInAttackAll(int limit, int group);
void gEnemyManager_setMaxToAttackAll(int limit, int group);
void gEnemyManager_setCameraPriority(int priority, int group);
// The global enemy scale (null without a manager).
ov::_sSerial::_sVector3d* gEnemyManager_getScale();
void gEnemyManager_addImpactPosition(const ov::_sSerial::_sVector3d& position, int value);

// Throttling and damage on the manager: false, 0 or nothing without one.
bool gEnemyManager_canToAttack(VRBEnemyBase* enemy);
bool gEnemyManager_canInAttack(VRBEnemyBase* enemy);
void gEnemyManager_beginToAttack();
void gEnemyManager_endToAttack();
void gEnemyManager_beginAttack();
void gEnemyManager_endAttack();
void gEnemyManager_setMaxToAttackNum(int n);
void gEnemyManager_setMaxInAttackNum(int n);
void gEnemyManager_setMinIntToAttack(int n);
void gEnemyManager_setMinIntInAttack(int n);
int gEnemyManager_getNoAttackCount();
bool gEnemyManager_requestDamage(float damage, VRBEnemyAttackModule::ATTACK_TYPE type, VRBEnemyBase* enemy,
                                 const ov::_sSerial::_sVector3d& position, float effectValue);
int gEnemyManager_getAirPos(const ov::_sSerial::_sVector3d& position);
bool& gEnemyManager_bPlayerNoDamage();

// Camera targets and seat control by camera on the manager (nothing, or
// false, without one).
void gEnemyManager_addCamTarget(const ov::_sSerial::_sVector3d& position, int frames, float weight, int value,
                                int kind, int group);
void gEnemyManager_delCamTargetAll();
void gEnemyManager_delCamTargetByGroupID(int group);
void gEnemyManager_beginSeatCtrlByCamera(const ov::_sSerial::_sVector3d& direction, float deadZone, float extraA,
                                         float extraB);
void gEnemyManager_endSeatCtrlByCamera();
void gEnemyManager_setSeatCtrlByCamera(bool on);
bool gEnemyManager_isSeatCtrlByCamera();
void gEnemyManager_setSeatCtrlSpd(int speed);

// Attack positions on the manager (EnemyAttackPoint.h): nothing, false,
// -1 or the zero vector without one.
ov::_sSerial::_sVector3d* gEnemyManager_getAttackPosition(int i);
ov::_sSerial::_sVector3d* gEnemyManager_getAttackPositionSpeed(int i);
int gEnemyManager_checkReserveAttackPosition();
int gEnemyManager_reserveAttackPosition(VRBEnemyBase* enemy);
void gEnemyManager_reserveAttackPosition(VRBEnemyBase* enemy, int i);
void gEnemyManager_releaseAttackPosition(VRBEnemyBase* enemy, int i);
bool gEnemyManager_isEnableAttackPosition(int i);
ov::_sSerial::_sVector3d* gEnemyManager_getBaseDirection();
void gEnemyManager_setAttackPositionFormation(int type, float value);
void gEnemyManager_setAttackPositionForceCamera(bool on);
void gEnemyManager_setAttackPositionParam(float d1, float lateral, float row, float d2, float d3);
void gEnemyManager_startAttackPositionOffset(const ov::_sSerial::_sVector3d& step, int frames);
void gEnemyManager_resetAttackPositionOffset();

// The current game camera (camera 3 or 5 when selected, else 2) and its
// position, view, inverse view and Y-X-Z angles; null without it.
acpCamera* gEnemyManager_getCam();
ov::_sSerial::_sVector3d* gEnemyManager_getCamPos();
ov::_sSerial::_sMatrix34* gEnemyManager_getViewMatrix();
ov::_sSerial::_sMatrix34* gEnemyManager_getViewMatrixInv();
ov::_sSerial::_sVector3d* gEnemyManager_getViewMatrixInvRotate();
