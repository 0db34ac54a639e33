// The spider's option commands on the test variant in the arena: the
// attack jump's target, length and curves while the camera moves; the hit's
// range and its attack by variant and sequence; landing, holding, the hit
// slide and the death tumble; facing; the catch, the ride and the release;
// the commands of timing, sound and life. Most cases hand one entry to the
// hook with the step and animation frames set; the jump plays in frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "anim/Animation.h"
#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/vrb_sound_data.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Node.h"
#include "game/enemy/group/tests/SpiderFixture.h"
#include "game/player/Vehicle.h"
#include "game/player/tests/CamTargets.h"

namespace enemytest {

namespace spider_option_test {
namespace {

using namespace spiderfixture;  // NOLINT(google-build-using-namespace)
using S = TEnemySpiderBase;

constexpr float kPi = 3.14159265f;

// The test variant counting the hits that reach it.
class TOptionSpider : public TTestSpider {
 public:
  using TTestSpider::TTestSpider;
  void hitAttackFunc() override { ++m_iHits; }
  int m_iHits = 0;
};

// A row whose sequence 1 is one play-once step on the wait animation (60
// frames) carrying the entries; sequence 0 idles on the show animation (a
// sequence on the animation that already plays would not restart the step).
const SSequenceAnim kIdleSteps[1] = {{1, 1.0f, 0, nullptr, {1}}};
const SSequence kIdle = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, kIdleSteps};
struct OptionRow {
  explicit OptionRow(std::vector<SAnimOptionData> e, s32 category = VRB_SEQ_CATEGORY_ATTACK)
      : entries(std::move(e)),
        set{static_cast<s32>(entries.size()), entries.data()},
        steps{{0, 1.0f, 0, &set, {0}}},
        sequence{category, vrbSequenceCategoryPriority(category), 1, steps},
        table{&kIdle, &sequence},
        data(row("em_spider.efo")) {
    data.sequenceCount = 2;
    data.sequences = table;
    data.sequenceNames = nullptr;
  }
  std::vector<SAnimOptionData> entries;
  SAnimOptionDataSet set;
  SSequenceAnim steps[1];
  SSequence sequence;
  const SSequence* table[2];
  SSpiderData data;
};

SAnimOptionData entry(int command, float frame = 0, const void* p = nullptr) {
  SAnimOptionData e{frame, command, {}};
  e.argument.p = p;
  return e;
}
SAnimOptionData entryInt(int command, int value, float frame = 0) {
  SAnimOptionData e{frame, command, {}};
  e.argument.i = value;
  return e;
}

_sVector3d unprojected(const _sVector3d& screen) {
  _sVector3d out;
  VRBEnemyBase::getUnProjectXYZ(&out, &screen, -1, nullptr);
  return out;
}
_sVector3d cameraPos() { return columnOf(*gEnemyManager_getViewMatrixInv(), 3); }

class SpiderOption : public SpiderFight {
 protected:
  void SetUp() override {
    SpiderFight::SetUp();
    S::initStaticValue();  // the attack rectangle of this view
  }
  void TearDown() override {
    g_pVehicle = nullptr;
    S::s_bAttackCenter = false;
    SpiderFight::TearDown();
  }
  TOptionSpider* make(S::TYPE type, const SSpiderData& data = kFight, float x = -50, float z = -50) {
    auto* s = new TOptionSpider(type, data, at(x, 0, z));
    frame();
    return s;
  }
  // The spider in sequence n at its first step frame.
  static void start(TOptionSpider* s, int sequence) {
    VRBEnemySOModule& so = s->m_Modules.m_SOModule;
    so.setSequence(sequence, 0);
    so.m_iFramesInStep = 0;
  }
  static void run(TOptionSpider* s, const SAnimOptionData& e) { s->ebProcessAnimOptionDataFunc(&e); }
  static ixo::Animation* anim(TOptionSpider* s) {
    VRBEnemySOModule& so = s->m_Modules.m_SOModule;
    return so.getAnimation(so.getCurrentAnimation());
  }
};

// The jump's screen target: the whole rectangle by two draws (x first), a
// corner by each named region, the centre when forced; the depth by variant.
TEST_F(SpiderOption, TheJumpTargetsItsRegionAtTheVariantsDepth) {
  const float w = VRBEnemyBase::getDrawSizeX(), h = VRBEnemyBase::getDrawSizeY();
  struct Case {
    const char* what;
    S::TYPE type;
    const float* region;
    bool centre;
    float depth;
  };
  const Case cases[] = {
      {"whole rectangle", S::TYPE_SPIDER, nullptr, false, 33},
      {"bottom right", S::TYPE_WA, S::attackRegionR360, false, 28.5f},
      {"top left", S::TYPE_WB, S::attackRegionL360, false, 33},
      {"centre", S::TYPE_360, nullptr, true, 22},
      {"centre over a region", S::TYPE_360P, S::attackRegionR360, true, 22},
      {"amenbo", S::TYPE_360AMENBO, S::attackRegionL360, false, 22},
      {"spider 5", S::TYPE_SPIDER5, nullptr, false, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOptionSpider* s = make(c.type);
    start(s, 13);
    S::s_bAttackCenter = c.centre;
    ov::_sRandom::initRandMT(41);
    std::mt19937 predict(41);
    const float u1 = ov::_sRandom::toUnitFloat(predict()), u2 = ov::_sRandom::toUnitFloat(predict());
    run(s, entry(S::OPT_ATTACK_JUMP, 0, c.region));
    float x = w / 2, y = h / 2;
    if (!c.centre && c.region == nullptr) {
      x = S::s_fAttackPosSX + u1 * (S::s_fAttackPosEX - S::s_fAttackPosSX);
      y = S::s_fAttackPosSY + u2 * (S::s_fAttackPosEY - S::s_fAttackPosSY);
    } else if (!c.centre) {
      const bool high = c.region == S::attackRegionR360;
      x = high ? S::s_fAttackPosEX : S::s_fAttackPosSX;
      y = high ? S::s_fAttackPosEY : S::s_fAttackPosSY;
    }
    EXPECT_NEAR(s->m_vecAttackScreen.x, x, 1e-3f);
    EXPECT_NEAR(s->m_vecAttackScreen.y, y, 1e-3f);
    EXPECT_EQ(s->m_vecAttackScreen.z, c.depth);
    const _sVector3d cam = cameraPos();
    EXPECT_EQ(s->m_vecAttackStartOfs, s->m_Modules.m_MoveModule.m_vPos - cam);
    EXPECT_LT(length(s->m_vecAttackTargetOfs + cam - unprojected(s->m_vecAttackScreen)), 1e-3f);
    EXPECT_FLOAT_EQ(anim(s)->_speed, 60.0f / 45.0f) << "60 frames in 45";
    s->end();
  }
}

// The jump plays in frames while the camera moves every frame: 45 game
// frames, the last on the screen target as the camera then sees it. The
// ground spider flies straight with the square root of the progress, water
// spider A arcs above the straight line.
TEST_F(SpiderOption, TheJumpLandsOnItsTargetAfterFortyFiveFramesWhileTheCameraMoves) {
  const OptionRow jump({entry(S::OPT_ATTACK_JUMP)});
  for (S::TYPE type : {S::TYPE_SPIDER, S::TYPE_WA}) {
    SCOPED_TRACE(type);
    S::s_bAttackCenter = true;
    rig->pose({-50, 20, 0}, {-50, 20, -50});
    TOptionSpider* s = make(type, jump.data);
    s->m_bCamPrio = false;
    VRBEnemySOModule& so = s->m_Modules.m_SOModule;
    VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
    so.requestSequence(1, -1);
    const _sVector3d p0 = move.m_vPos;
    int frames = 0;
    _sVector3d last = p0, target = p0;
    while (frames < 60) {
      const float k = static_cast<float>(frames);
      const _sVector3d eye{-50 + 0.2f * k, 20 + 0.05f * k, -0.3f * k};
      rig->pose(eye, eye + _sVector3d{0, 0, -50});
      // The frame the animation shows after this frame's update.
      const float f = (frames == 0 ? 0.0f : so.getCurrentFrame()) + 60.0f / 45.0f;
      frame();
      if (so.getCurrentSequence() != 1) break;
      ++frames;
      last = move.m_vPos;
      target = unprojected(s->m_vecAttackScreen);
      // Where the curve puts the spider at this frame's progress.
      const float t = std::min(f / 59.0f, 1.0f);
      const float sp = type == S::TYPE_SPIDER ? std::sqrt(t) : t;
      const float straight = 3 * (1 - sp) * sp * sp + sp * sp * sp;
      const _sVector3d start = s->m_vecAttackStartOfs + cameraPos();
      const _sVector3d line = start + (target - start) * straight;
      const float arc = type == S::TYPE_WA ? 3 * (1 - t) * (1 - t) * t * 15 : 0;
      EXPECT_LT(length(move.m_vPos - (line + _sVector3d{0, arc, 0})), 1e-3f) << "frame " << frames;
    }
    EXPECT_EQ(frames, 45);
    EXPECT_LT(length(last - target), 1e-3f);
    s->end();
  }
}

// The jump offers its landing point to the automatic camera at priority 5
// for types 1, 3, 4 and 6 outside the appearing attacks; the amenbo's path
// ends along the camera's axis toward it; an animation of no frames puts
// the spider on the target at once.
TEST_F(SpiderOption, TheJumpsCameraTargetTheAmenbosBendAndAJumpOfNoFrames) {
  rig->pose({-50, 20, 0}, {-50, 20, -50});
  frame();
  vrtest::makeCollectingAutoCamera();
  const OptionRow appearing({}, VRB_SEQ_CATEGORY_APPEAR_ATTACK);
  for (int type = 0; type < S::TYPE_NUM; ++type) {
    for (bool appear : {false, true}) {
      SCOPED_TRACE(std::to_string(type) + (appear ? " appearing" : ""));
      TOptionSpider* s = make(static_cast<S::TYPE>(type), appear ? appearing.data : kFight);
      VRBEnemySOModule& so = s->m_Modules.m_SOModule;
      VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
      start(s, 1);
      vrtest::takeCamTargets();
      run(s, entry(S::OPT_ATTACK_JUMP));
      const _sVector3d target = unprojected(s->m_vecAttackScreen);
      const bool offered = !appear && (type == 1 || type == 3 || type == 4 || type == 6);
      const std::vector<vrtest::CamTarget> expected = {{target, 1.0f, 0, 5}};
      EXPECT_EQ(vrtest::takeCamTargets(), offered ? expected : std::vector<vrtest::CamTarget>{});
      // Near the end and at the end, the animation standing still.
      anim(s)->_speed = 0;
      so.m_iFramesInStep = 5;
      const auto at = [&](float frame) {
        so.m_current.frame = frame;
        run(s, entry(S::OPT_ATTACK_JUMP));
        return move.m_vPos + move.m_vMove;
      };
      const _sVector3d nearEnd = at(0.97f * 59), end = at(59);
      EXPECT_LT(length(end - target), 1e-3f);
      if (type == S::TYPE_360AMENBO) {
        const _sVector3d way = (end - nearEnd) / length(end - nearEnd);
        EXPECT_GT(dot(way, columnOf(*gEnemyManager_getViewMatrixInv(), 2)), 0.95f);
      }
      // No frames: on the target at once.
      const u16 n = anim(s)->_frameCount;
      anim(s)->_frameCount = 0;
      const _sVector3d none = at(0);
      anim(s)->_frameCount = n;
      EXPECT_LT(length(none - target), 1e-3f);
      EXPECT_FALSE(std::isnan(none.x));
      s->end();
    }
  }
}

// Water spider A's arc is highest at a third of the way: 6.67 above the
// straight line; 15 moves the first control point, not the curve.
TEST(SpiderOptionCurve, TheArcIsAtMostTwoThirdsOfTenAtOneThird) {
  const _sVector3d p0{0, 0, 0}, p3{30, 0, 0}, o1{0, 15, 0}, o2 = _sVector3d::zero;
  float top = 0, where = 0;
  for (int i = 0; i <= 300; ++i) {
    const float t = static_cast<float>(i) / 300.0f;
    _sVector3d q;
    VRBEnemyBase::getBezierPos(&q, &p0, &p3, t, &o1, &o2);
    if (q.y > top) {
      top = q.y;
      where = t;
    }
  }
  EXPECT_NEAR(top, 20.0f / 3.0f, 1e-3f);
  EXPECT_NEAR(where, 1.0f / 3.0f, 1e-2f);
}

// The attack type and angle of a hit by variant and sequence.
TEST(SpiderOptionHit, TheAttackTypeAndAngleFollowTheVariantAndSequence) {
  constexpr float a = 0.25f, turn = kPi / 6;
  struct Case {
    S::TYPE type;
    int sequence;
    int attack;
    float angle;
  };
  const Case cases[] = {
      {S::TYPE_SPIDER, 23, 1, a},        {S::TYPE_SPIDER, 24, 2, a + turn}, {S::TYPE_SPIDER, 25, 2, a - turn},
      {S::TYPE_SPIDER, 26, 3, a},        {S::TYPE_SPIDER, 22, 0, a},        {S::TYPE_SPIDER, 38, 0, a},
      {S::TYPE_WA, 38, 3, a},            {S::TYPE_WA, 39, 3, a},            {S::TYPE_WA, 40, 2, a + turn},
      {S::TYPE_WA, 41, 2, a - turn},     {S::TYPE_WA, 23, 0, a},            {S::TYPE_WB, 18, 2, a + turn},
      {S::TYPE_WB, 20, 2, a + turn},     {S::TYPE_WB, 23, 2, a + turn},     {S::TYPE_WB, 19, 2, a - turn},
      {S::TYPE_WB, 21, 2, a - turn},     {S::TYPE_WB, 24, 2, a - turn},     {S::TYPE_WB, 22, 3, a},
      {S::TYPE_WB, 25, 0, a},            {S::TYPE_360, 23, 0, a},           {S::TYPE_360AMENBO, 40, 0, a},
      {S::TYPE_SPIDER5, 24, 0, a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.sequence));
    const S::SHit hit = S::hitOf(c.type, c.sequence, a);
    EXPECT_EQ(hit.attack, c.attack);
    EXPECT_FLOAT_EQ(hit.angle, c.angle);
  }
}

// Beyond 1.3 times the jump's depth plus 2 from the camera the hit is
// cancelled with a line; nearer it reaches the attack, on the first step
// frame (14) or when its frame is passed (15).
TEST_F(SpiderOption, AHitBeyondItsRangeIsCancelledAndNearerReachesTheAttack) {
  struct Case {
    S::TYPE type;
    float range;
  };
  const Case cases[] = {{S::TYPE_SPIDER, 44.9f}, {S::TYPE_WA, 39.05f}, {S::TYPE_WB, 44.9f}, {S::TYPE_360P, 30.6f}};
  for (const Case& c : cases) {
    for (float beyond : {-0.05f, 0.05f}) {
      for (int command : {S::OPT_HIT, S::OPT_HIT_AT_FRAME}) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.range + beyond) + " command " +
                     std::to_string(command));
        TOptionSpider* s = make(c.type);
        start(s, 23);
        VRBEnemySOModule& so = s->m_Modules.m_SOModule;
        if (command == S::OPT_HIT_AT_FRAME) {
          so.m_iFramesInStep = 7;
          so.m_previous.frame = 9.5f;
          so.m_current.frame = 10.5f;
        }
        s->m_Modules.m_AttackModule.beginAttack();
        _sMatrix34& world = *so.getWorldMatrix(0);
        const _sVector3d p = cameraPos() + _sVector3d{0, 0, -(c.range + beyond)};
        world.m[0][3] = p.x;
        world.m[1][3] = p.y;
        world.m[2][3] = p.z;
        vrtest::ConsoleCapture console;
        run(s, entry(command, 10));
        const std::string line = std::string(s->getName()) + std::to_string(s->getID()) + ":hitAttack canceled";
        EXPECT_EQ(console.contains(line), beyond > 0);
        EXPECT_EQ(s->m_iHits, beyond > 0 ? 0 : 1);
        // 15 waits for its frame.
        if (command == S::OPT_HIT_AT_FRAME && beyond < 0) {
          so.m_previous.frame = 10.5f;
          so.m_current.frame = 11.5f;
          s->m_Modules.m_AttackModule.beginAttack();
          run(s, entry(command, 10));
          EXPECT_EQ(s->m_iHits, 1);
        }
        s->m_Modules.m_AttackModule.destruct();
        s->end();
      }
    }
  }
}

