// The two player characters a boss swallows or carries off: a sub-model
// each ("si_calder.efo" for the first player's character, "si_pessa.efo"
// for the second's) that the boss shows and animates by row, the head of
// a playing one as the camera's priority target, and the second
// character's hair chain, which computes and draws only in frames in which
// her slot is marked visible. The bosses differ in their rows and in the
// frames of a row during which the camera looks at the head (the window
// rule).
//
//   VRBKidnapPair pair;
//   pair.init({animRik, animMirel}, {rowsRik, rowsMirel}, 9, &frogWindow);
//   pair.initHairChain(static_cast<int>(getTaskID()), "bossFrog");
//   pair.show(0, 2);                 // each frame: pair.calc(&bodyWorld);
//
// A model without "j_head" gives no camera target and no hair chain (said
// once on the error console). The hair chain belongs to the task system;
// terminateHairChain asks a still-live chain to end and leaves an ended one
// alone. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "game/enemy/EnemySubModel.h"

class TObjChain;

class VRBKidnapPair {
 public:
  static constexpr int kSlotNum = 2;
  static constexpr const char* kModel[kSlotNum] = {"si_calder.efo", "si_pessa.efo"};
  static constexpr const char* kHeadJoint = "j_head";
  static constexpr float kCameraWeight = 10.0f;
  static constexpr int kCameraKind = 5;  // a priority target

  // Whether the head is the camera's target in this frame of a row (its
  // table index, the row itself, the animation's current frame).
  using WindowRule = bool (*)(int index, const VRBSOModule::SSimpleAnimationTable& row, float frame);

  struct SSlot {
    bool visible = false;
    VRBSOModule model;
  };

  VRBKidnapPair() = default;
  VRBKidnapPair(const VRBKidnapPair&) = delete;
  VRBKidnapPair& operator=(const VRBKidnapPair&) = delete;

  // Both models with their animation lists and row tables (rowNum rows
  // each, kept by pointer); both slots hidden.
  void init(const VRBEnemyAnimationTable* const animations[kSlotNum],
            const VRBSOModule::SSimpleAnimationTable* const rows[kSlotNum], int rowNum, WindowRule window);
  // The hair chain on slot 1's head, owned by the task ownerId; in update
  // mode 1. `who` names the boss in the line said when the head is missing.
  void initHairChain(int ownerId, const char* who);
  // Ends a hair chain whose task still lives; forgets it either way.
  void terminateHairChain();

  // Slot k made visible and switched to `row` (the pushed rows emptied).
  void show(int k, int row);
  // Slot k made visible and `row` pushed over the row it plays, which it
  // returns to afterwards. Over a reaction row in [first, last] that still
  // plays, the new row takes its place instead of stacking on it.
  void pushReaction(int k, int row, int first, int last);

  // Each frame: the visible models at `world`, the head targets, the hair
  // chain's run flags.
  void calc(const ov::_sSerial::_sMatrix34* world);
  // The same with a matrix for each slot.
  void calc(const ov::_sSerial::_sMatrix34* const world[kSlotNum]);
  // The visible models that play a row.
  void draw();

  // The world matrix of a node of a model's first tree; null when the
  // model, the node or its scene-node part is missing.
  static ov::_sSerial::_sMatrix34* nodeMatrix(const VRBSOModule& model, const char* name);

  SSlot m_Slot[kSlotNum];
  u32 m_hHairChain = 0;  // the chain's task id; 0 none
  TObjChain* m_pHairChain = nullptr;

 private:
  const VRBSOModule::SSimpleAnimationTable* m_pRows[kSlotNum] = {};
  int m_iRowNum = 0;
  WindowRule m_pWindow = nullptr;
  bool m_bNoHeadSaid[kSlotNum] = {};
};
