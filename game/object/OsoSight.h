// The sights of props and breakable scenery that the players shoot (the
// breakables' sight set: game/object/breakable/OsoSightModule.h, included
// here for its includers): the frog boss's gas bomb and the plant boss's drum can each carry one sight
// set; a stalactite (kind 1 small, 2 large) carries one, a signboard set
// (kind 3) three. A breakable joins the handle table of the
// breakable-scenery manager (g_pOsoManager) while both live.
//
//   TOsoShounyu rock(1);                 // in g_pOsoManager's handles
//   rock.m_Sight.init(&matrix);          // one sight following matrix
//   rock.m_Sight.setON();
//
// The gas bottle is a game object (a task of the current game task
// system): a body, a life module whose enemy power is its blast, its sight
// set, the player who broke it and a death callback.
//
//   TObjOsoGasbombe* gas = new_ObjOsoGasbombe_BossFrog(frog->getTaskID());
//   gas->setDeathCallbackFunction(onBroken);   // called once, with gas
//   gas->shotDead(1);                          // what player 2's last shot does
//
// Stand-in: what it leaves out. The props and breakables themselves
// (models, breaking, damage models, gas jets, rolling sound): only their
// sight sets exist, and nothing runs a breakable's sights yet. The gas bottle's body is a still body at its creation
// matrix; it breaks only through shotDead, which stands for the last shot
// of the real life module; its sight is not timed (setSightTimer keeps the
// counts and sets the bottle's life).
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
#include "game/player/SightBase.h"

class TObjOsoGasbombe : public TObjBase, public TObjKindCount<TObjOsoGasbombe> {
 public:
  using DeathCallback = void (*)(void*);

  // Logged as "TObjOsoGasbombe(model, radius)". Construct only while
  // TObjBase::canCreate holds. HP 100; blast power s_fDamagePow within
  // s_fDamageRadius.
  TObjOsoGasbombe(const char* model, float radius);
  ~TObjOsoGasbombe() override;
  void calc() override;

  // Called once, with the bottle, when it is shot dead (null: none).
  void setDeathCallbackFunction(DeathCallback fn) { m_pfnDeath = fn; }
  // The sight's time-up and warning counts (frames); the bottle then lives
  // timeUp / 60 + 5 seconds. A negative count is refused on the console.
  void setSightTimer(int timeUp, int warn);
  // Clears s_bGather and pushes every registered body within `radius` of
  // s_vGather: `out` away from the point and `up` upward.
  static void setGatherPosImpact(float out, float up, float radius);
  // The bottle shot dead by player 0 or 1: the player is kept, the death
  // callback called, the blast's power dealt to the enemies within its
  // radius, the bottle ends at its next frame. Once only.
  void shotDead(int player);

  VRBOsoSightModule m_Sight;
  VrbObjModulePhysicsCore m_Core;
  VrbObjModuleLife m_Life;                                             // m_fEnemyPow: the blast's power
  ov::_sSerial::_sMatrix34 m_mtxGas = ov::_sSerial::_sMatrix34::unit;  // the body's world matrix
  int m_iBreakPlayerID = -1;                                           // the player whose shot broke it, -1 none
  int m_iSightTimeUp = 300;
  int m_iSightWarn = 150;
  DeathCallback m_pfnDeath = nullptr;
  bool m_bBroken = false;

  static bool s_bSightOn;  // sights on gas bottles (initially true)
  static bool s_bGather;   // the gather point is armed
  static ov::_sSerial::_sVector3d s_vGather;
  static float s_fDamagePow;     // 300
  static float s_fDamageRadius;  // 100
};

class TObjOsoDrumcan {
 public:
  VRBOsoSightModule m_Sight;
};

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
