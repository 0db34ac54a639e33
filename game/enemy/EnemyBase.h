// VRBEnemyBase: the root class of every enemy.
//
// Identity: a serial number within the enemy's kind (s_ID counts per kind
// until VRBEnemyInit clears it), the handle of the engine task that carries
// the enemy, a group and the enemy's own limits on attacking enemies. State:
// a state word whose bit 0 is the no-damage mode, and the skip bits that let
// a species leave out steps of the damage and death reactions. Behaviour:
// 31 virtual hooks in the order of the virtual table, every one empty by
// default (getSoundCodeFunc answers -1), through which a species plugs into
// the frame pipeline of its module container (EnemyModules.h).
//
// A species derives from VRBEnemyBase and _acpTask<Species>, embeds one
// VRBEnemyModules and its shot-collision module, calls init() first in its
// constructor and lets the container bind itself. The destructor leaves the
// enemy manager's registry (terminate()).
//
// Static services: the projections between the world and the game view
// through a camera of the camera manager. The game view is the left half of
// the main scene manager's viewport (the first scene manager of the main
// object, layer 8; the window's size when it does not exist yet): x from 0
// to w / 2 with its centre at w / 4, y from 0 at the top to h at the
// bottom. A camera number of 0 or more selects that camera of the camera
// manager; -1 the current game camera (the current camera when it is 3 or
// 5, else camera 2).
//
// The cabinet effects pass through to the seat manager (g_pSeatManager)
// with priority 2: types 7, 8 and 9 of SpecialCtrlSetSeatSwing are its
// vibrations 0, 1 and 2 (vibration 2 takes no third value); any other type,
// or no seat manager, returns -1 and sends nothing. The seat manager's own
// answer (its id, or -1 outside a game) comes back otherwise. Air blasts go
// to the air manager the same way.
//
// Not here yet: the reactions to hits, damage and death, the attack forms,
// the option parsing, the frame pipeline entries and the screen and ground
// geometry of the enemy.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyKinds.h"
#include "game/enemy/EnemyModules.h"

class acpCamera;
struct SAnimOptionData;

class VRBEnemyBase {
 public:
  // State word bit 0.
  static constexpr int STATE_NODAMAGE = 0x1;
  // The attack limits enemies take while no one set others.
  static constexpr int kDefaultAttackNum = 2;

  // Module container null; nothing else set until init().
  VRBEnemyBase() = default;
  // Leaves the enemy manager's registry.
  virtual ~VRBEnemyBase();
  VRBEnemyBase(const VRBEnemyBase&) = delete;
  VRBEnemyBase& operator=(const VRBEnemyBase&) = delete;

