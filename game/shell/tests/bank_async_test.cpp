// The bank manager's asynchronous loads stepped frame by frame over archives
// made with the project's writers, and the preload driver over a list file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "base/platform/Platform.h"
#include "engine/runtime/System.h"
#include "game/shell/LoadRequest.h"
#include "game/shell/debug/BankCheck.h"
#include "game/shell/tests/BankFixtures.h"
#include "game/stage/EventModule.h"
#include "testkit/Wait.h"
#include "platform/arcade/game/Backup.h"

namespace banktest {

namespace bank_async_test {
namespace {

constexpr int kSystem = vrbBankManager::BANK_SYSTEM;
constexpr int kQueued = vrbBankManager::FILE_QUEUED;
constexpr int kReading = vrbBankManager::FILE_READING;
constexpr int kBackground = vrbBankManager::FILE_DESERIALIZING;
constexpr int kLoaded = vrbBankManager::FILE_LOADED;

// The bank suite with the engine's pool, which runs the background jobs.
class BankAsync : public BankSuite {
 protected:
  static void SetUpTestSuite() {
    BankSuite::SetUpTestSuite();
    ASSERT_TRUE(ov::_sSystem::createThreadPool());
  }
  static void TearDownTestSuite() {
    ov::_sSystem::destroyThreadPool();
    BankSuite::TearDownTestSuite();
  }
  void TearDown() override {
    delete g_pLoadRequest;
    g_pLoadRequest = nullptr;
    g_pBankManager = nullptr;
    BankSuite::TearDown();
  }

