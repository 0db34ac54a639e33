// The horsefly swarm (enemy kind 8). Horseflies never act alone: one swarm
// manager task keeps every living horsefly and every flight group, a trace
// of the game camera's recent positions and the swarm's sound, and draws
// the whole swarm as one instanced batch; groups lead the horseflies they
// catch round a loop on the screen and then toward the camera, where the
// members dive at the players.
//
//   new_Horsefly(matrix, nullptr);        // the first one creates the manager
//   new_HorseflyGroup(nullptr);           // a group catches free horseflies
//
// Task order within every level (the swarm links its tasks itself): the
// manager's tail task, the manager, the groups from the newest to the
// oldest, then every horsefly. So a horsefly reads the camera trace and its
// group's path point of the same frame, and the tail submits last frame's
// batch before the manager empties it and the horseflies fill it again.
//
// Ownership: the manager owns neither horseflies nor groups; each ends its
// own task. A group's member list nulls its members' group pointers when it
// goes, and every user of the manager tests the global for null, so any
// order of ending is safe. The manager ends itself in the frame in which it
// holds neither horseflies nor groups, and gives up the global in that step.
//
// Units: positions in world units, speeds per frame, screen points in
// pixels of the game view, depths in world units in front of the camera.
// Main thread only.
#pragma once

#include <utility>
#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemyModelPtn.h"
#include "game/enemy/EnemySpecies.h"
#include "game/enemy/group/EnemySwarm.h"
#include "game/shell/TaskSystem.h"

class TEnemyHorsefly;
class TEnemyHorseflyGroup;

// The swarm manager: a task linked at the head of task group 0.
class TEnemyHorseflyGroupManager : public _acpTask<TEnemyHorseflyGroupManager> {
 public:
  static constexpr int kTraceSize = 120;
  static constexpr int kTraceMax = 119;  // entries held at most
  static constexpr int kBatchVariants = 4;
  static constexpr int kBatchInstances = 128;

  TEnemyHorseflyGroupManager();
  ~TEnemyHorseflyGroupManager() override;

  void init();
  void calc();
  void draw();

  // Null once no manager exists.
  static void terminate();
  void addFly(TEnemyHorsefly* fly);
  void delFly(TEnemyHorsefly* fly);
  void addGroup(TEnemyHorseflyGroup* group);
  void delGroup(TEnemyHorseflyGroup* group);
  // The oldest group, the manager when there is none, null without one.
  static ov::_sTask* getLastGroupPtr();
  static void setEnableCreateGroup(bool on) { s_bCreateGroupEnable = on; }

  void initCamTarget();
  void setCamTarget(bool enabled, int mode, float radius, int type, int priority);
  void setCamTargetVector(float x, float y, float z) { m_vecCamTargetOffset = {x, y, z}; }
  void calcCamTarget();

  void initTrace() { m_iTracePos = m_iTraceNum = 0; }
  void updateTrace();
  // Entry k (0 newest) for 0 <= k < m_iTraceNum; false and out untouched
  // otherwise.
  bool getTracePos(int k, ov::_sSerial::_sVector3d* out) const;
  // The age nearest to point within centre +- range (centre -1: every
  // age), the youngest of equals; out is that entry (wantPos) or the
  // camera's movement over one frame there. -1 and out untouched when the
  // window holds no recorded age.
  int getNearestTracePosAndSpd(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* point, int centre,
                               int range, bool wantPos) const;
  int getNearestTracePos(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* point, int centre,
                         int range) const {
    return getNearestTracePosAndSpd(out, point, centre, range, true);
  }
  int getNearestTraceSpd(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* point, int centre,
                         int range) const {
    return getNearestTracePosAndSpd(out, point, centre, range, false);
  }

  void soundOn(const ov::_sSerial::_sVector3d& pos);
  void soundOff();

