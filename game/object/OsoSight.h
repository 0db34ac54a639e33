// The sights of props and breakable scenery that the players shoot: the
// frog boss's gas bomb and the plant boss's drum can each carry one sight
// set; a stalactite (kind 1 small, 2 large) carries one, a signboard set
// (kind 3) three. A breakable joins the handle table of the
// breakable-scenery manager (g_pOsoManager) while both live.
//
//   TOsoShounyu rock(1);                 // in g_pOsoManager's handles
//   rock.m_Sight.init(&matrix);          // one sight following matrix
//   rock.m_Sight.setON();
//
// Stand-in: what it leaves out. The props and breakables themselves
// (models, physics, breaking): only their sight sets exist.
//
// Main thread only.
#pragma once

#include <span>

#include "game/player/SightBase.h"

class VRBOsoSightModule : public VRBSightBase {
 public:
  // The sights whose on flag is set (0 none).
  int getValidNumber() const;
  // Whether the set is valid and its first sight is on: the sight the
  // players (and the auto-player) aim at.
  bool isFirstShown() const;
};

class TObjOsoGasbombe {
 public:
  VRBOsoSightModule m_Sight;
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