// On this view, wider than the design's, a jump at the attack rectangle's
// corners lands farther off than 1.3 times its depth plus 2. A spider
// standing where it jumped bites; one farther than 1.3 times the way to
// that landing point plus 2 does not.
TEST_F(SpiderOption, AHitFromAJumpsCornerLandingReachesTheAttack) {
  for (S::TYPE type : {S::TYPE_SPIDER, S::TYPE_WB, S::TYPE_360AMENBO}) {
    for (const float* corner : {S::attackRegionL360, S::attackRegionR360}) {
      for (bool far : {false, true}) {
        SCOPED_TRACE(std::to_string(type) + (corner == S::attackRegionL360 ? " top left" : " bottom right") +
                     (far ? " beyond" : " on the landing"));
        TOptionSpider* s = make(type);
        start(s, 13);
        run(s, entry(S::OPT_ATTACK_JUMP, 0, corner));
        const _sVector3d cam = cameraPos();
        const _sVector3d way = unprojected(s->m_vecAttackScreen) - cam;
        const float reach = length(way);
        ASSERT_GT(reach, s->attackDstDistance() * 1.3f + 2.0f);
        start(s, 23);
        s->m_Modules.m_AttackModule.beginAttack();
        const _sVector3d p = cam + way * ((far ? reach * 1.3f + 2.05f : reach) / reach);
        _sMatrix34& world = *s->m_Modules.m_SOModule.getWorldMatrix(0);
        world.m[0][3] = p.x;
        world.m[1][3] = p.y;
        world.m[2][3] = p.z;
        run(s, entry(S::OPT_HIT, 10));
        EXPECT_EQ(s->m_iHits, far ? 0 : 1);
        s->m_Modules.m_AttackModule.destruct();
        s->end();
      }
    }
  }
}

