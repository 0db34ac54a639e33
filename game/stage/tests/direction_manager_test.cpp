// The direction manager on a stage manager's receiver list: what each
// receiver's commands make, the stage hold a delayed direction event keeps
// and releases, the fast-forward of the chain and the work-direction query.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/vrb_sound_data.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "game/enemy/EnemyManager.h"
#include "game/stage/Direction.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "game/stage/tests/DirectionFixture.h"

namespace direction_manager_test {

namespace {

using directiontest::DirectionTasks;

// Receiver words are s32, so times and positions travel as the bit pattern of a float. A plain
// conversion would turn 0.5f into 0 and lose the value.
s32 bits(float f) { return std::bit_cast<s32>(f); }

// Fixture with a real stage manager, whose list the direction manager's receivers join. Tests post
// a command, let calc() turn it into a direction on the global chain, and step the chain with the
// tasks object. Directions outlive the calc() that made them, so tests that leave some behind end
// with AllClear.
class DirectionManager : public testing::Test {
 protected:
  // The stage manager is published before init(), which puts the receivers on its list.
  void SetUp() override {
    g_pStageManager = stage.get();
    manager = std::make_unique<VrbDirectionManager>();
    manager->init();
    g_pDirectionManager = manager.get();
  }
  // Takes things down in the reverse order: the direction manager goes while the stage manager and
  // its list still exist.
  void TearDown() override {
    tasks.reset();
    g_pDirectionManager = nullptr;
    manager.reset();
    g_pStageManager = nullptr;
    stage.reset();
  }
  // Walks the stage manager's list from its head, counting whatever is on it, not just the
  // direction receivers.
  int receivers() const {
    int n = 0;
    for (acpLinkList* l = stage->head; l != nullptr; l = l->next) ++n;
    return n;
  }
  // Posts a command with words on a receiver, as the stage manager does.
  static void post(VRBEventModule* r, int command, std::initializer_list<s32> words) {
    int i = 0;
    // Only the words given are written. The rest keep what an earlier post left there, so a test
    // must pass each word its command reads.
    for (s32 w : words) r->p[i++] = w;
    r->command = command;
  }

