// Fleas (kind 5): the flea, its swarm (FleaGroup) and the flea manager.
//
// A flea never acts by itself. Its group gives it runs toward the next pass
// point, which it carries out as hops over the ground; at the last pass
// point the group orders it to leap at the swarm's point on the screen,
// where it hurts the players and sinks out of sight. A shot flea waits for
// its group to knock it off the course in a last hop, then ends. The flea
// is drawn as a flip-book of four models, one chosen per mode.
//
// The enemy manager's kind 5 builds a FleaManager task, not an enemy: it
// lays out pass point lists from the camera's view of the creation point
// (or from the stage's arrangement entries 9 to 11 of kind 5), starts
// swarms on them (later waves in layout 2), runs every swarm once a frame,
// deletes emptied swarms and ends one frame after none is left.
//
//   new_EnemyFleaManager(matrix, &option);   // option.iType: layout 0, 1, 2
//
// Ownership: the manager owns its groups; a group owns its slots' fleas
// only in that it ends them (setTerminate). A group that lets a flea go
// (its end, destMember, its own deletion) nulls the flea's group pointer,
// so a flea destroyed after its group is gone touches no freed group.
//
// Main thread only; create fleas and managers while a game task manager is
// current.
#pragma once

#include <memory>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemyModelPtn.h"
#include "game/enemy/EnemyModules.h"
#include "game/enemy/EnemySpecies.h"
#include "game/shell/TaskSystem.h"

class FleaGroup;

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial

// The flea has no scene object, sequences or tables: it takes the species
// pattern's enemy part and composes its modules in the pattern's order
// (enemy part, task part, collision module, container).
class TEnemyFlea : public VRBSpeciesEnemyPart, public _acpTask<TEnemyFlea> {
 public:
  static constexpr int kKind = 5;
  enum : s32 {
    MODE_IDLE = 1,
    MODE_HOP = 2,
    MODE_WAIT = 3,
    MODE_ARRIVED = 4,
    MODE_LEAP_SETUP = 5,
    MODE_LEAP = 6,
    MODE_DEAD = 7,
    MODE_KNOCK_SETUP = 8,
    MODE_KNOCKED = 9,
    MODE_HIT_DONE = 10,
    MODE_SINKING = 11,
    MODE_SINKING_OUT = 12,
    MODE_END = 13,
  };
  static constexpr float kCollisionRadius = 4.4f;
  static constexpr s32 kCollisionType = 1024;
  static constexpr u32 kHopCue = 0xff2704;
  static constexpr u32 kHitCue = 0xff2708;      // attack hit and death
  static constexpr u32 kAllDeadCue = 0x6f0100;  // the last of a swarm
  static constexpr u32 kAllDeadSkip = 0x41;     // no death sounds, no standard effect

