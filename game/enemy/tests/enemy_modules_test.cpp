// The sound and camera modules of an enemy's container: sound items with
// their intervals, switches and priorities reaching the sound front end's
// recording seam as positional cues at the enemy; the camera interest
// offered to the automatic camera once the enemy is three frames old and
// near enough.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/player/tests/CamTargets.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace enemytest {

namespace enemy_modules_test {
namespace {

using ov::_sSerial::_sVector3d;
using SE = VRBEnemySoundModule::ITEM_SE;
using Prio = VRBEnemySoundModule::ITEM_PRIO;

// Cue code 100 + item; item 3 has none.
class TSoundingEnemy : public TTestEnemy {
 public:
  using TTestEnemy::TTestEnemy;
  int getSoundCodeFunc(SE item) override { return item == VRBEnemySoundModule::SE_ATTACK_HIT ? -1 : 100 + item; }
};

class EnemyModulesTest : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    rig = std::make_unique<GameCameraRig>(GameCameraRig::kKeepWindow);
    main().m_iFrameCount = 100;  // past the items' first interval
    vrtest::makeCollectingAutoCamera();
    enemy = new TSoundingEnemy(3, at(10, 2, -40));
  }
  void TearDown() override {
    EnemyFixture::TearDown();
    rig.reset();
  }
  VRBEnemySoundModule& sound() { return enemy->m_Modules.m_SoundModule; }
  VRBEnemyCameraModule& camera() { return enemy->m_Modules.m_CameraModule; }
  // The cue codes requested since the log was opened.
  std::vector<u32> cues() const {
    std::vector<u32> out;
    for (const vrbRequestLogEntry& e : log.of("vrbAudio_request3d_add_base")) out.push_back(e.id);
    return out;
  }
  // The targets offered to the automatic camera since the last look.
  static std::vector<vrtest::CamTarget> targets() { return vrtest::takeCamTargets(); }
  void frameAt(int frame) { main().m_iFrameCount = frame; }

  acpMain& main() { return rig->main(); }
  acpCameraManager& cameras() { return rig->cameras(); }
  std::unique_ptr<GameCameraRig> rig;
  TSoundingEnemy* enemy = nullptr;
  audiotest::RequestLogScope log;
};

TEST_F(EnemyModulesTest, SoundItemsKeepTheirIntervals) {
  // Item 9: twice within 60 frames gives one cue, at 60 frames the next.
  sound().requestSE(VRBEnemySoundModule::SE_SIGHT_BREAK, VRBEnemySoundModule::PRIO_MIDDLE);
  frameAt(159);
  sound().requestSE(VRBEnemySoundModule::SE_SIGHT_BREAK, VRBEnemySoundModule::PRIO_MIDDLE);
  EXPECT_EQ(cues(), (std::vector<u32>{109}));
  frameAt(160);
  sound().requestSE(VRBEnemySoundModule::SE_SIGHT_BREAK, VRBEnemySoundModule::PRIO_MIDDLE);
  EXPECT_EQ(cues(), (std::vector<u32>{109, 109}));

  // Item 5 has no interval: a hit and the second death sound in one frame.
  vrbRequestLog_clear();
  sound().requestSE(VRBEnemySoundModule::SE_DEATH, VRBEnemySoundModule::PRIO_HIGH);
  sound().requestSE(VRBEnemySoundModule::SE_HIT, VRBEnemySoundModule::PRIO_LOW);
  sound().requestSE(VRBEnemySoundModule::SE_HIT, VRBEnemySoundModule::PRIO_LOW);
  EXPECT_EQ(cues(), (std::vector<u32>{112, 105, 105}));

  // The cue sounds at the enemy's position (the move module's), with the
  // second word 0, not forced and not tracking.
  const auto entries = log.of("vrbAudio_request3d_add_base");
  ASSERT_FALSE(entries.empty());
  EXPECT_TRUE(entries.back().positional);
  EXPECT_EQ(entries.back().position, (_sVector3d{10, 2, -40}));
  EXPECT_EQ(entries.back().args[0], 0.0f);
  EXPECT_EQ(entries.back().args[1], 0.0f);
  EXPECT_EQ(entries.back().args[2], 0.0f);
}

