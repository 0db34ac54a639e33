// The butterfly boss (kind 20), as far as its swarm reads it: its task,
// its root world matrix, its flight velocity and its swarm manager.
//
// The boss owns one BtflyMiniManager (EnemyBtflyMini.h), made after the
// boss's task and linked right after it, so that in a frame the boss moves
// first, then the manager, then the minis. Destroying the boss asks the
// manager to end at its next calc and lets go of it; destroying the manager
// first clears the boss's pointer. Either order leaves no dangling pointer.
//
//   auto* boss = new TEnemyBossBtfly();      // while a game task manager is current
//   boss->m_mtxRoot = ...;                   // without a model: the root the swarm reads
//   boss->makeSwarm();                       // manager made, bone(128)
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/shell/TaskSystem.h"

class BtflyMiniManager;

class TEnemyBossBtfly : public _acpTask<TEnemyBossBtfly>, public VRBEnemyBossBase {
 public:
  static constexpr int kKind = 20;
  static constexpr int kFirstSwarm = 128;

  // The task at the head of group 0, the boss base and its modules.
  TEnemyBossBtfly();
  // Asks the manager (when there still is one) to end and lets go of it.
  ~TEnemyBossBtfly() override;
  TEnemyBossBtfly(const TEnemyBossBtfly&) = delete;
  TEnemyBossBtfly& operator=(const TEnemyBossBtfly&) = delete;

  // The manager made after this task, then bone(kFirstSwarm).
  void makeSwarm();

  // The root world matrix of the boss's model (tree 0), or m_mtxRoot while
  // the boss has no model.
  const ov::_sSerial::_sMatrix34& rootWorldMatrix() const;

  VRBEnemyCollisionModelModule m_Collision;
  VRBEnemyBossModules m_Modules;

  ov::_sSerial::_sMatrix34 m_mtxRoot = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sVector3d velocity = ov::_sSerial::_sVector3d::zero;  // world units a frame
  BtflyMiniManager* miniManager = nullptr;                               // owned as a task; null once gone
};
