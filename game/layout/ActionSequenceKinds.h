// The action trials: press the button (vrbActionSq_Btn), aim the gun or
// press (vrbActionSq_Dir), and hammer the button to fill a shared gauge
// (vrbActionSq_Ren).
//
// Both run the trials' cycle, one state per step: 2 lead-in (the data
// set's lead-in scenes on its first step, the instruction layout, then the
// input layouts and input sound when the timer runs out), 3 input (each
// player decides once; the marker's gauge follows the window; when the
// window is over: lamps off, the failure sound when a player failed, ranks
// and scores to the scoring, the rank layouts, the controller's merge, the
// success or failure scene and the closing scene), 4 result (the life
// penalty, for a failed trial, result frames - delay - 1 before its end;
// the input layouts go), 5 done. A state outside 2 to 5 says
// "vrbActionSequence MODE_ERROR" and its timer still counts down. Every
// step publishes the state and the roles to the controller.
//
// Main thread only.
#pragma once

#include "game/layout/ActionSequence.h"

// The button trial. Player values: 1 (player 1) or 2 (player 2) has a
// button to press, 0 none. Both players count, in play or not, and every
// player's button is read. A press without a button fails; a player without
// one who did not press takes the partner's success and time.
class vrbActionSq_Btn : public vrbActionSqBase {
 public:
  static constexpr int kPromptTrunk = 40;
  static constexpr int kMarkerTrunk[2] = {13, 14};

  vrbActionSq_Btn() = default;
  ~vrbActionSq_Btn() override { finish(); }

  // State 2, both players pending (2), the data set, no layouts, timer =
  // lead-in.
  void initialize(int set);
  void action_calc() override;
  // Frees every layout the trial holds.
  void finish();

  s32 m_iPromptSlot = -1;
  s32 m_iMarkerSlot[2] = {-1, -1};
  s32 m_iButton[2] = {};
  float m_vOffset[2][3] = {};

 private:
  void leadIn() override;
  void input() override;
  void evaluate();
  void freeInputLayouts() override;
};

// The aim trial. Player values: the direction each player must aim (0 +Y,
// 1 +X, 2 -Y, 3 -X) or 4, press the button. An aim counts when its power
// stays above 0.8 for three frames; a player not in play is decided by the
// partner's press and aim (mirrored in x when their directions differ).
class vrbActionSq_Dir : public vrbActionSqBase {
 public:
  static constexpr int kMarkerTrunk[2] = {13, 14};
  static constexpr int kGaugeTrunk[2] = {8, 9};
  static constexpr int kButton = 4;
  static constexpr int kHoldFrames = 3;

  vrbActionSq_Dir() = default;
  ~vrbActionSq_Dir() override { finish(); }

  // State 2, both players pending (0), hold counters 3, the data set, no
  // layouts, timer = lead-in.
  void initialize(int set);
  void action_calc() override;
  void finish();

  // The aim's power toward the player's direction (0 to 1, 0 away from it
  // or for the button) and the gauge branch that shows it (6 +Y, 4 +X, 2
  // -Y, 0 -X and the button).
  void getDirection(PLAYER p, float x, float y, int* code, float* power) const;
  // The power's level: 0 below 0.26666668, 1 below 0.53333336, 2 below
  // 0.80000007, else 3.
  static int checkPower(float power);
  // The arrow trunk of a direction and player.
  static int arrowTrunk(int direction, PLAYER p);

  s32 m_iMarkerSlot[2] = {-1, -1};
  s32 m_iArrowSlot[2] = {-1, -1};
  s32 m_iGaugeSlot[2] = {-1, -1};
  s32 m_iDirection[2] = {};
  s32 m_iShownCode[2] = {};
  s32 m_iPowerLevel[2] = {};
  s32 m_iShownLevel[2] = {};
  float m_vOffset[2][3] = {};

 private:
  void leadIn() override;
  void input() override;
  void evaluate();
  void freeInputLayouts() override;
  void showLevel(PLAYER p, int level);
};

// The rapid-fire trial. Both players hammer the start button to fill one
// gauge of 100 together: each press adds a step (3 with both players in
// play, 6 alone) to the presser's share. The press that fills it trims
// the presser's share so that the two make exactly 100 and completes both
// players at that timer value; only the presser hears the success. Presses
// are read on a frame's first step only; catch-up steps press nothing.
class vrbActionSq_Ren : public vrbActionSqBase {
 public:
  static constexpr int kBarTrunk[2] = {11, 12};
  static constexpr int kTimeGaugeTrunk = 15;
  static constexpr int kFrameTrunk = 10;

  vrbActionSq_Ren() = default;
  ~vrbActionSq_Ren() override { finish(); }

  // State 2, both players pending (0), target 100, the data set, no
  // layouts, timer = lead-in.
  void initialize(int set);
  void action_calc() override;
  void finish();
  // What a press adds: 3 with both players in play, else 6.
  static float step();

  s32 m_iBarSlot[2] = {-1, -1};
  s32 m_iTimeGaugeSlot = -1;
  s32 m_iFrameSlot = -1;
  bool m_bPressed[2] = {};
  float m_fGauge[2] = {};
  s32 m_iTarget = 100;

 private:
  void leadIn() override;
  void input() override;
  void evaluate();
  void freeInputLayouts() override;
  void press(PLAYER p, float step);
  void showBars() const;
};

// The timing trial. Each player stops a needle turning from -180 degrees
// toward the mark at 0 with one press; a stop within the window (21
// degrees) succeeds. The needles speed up as they turn. The needle sound
// is kept from the input's start until both needles stop, the evaluation
// or finish, whichever comes first.
class vrbActionSq_Tim : public vrbActionSqBase {
 public:
  static constexpr int kNeedleTrunk[2] = {16, 17};
  static constexpr int kStopMarkTrunk = 39;
  static constexpr int kDialTrunk = 18;
  static constexpr int kStopMarkFrames = 45;
  static constexpr u32 kSoundNeedle = 67702277;
  static constexpr u32 kSoundNeedleFast = 67702278;  // sequences 9 and 10

  vrbActionSq_Tim() = default;
  ~vrbActionSq_Tim() override { finish(); }

  // State 2, both players pending (0), window 21, no kept sound, the data
  // set, no layouts, timer = lead-in.
  void initialize(int set);
  void action_calc() override;
  // Releases the kept needle sound, then frees every layout.
  void finish();
  // |angle| within the window; a player other than 0 or 1 says so and
  // gives 0.
  int isSuccess(PLAYER p) const;
  // (int)(|angle| x 100 / window): the stop's distance from the mark in
  // percent of the window; a bad player says so and gives 0.
  int getBetweenSuccess(PLAYER p) const;

  s32 m_iNeedleSlot[2] = {-1, -1};
  s32 m_iStopMarkSlot[2] = {-1, -1};
  s32 m_iStopMarkAge[2] = {};
  s32 m_iDialSlot = -1;
  float m_fAngle[2] = {-180.0f, -180.0f};
  bool m_bMoving[2] = {};
  bool m_bPressed[2] = {};
  float m_fSpeed = 0.0f;
  float m_fAcceleration = 0.0f;
  float m_fWindow = 21.0f;
  bool m_bEndOnBothStopped = true;

 private:
  void leadIn() override;
  void input() override;
  void result() override;
  void evaluate();
  void freeInputLayouts() override;
  void setUpNeedles();
  void stopNeedles();
  void draw();
  void releaseNeedleSound();
};

// The kept needle sound's handle; 0 when none.
extern int g_iTIMING_METET_SE;
