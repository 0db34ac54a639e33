// The scripted characters frame by frame under a game camera at the origin
// looking down -z (at depth 96 a unit is 4 pixels), with every model and
// animation of their tables in a test bank and the audio request log: the
// factory's rows, the mode entry, the auto-death, type 01's wave and go,
// fall, throw-off and leaving, type 02's turn and chained modes, the
// spider's drop, deaths and their voices, the "offset" bone's motion, and
// models without the nodes the modes look at.
#include "game/object/props/tests/PropFixture.h"
// (the fixture first: its writer before the window headers)

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/object/ObjAiAM.h"
#include "game/object/ObjAiAMCharacterData.h"
#include "game/object/ObjSound.h"
#include "game/object/ObjTensionalMass.h"
#include "game/object/tests/CharacterModels.h"
#include "game/presentation/CameraManager.h"
#include "game/stage/Direction.h"

namespace character_test {

namespace {

using namespace proptest;

// The screen arithmetic below rests on this depth: with a 90 degree view 768 pixels high, one unit
// is 384 / 96 = 4 pixels, so the right edge of the 1024 pixel view lies at x = 512 / 4 = 128.
constexpr int kDepth = 96;

// The frames from a mode's entry frame (time 0) until its time reaches
// `seconds`, counted as the characters count it.
int framesUntil(float seconds) {
  float t = 0.0f;
  int n = 0;
  while (t < seconds) {
    // Adding the step again and again repeats the rounding of the characters' own clock; dividing
    // `seconds` by the step could come out one frame different.
    t += TObjAiAM::kModeStep;
    ++n;
  }
  return n;
}

// Each test fills the bank itself through withModels(), because the node-less variant must be
// chosen before the bank opens. Tests that only watch the mode clock skip it and run without
// models.
class Characters : public PropSuite {
 protected:
  void SetUp() override {
    PropSuite::SetUp();
    pose(acpCameraManager::CAMERA_GAME, {0, 0, 0}, {0, 0, -50}, kPi / 2, 4.0f / 3.0f, 1, 1001);
    latch(acpCameraManager::CAMERA_GAME);
    // The last death voice is kept in a static, so it would otherwise carry over from one test
    // into the next; 0 means that no voice has been played yet.
    TObjAiAM::s_iVoice = 0;
  }
  void TearDown() override {
    // Directions hang in a static list that outlives a test, so it is emptied before the base
    // fixture is torn down.
    TDirection::AllClear();
    PropSuite::TearDown();
  }
  // `noNodes` names a model file to be built without the nodes the modes look up. The files must
  // all be added before the bank is opened.
  void withModels(const std::string& noNodes = "") {
    objtest::addCharacterFiles(bank, noNodes);
    ASSERT_TRUE(bank.open());
  }
  // A character held at `place` (owner -1: never lost), endless, without
  // gravity unless asked, in `mode` from its first frame.
  TObjAiAM* make(int type, int sub, int mode, bool gravity = false) {
    // The character keeps a pointer to `place`, so a test that changes `place` later moves every
    // character still seated on it. The mode is written straight into the field, which leaves its
    // entry to the character's first frame.
    TObjAiAM* c = new_ObjAiAM(TObjAiAM::eAiAMTYPE(type), TObjAiAM::eAiAMTYPE_SUB(sub));
    // ASSERT_NE cannot be used in a function that returns a value, hence the expectation followed
    // by a plain return; callers still get null on failure.
    EXPECT_NE(c, nullptr);
    if (c == nullptr) return nullptr;
    c->setAttach(&place, -1);
    c->m_eAIMode = mode;
    if (!gravity) c->m_core.m_vGravity = V::zero;
    return c;
  }
  // A gun held by the character, firing.
  TObjArms* arm(TObjAiAM* c) {
    auto* gun = new TObjArms("ny_fal.efo", 5.0f);
    // The character finds its gun by id; the pointer returned is for the test's own checks.
    c->m_iArmsID = gun->m_iID;
    return gun;
  }
  // The subtitles ("subtitle <line>") and sound objects ("<file>" or "cue
  // <id>") made since the last call, sorted.
  std::set<std::string> said(const ov::_sTask* any) {
    // Ids already reported stay in the two `seen` sets, so each call yields only what is new, and
    // a call whose result is dropped serves to drain earlier lines. `any` is merely a way to the
    // task manager's list. Equal texts fall together in the set, so two sounds of the same file
    // show as one.
    std::set<std::string> out;
    for (TDirection* d = TDirection::s_pLast; d != nullptr; d = d->m_pNext) {
      auto* line = dynamic_cast<TDirectionFenwirth*>(d);
      if (line == nullptr || !seenDirections.insert(d->m_ulId).second) continue;
      out.insert("subtitle " + std::to_string(line->m_iLine));
      // When several new subtitles turn up in one call, this keeps the life of the last one
      // visited.
      lastSubtitleLife = line->m_clock.life;
    }
    for (ov::_sTask* t = any->pManager->pLeader; t != nullptr; t = t->pNext) {
      auto* s = dynamic_cast<TObjSound*>(t);
      // Gunfire is left out because a firing gun would add its cue to the results at moments that
      // have nothing to do with speech.
      if (s == nullptr || s->m_iCue == TObjArms::kGunfireCue || !seenSounds.insert(s->m_iID).second) continue;
      out.insert(s->m_iKind == TObjSound::KIND_FILE ? std::string(s->m_szFile) : "cue " + std::to_string(s->m_iCue));
    }
    return out;
  }
  static bool attached(const TObjAiAM* c) { return c->m_core.m_pAttachMatrix != nullptr; }
  // The free body to x at the camera's depth 96.
  static void moveTo(TObjAiAM* c, float x) {
    // Meant for a detached body, since an attached one is placed by its seat. Clearing the
    // velocity keeps it at x while the test steps on, as make() has switched gravity off.
    c->m_core.m_matWorld.m[0][3] = x;
    c->m_core.m_matWorld.m[2][3] = -kDepth;
    c->m_core.m_vVelocity = V::zero;
  }

