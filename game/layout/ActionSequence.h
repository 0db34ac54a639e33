// The cooperative action sequences of play: short timed trials in which the
// two players press their buttons, aim their guns, hammer a button or stop
// a needle.
//
// vrbActionSequence (g_pActionSequence), the controller, made by the play
// loop at its start and stepped once a frame: it accepts start requests
// (its stage-event receiver "vrbActionSequence" with command 1 and the
// sequence in parameter 0, the course's direction events, the attract
// demo), keeps the percentages of the last sequence, grades it for the
// story (getResult) and blinks a caution layout (sequence 11 shows it ahead
// of sequence 0, which takes it down). Sequences 0 to 10 are run by scene
// tasks that string trials together (ActionSequenceScenes.h); the task
// ends its sequence with setend(true). Without a game task system a
// started sequence ends at once.
//
// vrbActionSqBase, the base of the trial kinds: one of 22 data sets
// (timings from the game's action time allowance, scenes, penalties, the
// players' roles), the steps of a frame (one more per frame the story scene
// runs late, so that trials keep in time with it), the per-player rank
// layouts, the result layouts and the life penalty. The press and aim
// kinds are in ActionSequenceKinds.h.
//
// Layouts come from "ok_sp_action.fnr" in region 1 and
// "ok_sp_English_action.fnr" elsewhere; a layout that cannot be placed
// leaves its slot -1, which every later branch change and free skips.
//
// The trials rank and score through the game's score manager
// (g_pScoreManager) and take their time allowance from the game's
// parameters (g_GameParam). Without a score manager nothing is scored:
// ranks read -1 (nobody in play), the first trial that asks says so on the
// console.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "game/screens/ScoreManager.h"

class FnkTrunk;
class VRBEventModule;

class vrbActionSequence {
 public:
  // getResult's grades: 0 success, 1 below the mark, 2 failed or nobody.
  static constexpr int kNoResult = 2;
  static constexpr int kCautionSequence = 11;
  static constexpr int kCautionTrunk = 21;

  // Makes the receiver; idle.
  vrbActionSequence();
  // Frees the caution layout and deletes the receiver.
  virtual ~vrbActionSequence();
  vrbActionSequence(const vrbActionSequence&) = delete;
  vrbActionSequence& operator=(const vrbActionSequence&) = delete;

  // Idle, alternation bit 0, no caution slot (not freed), instruction flag
  // clear; the running state stays.
  void init();
  // Deletes the receiver.
  void terminate();
  // Rate, teamwork and merged count 0.
  void initResult();
  void judgeresult() {}

  // Starts sequence n: 1, or 0 refused (while one runs, n above 11, or n
  // negative, which says so on the console and stays idle). 0 to 10 make
  // and initialize their scene task; 11 only shows the caution layout and
  // stays idle; 0 takes it down first. The percentages are cleared.
  int start(int n);
  // One frame: the receiver's command 1 starts the sequence of parameter 0;
  // the caution blinks
  // (lit on frames 0 to 60, then dark on the last 19 of every 40, its sound
  // on frames 0, 40, 80 and so on).
  void exec();
  // The caution layout (trunk 21), its blink counter at 0; the slot.
  int putCaution();
  void delCaution();
  // A sequence is over: idle as given, running state 0, instruction flag
  // clear.
  void setend(bool idle);
  // Merges the last trial's result: the rate is 100 x the points over the
  // maximum (both players: their sum over player 1's maximum; one player:
  // that player's; nobody: no change; a maximum of 0 gives 0), the
  // teamwork 100 x its value; a second merge averages with the first.
  void setResult();
  // The grade of the last sequence: 2 when a player failed or nobody
  // played, 0 with rate 80 (and, both playing, teamwork 80) or more, else
  // 1.
  int getResult() const;