// Landing: on the ground, or the ground within f below, the next step at
// once; ground far below, on the 121st frame; no ground at all, two lines
// and the next step; a retry 5 higher that finds it says where.
TEST_F(SpiderOption, LandingWaitsForTheGroundAtMostOneHundredTwentyFrames) {
  struct Case {
    const char* what;
    _sVector3d at;
    bool onGround;
    int frames;  // calls until the step advances
    bool lost;
    bool recovered;
  };
  const Case cases[] = {
      {"on the ground", {-50, 0, -50}, true, 1, false, false},
      {"ground 19 below", {-50, 19, -50}, false, 1, false, false},
      {"ground 21 below", {-50, 21, -50}, false, 121, false, false},
      {"no ground", {-500, 10, -500}, false, 1, true, false},
      {"just under the ground", {-50, -1, -50}, false, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOptionSpider* s = make(S::TYPE_SPIDER);
    start(s, 19);
    VRBEnemySOModule& so = s->m_Modules.m_SOModule;
    VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
    vrtest::ConsoleCapture console;
    int n = 0;
    while (!so.m_bAdvanceNow && n < 200) {
      move.m_vPos = c.at;
      move.m_bOnGround = c.onGround;
      run(s, entry(S::OPT_COLLIDE, 20));
      so.m_iFramesInStep = ++n;
    }
    EXPECT_EQ(n, c.frames);
    EXPECT_EQ(s->m_iLandWaitCnt, 0);
    EXPECT_EQ(console.contains("cannot get collision enemy_spider line:"), c.lost);
    EXPECT_EQ(console.contains("recovered y="), c.recovered);
    so.m_bAdvanceNow = false;
    s->end();
  }
}

// Holding to the end: the hold flag on the first step frame; once the
// animation stops, the last frame's move again, and on the ground the next
// step.
TEST_F(SpiderOption, HoldingKeepsTheLastFrameAndRepeatsTheLastMove) {
  TOptionSpider* s = make(S::TYPE_SPIDER);
  start(s, 20);
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
  so.m_bHoldAtEnd = false;
  move.m_vLastMove = {1, -2, 3};
  move.m_vMove = _sVector3d::zero;
  anim(s)->_state = ixo::Animation::STATE_PLAY;
  run(s, entry(S::OPT_WAIT_ANIM_END));
  EXPECT_TRUE(so.m_bHoldAtEnd);
  EXPECT_EQ(move.m_vMove, _sVector3d::zero) << "still playing";
  so.m_iFramesInStep = 30;
  anim(s)->_state = ixo::Animation::STATE_STOP;
  move.m_bOnGround = false;
  run(s, entry(S::OPT_WAIT_ANIM_END));
  EXPECT_EQ(move.m_vMove, (_sVector3d{1, -2, 3}));
  EXPECT_FALSE(so.m_bAdvanceNow);
  move.m_bOnGround = true;
  run(s, entry(S::OPT_WAIT_ANIM_END));
  EXPECT_TRUE(so.m_bAdvanceNow);
  so.m_bAdvanceNow = false;
  s->end();
}

// The hit slide by the distance from the camera.
TEST_F(SpiderOption, TheHitSlideGrowsFromFiftyToOneHundredFromTheCamera) {
  const struct {
    float distance, share;
  } cases[] = {{30, 0}, {50, 0}, {75, 0.5f}, {100, 1}, {160, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    TOptionSpider* s = make(S::TYPE_SPIDER);
    VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
    move.m_vPos = cameraPos() + _sVector3d{0, 0, -c.distance};
    move.m_vMove = {0, 1, 0};
    s->m_vecDamageDir = {2, 0, -4};
    run(s, entry(S::OPT_DAMAGE_SLIDE));
    EXPECT_LT(length(move.m_vMove - (_sVector3d{2 * c.share, 1, -4 * c.share})), 1e-5f);
    s->end();
  }
}

// The death flight: in the air the velocity moves the body and falls by
// 0.108889 a frame and the pelvis tumbles; on the ground it damps by 0.9 and
// the body is levelled; a model without a pelvis only flies.
TEST_F(SpiderOption, TheDeathFlightFallsDampsLevelsAndTumblesThePelvis) {
  for (bool pelvis : {true, false}) {
    SCOPED_TRACE(pelvis ? "pelvis" : "no pelvis");
    TOptionSpider* s = make(S::TYPE_SPIDER, pelvis ? kFight : kNoPelvis);
    VRBEnemySOModule& so = s->m_Modules.m_SOModule;
    VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
    s->m_vecDeathVel = {1, 4, 2};
    s->m_vecDeathRotAxis = {0, 1, 0};
    s->m_fDeathRotSpd = 0.5f;
    s->m_vecDeathRot = _sVector3d::zero;
    move.m_bOnGround = false;
    move.m_vMove = _sVector3d::zero;
    ov::_sNode* node = so.getSceneNode("j_pelvis");
    ASSERT_EQ(node != nullptr, pelvis);
    anim(s)->_state = ixo::Animation::STATE_PLAY;
    _sMatrix34 before = _sMatrix34::unit;
    if (node != nullptr) before = static_cast<ov::_sSceneNode*>(node)->mtxL;
    run(s, entry(S::OPT_DEATH));
    EXPECT_EQ(move.m_vMove, (_sVector3d{1, 4, 2}));
    EXPECT_NEAR(s->m_vecDeathVel.y, 4 - 0.108888888f, 1e-5f);
    EXPECT_EQ(s->m_vecDeathRot, (_sVector3d{0, 0.5f, 0}));
    if (node != nullptr) {
      // Turned about y by 0.5 in its own frame.
      const _sMatrix34& after = static_cast<ov::_sSceneNode*>(node)->mtxL;
      const float c = std::cos(0.5f), sn = std::sin(0.5f);
      EXPECT_NEAR(after.m[0][0], before.m[0][0] * c - before.m[0][2] * sn, 1e-5f);
      EXPECT_NEAR(after.m[0][2], before.m[0][0] * sn + before.m[0][2] * c, 1e-5f);
    }
    // On the ground, tilted: damped and levelled.
    _sMatrix34& world = *so.getWorldMatrix(0);
    const float c = std::cos(0.3f), sn = std::sin(0.3f);
    const _sMatrix34 tilt{{{1, 0, 0, world.m[0][3]}, {0, c, -sn, world.m[1][3]}, {0, sn, c, world.m[2][3]}}};
    world = tilt;
    move.m_bOnGround = true;
    move.m_vMove = _sVector3d::zero;
    const _sVector3d vel = s->m_vecDeathVel;
    run(s, entry(S::OPT_DEATH));
    EXPECT_EQ(move.m_vMove, vel);
    EXPECT_LT(length(s->m_vecDeathVel - vel * 0.9f), 1e-5f);
    EXPECT_NEAR(move.m_vRot.x, -0.3f, 1e-5f);
    EXPECT_EQ(move.m_vRot.y, 0.0f);
    s->end();
  }
}

// Facing: 16 turns at most 512 units a frame; 17 closes a tenth of the turn
// to the camera's orientation (with f as an offset) for types 0 to 2, and
// for the 360 types faces the camera keeping the on-screen up captured on
// the first step frame, which a jump of the same step then consumes; 18
// takes the camera's orientation at once.
TEST_F(SpiderOption, FacingTurnsTowardTheCamera) {
  rig->pose({0, 20, 0}, {0, 20, -50});
  frame();
  // 16: the camera right behind the spider, which faces -z.
  TOptionSpider* s = make(S::TYPE_SPIDER, kFight, 0, -50);
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
  _sMatrix34& world = *so.getWorldMatrix(0);
  world = {{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -50}}};
  move.m_vRot = _sVector3d::zero;
  run(s, entry(S::OPT_FACE_PLAYER));
  EXPECT_NEAR(std::fabs(move.m_vRot.y), 512.0f * 2 * kPi / 65536.0f, 1e-4f);

  // 17 for the ground spider, from frame 5: the body along the camera,
  // turned by 0.5 about its y.
  const _sMatrix34& inv = *gEnemyManager_getViewMatrixInv();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) world.m[r][c] = inv.m[r][c];
  }
  start(s, 13);
  so.m_current.frame = 4;
  move.m_vRot = {9, 9, 9};
  run(s, entry(S::OPT_FACE_CAMERA, 5));
  EXPECT_EQ(move.m_vRot, (_sVector3d{9, 9, 9})) << "before its frame";
  so.m_current.frame = 5;
  run(s, entry(S::OPT_FACE_CAMERA, 0.5f));
  EXPECT_NEAR(move.m_vRot.y, -0.05f, 1e-5f);
  EXPECT_NEAR(move.m_vRot.x, 0.0f, 1e-5f);

  // 18: minus the angles of view x world.
  const float c = std::cos(0.4f), sn = std::sin(0.4f);
  const _sMatrix34 yaw{{{c, 0, sn, 0}, {0, 1, 0, 0}, {-sn, 0, c, 0}}};
  world = inv * yaw;
  run(s, entry(S::OPT_ALIGN_VIEW));
  EXPECT_NEAR(move.m_vRot.y, -0.4f, 1e-4f);
  s->end();

  // 17 for a 360 spider on a wall: it faces the camera; its up as the
  // screen shows it stays; the jump then takes the captured up.
  TOptionSpider* w = make(S::TYPE_360, kFight, 0, -50);
  VRBEnemySOModule& wso = w->m_Modules.m_SOModule;
  _sMatrix34& m = *wso.getWorldMatrix(0);
  // Standing on a wall that faces +x, up along +x, scaled by 2.
  m = {{{0, 2, 0, 0}, {-2, 0, 0, 20}, {0, 0, 2, -50}}};
  start(w, 13);
  run(w, entry(S::OPT_FACE_CAMERA, 0));
  EXPECT_TRUE(w->m_bAttackUpSet);
  EXPECT_EQ(w->m_vecAttackUp, (_sVector3d{2, 0, 0}));
  // Its z along the camera's, its up the screen's right, lengths and place kept.
  EXPECT_LT(length(columnOf(m, 2) - columnOf(inv, 2) * 2), 1e-4f);
  EXPECT_LT(length(columnOf(m, 1) - columnOf(inv, 0) * 2), 1e-4f);
  EXPECT_EQ(columnOf(m, 3), (_sVector3d{0, 20, -50}));
  run(w, entry(S::OPT_ATTACK_JUMP));
  EXPECT_FALSE(w->m_bAttackUpSet) << "consumed by the jump";
  w->end();
}