  // Moves the seat sideways so that the character's head lies at `pixel`
  // from the left of the view (a unit at depth d is 384 / d pixels).
  static void aimHead(const TObjAiAM* c, M& seat, float pixel) {
    // The matrix is the one from the last model update, so the character must have been stepped
    // since its seat last moved.
    const M* head = c->m_sceneObject.getNodeWorldMatrix("j_head");
    ASSERT_NE(head, nullptr);
    const float depth = -head->m[2][3];
    // The wanted x in units, less the head's present x, is the shift for the seat. At depth 96,
    // pixel 990 asks for (990 - 512) * 96 / 384 = 119.5 units.
    seat.m[0][3] += (pixel - kViewWidth / 2) * depth / (kViewHeight / 2) - head->m[0][3];
  }

  M place = objtest::at(0, 0, -kDepth);
  objtest::ModelBank bank;
  std::set<int> seenSounds;
  std::set<u32> seenDirections;
  float lastSubtitleLife = 0.0f;
};

TEST_F(Characters, EveryFilledRowBuildsItsKindWithItsTablesAndDecorationsAndEmptyRowsNothing) {
  withModels();
  struct Kind {
    int sequences, animations;
    TObjBase::ATTACHMODE attachMode;
    bool tunedBody;
  };
  const Kind kinds[3] = {
      {11, 11, TObjBase::ATTACHMODE_END, true},
      {8, 8, TObjBase::ATTACHMODE_LIFE, false},
      {1, 1, TObjBase::ATTACHMODE_LIFE, true},
  };
  // An untouched physics core supplies the default friction and collision length, so kinds without
  // tuning are compared with the real defaults, not with copied numbers.
  VrbObjModulePhysicsCore fresh;
  for (int type = 0; type < 3; ++type) {
    for (int sub = 0; sub < kAiAMCharacterRows; ++sub) {
      SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(sub));
      const SAiAMCharacterData* row = getAiAMCharacterData(type, sub);
      // Taken anew for each row, because characters ended with setTerminate() below are not
      // stepped until the end of the test and their decorations may still count.
      const int decorations = TObjTensionalMass::s_iCount;
      console.clear();
      TObjAiAM* c = new_ObjAiAM(TObjAiAM::eAiAMTYPE(type), TObjAiAM::eAiAMTYPE_SUB(sub));
      // A row without a model marks an unused sub-type: the factory must return null, log the pair
      // and leave no decoration behind.
      if (row->model == nullptr) {
        EXPECT_EQ(c, nullptr);
        EXPECT_TRUE(console.contains("new_ObjAiAM: no character of type " + std::to_string(type) + ", sub-type " +
                                     std::to_string(sub)));
        EXPECT_EQ(TObjTensionalMass::s_iCount, decorations);
        continue;
      }
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(dynamic_cast<TObjHumanType01*>(c) != nullptr, type == 0);
      EXPECT_EQ(dynamic_cast<TObjHumanType02*>(c) != nullptr, type == 1);
      EXPECT_EQ(dynamic_cast<TObjInsectType01*>(c) != nullptr, type == 2);
      EXPECT_EQ(c->m_eType, type);
      EXPECT_EQ(c->m_eSubType, sub);
      EXPECT_TRUE(c->m_sceneObject.hasSceneObject());
      EXPECT_EQ(row->sequenceCount, kinds[type].sequences);
      EXPECT_EQ(static_cast<int>(c->m_sceneObject.getSequenceNum()), kinds[type].sequences);
      ASSERT_EQ(c->m_sceneObject.getAnimationNum(), kinds[type].animations);
      for (int i = 0; i < kinds[type].animations; ++i) EXPECT_NE(c->m_sceneObject.getAnimation(i), nullptr) << i;
      EXPECT_EQ(TObjTensionalMass::s_iCount, decorations + 1) << "j_tm_hair02";
      EXPECT_EQ(c->m_eAIMode, TObjAiAM::AIMODE_START);
      EXPECT_EQ(c->m_eAttachMode, kinds[type].attachMode);
      EXPECT_EQ(c->m_core.m_fFriction, kinds[type].tunedBody ? 0.9f : fresh.m_fFriction);
      EXPECT_EQ(c->m_core.m_fCollisionStartLength, kinds[type].tunedBody ? 10.0f : fresh.m_fCollisionStartLength);
      EXPECT_EQ(c->m_iID, static_cast<int>(c->ulHandle));
      c->setTerminate(true);
    }
  }
  console.clear();
  EXPECT_EQ(new_ObjAiAM(TObjAiAM::eAiAMTYPE_NONE, TObjAiAM::eAiAMTYPE_SUB(0)), nullptr);
  EXPECT_TRUE(console.contains("new_ObjAiAM: no character of type 3, sub-type 0"));
  // The cast picks the overload that takes a void pointer, the debug spawner, which builds type 02
  // with sub-type 4.
  TObjAiAM* spawned = new_ObjAiAM(static_cast<void*>(nullptr));
  ASSERT_NE(spawned, nullptr);
  EXPECT_NE(dynamic_cast<TObjHumanType02*>(spawned), nullptr);
  EXPECT_EQ(spawned->m_eSubType, 4);
  EXPECT_EQ(spawned->m_fAliveTime, TObjBase::kEndless);