  // Steps frames until the condition holds; the frames it took (-1: never
  // within the bound, which only a fault reaches). Without a bound in frames
  // the file layer's threads get a minute of real time, with a short pause
  // between frames, so a busy machine only makes the wait longer.
  int frames(const std::function<bool()>& done, int bound = -1) {
    const vrtest::Deadline deadline(60);
    for (int n = 0; bound < 0 ? !deadline.passed() : n < bound; ++n) {
      if (done()) return n;
      banks->calc();
      if (bound < 0) vrtest::pause(100);
    }
    return -1;
  }
  int state(const char* tail) { return stateOf(kSystem, std::string("system:system/") + tail); }
};

TEST_F(BankAsync, AFileGoesThroughTheQueueStatesAndRequestsOfQueuedFilesAddNothing) {
  openSystem();
  // "box" is in three names: only the first, the collision object, is queued.
  banks->loadRequest("box", false);
  banks->loadRequest("box", false);
  EXPECT_EQ(banks->getRequestCount(), 1);
  EXPECT_EQ(state("collision/box_col.pvo"), kQueued);
  banks->loadRequest("model/box.efo", false);
  banks->loadRequest("system:system/model/box.efo", false);  // queued already
  ASSERT_EQ(banks->getRequestCount(), 2);

  // The wait count holds the first read back three frames.
  banks->setWaitCount(3);
  for (int i = 0; i < 3; ++i) banks->calc();
  EXPECT_EQ(state("collision/box_col.pvo"), kQueued);
  banks->calc();
  EXPECT_EQ(banks->getStatus(), vrbBankManager::STATUS_READING);
  EXPECT_EQ(state("collision/box_col.pvo"), kReading);
  // Read, made on the pool (state 3, status 2), the head dropped once its
  // job ended; the scene database then goes the same way.
  int seenBackground = 0;
  ASSERT_GE(frames([&] {
              seenBackground |= state("model/box.efo") == kBackground ? 1 : 0;
              return banks->getRequestCount() == 0;
            }),
            0);
  EXPECT_EQ(seenBackground, 1);
  EXPECT_EQ(state("collision/box_col.pvo"), kBackground);
  EXPECT_EQ(state("model/box.efo"), kBackground);
  banks->setInitData();
  EXPECT_EQ(state("collision/box_col.pvo"), kLoaded);
  EXPECT_EQ(state("model/box.efo"), kLoaded);
  EXPECT_NE(banks->getPalvorenObject("box_col.pvo", 2), nullptr);
  _sSceneDatabase* db = banks->getSceneDatabase("model/box.efo", 2);
  ASSERT_NE(db, nullptr);
  EXPECT_STREQ(db->name.c_str(), "system:system/model/box.efo");
  EXPECT_EQ(banks->getLoadInfoNum(vrbBankManager::KIND_EFO), 0);

  // Layouts are stored at once: 2 -> 4, and a loaded file is not queued.
  banks->loadRequest("hud/menu.fnd", false);
  banks->loadRequest("model/box.efo", false);
  EXPECT_EQ(banks->getRequestCount(), 1);
  banks->calc();
  EXPECT_EQ(state("other/fenwirth/hud/menu.fnd"), kReading);
  ASSERT_GE(frames([&] { return state("other/fenwirth/hud/menu.fnd") != kReading; }), 0);
  EXPECT_EQ(state("other/fenwirth/hud/menu.fnd"), kLoaded);
  EXPECT_EQ(banks->getStatus(), vrbBankManager::STATUS_LOADED);
  // The bank-wide request queues every file not loaded.
  banks->loadRequestFileXaf(kSystem);
  EXPECT_GT(banks->getRequestCount(), 5);
}

TEST_F(BankAsync, IsLoadingLingersFiveCallsAndAStopWindsEverythingDown) {
  openSystem();
  banks->loadRequest("hud/menu.fnd", false);
  ASSERT_GE(frames([&] { return banks->getRequestCount() == 0; }), 0);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(banks->isLoading()) << i;
  EXPECT_FALSE(banks->isLoading());

  // A stop with a loaded head still queued holds: the busy test answers
  // false while the hold runs down, though the linger count is not spent.
  banks->loadRequest("hud/menu.fnr", false);
  ASSERT_GE(frames([&] { return banks->getStatus() == vrbBankManager::STATUS_LOADED; }), 0);
  EXPECT_FALSE(banks->stopLoad());
  ASSERT_GE(frames([&] { return banks->getRequestCount() == 0; }), 0);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(banks->isLoading()) << i;
  EXPECT_TRUE(banks->isLoading());

  // A stop during a read: the library's requests end, the buffer goes, the
  // file is 0 again; the queued rest too.
  banks->loadRequest("model/box.efo", false);
  banks->loadRequest("anim/walk.ixo", false);
  banks->calc();
  ASSERT_EQ(state("model/box.efo"), kReading);
  bool settled = banks->stopLoad();
  EXPECT_EQ(banks->getRequestCount(), 0);
  EXPECT_EQ(state("model/box.efo"), 0);
  EXPECT_EQ(state("anim/walk.ixo"), 0);
  EXPECT_EQ(banks->getStatus(), vrbBankManager::STATUS_IDLE);
  EXPECT_EQ(banks->getWaitCount(), 5);
  for (int i = 0; i < 10 && !settled; ++i) {
    banks->calc();
    settled = banks->stopLoad();
  }
  EXPECT_TRUE(settled);
  // The file can be queued and read again afterwards.
  banks->loadRequest("model/box.efo", false);
  ASSERT_GE(frames([&] { return banks->getRequestCount() == 0; }), 0);
  banks->setInitData();
  EXPECT_EQ(state("model/box.efo"), kLoaded);

  // A completion arriving with the queue empty releases its bytes (the leak
  // check holds it) and leaves the queue idle after a wait.
  banks->setWaitCount(0);
  void* late = vud::Platform::raw_malloc(64);
  vrbBankManager::procLoadEnd(late, 64, banks.get());
  EXPECT_EQ(banks->getStatus(), vrbBankManager::STATUS_IDLE);
  EXPECT_EQ(banks->getWaitCount(), 5);
}

TEST_F(BankAsync, AStopWhileAJobRunsKeepsItsRecordUntilItEndsThenUndoesIt) {
  openSystem();
  banks->loadRequest("anim/walk.ixo", false);
  ASSERT_GE(frames([&] { return banks->getStatus() == vrbBankManager::STATUS_DESERIALIZING; }), 0);
  // Whether or not the job has ended yet, its record is cancelled: the
  // animation it made goes and the file is 0 once everything settled.
  bool settled = false;
  for (const vrtest::Deadline deadline(60); !deadline.passed() && !settled; vrtest::pause(100)) {
    banks->calc();
    settled = banks->stopLoad();
  }
  ASSERT_TRUE(settled);
  for (int i = 0; i < 10; ++i) banks->stopLoad();
  EXPECT_EQ(banks->getLoadInfoNum(vrbBankManager::KIND_IXO), 0);
  EXPECT_EQ(state("anim/walk.ixo"), 0);
  EXPECT_EQ(banks->getAnimDatabase("walk.ixo", 2), nullptr);
}

// Files that cannot be opened, read or made are said once, go back to 0 and
// the queue goes on with the next file.
TEST_F(BankAsync, FilesThatCannotBeMadeAreSaidOnceAndTheQueueGoesOn) {
  openSystem();
  const int readme = indexOf(kSystem, "system:system/readme.txt");
  const int menu = indexOf(kSystem, "system:system/other/fenwirth/hud/menu.fnd");
  // A name-table entry whose file is gone from the archive's volume.
  banks->loadRequest("system:system/missing.efo", kSystem, menu);
  banks->calc();
  EXPECT_EQ(banks->getErrorFrames(), vrbBankManager::kErrorFrames - 1);
  banks->loadRequest("readme.txt", false);
  banks->loadRequest("zz_broken.pvo", false);
  banks->loadRequest("hud/menu.fnr", false);
  ASSERT_GE(frames([&] { return banks->getRequestCount() == 0; }), 0);
  banks->setInitData();
  EXPECT_EQ(count("ERROR: cannot open system:system/missing.efo."), 1);
  EXPECT_STREQ(banks->getErrorName(), "system:system/missing.efo");
  EXPECT_EQ(banks->getState(kSystem, menu), 0);
  EXPECT_EQ(count("ProcLoadEnd nop system:system/readme.txt"), 1);
  EXPECT_EQ(count("ProcLoadEnd reset system:system/readme.txt"), 1);
  EXPECT_EQ(banks->getState(kSystem, readme), 0);
  // An object file that does not read is kept like a synchronous load's.
  EXPECT_EQ(state("zz_broken.pvo"), kLoaded);
  EXPECT_EQ(state("other/fenwirth/hud/menu.fnr"), kLoaded);
  // The overlay line runs out.
  ASSERT_GE(frames([&] { return banks->getErrorFrames() == 0; }, vrbBankManager::kErrorFrames + 1), 0);
}

TEST_F(BankAsync, TheStagedFlagFinishesOneDatabaseAFrameBeforeTheHeadIsDropped) {
  openSystem();
  banks->loadRequest("model/box.efo", false);
  banks->loadRequest("hud/solo.efo", false);
  ASSERT_GE(frames([&] { return banks->getRequestCount() == 0; }), 0);
  ASSERT_EQ(banks->getLoadInfoNum(vrbBankManager::KIND_EFO), 2);
  banks->setInitSetFlag(1);
  banks->loadRequest("hud/menu.fnd", false);
  ASSERT_GE(frames([&] { return banks->getStatus() == vrbBankManager::STATUS_LOADED; }), 0);
  banks->calc();
  EXPECT_EQ(state("model/box.efo"), kLoaded);
  EXPECT_EQ(state("other/fenwirth/hud/solo.efo"), kBackground);
  EXPECT_EQ(banks->getRequestCount(), 1);
  banks->calc();
  EXPECT_EQ(state("other/fenwirth/hud/solo.efo"), kLoaded);
  EXPECT_EQ(banks->getRequestCount(), 1);
  banks->calc();
  EXPECT_EQ(banks->getRequestCount(), 0);
  EXPECT_EQ(banks->getLoadInfoNum(vrbBankManager::KIND_EFO), 0);
  EXPECT_NE(banks->getSceneDatabase("hud/solo.efo", 2), nullptr);
}

TEST_F(BankAsync, TheDatabaseSurveyFinishesTheStagedInitialisationFirst) {
  openSystem();
  g_pBankManager = banks.get();
  banks->loadRequest("model/box.efo", false);
  banks->loadRequest("hud/solo.efo", false);
  ASSERT_GE(frames([&] { return banks->getRequestCount() == 0; }), 0);
  ASSERT_EQ(banks->getLoadInfoNum(vrbBankManager::KIND_EFO), 2);
  // Until then both wait as placeholders, which the survey does not count.
  checkSceneDatabase();
  EXPECT_EQ(count("CheckSceneDatabase NUM[0]"), 1);
  makeDatabaseMenu(nullptr);
  EXPECT_EQ(banks->getLoadInfoNum(vrbBankManager::KIND_EFO), 0);
  EXPECT_EQ(state("other/fenwirth/hud/solo.efo"), kLoaded);
  EXPECT_EQ(count("CheckSceneDatabase NUM[2]"), 1);
  delDatabaseMenu(nullptr);
}

TEST_F(BankAsync, BackgroundAnimationsAreFoundByNameAndOneUnloadsByIt) {
  ixo::writer::Animation run = walkAnimation();
  run.name = "run";
  banks = std::make_unique<vrbBankManager>();
  ASSERT_TRUE(banks->openFileXaf(kSystem, pack(dir, "anim.xaf",
                                               {{"system/anim/run.ixo", ixo::writer::bytes(run)},
                                                {"system/anim/walk.ixo", ixo::writer::bytes(walkAnimation())}})
                                              .c_str()));
  banks->loadRequestFileXaf(kSystem);
  ASSERT_GE(frames([&] { return banks->getRequestCount() == 0; }), 0);
  while (banks->isSetInitData()) {
  }
  ixo::AnimDatabase* walk = banks->getAnimDatabase("walk.ixo", 2);
  ixo::AnimDatabase* runDb = banks->getAnimDatabase("system:system/anim/run.ixo", 2);
  ASSERT_NE(walk, nullptr);
  ASSERT_NE(runDb, nullptr);
  EXPECT_NE(walk, runDb);
  EXPECT_STREQ(walk->_pSceneProperty->_animationName.c_str(), "system:system/anim/walk.ixo");
  banks->del("system:system/anim/walk.ixo");
  EXPECT_EQ(banks->getAnimDatabase("walk.ixo", 2), nullptr);
  EXPECT_EQ(banks->getAnimDatabase("run.ixo", 2), runDb);
  EXPECT_EQ(state("anim/walk.ixo"), 0);
}

TEST_F(BankAsync, ASynchronousLoadFinishesTheRequestInFlightFirst) {
  openSystem();
  banks->loadRequest("model/box.efo", false);
  banks->calc();
  ASSERT_EQ(banks->getStatus(), vrbBankManager::STATUS_READING);
  banks->load("readme.txt", false);
  EXPECT_EQ(count("irregular load [ readme.txt ]....(wait time"), 1);
  EXPECT_EQ(banks->getStatus(), vrbBankManager::STATUS_IDLE);
  EXPECT_EQ(banks->getRequestCount(), 0);
  EXPECT_EQ(state("model/box.efo"), kBackground);
}

// The object jobs only store their results; the main thread registers them,
// so a synchronous object load meanwhile shares nothing with the workers.
TEST_F(BankAsync, ObjectsQueuedBackToBackWhileASynchronousObjectLoadRuns) {
  banks = std::make_unique<vrbBankManager>();
  ASSERT_TRUE(banks->openFileXaf(kSystem, pack(dir, "s.xaf",
                                               {{"system/a.pvo", objectBytes(dir, 1)},
                                                {"system/b.pvo", objectBytes(dir, 2)},
                                                {"system/c.pvo", objectBytes(dir, 3)}})
                                              .c_str()));
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_COMMON,
                                 pack(dir, "c.xaf",
                                      {{"common/d.pvo", objectBytes(dir, 4)},
                                       {"common/e.pvo", objectBytes(dir, 5)},
                                       {"common/f.pvo", objectBytes(dir, 6)}})
                                     .c_str()));
  banks->loadRequestFileXaf(kSystem);
  ASSERT_GE(frames([&] { return banks->getStatus() == vrbBankManager::STATUS_DESERIALIZING; }), 0);
  banks->createPVODataBank(vrbBankManager::BANK_COMMON);
  ASSERT_GE(frames([&] { return banks->getRequestCount() == 0; }), 0);
  banks->setInitData();
  int seed = 1;
  for (const char* name : {"a.pvo", "b.pvo", "c.pvo", "d.pvo", "e.pvo", "f.pvo"}) {
    auto* model = VRBPal::CollisionObject::dynamicCast(banks->getPalvorenObject(name, 2));
    ASSERT_NE(model, nullptr) << name;
    EXPECT_EQ(model->m_uMatNum, seed++) << name;
  }
}

// The preload fixture: rows of the game's lists as the list file holds them.
struct PreloadFixture {
  std::map<std::string, Bytes> stage2() {
    std::map<std::string, Bytes> files;
    for (const char* model : {"tt_leech", "ny_enemy_fish_micro_a", "ny_enemy_fish_micro_b", "tt_water_spider_b"}) {
      files[std::string("stage2/model/enemy/") + model + "/" + model + ".efo"] = sceneBytes(model);
    }
    files["stage2/model/oso/oso_ny_garlic/oso_ny_garlic.efo"] = sceneBytes("garlic");
    return files;
  }
  std::map<std::string, Bytes> stage1() {
    std::map<std::string, Bytes> files;
    banktest::addLayout(files, "stage1/scene/stage1/stage1", "stage1");
    return files;
  }
  std::map<std::string, Bytes> stage5() {
    return {{"stage5/model/char/si_guide/si_guide.efo", sceneBytes("guide")},
            {"stage5/model/char/si_guide_h/si_guide_h.efo", sceneBytes("guide_h")}};
  }
  static constexpr const char* kLists =
      "# the game's rows\n"
      "36 scene/stage1/stage1.fnd\n"
      "36 scene/stage1/stage1.fnr\r\n"
      "\n"
      "10 stage2:stage2/model/enemy/tt_leech/tt_leech.efo\n"
      "10 stage2:stage2/model/enemy/ny_enemy_fish_micro_a/ny_enemy_fish_micro_a.efo\n"
      "10 stage2:stage2/model/enemy/ny_enemy_fish_micro_b/ny_enemy_fish_micro_b.efo\n"
      "10 stage2:stage2/model/enemy/tt_water_spider_b/tt_water_spider_b.efo\n"
      "10 stage2:stage2/model/oso/oso_ny_garlic/oso_ny_garlic.efo\n"
      "2 stage2:stage2/model/enemy/missing.efo\n"
      "2 model/enemy/\n"
      "40 out of range\n"
      "7\n";
};

TEST(PreloadLists, TheReaderKeepsOrderAndRefusesBadLines) {
  LoadRequestTable table;
  const std::string text = PreloadFixture::kLists;
  EXPECT_EQ(parseLoadRequestLists(text.data(), text.size(), &table), 2);
  ASSERT_EQ(table[36].size(), 2u);
  EXPECT_EQ(table[36][1].name, "scene/stage1/stage1.fnr");
  ASSERT_EQ(table[10].size(), 5u);
  EXPECT_EQ(table[10][4].name, "stage2:stage2/model/oso/oso_ny_garlic/oso_ny_garlic.efo");
  EXPECT_EQ(table[10][0].bank, -1);
  EXPECT_EQ(table[2].size(), 2u);
  EXPECT_TRUE(table[7].empty());
}

class Preload : public BankAsync {
 protected:
  void openAll() {
    banks = std::make_unique<vrbBankManager>();
    g_pBankManager = banks.get();
    PreloadFixture fixture;
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_STAGE1, pack(dir, "s1.xaf", fixture.stage1()).c_str()));
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_STAGE2, pack(dir, "s2.xaf", fixture.stage2()).c_str()));
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_STAGE5, pack(dir, "s5.xaf", fixture.stage5()).c_str()));
    dir.write("preload.txt", text(PreloadFixture::kLists));
    g_pLoadRequest = new vrbLoadRequest(dir.file("preload.txt").c_str());
  }
};