// Catch, ride and release: the catch rides the camera without gravity; the
// ride keeps the offset from the vehicle while it moves; the release drops
// off at the vehicle's velocity less 2 in y; the thrown release pushes once
// by its sequence's offset. Without a vehicle the ride and the release do
// nothing.
TEST_F(SpiderOption, CatchRideAndReleaseFollowTheCameraAndTheVehicle) {
  TOptionSpider* s = make(S::TYPE_SPIDER);
  VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  VRBEnemyCameraModule& camera = s->m_Modules.m_CameraModule;
  start(s, 19);
  camera.setPriority(5);
  run(s, entry(S::OPT_CATCH));
  EXPECT_EQ(move.getDependMatrix(), gEnemyManager_getViewMatrixInv());
  EXPECT_FALSE(move.m_bGravity);
  EXPECT_TRUE(move.m_Depend.m_bCalc);
  EXPECT_EQ(camera.m_iPriority, 0);
  so.m_iFramesInStep = 3;
  move.m_vMove = {1, 1, 1};
  move.m_vRot = {1, 1, 1};
  move.m_bSkipOnce = true;
  run(s, entry(S::OPT_CATCH));
  EXPECT_EQ(move.m_vMove, _sVector3d::zero);
  EXPECT_EQ(move.m_vRot, _sVector3d::zero);
  EXPECT_FALSE(move.m_bSkipOnce);

  // Without the vehicle.
  const _sVector3d pos = move.m_vPos;
  start(s, 20);
  move.m_vMove = {1, 1, 1};
  run(s, entry(S::OPT_RIDE));
  run(s, entry(S::OPT_RELEASE));
  EXPECT_EQ(move.m_vPos, pos);
  EXPECT_EQ(move.m_vMove, (_sVector3d{1, 1, 1}));

  acpVehicle vehicle;
  vehicle.m_vPos = {-40, 0, -40};
  g_pVehicle = &vehicle;
  start(s, 20);
  run(s, entry(S::OPT_RIDE));
  EXPECT_EQ(s->m_vecAttackTargetOfs, pos - vehicle.m_vPos);
  for (int n = 1; n <= 3; ++n) {
    vehicle.m_vPos += _sVector3d{0.5f, 0, -1};
    so.m_iFramesInStep = n;
    run(s, entry(S::OPT_RIDE));
    EXPECT_EQ(move.m_vPos, vehicle.m_vPos + s->m_vecAttackTargetOfs);
    EXPECT_EQ(columnOf(*so.getWorldMatrix(0), 3), move.m_vPos);
    EXPECT_TRUE(move.m_bSkipOnce);
  }
  vehicle.m_vVelocity = {0.5f, 0, -1};
  run(s, entry(S::OPT_RELEASE));
  EXPECT_EQ(move.m_vMove, (_sVector3d{0.5f, -2, -1}));
  EXPECT_TRUE(move.m_bGravity);
  EXPECT_FALSE(move.m_Depend.m_bCalc);

  // The thrown release: the push of sequences 30 to 32 and 33, once.
  const struct {
    int sequence;
    _sVector3d offset;
  } throws[] = {{30, {-0.3f, 11.66f, 9.13f}}, {32, {-0.3f, 11.66f, 9.13f}}, {33, {0, 1.183f, -5.872f}}, {29, {}}};
  for (const auto& t : throws) {
    SCOPED_TRACE(t.sequence);
    start(s, t.sequence);
    const _sMatrix34 world = *so.getWorldMatrix(0);
    move.m_vMove = _sVector3d::zero;
    run(s, entry(S::OPT_RELEASE_THROW));
    const _sVector3d push{world.m[0][0] * t.offset.x + world.m[0][1] * t.offset.y + world.m[0][2] * t.offset.z,
                          world.m[1][0] * t.offset.x + world.m[1][1] * t.offset.y + world.m[1][2] * t.offset.z,
                          world.m[2][0] * t.offset.x + world.m[2][1] * t.offset.y + world.m[2][2] * t.offset.z};
    EXPECT_LT(length(move.m_vMove + push), 1e-5f);
    so.m_iFramesInStep = 1;
    move.m_vMove = _sVector3d::zero;
    run(s, entry(S::OPT_RELEASE_THROW));
    EXPECT_EQ(move.m_vMove, _sVector3d::zero);
  }
  s->end();

  // A 360 spider first takes the camera's rotation, keeping its place; the
  // push then follows the camera's axes.
  rig->pose({-50, 20, 0}, {-10, 20, -30});
  frame();
  TOptionSpider* w = make(S::TYPE_360);
  VRBEnemySOModule& wso = w->m_Modules.m_SOModule;
  start(w, 30);
  _sMatrix34& world = *wso.getWorldMatrix(0);
  const _sVector3d place = columnOf(world, 3);
  w->m_Modules.m_MoveModule.m_vMove = _sVector3d::zero;
  run(w, entry(S::OPT_RELEASE_THROW));
  const _sMatrix34& inv = *gEnemyManager_getViewMatrixInv();
  for (int c = 0; c < 3; ++c) EXPECT_LT(length(columnOf(world, c) - columnOf(inv, c)), 1e-5f) << c;
  EXPECT_EQ(columnOf(world, 3), place);
  const _sVector3d push = columnOf(inv, 0) * -0.3f + columnOf(inv, 1) * 11.66f + columnOf(inv, 2) * 9.13f;
  EXPECT_LT(length(w->m_Modules.m_MoveModule.m_vMove + push), 1e-4f);
  w->end();
}

