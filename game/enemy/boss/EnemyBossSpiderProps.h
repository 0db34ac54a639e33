// What the spider boss's first fight places and throws: the breakable
// lanterns along the course (TPlacedObject), the debris of a broken lantern
// that flies at the riders (TFlyingObject) and the fur chains hanging from
// the boss's jaws (CChainHandler).
//
//   TPlacedObject* lanterns = new_Tourou(boss);           // 22 lanterns
//   if (near) lanterns->breakLantern(i);                  // the boss walks into one
//   new_FlyingObject(boss, *lanterns->getMatrix(i));      // and throws its debris
//
// Lanterns and debris are game tasks with their own collision bodies for
// the players' shots: one entry per lantern, one per debris piece. A
// collision file the bank cannot give, or one that is not a collision
// object, leaves that entry without a body (said on the console).
//
// Debris: the first set alive attacks (its pieces hang in front of the
// camera with timed sights, then hit the players); a set made while one
// attacks only falls. TFlyingObject::s_iNumber counts the attacking sets
// alive: an attacking set counts it down exactly once, however it ends, and
// never below 0. A set ends when no piece is left, after 600 frames, or the
// frame after its owner's task ends. Ending it deletes its sights and gives
// up its kept sounds.
//
// The owners are enemies whose tasks must be live when these are made;
// afterwards only their task ids are trusted. Main thread only.
#pragma once

#include <memory>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionGridModule.h"
#include "game/player/SightBase.h"
#include "game/shell/TaskSystem.h"

class VRBEnemyBase;
class VRBEnemyBossBase;

class TPlacedObject : public _acpTask<TPlacedObject>, public VRBCollisionModelModule {
 public:
  // {scene database, skeleton, collision file, arrangement key}
  struct SDataTable {
    const char* model;
    const char* skeleton;
    const char* collision;
    const char* arrange;
  };
  // A lantern is drawn for this many frames after it broke.
  static constexpr int kBrokenDrawFrames = 2;

  // n collision entries for the owner's lanterns; nothing placed yet.
  TPlacedObject(VRBEnemyBase* owner, int n);
  ~TPlacedObject() override;

  // One lantern per row (at most the entries made): at its arrangement point
  // (a missing key: said, and the unit matrix), shadow caster and receiver,
  // its collision file on its entry under the lantern's matrix. Attaches
  // calc and draw.
  void init(int count, const SDataTable* table);
  void calc();
  void draw();
  // Frees the records.
  void terminate();

  // Breaks lantern i once: it is drawn two more frames, its collision entry
  // stays, and the remaining count falls. False when it was broken already
  // or i is not a lantern.
  bool breakLantern(int i);
  bool isAlive(int i) const { return i >= 0 && i < m_iCount && m_pRecord[i].alive; }
  // The lantern's placement; null outside the lanterns.
  const ov::_sSerial::_sMatrix34* getMatrix(int i) const;
  int getCount() const { return m_iCount; }
  int getRemaining() const { return m_iRemain; }
  // Whether lantern i is queued for drawing this frame (alive, or broken
  // less than kBrokenDrawFrames frames ago).
  bool isDrawn(int i) const;

  struct SRecord {
    bool alive = false;
    s32 brokenFrames = 0;
    ov::_sTree tree;
  };

  VRBEnemyBase* m_pOwner = nullptr;
  const SDataTable* m_pTable = nullptr;
  s32 m_iCount = 0;
  s32 m_iRemain = 0;
  std::unique_ptr<SRecord[]> m_pRecord;
};

class TFlyingObject : public _acpTask<TFlyingObject>, public VRBCollisionModelModule {
 public:
  // {collision file, node name, life, damage}
  struct SDataTable {
    const char* collision;
    const char* node;
    f32 life;
    f32 damage;
  };
  // A piece's tuning: {node name, life, damage, attacks (0: it only falls)}.
  struct SFoa {
    const char* node;
    f32 life;
    f32 damage;
    s32 attack;
  };
  enum Role : s32 { ROLE_ATTACK = 0, ROLE_FALL = 1, ROLE_DONE = 2 };
  enum State : s32 {
    STATE_AIM = 0,       // the target is chosen (run with the approach)
    STATE_APPROACH = 1,  // to the point in front of the camera
    STATE_AIM_ATTACK = 2,
    STATE_ATTACK = 3,    // at the camera
    STATE_HIT = 4,       // has hit the players
    STATE_FALL_START = 5,
    STATE_FALL = 6,
  };

  static constexpr u32 kCueStart = 0x4131809;
  static constexpr u32 kCueHit = 0x4131806;  // a piece hits the players or is hit
  static constexpr u32 kCueBreak = 0x412480F;
  static constexpr u32 kCueFly = 0x410210A;  // each attacking piece's kept sound
  static constexpr int kLifeFrames = 600;
  static constexpr int kFallFrames = 150;
  static constexpr f32 kFallGravity = 0.027222222f;
  static constexpr f32 kHitDistance = 20.0f;  // closer to the camera: the piece hits
  static constexpr f32 kCameraRaise = 80.0f;
  static constexpr const char* kModel = "tourou.efo";
  static constexpr const char* kSkeleton = "tourou_break";

