/*
 * Runs the action sequences as scenes of one to three trials, driven by one table row per member.
 * After start has loaded the instruction files and added the story scenes, each step builds the
 * stage's trial if one is due, lets it calculate and hands its state to react, which plays the
 * seat, air and scene reactions whose counter value has come. A trial that is done makes the
 * following step build the next one, and the last one ends the sequence. The scene owns the
 * running trial and the loaded files until release.
 */
#include "game/layout/ActionSequenceScenes.h"

#include <iterator>
#include <new>
#include <string>

#include "game/enemy/EnemyManager.h"
#include "game/layout/ActionSequenceKinds.h"
#include "game/layout/FNScene.h"
#include "game/player/Vehicle.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "platform/arcade/game/AirManager.h"
#include "platform/arcade/game/SeatManager.h"
#include "platform/arcade/game/System.h"

namespace {

enum class Kind : u8 { Btn, Dir, Ren, Tim };

struct Trial {
  Kind kind;
  s32 set;
};

// Which frames the counter stays at 0 in: the result frame only (its "+ n"
// counts from there), the lead-in and the result frame, or the input only
// (the first result frame is then step 1).
enum class Hold : u8 { AtResult, LeadIn, Input };

// When a reaction applies, read at its frame: always, with grade 2 (a
// player failed or nobody played) or without it, and without it while the
// story scene player shows scene 29 or another one.
enum class When : u8 { Any, Grade2, NotGrade2, NotGrade2Scene29, NotGrade2OtherScene };

enum class Call : u8 { Seat, Vib0, Vib1, Vib2, Air, Scene };

// Columns: stage, the trial's state (2 lead-in, 3 input, 4 result), the
// counter (-1 every frame of the state), condition, call and its
// arguments as passed.
struct Reaction {
  // Counted from 1, like m_iStage, with which it is compared.
  s8 stage;
  s8 state;
  s16 counter;
  When when;
  Call call;
  // Vib0 and Vib1 take all four. Seat and Vib2 use a to c, Air a and b, Scene only a; the unused
  // ones are written as 0.
  s16 a, b, c, d;
};

constexpr s8 kLeadIn = vrbActionSqBase::STATE_LEAD_IN;
constexpr s8 kInput = vrbActionSqBase::STATE_INPUT;
constexpr s8 kResult = vrbActionSqBase::STATE_RESULT;

// Grade2 and NotGrade2 exclude each other, so a frame plays one side of a stage's rows. After a
// good result, stages 1 and 2 set the seat at 1 and again at 45, and stage 3 has a single air
// call.
constexpr Reaction kReact_1_1[] = {
    {1, kResult, 1, When::Grade2, Call::Vib2, 3, 90, 2, 0},
    {1, kResult, 1, When::Grade2, Call::Air, 4, 60, 0, 0},
    {1, kResult, 1, When::NotGrade2, Call::Seat, 0, 0, 2, 0},
    {1, kResult, 45, When::NotGrade2, Call::Seat, 1, 0, 2, 0},
    {2, kResult, 1, When::Grade2, Call::Vib2, 3, 90, 2, 0},
    {2, kResult, 1, When::Grade2, Call::Air, 4, 60, 0, 0},
    {2, kResult, 1, When::NotGrade2, Call::Seat, 2, 0, 2, 0},
    {2, kResult, 45, When::NotGrade2, Call::Seat, 1, 0, 2, 0},
    {3, kResult, 1, When::Grade2, Call::Vib2, 3, 90, 2, 0},
    {3, kResult, 1, When::Grade2, Call::Air, 1, 60, 0, 0},
    {3, kResult, 1, When::NotGrade2, Call::Air, 11, 60, 0, 0},
};
// This member holds the counter at 0 through the lead-in, so the first input frame reads 1 and the
// rows at 91 and 151 follow 90 and 150 frames after it. The counter starts again at 0 on the
// result frame, from which 93 is counted.
constexpr Reaction kReact_1_2[] = {
    {1, kInput, 1, When::Any, Call::Vib2, 2, 60, 2, 0},
    {1, kInput, 91, When::Any, Call::Vib2, 2, 30, 2, 0},
    {1, kInput, 151, When::Any, Call::Vib2, 2, 90, 2, 0},
    {1, kResult, 93, When::Any, Call::Vib0, 1, 1, 147, 2},
    {1, kResult, 93, When::Any, Call::Air, 1, 60, 0, 0},
};
// This member holds the counter through the input, so the first result frame already reads 1 and
// the row at 1 plays on it; the rows at 135 come 134 frames later.
constexpr Reaction kReact_1_3[] = {
    {1, kResult, 1, When::Any, Call::Vib0, 1, 1, 90, 2},
    {1, kResult, 135, When::Any, Call::Air, 1, 60, 0, 0},
    {1, kResult, 135, When::Grade2, Call::Vib2, 3, 115, 2, 0},
    {1, kResult, 135, When::NotGrade2, Call::Vib2, 3, 47, 2, 0},
    {1, kResult, 163, When::NotGrade2, Call::Seat, 2, 0, 2, 0},
    {1, kResult, 245, When::NotGrade2, Call::Seat, 1, 0, 2, 0},
};
constexpr Reaction kReact_2_1[] = {
    {1, kLeadIn, -1, When::Any, Call::Seat, 1, 0, 2, 0},
    {1, kResult, 1, When::Grade2, Call::Vib2, 3, 60, 2, 0},
    {1, kResult, 1, When::Grade2, Call::Air, 4, 60, 0, 0},
    {1, kResult, 1, When::NotGrade2, Call::Seat, 2, 0, 2, 0},
    {1, kResult, 45, When::NotGrade2, Call::Seat, 1, 0, 2, 0},
    {2, kResult, 1, When::Grade2, Call::Vib2, 3, 60, 2, 0},
    {2, kResult, 1, When::Grade2, Call::Air, 4, 60, 0, 0},
    {2, kResult, 1, When::NotGrade2Scene29, Call::Seat, 2, 0, 2, 0},
    {2, kResult, 1, When::NotGrade2OtherScene, Call::Seat, 0, 0, 2, 0},
    {2, kResult, 45, When::NotGrade2, Call::Seat, 1, 0, 2, 0},
    {3, kResult, 1, When::Any, Call::Vib0, 2, 3, 150, 2},
    {3, kResult, 151, When::Any, Call::Vib2, 3, 88, 2, 0},
    {3, kResult, 151, When::Any, Call::Air, 1, 60, 0, 0},
};
constexpr Reaction kReact_3_2[] = {
    {1, kLeadIn, -1, When::Any, Call::Seat, 1, 0, 2, 0},
    {1, kResult, 1, When::Any, Call::Vib0, 2, 2, 60, 2},
    {1, kResult, 1, When::Any, Call::Air, 4, 30, 0, 0},
    {1, kResult, 90, When::Any, Call::Vib0, 1, 1, 100, 2},
    {1, kResult, 90, When::Any, Call::Air, 1, 60, 0, 0},
};
// Both outcomes play the same two calls, but a good result plays them at 217 instead of 74, 143
// frames later.
constexpr Reaction kReact_5_2[] = {
    {1, kResult, 74, When::Grade2, Call::Vib1, 1, 1, 0, 2},
    {1, kResult, 74, When::Grade2, Call::Air, 1, 60, 0, 0},
    {1, kResult, 217, When::NotGrade2, Call::Vib1, 1, 1, 0, 2},
    {1, kResult, 217, When::NotGrade2, Call::Air, 1, 60, 0, 0},
};
// The result frame itself is 0 for this member, so the scene is added ten frames after it.
constexpr Reaction kReact_7_1[] = {
    {1, kResult, 10, When::Grade2, Call::Scene, 88, 0, 0, 0},
    {1, kResult, 10, When::NotGrade2, Call::Scene, 87, 0, 0, 0},
};

// Which result layouts a member shows: the grade on its last stage only
// (the teamwork layout on every stage), or none at all.
enum class Results : u8 { Last, Hidden };

struct Reactions {
  const Reaction* rows = nullptr;
  int count = 0;
};
template <size_t N>
constexpr Reactions reactions(const Reaction (&rows)[N]) {
  return {rows, static_cast<int>(N)};
}

// Columns: class name, trials in stage order, stages, result layouts,
// instruction file ("ok_sp_action_inst_<it>"; null none), whether it stops
// the engine sound and ends all enemies, story scenes it adds (-1 ends),
// the counter's hold, reactions.
struct Member {
  const char* name;
  // Entries left out are filled with zeros, which reads as Btn with set 0. The stages value
  // therefore has to match the trials listed, or step would run such a filler as a real trial.
  Trial trials[3];
  s32 stages;
  Results results;
  const char* instruction;
  bool clearsTheCourse;
  // The unlisted rest is filled with zeros and would be added as scene 0, so a list shorter than
  // five needs its -1. A full list, as in vrbActionSq_6_1, ends with the array.
  s32 scenes[5];
  Hold hold;
  Reactions react;
};

constexpr Member kMembers[] = {
    {"vrbActionSq_1_1", {{Kind::Btn, 0}, {Kind::Btn, 1}, {Kind::Btn, 2}}, 3, Results::Last, "arrow", false,
     {-1}, Hold::AtResult, reactions(kReact_1_1)},
    {"vrbActionSq_1_2", {{Kind::Ren, 3}}, 1, Results::Last, "renda", false, {-1}, Hold::LeadIn,
     reactions(kReact_1_2)},
    {"vrbActionSq_1_3", {{Kind::Tim, 4}}, 1, Results::Last, "timing", true, {-1}, Hold::Input,
     reactions(kReact_1_3)},
    {"vrbActionSq_2_1", {{Kind::Btn, 5}, {Kind::Btn, 6}, {Kind::Tim, 7}}, 3, Results::Last, nullptr, false, {-1},
     Hold::Input, reactions(kReact_2_1)},
    {"vrbActionSq_3_1", {{Kind::Ren, 8}}, 1, Results::Last, nullptr, false, {-1}, Hold::AtResult, {}},
    {"vrbActionSq_3_2", {{Kind::Tim, 9}}, 1, Results::Last, nullptr, false, {-1}, Hold::Input,
     reactions(kReact_3_2)},
    {"vrbActionSq_3_3", {{Kind::Dir, 10}, {Kind::Dir, 11}, {Kind::Dir, 12}}, 3, Results::Last, nullptr, false, {-1},
     Hold::AtResult, {}},
    {"vrbActionSq_5_1", {{Kind::Tim, 13}, {Kind::Tim, 14}, {Kind::Tim, 15}}, 3, Results::Last, nullptr, false, {-1},
     Hold::AtResult, {}},
    {"vrbActionSq_5_2", {{Kind::Ren, 16}}, 1, Results::Last, nullptr, false, {48, -1}, Hold::Input,
     reactions(kReact_5_2)},
    {"vrbActionSq_6_1", {{Kind::Tim, 17}}, 1, Results::Hidden, nullptr, false, {58, 59, 60, 61, 62}, Hold::AtResult, {}},
    {"vrbActionSq_7_1", {{Kind::Tim, 20}}, 1, Results::Hidden, nullptr, false, {79, 80, 81, 82, -1}, Hold::AtResult,
     reactions(kReact_7_1)},
};
static_assert(std::size(kMembers) == vrbActionSceneBody::kMembers, "one row per member");

// The two files of a member's instruction, in the region's names.
std::string instructionFile(const char* what, const char* extension) {
  // For region 1, "arrow" and ".fnd" give "ok_sp_action_inst_arrow.fnd"; other regions get the
  // English prefix.
  return std::string(acpSystem::getRegion() == 1 ? "ok_sp_action_inst_" : "ok_sp_English_action_inst_") + what +
         extension;
}

// A failed allocation gives null instead of an exception, and step answers it by trying again on
// the next frame. The caller owns the trial.
template <class T>
vrbActionSqBase* makeTrial(int set) {
  auto* trial = new (std::nothrow) T;
  if (trial != nullptr) trial->initialize(set);
  return trial;
}
vrbActionSqBase* makeTrial(const Trial& t) {
  switch (t.kind) {
    case Kind::Btn:
      return makeTrial<vrbActionSq_Btn>(t.set);
    case Kind::Dir:
      return makeTrial<vrbActionSq_Dir>(t.set);
    case Kind::Ren:
      return makeTrial<vrbActionSq_Ren>(t.set);
    case Kind::Tim:
      return makeTrial<vrbActionSq_Tim>(t.set);
  }
  return nullptr;
}

// Grade 2 by the last result's ranks: a player failed or nobody played.
bool grade2() {
  // Without scoring the result counts as grade 2. A 4 on either player is enough, but -1 has to be
  // on both: ranks 2 and 4 are grade 2, ranks 2 and -1 are not.
  if (g_pScoreManager == nullptr) return true;
  const ActionResult& r = *g_pScoreManager->getThisActionResult();
  return r.rank[0] == 4 || r.rank[1] == 4 || (r.rank[0] == -1 && r.rank[1] == -1);
}

bool applies(When when) {
  switch (when) {
    case When::Any:
      return true;
    case When::Grade2:
      return grade2();
    case When::NotGrade2:
      return !grade2();
    case When::NotGrade2Scene29:
    case When::NotGrade2OtherScene: {
      // With no scene player this is false, so NotGrade2OtherScene can still apply and
      // NotGrade2Scene29 cannot.
      const bool scene29 = g_pFNScene != nullptr && g_pFNScene->m_iSceneNo == 29;
      return !grade2() && scene29 == (when == When::NotGrade2Scene29);
    }
  }
  return false;
}

// A call whose manager does not exist is dropped, not kept for a later frame.
void perform(const Reaction& r) {
  vrbSeatManager* seat = g_pSeatManager;
  switch (r.call) {
    case Call::Seat:
      if (seat != nullptr) seat->set(r.a, r.b, r.c);
      break;
    case Call::Vib0:
      if (seat != nullptr) seat->setVib0(r.a, r.b, r.c, r.d);
      break;
    case Call::Vib1:
      if (seat != nullptr) seat->setVib1(r.a, r.b, r.c, r.d);
      break;
    case Call::Vib2:
      if (seat != nullptr) seat->setVib2(r.a, r.b, r.c);
      break;
    case Call::Air:
      if (g_pAirManager != nullptr) g_pAirManager->set(r.a, r.b);
      break;
    case Call::Scene:
      if (g_pFNScene != nullptr) g_pFNScene->add(r.a);
      break;
  }
}

// The number is not checked here, so m_iNumber has to be a valid row of kMembers.
const Member& memberOf(int number) { return kMembers[number]; }

}  // namespace

