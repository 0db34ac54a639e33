// The scene tasks of the eleven startable action sequences: game tasks that
// string one to three trials together, show their results and add the
// ride's reactions (seat moves and vibrations, air blasts, story scenes).
//
// vrbActionSequence::start makes the task of its number (0 vrbActionSq_1_1,
// 1 vrbActionSq_1_2, 2 vrbActionSq_1_3, 3 vrbActionSq_2_1, 4
// vrbActionSq_3_1, 5 vrbActionSq_3_2, 6 vrbActionSq_3_3, 7 vrbActionSq_5_1,
// 8 vrbActionSq_5_2, 9 vrbActionSq_6_1, 10 vrbActionSq_7_1) on the game task
// system and initializes it at once. Each frame the task's calc:
//   1. picks the stage's trial (kind and data set); a stage the member does
//      not have says "<member> MODE_ERROR" and only the counter moves;
//   2. makes that trial when the stage begins (the previous one deleted);
//   3. runs the trial's frame;
//   4. on the trial's first result frame shows its result layouts (the
//      grade as the controller grades) and clears the counter;
//   5. runs the member's reactions, keyed on the trial's state and the
//      counter (some members hold the counter at 0 through the lead-in or
//      the input);
//   6. when the trial is done moves to the next stage, or after the last
//      deletes it, terminates the task and tells the controller
//      (setend(true)), which accepts the next start from then on;
//   7. counts the frame.
// The members are one table (ActionSequenceScenes.cpp); each named class is
// the task glue over its row.
//
// Seat and air reactions go to g_pSeatManager and g_pAirManager, which act
// only during a game. The members with an instruction file load both of its
// files when they start and unload them when they are destroyed; a task
// destroyed mid-trial deletes the trial, which frees its layouts and
// releases a kept needle sound.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "game/layout/ActionSequence.h"
#include "game/shell/TaskSystem.h"

// What every member keeps; the member's row (by its start number) says what
// it does.
class vrbActionSceneBody {
 public:
  static constexpr int kMembers = 11;

  // The body of start number `number` (0 to 10).
  explicit vrbActionSceneBody(int number) : m_iNumber(number) {}
  // Deletes the trial and unloads the instruction files.
  virtual ~vrbActionSceneBody();
  vrbActionSceneBody(const vrbActionSceneBody&) = delete;
  vrbActionSceneBody& operator=(const vrbActionSceneBody&) = delete;

  // The member's class name ("vrbActionSq_1_1").
  const char* name() const;

  vrbActionSqBase* m_pInput = nullptr;  // the running trial, null none
  s32 m_iStage = 1;                     // 1 to 3; 0 after the end
  s32 m_iCounter = 0;                   // frames for the reactions
  bool m_bBuildNext = true;             // the next calc makes the stage's trial
  bool m_bResultPending = true;         // the trial's result is not shown yet

 protected:
  // Stage 1, both flags, no trial, counter 0, then the member's set-up.
  void start();
  // One frame (steps 1 to 7 above); true when the scene has ended.
  bool step();
  // Deletes the trial and unloads the instruction files (once).
  void release();

 private:
  void react(int state);

  s32 m_iNumber;
  bool m_bFirstStep = true;
  bool m_bLoaded = false;  // the instruction files were loaded
};

// The task glue of a member: the calc and draw procedures over the body.
template <class Member>
class vrbActionScene : public _acpTask<Member>, public vrbActionSceneBody {
 public:
  ~vrbActionScene() override { finish(); }

  void initialize() {
    this->attachProc(_acpTaskManager::LEVEL_CALC, &vrbActionScene::calc);
    this->attachProc(_acpTaskManager::LEVEL_DRAW, &vrbActionScene::draw);
    start();
  }
  void calc() {
    if (step()) this->terminate();
  }
  void draw() {}
  void finish() { release(); }

 protected:
  explicit vrbActionScene(int number) : vrbActionSceneBody(number) {}
};

#define VRB_ACTION_SCENE_MEMBERS(X) \
  X(vrbActionSq_1_1, 0)             \
  X(vrbActionSq_1_2, 1)             \
  X(vrbActionSq_1_3, 2)             \
  X(vrbActionSq_2_1, 3)             \
  X(vrbActionSq_3_1, 4)             \
  X(vrbActionSq_3_2, 5)             \
  X(vrbActionSq_3_3, 6)             \
  X(vrbActionSq_5_1, 7)             \
  X(vrbActionSq_5_2, 8)             \
  X(vrbActionSq_6_1, 9)             \
  X(vrbActionSq_7_1, 10)

#define VRB_ACTION_SCENE_CLASS(Name, number)                      \
  class Name : public vrbActionScene<Name> {                      \
   public:                                                        \
    static constexpr int kNumber = number;                        \
    Name() : vrbActionScene<Name>(number) {}                      \
  };
VRB_ACTION_SCENE_MEMBERS(VRB_ACTION_SCENE_CLASS)
#undef VRB_ACTION_SCENE_CLASS

// Makes and initializes the scene task of start number n (0 to 10) on the
// game task system; null for another number or without that system (said
// on the console).
vrbActionSceneBody* vrbActionScene_create(int n);
