// Stalactites frame by frame with the game camera driven toward them:
// shot down through the sight's sphere or the body in front of it for
// their points to the last shooter, the broken model, the set piece and
// the cue, every bullet mark flagged, the end 600 frames later; misses; a
// crash onto the ride for its damage; the sights' life with two players.
#include "game/object/breakable/tests/BreakableFixture.h"
// (the fixture first: its writer before the window headers)

#include "engine/task/IdManager.h"

namespace oso_shounyu_test {

namespace {

using namespace breakabletest;

// The stalactite hangs at (0, 50, -100); its sight point is 35 below,
// level with the camera at (0, 15, 0).
constexpr V3 kThroughSphere = {0, 23 + 8 * 2, -300};  // over the body, 8 above the sphere's centre
constexpr V3 kOnBodyOnly = {2, 17, -87};            // ends on the body, before the sphere
constexpr V3 kBodyOffCircle = {35, 16, -87};        // on the body, far outside the circle

class Stalactites : public BreakableSuite {
 protected:
  TOsoShounyu* make(int type) {
    manager = new VRBOsoManager;
    const int count = manager->setOso(type, breakabletest::at(0, 50, -100));
    auto* piece = static_cast<TOsoShounyu*>(ov::_sIdManager::get(static_cast<u32>(manager->m_aiId[count - 1])));
    id = manager->m_aiId[count - 1];
    return piece;
  }
  bool alive() const { return ov::_sIdManager::get(static_cast<u32>(id)) != nullptr; }

