// The signboard set frame by frame on the fixture stage's arrangement with
// the game camera driven toward it: the signboards shot down through their
// sight's sphere or their body for 10 points each (the body stands in
// front of the sphere and stops the shots it takes), three hits with one
// player and six with two; signboard d falling once a, b and c are down and
// the gates when the ride reaches a, without points or flagged marks; a
// signboard crashing onto the ride; the end once its timer ran out; a part
// whose bone the course lacks left out.
#include "game/object/breakable/tests/BreakableFixture.h"
// (the fixture first: its writer before the window headers)

#include "engine/task/IdManager.h"

namespace oso_kanban_test {

namespace {

using namespace breakabletest;

constexpr V3 kEye = {0, 20, -100};

class Signboards : public BreakableSuite {
 protected:
  TOsoKanban* make(bool withPartB = true) {
    arrange(kanbanBones(withPartB));
    manager = new VRBOsoManager;
    new_OsoKanban();
    id = manager->m_aiId[manager->m_iCount - 1];
    camera(kEye);
    return static_cast<TOsoKanban*>(ov::_sIdManager::get(static_cast<u32>(id)));
  }
  bool alive() const { return ov::_sIdManager::get(static_cast<u32>(id)) != nullptr; }
  // The world point of part i's sight.
  static V3 sightOf(const TOsoKanban& k, int i) { return osopiece::translationOf(k.m_aMatrix[i]); }
  // A shot through the top of part i's sphere, above its body, or one
  // ending on its body before the sphere.
  void hit(const TOsoKanban& k, int i, bool body, int player) const {
    V3 p = sightOf(k, i);
    if (!body) p.y += 5;
    const float reach = body ? 0.92f : 1.3f;
    shoot({eyePoint.x + (p.x - eyePoint.x) * reach, eyePoint.y + (p.y - eyePoint.y) * reach,
           eyePoint.z + (p.z - eyePoint.z) * reach},
          player);
  }

  VRBOsoManager* manager = nullptr;
  int id = 0;
};

TEST_F(Signboards, ShotDownEachPaysTenAndTheFourthFallsWithoutPoints) {
  TOsoKanban* k = make();
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->m_iIntactSighted, 3);
  EXPECT_EQ(k->m_Oso.m_iTimer, 5000);
  EXPECT_EQ(osopiece::translationOf(k->m_aMatrix[1]).z, -199.0f) << "the bone, raised 1 in z";
  frame();  // the sights wake
  for (int i = 0; i < 3; ++i) ASSERT_EQ(k->m_Sight[i].getValidNumber(), 1) << i;
  for (int i = 0; i < TOsoKanban::kPartNum; ++i) EXPECT_TRUE(drawn(k->m_aModel[i])) << i;
  addMarks();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(k->m_aiState[i], VRBOso::STATE_INTACT);
      EXPECT_EQ(marks(), i == 0 ? 3 : 0);
      hit(*k, i, n == 2, n == 3 ? i % 2 : 1 - i % 2);
      EXPECT_EQ(k->m_Sight[i].checkCollisionNoModel(0) != nullptr, n != 2) << n;
      EXPECT_EQ(k->m_Collision[i].m_bHit, n == 2) << n;
      frame();
    }
    EXPECT_EQ(k->m_aiState[i], VRBOso::STATE_BROKEN);
    EXPECT_EQ(k->m_iIntactSighted, 2 - i);
    EXPECT_EQ(points(0), 10 * ((i + 2) / 2)) << "the last shooter";
    EXPECT_EQ(points(1), 10 * ((i + 1) / 2));
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(k->m_Oso.m_iTimer, 600);
    EXPECT_EQ(effects(TOsoKanban::kParts[i].effect), 1);
    if (i < 2) {
      drawn(k->m_aModel[i]);  // the frames before
      frame();
      EXPECT_FALSE(drawn(k->m_aModel[i])) << "a fallen part is not drawn";
      EXPECT_TRUE(drawn(k->m_aModel[4]));
    }
  }
  EXPECT_EQ(cues("vrbAudio_request_add_base", VRBOsoSightModule::kCueKanbanHit), 9);
  EXPECT_EQ(cues("vrbAudio_request3d_add_base", TOsoKanban::kCueFall), 3);
  EXPECT_EQ(k->m_aiState[3], VRBOso::STATE_INTACT) << "the frame ended with c's break";
  drawn(k->m_aModel[3]);
  addMarks();
  frame();
  EXPECT_EQ(k->m_aiState[3], VRBOso::STATE_BROKEN);
  EXPECT_EQ(cues("vrbAudio_request3d_add_base", TOsoKanban::kCueFall), 4);
  EXPECT_EQ(effects("ny_kanban_d.fnr"), 1);
  EXPECT_EQ(points(0) + points(1), 30);
  EXPECT_EQ(marks(), 3) << "d's fall flags no mark";
  EXPECT_EQ(k->m_aiState[4], VRBOso::STATE_INTACT);
  EXPECT_FALSE(drawn(k->m_aModel[3]));
  EXPECT_TRUE(drawn(k->m_aModel[5]));
  // Three lowerings a frame from 600: gone once the timer reached 0, and
  // with it every mark flagged.
  frames(198);
  EXPECT_TRUE(alive());
  EXPECT_EQ(marks(), 3);
  frame();
  EXPECT_TRUE(alive());
  frame();
  EXPECT_FALSE(alive());
  EXPECT_EQ(marks(), 0);
}

