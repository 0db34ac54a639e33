// The dango's modes on its fixture models with the ride camera at the
// origin looking down -z (camera space is world space here): the entry, the
// gathering and its triggers, the approach, the strike, the damage
// reactions and the burst.
#include "game/enemy/ai/tests/DangoFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "audio/frontend/vrb_request_log.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjDecoration.h"
#include "game/object/ObjLookAtTarget.h"
#include "game/player/Player.h"

namespace enemytest {
namespace {

using ov::_sRandom;

int requests(unsigned long cue) {
  int n = 0;
  for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) n += e.id == cue ? 1 : 0;
  return n;
}

class DangoModes : public DangoFixture {
 protected:
  void SetUp() override {
    DangoFixture::SetUp();
    g_pFenwirth = new vrbFenwirth();
    vrbRequestLog_enable(true);
    vrbRequestLog_clear();
  }
  void TearDown() override {
    vrbRequestLog_enable(false);
    delete g_pFenwirth;
    g_pFenwirth = nullptr;
    g_pPlayer1 = g_pPlayer2 = nullptr;
    T::s_fGatherVelocity = 50;
    T::s_fGatherVelocityE = 60;
    DangoFixture::TearDown();
  }
  // A dango of the variety standing at p in `mode` from the next frame on.
  T* at(int variety, const V& p, int mode) {
    T* d = create(variety);
    vrbAiSetPos(d->m_Core.m_matWorld, p);
    d->m_Core.m_matWorldPrev = d->m_Core.m_matWorld;
    d->m_Msd.preTranslateAllMass(p - d->m_Msd.m_pMass[0]->m_vPos);
    d->m_iAIMode = mode;
    // Alone in the terminal, its own masses would be the body's partners.
    d->reRegister(false);
    return d;
  }
  // Runs frames until the mode in force is `mode`; the frames it took, or -1.
  int framesUntil(T* d, int mode, int limit) {
    for (int i = 1; i <= limit; ++i) {
      frame();
      if (d->m_iAIModeNow == mode || d->m_iAIMode == mode) return i;
    }
    return -1;
  }
  // Curls it into a ball standing in mode 3 (no work).
  void curl(T* d) {
    d->m_iAIMode = 3;
    for (int i = 0; i < 60 && !d->gimicMarumari(true); ++i) frame();
    frame();
  }
  void bothPlayersIn() {
    one.status = two.status = acpPlayer::STATUS_PLAY;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
  }