  // The sequences: one looping step at speed 1 with the default cross-fade.
  struct Sequence {
    const SAiAMCharacterData* row;
    int sequence, animation;
  };
  const Sequence sequences[] = {
      {&dataHumanType01[0], 1, 3},  {&dataHumanType01[3], 5, 1}, {&dataHumanType01[7], 10, 10},
      {&dataHumanType02[1], 6, 6},  {&dataInsectType01[5], 0, 0},
  };
  for (const Sequence& s : sequences) {
    const VrbObjModuleSceneObject::SSequenceStep& step = s.row->sequences[s.sequence]->steps[0];
    EXPECT_EQ(step.animation, s.animation);
    EXPECT_EQ(step.speed, 1.0f);
    EXPECT_EQ(step.crossFade, -1);
    EXPECT_TRUE(step.loop);
    EXPECT_EQ(s.row->sequences[s.sequence]->stepNum, 1);
  }
  EXPECT_STREQ(dataHumanType02[1].animations[5].path, "char/stage_01/si_ulf_jeep_help.ixo");
  EXPECT_EQ(dataHumanType02[1].animations[5].mirror, 1u);
  step();
}

TEST_F(Characters, AStartingModeIsEnteredOnTheFirstFrameARequestOverridesADeathAndModesAbove11DoNothing) {
  withModels();
  TObjAiAM* passenger = make(1, 0, 6);
  TObjAiAM* crew = make(0, 1, 4);
  // A life of 2 is already under the three second limit, so the first frame would start a death if
  // the request made here did not take precedence.
  crew->m_fAliveTime = 2.0f;  // low enough for the auto-death at once
  crew->requestAIMode(TObjAiAM::AIMODE_ACT05);
  TObjAiAM* odd = make(0, 1, 12);
  step();
  EXPECT_TRUE(passenger->m_bAIModeChanged);
  EXPECT_EQ(passenger->m_eAIModeSeen, 6);
  EXPECT_EQ(passenger->m_eAIModePrev, 1);
  EXPECT_EQ(passenger->m_sceneObject.getCurrentSequence(), 2);
  EXPECT_EQ(crew->m_eAIMode, TObjAiAM::AIMODE_ACT05);
  EXPECT_EQ(crew->m_sceneObject.getCurrentSequence(), 6);
  EXPECT_TRUE(log.of("test_request_osq").empty()) << "no death";
  steps(100);
  EXPECT_EQ(odd->m_eAIMode, 12);
  EXPECT_EQ(odd->m_sceneObject.getCurrentSequence(), 0);
  EXPECT_FALSE(odd->m_bTerminate);
  // 101 frames have run, but the entry frame counts as time 0, which leaves 100 steps on the
  // clock.
  EXPECT_NEAR(odd->m_fAIModeTime, 100 * TObjAiAM::kModeStep, 1e-4f);
}

TEST_F(Characters, TheAutoDeathStartsWhenTheLifeIsAtMostThreeSecondsUnlessEndlessOrCleared) {
  struct Row {
    const char* name;
    float life;
    bool autoDeath;
    int deathFrame;  // 0: none within 60 frames
  };
  // A life of 3.5 has half a second to run down to the limit of 3, and the 31st step is the first
  // to show the death mode. The other two rows must stay at 0 through all 60 frames.
  const Row rows[] = {
      {"life 3.5", 3.5f, true, 31},
      {"endless", TObjBase::kEndless, true, 0},
      {"cleared", 3.5f, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TObjAiAM* c = make(2, 1, TObjAiAM::AIMODE_START);
    c->m_fAliveTime = row.life;
    c->m_bAutoDeath = row.autoDeath;
    int death = 0;
    for (int frame = 1; frame <= 60 && death == 0; ++frame) {
      step();
      if (c->m_eAIMode == TObjAiAM::AIMODE_DEATH) death = frame;
    }
    EXPECT_EQ(death, row.deathFrame);
    c->setTerminate(true);
    step();
  }
}

TEST_F(Characters, WavingItEndsTheFrameAfterItsSequenceLoopsOrOnEntryAfterALoop) {
  withModels();
  TObjAiAM* crew = make(0, 1, 5);
  TObjArms* gun = arm(crew);
  step();
  EXPECT_EQ(crew->m_sceneObject.getCurrentSequence(), 1);
  EXPECT_FALSE(gun->m_bShot);
  EXPECT_EQ(gun->m_fShotInterval, 0.25f);
  EXPECT_EQ(gun->m_fSoundInterval, 0.1f);
  EXPECT_EQ(crew->m_iAutoCamKind, 0);
  int frame = 1;
  // The bound of 100 keeps a sequence that never loops from hanging the test; the frame check
  // after the loop then fails instead.
  while (crew->m_sceneObject.m_iLoopsInSequence == 0 && frame < 100) {
    EXPECT_FALSE(crew->m_bTerminate) << frame;
    step();
    ++frame;
  }
  EXPECT_EQ(frame, objtest::kCharacterFrames);
  EXPECT_FALSE(crew->m_bTerminate);
  // The mode looks at the loop count before the model advances it in the same frame, so the end
  // comes one frame after the loop.
  step();
  EXPECT_TRUE(crew->m_bTerminate);

  // Modes 10 and 11 as well, entered after mode 4's sequence has looped.
  for (int mode : {10, 11}) {
    TObjAiAM* mate = make(0, 2, 4);
    steps(objtest::kCharacterFrames + 1);
    ASSERT_GT(mate->m_sceneObject.m_iLoopsInSequence, 0);
    // The loop count still belongs to mode 4's sequence when the new mode is entered, so the
    // character ends on the entry frame itself.
    mate->m_eAIMode = mode;
    step();
    EXPECT_TRUE(mate->m_bTerminate) << mode;
  }
}

TEST_F(Characters, FallingOffItSpeaksThenDetachesFiresAndSpeaksAgainInOneFrameAtOneAndAHalfSeconds) {
  withModels();
  TObjAiAM* crew = make(0, 1, 6);
  TObjArms* gun = arm(crew);
  crew->m_iAutoCamKind = 3;
  step();
  EXPECT_EQ(said(crew), (std::set<std::string>{"subtitle 294", "CRWb_007.osq"}));
  EXPECT_EQ(lastSubtitleLife, 1.5f);
  EXPECT_EQ(crew->m_iAIStage, 0);
  EXPECT_EQ(crew->m_eAttachMode, TObjBase::ATTACHMODE_NONE);
  EXPECT_EQ(crew->m_sceneObject.getCurrentSequence(), 2);
  EXPECT_EQ(crew->m_iAutoCamKind, 0);
  EXPECT_FALSE(gun->m_bShot);
  // Frame 1 is the entry at time 0, so the frame that reaches 1.5 seconds is that many steps
  // later. The loop below covers the frames strictly between the two.
  const int detach = 1 + framesUntil(1.5f);
  for (int frame = 2; frame < detach; ++frame) {
    step();
    ASSERT_TRUE(attached(crew)) << frame;
    ASSERT_TRUE(said(crew).empty()) << frame;
  }
  step();
  EXPECT_FALSE(attached(crew));
  EXPECT_TRUE(gun->m_bShot);
  EXPECT_EQ(crew->m_iAIStage, 2);
  EXPECT_EQ(said(crew), (std::set<std::string>{"cue 2242566", "subtitle 295", "CRWb_008.osq"}));
  EXPECT_EQ(lastSubtitleLife, 1.0f);

  // From 2.5 s and a loop it freezes (the "offset" bone stays 2.9 ahead)
  // and ends once "j_chest" is off screen by 10 pixels: x above 124 here.
  steps(framesUntil(2.5f) - framesUntil(1.5f) + objtest::kCharacterFrames);
  EXPECT_EQ(crew->m_sceneObject.getFrameSpeed(), 0.0f);
  ASSERT_FALSE(crew->m_bTerminate);
  moveTo(crew, 120.0f);
  steps(2);
  ASSERT_FALSE(crew->m_bTerminate);
  moveTo(crew, 130.0f);
  steps(2);  // the chest follows the body in the next frame's model update
  EXPECT_TRUE(crew->m_bTerminate);
}

TEST_F(Characters, ThrownOffItWaitsForItsOwnerThenShoutsDetachesASecondLaterAndEndsOffScreen) {
  withModels();
  TObjAiAM* crew = make(0, 1, 7);
  step();
  EXPECT_EQ(crew->m_iAIStage, 0);
  EXPECT_EQ(crew->m_sceneObject.getCurrentSequence(), 3);
  EXPECT_EQ(crew->m_core.m_iCollisionType, 0x100);
  EXPECT_EQ(crew->m_core.m_fCollisionStartLength, 100.0f);
  ASSERT_NE(crew->m_pAutoCamMatrix, nullptr);
  EXPECT_EQ(crew->m_pAutoCamMatrix, crew->m_sceneObject.getNodeWorldMatrix("j_chest"));
  // Drains whatever was said on entry, so that the checks below see only what comes after.
  said(crew);
  steps(200);
  EXPECT_EQ(crew->m_iAIStage, 0);
  EXPECT_TRUE(attached(crew));
  EXPECT_TRUE(said(crew).empty());

  // The stage is a handshake: 0 waits, the owner writes 1, the character answers with 2 as it
  // shouts and sets 3 when it lets go.
  crew->m_iAIStage = 1;  // the owner's signal
  step();
  EXPECT_EQ(crew->m_iAIStage, 2);
  EXPECT_EQ(crew->m_sceneObject.getCurrentSequence(), 4);
  EXPECT_EQ(crew->m_sceneObject.getFrameSpeed(), 1.0f) << "the step's speed replaces the 4.0";
  EXPECT_EQ(crew->m_iAutoCamKind, 5);
  EXPECT_EQ(said(crew), (std::set<std::string>{"CRWb_010.osq"}));
  // Although 200 frames have passed in this mode, the full second is counted from the signal, so
  // the shout must restart the mode's clock.
  const int detach = framesUntil(1.0f);
  steps(detach - 1);
  EXPECT_TRUE(attached(crew));
  step();
  EXPECT_FALSE(attached(crew));
  EXPECT_EQ(crew->m_iAutoCamKind, 0);
  EXPECT_EQ(crew->m_iAIStage, 3);

  // 1.5 s later it ends once its body is 10 pixels off screen.
  moveTo(crew, 200.0f);
  steps(framesUntil(1.5f) - 1);
  EXPECT_FALSE(crew->m_bTerminate);
  step();
  EXPECT_TRUE(crew->m_bTerminate);
}

TEST_F(Characters, StandingItLeavesOnceItsHeadIsFiftyPixelsOffScreenAfterTwoAndAHalfSeconds) {
  withModels();
  place = objtest::at(1000.0f, 0, -kDepth);  // far off screen from the start
  TObjAiAM* leaving = make(0, 0, 9);
  // The second character gets a seat of its own, so that the two heads can be aimed at different
  // pixels.
  M near = objtest::at(0, 0, -kDepth);
  TObjAiAM* staying = make(0, 0, 9);
  staying->setAttach(&near, -1);
  step();
  EXPECT_EQ(leaving->m_sceneObject.getCurrentSequence(), 0);
  steps(framesUntil(2.5f) - 1);
  ASSERT_FALSE(leaving->m_bTerminate);
  // Heads at 990 pixels (off screen by 50, not by 10) and 960.
  aimHead(leaving, place, 990.0f);
  aimHead(staying, near, 960.0f);
  step();
  EXPECT_TRUE(leaving->m_bTerminate);
  steps(30);
  EXPECT_FALSE(staying->m_bTerminate);
}

TEST_F(Characters, OnTheGroundOrAgainstAWallTheFallAndTheDropStopDead) {
  withModels();
  flat();
  struct Row {
    const char* name;
    int type, mode;
    bool stops;
  };
  const Row rows[] = {
      {"type 01 falling", 0, 6, true},
      {"the spider's drop", 2, 4, true},
      {"a death", 0, 2, false},
  };
  // Ten units above the ground, to give the bodies a fall once they have let go; gravity is on for
  // these characters.
  place = objtest::at(0, 10, -kDepth);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TObjAiAM* c = make(row.type, 1, row.mode, true);
    c->m_eAttachMode = TObjBase::ATTACHMODE_NONE;  // a detached type 01 would end at once
    int frame = 0;
    while (!c->m_core.m_bLand && frame < 600) {
      step();
      ++frame;
    }
    ASSERT_TRUE(c->m_core.m_bLand);
    // A sideways push after landing tells the modes apart: the fall and the drop clear it within
    // one frame, while a death lets the body slide on.
    c->m_core.m_vVelocity = {30, 0, 0};
    step();
    EXPECT_EQ(c->m_core.m_vVelocity.x == 0.0f, row.stops) << c->m_core.m_vVelocity.x;
    c->setTerminate(true);
    step();
  }
}

TEST_F(Characters, TheSpiderDropsWithoutCrossFadeDetachesFreezesAndEndsOffScreenByItsRadius) {
  withModels();
  TObjAiAM* spider = make(2, 0, 4);
  spider->m_iAutoCamKind = 2;
  step();
  EXPECT_FALSE(spider->m_sceneObject.m_bCrossFadeEnabled);
  EXPECT_TRUE(spider->m_sceneObject.m_bAdvanceAtLoop);
  EXPECT_EQ(spider->m_eAttachMode, TObjBase::ATTACHMODE_NONE);
  EXPECT_EQ(spider->m_iAutoCamKind, 0);
  EXPECT_EQ(spider->m_iAIStage, 0);
  steps(framesUntil(1.5f) - 1);
  EXPECT_TRUE(attached(spider));
  step();
  EXPECT_FALSE(attached(spider));
  EXPECT_EQ(spider->m_iAIStage, 2);

  // Past 3 seconds and at least one whole loop, the two conditions for the freeze.
  steps(framesUntil(3.0f) - framesUntil(1.5f) + objtest::kCharacterFrames);
  EXPECT_EQ(spider->m_sceneObject.getFrameSpeed(), 0.0f);
  // Radius 12.9: a margin of 12 pixels, so x 124.875 (1011.5 pixels) stays.
  spider->m_core.m_fCollisionR = 12.9f;
  moveTo(spider, 124.875f);
  steps(2);
  ASSERT_FALSE(spider->m_bTerminate);
  moveTo(spider, 125.2f);
  // One step is enough here, unlike for the falling crew, because the body's own position is
  // tested and not a bone that follows a frame later.
  step();
  EXPECT_TRUE(spider->m_bTerminate);
}

TEST_F(Characters, PassengersTurnRoundInTheBackwardModesAndChainNineToTenOnTheLoopOfEleven) {
  withModels();
  TObjAiAM* p = make(1, 0, 4);
  step();
  EXPECT_EQ(p->m_core.m_matAttachOffset.m[0][0], 1.0f);
  p->m_eAIMode = 8;
  step();
  EXPECT_EQ(p->m_sceneObject.getCurrentSequence(), 4);
  // A half turn about y negates the x and z axes and leaves y as it was.
  EXPECT_EQ(p->m_core.m_matAttachOffset.m[0][0], -1.0f);
  EXPECT_EQ(p->m_core.m_matAttachOffset.m[2][2], -1.0f);
  EXPECT_EQ(p->m_core.m_matAttachOffset.m[1][1], 1.0f);

  p->m_eAIMode = 11;
  int frame = 0;
  while (p->m_eAIMode == 11 && frame < 100) {
    step();
    ++frame;
  }
  ASSERT_EQ(p->m_eAIMode, 9);
  step();
  EXPECT_EQ(p->m_eAIModeSeen, 9);
  EXPECT_EQ(p->m_eAIMode, 10) << "sequence 7's loop still counts on the entry frame";
  EXPECT_EQ(p->m_sceneObject.getCurrentSequence(), 5);
  step();
  EXPECT_EQ(p->m_sceneObject.getCurrentSequence(), 6);

  // Mode 10 waits for the directions to end.
  auto* direction = new TDirection;
  direction->m_clock.life = -1.0f;
  steps(2 * objtest::kCharacterFrames);
  EXPECT_GT(p->m_sceneObject.m_iLoopsInSequence, 0);
  EXPECT_EQ(p->m_eAIMode, 10);
  TDirection::AllClear();
  step();
  EXPECT_EQ(p->m_eAIMode, 11);
  step();
  EXPECT_EQ(p->m_eAIModeSeen, 11);
  EXPECT_EQ(p->m_eAIMode, 9) << "sequence 6's loop still counts on the entry frame";
}

TEST_F(Characters, DeathDetachesThrowsItUpAndNeverRepeatsTheLastVoice) {
  withModels();
  std::vector<std::string> voices;
  // The kinds take turns, which shows that the voice last used is shared between the types and not
  // kept by each.
  for (int i = 0; i < 9; ++i) {
    TObjAiAM* c = make(i % 3, 0, 4);
    // Mode 4 has to be entered first, so that the death below is a change of mode.
    step();
    c->m_core.m_vVelocity = {10, 2, -20};
    c->m_eAIMode = TObjAiAM::AIMODE_DEATH;
    // Called directly instead of through a step, so that no physics touches the velocity before it
    // is checked. The sideways parts shrink to 0.6, 10 to 6 and -20 to -12, while the upward 2 is
    // replaced by a value from 45 to 50.
    c->procAI();
    EXPECT_FALSE(attached(c));
    EXPECT_EQ(c->m_core.m_vVelocity.x, 10 * 0.6f);
    EXPECT_EQ(c->m_core.m_vVelocity.z, -20 * 0.6f);
    EXPECT_GE(c->m_core.m_vVelocity.y, 45.0f);
    EXPECT_LE(c->m_core.m_vVelocity.y, 50.0f);
    c->procAI();  // not on entry: nothing more
    const std::vector<vrbRequestLogEntry> played = log.of("test_request_osq");
    // The log grows through the whole test, so exactly one new entry per character also proves
    // that the earlier ones, still being stepped, do not cry out again.
    ASSERT_EQ(played.size(), static_cast<size_t>(i + 1));
    voices.push_back(played.back().file);
    // The static counts voices from 1, so 1 stands for the first name in this list.
    EXPECT_EQ(std::string(std::vector<const char*>{"M1_005.osq", "M2_000.osq", "M3_000.osq"}[TObjAiAM::s_iVoice - 1]),
              voices.back());
    if (i > 0) {
      EXPECT_NE(voices[i], voices[i - 1]) << i;
    }
  }
}

TEST_F(Characters, TheOffsetBoneMovesTheAttachOffsetInAttachedModesAndTheFreeBodyInSequenceTwo) {
  withModels();
  TObjAiAM* sitting = make(0, 1, 4);
  steps(5);
  const float offsetZ = sitting->m_core.m_matAttachOffset.m[2][3];
  const float rootZ = sitting->m_sceneObject.getNodeWorldMatrix("offset")->m[2][3];
  steps(10);
  // The bone advances by one step per frame and the attach offset takes back the same amount, so
  // ten frames give minus ten steps and the model's root does not move.
  EXPECT_NEAR(sitting->m_core.m_matAttachOffset.m[2][3] - offsetZ, -10 * objtest::kCharacterStep, 1e-3f);
  EXPECT_NEAR(sitting->m_sceneObject.getNodeWorldMatrix("offset")->m[2][3], rootZ, 1e-3f) << "the root stays put";

  TObjAiAM* falling = make(0, 1, 6);
  // Three frames past the detaching, so the body is free before its position is taken as the
  // start.
  steps(framesUntil(1.5f) + 3);
  ASSERT_FALSE(attached(falling));
  ASSERT_EQ(falling->m_sceneObject.getCurrentSequence(), 2);
  // Still (while attached it kept the seat's pull against the bone).
  falling->m_core.m_vVelocity = V::zero;
  const float bodyZ = falling->m_core.m_matWorld.m[2][3];
  steps(10);
  // With no seat to hold it, the body itself is carried along by the bone's motion, this time with
  // a positive sign.
  EXPECT_NEAR(falling->m_core.m_matWorld.m[2][3] - bodyZ, 10 * objtest::kCharacterStep, 1e-3f);
}

TEST_F(Characters, WithoutChestOrHeadTheModesUseTheBodyAndSaySo) {
  withModels("si_crew_02.efo");
  TObjAiAM* thrown = make(0, 1, 7);
  step();
  EXPECT_EQ(thrown->m_pAutoCamMatrix, nullptr);
  EXPECT_TRUE(console.contains("TObjHumanType01 1: the model has no node \"j_chest\"; the body's position stands in"));

  // The character made earlier shares this seat and moves with it, but its checks are already
  // done.
  place = objtest::at(1000.0f, 0, -kDepth);  // far off screen
  TObjAiAM* leaving = make(0, 2, 9);
  steps(framesUntil(2.5f) + 1);
  EXPECT_TRUE(console.contains("TObjHumanType01 2: the model has no node \"j_head\""));
  // With no head to measure, the body's own position decides, and at x = 1000 it is far past the
  // margin once the 2.5 seconds are over.
  EXPECT_TRUE(leaving->m_bTerminate);
}

}  // namespace

}  // namespace character_test
