// The story-scene player as the course's directions see it: a scene whose
// layout is in the bank starts in a slot and fires its direction event, a
// scene without one is dropped, ending a scene (del or a lost slot) clears
// the scripted directions, a stream running ahead fast-forwards them, and a
// scene ends at its trunk's end time, hiding the game's effects meanwhile.
#include "game/layout/tests/ScenePlayerFixture.h"

#include "game/screens/AdvLoop.h"

namespace scene_player_test {

namespace {

using scenetest::ScenePlayer;

// The good ending's scene fires its event: 13 chained directions.
constexpr int kEndingScene = 85;
constexpr int kEndingDirections = 13;

TEST_F(ScenePlayer, AStartingSceneFiresItsDirectionEventUnlessPausedOrFake) {
  struct Row {
    const char* name;
    int scene;
    bool scorePause;
    bool fake;
    int directions;  // chained after the start
  };
  const Row rows[] = {
      {"the good ending", kEndingScene, false, false, kEndingDirections},
      {"a scene of the same layout without an event", 87, false, false, 0},
      {"the stage-score pause", kEndingScene, true, false, 0},
      {"the fake mode", kEndingScene, false, true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g_bStageScorePause = r.scorePause;
    g_fnscene_fake = r.fake;
    scene().start(r.scene, 1);
    EXPECT_FALSE(scene().m_bIdle);
    EXPECT_EQ(scene().m_iState, vrbFNScene::kStateRequested);
    EXPECT_EQ(TDirection::s_iCount, 0) << "nothing before the scene starts";
    scene().preexec();
    ASSERT_EQ(scene().m_iState, vrbFNScene::kStatePlaying);
    ASSERT_GE(scene().m_iSlot, 0);
    const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[scene().m_iSlot];
    EXPECT_EQ(s.iState, vrbFenwirth::STATE_RUNNING);
    EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_SCENE);
    EXPECT_EQ(s.iTrunkNo, r.scene - 73);
    EXPECT_EQ(TDirection::s_iCount, r.directions);
    // A second request while it plays is refused.
    scene().start(kEndingScene, 1);
    scene().preexec();
    EXPECT_EQ(TDirection::s_iCount, r.directions);

    const int slot = scene().m_iSlot;
    scene().del();
    EXPECT_EQ(TDirection::s_iCount, 0) << "del clears the scripted directions";
    EXPECT_TRUE(scene().m_bIdle);
    EXPECT_EQ(scene().m_iSlot, -1);
    EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_FREE);
    g_pFenwirth->exec();
  }
}

TEST_F(ScenePlayer, ASceneWithoutItsLayoutOrOutsideTheTablesIsDropped) {
  for (const int number : {0, 100}) {
    SCOPED_TRACE(number);
    scene().start(number, 1);  // no layout of stage 1 or of the affinity scenes in the bank
    scene().preexec();
    EXPECT_TRUE(scene().m_bIdle);
    EXPECT_EQ(scene().m_iSlot, -1);
    EXPECT_EQ(TDirection::s_iCount, 0);
  }
  for (const int number : {-1, 101}) {
    SCOPED_TRACE(number);
    scene().start(number, 1);
    scene().add(number);
    EXPECT_EQ(scene().m_iState, vrbFNScene::kStateIdle);
  }
  scene().add(kEndingScene);  // idle: add starts it
  scene().preexec();
  EXPECT_EQ(scene().m_iState, vrbFNScene::kStatePlaying);
  scene().del();
  // del on an idle player is harmless.
  scene().del();
  EXPECT_TRUE(scene().m_bIdle);
}

TEST_F(ScenePlayer, ALostSlotEndsTheSceneAndItsDirections) {
  scene().start(kEndingScene, 1);
  scene().preexec();
  ASSERT_EQ(TDirection::s_iCount, kEndingDirections);
  g_pFenwirth->exec();
  scene().preexec();
  EXPECT_EQ(scene().m_iState, vrbFNScene::kStatePlaying) << "a running slot is kept";
  g_pFenwirth->del(scene().m_iSlot);
  scene().preexec();
  EXPECT_EQ(count("SCENE DELETE"), 1);
  EXPECT_TRUE(scene().m_bIdle);
  EXPECT_EQ(TDirection::s_iCount, 0);
}

TEST_F(ScenePlayer, WithoutAStreamTheDirectionsKeepTheirTime) {
  scene().start(kEndingScene, 1);
  scene().preexec();
  TDirection* newest = TDirection::s_pLast;
  ASSERT_NE(newest, nullptr);
  const f32 delay = newest->m_clock.delay;
  // A named stream that is not playing reads -1 frames: nothing to catch up.
  std::strcpy(scene().m_szStreamName, "sp_st7_ending.omq");
  for (int i = 0; i < 3; ++i) scene().preexec();
  EXPECT_EQ(scene().m_iCatchUp, 0);
  EXPECT_EQ(newest->m_clock.delay, delay);
  scene().del();
}

// Scenes 73 to 78 share one layout in the bank; 74 to 78 continue 73's
// stream.
TEST_F(ScenePlayer, QueuedScenesFollowEachOtherAndTheLastEndsNaturally) {
  audiotest::RequestLogScope log;
  scene().start(73, 1);
  scene().add(74);
  scene().add(75);
  EXPECT_EQ(scene().m_iQueueLength, 3);
  scene().preexec();
  ASSERT_EQ(scene().m_iState, vrbFNScene::kStatePlaying);
  ASSERT_EQ(log.of("test_request_omq").size(), 1u) << "scene 73 starts its stream";
  EXPECT_EQ(log.of("test_request_omq")[0].file, vrbSoundGetOMQFileName(117));
  const int directions = TDirection::s_iCount;

  struct Row {
    int scene;  // playing after the end of the one before
    int queueLength;
  };
  int ended = 0;
  for (const Row& r : {Row{74, 2}, Row{75, 1}}) {
    SCOPED_TRACE(r.scene);
    scene().m_iEndFrame = 2;
    FnkTrunk* trunk = g_pFenwirth->m_slot[scene().m_iSlot].pTrunk;
    trunk->ServerExec(1.0f);
    trunk->ServerPostExec();
    scene().preexec();
    EXPECT_EQ(scene().m_iSceneNo, r.scene - 1) << "one frame short of the end";
    trunk->ServerExec(1.0f);
    trunk->ServerPostExec();
    scene().preexec();
    ended += 2;
    EXPECT_EQ(scene().m_iSceneNo, r.scene);
    EXPECT_EQ(scene().m_iState, vrbFNScene::kStatePlaying) << "started in the frame the last one ended";
    EXPECT_EQ(scene().m_iQueueLength, r.queueLength);
    EXPECT_EQ(scene().m_iQueue[0], r.scene);
    ASSERT_GE(scene().m_iSlot, 0);
    EXPECT_EQ(g_pFenwirth->m_slot[scene().m_iSlot].pTrunk->getTrunkIndex(), static_cast<u32>(r.scene - 73));
    EXPECT_EQ(scene().m_iStreamOffset, ended) << "the stream goes on where the last scene left it";
    EXPECT_EQ(log.of("test_request_omq").size(), 1u);
  }
  const int slot = scene().m_iSlot;
  scene().m_iEndFrame = 1;
  g_pFenwirth->m_slot[slot].pTrunk->ServerExec(1.0f);
  g_pFenwirth->m_slot[slot].pTrunk->ServerPostExec();
  scene().preexec();
  EXPECT_EQ(scene().m_iState, vrbFNScene::kStateIdle);
  EXPECT_TRUE(scene().m_bIdle);
  EXPECT_EQ(scene().m_iQueueLength, 0);
  EXPECT_EQ(scene().m_iQueue[0], -1);
  EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(TDirection::s_iCount, directions) << "a natural end leaves the directions to run";
  EXPECT_TRUE(log.of("test_request_bgm").empty());
  TDirection::AllClear();
}

TEST_F(ScenePlayer, DelStopsTheMusicAndTheStreamAndEmptiesTheQueue) {
  audiotest::RequestLogScope log;
  scene().start(kEndingScene, 1);
  for (int i = 0; i < vrbFNScene::kQueueSize + 2; ++i) scene().add(87);
  EXPECT_EQ(scene().m_iQueueLength, vrbFNScene::kQueueSize);
  EXPECT_EQ(count("queue is full"), 3);
  scene().preexec();
  ASSERT_EQ(log.of("test_request_omq").size(), 1u);
  EXPECT_EQ(log.of("test_request_omq")[0].file, vrbSoundGetOMQFileName(112));
  EXPECT_STREQ(scene().m_szStreamName, vrbSoundGetOMQFileName(112));
  scene().del();
  ASSERT_EQ(log.of("test_request_bgm").size(), 1u);
  EXPECT_EQ(log.of("test_request_bgm")[0].file, "");
  ASSERT_EQ(log.of("test_request_omq").size(), 2u);
  EXPECT_EQ(log.of("test_request_omq")[1].file, "") << "the stream stopped";
  EXPECT_EQ(scene().m_iQueueLength, 0);
  for (int q : scene().m_iQueue) EXPECT_EQ(q, -1);
  EXPECT_EQ(TDirection::s_iCount, 0);
}

TEST_F(ScenePlayer, ChangeReplacesThePlayingSceneAndKeepsItsDirections) {
  scene().start(kEndingScene, 1);
  scene().preexec();
  const int slot = scene().m_iSlot;
  scene().change(-1, 1);
  EXPECT_EQ(scene().m_iSceneNo, kEndingScene) << "refused";
  scene().change(87, 1);
  EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(scene().m_iSlot, -1);
  EXPECT_EQ(scene().m_iState, vrbFNScene::kStateRequested);
  scene().preexec();
  EXPECT_EQ(scene().m_iSceneNo, 87);
  EXPECT_EQ(scene().m_iState, vrbFNScene::kStatePlaying);
  EXPECT_EQ(TDirection::s_iCount, kEndingDirections);
  scene().del();
}

// Scene 74 is trunk 1 of the stage-7 layout; its data ends at frame 4.25.
TEST_F(ScenePlayer, ASceneEndsAtItsTrunksEndTimeAndTheEffectsComeBack) {
  const int data = g_pFenwirth->getDataNo("scene/stage5/stage7.fnr", 0);
  FnkDataInst* instance = g_pBankManager->getLayoutResourceSlot(data).pInstance;
  ASSERT_NE(instance, nullptr);
  ASSERT_NE(instance->SetCurrentTrunkData(1), 0);
  instance->getCurrentTrunk()->endTime = 4.25f;
  const int effect = g_pFenwirth->set(g_pFenwirth->getDataNo("hud/menu.fnr", 0));
  const int hud = g_pFenwirth->set(g_pFenwirth->getDataNo("hud/menu.fnr", 0));
  g_pFenwirth->m_slot[effect].iDrawGroup = 0;

  // Scene 85's trunk (12) is not in the layout: it plays until ended.
  scene().start(85, 1);
  scene().preexec();
  EXPECT_EQ(scene().m_iEndFrame, -1);
  scene().del();
  EXPECT_EQ(g_pFenwirth->m_slot[effect].iState, vrbFenwirth::STATE_FREE) << "del takes the effects with it";
  ASSERT_EQ(g_pFenwirth->set(g_pFenwirth->getDataNo("hud/menu.fnr", 0)), effect);
  g_pFenwirth->m_slot[effect].iDrawGroup = 0;
  // An effect its owner keeps hidden until its moment (a screen's
  // teamwork effect).
  const int waiting = g_pFenwirth->set(g_pFenwirth->getDataNo("hud/menu.fnr", 0));
  g_pFenwirth->m_slot[waiting].iDrawGroup = 0;
  g_pFenwirth->m_slot[waiting].bVisible = false;

  scene().start(74, 1);
  scene().preexec();
  ASSERT_EQ(scene().m_iState, vrbFNScene::kStatePlaying);
  EXPECT_EQ(scene().m_iEndFrame, 4);
  EXPECT_FALSE(g_pFenwirth->m_slot[effect].bVisible) << "the game's effects are hidden";
  EXPECT_TRUE(g_pFenwirth->m_slot[hud].bVisible);
  const int slot = scene().m_iSlot;
  int frames = 0;
  while (!scene().m_bIdle && frames < 20) {
    g_pFenwirth->exec();
    g_pFenwirth->draw();
    scene().preexec();
    ++frames;
  }
  EXPECT_EQ(frames, 4) << "idle in the frame the trunk reached its end frame";
  EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_FREE);
  EXPECT_TRUE(g_pFenwirth->m_slot[effect].bVisible) << "and shown again at the natural end";
  EXPECT_FALSE(g_pFenwirth->m_slot[waiting].bVisible) << "the scene did not hide it: its owner shows it";
  TDirection::AllClear();
}

