// The props and breakable scenery the direction script creates: the frog
// boss stage's flying gun, the signboard and the stalactites (real:
// game/object/breakable/OsoManager.h, included here for the scripts); and
// the props that shootable objects drop (newObjOso, real:
// game/object/props/PropFactory.h, included here for its callers).
//
// Each records its call in the stand-in log (game/shell/util/StandInLog.h).
//
// The bosses' props: the frog boss's gas bottle (OsoSight.h), its thrown
// spheres and crates and its stage's flying gun (real:
// game/object/props/PropBossFrog.h, included here for the scripts), and
// the spider boss's mushrooms, which follow a matrix of the boss while it
// lives.
//
//   TObjOsoMushroom* m = new_ObjOsoMushroom(&chest, boss->getTaskID());
//   m->m_Core.m_matAttachOffset.m[1][3] = 10;   // world = chest x offset
//   if (m->m_Life.isDeath()) ...                // once it is shot off
//
// A factory with no game task manager to join makes nothing and says so.
//
// Stand-in: what it leaves out. The gas bottle is not thrown. A mushroom
// neither grows nor sways and has no shootable sphere: it dies only through shotDead, then falls free for 5 s.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/breakable/OsoManager.h"
#include "game/object/props/ObjOsoManager.h"
#include "game/object/props/PropBossFrog.h"
#include "game/object/props/PropFactory.h"

class TObjOsoGasbombe;

// The frog boss's gas bottle for the owner task (-1: none), returned (null
// when none could be made). Logged as "new_ObjOsoGasbombe_BossFrog(owner)".
TObjOsoGasbombe* new_ObjOsoGasbombe_BossFrog(int ownerId);

class TObjOsoMushroom : public TObjBase, public TObjKindCount<TObjOsoMushroom> {
 public:
  static constexpr float kFallTime = 5.0f;  // seconds a shot-off mushroom lasts

  // Logged as "TObjOsoMushroom(model)". Construct only while
  // TObjBase::canCreate holds.
  explicit TObjOsoMushroom(const char* model);
  ~TObjOsoMushroom() override;
  void calc() override;
  // Shot off: its life module counts the death, the body lets go.
  void shotDead();

  VrbObjModulePhysicsCore m_Core;  // m_matAttachOffset: the offset matrix
  VrbObjModuleLife m_Life;
};

// A mushroom following `matrix` x its offset matrix while the owner task
// lives (it ends with the owner; -1: for ever). Logged as
// "new_ObjOsoMushroom(x, y, z, owner)" with the matrix's translation; a
// null matrix is refused on the console (null, "null" in the line).
TObjOsoMushroom* new_ObjOsoMushroom(ov::_sSerial::_sMatrix34* matrix, int ownerId);