  std::vector<TEnemyHorseflyGroup*> m_listGroup;  // newest first
  std::vector<TEnemyHorsefly*> m_listFly;         // newest first
  int m_iSound = -1;
  VRBModelPtnInst m_ptnInst;
  bool m_bCamTarget = false;
  int m_iCamTargetMode = 0;  // 1: beside the allied vehicle
  int m_iCamTargetPriority = 3;
  ov::_sSerial::_sVector3d m_vecCamTargetOffset = ov::_sSerial::_sVector3d::zero;
  float m_fCamTargetRadius = 10.0f;
  int m_iCamTargetType = 1;
  ov::_sSerial::_sVector3d m_vecTrace[kTraceSize] = {};
  int m_iTracePos = 0;
  int m_iTraceNum = 0;

  static inline VRBSwarmGlobal<TEnemyHorseflyGroupManager> s_pEnemyHorseflyGroupManager;
  static inline bool s_bCreateGroupEnable = false;
  static inline bool s_bFlyAway = false;
  static inline ov::_sSerial::_sVector3d s_vecFlyAway = {0, 1, 0};
};

// Submits the swarm's batch before the manager empties it; linked at the
// head of task group 0 in front of the manager.
class TEnemyHorseflyGroupManagerTail : public _acpTask<TEnemyHorseflyGroupManagerTail> {
 public:
  explicit TEnemyHorseflyGroupManagerTail(const TEnemyHorseflyGroupManager* owner);
  void draw();

 private:
  const TEnemyHorseflyGroupManager* m_pOwner;  // compared, never followed
};

// Creates a manager when none exists.
void new_EnemyHorseflyGroupManager();

// The horsefly's species record: kind 8 on "ny_horsefly.efo", no
// sequences, animations or collision files (it draws through the swarm's
// batch and takes shots on one sphere).
extern const VRBEnemySpeciesData<VRBEnemyCollisionNoModelModule> EnemyHorseflyData;