// The commands of moves, timing, sound and life, one case each.
TEST_F(SpiderOption, MovesTimingSoundAndLife) {
  TOptionSpider* s = make(S::TYPE_SPIDER);
  VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  start(s, 13);

  // 19 on the stage-5 spider changes nothing; on the others it holds the body to the ground.
  run(s, entry(S::OPT_FORCE_ONGROUND));
  EXPECT_TRUE(move.m_bStickOnce);
  TOptionSpider* five = make(S::TYPE_SPIDER5);
  five->m_Modules.m_MoveModule.m_bStickOnce = false;
  run(five, entry(S::OPT_FORCE_ONGROUND));
  EXPECT_FALSE(five->m_Modules.m_MoveModule.m_bStickOnce);
  five->end();
  start(s, 13);  // the frame that made the other one went on

  // 20 halves x and z of the move so far.
  move.m_vMove = {2, 3, -4};
  run(s, entry(S::OPT_SIDEMOVE));
  EXPECT_EQ(move.m_vMove, (_sVector3d{1, 3, -2}));

  // 0, 8 (a lift of 0), 7, 9 and commands past the table change nothing.
  const _sVector3d before = move.m_vMove;
  for (int command : {int{S::OPT_NONE}, int{S::OPT_JUMP}, int{S::OPT_RUN_MARK}, int{S::OPT_DAMAGE_MARK}, 28, 1000, -1}) {
    run(s, entry(command, 0, &before));
  }
  EXPECT_EQ(move.m_vMove, before);

  // 21 and 22 once, when their frame is passed.
  {
    audiotest::RequestLogScope log;
    so.m_previous.frame = 3;
    so.m_current.frame = 4;
    for (float f : {2.0f, 3.5f, 4.0f}) {
      run(s, entryInt(S::OPT_SE, 0x2301, f));
      run(s, entryInt(S::OPT_OMQ, 7, f));
    }
    const auto cues = log.of("vrbAudio_request3d_add_base");
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].id, 0x2301u);
    const auto streams = log.of("test_request_omq");
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].file, vrbSoundGetOMQFileName(7));
  }

  // 26 ends the spider when its frame is passed; 27 sets both lives on the first step frame.
  run(s, entry(S::OPT_LIFE_MAX, 20));
  EXPECT_EQ(s->m_Modules.m_LifeModule.m_fLifeMax, 20.0f);
  EXPECT_EQ(s->m_Modules.m_LifeModule.m_fLife, 20.0f);
  so.m_iFramesInStep = 1;
  run(s, entry(S::OPT_LIFE_MAX, 30));
  EXPECT_EQ(s->m_Modules.m_LifeModule.m_fLifeMax, 20.0f);
  s->m_Modules.m_CameraModule.setPriority(5);
  run(s, entry(S::OPT_TERMINATE, 5));
  EXPECT_FALSE(s->getTerminate());
  run(s, entry(S::OPT_TERMINATE, 3.5f));
  EXPECT_TRUE(s->getTerminate());
  EXPECT_EQ(s->m_Modules.m_CameraModule.m_iPriority, 0);
  s->end();
}