// With the opening's and the affinity results' layouts in the bank.
class ScenePlayerBranches : public ScenePlayer {
 protected:
  void addFiles(std::map<std::string, banktest::Bytes>& files) override {
    banktest::addLayout(files, "system/other/fenwirth/scene/affinity/affinity", "menu", 2);
    // The opening's layout: trunks 1 and 2 with the four decorations
    // (branches 10 to 13), none started by itself.
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    std::string error;
    std::string text;
    // Trunk 0, the attract opening, has its region's branches 1 and 2.
    text += "trunk\n  branch id=1 flags=0\n  branch id=2 flags=0\n";
    for (int t = 1; t < 3; ++t) {
      text += "trunk\n";
      for (int b = 10; b <= 13; ++b) text += "  branch id=" + std::to_string(b) + " flags=0\n";
    }
    ASSERT_TRUE(fnkwriter::parseDescription(text, &fnd, &fnr, &error)) << error;
    banktest::addTextTables(fnr, {"menu"});
    files["system/other/fenwirth/scene/stage1/stage1.fnd"] = fnkwriter::writeFnd(fnd, &error);
    files["system/other/fenwirth/scene/stage1/stage1.fnr"] = fnkwriter::writeFnr(fnr, &error);
  }
};

TEST_F(ScenePlayerBranches, TheAffinityResultsSleepBranch2AndTheOpeningShowsOneDecoration) {
  scene().start(90, 1);
  scene().preexec();
  ASSERT_GE(scene().m_iSlot, 0);
  const FnkTrunk& affinity = *g_pFenwirth->m_slot[scene().m_iSlot].pTrunk;
  EXPECT_EQ(affinity.getTrunkIndex(), 1u);
  ASSERT_NE(affinity.getBranch(1), nullptr);
  EXPECT_NE(affinity.getBranch(1)->flags & _fnkBase::FLAG_ASLEEP, 0u) << "branch 2 sleeps";
  EXPECT_EQ(affinity.getBranch(0)->flags & _fnkBase::FLAG_ASLEEP, 0u);
  scene().del();

  // Without the settings the decoration is 0: branch 10 runs, 11 to 13 do
  // not.
  for (int opening : {1, 2}) {
    SCOPED_TRACE(opening);
    scene().start(opening, 1);
    scene().preexec();
    ASSERT_GE(scene().m_iSlot, 0);
    const FnkTrunk& trunk = *g_pFenwirth->m_slot[scene().m_iSlot].pTrunk;
    ASSERT_EQ(trunk.getBranchCount(), 4u);
    ASSERT_NE(trunk.getBranch(0), nullptr);
    EXPECT_EQ(trunk.getBranch(0)->flags & _fnkBase::FLAG_ASLEEP, 0u);
    for (u32 b = 1; b < 4; ++b) {
      const _fnkBranch* other = trunk.getBranch(b);
      EXPECT_TRUE(other == nullptr || (other->flags & _fnkBase::FLAG_ASLEEP) != 0) << b;
    }
    scene().del();
  }
}

