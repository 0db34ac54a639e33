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
// through a camera of the camera manager. The game view is the whole of the
// main scene manager's viewport (the first scene manager of the main
// object, layer 8; the window's size when it does not exist yet), as the
// picture spans the whole window: x from 0 to w with its centre at w / 2,
// y from 0 at the top to h at the bottom. A camera number of 0 or more selects that camera of the camera
// manager; -1 the current game camera (the current camera when it is 3 or
// 5, else camera 2).
//
// The cabinet effects pass through to the seat manager (g_pSeatManager)
// with priority 2: types 7, 8 and 9 of SpecialCtrlSetSeatSwing are its
// vibrations 0, 1 and 2 (vibration 2 takes no third value); any other type,
// or no seat manager, returns -1 and sends nothing. The seat manager's own
// answer (its id, or -1 outside a game) comes back otherwise.
//
// Reactions: a shot hit (setHit) starts the hit effect of the layout table
// and the hit sounds; a damage that leaves life (beginDamage) asks the model
// for its damage reaction; the death (beginDeath) runs its eight steps
// unless the species skips them by its death skip bits, then sets the dead
// flag. An attack reaches the players through hitAttack. An enemy without a
// shot-collision module books no player and takes a zero hit direction.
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
namespace ov {
class _sModel;
class _sSceneManager;
}  // namespace ov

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

  // Damage skip bit: no damage reaction of the model.
  static constexpr u32 DAMAGE_SKIP_MODEL = 0x01;
  // Death skip bits, one per step of beginDeath in its order.
  static constexpr u32 DEATH_SKIP_SOUND = 0x01;
  static constexpr u32 DEATH_SKIP_COLLISION = 0x02;
  static constexpr u32 DEATH_SKIP_BODY = 0x04;
  static constexpr u32 DEATH_SKIP_MODEL = 0x08;
  static constexpr u32 DEATH_SKIP_SCORE = 0x10;
  static constexpr u32 DEATH_SKIP_MANAGER = 0x20;
  static constexpr u32 DEATH_SKIP_EFFECT = 0x40;
  static constexpr u32 DEATH_SKIP_AIR = 0x80;
  // The air blows at a death by the last hitter's seat.
  static constexpr int kDeathAirType[2] = {12, 13};

  // A shot hit, inside the shot's task: setHitFunc; the hit effect kind and
  // sounds by no-damage mode, the hit kind bits and the accumulation stage
  // the previous frame left; the layout table's hit effect with the hit
  // direction; the hit kind bits cleared.
  void setHit();
  // beginDamageFunc; the model's damage reaction unless skipped.
  void beginDamage();
  // Once, in the frame life reaches 0: beginDeathFunc, the steps not
  // skipped (sounds, out of the collision grid, body off, the model's
  // death reaction, the score report, the manager, the death effect, the
  // air blast at the last hitter's seat), the dead flag.
  void beginDeath();
  // The air blast of a death: the type by the last hitter (none without
  // one) and the time by the kind and whether the enemy was attacking;
  // nothing for the frog, a console line for the bosses.
  void beginDeathAir(bool wasAttacking);

  // The attack steps without guard or count (the attack module's forms
  // guard and count, then run these).
  void beginToAttack();
  void endToAttack();
  void beginAttack();
  void endAttack();
  // The attack to the players: its sound; the screen point (position type
  // 1 projected through the current game camera; the shared zero vector
  // object itself, not merely a zero value, the game view's centre left
  // of the middle at (W / 8, H / 2); else the position as it is); that
  // point in layout coordinates within 100 of the view's edges; the enemy
  // manager's damage request with the kind's attack damage; hitAttackFunc.
  void hitAttack(VRBEnemyAttackModule::ATTACK_TYPE type, VRBEnemyAttackModule::ATTACK_POSTYPE posType,
                 const ov::_sSerial::_sVector3d& position, float value);
  // The screen point and layout point hitAttack takes for a position.
  static void getAttackPoint(VRBEnemyAttackModule::ATTACK_POSTYPE posType, const ov::_sSerial::_sVector3d& position,
                             ov::_sSerial::_sVector3d* screen, ov::_sSerial::_sVector3d* layout);
  // At the end of a species' initialisation: with sequence-set type 1 the
  // option's sequence is stacked and started (-1: the current sequence's
  // step restarts); then parseOptionDataFunc (also for null).
  void parseOptionData(const VRBEnemyOptionData* option);

  // The frame's pieces, for a species that runs its own frame in the
  // container's order.
  void ebProcessPrev() { ebProcessPrevFunc(); }
  void ebProcessAI() { ebProcessAIFunc(); }
  void ebProcessAction();
  void ebProcessSequence();
  void ebProcessMotion();
  void ebProcessMotion_postUpdateLocalMatrix() { ebProcessMotion_postUpdateLocalMatrixFunc(); }
  void ebProcessAnimOptionData();
  void ebProcessTransform();
  // The water check: under a water surface (1) or not (2), the hook only
  // on a change between the two.
  void ebProcessCheckWaterSurface();
  void ebProcessPost();

  // The cue code of a sound item (getSoundCodeFunc).
  int getSoundCode(VRBEnemySoundModule::ITEM_SE item) { return getSoundCodeFunc(item); }
  // The kind's base scale: 1.6 for the spider, 0.7 for the three spider360
  // kinds, one otherwise.
  ov::_sSerial::_sVector3d getBaseScale() const;
  static ov::_sSerial::_sVector3d getBaseScale(int kind);
  // The enemy's centre: the model's centre bone with a model, else the move
  // module's position (zero without a container).
  ov::_sSerial::_sVector3d getCenterPos() const;
  // Alive: the life module's life above 0 (false without a container).
  bool isAlive() const;
  bool isDead() const { return m_bDead; }


  // Projections. Camera numbers: 0 and up select that camera of the camera
  // manager, -1 the current game camera. The trailing matrix is accepted
  // and not used unless said. A camera that does not exist is said on the
  // console and gives the origin (0 for lengths, false for tests).
  //
  // Screen position in the game view's pixels and, in z, the point's depth
  // in front of the camera. A clip w at or below 2^-23 in magnitude counts
  // as 2^-23.
  static void getProjectXYZ(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in, int camera,
                            const ov::_sSerial::_sMatrix34* m);
  // The same with z = clip w / 16777215.
  static void getProject(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in, int camera,
                         const ov::_sSerial::_sMatrix34* m);
  // Sprite coordinates of a 768-line reference screen centred on the
  // viewport (trunc(768 x aspect) wide); z = clip w / 16777215.
  static void getProjectSprite(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in, int camera,
                               const ov::_sSerial::_sMatrix34* m);
  // The screen size in pixels of `radius` at m x point (m null: unit); 0
  // when that point's depth is below 2^-23 in magnitude.
  static float getProjectLength(const ov::_sSerial::_sVector3d* point, float radius, int camera,
                                const ov::_sSerial::_sMatrix34* m);
  // The projected point strictly inside the game view shrunk by the margins
  // (negative margins widen it), and the sphere of radius r not wholly
  // behind the camera.
  static bool isInScreen(const ov::_sSerial::_sVector3d* point, int marginX, int marginY, int camera, float radius);
  // The sphere: around the camera (within the larger of near and r), or
  // its projected radius reaching into the view.
  static bool isInScreen(const ov::_sSerial::_sVector3d* point, float radius, int camera);
  // The point is not behind the main view's camera (its own projection's
  // depth is 0 or more); false without a main view.
  static bool dpLocate3D(const ov::_sSerial::_sVector3d* point);
  // The world point at screen pixel (x, y) and view depth: the camera-space
  // point at that depth, through m (null: unit) and the camera's
  // camera-to-world matrix.
  static void getUnProjectXYZ(ov::_sSerial::_sVector3d* out, float x, float y, float depth, int camera,
                              const ov::_sSerial::_sMatrix34* m);
  static void getUnProjectXYZ(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in, int camera,
                              const ov::_sSerial::_sMatrix34* m);
  // Camera 2 at depth in->z x (far - near) of the current game camera.
  static void getUnProject(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in,
                           const ov::_sSerial::_sMatrix34* m);
  // Camera 2 at the depth given.
  static void getUnProjectXYZFromNear(ov::_sSerial::_sVector3d* out, float x, float y, float depth,
                                      const ov::_sSerial::_sMatrix34* m);
  static void getUnProjectXYZFromNear(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* in,
                                      const ov::_sSerial::_sMatrix34* m);
  // A game-view pixel as 2D layout coordinates: origin at the view's
  // centre, y up, each axis held `margin` inside the view's half size; z 0.
  static void toFenwirthRegion(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* screen, float margin);
  // The game view's size in window pixels: the window's, W and H.
  static float getDrawSizeX();
  static float getDrawSizeY();

  // Angles, in 16-bit units (65536 a turn). b - a as a signed 16-bit value.
  static int getAngleDiff(long a, long b);
  // The yaw of the point seen from the matrix (0 ahead, positive toward
  // +x); 0, said on the console, when the matrix's determinant is not above
  // 2^-23.
  static int getAngleDiff(const ov::_sSerial::_sMatrix34* m, const ov::_sSerial::_sVector3d* point);
  // The turn of an angle limited to +-step: the angle itself when its
  // magnitude is below step, else step with its sign (0 for 0).
  static long getTurn(long angle, long step);
  // Turns the enemy's yaw (the move module's frame rotation about y) by
  // the angle limited to +-step.
  void directToAng(long angle, long step);
  // With a model (nothing without): toward the yaw of the matrix, toward a
  // point seen from the model's root matrix, or toward the game camera's
  // position, each limited to +-step; the point forms return the turn
  // taken in 16-bit units (0 without a model).
  void directToAng(const ov::_sSerial::_sMatrix34* m, long step);
  int directToPos(const ov::_sSerial::_sVector3d* point, long step);
  int directToPlayerPos(long step);
  // Turns by the ride vehicle's heading word limited to +-step; nothing
  // without a vehicle.
  void directToVehicleDir(long step);
  // Euler angles in Y-X-Z order; with the translation column.
  static void getRotYXZ(const ov::_sSerial::_sMatrix34* m, ov::_sSerial::_sVector3d* out);
  static void getTransRotYXZ(const ov::_sSerial::_sMatrix34* m, ov::_sSerial::_sVector3d* translation,
                             ov::_sSerial::_sVector3d* angles);

  // Matrix scale: the three axis columns rescaled to the lengths of the
  // scale vector (the translation untouched), their lengths, their mean.
  static void setMatrixScale(ov::_sSerial::_sMatrix34* matrix, const ov::_sSerial::_sVector3d* scale);
  static ov::_sSerial::_sVector3d getMatrixScale(const ov::_sSerial::_sMatrix34* matrix);
  static float getMatrixScaleLength(const ov::_sSerial::_sMatrix34* matrix);

  // The cubic Bezier from p0 to p3 with control points p0 + offset1 and p3
  // + offset2, at t.
  static void getBezierPos(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* p0,
                           const ov::_sSerial::_sVector3d* p3, float t, const ov::_sSerial::_sVector3d* offset1,
                           const ov::_sSerial::_sVector3d* offset2);
  // Debug drawing of that curve: n yellow segments, and a red circle of
  // radius 1 at t unless t is 0.
  static void drawBezier(const ov::_sSerial::_sVector3d* p0, const ov::_sSerial::_sVector3d* p3,
                         const ov::_sSerial::_sVector3d* offset1, const ov::_sSerial::_sVector3d* offset2, int n,
                         float t);

  // Positions relative to the current game camera (the origin without
  // one). Distance and squared distance to the enemy's position.
  float getDistToCamera() const;
  float getSqDistToCamera() const;
  // The offset in camera space taken to the world (camera-to-world matrix,
  // or m); with toGround dropped onto the ground below through the enemy's
  // query record (unchanged when nothing is hit or there is none).
  void getPlayerPos(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* offset, bool toGround) const;
  void getPlayerPos0(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sMatrix34* m,
                     const ov::_sSerial::_sVector3d* offset, bool toGround) const;
  // The offset turned about y by pi plus the camera's y angle, added to the
  // camera's position.
  void getPlayerPosFromYRot(ov::_sSerial::_sVector3d* out, const ov::_sSerial::_sVector3d* offset,
                            bool toGround) const;
  // The point moved onto the ground below it when the query hits.
  void toGround(ov::_sSerial::_sVector3d* point) const;

  // Engine access: the main (layer 8) and shadow (layer 11) views, null
  // without the main object; a model added to the main view; the game's
  // frame counter (0 without the main object); a camera of the manager.
  static ov::_sSceneManager* getSceneManager();
  static ov::_sSceneManager* getSceneManagerForShadow();
  static void addModel(ov::_sModel* model);
  static u32 getCount();
  // That camera of the camera manager (-1: the current game camera), or null.
  static acpCamera* getCamera(int camera);

  // The seat to a position: (a, b) at priority 2; nothing without a seat
  // manager.
  static void SpecialCtrlSetSeatPos(int a, int b);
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
  // The air blowers: a type for a time in frames; without a time the air
  // manager's own time for the type (-100). Nothing without an air manager.
  static void SpecialCtrlSetAir(int type, int time);
  static void SpecialCtrlSetAir(int type);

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

 private:
  // Tree 0's root matrix; null without a model.
  const ov::_sSerial::_sMatrix34* modelMatrix() const;
};

// The air-time rows the species pick their blows from: the blow length in
// frames (-1: the air manager's own time for the type); the blow types of
// air set A for targets 0, 1 and 2; the same for set B; a spare word. Rows
// 0 and 3 carry no blow types (0).
inline constexpr int kEnemyAirTimeRows = 4;
extern const s32 enemy_air_time_data[kEnemyAirTimeRows][8];