  vrtest::ConsoleCapture console;
  std::unique_ptr<VRBStageManager> stage = std::make_unique<VRBStageManager>();
  std::unique_ptr<VrbDirectionManager> manager;
  std::unique_ptr<DirectionTasks> tasks = std::make_unique<DirectionTasks>();
};

TEST_F(DirectionManager, TheReceiversJoinTheListAndLeaveItAtTheFinish) {
  // The list may hold other entries, so the test checks for a drop of three and not for a fixed
  // length.
  const int withManager = receivers();
  EXPECT_STREQ(manager->m_pEventStage->name, "vrbDirectionStage");
  EXPECT_STREQ(manager->m_pEventFenwirth->name, "vrbDirectionFenwirth");
  EXPECT_STREQ(manager->m_pEventSound->name, "vrbDirectionSound");
  for (VRBEventModule* r : {manager->m_pEventStage, manager->m_pEventFenwirth, manager->m_pEventSound}) {
    EXPECT_EQ(r->command, VRBEventModule::IDLE);
    EXPECT_EQ(r->reply, VRBEventModule::IDLE);
    EXPECT_EQ(r->ownerState, 0);
  }
  // A holding direction made now and ended after the finish posts nothing.
  post(manager->m_pEventStage, 1, {26, 1, 0, 0, bits(1.0f), bits(0.5f)});
  manager->calc();
  // After this the receivers are gone but the holding direction is still on the chain. Its end has
  // to cope with a null m_pEventStage.
  manager->finish();
  EXPECT_EQ(receivers(), withManager - 3);
  EXPECT_EQ(manager->m_pEventStage, nullptr);
  EXPECT_EQ(TDirection::s_iCount, 1) << "the directions live on";
  TDirection::AllClear();
}

TEST_F(DirectionManager, TheSoundReceiverMakesVoicesAndEnvironmentSounds) {
  VRBEventModule* r = manager->m_pEventSound;
  // Voice by command 0: waits for the enemies.
  post(r, 0, {17, 0, 0, 0, bits(2.0f), bits(0.5f), 0, 0});
  manager->calc();
  EXPECT_EQ(r->command, VRBEventModule::IDLE);
  // s_pLast is the newest direction, here the one calc() has just made; the cast checks which kind
  // it is.
  auto* voice = dynamic_cast<TDirectionSound*>(TDirection::s_pLast);
  ASSERT_NE(voice, nullptr);
  EXPECT_STREQ(voice->m_szName, vrbSoundGetOSQFileName(17));
  EXPECT_EQ(voice->m_clock.life, 2.5f);
  EXPECT_EQ(voice->m_clock.delay, 0.5f);
  EXPECT_EQ(voice->m_iWaitMode, TDirection::WAIT_ENEMIES);
  EXPECT_FALSE(voice->m_bForce);

  // Command 1 by word 7: 0 the same voice without waiting.
  post(r, 1, {18, 0, 0, 0, bits(2.0f), bits(0.5f), 0, bits(0.0f)});
  manager->calc();
  voice = dynamic_cast<TDirectionSound*>(TDirection::s_pLast);
  ASSERT_NE(voice, nullptr);
  EXPECT_STREQ(voice->m_szName, vrbSoundGetOSQFileName(18));
  EXPECT_EQ(voice->m_iWaitMode, TDirection::WAIT_NONE);

  // Above 0: the single-sound environment, started at once (here without a
  // sound object: no channel).
  post(r, 1, {5, 1, 30, -100, 0, 0, 0, bits(0.5f)});
  manager->calc();
  auto* env = dynamic_cast<TDirectionSoundEnv*>(TDirection::s_pLast);
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->m_iSound, 5);
  EXPECT_EQ(env->m_iSpeaker, 1);
  EXPECT_EQ(env->m_iFadeFrames, 30);
  EXPECT_EQ(env->m_fVolume, -100.0f);

  // Below 0: an environment cue.
  post(r, 1, {0x0A40, 3, 20, 0, bits(4.0f), bits(-6.0f), 0, bits(-1.0f)});
  manager->calc();
  auto* cue = dynamic_cast<TDirectionAudioEnv*>(TDirection::s_pLast);
  ASSERT_NE(cue, nullptr);
  EXPECT_EQ(cue->m_ulCue, 0x0A40u);
  EXPECT_EQ(cue->m_iType, 3);
  EXPECT_EQ(cue->m_iStartDelay, 20);
  EXPECT_EQ(cue->m_vPos.x, 4.0f);
  EXPECT_EQ(cue->m_vPos.z, -6.0f);