// One horsefly: the task part first, then the enemy part.
class TEnemyHorsefly
    : public VRBEnemySpecies<TEnemyHorsefly, VRBEnemyCollisionNoModelModule, VRBSpeciesBaseOrder::TaskFirst> {
 public:
  // Where a horsefly wants to be, as the aim in force or as the base aim
  // given at creation (what each means is in the aim table of the flight).
  enum AIMPOS_TYPE : int {
    AIMPOS_NONE = 0,
    AIMPOS_2D = 1,
    AIMPOS_3D = 2,
    AIMPOS_3DOFFSET_ABS = 3,
    AIMPOS_3DOFFSET_CAM = 4,
    AIMPOS_MOUSE = 5,
    AIMPOS_VEHICLE = 6,
    AIMPOS_ENEMY = 7,
    AIMPOS_PLAYER = 8,
    AIMPOS_BACK = 9,
    AIMPOS_FLYAWAY = 10,
    AIMPOS_NUM = 11,
  };

  // Creation options: the base aim, its vector and its parameter.
  struct SOptionData : VRBEnemyOptionData {
    AIMPOS_TYPE m_eAimType = AIMPOS_NONE;
    ov::_sSerial::_sVector3d m_vecAim = ov::_sSerial::_sVector3d::zero;
    float m_fAimParam = 0;
  };
  struct SOptionDataNone : SOptionData {
    SOptionDataNone() { m_eAimType = AIMPOS_NONE; }
  };
  // Aimed at the allied vehicle.
  struct SOptionDataVehicle : SOptionData {
    SOptionDataVehicle() { m_eAimType = AIMPOS_VEHICLE; }
  };

  TEnemyHorsefly(const char* modelName, const ov::_sSerial::_sMatrix34& m, const VRBEnemyOptionData* opt);
  ~TEnemyHorsefly() override;

  void calc();
  void calcDead();
  void draw();

  void setPose();
  void parseOptionDataFunc(const VRBEnemyOptionData* opt) override;
  void beginDeathFunc() override;
  void beginAttackFunc() override {}
  void endAttackFunc() override { endSound(); }
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void addMenu(const char*) override {}
  static void addMenuStatic() {}
  static void deleteMenuStatic() {}

  void beginSound();
  void endSound();

  // Flight parameters: a draw for the state (0 normal, 1 group attack, 2
  // escape) into the targets, and with now into the current values too.
  void setParamByState(int state, bool now);
  void initParam() { setParamByState(0, true); }
  void calcParam();
  // The state a group asks of its members: 1 while it attacks, 0 otherwise;
  // -1 for a group in CALC_MODE_NONE (nothing is drawn).
  static int paramStateOf(const TEnemyHorseflyGroup* group);

  bool isReadyToEscape(ov::_sSerial::_sVector3d& offset);
  void beginEscape(const ov::_sSerial::_sVector3d& offset);
  void endEscape();
  void clearEscape() { m_bEscape = false; }
  void clearAimQueue() { m_aimQueue.clear(); }

  void calcTarget();
  bool isTargetNext() const;
  void getOffsetSpd(AIMPOS_TYPE base, ov::_sSerial::_sVector3d* out) const;
  // Starts the dive at a point of the attack rectangle.
  void setAttack();
  bool isAttacking() const { return m_Modules.m_AttackModule.m_bAttack; }
  bool isEnding() const;

  TEnemyHorseflyGroup* getGroupPtr() const { return m_pGroup; }
  void setGroupPtr(TEnemyHorseflyGroup* group) { m_pGroup = group; }
  const ov::_sSerial::_sVector3d& getPos() const { return m_vecPos; }
  bool isEscape() const { return m_bEscape; }
  float getMaxSpd() const { return m_fSpdMax; }
  float getLife() const { return m_Modules.m_LifeModule.m_fLife; }

  // The destructor's first part: sound, lists, flip-book.
  void terminate();

  // Start-up tuning by screen mode and game view (the attack rectangle); the
  // script aim back to its start.
  static void initStaticValue();

  VRBModelPtnChg* m_pPtnChg = nullptr;
  ov::_sSerial::_sSceneDatabase* m_pSDB = nullptr;
  std::vector<std::pair<AIMPOS_TYPE, ov::_sSerial::_sVector3d>> m_aimQueue;  // taken from the back
  ov::_sSerial::_sVector3d m_vecTgtPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecTgtPosOld = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecPosOld = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecSpd = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecSpdOld = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecOffsetSpd = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecOffsetSpdOld = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecAccel = ov::_sSerial::_sVector3d::zero;
  int m_iFrame = 0;
  float m_fAccelLimit = 0;
  float m_fSpdMax = 0;
  float m_fAccelLimitTgt = 0;
  float m_fSpdMaxTgt = 0;
  bool m_bEscape = false;
  int m_iEscapeItvl = 0;
  AIMPOS_TYPE m_eAimType = AIMPOS_NONE;
  AIMPOS_TYPE m_eAimTypeBase = AIMPOS_NONE;
  ov::_sSerial::_sVector3d m_vecAim = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecAttackStart = ov::_sSerial::_sVector3d::zero;
  int m_iAttackFrame = 30;
  TEnemyHorseflyGroup* m_pGroup = nullptr;
  float m_fDistToTgtPosNext = 10.0f;
  int m_iSoundAttack = -1;
  float m_fOptionParam = 0;
  ov::_sSerial::_sVector3d m_vecOptionParam = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecAllyPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecAllyPosOld = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecFlyAway = {0, 1, 0};
  int m_iTraceIdx = 0;
  u32 m_idTgtEnemy = 0;
  ov::_sSerial::_sVector3d m_vecTgtEnemyOffset = ov::_sSerial::_sVector3d::zero;

  // Flight parameter ranges (min, max) by parameter x 3 + state:
  //               state 0 normal   state 1 group attack   state 2 escape
  // 0 accel limit  0.2 .. 0.3       0.12 .. 0.13           0.5 .. 0.6
  // 1 max speed    1.7 .. 2.5       0.8 .. 0.6             2.0 .. 2.5
  static inline float s_fParam[6][2] = {{0.2f, 0.3f}, {0.12f, 0.13f}, {0.5f, 0.6f},
                                        {1.7f, 2.5f}, {0.8f, 0.6f},   {2.0f, 2.5f}};
  static inline float s_fParamItpRatio = 0.1f;
  static inline int s_iEscapeItvlTimer = 30;
  static inline float s_fDistToBulletToEscape = 10.0f;
  static inline float s_fDistToGroupPrev = 10.0f;
  static inline float s_fBrakeToGroupPrev = 0.1f;
  static inline float s_fDistToTgtPosNext = 10.0f;
  static inline float s_fAttackZ = 8.0f;
  static inline float s_fAttackRegionSX = 100.0f;
  static inline float s_fAttackRegionSY = 100.0f;
  static inline float s_fAttackRegionEX = 1260.0f;
  static inline float s_fAttackRegionEY = 668.0f;
  static inline float s_fDeltaX = 0.05f;
  static inline float s_fDeltaY = 0.04f;
  static inline float s_fDeltaAttackX = 0.05f;
  static inline float s_fDeltaAttackY = 0.04f;
  static inline float s_fPosTgtZ = 80.0f;
  static inline float s_fPosTgtZDefault = 80.0f;
  static inline bool s_bPtnChg = true;
  static inline u32 s_soundMoveGroup = 0x04232A04;
  static inline u32 s_soundMoveGroupSource = 0x04232A03;
  static inline u32 s_soundMoveUnitAttack = 0x04222902;
  static inline AIMPOS_TYPE s_AimTypeUser = AIMPOS_NONE;
  static inline ov::_sSerial::_sVector3d s_vecOptionParam = ov::_sSerial::_sVector3d::zero;
  static inline float s_fOptionParam = 0;

 private:
  // Creates the manager when none exists and returns the task to link
  // after (the oldest group, or the manager).
  static ov::_sTask* prepareLink();
  void init(const char* modelName, const ov::_sSerial::_sMatrix34& m, const VRBEnemyOptionData* opt);
  // The second half of calcTarget: steering, keeping in line, the wall
  // bounce and the hand-over to the move module.
  void steer();
  void calcAttackApproach();
  void placeAt(const ov::_sSerial::_sVector3d& q);
};