  acpPlayer one{0}, two{1};
};

TEST_F(DangoModes, TheEntryFlingsItAtItsGoalAndItApproachesOnlyInViewAfterHalfASecond) {
  struct Case {
    const char* name;
    int variety;
    float z;        // start depth (negative: in front of the camera)
    float gravity;  // constant vertical acceleration of the entry
    bool approaches;
  };
  const Case cases[] = {{"in front", 1, -100, -160, true},
                        {"white in front", T::VARIETY_WHITE, -100, -200, true},
                        {"behind the camera", 1, 100, -160, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T* d = at(c.variety, {0, 0, c.z}, T::AIMODE_ENTRY);
    _sRandom::initRandMT(9);
    const float r = _sRandom::getRandMT_F32();
    _sRandom::initRandMT(9);
    frame();
    EXPECT_EQ(d->m_Core.m_vGravity.y, c.gravity);
    const V dir = getVecNormalize(V{4 * r - 2, 0, 0} - V{0, 0, c.z});
    EXPECT_NEAR(d->m_Core.m_vVelocity.x, 30 * dir.x, 1e-3f);
    EXPECT_NEAR(d->m_Core.m_vVelocity.z, 30 * dir.z, 1e-3f);
    int frames = 1;
    while (d->m_iAIModeNow == T::AIMODE_ENTRY && frames < 45) {
      frame();
      ++frames;
    }
    if (c.approaches) {
      EXPECT_EQ(d->m_iAIModeNow, T::AIMODE_TOATTACK);
      EXPECT_EQ(frames, 32);  // 0.5 s passed in frame 31; the mode changes a frame later
    } else {
      EXPECT_EQ(d->m_iAIModeNow, T::AIMODE_ENTRY);
    }
    d->setTerminate(true);
    frame();
  }
}

TEST_F(DangoModes, AnEntryStartingAtItsGoalIsFlungStraightUp) {
  _sRandom::initRandMT(13);
  T* d = create(1);
  const float r = _sRandom::getRandMT_F32();
  _sRandom::initRandMT(13);
  _sRandom::getRandMT_F32();
  _sRandom::getRandMT_F32();  // the factory's two draws
  ASSERT_EQ(d->m_iAIMode, T::AIMODE_ENTRY);
  vrbAiSetPos(d->m_Core.m_matWorld, {4 * r - 2, 0, 0});
  frame();
  EXPECT_NEAR(d->m_Core.m_vVelocity.x, 0, 1e-5f);
  EXPECT_NEAR(d->m_Core.m_vVelocity.z, 0, 1e-5f);
  EXPECT_NEAR(d->m_Core.m_vVelocity.y, 30 - 160.0f / 60, 1e-3f);
}

TEST_F(DangoModes, AGathererWithinReachGoesOnlyWithAFreeSlot) {
  struct Case {
    int attacking;
    float wait;
    bool goes;
  };
  for (const Case c : {Case{0, 0, true}, {5, 0, true}, {6, 0, false}, {5, 0.1f, false}}) {
    SCOPED_TRACE(std::to_string(c.attacking) + " attacking, wait " + std::to_string(c.wait));
    T::s_fGatherVelocity = 0;  // stays where it is
    T* d = at(0, {0, -18, -80}, T::AIMODE_GATHER);
    frame();
    T::s_iAttackNum = c.attacking;
    T::s_fAttackWaitTimer = c.wait;
    vrbAiSetPos(d->m_Core.m_matWorld, vrbAiGoalInWorld(d->m_mtxTarget) + V{0, -18, 0});
    frame();
    frame();
    EXPECT_EQ(d->m_iAIModeNow == T::AIMODE_PROVOKE || d->m_iAIModeNow == T::AIMODE_TOATTACK, c.goes);
    d->setTerminate(true);
    frame();
    T::s_iAttackNum = 0;
  }
}

TEST_F(DangoModes, TooNearTheCameraItGoesAfterItsFirstSecondWithoutAFreeSlot) {
  struct Case {
    const char* name;
    int variety;
    float z;
    bool goes;
  };
  const Case cases[] = {{"70 in front", 0, -70, true},
                        {"90 in front", 0, -90, false},
                        {"behind", 3, 10, true},
                        {"stage 5 at 40", T::VARIETY_STAGE5, -40, false},
                        {"stage 5 at 25", T::VARIETY_STAGE5, -25, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T::s_fGatherVelocity = T::s_fGatherVelocityE = 0;
    T* d = at(c.variety, {-400, -18, c.z}, T::AIMODE_GATHER);
    T::s_iAttackNum = 6;  // no slot free
    const int frames = framesUntil(d, T::AIMODE_PROVOKE, 90);
    if (c.goes) {
      EXPECT_EQ(frames, 62);  // past 1 s of the mode, which began in the first frame
      EXPECT_EQ(T::s_iAttackNum, 7);
    } else {
      EXPECT_EQ(frames, -1);
    }
    d->setTerminate(true);
    frame();
    T::s_iAttackNum = 0;
  }
}

TEST_F(DangoModes, ABallRammingACrawlerSetsItOff) {
  struct Case {
    const char* name;
    bool pusherIsBall;
    bool byMass;
    float push;  // a frame's push
    bool goes;
    int setPieces;
  };
  const Case cases[] = {{"ball, body, fast", true, false, 2.0f, true, 1},
                        {"ball, body, slow", true, false, 1.5f, false, 0},
                        {"crawler, body, fast", false, false, 2.0f, false, 0},
                        {"ball, mass, fast", true, true, 2.0f, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T::s_fGatherVelocity = 0;
    T* crawler = at(0, {-400, -18, -300}, T::AIMODE_GATHER);
    T* pusher = at(0, {-300, -18, -300}, 3);
    if (c.pusherIsBall) curl(pusher);
    crawler->m_iAIMode = T::AIMODE_GATHER;
    frame();
    frame();
    ASSERT_EQ(crawler->m_iAIModeNow, T::AIMODE_GATHER);
    VrbObjModulePhysicsCore& pushed = c.byMass ? *crawler->m_Msd.m_pMass[2] : crawler->m_Core;
    pushed.m_bSqueezed = true;
    pushed.m_iSqueezeTaskID = pusher->taskHandle();
    pushed.m_vSqueeze = {c.push, 0, 0};
    pushed.m_vSqueezePos = {-350, -18, -300};
    console.clear();
    frame();
    EXPECT_EQ(crawler->m_iAIMode == T::AIMODE_PROVOKE || crawler->m_iAIModeNow == T::AIMODE_PROVOKE, c.goes);
    EXPECT_EQ(said("mn_hit_eachisopoda01.fnr"), c.setPieces);
    crawler->setTerminate(true);
    pusher->setTerminate(true);
    frame();
  }
}

TEST_F(DangoModes, TheApproachJumpsToItsGoalAtHalfTheHorizontalSpeed) {
  for (const int variety : {0, int{T::VARIETY_WHITE}}) {
    SCOPED_TRACE(variety);
    T* d = at(variety, {0, -18, -200}, T::AIMODE_TOATTACK);
    _sRandom::initRandMT(17);
    const float r = _sRandom::getRandMT_F32();
    _sRandom::initRandMT(17);
    VrbObjModulePhysicsCore model;
    model.m_matWorld = d->m_Core.m_matWorld;
    model.m_vGravity.y = variety == 2 ? -200 : -160;
    model.setTrajectoryJump(V{4 * r - 2, 0, -80} - pos(d), 10);
    vrbRequestLog_clear();
    frame();
    EXPECT_TRUE(d->m_bAttackSlot);
    EXPECT_EQ(requests(T::kSoundJump), 1);
    EXPECT_EQ(d->m_Core.m_vGravity.y, model.m_vGravity.y);
    EXPECT_EQ(d->m_Msd.m_pMass[3]->m_vGravity.y, model.m_vGravity.y);
    // One step of the body has run since.
    EXPECT_NEAR(d->m_Core.m_vVelocity.x, model.m_vVelocity.x / 2, 0.05f);
    EXPECT_NEAR(d->m_Core.m_vVelocity.z, model.m_vVelocity.z / 2, 0.05f);
    if (variety == 2) {
      EXPECT_NEAR(d->m_Core.m_vVelocity.y, 0.0f, 0.1f);  // rolls off: only a step of gravity, bounced
    } else {
      EXPECT_GT(d->m_Core.m_vVelocity.y, 10.0f);
    }
    d->setTerminate(true);
    frame();
  }
}

}  // namespace
}  // namespace enemytest