TEST_F(ScenePlayer, DelFreesTheGamesRunningEffectsEvenWhileIdle) {
  const int data = g_pFenwirth->getDataNo("hud/menu.fnr", 0);
  const int effect = g_pFenwirth->set(data);
  const int hud = g_pFenwirth->set(data);
  g_pFenwirth->m_slot[effect].iDrawGroup = 0;
  ASSERT_TRUE(scene().m_bIdle);
  scene().del();
  EXPECT_EQ(g_pFenwirth->m_slot[effect].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(g_pFenwirth->m_slot[hud].iState, vrbFenwirth::STATE_RUNNING);
}

// With the main object's camera manager, as the frame runs it: setCamMode,
// then preexec.
class ScenePlayerCamera : public ScenePlayer {
 protected:
  void SetUp() override {
    ScenePlayer::SetUp();
    cameras.init();
    main.m_pCameraManager = &cameras;
    main.m_pLightManager = &lights;
    g_pAcpMain = &main;
  }
  void TearDown() override {
    g_pAcpMain = nullptr;
    ScenePlayer::TearDown();
  }
  void frame() {
    scene().setCamMode();
    scene().preexec();
  }
  // Steps the scene's trunk to its end frame (set to 2 here).
  void reachEnd() {
    scene().m_iEndFrame = 2;
    FnkTrunk* trunk = g_pFenwirth->m_slot[scene().m_iSlot].pTrunk;
    for (int i = 0; i < 2; ++i) {
      trunk->ServerExec(1.0f);
      trunk->ServerPostExec();
    }
  }
  s32 active(int camera) const { return cameras.getCamera(camera)->m_iActive; }

  acpMain main;
  acpCameraManager cameras;
  acpLightManager lights;
};

TEST_F(ScenePlayerCamera, QueuedScenesKeepTheSceneCameraUntilTheLastEnds) {
  cameras.select(acpCameraManager::CAMERA_GAME, true, false);
  scene().start(73, 1);
  scene().add(74);
  frame();
  EXPECT_EQ(cameras.m_iRequestIndex, acpCameraManager::CAMERA_SCENE);
  EXPECT_EQ(cameras.m_iPrevIndex, acpCameraManager::CAMERA_GAME);
  EXPECT_EQ(active(acpCameraManager::CAMERA_SCENE), 1);
  reachEnd();
  frame();
  ASSERT_EQ(scene().m_iSceneNo, 74);
  EXPECT_EQ(cameras.m_iRequestIndex, acpCameraManager::CAMERA_SCENE) << "not released between the two";
  EXPECT_EQ(cameras.m_iPrevIndex, acpCameraManager::CAMERA_GAME);
  reachEnd();
  scene().setCamMode();
  EXPECT_EQ(cameras.m_iRequestIndex, acpCameraManager::CAMERA_GAME) << "the last scene's end frame";
  EXPECT_EQ(cameras.m_iPrevIndex, acpCameraManager::CAMERA_SCENE);
  EXPECT_EQ(active(acpCameraManager::CAMERA_SCENE), 0);
  scene().preexec();
  EXPECT_TRUE(scene().m_bIdle);
  TDirection::AllClear();
}

TEST_F(ScenePlayerCamera, AMissingLayoutKeepsTheSceneCameraAndDelHandsItBack) {
  scene().start(0, 1);  // no stage-1 layout in the bank
  frame();
  EXPECT_TRUE(scene().m_bIdle);
  EXPECT_EQ(cameras.m_iRequestIndex, acpCameraManager::CAMERA_SCENE);
  EXPECT_EQ(cameras.m_iPrevIndex, acpCameraManager::CAMERA_NORM);
  // del, also on an idle player, asks for the game camera and puts the
  // scene camera to rest.
  scene().del();
  EXPECT_EQ(cameras.m_iRequestIndex, acpCameraManager::CAMERA_GAME);
  EXPECT_EQ(cameras.m_iPrevIndex, acpCameraManager::CAMERA_SCENE);
  EXPECT_EQ(active(acpCameraManager::CAMERA_SCENE), 0);
  // From another camera del leaves that camera's active flag alone.
  cameras.select(acpCameraManager::CAMERA_SPLINE, false, false);
  scene().del();
  EXPECT_EQ(cameras.m_iRequestIndex, acpCameraManager::CAMERA_GAME);
  EXPECT_EQ(cameras.m_iPrevIndex, acpCameraManager::CAMERA_SPLINE);
  EXPECT_EQ(active(acpCameraManager::CAMERA_SPLINE), 1);
}

// A stage that starts under its opening scene leaves the game camera with
// identity matrices; whether the scene ends by itself or is cut short, the
// game camera comes back with its own perspective.
TEST_F(ScenePlayerCamera, TheGameCameraComesBackWithItsOwnProjection) {
  cameras.init();
  acpCamera* game = cameras.getCamera(acpCameraManager::CAMERA_GAME);
  ov::_sCamera expected;
  expected.setPerspective(game->m_fFovY, game->m_fAspect, game->m_fNear, game->m_fFar);
  for (const bool natural : {true, false}) {
    SCOPED_TRACE(natural ? "natural end" : "cut short");
    scene().start(73, 1);
    frame();
    ASSERT_EQ(scene().m_iState, vrbFNScene::kStatePlaying);
    game->mtxProj = ov::_sSerial::_sMatrix44::unit;
    if (natural) {
      reachEnd();
      frame();
    } else {
      scene().del();
    }
    EXPECT_TRUE(scene().m_bIdle);
    EXPECT_EQ(cameras.m_iRequestIndex, acpCameraManager::CAMERA_GAME);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(game->mtxProj.m[r][c], expected.mtxProj.m[r][c]) << r << c;
    }
  }
  TDirection::AllClear();
}