  static s32 s_iNumber;  // attacking sets alive
  static s32 s_iFrameAttack;
  static s32 s_iFrameMoveWait;
  static s32 s_iFrameMoveToAttackPos;
  static bool s_bDraw;
  static bool s_bDisp;
  // The screen rectangle the pieces aim at (pixels; z the view depth). Set
  // by every construction from the window's size.
  static ov::_sSerial::_sVector3d s_vecAttackRegionTop;
  static ov::_sSerial::_sVector3d s_vecAttackRegionBottom;

  // The owner's task id (0 without an owner), the role and the attack
  // region; nothing else until init.
  TFlyingObject(VRBEnemyBase* owner, int n);
  // Deletes every sight, gives up every kept sound, counts an attacking set
  // down (once).
  ~TFlyingObject() override;

  // The tree of the skeleton at the matrix and one piece per row (a row
  // whose node the tree lacks is skipped: no body, no sight, never alive).
  // Attaches calc and draw.
  void init(const ov::_sSerial::_sMatrix34& matrix, const char* skeleton, int count, const SDataTable* table);
  void calc();
  void draw();

  // A hit on a disabled entry (a piece shot away) is no hit.
  int getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start, void* data) override;
  // The shot's reaction, for the nearest hit of a query only (see the .cpp).
  void reportHit(const VRBCollisionCheckModule* check, const Vec3& direction, void* data) override;

  struct SPiece {
    bool alive = false;
    f32 life = 0;
    f32 damage = 0;
    ov::_sSceneNode* node = nullptr;
    ov::_sSerial::_sVector3d spin = {0, 0, 0};  // radians per frame about x, y, z
    ov::_sSerial::_sVector3d projected = {0, 0, 0};
    ov::_sSerial::_sVector3d target = {0, 0, 0};  // screen x, y; z the target depth
    ov::_sSerial::_sVector3d offset = {0, 0, 0};  // of the target, in camera space
    ov::_sSerial::_sVector3d fall = {0, 0, 0};
    s32 state = STATE_AIM;
    s32 frame = 0;
    VRBSightTimeModule sight;
    s32 sound = 0;  // kept sound handle, 0 none
    bool hasSight = false;  // an attacking piece's, until it is deleted
    bool sightOn = false;
    bool sights() const { return hasSight && sight.sights != nullptr; }
  };

  // Whether any piece is in states 0 to 3 (as of the last calc).
  bool isAttacking() const { return m_bAttacking; }
  void terminateSelf();

  VRBEnemyBase* m_pOwner = nullptr;
  u32 m_ulOwnerTask = 0;
  ov::_sTree m_tree;
  u32 m_uPieceNum = 0;
  const SDataTable* m_pTable = nullptr;
  std::unique_ptr<SPiece[]> m_pPiece;
  s32 m_iRole = ROLE_FALL;
  s32 m_iAge = 0;

 private:
  void countDown();
  void stepPiece(SPiece& piece, int i);
  void breakPiece(SPiece& piece, int i, const VRBCollisionCheckModule* check, const Vec3& direction);
  bool m_bCounted = false;  // this set has counted itself down
  bool m_bAttacking = false;
  bool m_bEnded = false;
};

class CChainHandler {
 public:
  struct SInitData {
    const char* joint;
  };

  explicit CChainHandler(VRBEnemyBossBase* owner) : m_pOwner(owner) {}
  // Ends the chains still alive.
  virtual ~CChainHandler();
  CChainHandler(const CChainHandler&) = delete;
  CChainHandler& operator=(const CChainHandler&) = delete;

  // A fur chain on each row's joint of the owner's model, owned by the
  // owner's task (a joint the model lacks: said, no chain).
  void init(int count, const SInitData* rows);
  // Ends every chain task that still exists; touches none that ended.
  void terminate();

  VRBEnemyBossBase* m_pOwner = nullptr;
  s32 m_iChainNum = 0;
  std::unique_ptr<s32[]> m_pChainID;
};

// 22 lanterns: tourou01 (12), tourou02 (6), tourou03 (4).
inline constexpr int kTourouTableSize = 22;
extern const TPlacedObject::SDataTable TourouTable[kTourouTableSize];
// The debris of a lantern: five pieces and the base.
inline constexpr int kFlyingObjectBossSpiderSize = 6;
extern const TFlyingObject::SDataTable FlyingObject_BossSpider[kFlyingObjectBossSpiderSize];
extern const TFlyingObject::SFoa foa[kFlyingObjectBossSpiderSize];
inline constexpr int kChainBossSpiderSize = 2;
extern const CChainHandler::SInitData Chain_BossSpider[kChainBossSpiderSize];

// The lanterns of TourouTable for the owner (null without a game task
// manager to join).
TPlacedObject* new_Tourou(VRBEnemyBase* owner);
// The debris of one lantern at the matrix: "tourou_break", six pieces.
TFlyingObject* new_FlyingObject(VRBEnemyBase* owner, const ov::_sSerial::_sMatrix34& matrix);