// One flight formation: a task linked right after the manager.
class TEnemyHorseflyGroup : public _acpTask<TEnemyHorseflyGroup> {
 public:
  enum CALC_MODE : int { CALC_MODE_NONE = 0, CALC_MODE_AROUND = 1, CALC_MODE_ATTACK = 2 };

  // Starts after `wait` frames (0 or less: now); without a manager the task
  // ends at the end of the current walk, having caught nobody.
  explicit TEnemyHorseflyGroup(int wait);
  ~TEnemyHorseflyGroup() override;

  void preInit(int wait);
  void initWait();
  void init();
  void calc();
  void calcAround();
  void calcAttack();
  void calcPos();
  void setCalcMode(CALC_MODE mode);
  // The attack control point for a lag (a member's rank), the screen-loop
  // point and the camera's position; returns the attack ratio (0 to 1).
  float getAttackCtrlPos(ov::_sSerial::_sVector3d& out, ov::_sSerial::_sVector3d& start, ov::_sSerial::_sVector3d& cam,
                         int lag) const;
  void getTgtPos(ov::_sSerial::_sVector3d& out, int rank) const;
  void catchHorsefly(int n);

  void addList(TEnemyHorsefly* fly) { m_listFly.pushFront(fly); }
  void delList(TEnemyHorsefly* fly) { m_listFly.remove(fly); }
  int getMyRank(const TEnemyHorsefly* fly) const { return m_listFly.rank(fly); }
  TEnemyHorsefly* getNext(const TEnemyHorsefly* fly) const { return m_listFly.next(fly); }
  TEnemyHorsefly* getPrev(const TEnemyHorsefly* fly) const { return m_listFly.prev(fly); }
  void swapPrev(const TEnemyHorsefly* fly) { m_listFly.swapPrev(fly); }

  void setParam();
  bool isTimeUp() const { return m_iModeCount >= m_iModeTimer; }
  bool isEnableEscape() const;
  static int getAttackGroupNum() { return s_iInAttack; }