vrbActionSceneBody::~vrbActionSceneBody() { release(); }

const char* vrbActionSceneBody::name() const { return memberOf(m_iNumber).name; }

void vrbActionSceneBody::start() {
  const Member& m = memberOf(m_iNumber);
  m_iStage = 1;
  // The first step has a trial to build, and its result has not been shown yet; both flags go up
  // again for each further stage.
  m_bBuildNext = m_bResultPending = true;
  m_pInput = nullptr;
  m_iCounter = 0;
  // m_bLoaded is set only when there is an instruction, so release does not build a file name from
  // a null one.
  if (m.instruction != nullptr && g_pBankManager != nullptr) {
    g_pBankManager->load(instructionFile(m.instruction, ".fnd").c_str(), false);
    g_pBankManager->load(instructionFile(m.instruction, ".fnr").c_str(), false);
    m_bLoaded = true;
  }
  if (m.clearsTheCourse && g_pVehicle != nullptr) g_pVehicle->soundEngineStop();
  for (s32 scene : m.scenes) {
    if (scene < 0) break;
    if (g_pFNScene != nullptr) g_pFNScene->add(scene);
  }
}

bool vrbActionSceneBody::step() {
  const Member& m = memberOf(m_iNumber);
  // The end of the last stage sets m_iStage to 0, so a step after the one that returned true ends
  // up here and prints the error.
  if (m_iStage < 1 || m_iStage > m.stages) {
    g_dbgConsole.errPrintf("%s MODE_ERROR\n", m.name);
    ++m_iCounter;
    return false;
  }
  // The flag is cleared right after this, so the enemies are ended once and not on every frame.
  if (m_bFirstStep && m.clearsTheCourse) gEnemyManager_killEnemyAll(nullptr);
  m_bFirstStep = false;
  if (m_bBuildNext) {
    // The trial of the stage before lives until the step after it was done. Its destructor frees
    // its layouts before the new trial is built.
    delete m_pInput;
    m_pInput = makeTrial(m.trials[m_iStage - 1]);
    if (m_pInput == nullptr) {
      // No trial to run: the stage stays, and the next frame tries again.
      g_dbgConsole.errPrintf("%s MODE_ERROR\n", m.name);
      ++m_iCounter;
      return false;
    }
    m_bBuildNext = false;
  }
  m_pInput->calc();
  const int state = m_pInput->m_iState;
  // The result state lasts many frames; m_bResultPending lets the result layouts and the counter
  // reset happen on the first one only.
  if (state == vrbActionSqBase::STATE_RESULT && m_bResultPending) {
    if (m.results != Results::Hidden) {
      const int grade = g_pActionSequence != nullptr ? g_pActionSequence->getResult() : vrbActionSequence::kNoResult;
      m_pInput->putResult2D(grade, m_iStage == m.stages);
    }
    m_bResultPending = false;
    // The members that hold the counter through the input count their
    // result steps on from there instead.
    if (m.hold != Hold::Input) m_iCounter = 0;
  }
  // The place matters: after the counter reset, so that rows see the new count on the result
  // frame, and before the stage changes, so that they are matched against the stage that has just
  // run.
  react(state);
  bool ended = false;
  if (state == vrbActionSqBase::STATE_DONE) {
    if (m_iStage < m.stages) {
      ++m_iStage;
      m_bBuildNext = m_bResultPending = true;
    } else {
      delete m_pInput;
      m_pInput = nullptr;
      m_iStage = 0;
      if (g_pActionSequence != nullptr) g_pActionSequence->setend(true);
      ended = true;
    }
  }
  ++m_iCounter;
  return ended;
}