TEST_F(Signboards, TwoPlayersNeedSixHits) {
  one.status = acpPlayer::STATUS_PLAY;
  two.status = acpPlayer::STATUS_PLAY;
  TOsoKanban* k = make();
  EXPECT_FLOAT_EQ(k->m_Sight[0].sights[0].life, 60);
  frame();
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(k->m_aiState[0], VRBOso::STATE_INTACT) << n;
    hit(*k, 0, n % 2 == 0, 0);
    frame();
  }
  EXPECT_EQ(k->m_aiState[0], VRBOso::STATE_BROKEN);
  one.status = two.status = acpPlayer::STATUS_OUT;
}

TEST_F(Signboards, TheGatesFallAsTheRideReachesAAndAnIntactACrashesOntoIt) {
  TOsoKanban* k = make();
  frame();
  camera({-25, 20, -165});  // 34 from a, 42 from b
  addMarks();
  frame();
  EXPECT_EQ(k->m_aiState[4], VRBOso::STATE_BROKEN);
  EXPECT_EQ(k->m_aiState[5], VRBOso::STATE_BROKEN);
  EXPECT_EQ(cues("vrbAudio_request3d_add_base", TOsoKanban::kCueGate), 2);
  EXPECT_EQ(effects("ny_gate_a.fnr") + effects("ny_gate_b.fnr"), 2);
  EXPECT_EQ(marks(), 3) << "the gates flag no mark";
  EXPECT_EQ(k->m_aiState[0], VRBOso::STATE_INTACT);
  // A's sight shrinks away over ten frames; then a falls onto the ride.
  frames(10);
  EXPECT_EQ(k->m_Sight[0].sightNum, 0);
  EXPECT_EQ(k->m_aiState[0], VRBOso::STATE_INTACT);
  EXPECT_EQ(acpPlayer::s_fLife, 100);
  frame();
  EXPECT_EQ(k->m_aiState[0], VRBOso::STATE_BROKEN);
  EXPECT_FLOAT_EQ(acpPlayer::s_fLife, 85);
  EXPECT_EQ(points(0) + points(1), 0);
  EXPECT_EQ(marks(), 0);
  EXPECT_EQ(cues("vrbAudio_request3d_add_base", TOsoKanban::kCueFall), 1);
  EXPECT_EQ(k->m_iIntactSighted, 2);
  EXPECT_EQ(k->m_aiState[1], VRBOso::STATE_INTACT);
  EXPECT_EQ(k->m_aiState[3], VRBOso::STATE_INTACT);
}

TEST_F(Signboards, APartWhoseBoneIsMissingIsLeftOutWhole) {
  TOsoKanban* k = make(false);
  EXPECT_TRUE(console.contains("TOsoKanban: no arrangement bone parts03b__esp__mon01b; part 1 is left out"));
  EXPECT_FALSE(k->m_abPlaced[1]);
  EXPECT_EQ(k->m_iIntactSighted, 2);
  EXPECT_EQ(k->m_Sight[1].sightNum, 0);
  EXPECT_EQ(k->m_Sight[1].matrix, nullptr);
  frame();
  EXPECT_FALSE(drawn(k->m_aModel[1]));
  EXPECT_TRUE(drawn(k->m_aModel[0]));
  EXPECT_EQ(k->m_Sight[1].getValidNumber(), 0);
  // A and c shot down: d falls, as b is not there.
  for (int i : {0, 2}) {
    for (int n = 0; n < 3; ++n) {
      hit(*k, i, false, 0);
      frame();
    }
  }
  frame();
  EXPECT_EQ(k->m_aiState[3], VRBOso::STATE_BROKEN);
  EXPECT_EQ(points(0), 20);
}

}  // namespace

}  // namespace oso_kanban_test
