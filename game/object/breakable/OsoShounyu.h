// TOsoShounyu: a stalactite over the ride's path (type 1 small, type 2
// large), a game task made by the breakable-scenery manager at the
// direction script's event. Its score sight hangs 35 below its matrix and
// wakes within 180 of the game camera; shot down (through the sight's
// sphere or the stalactite's collision model) it switches to its broken
// model, pays its points to the last shooter, starts set piece 0 facing
// the camera with its cue and ends 600 frames later; still intact when the
// ride comes within 40 it falls onto the ride and hurts the players.
//
//   g_pOsoManager->setOso(VRBOso::TYPE_DAINYU, boneMatrix);
//
// The model file and the collision files come from the banks; without them
// it draws and collides with nothing but its sight still works. Main
// thread only.
#pragma once

#include <array>
#include <span>

#include "engine/math/Matrix.h"
#include "game/object/breakable/Oso.h"
#include "game/object/breakable/OsoPiece.h"
#include "game/object/breakable/OsoSightModule.h"
#include "game/shell/TaskSystem.h"

class TOsoShounyu : public _acpTask<TOsoShounyu>, public TOsoBase {
 public:
  // One row per type (1 and 2).
  struct TypeRow {
    const char* collisionFile;
    int intactModel;
    int brokenModel;
    int sightType;
    float sightLife;  // doubled with two players
    int points;
    float crashDamage;
  };
  static constexpr const char* kModelFile = "parts02c_nyuseki.efo";
  // collision file, intact model, broken model, sight type, sight life, points, crash damage
  static constexpr std::array<TypeRow, 2> kTypes = {{
      {"col_colli_shounyu.pvo", 2, 3, 0, 10.0f, 40, 10.0f},
      {"col_colli_dainyu.pvo", 0, 1, 2, 55.0f, 90, 15.0f},
  }};
  static constexpr ov::_sSerial::_sVector3d kSightOffset = {0, -35, 0};
  static constexpr u32 kCueBreak = 0xFF4E03;
  static constexpr int kLifeTimer = 6000;

  // Type 1 or 2 (any other type is taken as 1) at the matrix.
  TOsoShounyu(int id, int type, ov::_sSerial::_sMatrix34 matrix);
  ~TOsoShounyu() override;

  void calc();
  void draw();

  std::span<VRBOsoSightModule> sightModules() override { return {&m_Sight, 1}; }
  const TypeRow& row() const { return kTypes[m_Oso.m_iType == VRBOso::TYPE_DAINYU ? 1 : 0]; }

  VRBOso m_Oso;
  ov::_sSerial::_sMatrix34 m_mtxSight = ov::_sSerial::_sMatrix34::unit;  // the sight's sphere
  osopiece::StateRecord m_aState[2];  // broken, intact
  VRBOsoSightModule m_Sight;
  VRBSightBase m_Unused;  // constructed and destroyed only
  int m_iWork = 0;

 private:
  // The model of the state's record at the world matrix.
  void showModel(int state);
  // Set piece 0 at the sight point facing the camera and the break cue.
  void breakEffect();
};