  void setHasCamTarget(bool on) { m_bCamTarget = on; }
  bool hasCamTarget() const { return m_bCamTarget; }
  void setCamTargetPos(const ov::_sSerial::_sVector3d& pos) { m_vecCamTargetPos = pos; }
  const ov::_sSerial::_sVector3d& getCamTargetPos() const { return m_vecCamTargetPos; }
  void setCamTargetRadius(float r) { m_fCamTargetRadius = r; }
  float getCamTargetRadius() const { return m_fCamTargetRadius; }
  void setCamTargetType(int t) { m_iCamTargetType = t; }
  int getCamTargetType() const { return m_iCamTargetType; }
  void setCamTargetPriority(int p) { m_iCamTargetPriority = p; }
  int getCamTargetPriority() const { return m_iCamTargetPriority; }

  // The destructor's clean-up: sound, mode, and the manager's lists.
  void terminate();

  ov::_sSerial::_sVector3d m_vecTgtPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vecCenter = ov::_sSerial::_sVector3d::zero;
  VRBSwarmMemberList<TEnemyHorsefly, TEnemyHorseflyGroup, &TEnemyHorsefly::m_pGroup> m_listFly;
  int m_iPhase = 0;
  int m_iModeCount = 0;
  int m_iModeTimer = 0;
  int m_iWait = 0;
  int m_iAttackTimer = 0;
  int m_iFlyAroundTimer = 0;
  float m_fPhaseRate = 1.0f;
  int m_iSound = -1;
  bool m_bCamTarget = false;
  ov::_sSerial::_sVector3d m_vecCamTargetPos = ov::_sSerial::_sVector3d::zero;
  float m_fCamTargetRadius = 10.0f;
  int m_iCamTargetType = 1;
  int m_iCamTargetPriority = 3;
  float m_fTgtZ = 80.0f;
  CALC_MODE m_eCalcMode = CALC_MODE_NONE;

  static inline int s_iMemberNum = 15;
  static inline int s_iModeFlyAroundTimer = 120;
  static inline int s_iModeAttackTimer = 240;
  static inline float s_fEnableEscapeRatio = 0.5f;
  static inline float s_fEnableAttackRatio = 0.95f;
  static inline float s_fEnableSoundRatio = 0.6f;
  static inline int s_iInAttack = 0;
};

// The enemy manager's factories for kind 8; the position form faces the
// ride vehicle (gEnemyManager_getCreateMatrixFromPos).
VRBEnemyBase* new_Horsefly(const ov::_sSerial::_sMatrix34& m, const VRBEnemyOptionData* opt);
VRBEnemyBase* new_Horsefly(const ov::_sSerial::_sVector3d& p, const VRBEnemyOptionData* opt);

// Groups: one with a start delay; every group ended; one now (the pointer
// arguments are not used).
void EnemyHorsefly_createGroup(int wait);
void delete_HorseflyGroupAll(void*);
void new_HorseflyGroup(void*);

// The script's commands (EnemyHorseflyCommand, EnemyGroupFactories.h) one
// at a time: the member count of later groups; nothing (kept for the
// script); group timers of later groups (values below 1 leave a timer);
// fly-away along a direction ((0, 0, 1) for a zero vector); the script aim
// back to its start; the script aim (A type, B arrangement entry or 0, X
// the entry's kind or X, Y, Z the point); the target depth from an
// arrangement point (A kind, B entry); group camera targets off (A 0); the
// manager's camera target (A on, B mode, X priority, Y type, Z radius) and
// its offset; every horsefly to the boss spider.
inline constexpr int kHorseflyCommandNum = 12;
void EnemyHorsefly_setGroupMemberNum(int n);
void EnemyHorsefly_setCreateGroupEnable(int);
void EnemyHorsefly_setGroupTimer(int flyAround, int attack);
void EnemyHorsefly_setFlyAway(float* xyz);
void EnemyHorsefly_setStaticParam(int* ab, float* xyz);
void EnemyHorsefly_setGroupTgtZ(int* ab, float* xyz);
void EnemyHorsefly_setGroupCameraTgt(int* ab, float* xyz);
void EnemyHorsefly_setManagerCameraTgt(int* ab, float* xyz);
void EnemyHorsefly_setManagerCameraTgtVector(int* ab, float* xyz);
void EnemyHorsefly_setTgtBossSpider(int* ab, float* xyz);

// A script's float word as an int: false (out untouched) for NaN, an
// infinity or a value outside the int range; otherwise truncated.
bool vrbScriptWordToInt(float word, int* out);
