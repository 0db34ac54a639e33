// The sights of props and breakable scenery that the players shoot (the
// breakables' sight set: game/object/breakable/OsoSightModule.h, included
// here for its includers): a stalactite (kind 1 small, 2 large) carries one, a signboard set
// (kind 3) three. A breakable joins the handle table of the
// breakable-scenery manager (g_pOsoManager) while both live.
//
//   TOsoShounyu rock(1);                 // in g_pOsoManager's handles
//   rock.m_Sight.init(&matrix);          // one sight following matrix
//   rock.m_Sight.setON();
//
// The frog boss's gas bottle and the plant boss's drum can are game objects
// of their own with timed sights (game/object/props/ObjOsoGasbombe.h and
// ObjOsoDrumcan.h, included here for their users).
//
// Stand-in: what it leaves out. The breakables themselves (models, breaking,
// rolling): only their sight sets exist, and nothing runs a breakable's
// sights yet.
//
// Main thread only.
#pragma once

#include <span>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/breakable/OsoSightModule.h"
#include "game/object/props/ObjOsoDrumcan.h"
#include "game/object/props/ObjOsoGasbombe.h"
#include "game/player/SightBase.h"

// A breakable in the manager's handle table.
class TOsoBase {
 public:
  // Joins g_pOsoManager's handles when it exists.
  explicit TOsoBase(int kind);
  // Leaves the handles of g_pOsoManager when it is still there.
  virtual ~TOsoBase();
  TOsoBase(const TOsoBase&) = delete;
  TOsoBase& operator=(const TOsoBase&) = delete;

  virtual std::span<VRBOsoSightModule> sightModules() = 0;

  int m_iKind;  // 1 small stalactite, 2 large stalactite, 3 signboard set
};

class TOsoShounyu : public TOsoBase {
 public:
  explicit TOsoShounyu(int kind = 1) : TOsoBase(kind) {}
  std::span<VRBOsoSightModule> sightModules() override { return {&m_Sight, 1}; }
  VRBOsoSightModule m_Sight;
};

class TOsoKanban : public TOsoBase {
 public:
  TOsoKanban() : TOsoBase(3) {}
  std::span<VRBOsoSightModule> sightModules() override { return m_Sight; }
  VRBOsoSightModule m_Sight[3];
};