// 24 crawls at the vehicle's speed plus 0.3 with the side jitter by frame
// count and id; 25 at plus 0.2, switching MOVE_L and MOVE_R on step frame 50.
TEST_F(SpiderOption, CrawlingJittersByIdAndSwitchesSidesOnFrameFifty) {
  TOptionSpider* s = make(S::TYPE_360);
  VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  acpVehicle vehicle;
  vehicle.m_vVelocity = {0.3f, 0, 0.4f};
  g_pVehicle = &vehicle;
  const _sVector3d front = so.getVecFront(), left = so.getVecLeft();
  const float jitter[4] = {2, -1, -2, 1};
  start(s, 10);
  for (u32 count = 100; count < 104; ++count) {
    ov::_sSystem::ulCount = count;
    move.m_vMove = _sVector3d::zero;
    run(s, entry(S::OPT_MOVE));
    const float c = jitter[(count + static_cast<u32>(s->getID())) % 4];
    EXPECT_LT(length(move.m_vMove - (front * 0.8f + left * c)), 1e-5f) << count;
  }
  EXPECT_GE(s->m_fMotSpeedRate, 0.5f);
  EXPECT_LE(s->m_fMotSpeedRate, 1.5f);
  g_pVehicle = nullptr;
  move.m_vMove = _sVector3d::zero;
  so.m_iFramesInStep = 49;
  s->m_iWalkSeq = 10;
  run(s, entry(S::OPT_MOVE_LR));
  EXPECT_LT(length(move.m_vMove - front * 0.2f), 1e-5f);
  EXPECT_EQ(s->m_iWalkSeq, 10);
  for (int expected : {11, 10}) {
    so.m_iFramesInStep = 50;
    run(s, entry(S::OPT_MOVE_LR));
    EXPECT_EQ(s->m_iWalkSeq, expected);
  }
  s->end();
}