void vrbActionSceneBody::react(int state) {
  const Member& m = memberOf(m_iNumber);
  // The 0 set here and the increment at the end of step make the first frame after the hold read
  // 1. Rows for the held state itself can match only with a counter of 0 or -1.
  if ((m.hold == Hold::LeadIn && state == vrbActionSqBase::STATE_LEAD_IN) ||
      (m.hold == Hold::Input && state == vrbActionSqBase::STATE_INPUT)) {
    m_iCounter = 0;
  }
  for (int i = 0; i < m.react.count; ++i) {
    const Reaction& r = m.react.rows[i];
    // A match does not end the loop, so several rows can play on one frame, in table order.
    if (r.stage != m_iStage || r.state != state || (r.counter >= 0 && r.counter != m_iCounter)) continue;
    if (applies(r.when)) perform(r);
  }
}

void vrbActionSceneBody::release() {
  // The trial goes first: its destructor frees the instruction's slot before the instruction's
  // files are deleted from the bank.
  delete m_pInput;
  m_pInput = nullptr;
  if (!m_bLoaded) return;
  // Cleared before anything can return, so a second release, such as the destructor's, does not
  // delete the files again.
  m_bLoaded = false;
  const Member& m = memberOf(m_iNumber);
  if (g_pBankManager == nullptr) return;
  // The names are built anew, so they match the loaded ones only while the region is the same as
  // in start.
  g_pBankManager->del(instructionFile(m.instruction, ".fnd").c_str());
  g_pBankManager->del(instructionFile(m.instruction, ".fnr").c_str());
}

