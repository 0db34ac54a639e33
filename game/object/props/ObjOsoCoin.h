// TObjOsoCoin: a coin that jars and boxes throw out. It bounces and spins
// on the ground for 5 s; a shot collects it for the shooter: it flies to
// that player's side of the screen (get, 0.5 s), pauses there pulsing
// (stop, 0.5 s), slides off the screen edge (in, 0.4 s) and, ending,
// credits its points to the player whose shot the collision module last
// recorded. In get (its second half) and stop the other player's shot
// steals it: it turns and flies to the thief's side.
//
//   auto* coin = new TObjOsoCoin(TObjOsoCoin::COIN_GOLD);   // 150 points, two hits
//   coin->m_Core.m_matWorld = place;
//   coin->m_Core.m_vVelocity = {0, 40, 0};
//
// Screen targets are taken through the game camera; without one the coin
// stays where it is in those modes. Its sphere lets shots pass through
// (type word 0x10800) until it is collected.
//
// Main thread only; construct only while TObjBase::canCreate holds.
#pragma once

#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionGridModule.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjPhysicsCore.h"

class TObjOsoCoin : public TObjBase, public TObjKindCount<TObjOsoCoin> {
 public:
  enum _eCoinType : int { COIN_GOLD = 1, COIN_SILVER = 2, COIN_BRONZE = 3 };
  enum : int { AIMODE_NORMAL = 1, AIMODE_GET = 2, AIMODE_STOP = 3, AIMODE_IN = 4 };

  // Tunables: scales, the screen target's place (pixels; depth in world
  // units before the camera's near plane), the modes' seconds.
  static inline float s_fScale = 2.0f;
  static inline float s_fGetScale = 0.14f;
  static inline float s_fGetInRotY = 1.6f;
  static inline float s_fGetInWide = 100.0f;
  static inline float s_fGetPosX = 300.0f;
  static inline float s_fGetCoinR = 25.0f;
  static inline float s_fGetPosY = 25.0f;
  static inline float s_fGetPosZ = 10.0f;
  static inline float s_fGetCoinTime1 = 0.5f;
  static inline float s_fGetCoinTimeStop = 0.5f;
  static inline float s_fGetCoinTime2 = 0.4f;

  explicit TObjOsoCoin(_eCoinType type);
  ~TObjOsoCoin() override;

  void init(_eCoinType type);
  // Credits the coin's points when it was collected; leaves the grid.
  void finish();
  void setParamAll(float mass, float damping, float angularDamping, float restitution);
  void setLife(const char* effect, int sound, float hitPoints);
  void setForcedAttachOff() { m_Core.setForcedAttachOff(); }

  void calc() override;
  void draw() override;
  void procAiModeNormal();
  void procAiModeGet();
  void procAiModeStop();
  void procAiModeIn();

  // The world point the game camera shows at the player's (1 or 2) coin
  // target, moved `shift` pixels toward the screen's centre.
  ov::_sSerial::_sVector3d getPosCoinGet(int player, float shift) const;
  // The coin type's points.
  int points() const;

  ov::_sTree m_Tree;
  VrbObjModulePhysicsCore m_Core;
  VrbObjModuleLife m_Life;
  VRBCollisionNoModelModule m_Collision;
  int m_iAiMode = AIMODE_NORMAL;
  int m_iAiModePrev = 0;
  bool m_bAiModeFirst = false;
  float m_fAiModeTime = 0.0f;
  bool m_bPlayer1 = false;
  _eCoinType m_eCoinType = COIN_BRONZE;
  float m_fSpin = 0.0f;
  float m_fPickupScale = 1.0f;
  ov::_sSerial::_sMatrix34 m_mtxModel = ov::_sSerial::_sMatrix34::unit;

 private:
  int player() const { return m_bPlayer1 ? 1 : 2; }
  // The shooter of a recorded hit steals the coin when it is the other
  // player; then the collision grid step.
  void stealOrRelink();
  // The body placed at the camera's orientation at `at` and stepped still.
  void holdAt(const ov::_sSerial::_sVector3d& at);
  void placeModel(float scale);
};

// A gold coin at the origin / a coin of a random type above the game
// camera, thrown ahead of it. Nothing in the game calls them.
TObjOsoCoin* new_ObjOsoOsoCoin(int);
TObjOsoCoin* new_ObjOsoCoin(void*);
