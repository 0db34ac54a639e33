// The chicken frame by frame under a game camera at the origin looking down
// -z, over a flat ground and empty space, with the audio request log and a
// six-bone model in a test bank: the first frame's clucks, the gap between
// clucks, a shot's push, panic on a kill or a short life, flight over empty
// space, the end off screen, the bones' turns against the table and the
// model placed below the body.
#include "game/object/props/tests/PropFixture.h"
// (the fixture first: its writer before the window headers)

#include <cmath>
#include <vector>

#include "audio/frontend/vrb_request_log.h"
#include "game/object/ObjAnimalChicken.h"
#include "game/presentation/CameraManager.h"

namespace chicken_test {

namespace {

using namespace proptest;

constexpr int kGraceCalcs = 13;  // the life module ignores hits this long

class Chickens : public PropSuite {
 protected:
  void SetUp() override {
    PropSuite::SetUp();
    pose(acpCameraManager::CAMERA_GAME, {0, 20, 0}, {0, 20, -100}, kPi / 2, 4.0f / 3.0f, 1, 1001);
    latch(acpCameraManager::CAMERA_GAME);
  }
  void withModel(bool allBones = true) {
    std::vector<objtest::ModelNode> nodes = {{"j_root"}};
    for (const char* bone : TObjAnimalChicken::kBoneNames) {
      if (!allBones && std::string(bone) == "j_chane_L") continue;
      nodes.push_back({bone, "j_root", {1, 2, 0}});
    }
    bank.add("system/model/su_chicken.efo", objtest::skeletonModel("su_chicken", nodes));
    ASSERT_TRUE(bank.open());
  }
  static TObjAnimalChicken* at(const V& p) {
    auto* c = new TObjAnimalChicken;
    c->m_core.m_matWorld = objtest::at(p.x, p.y, p.z);
    c->m_fAliveTime = 40.0f;
    return c;
  }
  static std::vector<u32> cues() {
    std::vector<u32> out;
    for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) {
      if (e.id == TObjAnimalChicken::kCluckA || e.id == TObjAnimalChicken::kCluckB) out.push_back(e.id);
    }
    vrbRequestLog_clear();
    return out;
  }
  objtest::ModelBank bank;
};

TEST_F(Chickens, TheFirstFrameEntersNormalModeWithTwoClucksAndClucksAre2SecondsApart) {
  flat();
  TObjAnimalChicken* c = at({0, 3, -40});
  step();
  EXPECT_TRUE(c->m_bAiModeJustChanged);
  EXPECT_EQ(c->m_iAiModeSeen, TObjAnimalChicken::AIMODE_NORMAL);
  EXPECT_GT(c->m_fAiModeTime, 0.0f) << "a random offset";
  EXPECT_LT(c->m_fAiModeTime, 1.0f);
  EXPECT_EQ(cues(), (std::vector<u32>{TObjAnimalChicken::kCluckA, TObjAnimalChicken::kCluckB}));
  std::vector<int> cluckFrames;
  for (int frame = 1; frame <= 300; ++frame) {
    step();
    if (!cues().empty()) cluckFrames.push_back(frame);
  }
  ASSERT_GE(cluckFrames.size(), 2u);
  EXPECT_GE(cluckFrames[0], 120);
  for (size_t i = 1; i < cluckFrames.size(); ++i) EXPECT_GE(cluckFrames[i] - cluckFrames[i - 1], 120);
}

TEST_F(Chickens, AShotPushesItAwayAndAKillOrAShortLifeMakesItPanic) {
  struct Row {
    const char* name;
    float power;  // 0: no shot
    float life;
    bool panics;
  };
  const Row rows[] = {
      {"a graze", 10.0f, 40.0f, false},
      {"a kill", 500.0f, 40.0f, true},
      {"2.9 s left", 0.0f, 2.9f, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TObjAnimalChicken* c = at({0, 20, -40});
    c->m_core.setCollisionMode(1);
    c->m_core.m_vGravity = V::zero;
    steps(kGraceCalcs);
    c->m_iAiMode = c->m_iAiModeSeen = 8;  // no procedure: only the hit moves it
    c->m_fAliveTime = row.life;
    c->m_core.m_vVelocity = {1, 2, 3};
    const V centre = positionOf(c->m_core.m_matWorld);
    if (row.power > 0) {
      c->m_colli.m_bHit = true;
      c->m_colli.m_fPower = row.power;
      c->m_colli.m_HitResult.pos = centre + V{0, 0, 5};
    }
    step();
    EXPECT_EQ(c->m_iAiMode, row.panics ? TObjAnimalChicken::AIMODE_DEATH : 8);
    if (!row.panics) {
      EXPECT_NEAR(c->m_core.m_vVelocity.z, 3 - 10.0f, 1e-4f);
      EXPECT_NEAR(c->m_core.m_vVelocity.x, 1, 1e-4f);
      EXPECT_EQ(c->m_core.m_vAccelWorld, V::zero);
    } else {
      // From rest, the entry's forward push of 210 and then 10 a frame
      // (the body's step uses them up and damps the velocity).
      c->m_core.m_vVelocity = V::zero;
      const float keep = 1.0f - c->m_core.m_fDamping;
      step();
      EXPECT_TRUE(c->m_bAiModeJustChanged);
      EXPECT_NEAR(getVecLength(c->m_core.m_vVelocity), 210.0f / 60.0f * keep, 1e-3f);
      EXPECT_NEAR(c->m_fAliveTime, 60.0f, 1e-5f);
      const float before = getVecLength(c->m_core.m_vVelocity);
      step();
      EXPECT_LE(getVecLength(c->m_core.m_vVelocity), (before + 10.0f / 60.0f) * keep + 1e-3f);
      EXPECT_GT(getVecLength(c->m_core.m_vVelocity), before * keep);
    }
    c->setTerminate(true);
    step();
  }
}

TEST_F(Chickens, PanickingItFlapsOverEmptySpaceRunsNearTheGroundAndEndsOffScreen) {
  withModel();
  flat();
  TObjAnimalChicken* high = at({0, 200, -300});
  TObjAnimalChicken* low = at({0, 3, -60});
  high->m_iAiMode = low->m_iAiMode = TObjAnimalChicken::AIMODE_DEATH;
  steps(3);
  // Flapping tucks the legs: the lower leg bones at exactly -90 degrees.
  const M* tucked = high->boneMatrix(0);
  ASSERT_NE(tucked, nullptr);
  EXPECT_NEAR(tucked->m[0][0], 0.0f, 1e-6f);
  EXPECT_NEAR(tucked->m[1][0], -1.0f, 1e-6f);
  const M* running = low->boneMatrix(0);
  EXPECT_GT(std::fabs(running->m[0][0]), 1e-3f) << "the walk swings the leg";

  const int id = low->m_iID;
  low->m_core.m_matWorld = objtest::at(0, 3, 60);  // behind the camera
  step();
  step();
  EXPECT_FALSE(alive(id));
}

TEST_F(Chickens, TheBonesFollowTheTurnTablesAndTheModelStands3BelowTheBody) {
  withModel();
  TObjAnimalChicken* c = at({0, 20, -40});
  c->m_core.setCollisionMode(1);
  step();
  // The walk at a chosen time against the turns written out by hand.
  struct Row {
    float t;
  };
  for (const Row row : {Row{0.1f}, Row{0.7f}, Row{1.9f}}) {
    SCOPED_TRACE(row.t);
    c->walkCycle(row.t);
    const float s = std::sin(3 * row.t), co = std::cos(3 * row.t), a = std::fabs(co), s6 = std::sin(6 * row.t);
    auto expectTurns = [](const M* got, const M& want, const char* bone) {
      ASSERT_NE(got, nullptr) << bone;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(got->m[i][j], want.m[i][j]) << bone << " " << i << j;
      }
    };
    M want = M::unit;
    TObjAnimalChicken::turnZ(&want, (0.3f * s - 0.25f) * kPi);
    expectTurns(c->boneMatrix(0), want, "j_cleg_3_R");
    want = M::unit;
    if (co > 0) TObjAnimalChicken::turnZ(&want, 0.8f * kPi * a);
    expectTurns(c->boneMatrix(1), want, "j_cleg_2_R");
    want = M::unit;
    if (co < 0) TObjAnimalChicken::turnZ(&want, 0.8f * kPi * a);
    expectTurns(c->boneMatrix(3), want, "j_cleg_2_L");
    want = M::unit;
    TObjAnimalChicken::turnZ(&want, kPi / 2);
    TObjAnimalChicken::turnX(&want, 0.3f * kPi);
    TObjAnimalChicken::turnY(&want, 0.1f * kPi * a);
    TObjAnimalChicken::turnZ(&want, (0.2f * s6 - 0.3f) * kPi);
    expectTurns(c->boneMatrix(5), want, "j_chane_L");
    const M* wing = c->boneMatrix(5);
    EXPECT_EQ(wing->m[0][3], 1.0f) << "the translation stays";
  }
  // The turns themselves: a quarter turn about z takes x to y.
  M m = M::unit;
  TObjAnimalChicken::turnZ(&m, kPi / 2);
  EXPECT_NEAR(m.m[1][0], 1.0f, 1e-6f);
  EXPECT_NEAR(m.m[0][1], -1.0f, 1e-6f);

  step();
  const V body = positionOf(c->m_core.m_matWorld);
  const V model = positionOf(c->m_model.mtxBase);
  const M& w = c->m_core.m_matWorld;
  const V up{w.m[0][1], w.m[1][1], w.m[2][1]};  // the body's own y axis
  EXPECT_NEAR(model.x, body.x - 3 * up.x, 1e-4f);
  EXPECT_NEAR(model.y, body.y - 3 * up.y, 1e-4f);
  EXPECT_NEAR(model.z, body.z - 3 * up.z, 1e-4f);
}

TEST_F(Chickens, AMissingModelOrBoneIsSaidOnceAndLeftAlone) {
  TObjAnimalChicken* none = at({0, 20, -40});
  steps(3);
  EXPECT_EQ(none->boneMatrix(0), nullptr);
  EXPECT_TRUE(console.contains("TObjAnimalChicken: no model su_chicken.efo"));
  none->setTerminate(true);
  step();
  console.clear();
  withModel(false);
  TObjAnimalChicken* c = at({0, 20, -40});
  steps(3);
  EXPECT_EQ(c->boneMatrix(5), nullptr);
  EXPECT_NE(c->boneMatrix(4), nullptr);
  int said = 0;
  for (const std::string& line : console.lines()) said += line.find("lacks j_chane_L") != std::string::npos ? 1 : 0;
  EXPECT_EQ(said, 1);
}

}  // namespace

}  // namespace chicken_test