  // The option is not read.
  TEnemyFlea(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
  // Leaves its group's slot (when it still has a group), then the
  // flip-book and the members go.
  ~TEnemyFlea() override;

  void calc() { m_Modules.calc(); }
  // The flip-book only.
  void draw();

  // The group's operations.
  void setFleaGroup(FleaGroup* group) { m_pFleaGroup = group; }
  FleaGroup* getFleaGroup() const { return m_pFleaGroup; }
  void setEndPos(const ov::_sSerial::_sVector3d& pos) { m_vEndPos = pos; }
  void setMoveFrame(int frames) { m_iMoveFrame = frames; }
  void setJumpNum(int hops) { m_fJumpNum = static_cast<float>(hops); }
  void setJumpHight(float height) { m_fJumpHight = height; }
  void setDestination(int index) { m_iDestination = index; }
  int getDestination() const { return m_iDestination; }
  int getMode() const { return m_iMode; }
  bool isEnd() const { return m_iMode == MODE_END; }
  const ov::_sSerial::_sVector3d& getPos() const { return m_vPos; }
  // The attack order with its screen point (pixels x, y, depth); nothing in
  // mode 13.
  void attack(const ov::_sSerial::_sVector3d& screen);
  void reset_attack() { m_bAttack = false; }
  // The next run: the leap with an attack order, else the wait before its
  // first hop; nothing in mode 13.
  void startMove();
  // The last hop after death; nothing in mode 13.
  void startDeath();
  void deleteEnemy() { setTerminate(true); }

  // The hooks.
  void beginDeathFunc() override;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void ebProcessPrevFunc() override { ++m_iModeCount; }
  void ebProcessAIFunc() override;
  void ebProcessMotionFunc() override;
  void ebProcessPostFunc() override;

  // The model shown in a mode (-1: unchanged).
  static int modelOfMode(int mode);

  ov::_sSerial::_sSceneDatabase* m_pSceneDatabase = nullptr;
  std::unique_ptr<VRBModelPtnChg> m_pModelPtnChg;
  VRBEnemyCollisionNoModelModule m_Collision;
  VRBEnemyModules m_Modules;

  s32 m_iModeCount = 0;
  s32 m_iMode = MODE_IDLE;
  ov::_sSerial::_sVector3d m_vRunStart = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vEndPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vPrevPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vFlyFrom = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vFlyTo = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vAttackTarget = ov::_sSerial::_sVector3d::zero;
  f32 m_fSpinX = 0;  // radians
  f32 m_fSpinY = 0;
  f32 m_fSpinZ = 0;
  bool m_bAttack = false;
  s32 m_iMoveFrame = 0;
  f32 m_fJumpNum = 10;  // used truncated
  f32 m_fJumpHight = 10;
  s32 m_iHopFrame = 0;
  s32 m_iHopDone = 0;
  s32 m_iWait = 10;
  ov::_sSerial::_sVector3d m_vHopStart = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vHopEnd = ov::_sSerial::_sVector3d::zero;
  s32 m_iAttackFrame = 40;
  s32 m_iDestination = 0;
  f32 m_fDirY = 0;  // radians
  FleaGroup* m_pFleaGroup = nullptr;
  ov::_sSerial::_sVector3d m_vAttackPos = ov::_sSerial::_sVector3d::zero;
  s32 m_iRunCount = 0;
  s32 m_iRunMax = 4;

 private:
  void init(const ov::_sSerial::_sMatrix34& matrix);
  void setMode(int mode) {
    m_iMode = mode;
    m_iModeCount = 0;
  }
  void startHop();
  void setupLeap();
  void setupKnockOff();
  void placeBook(const ov::_sSerial::_sMatrix34& rotation);
};

// A flea alone: it has no group and stays idle. The game makes its fleas
// through groups.
VRBEnemyBase* new_EnemyFlea(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyFlea(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);

// One swarm: up to 100 fleas made a few an update at the first pass point
// and led from pass point to pass point, then ordered to leap at the
// swarm's screen point. Not a task: its manager runs calc once a frame and
// deletes it when an update leaves it without fleas (getMode() 0).
class FleaGroup {
 public:
  static constexpr int kSlots = 100;
  static constexpr int kMakePerUpdate = 5;
  static constexpr float kRunLength = 20;  // a run's base length and the unit of runs per leg

  // init(num, passPoint, passPointNum).
  FleaGroup(int num, const ov::_sSerial::_sVector3d* passPoint, int passPointNum);
  // Every flea still in a slot is asked to end and let go.
  ~FleaGroup();
  FleaGroup(const FleaGroup&) = delete;
  FleaGroup& operator=(const FleaGroup&) = delete;

  // Sets the group up and makes its first flea. More than 100 fleas, a list
  // of fewer than two points or none: every count 0 and mode 0, no flea, 0
  // comes back (the manager deletes the empty group at its next update);
  // else 1. The list stays the caller's and must outlive the group.
  int init(int num, const ov::_sSerial::_sVector3d* passPoint, int passPointNum);
  // One update: ended fleas leave, up to five new ones, then mode_move.
  void calc();
  void makeFlea();
  // Runs, attack orders and the last hops of shot fleas.
  void mode_move();
  // The end of a run from `from` toward pass point `p`: a random spot
  // within the radius (a little more when far) of p, or at most 20 to 29
  // toward it; true when the spot itself was taken.
  bool fiatDestination(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* from,
                       const ov::_sSerial::_sVector3d* passPoint, bool nearPoint);
  // Runs a leg allows: max(1, (int)(|b - a| / 20)).
  static int fiatJumpNum(const ov::_sSerial::_sVector3d* a, const ov::_sSerial::_sVector3d* b);
  // Takes the flea out of its slot and lets it go.
  void destMember(TEnemyFlea* flea);

  int getFleaNum() const { return m_iFleaNum; }
  int getFleaLiveNum() const { return m_iFleaLiveNum; }
  int getFleaStartNum() const { return m_iFleaStartNum; }
  int getFleaDeathNum() const { return m_iFleaDeathNum; }
  int getFleaAwayNum() const { return m_iFleaAwayNum; }
  int getFleaMakeNum() const { return m_iFleaMakeNum; }
  int getMode() const { return m_iMode; }
  TEnemyFlea* getFlea(int slot) const { return slot >= 0 && slot < kSlots ? m_pFlea[slot] : nullptr; }
  const ov::_sSerial::_sVector3d& getAttackPos() const { return m_vAttackPos; }
  void start() { m_iMode = 1; }
  void attack(int) {}

 private:
  // Clears the slot and nulls its flea's group pointer.
  void release(int slot);
  const ov::_sSerial::_sVector3d& point(int k) const { return m_pPassPoint[k]; }

  f32 m_fRadius = 3;
  TEnemyFlea* m_pFlea[kSlots] = {};
  s32 m_iPassPointNum = 0;
  const ov::_sSerial::_sVector3d* m_pPassPoint = nullptr;
  s32 m_iMode = 0;
  s32 m_iFleaNum = 0;
  s32 m_iFleaLiveNum = 0;
  s32 m_iFleaMakeNum = 0;
  s32 m_iFleaStartNum = 0;
  s32 m_iFleaDeathNum = 0;
  s32 m_iFleaAwayNum = 0;
  ov::_sSerial::_sVector3d m_vAttackPos = ov::_sSerial::_sVector3d::zero;
};

// The flea attack's task (kind 5's factory builds it; no enemy comes back).
class FleaManager : public _acpTask<FleaManager> {
 public:
  static constexpr int kGroups = 5;
  static constexpr int kPoints = 64;
  static constexpr int kPointsPerSource = 15;
  static constexpr int kLists = 10;
  static constexpr int kListPoints = 16;
  static constexpr int kSources = 3;

  // The enemy set-up's option for kind 5: the layout.
  struct SOptionData : VRBEnemyOptionData {
    int iType = 0;
  };

  // Joins group 0 at its tail, lays out the option's layout (an option of
  // another class: 0) at the matrix's position and starts.
  FleaManager(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
  // Every swarm still held ends its fleas and goes.
  ~FleaManager() override;

  void calc();
  // Candidate points from a place / from the three arrangement points.
  void init_pass_point00(const ov::_sSerial::_sVector3d* pos);
  void init_pass_point01();
  // Lists and first swarms of layouts 0, 1 and 2.
  void init_type00();
  void init_type01();
  void init_type02();
  void startAttack();
  bool isStartAttack() const { return m_bStartAttack; }
  bool isFinish() const { return m_bFinish; }

  FleaGroup* getGroup(int slot) const { return slot >= 0 && slot < kGroups ? m_pGroup[slot] : nullptr; }
  int getGroupNum() const { return m_iGroupNum; }
  int getType() const { return m_iType; }
  int getPassListNum() const { return m_iPassListNum; }
  int getPassPointNum(int list) const { return m_iPassPointNum[list]; }
  const ov::_sSerial::_sVector3d* getPassPoint(int list) const { return m_vPassPoint[list]; }
  const ov::_sSerial::_sVector3d& getPoint(int k) const { return m_vPoint[k]; }

 private:
  // Candidate points of one source into m_vPoint from `first` on, by the
  // table of the place (0) or of the arrangement points (1).
  void fillPoints(int table, const ov::_sSerial::_sVector3d& source, int first);
  // Fills the layout's lists (a list of a missing source stays empty).
  void addLists(int layout);
  // A swarm on a list into the next slot; none for an empty list.
  bool startGroup(int list, int num);

  FleaGroup* m_pGroup[kGroups] = {};
  ov::_sSerial::_sVector3d m_vPoint[kPoints] = {};
  bool m_bStartAttack = false;
  bool m_bFinish = false;
  s32 m_iGroupNum = 0;
  s32 m_iGroupNext = 0;
  s32 m_iFrame = 0;
  s32 m_iGroupAdd = 0;
  ov::_sSerial::_sVector3d m_vPassPoint[kLists][kListPoints] = {};
  s32 m_iPassPointNum[kLists] = {};
  s32 m_iPassListNum = 0;
  s32 m_iType = 0;
  bool m_bSource[kSources] = {true, true, true};  // arrangement point found
};

// Kind 5's factory: a FleaManager task; nothing comes back.
void new_EnemyFleaManager(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