// The course reaches the player through its two receivers; the commands are
// written into them as the stage manager delivers them.
TEST_F(ScenePlayerCamera, TheSceneReceiverPlaysItsScenesBackToBackAndTheWatchReleasesAfterThem) {
  scene().game_on();
  ASSERT_NE(scene().m_pEvent, nullptr);
  ASSERT_NE(scene().m_pEventWatch, nullptr);
  EXPECT_STREQ(scene().m_pEvent->name, "vrbFNScene");
  EXPECT_STREQ(scene().m_pEventWatch->name, "vrbFNSceneWatch");
  VRBEventModule* event = scene().m_pEvent;
  VRBEventModule* watch = scene().m_pEventWatch;
  scene().game_on();
  EXPECT_EQ(scene().m_pEvent, event) << "made once";
  vrbLoadRequest preload((dir.path() + "/no-preload.txt").c_str());
  g_pLoadRequest = &preload;

  auto deliver = [](VRBEventModule* to, int command, int first, int count) {
    to->command = command;
    to->p[0] = first;
    to->p[1] = count;
  };
  deliver(event, VRBEventModule::COMMAND_FIRE, 73, 2);
  deliver(watch, VRBEventModule::COMMAND_FIRE, 0, 0);
  scene().exec();
  EXPECT_EQ(event->command, VRBEventModule::IDLE);
  EXPECT_EQ(scene().m_iQueueLength, 2);
  EXPECT_EQ(scene().m_iQueue[1], 74);
  EXPECT_TRUE(scene().m_bWatchArmed);
  EXPECT_EQ(watch->reply, VRBEventModule::IDLE) << "held while the scenes are requested";
  frame();
  ASSERT_EQ(scene().m_iSceneNo, 73);
  // A command while a scene plays appends all but its first scene.
  deliver(event, VRBEventModule::REPLY_RELEASE, 75, 3);
  scene().exec();
  EXPECT_EQ(scene().m_iQueueLength, 4);
  EXPECT_EQ(scene().m_iQueue[2], 76);
  EXPECT_EQ(scene().m_iQueue[3], 77);
  EXPECT_TRUE(scene().m_bStartWait) << "command 7 waits for the start";

  for (int ended = 1; ended <= 3; ++ended) {
    reachEnd();
    frame();
    scene().exec();
    EXPECT_EQ(cameras.m_iRequestIndex, acpCameraManager::CAMERA_SCENE);
    EXPECT_EQ(watch->reply, VRBEventModule::IDLE);
  }
  EXPECT_EQ(scene().m_iSceneNo, 77);
  reachEnd();
  frame();
  EXPECT_TRUE(scene().m_bIdle);
  preload.m_bRequest = true;
  scene().exec();
  EXPECT_FALSE(scene().m_bStartWait) << "an idle player waits no more";
  EXPECT_EQ(watch->reply, VRBEventModule::IDLE) << "the preload driver is busy";
  preload.m_bRequest = false;
  scene().exec();
  EXPECT_EQ(watch->reply, VRBEventModule::REPLY_RELEASE);
  EXPECT_FALSE(scene().m_bWatchArmed);
  watch->reply = VRBEventModule::IDLE;
  scene().exec();
  EXPECT_EQ(watch->reply, VRBEventModule::IDLE) << "once";

  // Play ends: the receivers go and a playing scene ends with them.
  scene().start(73, 1);
  frame();
  scene().game_off();
  EXPECT_EQ(scene().m_pEvent, nullptr);
  EXPECT_EQ(scene().m_pEventWatch, nullptr);
  EXPECT_TRUE(scene().m_bIdle);
  scene().exec();  // without receivers
  g_pLoadRequest = nullptr;
  TDirection::AllClear();
}