  VRBOsoManager* manager = nullptr;
  int id = 0;
};

TEST_F(Stalactites, ShotDownTheyPayTheLastShooterAndBreak) {
  struct Row {
    int type;
    float life;
    int hits;  // to break
    int points;
    int brokenShape;
  };
  const Row rows[] = {{VRBOso::TYPE_SHOUNYU, 10, 1, 40, 3}, {VRBOso::TYPE_DAINYU, 55, 6, 90, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    TOsoShounyu* piece = make(r.type);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(manager->getOsoNum(), 1);
    EXPECT_EQ(piece->m_Oso.m_iTimer, 6000);
    ov::_sStandardModel intact;
    ASSERT_EQ(g_pBankManager->initModel(&intact, TOsoShounyu::kModelFile, piece->row().intactModel), 1);
    EXPECT_EQ(piece->m_Oso.m_Model.getShapeHeader(), intact.getShapeHeader());
    ASSERT_EQ(piece->m_Sight.sightNum, 1);
    EXPECT_FLOAT_EQ(piece->m_Sight.sights[0].life, r.life);
    addMarks();
    frame();  // the sight wakes
    ASSERT_EQ(piece->m_Sight.getValidNumber(), 1);
    const int before[2] = {points(0), points(1)};
    const int setPieces = effects("mn_broken_syounyuu02.fnr");
    // Every hit but the last from player 2, alternately on the sphere and
    // on the body; the last from player 1.
    for (int hit = 1; hit <= r.hits; ++hit) {
      EXPECT_EQ(piece->m_Oso.m_iState, VRBOso::STATE_INTACT) << hit;
      EXPECT_EQ(marks(), 3) << hit;
      shoot(hit % 2 == 1 ? kThroughSphere : kOnBodyOnly, hit == r.hits ? 0 : 1);
      EXPECT_EQ(piece->m_Sight.checkCollisionNoModel(0) != nullptr, hit % 2 == 1) << hit;
      EXPECT_EQ(piece->m_Oso.m_Collision.m_bHit, hit % 2 == 0) << hit;
      frame();
    }
    EXPECT_EQ(piece->m_Oso.m_iState, VRBOso::STATE_BROKEN);
    EXPECT_EQ(points(0) - before[0], r.points);
    EXPECT_EQ(points(1) - before[1], 0) << "only the last shooter";
    EXPECT_EQ(cues("vrbAudio_request_add_base", VRBOsoSightModule::kCueShounyuHit), r.hits);
    EXPECT_EQ(cues("vrbAudio_request3d_add_base", TOsoShounyu::kCueBreak), 1);
    EXPECT_EQ(effects("mn_broken_syounyuu02.fnr"), setPieces + 1);
    EXPECT_EQ(marks(), 0) << "every mark of the game";
    EXPECT_EQ(piece->m_Oso.m_iTimer, 600);
    // The broken model, drawn from now on.
    ov::_sStandardModel broken;
    ASSERT_EQ(g_pBankManager->initModel(&broken, TOsoShounyu::kModelFile, r.brokenShape), 1);
    EXPECT_EQ(piece->m_Oso.m_Model.getShapeHeader(), broken.getShapeHeader());
    EXPECT_TRUE(drawn(piece->m_Oso.m_Model)) << "the rubble is drawn";
    // Shots on the rubble do nothing.
    shoot(kThroughSphere, 1);
    frame();
    EXPECT_EQ(points(1) - before[1], 0);
    frames(598);
    EXPECT_TRUE(alive());
    frames(2);
    EXPECT_FALSE(alive()) << "600 frames after the break";
    manager->terminate();
    vrbRequestLog_clear();
  }
}

TEST_F(Stalactites, MissesChangeNothing) {
  TOsoShounyu* piece = make(VRBOso::TYPE_DAINYU);
  frame();
  shoot(kBodyOffCircle);  // the body, outside the circle
  frame();
  shoot({150, 15, -250});  // nothing at all
  frame();
  EXPECT_FLOAT_EQ(piece->m_Sight.sights[0].life, 55);
  EXPECT_EQ(cues("vrbAudio_request_add_base", VRBOsoSightModule::kCueShounyuHit), 0);
  EXPECT_EQ(piece->m_Oso.m_iState, VRBOso::STATE_INTACT);
  EXPECT_EQ(points(0), 0);
}

TEST_F(Stalactites, IntactWhenTheRideArrivesTheyCrashOntoIt) {
  struct Row {
    int type;
    float damage;
  };
  for (const Row& r : {Row{VRBOso::TYPE_SHOUNYU, 10}, Row{VRBOso::TYPE_DAINYU, 15}}) {
    SCOPED_TRACE(r.type);
    acpPlayer::s_fLife = 100;
    g_pEnemyManager->m_iDamageWindow = TEnemyManager::kImmunityFrames;  // long after the last damage
    camera({0, 15, 0});
    TOsoShounyu* piece = make(r.type);
    frame();
    camera({0, 15, -65});  // 35 away: the sight shrinks for 10 frames
    addMarks();
    frames(11);
    EXPECT_EQ(piece->m_Sight.getDist(), 35);
    EXPECT_EQ(piece->m_Oso.m_iState, VRBOso::STATE_INTACT);
    EXPECT_EQ(piece->m_Sight.sightNum, 0);
    EXPECT_EQ(acpPlayer::s_fLife, 100);
    EXPECT_EQ(marks(), 3);
    frame();
    EXPECT_EQ(piece->m_Oso.m_iState, VRBOso::STATE_BROKEN);
    EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 100 - r.damage);
    EXPECT_EQ(points(0) + points(1), 0);
    EXPECT_EQ(cues("vrbAudio_request3d_add_base", TOsoShounyu::kCueBreak), 1);
    EXPECT_EQ(marks(), 0);
    frames(20);
    EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 100 - r.damage) << "one crash";
    manager->terminate();
    vrbRequestLog_clear();
  }
}

TEST_F(Stalactites, TwoPlayersDoubleTheSightsLife) {
  one.status = acpPlayer::STATUS_PLAY;
  two.status = acpPlayer::STATUS_IN_GAME;
  TOsoShounyu* small = make(VRBOso::TYPE_SHOUNYU);
  EXPECT_FLOAT_EQ(small->m_Sight.sights[0].life, 20);
  EXPECT_FLOAT_EQ(small->m_Sight.sights[0].lifeMax, 20);
  manager->terminate();
  TOsoShounyu* large = make(VRBOso::TYPE_DAINYU);
  EXPECT_FLOAT_EQ(large->m_Sight.sights[0].life, 110);
  two.status = acpPlayer::STATUS_OUT;
  manager->terminate();
  TOsoShounyu* alone = make(VRBOso::TYPE_DAINYU);
  EXPECT_FLOAT_EQ(alone->m_Sight.sights[0].life, 55);
  one.status = acpPlayer::STATUS_OUT;
}

}  // namespace

}  // namespace oso_shounyu_test