  // The hooks, in the order of the virtual table (the destructor is the
  // second entry). Empty unless a species overrides them.
  virtual void append_damage_func() {}
  virtual void parseOptionDataFunc(const VRBEnemyOptionData*) {}
  virtual void beginDeathFunc() {}
  virtual void decLifeFunc(float&) {}
  virtual void setHitFunc() {}
  virtual void beginDamageFunc() {}
  virtual void beginToAttackFunc() {}
  virtual void endToAttackFunc() {}
  virtual void beginAttackFunc() {}
  virtual void hitAttackFunc() {}
  virtual void endAttackFunc() {}
  virtual void beginTerminateFunc() {}
  // The cue code of a sound item; -1: none.
  virtual int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE) { return -1; }
  virtual void ebProcessPrevFunc() {}
  virtual void ebProcessAIFunc() {}
  virtual void ebProcessActionFunc() {}
  virtual void ebProcessSequenceFunc() {}
  virtual void ebProcessMotionFunc() {}
  virtual void ebProcessMotion_postUpdateLocalMatrixFunc() {}
  virtual void ebProcessAnimOptionDataFunc(const SAnimOptionData*) {}
  virtual void ebProcessTransformPreFunc() {}
  virtual void ebProcessTransformPostFunc() {}
  virtual void shiftDiveFunc(bool) {}
  virtual void ebProcessPostFunc() {}
  virtual void ebSetDefaultSequenceFunc() {}
  virtual void ebSetSequenceFunc(int&, int&) {}
  virtual void ebSetActionFunc(int, int) {}
  virtual void ebAnimLoopFunc() {}
  virtual void addMenu(const char*) {}

  // Identity and registration.
  // Group and both attack limits from the current statics; has model, dead,
  // state word and both skip words cleared. The water fields stay.
  void init();
  // Registers with the enemy manager; water state 0, water check off.
  void initCharacter();
  // The kind's next serial number becomes the ID (a kind outside the list
  // touches no counter and gives -1).
  void setID(int kind);
  int getID() const { return m_iID; }
  // The next serial number of a kind (0 outside the list).
  static int getStaticID(int kind);
  static void clearStaticID();
  // The name of the enemy's own kind; "unknown" before initCharacter.
  const char* getName() const;
  // The name of a kind; "unknown" outside the list.
  static const char* getEnemyName(int kind);
  // The kind stored in the container; -1 before initCharacter.
  int getKind() const;
  void setTaskID(u32 id) { m_ulTaskID = id; }
  u32 getTaskID() const { return m_ulTaskID; }
  // Leaves the enemy manager's registry.
  void terminate();
  void initMenu() {}

  // Groups and attack limits. The setters take the current static for -1.
  void setGroupID(int group) { m_iGroupID = group; }
  int getGroupID() const { return m_iGroupID; }
  static void beginGroupID(int group) { s_groupIDCurrent = group; }
  static void endGroupID() { s_groupIDCurrent = 0; }
  void setMaxInAttackNum(int limit) { m_iMaxInAttackNum = limit == -1 ? s_iMaxInAttackNumCurrent : limit; }
  int getMaxInAttackNum() const { return m_iMaxInAttackNum; }
  void setMaxToAttackNum(int limit) { m_iMaxToAttackNum = limit == -1 ? s_iMaxToAttackNumCurrent : limit; }
  int getMaxToAttackNum() const { return m_iMaxToAttackNum; }
  static void beginMaxInAttackNum(int limit) { s_iMaxInAttackNumCurrent = limit; }
  static void endMaxInAttackNum() { s_iMaxInAttackNumCurrent = kDefaultAttackNum; }
  static void beginMaxToAttackNum(int limit) { s_iMaxToAttackNumCurrent = limit; }
  static void endMaxToAttackNum() { s_iMaxToAttackNumCurrent = kDefaultAttackNum; }
  // Enemies now approaching to attack / now attacking (the attack module's
  // counts).
  static int getToAttackNum() { return VRBEnemyAttackModule::s_iToAttackNum; }
  static int getInAttackNum() { return VRBEnemyAttackModule::s_iInAttackNum; }

  // State word and skip bits.
  void setState(int state) { m_iState = state; }
  int getState() const { return m_iState; }
  void resetState() { m_iState = 0; }
  bool isState(int mask) const { return (m_iState & mask) != 0; }
  bool isNoDamageMode() const { return isState(STATE_NODAMAGE); }
  void setNoDamageMode(bool on) { m_iState = on ? m_iState | STATE_NODAMAGE : m_iState & ~STATE_NODAMAGE; }
  void setBeginDamageCtrlBit(u32 bits) { m_ulDamageCtrlBit = bits; }
  u32 getBeginDamageCtrlBit() const { return m_ulDamageCtrlBit; }
  u32 isBeginDamageCtrlBit(u32 mask) const { return m_ulDamageCtrlBit & mask; }
  void setBeginDeathCtrlBit(u32 bits) { m_ulDeathCtrlBit = bits; }
  u32 getBeginDeathCtrlBit() const { return m_ulDeathCtrlBit; }
  u32 isBeginDeathCtrlBit(u32 mask) const { return m_ulDeathCtrlBit & mask; }

  // Termination. The request is the life module's (false without a
  // container); it acts on it in its next step.
  void setTerminate(bool on);
  bool getTerminate() const;
  // beginTerminateFunc, then the carrying task ends. A stale task handle is
  // said on the console and nothing else happens.
  void beginTerminate();

  // The cue code of a sound item (getSoundCodeFunc).
  int getSoundCode(VRBEnemySoundModule::ITEM_SE item) { return getSoundCodeFunc(item); }
  // The kind's base scale: 1.6 for the spider, 0.7 for the three spider360
  // kinds, one otherwise.
  ov::_sSerial::_sVector3d getBaseScale() const;
  static ov::_sSerial::_sVector3d getBaseScale(int kind);
  // The enemy's centre: the move module's position (zero without a
  // container).
  ov::_sSerial::_sVector3d getCenterPos() const;
  // Alive: the life module's life above 0 (false without a container).
  bool isAlive() const;
  bool isDead() const { return m_bDead; }


  // Screen position in the game view's pixels and, in z, the point's depth
  // in front of the camera. A clip w at or below 2^-23 in magnitude counts
  // as 2^-23. The matrix is not used.
  static void getProjectXYZ(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in, int camera,
                            const ov::_sSerial::_sMatrix34* m);
  // The world point at screen pixel (x, y) and view depth: the camera-space
  // point at that depth, through m (null: unit) and the camera's
  // camera-to-world matrix. Without that camera, out is the origin and the
  // console says so.
  static void getUnProjectXYZ(ov::_sSerial::_sVector3d* out, float x, float y, float depth, int camera,
                              const ov::_sSerial::_sMatrix34* m);
  static void getUnProjectXYZ(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in, int camera,
                              const ov::_sSerial::_sMatrix34* m);
  // That camera of the camera manager (-1: the current game camera), or null.
  static acpCamera* getCamera(int camera);
  // The mean length of the matrix's three axis columns.
  static float getMatrixScaleLength(const ov::_sSerial::_sMatrix34* matrix);

  // Seat vibrations by type (7, 8, 9) with the type's values a, b, c.
  static int SpecialCtrlSetSeatSwing(int type, int a, int b, int c);
  // The same for the background (base) vibration.
  static int SpecialCtrlSetSeatSwingBase(int type, int a, int b, int c);
  // The base form when base is true, else the plain one.
  static int SpecialCtrlSetSeatSwing0(bool base, int type, int a, int b, int c);
  // Stop vibration `id` (-1 or 0: whatever runs); nothing without a seat
  // manager.
  static void SpecialCtrlSetSeatSwingStop(int id);
  static void SpecialCtrlSetSeatSwingBaseStop(int id);
  // Air blast `type` through the air manager (g_pAirManager), for `time`
  // frames or the type's own length (-100); nothing without an air manager.
  static void SpecialCtrlSetAir(int type, int time);
  static void SpecialCtrlSetAir(int type) { SpecialCtrlSetAir(type, kAirDefaultTime); }
  static constexpr int kAirDefaultTime = -100;

  // Fields in their order.
  VRBEnemyModules* m_pModules = nullptr;  // bound by the container's init
  int m_iID = 0;
  u32 m_ulTaskID = 0;
  int m_iGroupID = 0;  // 0: none
  int m_iMaxInAttackNum = kDefaultAttackNum;
  int m_iMaxToAttackNum = kDefaultAttackNum;
  bool m_bModel = false;  // the scene-object module built a model
  bool m_bDead = false;   // set at the end of the death reaction
  int m_iState = 0;
  int m_iWaterState = 0;  // 0 unknown, 1 under a water surface, 2 not
  bool m_bWaterCheck = false;
  bool m_bCheckPointOnce = false;
  ov::_sSerial::_sVector3d m_vCheckPoint = ov::_sSerial::_sVector3d::zero;
  u32 m_ulDamageCtrlBit = 0;
  u32 m_ulDeathCtrlBit = 0;

  static int s_ID[VRB_ENEMY_KIND_NUM];
  static int s_groupIDCurrent;
  static int s_iMaxInAttackNumCurrent;
  static int s_iMaxToAttackNumCurrent;
};