TEST_F(ScenePlayer, AStagesOpeningQueuesItsScenesAndWaitsForTheStart) {
  struct Row {
    int stage;
    int first;
    int count;  // 0: no opening
  };
  const Row rows[] = {{1, 4, 1}, {2, 24, 1}, {3, 40, 1}, {4, -1, 0}, {5, 47, 1}, {6, 56, 2}, {7, 73, 6}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stage);
    scene().startOpening(r.stage);
    EXPECT_EQ(scene().m_bStartWait, r.count != 0);
    EXPECT_EQ(scene().m_iQueueLength, r.count);
    for (int i = 0; i < r.count; ++i) EXPECT_EQ(scene().m_iQueue[i], r.first + i);
    scene().del();
    scene().setStartWait(false);
  }
  scene().setStartWait(true);
  EXPECT_TRUE(scene().m_bStartWait);
}

// Scene 73 starts with light 36; 78 ends the stage's opening with light 37.
TEST_F(ScenePlayerCamera, ASceneSetsItsStartLightAndTheQueuesEndItsEndLight) {
  const auto colours = [this](int row) {
    const VRB_LIGHT_PARAM& p = llp[row];
    return lights.m_color[acpLightManager::MAIN_DIFFUSE] == p.main_difcol &&
           lights.m_color[acpLightManager::SUB_DIFFUSE] == p.sub_difcol;
  };
  g_bTonePause = true;
  scene().start(73, 1);
  scene().add(78);
  EXPECT_EQ(scene().m_iStartLight, 36);
  frame();
  EXPECT_TRUE(colours(36));
  EXPECT_FALSE(g_bTonePause);
  EXPECT_FALSE(scene().m_bStartLightPending);
  reachEnd();
  frame();
  ASSERT_EQ(scene().m_iSceneNo, 78);
  EXPECT_EQ(scene().m_iEndLight, 37);
  EXPECT_TRUE(colours(36)) << "78 has no start light and the queue goes on";
  g_bTonePause = true;
  reachEnd();
  frame();
  EXPECT_TRUE(scene().m_bIdle);
  EXPECT_TRUE(colours(37));
  EXPECT_FALSE(g_bTonePause);
  TDirection::AllClear();
}