TEST_F(EnemyModulesTest, SwitchesCodesAndPrioritiesSilenceItems) {
  // An item that is off still restarts its interval.
  sound().m_bItemOn[VRBEnemySoundModule::SE_ATTACK] = false;
  sound().requestSE(VRBEnemySoundModule::SE_ATTACK, VRBEnemySoundModule::PRIO_MIDDLE);
  sound().m_bItemOn[VRBEnemySoundModule::SE_ATTACK] = true;
  frameAt(130);
  sound().requestSE(VRBEnemySoundModule::SE_ATTACK, VRBEnemySoundModule::PRIO_MIDDLE);
  EXPECT_TRUE(cues().empty());
  frameAt(160);
  sound().requestSE(VRBEnemySoundModule::SE_ATTACK, VRBEnemySoundModule::PRIO_MIDDLE);
  EXPECT_EQ(cues(), (std::vector<u32>{102}));

  // No cue code, or a priority outside 0..2: nothing (the interval starts
  // all the same).
  vrbRequestLog_clear();
  sound().requestSE(VRBEnemySoundModule::SE_ATTACK_HIT, VRBEnemySoundModule::PRIO_HIGH);
  sound().requestSE(VRBEnemySoundModule::SE_FREE8, static_cast<Prio>(-1));
  sound().requestSE(VRBEnemySoundModule::SE_FREE1, static_cast<Prio>(3));
  EXPECT_EQ(sound().getCode(VRBEnemySoundModule::SE_ATTACK_HIT), -1);
  EXPECT_TRUE(cues().empty());
  EXPECT_EQ(sound().m_ulLastFrame[VRBEnemySoundModule::SE_FREE8], 160u);

  // The master switch off: nothing, and no interval restarted.
  sound().m_bSoundOn = false;
  frameAt(300);
  sound().requestSE(VRBEnemySoundModule::SE_SIGHT_BREAK, VRBEnemySoundModule::PRIO_MIDDLE);
  sound().m_bSoundOn = true;
  frameAt(301);
  sound().requestSE(VRBEnemySoundModule::SE_SIGHT_BREAK, VRBEnemySoundModule::PRIO_MIDDLE);
  EXPECT_EQ(cues(), (std::vector<u32>{109}));
  EXPECT_EQ(sound().m_ulLastFrame[VRBEnemySoundModule::SE_SIGHT_BREAK], 301u);

  // An item outside the list is no item.
  sound().requestSE(static_cast<SE>(13), VRBEnemySoundModule::PRIO_MIDDLE);
  sound().requestSE(static_cast<SE>(-1), VRBEnemySoundModule::PRIO_MIDDLE);
  EXPECT_EQ(cues().size(), 1u);
}

TEST_F(EnemyModulesTest, TheFirstFrameSoundOnce) {
  sound().calc();
  sound().calc();
  frameAt(500);
  sound().calc();
  EXPECT_EQ(cues(), (std::vector<u32>{100}));
  EXPECT_TRUE(sound().m_bFirstDone);
}

TEST_F(EnemyModulesTest, CameraInterest) {
  cameras().getCamera(2)->vPosition = {10, 2, 0};  // 40 from the enemy
  camera().setPriority(3);
  camera().m_fRadius = 12;
  camera().m_iExtra = 7;
  camera().m_vOffset = {0, 5, 1};
  // Nothing in the first three frames.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_FALSE(camera().isValid()) << frame;
    camera().calc();
  }
  EXPECT_TRUE(targets().empty());
  EXPECT_TRUE(camera().isValid());
  camera().calc();
  // Without a model: the position plus the offset, unrotated.
  EXPECT_EQ(targets(), (std::vector<vrtest::CamTarget>{{{10, 7, -39}, 12.0f, 7, 3}}));

  // Off keeps the priority; above 5 switches back on with it.
  camera().setPriority(-1);
  EXPECT_FALSE(camera().m_bOn);
  EXPECT_EQ(camera().m_iPriority, 3);
  EXPECT_FALSE(camera().isValid());
  camera().setPriority(6);
  EXPECT_TRUE(camera().m_bOn);
  EXPECT_EQ(camera().m_iPriority, 3);
  camera().m_iDefaultPriority = 5;
  camera().resetPriority();
  EXPECT_EQ(camera().m_iPriority, 5);
  camera().setPriority(0);
  EXPECT_FALSE(camera().isValid()) << "priority 0 offers nothing";
  camera().setPriority(5);

  // The distance limit is strict; isValid agrees with calc every time.
  struct Row {
    float cameraZ;
    bool offered;
  };
  for (const Row r : {Row{-540, false}, {-539.9f, true}, {460, false}, {459.9f, true}}) {
    cameras().getCamera(2)->vPosition = {10, 2, r.cameraZ};
    targets();
    const bool valid = camera().isValid();
    camera().calc();
    EXPECT_EQ(valid, r.offered) << r.cameraZ;
    EXPECT_EQ(targets().size(), r.offered ? 1u : 0u) << r.cameraZ;
  }

  // The container's character set-up took the kind's radius; init puts
  // every field back.
  camera().initCharacter();
  EXPECT_EQ(camera().m_fRadius, VRBEnemyParamTbl[3].fRadius);
  camera().init();
  EXPECT_EQ(camera().m_fRadius, 10);
  EXPECT_EQ(camera().m_fDistanceLimit, 500);
  EXPECT_EQ(camera().m_iFrames, 0);
  EXPECT_EQ(camera().m_iPriority, 0);
  EXPECT_TRUE(camera().m_bOn);
}

TEST_F(EnemyModulesTest, TheManagersCameraPriorityReachesTheModule) {
  gEnemyManager_setCameraPriority(4, -1);
  EXPECT_EQ(camera().m_iPriority, 4);
  gEnemyManager_setCameraPriority(-1, -1);
  EXPECT_FALSE(camera().m_bOn);
}

}  // namespace

}  // namespace enemy_modules_test
}  // namespace enemytest
