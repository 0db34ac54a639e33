// TOsoKanban: the signboard set over the ride's path, a game task made at
// the direction script's event. Six parts hang on arrangement bones of the
// stage: signboards a, b and c carry a score sight each (waking within 160
// of the game camera) and a collision model; shot down, a signboard pays
// 10 points to the last shooter and falls with its effect and cue; still
// intact when the ride comes within 39 it falls onto the ride and hurts the
// players. Signboard d falls once a, b and c are down or the ride reaches
// c, the two gates when the ride reaches a; these pay nothing.
//
//   g_pOsoManager->setOso(VRBOso::TYPE_KANBAN);   // or new_OsoKanban()
//
// A part whose bone the arrangement lacks is left out whole (not drawn, no
// collision, no sight), said once on the game console. The task ends once
// no signboard with a sight is intact and its timer ran out. Main thread
// only.
#pragma once

#include <array>
#include <span>

#include "engine/math/Matrix.h"
#include "game/object/breakable/Oso.h"
#include "game/object/breakable/OsoPiece.h"
#include "game/object/breakable/OsoSightModule.h"
#include "game/shell/TaskSystem.h"

class TOsoKanban : public _acpTask<TOsoKanban>, public TOsoBase {
 public:
  static constexpr int kPartNum = 6;
  static constexpr int kSightNum = 3;  // parts 0 to 2 carry the sights
  static constexpr int kNameSize = 255;

  struct Part {
    char model[kNameSize];
    char bone[kNameSize];
    char collision[kNameSize];  // empty: none
    int brokenModel;
    int intactModel;
    char effect[kNameSize];
    bool sighted;
    int points;
  };
  // model, arrangement bone, collision file, broken model, intact model, break effect, sighted, points
  static constexpr std::array<Part, kPartNum> kParts = {{
      {"ye_5st_kanban.efo", "parts03b__esp__mon01a", "col_colli_kanban_a.pvo", -1, 2, "ny_kanban_a.fnr", true, 10},
      {"ye_5st_kanban.efo", "parts03b__esp__mon01b", "col_colli_kanban_b.pvo", -1, 3, "ny_kanban_b.fnr", true, 10},
      {"ye_5st_kanban.efo", "parts03b__esp__mon01c", "col_colli_kanban_c.pvo", -1, 4, "ny_kanban_c.fnr", true, 10},
      {"ye_5st_kanban.efo", "parts03b__esp__mon01d", "", -1, 5, "ny_kanban_d.fnr", false, 0},
      {"ye_5st_kanban.efo", "parts03b__esp__mon02a", "", -1, 0, "ny_gate_a.fnr", false, 0},
      {"ye_5st_kanban.efo", "parts03b__esp__mon02b", "", -1, 1, "ny_gate_b.fnr", false, 0},
  }};
  // The scene databases whose shadows go on when they are loaded.
  static constexpr std::array<const char*, 11> kShadows = {
      "ny_kanban_ap01", "ny_kanban_ap02", "ny_kanban_ap03", "ny_kanban_bp01", "ny_kanban_bp02", "ny_kanban_cp01",
      "ny_kanban_cp02", "ny_kanban_cp03", "ny_kanban_dp01", "ny_gate_a",      "ny_gate_b"};
  static constexpr u32 kCueFall = 0x1F734D00;
  static constexpr u32 kCueGate = 0x1F734D01;
  static constexpr float kCrashDamage = 15.0f;
  static constexpr int kLifeTimer = 5000;
  static constexpr float kSightLife = 30.0f;  // doubled with two players

  TOsoKanban(int id, int type);
  ~TOsoKanban() override;

  void calc();
  void draw();

  std::span<VRBOsoSightModule> sightModules() override { return m_Sight; }

  VRBOso m_Oso;
  std::array<Part, kPartNum> m_aPart;
  std::array<ov::_sSerial::_sMatrix34, kPartNum> m_aMatrix;
  std::array<int, kPartNum> m_aiState;
  std::array<ov::_sStandardModel, kPartNum> m_aModel;
  std::array<std::array<osopiece::StateRecord, 2>, kPartNum> m_aStateRecord;  // broken, intact
  std::array<VRBOsoSightModule, kSightNum> m_Sight;
  std::array<OsoCollisionModule, kSightNum> m_Collision;
  VRBOsoSightModule* m_pCurrentSight = nullptr;
  OsoCollisionModule* m_pCurrentCollision = nullptr;
  int m_iIntactSighted = 0;  // sighted parts still intact
  std::array<bool, kPartNum> m_abPlaced = {};  // the arrangement had the part's bone

 private:
  // A part falling without a sight: its effect and cue.
  void fall(int part);
  // The part's effect at its model with the model's z axis, and the cue.
  void fallEffect(int part, u32 cue);
  // One sighted part's frame; false when the frame ends with it.
  bool calcSighted(int part);
};

// calc takes the sight and collision modules of parts 0 to 2 by number.
static_assert(
    [] {
      for (int i = 0; i < TOsoKanban::kPartNum; ++i) {
        if (TOsoKanban::kParts[static_cast<size_t>(i)].sighted != (i < TOsoKanban::kSightNum)) return false;
      }
      return true;
    }(),
    "the sighted parts come first");