  // Anything else is consumed.
  const int count = TDirection::s_iCount;
  // An unknown command must still be set back to IDLE without making a direction, or it would stay
  // on the receiver.
  for (int command : {2, 3, 7, -1}) {
    post(r, command, {1});
    manager->calc();
    EXPECT_EQ(r->command, VRBEventModule::IDLE);
  }
  EXPECT_EQ(TDirection::s_iCount, count);
  TDirection::AllClear();
}

// The command chooses the wait mode: 0 waits for the enemies, 1 does not. Word 0 must be 0 for
// either, so 3 and -1 make nothing, and neither does command 4.
TEST_F(DirectionManager, TheLayoutReceiverShowsSubtitleLines) {
  VRBEventModule* r = manager->m_pEventFenwirth;
  struct Row {
    int command, word0;
    bool made;
    s32 waitMode;
  };
  const Row rows[] = {
      {0, 0, true, TDirection::WAIT_ENEMIES},
      {1, 0, true, TDirection::WAIT_NONE},
      {1, 3, false, 0},
      {0, -1, false, 0},
      {4, 0, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.command << " " << row.word0);
    post(r, row.command, {row.word0, 12, 7, 9, bits(1.5f), bits(0.25f)});
    // Directions from earlier rows stay on the chain, so each row checks the growth and not the
    // total.
    const int count = TDirection::s_iCount;
    manager->calc();
    EXPECT_EQ(r->command, VRBEventModule::IDLE);
    EXPECT_EQ(TDirection::s_iCount, count + (row.made ? 1 : 0));
    if (!row.made) continue;
    auto* line = dynamic_cast<TDirectionFenwirth*>(TDirection::s_pLast);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->m_szName, "serihu.fnr");
    EXPECT_EQ(line->m_iLine, 12);
    EXPECT_EQ(line->m_iSpare[0], 7);
    EXPECT_EQ(line->m_iSpare[1], 9);
    // calc() only makes the direction; its layout gets a slot later, when the direction's own
    // frames run.
    EXPECT_EQ(line->m_iSlot, -1);
    // 1.5 s to show + 0.25 s of delay = 1.75 s.
    EXPECT_EQ(line->m_clock.life, 1.75f);
    EXPECT_EQ(line->m_clock.delay, 0.25f);
    EXPECT_EQ(line->m_iWaitMode, row.waitMode);
  }
  TDirection::AllClear();
}

TEST_F(DirectionManager, AStageCommandRunsItsEventAfterTheEnemiesAndReleasesTheHoldASecondLater) {
  tasks->setEnemiesAlive(1);
  stage->m_iWaitCount = 1;  // the hold the stage's table took before the command
  // For command 0, word 4 is the delay. Word 1 = 1 sets the hold and adds a second of life after
  // the delay: 2.0 + 1.0 = 3.0 s.
  post(manager->m_pEventStage, 0, {26, 1, 0, 0, bits(2.0f)});
  manager->calc();
  auto* d = dynamic_cast<TDirectionStage*>(TDirection::s_pLast);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->m_iEvent, 26);
  EXPECT_EQ(d->m_iHold, 1);
  EXPECT_EQ(d->m_clock.life, 3.0f);
  EXPECT_EQ(d->m_iWaitMode, TDirection::WAIT_ENEMIES);
  // A game frame: the direction manager, the directions, the stage's events.
  auto frame = [&] {
    // The order matters for the count below: a release posted while the directions run is picked
    // up by event_manager() in the same frame, not in the next one.
    manager->calc();
    tasks->frame();
    stage->event_manager();
  };
  // These 50 frames are shorter than the 2 s delay, so the pending flag alone doesn't prove that
  // the clock stood still. The frame count checked after the loop does, since it would come out
  // lower had the delay been running.
  for (int i = 0; i < 50; ++i) frame();
  EXPECT_EQ(d->m_bPending, 1);
  tasks->setEnemiesAlive(0);
  int ran = 0, released = 0;
  for (int f = 1; f <= 400 && released == 0; ++f) {
    frame();
    // d may only be read while the chain still holds it, hence the check of the count first.
    if (ran == 0 && TDirection::s_iCount > 0 && d->m_bPending == 0) ran = f;
    if (stage->m_iWaitCount == 0) released = f;
  }
  EXPECT_EQ(ran, 1 + 122) << "a frame to see no enemy, then 2 s";
  // Its life ends a second after its delay, 59 frames after the frame it
  // ran; the stage's events count the release in that same frame.
  EXPECT_EQ(released - ran, 59);
}