  s32 m_iRate = 0;           // percent of the last sequence
  s32 m_iCompatibility = 0;  // teamwork percent of the last sequence
  s32 m_iMergeCount = 0;     // results merged since the start
  s32 m_iCautionSlot = -1;
  s32 m_iBlinkCount = 0;
  s32 m_iAlternation = 0;  // set 10's draw, which set 11 follows
  VRBEventModule* m_pEvent = nullptr;
  // 0 idle, 1 started, then the running trial's state (2 lead-in, 3 input,
  // 4 result, 5 done).
  s32 m_iRunState = 0;
  s32 m_iSequenceNo = 0;  // the last started, 0 to 11
  bool m_bInstruction = false;  // an instruction layout is up
  // True while no sequence runs (a new one may start); the vehicle is drawn
  // only then.
  bool m_bReady = true;
  // What the auto-player reads of the running trial, published each step:
  // its kind (0 button, 1 rapid fire, 2 timing, 3 direction) and the data
  // set's player values. Nothing sets the stop flag.
  s32 m_iActionKind = 0;
  s32 m_iRequest[2] = {};
  bool m_bStop = false;
};

// The trial kinds' common base: the data set, the frame's steps, the rank
// and result layouts and the life penalty. A kind overrides action_calc,
// one step of its cycle.
class vrbActionSqBase {
 public:
  enum PLAYER : s32 { PLAYER_1 = 0, PLAYER_2 = 1 };
  static constexpr int kDataSets = 22;
  // The trial states.
  enum : s32 { STATE_LEAD_IN = 2, STATE_INPUT = 3, STATE_RESULT = 4, STATE_DONE = 5 };
  // The scenes of a data set.
  enum : s32 { SCENE_LEAD_IN_A, SCENE_LEAD_IN_B, SCENE_SUCCESS, SCENE_FAILURE, SCENE_CLOSING, SCENE_NUM };
  // Cues: input starts, a player succeeds, a failure at the evaluation,
  // the caution's blink.
  static constexpr u32 kSoundStart = 67702272;
  static constexpr u32 kSoundSuccess = 67702274;
  static constexpr u32 kSoundFailure = 67702275;
  static constexpr u32 kSoundCaution = 67702276;

  // A data set's values (frames unless said).
  struct Data {
    s32 leadIn = 0;
    s32 window = 0;
    s32 result = 0;
    s32 scene[SCENE_NUM] = {-1, -1, -1, -1, -1};  // story scenes, -1 none
    s32 needleLead = 0;
    s32 penalty = 0;  // life
    s32 delay = 0;    // of the penalty, before the result's end
    s32 cautionStart = 0;
    s32 cautionEnd = 0;  // 0: no caution
    bool instruction = false;
    s32 player[2] = {};  // the players' roles (by kind)
    s32 set = 0;
  };

  // Participation from the players in play (status 3 or 4); no layouts.
  vrbActionSqBase();
  // Frees the caution and the result layouts.
  virtual ~vrbActionSqBase();
  vrbActionSqBase(const vrbActionSqBase&) = delete;
  vrbActionSqBase& operator=(const vrbActionSqBase&) = delete;

  virtual void action_calc() {}
  virtual void set_direction(int, int) {}

  // Loads data set n (0 to 21; others say "vrbActionSqBase setData No
  // Error" and keep the values), with its random draws and the scoring's
  // action index; sets gSpeedChange and gTimingMulSpeed (false and 1
  // unless the set speeds the needle up).
  void setData(int n);
  // One frame: the story scene's catch-up count + 1 steps, the first with
  // the first-step flag; each runs action_calc, the caution window and
  // counts the frame.
  void calc();
  void setStart();
  void setSuccess(PLAYER p, bool withSound);
  void setEnd();
  // The rank layout of a player (trunks 24 + 2 x rank for player 1, 25 +
  // 2 x rank for player 2; none in sequence 10); delRank2D frees both.
  void putRank2D(PLAYER p, int rank);
  void delRank2D();
  // The result layouts: the grade's (trunk 34, 19 or 20) when asked, and
  // with both players in play the teamwork layout (trunk 35, branch 2 for
  // two top ranks, 0 for a failure, else 1).
  void putResult2D(int grade, bool showGrade);
  void delResult2D();
  // The life penalty: halved with both players in play; every set but 4
  // leaves a player one point.
  void decLife();
  void putCaution();
  void delCaution();