TEST_F(Preload, AFiredEventRunsThreeFramesLaterAndEndsWhenItsFilesAreFinished) {
  openAll();
  EXPECT_EQ(count("search data NO HIT [ stage2:stage2/model/enemy/missing.efo ]"), 1);
  // Four names hold it: the search's own line for the fourth and the table's.
  EXPECT_EQ(count("search data HIT NUM = 4 [ model/enemy/ ]"), 2);
  EXPECT_EQ(getLoadRequestTable()[36][0].bank, vrbBankManager::BANK_STAGE1);
  g_pLoadRequest->game_on();
  VRBEventModule* request = g_pLoadRequest->m_pRequest;
  ASSERT_NE(request, nullptr);
  EXPECT_STREQ(request->name, "vrbLoadRequest");
  EXPECT_STREQ(g_pLoadRequest->m_pCheck->name, "vrbLoadCheck");

  // Frame F sees the fire; the event runs in F+3.
  request->p[0] = 10;
  request->p[1] = 1;
  request->command = VRBEventModule::COMMAND_FIRE;
  const int firstModel = 0;
  for (int frame = 0; frame < 3; ++frame) {
    banks->calc();
    EXPECT_EQ(banks->getRequestCount(), 0) << frame;
  }
  banks->calc();  // F+3
  EXPECT_EQ(banks->getRequestCount(), 5);
  EXPECT_EQ(banks->getState(vrbBankManager::BANK_STAGE2, firstModel), kQueued);
  EXPECT_EQ(banks->getWaitCount(), 3);
  EXPECT_TRUE(g_pLoadRequest->m_bRequest);
  banks->calc();  // F+4: at the earliest
  EXPECT_TRUE(g_pLoadRequest->m_bRequest);
  ASSERT_GE(frames([&] { return !g_pLoadRequest->m_bRequest; }), 0);
  for (int i = 0; i < banks->getFileNum(vrbBankManager::BANK_STAGE2); ++i) {
    EXPECT_EQ(banks->getState(vrbBankManager::BANK_STAGE2, i), kLoaded) << i;
  }

  // The check receiver releases the ride once nothing loads.
  VRBEventModule* check = g_pLoadRequest->m_pCheck;
  check->command = VRBEventModule::COMMAND_FIRE;
  ASSERT_GE(frames([&] { return check->reply == VRBEventModule::REPLY_RELEASE; }), 0);

  // Event 2 sets a wait of 5 and reports what it cannot request; 29 and 39
  // set the staged flag; others are refused.
  console.clear();
  new_LoadRequestEvent(2);
  EXPECT_EQ(banks->getWaitCount(), 5);
  EXPECT_EQ(count("can not request [ stage2:stage2/model/enemy/missing.efo ]"), 1);
  EXPECT_EQ(banks->getInitSetFlag(), 0);
  new_LoadRequestEvent(29);
  EXPECT_EQ(banks->getInitSetFlag(), 1);
  new_LoadRequestEvent(36);
  EXPECT_EQ(banks->getInitSetFlag(), 0);
  EXPECT_EQ(banks->getState(vrbBankManager::BANK_STAGE1, 0), kQueued);
  new_LoadRequestEvent(39);
  EXPECT_EQ(banks->getInitSetFlag(), 1);
  new_LoadRequestEvent(40);
  new_LoadRequestEvent(-1);
  EXPECT_EQ(count("out of 0-39, refused"), 2);
  g_pLoadRequest->game_off();
  EXPECT_EQ(g_pLoadRequest->m_pRequest, nullptr);
}

TEST_F(Preload, TheGuideVariantTakesThePlainGuidesName) {
  g_pBackup = new acpBackup;
  g_pBackup->setEEPROM_disp_deco(2);
  openAll();
  gLoadRequestGuide();
  delete g_pBackup;
  g_pBackup = nullptr;
  constexpr int kStage5 = vrbBankManager::BANK_STAGE5;
  EXPECT_EQ(banks->getState(kStage5, 0), kLoaded);  // the plain guide
  EXPECT_EQ(banks->getState(kStage5, 1), 0);        // the variant
  _sSceneDatabase* guide = banks->getSceneDatabase("stage5:stage5/model/char/si_guide/si_guide.efo", 2);
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(banks->getSceneDatabase("si_guide_h.efo", 2), nullptr);
  // Loaded already: a second call changes nothing.
  gLoadRequestGuide();
  EXPECT_EQ(banks->getSceneDatabase("si_guide/si_guide.efo", 2), guide);
  banks->del("si_guide/si_guide.efo");
  EXPECT_EQ(banks->getSceneDatabase("si_guide/si_guide.efo", 2), nullptr);
}

}  // namespace

}  // namespace bank_async_test
}  // namespace banktest