// Acting needs some life left once the delay is over. With word 1 = 0 both are 0.5 s, so the
// direction ends without running its event.
TEST_F(DirectionManager, StageCommandsWithoutLifeAfterTheDelayNeverRun) {
  // Word 1 = 0: no hold and no life after the delay.
  post(manager->m_pEventStage, 0, {-1, 0, 0, 0, bits(0.5f)});
  manager->calc();
  auto* d = dynamic_cast<TDirectionStage*>(TDirection::s_pLast);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->m_clock.life, d->m_clock.delay);
  std::vector<int> pending;
  // The flag is noted before each frame because d is gone after the last one. The limit of 100
  // only stops a direction that never ends; 0.5 s is about 30 frames.
  while (TDirection::s_iCount > 0 && pending.size() < 100) {
    pending.push_back(d->m_bPending);
    tasks->frame();
  }
  EXPECT_EQ(std::count(pending.begin(), pending.end(), 0), 0);
  // Command 1 takes its times from words 4 and 5.
  post(manager->m_pEventStage, 1, {40, 0, 0, 0, bits(2.0f), bits(1.0f)});
  manager->calc();
  d = dynamic_cast<TDirectionStage*>(TDirection::s_pLast);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->m_iEvent, 40);
  EXPECT_EQ(d->m_clock.life, 3.0f);
  EXPECT_EQ(d->m_clock.delay, 1.0f);
  EXPECT_EQ(d->m_iWaitMode, TDirection::WAIT_NONE);
  TDirection::AllClear();
}

// The receivers are independent: one calc() serves all three. The second finds them idle again and
// makes nothing, so a command is used once.
TEST_F(DirectionManager, OneDirectionPerReceiverAFrame) {
  post(manager->m_pEventStage, 1, {26, 0, 0, 0, bits(1.0f), 0});
  post(manager->m_pEventFenwirth, 1, {0, 3, 0, 0, bits(1.0f), 0});
  post(manager->m_pEventSound, 1, {3, 0, 0, 0, bits(1.0f), 0, 0, 0});
  manager->calc();
  EXPECT_EQ(TDirection::s_iCount, 3);
  manager->calc();
  EXPECT_EQ(TDirection::s_iCount, 3);
  TDirection::AllClear();
}

TEST_F(DirectionManager, CountupFastForwardsTheChain) {
  auto* timed = new TDirectionSound;
  timed->initSubtitle("voice.osq", 2.0f, 1.0f);
  auto* endless = new TDirection;
  endless->m_clock.life = SDirectionClock::kEndless;
  // Takes 0.5 s off every clock in the chain. The timed one goes from a delay of 1.0 to 0.5 and a
  // life of 3.0 to 2.5. The endless mark, -1, becomes -1.5 and no longer counts as endless.
  VrbDirectionManager::countupDirectionAll(0.5f);
  EXPECT_EQ(timed->m_clock.delay, 0.5f);
  EXPECT_EQ(timed->m_clock.life, 2.5f);
  EXPECT_EQ(endless->m_clock.life, -1.5f);
  tasks->frame();
  EXPECT_EQ(TDirection::s_iCount, 1) << "the endless one ends on its next countdown";
  EXPECT_EQ(TDirection::s_pLast, timed);
  TDirection::AllClear();
}

TEST_F(DirectionManager, TheWorkDirectionIsAliveUntilDestroyed) {
  EXPECT_EQ(manager->getWorkDirection(), 0) << "empty chain";
  auto* d = new TDirectionStage;
  d->initSubtitle(26, 0.5f, 0.0f);
  // A newer direction on top of the chain, so the query has to look past s_pLast to find d. It
  // also outlives d, so the final 0 comes from d being gone and not from an empty chain.
  new TDirection;
  // The work direction is remembered by its id, not by pointer, so asking after it has been
  // destroyed is harmless.
  manager->setWorkDirection(static_cast<int>(d->m_ulId));
  tasks->frame();
  EXPECT_EQ(d->m_bPending, 0) << "acted";
  EXPECT_EQ(manager->getWorkDirection(), 1);
  // d lives 0.5 s, about 30 frames, so 40 more are enough to end it.
  for (int i = 0; i < 40; ++i) tasks->frame();
  EXPECT_EQ(TDirection::s_iCount, 1);
  EXPECT_EQ(manager->getWorkDirection(), 0);
  TDirection::AllClear();
}

}  // namespace

}  // namespace direction_manager_test