  s32 m_iPlayerState[2] = {};
  bool m_bParticipate[2] = {};
  bool m_bSuccess[2] = {};
  s32 m_iRank[2] = {-1, -1};
  s32 m_iInstSlot = -1;
  bool m_bFirstStep = false;
  s32 m_iHoldFrames = 0;
  s32 m_iTimer = 0;
  s32 m_iFrame = 0;  // steps since construction
  s32 m_iState = 0;
  s32 m_iCautionBlink = 0;
  s32 m_iCautionSlot = -1;
  s32 m_iWork[2] = {};
  s32 m_iInputTime[2] = {};
  s32 m_iResultSlot = -1;
  s32 m_iCompatSlot = -1;
  s32 m_iRankSlot[2] = {-1, -1};
  Data m_data;

  // The action layout's data number (-1 none) and a trunk of it placed
  // (move type 0 or 6); -1 when it cannot be placed.
  static int actionDataNo();
  static int putAction(int trunk, int moveType);
  // Frees a slot that is not -1 and sets it -1.
  static void freeSlot(s32& slot);
  // The trunk of a slot; null for -1 or a slot without one.
  static FnkTrunk* trunkOf(int slot);

 protected:
  // The game's score manager, null outside a game (said once).
  static ScoreManager* scoreManager();
  // Publishes the trial's state and roles to the controller.
  void publish(int kind) const;
  // Adds a scene of the data set to the story scene player (-1: none).
  void addScene(int which) const;
  // The evaluation's scenes: success when both players' states are 1, else
  // failure; then the closing scene.
  void addResultScenes() const;
  // One step of the trials' shared cycle: publishes the kind (0 button,
  // 1 rapid fire, 2 timing, 3 aim), adds the lead-in scenes on the lead-in's
  // first step, runs the state's step and counts a positive timer down;
  // an input step that does not end the window keeps its own count.
  void runCycle(int kind);
  // The kind's steps of the cycle. The input step counts its window down
  // and evaluates at its end.
  virtual void leadIn() {}
  virtual void input() {}
  // The result state: the life penalty at its frame when a player's state
  // is not 1, the input layouts freed; at 0 timer 2, state 5 and the rank
  // layouts freed.
  virtual void result();
  virtual void freeInputLayouts() {}
  // The start-button lamps of the players in play on (1) or off (0), or
  // blinking with the timer (on and off every 16 frames).
  void setLamps(int on) const;
  void blinkLamps() const;
  // The instruction layout (trunk 0 of "ok_sp_action_inst_<what>.fnr", or
  // "ok_sp_English_action_inst_<what>.fnr" outside region 1) with the HP
  // gauges hidden and the controller's flag set; delInstruction undoes it.
  void putInstruction(const char* what);
  void delInstruction();
  // A slot's trunk stepped by dt, post-stepped on catch-up steps only (the
  // layout table post-steps the first).
  void stepSlot(int slot, float dt) const;
  // The slot's coordinate matrix: a translation by the offset.
  static void placeAt(int slot, const float offset[3]);
  // The marker's timer gauge: its 100 frames follow the input window, for
  // a player still pending; a decided player's stands.
  void stepTimerGauge(int slot, bool pending) const;
  // The step's end: a positive timer counts down.
  void countDown() {
    if (m_iTimer > 0) --m_iTimer;
  }
};

// The timing kind's needle speeds up once when set, by the factor.
extern bool gSpeedChange;
extern float gTimingMulSpeed;

// Starts the sequence the pointer's int names.
void new_Action(void* p);

// The action sequences; null outside play.
extern vrbActionSequence* g_pActionSequence;