// The attract opening (scene 1) starts with light 0, which holds the tone
// still; the next opening (2) has no start light and lets it run.
TEST_F(ScenePlayerBranches, TheOpeningsStartLightHoldsTheTone) {
  scene().start(1, 1);
  scene().preexec();
  EXPECT_TRUE(g_bTonePause);
  EXPECT_EQ(g_iTonePauseFlag, 1);
  scene().del();
  scene().start(2, 1);
  scene().preexec();
  EXPECT_FALSE(g_bTonePause);
  scene().del();
  g_iTonePauseFlag = 0;
}

TEST_F(ScenePlayer, TheSceneMusicComesInAsItsNameSays) {
  struct Row {
    int scene;
    const char* file;  // null: no music
    float fadeOut, fadeIn, volume;
  };
  const Row rows[] = {
      {12, "s01_jsuc_m.osq", 0, 0, 0},   {52, "s01_jfal_m.osq", 0, 0, 0},
      {70, "s00_bgmsrge_m.osq", -1, -1, 0}, {71, "s00_bgmsrbe_m.osq", -1, -1, 0},
      {83, "s01_bgmact_m.osq", -1, 0, 1}, {1, nullptr, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.scene);
    audiotest::RequestLogScope log;
    scene().m_iSceneNo = r.scene;
    scene().BGMRequest();
    const auto bgm = log.of("test_request_bgm");
    if (r.file == nullptr) {
      EXPECT_TRUE(log.all().empty());
      continue;
    }
    ASSERT_EQ(bgm.size(), 1u);
    EXPECT_EQ(bgm[0].file, r.file);
    EXPECT_EQ(bgm[0].args[0], r.fadeOut);
    EXPECT_EQ(bgm[0].args[1], r.fadeIn);
    EXPECT_EQ(bgm[0].args[2], r.volume);
  }
  scene().m_iSceneNo = -1;
  // A starting scene asks for its music.
  audiotest::RequestLogScope log;
  scene().start(83, 1);
  scene().preexec();
  ASSERT_EQ(log.of("test_request_bgm").size(), 1u);
  scene().del();
}