// 23 with f = 30: the animation frozen until 30 frames after the spider
// first came into the screen; leaving it again does not stop the count.
TEST_F(SpiderOption, WaitingInTheScreenCountsFromTheFirstSight) {
  TOptionSpider* s = make(S::TYPE_SPIDER);
  VRBEnemyMoveModule& move = s->m_Modules.m_MoveModule;
  VRBEnemySOModule& so = s->m_Modules.m_SOModule;
  start(s, 13);
  anim(s)->_speed = 1.25f;
  const _sVector3d seen = cameraPos() + _sVector3d{0, 0, -40};
  const _sVector3d behind = cameraPos() + _sVector3d{0, 0, 40};
  int resumed = -1;
  for (int n = 0; n < 80 && resumed < 0; ++n) {
    so.m_iFramesInStep = n;
    // Out of sight for 10 frames, in sight for 5, then out again.
    move.m_vPos = n >= 10 && n < 15 ? seen : behind;
    run(s, entry(S::OPT_WAIT_IN_SCREEN, 30));
    if (anim(s)->_speed != 0) resumed = n;
  }
  EXPECT_EQ(resumed, 40);
  EXPECT_FLOAT_EQ(anim(s)->_speed, 1.25f);
  EXPECT_TRUE(s->m_bHoldDone);
  s->end();
}

}  // namespace
}  // namespace spider_option_test

}  // namespace enemytest
