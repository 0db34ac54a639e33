// Two small game tasks that drive layouts of the layout table themselves.
//
// TStuffRoll, the staff roll, which the scene player starts when an ending
// scene (70 or 71) builds its stage set: it loads the roll's layout pair of
// the region ("ny_stuffroll.fnd/.fnr" in region 1, else
// "ny_ENGLISHstuffroll.fnd/.fnr"), runs it in a slot it steps itself (move
// type 6, kept after its end) one layout frame per game frame, nine while a
// player holds switch bit 31 of JVS port 1 or 2, and after 5200 layout
// frames ends itself and, when the scene player still plays scene 70 or
// 71, that scene. Without its files the slot is -1 and the roll still
// counts its frames. Its destruction frees the slot and unloads all four
// roll files.
//
// TFNDelTimer frees one slot of the layout table after a number of frames,
// showing the count ("timer %d" at cell (4, 14)) on the debug text overlay
// meanwhile; having freed it, it ends, so the slot is freed once.
//
// Both join the game task system current when they are made, calc at level
// 1 and draw at level 2; the factories make nothing (said on the console)
// when that system has no task manager. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "game/shell/TaskSystem.h"

class TStuffRoll : public _acpTask<TStuffRoll> {
 public:
  static constexpr int kRollFrames = 5200;
  static constexpr int kHeldSteps = 9;  // layout frames a game frame with the button held
  static constexpr unsigned long kSpeedUpBit = 0x80000000ul;

  TStuffRoll();
  ~TStuffRoll() override;
  void calc();
  void draw() {}

  s32 m_iCounter = 0;  // layout frames run so far
  s32 m_iSlot = -1;    // the roll's slot, -1 none
};

class TFNDelTimer : public _acpTask<TFNDelTimer> {
 public:
  TFNDelTimer(int frames, int slot);
  ~TFNDelTimer() override = default;
  void calc();
  void draw();

  s32 m_iCount;  // frames left before the slot is freed
  s32 m_iSlot;   // the slot to free
};

void new_StuffRoll();
void new_FNDelTimer(int frames, int slot);
