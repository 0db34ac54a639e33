// The 360-degree spiders from their factories on their own tables: the
// set-up by type, the action table and the follow-ups of a chosen
// sequence, the near and far drawing, the command queue, the attack check
// and the wait for a slot, the wait at the spider boss and the missile
// flight.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpider360.h"
#include "game/enemy/group/tests/SpiderFixture.h"

namespace enemytest {

namespace spider_360_test {
namespace {

using namespace spiderfixture;  // NOLINT(google-build-using-namespace)
using S = TEnemySpiderBase;
using S360 = TEnemySpider360;

// A 360 spider counting the hits its attacks reach.
class TCounting360 : public S360 {
 public:
  using S360::S360;
  void hitAttackFunc() override { ++m_iHits; }
  int m_iHits = 0;
};

class Spider360 : public SpiderFight {
 protected:
  void addSpeciesFiles() override {
    SpiderFight::addSpeciesFiles();
    addSpiderSetFiles(*bank, dir);
  }
  S360* make(S::TYPE type, float x = -50, float y = 0, float z = -50) {
    return new TCounting360(at(x, y, z), nullptr, type);
  }
  static void end(S360* s) { static_cast<ov::_sTask*>(static_cast<_acpTask<TEnemySpiderBase>*>(s))->terminate(); }
  static void place(S360* s, const _sVector3d& p) { s->m_Modules.m_MoveModule.m_vPos = p; }
  // Attacks allowed at once for the spider.
  void allowAttacks(S360* s) {
    one.sightOn = 1;
    g_pEnemyManager->setMinIntInAttack(-1);
    g_pEnemyManager->setMinIntToAttack(-1);
    s->setMaxInAttackNum(5);
  }
};

TEST_F(Spider360, EachTypeIsSetUpOnItsRow) {
  const struct {
    S::TYPE type;
    int kind;
    bool firstOnly;
    float motSpd;
    int priority;
    float cameraLimit;
  } cases[] = {{S::TYPE_360, 14, false, 20, 2, 1000},
               {S::TYPE_360P, 15, false, 20, 2, 1000},
               {S::TYPE_360AMENBO, 16, false, 20, 0, 200},
               {S::TYPE_SPIDER5, 17, true, 40, 2, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const u32 seed = 11;
    ov::_sRandom::initRandMT(seed);
    S360* s = make(c.type);
    EXPECT_EQ(s->getKind(), c.kind);
    EXPECT_EQ(s->m_Modules.m_MoveModule.getTransformMode(), VRBEnemyMoveModule::TRANSFORM_360);
    EXPECT_TRUE(s->m_Modules.m_MoveModule.m_bStickToGround);
    const s32 mask = s->m_Collision.m_CheckModule.m_iType;
    EXPECT_TRUE(mask == -1 || (mask & 0x24000) == 0x24000) << std::hex << mask;
    EXPECT_EQ(s->m_Collision.m_CheckModule.m_bFirstOnly, c.firstOnly);
    EXPECT_EQ(s->m_fMotSpdParam, c.motSpd);
    EXPECT_EQ(s->m_iDstMode, 0);
    EXPECT_EQ(s->m_fReserved, -1.0f);
    EXPECT_EQ(s->m_Modules.m_LifeModule.m_iLifetime, 1800);
    EXPECT_FALSE(s->m_bDrawModel);
    EXPECT_EQ(s->m_Modules.m_CameraModule.m_iPriority, c.priority);
    EXPECT_EQ(s->m_Modules.m_CameraModule.m_fDistanceLimit, c.cameraLimit);
    EXPECT_NE(s->m_Modules.m_SOModule.m_pSceneObject, nullptr);
    EXPECT_NE(s->m_treeEye.getRoot(), nullptr);
    if (c.type == S::TYPE_360AMENBO) {
      // The draw after the base's set-up picks the drift.
      EXPECT_TRUE(s->m_iWalkSeq == 10 || s->m_iWalkSeq == 11);
      EXPECT_EQ(s->m_Modules.m_SOModule.getDefaultSequence(VRB_SEQ_CATEGORY_NORMAL), s->m_iWalkSeq);
    } else {
      EXPECT_EQ(s->m_iWalkSeq, 4);
    }
    end(s);
  }
  // The position forms face the ride and make the same kinds.
  using PositionForm = VRBEnemyBase* (*)(const _sVector3d&, const VRBEnemyOptionData*);
  for (PositionForm factory : {PositionForm{&new_Spider360}, PositionForm{&new_Spider360p}, PositionForm{&new_Spider360amenbo}, PositionForm{&new_Spider5}}) {
    VRBEnemyBase* e = factory(_sVector3d{-40, 0, -40}, nullptr);
    ASSERT_NE(dynamic_cast<S360*>(e), nullptr);
    end(static_cast<S360*>(e));
  }
}

TEST_F(Spider360, TheActionTableAndTheFollowUpsOfItsStarts) {
  S360* s = make(S::TYPE_360);
  s->m_iWalkSeq = 4;
  const struct {
    int action, sequence;
  } fixed[] = {{1, 0}, {2, 4}, {3, 5}, {4, 12}, {5, 13}, {6, 8}, {9, 8}, {8, 41}, {12, 57}, {0, 0}, {7, 0}, {10, 0}};
  for (const auto& c : fixed) EXPECT_EQ(s->Act2Seq(c.action), c.sequence) << c.action;
  ov::_sRandom::initRandMT(7);
  std::mt19937 predict(7);
  s->m_Modules.m_SOModule.setSequence(0, 0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s->Act2Seq(11), 53 + static_cast<int>(predict() & 3u));
    EXPECT_EQ(s->Act2Seq(22), 58 + static_cast<int>(predict() % 9u));
  }
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  const auto queued = [&] {
    std::vector<int> got;
    for (int n = so.popSequence().first; n >= 0; n = so.popSequence().first) got.push_back(n);
    return got;
  };
  for (u32 seed = 1; seed < 10; ++seed) {
    for (int start = 29; start <= 32; ++start) {
      SCOPED_TRACE(std::to_string(start) + " seed " + std::to_string(seed));
      ov::_sRandom::initRandMT(seed);
      std::mt19937 p(seed);
      const u32 c = static_cast<u32>(p()) % 3u;
      const int i = start - 29;
      std::vector<int> want;
      if (c == 0) want.push_back(start + 4);
      if (c == 1) want.push_back(33 + ((i & 1) == 0 ? i + 1 : i - 1));
      // Always the left-hand catch, hit and release of the set.
      for (int base : {41, 45, 49}) want.push_back(base + (i & ~1));
      so.clearStack();
      s->esbProcessSequenceFunc(start);
      EXPECT_EQ(queued(), want);
    }
    ov::_sRandom::initRandMT(seed);
    std::mt19937 p(seed);
    const int k = 2 * static_cast<int>(p() & 1u);
    so.clearStack();
    s->esbProcessSequenceFunc(39);
    EXPECT_EQ(queued(), (std::vector<int>{41 + k, 45 + k, 49 + k}));
  }
  so.clearStack();
  s->esbProcessSequenceFunc(41);
  EXPECT_EQ(queued(), (std::vector<int>{45, 49}));
  // The looping side poses give the walk back.
  for (int pose : {6, 7}) {
    s->m_iWalkSeq = 0;
    so.setSequence(pose, 0);
    s->esbAnimLoopFunc();
    EXPECT_EQ(s->m_iWalkSeq, 4);
  }
  // Death: the normal transform and speed 1, the slower flight.
  s->m_Modules.m_LifeModule.m_vDamageDir = {0, 0, 5};
  s->beginDeathFunc();
  EXPECT_EQ(s->m_Modules.m_MoveModule.getTransformMode(), VRBEnemyMoveModule::TRANSFORM_NORMAL);
  EXPECT_NEAR(s->m_vecDeathVel.z, 0.2f, 1e-6f);
  EXPECT_NEAR(s->m_vecDeathVel.y, 2.0f, 1e-6f);
  EXPECT_EQ(s->getSoundCodeFunc(VRBEnemySoundModule::SE_DEATH), S::getSoundCodeFor(VRBEnemySoundModule::SE_DEATH));
  end(s);
}

// Near, the whole model; far, only the eyes on the chest; the stage-5
// spider always whole; without the eye model, nothing far.
TEST_F(Spider360, TheEyesAloneBeyondTheDistance) {
  S360* s = make(S::TYPE_360);
  S360* five = make(S::TYPE_SPIDER5);
  for (const float d : {219.0f, 221.0f}) {
    place(s, {0, 0, -d});
    place(five, {0, 0, -d});
    s->draw();
    five->draw();
    EXPECT_EQ(s->drewEyes(), d > 220) << d;
    EXPECT_FALSE(five->drewEyes());
  }
  const ov::_sSerial::_sMatrix34* chest = s->m_Modules.m_SOModule.getNodeWorldMatrix("j_chest");
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(s->m_treeEye.mtxBase, *chest);
  end(s);
  end(five);
}

class Spider360NoEyes : public Spider360 {
 protected:
  void addSpeciesFiles() override {
    SpiderFight::addSpeciesFiles();
    const SpeciesTables t = tables("su_camel_spider.efo", {"j_pelvis", "j_chest"});
    bank->add("system/model/" + t.model, fixtureModelBytes(speciesModel(t)));
  }
};

TEST_F(Spider360NoEyes, AMissingEyeModelIsSaidAndTheFarSpiderDrawsNothing) {
  S360* s = make(S::TYPE_360);
  EXPECT_EQ(said("cannot find model[su_camel_spider_eye.efo]"), 1);
  place(s, {0, 0, -300});
  s->draw();
  EXPECT_FALSE(s->drewEyes());
  EXPECT_EQ(s->m_treeEye.getRoot(), nullptr);
  end(s);
}

// The terminating appearing attack from an option record: life 20 once
// its catch step runs, the end asked for as its release step starts.
TEST_F(Spider360, TheTerminatingAppearAttackTakesLifeTwentyAndEndsAtItsRelease) {
  VRBEnemyOptionData option;
  option.setSequenceSetType(VRBEnemyOptionData::SEQSET_SEQ);
  option.setSequenceParam(25);  // APPEAR_SHATTACK03_TERMINATE_L
  S360* s = new TCounting360(at(-20, 0, -60), &option, S::TYPE_360);
  const u32 id = s->getTaskID();
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  const VRBEnemyLifeModule& life = s->m_Modules.m_LifeModule;
  bool twenty = false;
  int endStep = -1;
  for (int n = 0; n < 600 && endStep < 0; ++n) {
    frame();
    ASSERT_NE(ov::_sIdManager::get(id), nullptr) << "ended without asking at frame " << n;
    ASSERT_EQ(so.getCurrentSequence(), 25) << "frame " << n;
    if (so.getCurrentSequenceAnimation() == 0) twenty = twenty || (life.m_fLife == 20 && life.m_fLifeMax == 20);
    if (s->getTerminate()) endStep = so.getCurrentSequenceAnimation();
  }
  EXPECT_TRUE(twenty);
  EXPECT_EQ(endStep, 2);
  end(s);
}

// The queue, frame by frame: {entries, frames, then the mode and target}.
TEST_F(Spider360, TheCommandQueueInOrder) {
  const _sVector3d p1 = {-60, 0, -60}, p2 = {-20, 0, -70};
  S360* s = make(S::TYPE_360, -50, 0, -50);
  s->setMaxInAttackNum(0);  // no attack slot: it waits for one
  s->m_listCommand = {{1, p1}, {1, p2}, {2, _sVector3d::zero}};
  s->ebProcessAIFunc();
  EXPECT_EQ(s->m_eAIMode, S::MOVE_TO_TARGET);
  EXPECT_EQ(s->m_vecTgtPos, p1);
  EXPECT_EQ(s->m_iCommandCnt, 1);
  place(s, p1);  // arrives
  s->ebProcessAIFunc();
  EXPECT_TRUE(s->m_bCommandRun);
  EXPECT_EQ(s->m_vecTgtPos, p1);
  s->ebProcessAIFunc();  // the frame after arriving: on to P2
  EXPECT_EQ(s->m_vecTgtPos, p2);
  EXPECT_EQ(s->m_listCommand.size(), 2u);
  place(s, p2);
  s->ebProcessAIFunc();
  s->ebProcessAIFunc();  // P2 done, the attack entry taken in the same frame
  EXPECT_TRUE(s->m_listCommand.empty());
  EXPECT_EQ(s->m_iCommandCnt, 0);
  EXPECT_EQ(s->m_eAIMode, S::ATTACK_WAIT) << S::strAIModeName[s->m_eAIMode];

  // [wait, P]: it waits; P is never the target.
  S360* w = make(S::TYPE_360, -40, 0, -40);
  const _sVector3d far = {-90, 0, -90};
  w->m_listCommand = {{3, _sVector3d::zero}, {1, far}};
  for (int i = 0; i < 5; ++i) w->ebProcessAIFunc();
  EXPECT_EQ(w->m_eAIMode, S::WAIT);
  EXPECT_NE(w->m_vecTgtPos, far);
  EXPECT_EQ(w->m_listCommand.size(), 2u);
  EXPECT_EQ(w->m_iCommandCnt, 5);

  // An unknown type is said every frame while it heads the queue.
  w->m_listCommand = {{7, _sVector3d::zero}};
  console.clear();
  for (int i = 0; i < 3; ++i) w->ebProcessAIFunc();
  EXPECT_EQ(said("7 unknown command"), 3);
  end(s);
  end(w);
}

TEST_F(Spider360, TheAmenboWalksBackIntoItsBandEveryThirtyFrames) {
  S360* s = make(S::TYPE_360AMENBO, 0, 0, -120);  // 120 from the camera
  s->setAIMode(S::TO_ATTACK);
  for (int i = 0; i < 61; ++i) s->ebProcessAIFunc();
  // Mode counts 1 and 31 appended a walk into the band, to 60 from the
  // camera on the spider's side (it stops 30 short); the first heads the
  // queue from the next frame on.
  ASSERT_FALSE(s->m_listCommand.empty());
  EXPECT_EQ(s->m_eAIMode, S::MOVE_TO_TARGET);
  EXPECT_EQ(s->m_listCommand.front().type, 1);
  const _sVector3d camera = *gEnemyManager_getCamPos();
  const _sVector3d in = s->m_listCommand.front().pos - camera;
  EXPECT_NEAR(in.x, 0.0f, 1e-3f);
  EXPECT_NEAR(in.y, 0.0f, 1e-3f);
  EXPECT_NEAR(in.z, -60.0f, 1e-3f);
  const size_t queued = s->m_listCommand.size();
  EXPECT_GE(queued, 2u);
  // In the band and in the screen, on the ground, it attacks when allowed.
  s->m_listCommand.clear();
  s->setAIMode(S::TO_WAIT);
  rig->pose({0, 20, 0}, {0, 0, -90});  // the line to the head clears the ground
  place(s, {0, 0, -90});
  s->m_Modules.m_MoveModule.m_bOnGround = true;
  allowAttacks(s);
  s->ebProcessAIFunc();
  EXPECT_EQ(s->m_eAIMode, S::TO_ATTACK);
  s->ebProcessAIFunc();
  EXPECT_EQ(s->m_eAIMode, S::ATTACK);
  end(s);
}

// Off screen, the approach starts over each check and attacks after 300;
// ATTACK_WAIT off screen gives up after about 30 frames, in the screen it
// counts one a frame.
TEST_F(Spider360, TheAttackCheckOffScreenAndTheWaitForASlot) {
  S360* s = make(S::TYPE_360, 0, 0, 50);  // behind the camera
  allowAttacks(s);
  s->setAIMode(S::TO_ATTACK);
  s->m_Modules.m_MoveModule.m_bOnGround = true;
  s->m_vecDstOffset = _sVector3d{0, 0, 50};  // arrived where it stands
  console.clear();
  int frames = 0;
  while (s->m_eAIMode != S::ATTACK && frames < 400) {
    s->m_vecDstOffset = _sVector3d{0, 0, 50};
    s->m_Modules.m_MoveModule.m_bOnGround = true;
    s->m_iAIModeCnt = 0;  // no new destination
    s->ebProcessAIFunc();
    ++frames;
  }
  EXPECT_EQ(frames, 301);
  EXPECT_EQ(said("timeout (out of screen)"), 1);
  s->endAttack();

  // ATTACK_WAIT: off screen two a frame, giving up past 60.
  s->setAIMode(S::ATTACK_WAIT);
  frames = 0;
  while (s->m_eAIMode == S::ATTACK_WAIT && frames < 100) {
    s->ebProcessAIFunc();
    ++frames;
  }
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(s->m_eAIMode, S::TO_ATTACK);
  // In the screen, refused: one a frame.
  place(s, {0, 0, -60});
  s->setMaxInAttackNum(0);
  s->setAIMode(S::ATTACK_WAIT);
  for (int i = 0; i < 10; ++i) s->ebProcessAIFunc();
  EXPECT_EQ(s->m_eAIMode, S::ATTACK_WAIT);
  EXPECT_EQ(s->m_iAIModeCnt, 10);
  end(s);
}

// The spider boss's anchors, as the boss offers them.
class TAnchorBoss : public TTestEnemy, public SpiderBossAnchors {
 public:
  explicit TAnchorBoss(const ov::_sSerial::_sMatrix34& m) : TTestEnemy(22, m) {}
  const _sVector3d* getMinionAnchor(int n) const override { return n >= 0 && n < 4 ? &anchors[n] : nullptr; }
  _sVector3d anchors[4] = {{-80, 0, -80}, {-70, 0, -80}, {-60, 0, -80}, {-50, 0, -80}};
};

TEST_F(Spider360, StageFiveSpidersWaitAtTheBossAndStandWithoutIt) {
  S360* s = make(S::TYPE_SPIDER5, -50, 0, -50);
  s->setAIModeMissileWait();
  s->m_iWalkSeq = 4;
  const float speed = s->m_fMotSpeed;
  for (int i = 0; i < 5; ++i) {
    s->m_vecMove = _sVector3d::zero;
    s->ebProcessAIFunc();
    s->esbProcessSequenceFunc(4);
    EXPECT_EQ(s->m_vecMove, _sVector3d::zero);
  }
  EXPECT_EQ(s->m_fMotSpeed, speed) << "no boss, no easing";
  TAnchorBoss* boss = new TAnchorBoss(at(0, 0, -150));
  s->ebProcessAIFunc();
  EXPECT_GT(s->m_vecMove.z, 0.0f) << "walks to its anchor";
  s->esbProcessSequenceFunc(4);
  EXPECT_NEAR(s->m_fMotSpeed, speed + 0.05f * (0.7692308f - speed), 1e-5f);
  end(s);
  static_cast<ov::_sTask*>(static_cast<_acpTask<TTestEnemy>*>(boss))->terminate();
}

TEST(Spider360Curve, AFastStartThenEven) {
  EXPECT_FLOAT_EQ(S360::missileCurve(0.0f), 0.0f);
  EXPECT_NEAR(S360::missileCurve(0.125f), 0.353553f, 1e-6f);
  EXPECT_FLOAT_EQ(S360::missileCurve(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(S360::missileCurve(0.75f), 0.75f);
  EXPECT_FLOAT_EQ(S360::missileCurve(1.5f), 1.0f);
}

TEST_F(Spider360, TheMissileFliesItsCurveAndHitsAtTheEnd) {
  // A seed whose first draw gives a sight of 150 frames.
  u32 seed = 1;
  for (;; ++seed) {
    std::mt19937 p(seed);
    if (static_cast<u32>(p()) % 60u == 30u) break;
  }
  auto* s = static_cast<TCounting360*>(make(S::TYPE_360, -20, 0, -80));
  ov::_sRandom::initRandMT(seed);
  s->setAIModeMissile();
  ASSERT_EQ(s->m_sight.timeUpCount, 150);
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  const ov::_sSerial::_sMatrix34* offset = so.getNodeWorldMatrix("offset");
  const ov::_sSerial::_sMatrix34* pelvis = so.getNodeWorldMatrix("j_pelvis");
  ASSERT_NE(offset, nullptr);
  ASSERT_NE(pelvis, nullptr);
  const _sVector3d shift = columnOf(*offset, 3) - columnOf(*pelvis, 3);
  _sVector3d a, b;
  VRBEnemyBase::getUnProjectXYZ(&a, &s->m_vecMissileStart, -1, nullptr);
  VRBEnemyBase::getUnProjectXYZ(&b, &s->m_vecMissileTarget, -1, nullptr);
  const _sVector3d o1 = {0, 100, 0};
  const _sVector3d o2 = columnOf(*gEnemyManager_getViewMatrixInv(), 2) * -1.0f;
  for (int f = 1; f <= 149; ++f) {
    s->ebProcessAIFunc();
    if (f == 75) {
      _sVector3d q;
      VRBEnemyBase::getBezierPos(&q, &a, &b, 0.5f, &o1, &o2);
      const _sVector3d want = q + shift;
      EXPECT_NEAR(s->m_Modules.m_MoveModule.m_vPos.x, want.x, 1e-3f);
      EXPECT_NEAR(s->m_Modules.m_MoveModule.m_vPos.y, want.y, 1e-3f);
      EXPECT_NEAR(s->m_Modules.m_MoveModule.m_vPos.z, want.z, 1e-3f);
      EXPECT_TRUE(s->m_Modules.m_MoveModule.m_bSkipOnce);
    }
  }
  EXPECT_EQ(s->m_iHits, 0);
  EXPECT_FALSE(s->getTerminate());
  s->ebProcessAIFunc();  // frame 150
  EXPECT_EQ(s->m_iHits, 1);
  EXPECT_TRUE(s->getTerminate());
  EXPECT_FALSE(s->m_sight.isValid());
  end(s);
}

}  // namespace
}  // namespace spider_360_test

}  // namespace enemytest