// The 4:3 layouts set the main scene manager's camera to the 4:3 aspect,
// wider in the scenes framed for the wide screen.
TEST_F(ScenePlayer, TheFourThreeLayoutsSetTheSceneCamerasAspectAndWidenIt) {
  vrtest::PresentationStack stack;
  stack.main.m_pSceneManager8 = stack.layer(8);
  ov::_sCamera* camera = stack.cameras().getCamera(acpCameraManager::CAMERA_SCENE);
  stack.layer(8)->attachCamera(camera);
  struct Row {
    int screenMode;
    int scene;
    float fov, aspect;
  };
  const Row rows[] = {
      {1, 74, 0.5f * 1.328125f, 1.3333334f},
      {1, 87, 0.5f * 1.328125f, 1.3333334f},
      {1, 83, 0.5f, 1.3333334f},
      {0, 74, 0.5f, 16.0f / 9.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.scene);
    g_iScreenMode = r.screenMode;
    camera->setPerspective(0.5f, 16.0f / 9.0f, 1.0f, 100.0f);
    scene().start(r.scene, 1);
    // Every frame of the scene sets it; the widening does not pile up.
    for (int f = 0; f < 4; ++f) scene().preexec();
    ASSERT_EQ(scene().m_iState, vrbFNScene::kStatePlaying);
    EXPECT_FLOAT_EQ(camera->fFovY, r.fov);
    EXPECT_FLOAT_EQ(camera->fAspect, r.aspect);
    if (r.screenMode != 0) {
      EXPECT_FLOAT_EQ(camera->fNear, 0.1f);
      EXPECT_FLOAT_EQ(camera->fFar, 6000.0f);
    }
    scene().del();
  }
  g_iScreenMode = 0;
  TDirection::AllClear();
}

// Scenes 87 and 88 close the last stage: their last frame during a game
// raises the stage-score pause and ends the stage.
TEST_F(ScenePlayer, AClosingScenesLastFrameEndsTheStageDuringAGame) {
  gsysCoin coin;
  g_pCoin = &coin;
  usrGameLoop loop;
  pGameLoop = &loop;
  struct Row {
    int scene;
    bool inGame;
    bool ends;
  };
  const Row rows[] = {{87, true, true}, {88, true, true}, {87, false, false}, {85, true, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.scene);
    coin.flag = r.inGame;
    loop.m_bStageEnd = false;
    g_bStageScorePause = false;
    scene().start(r.scene, 1);
    scene().preexec();
    ASSERT_EQ(scene().m_iState, vrbFNScene::kStatePlaying);
    scene().m_iEndFrame = 2;
    scene().setStartWait(true);
    scene().preexec();
    EXPECT_FALSE(loop.m_bStageEnd) << "not yet";
    scene().m_iEndFrame = 1;  // the trunk stands at frame 0: its last frame
    scene().preexec();
    EXPECT_EQ(loop.m_bStageEnd, r.ends);
    EXPECT_EQ(g_bStageScorePause, r.ends);
    EXPECT_EQ(scene().m_bStartWait, !r.ends) << "the pause clears start-wait";
    scene().del();
  }
  g_bStageScorePause = false;
  pGameLoop = nullptr;
  g_pCoin = nullptr;
  TDirection::AllClear();
}

// Scene 0, the attract opening, hides its region's branches until the
// attract loop's sequence passes frame 999.
TEST_F(ScenePlayerBranches, TheAttractOpeningShowsItsRegionsBranchAfterFrame999) {
  usrAdvLoop adv;
  pAdvLoop = &adv;
  struct Row {
    int counter;
    int region;
    bool branch1, branch2;  // running
  };
  const Row rows[] = {{0, 1, false, false}, {999, 0, false, false}, {1000, 1, true, false}, {1000, 0, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "counter " << r.counter << " region " << r.region);
    adv.m_iPreparationCount = r.counter;
    g_VrbRegion = static_cast<u8>(r.region);
    scene().start(0, 1);
    scene().preexec();
    ASSERT_GE(scene().m_iSlot, 0);
    const FnkTrunk& trunk = *g_pFenwirth->m_slot[scene().m_iSlot].pTrunk;
    ASSERT_EQ(trunk.getBranchCount(), 2u);
    // A branch put to sleep before it ran may not exist yet.
    const auto runs = [&trunk](u32 b) {
      const _fnkBranch* branch = trunk.getBranch(b);
      return branch != nullptr && (branch->flags & _fnkBase::FLAG_ASLEEP) == 0;
    };
    EXPECT_EQ(runs(0), r.branch1);
    EXPECT_EQ(runs(1), r.branch2);
    scene().del();
  }
  g_VrbRegion = 0;
  pAdvLoop = nullptr;
  g_bTonePause = false;
  g_iTonePauseFlag = 0;
}

// The opening's three streams have cuts for region 1 and play at the
// attract voice's volume; the other streams at 0.
TEST_F(ScenePlayer, TheOpeningsStreamsTakeTheRegionsCutAndTheAttractVolume) {
  usrAdvLoop adv;
  adv.m_iVoiceOff = 1;  // a player switched the voice off: -960
  pAdvLoop = &adv;
  struct Row {
    int scene;
    int region;
    int index;  // of the stream played
    float volume;
  };
  const Row rows[] = {{0, 0, 99, -960}, {0, 1, 100, -960}, {1, 1, 102, -960}, {2, 2, 103, -960},
                      {2, 1, 104, -960}, {4, 1, 105, 0},    {3, 1, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "scene " << r.scene << " region " << r.region);
    g_VrbRegion = static_cast<u8>(r.region);
    audiotest::RequestLogScope log;
    scene().m_iSceneNo = r.scene;
    scene().SERequest(0);
    const auto omq = log.of("test_request_omq");
    ASSERT_EQ(omq.size(), 1u);
    EXPECT_EQ(omq[0].file, vrbSoundGetOMQFileName(r.index));
    EXPECT_EQ(omq[0].args[0], r.volume);
    EXPECT_STREQ(scene().m_szStreamName, vrbSoundGetOMQFileName(r.index));
  }
  scene().m_iSceneNo = -1;
  g_VrbRegion = 0;
  pAdvLoop = nullptr;
}