namespace {

template <class T>
vrbActionSceneBody* makeScene() {
  auto* scene = new T;
  scene->initialize();
  return scene;
}

using SceneMaker = vrbActionSceneBody* (*)();
// The macro ignores the number, so an entry's index is its place in the member list. The assertion
// below checks the count but not the order, which has to agree with the numbers passed to
// vrbActionScene_create.
constexpr SceneMaker kMakers[] = {
#define VRB_ACTION_SCENE_MAKER(Name, number) makeScene<Name>,
    VRB_ACTION_SCENE_MEMBERS(VRB_ACTION_SCENE_MAKER)
#undef VRB_ACTION_SCENE_MAKER
};
static_assert(std::size(kMakers) == vrbActionSceneBody::kMembers, "one maker per member");

}  // namespace

vrbActionSceneBody* vrbActionScene_create(int n) {
  // Checked before the task system is changed, so an invalid number has nothing to restore.
  if (n < 0 || n >= vrbActionSceneBody::kMembers) return nullptr;
  // A game task joins the current system; the scenes belong to the game's.
  const int system = _acpTaskManager::getSystem();
  _acpTaskManager::setCurrentSystem(0);
  vrbActionSceneBody* scene = nullptr;
  if (_acpTaskManager::getCurrentTaskManagerPtr() != nullptr) {
    scene = kMakers[n]();
  } else {
    g_dbgConsole.errPrintf("vrbActionSequence: no game task system; sequence %d plays nothing\n", n);
  }
  // Restored whether or not a scene was made, or tasks the caller creates next would join system
  // 0.
  _acpTaskManager::setCurrentSystem(system);
  return scene;
}