// The last stage's layout with trunks long enough for the finale's light
// change at frame 366: sixteen trunks that end at frame 1000.
class ScenePlayerFinale : public ScenePlayerCamera {
 protected:
  void addFiles(std::map<std::string, banktest::Bytes>& files) override {
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    std::string error;
    std::string text;
    for (int t = 0; t < 16; ++t) text += "trunk endTime=1000\n  branch id=1 flags=0\n";
    ASSERT_TRUE(fnkwriter::parseDescription(text, &fnd, &fnr, &error)) << error;
    banktest::addTextTables(fnr, {"menu"});
    files["system/other/fenwirth/scene/stage5/stage7.fnd"] = fnkwriter::writeFnd(fnd, &error);
    files["system/other/fenwirth/scene/stage5/stage7.fnr"] = fnkwriter::writeFnr(fnr, &error);
  }
  // Whether the lights hold the colours of row `row` of the light table.
  bool lit(int row) const {
    const VRB_LIGHT_PARAM& p = llp[row];
    return lights.m_color[acpLightManager::MAIN_DIFFUSE] == p.main_difcol &&
           lights.m_color[acpLightManager::SUB_DIFFUSE] == p.sub_difcol;
  }
};

// Scenes 87 and 88 change the light past frame 365; with the scene's
// stream followed, only up to the frame 366 the stream was read at.
TEST_F(ScenePlayerFinale, TheFinalesLightChangesPastFrame365) {
  setLightParams(36, true);
  ASSERT_TRUE(lit(36));
  ASSERT_FALSE(lit(39)) << "the two rows must differ";
  struct Row {
    int scene;
    bool fake;   // no stream to follow
    float frame;  // the trunk's elapsed time at the frame
    bool changes;
  };
  const Row rows[] = {{87, false, 365, false}, {87, false, 366, true}, {88, false, 367, false},
                      {88, true, 400, true},   {85, false, 366, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "scene " << r.scene << " frame " << r.frame);
    g_fnscene_fake = r.fake;
    scene().m_szStreamName[0] = '\0';
    scene().start(r.scene, 1);
    frame();
    ASSERT_EQ(scene().m_iState, vrbFNScene::kStatePlaying);
    EXPECT_EQ(scene().m_szStreamName[0] != '\0', !r.fake);
    setLightParams(36, true);
    FnkTrunk* trunk = g_pFenwirth->m_slot[scene().m_iSlot].pTrunk;
    trunk->ServerExec(r.frame);
    trunk->ServerPostExec();
    ASSERT_EQ(static_cast<int>(trunk->getElapsedTime()), static_cast<int>(r.frame));
    frame();
    EXPECT_EQ(lit(39), r.changes);
    scene().del();
  }
  g_fnscene_fake = false;
  TDirection::AllClear();
}

// The shadow camera follows the scene camera from a scene's first frame:
// it runs once when the start light is applied.
TEST_F(ScenePlayerCamera, TheShadowCameraTakesTheSceneCamerasViewInTheScenesFirstFrame) {
  ASSERT_NE(lights.m_pMainLight, nullptr);
  lights.m_pMainLight->vDirection = {0.0f, -1.0f, 0.0f};
  acpCamera* sceneCamera = cameras.getCamera(acpCameraManager::CAMERA_SCENE);
  sceneCamera->vPosition = {10.0f, 20.0f, 30.0f};
  sceneCamera->vTarget = {10.0f, 20.0f, 0.0f};
  const acpCamera* shadow = cameras.getCamera(acpCameraManager::CAMERA_SHADOW);
  ASSERT_NE(shadow->vPosition.z, 30.0f);
  scene().start(73, 1);
  frame();
  EXPECT_EQ(shadow->vPosition.x, 10.0f);
  EXPECT_EQ(shadow->vPosition.z, 30.0f);
  scene().del();
  TDirection::AllClear();
}

// The debug menu's entries: a scene by the pointer's value, stream
// following off and on.
TEST_F(ScenePlayer, TheMenuEntriesStartASceneAndSwitchStreamFollowing) {
  new_FNScene(reinterpret_cast<void*>(static_cast<intptr_t>(74)));
  EXPECT_EQ(scene().m_iSceneNo, 74);
  EXPECT_EQ(scene().m_iQueueLength, 1);
  scene().preexec();
  EXPECT_EQ(scene().m_iState, vrbFNScene::kStatePlaying);
  scene().del();
  set_FNSceneCap(nullptr);
  EXPECT_FALSE(vrbFNScene::s_bfollow_osq);
  reset_FNSceneCap(nullptr);
  EXPECT_TRUE(vrbFNScene::s_bfollow_osq);
  TDirection::AllClear();
}

}  // namespace

}  // namespace scene_player_test
