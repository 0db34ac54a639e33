// Ropes and gun straps stepped frame by frame on the game task system over
// skeleton models in a test bank: the chain's masses, springs and segments,
// the settling of a jumping anchor (held against a twin set stepped by hand
// with a known number of settling seconds), the vehicle drop of a hold
// count of 0, and the straps in their gun's frame, hidden while the gun is
// not put.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The fixtures first: they order the writer's and the window's headers.
#include "game/object/tests/ChainModels.h"

#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjPlayerDecoration.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"

namespace rope_object_test {

namespace {

using objtest::at;
using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

// Six bones 2 apart down from "j_garlic5", which hangs 1 below the model's
// root: with the model raised by 10, the masses stand at y = 9, 7, ..., -1.
std::vector<objtest::ModelNode> garlicNodes() {
  // The root, "j_garlic5" and the five run bones make seven nodes, but a rope rooted at
  // "j_garlic5" gets six masses, since "j_top" lies above its root.
  std::vector<objtest::ModelNode> nodes{{"j_top"}, {"j_garlic5", "j_top", {0, -1, 0}}};
  for (const objtest::ModelNode& n : objtest::boneRun("j_g", 5, "j_garlic5", {0, -2, 0})) nodes.push_back(n);
  return nodes;
}

// Fixture for ropes and straps: it fills the bank with small models and points the global players
// at its own two, both with their guns put. Tests hide a marked rope by clearing gunPut on one of
// them.
class Rope : public objtest::ModelTreeSuite {
 protected:
  void SetUp() override {
    ModelTreeSuite::SetUp();
    bank.add("system/model/oso_ny_garlic.efo", objtest::skeletonModel("oso_ny_garlic", garlicNodes()));
    bank.add("system/model/si_one.efo", objtest::skeletonModel("si_one", {{"j_one"}}));
    // Two nodes share the name "j_r", so a rope rooted there cannot tell which is meant and must
    // come out empty.
    bank.add(
        "system/model/si_twice.efo",
        objtest::skeletonModel("si_twice", {{"j_top"}, {"j_r", "j_top", {0, -1, 0}}, {"j_r", "j_top", {1, -1, 0}}}));
    // Forty bones in a row, eight more than the 32 masses a set takes.
    bank.add("system/model/si_long.efo",
             objtest::skeletonModel("si_long", objtest::boneRun("j_l", 40, "", {0, -1, 0})));
    for (const objtest::ChainModel& m : objtest::kChainModels) {
      if (std::string(m.file) == "ny_strap.efo") bank.add("system/model/ny_strap.efo", objtest::chainModel(m));
    }
    ASSERT_TRUE(bank.open());
    one.gunPut = two.gunPut = 1;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
  }
  void TearDown() override {
    // The globals point at members of this fixture, so they are cleared before it is destroyed.
    g_pPlayer1 = g_pPlayer2 = nullptr;
    ModelTreeSuite::TearDown();
  }

  // Copies the positions in mass order, so a list taken before a step still holds the old values
  // afterwards.
  static std::vector<V> positions(const VrbObjModuleMSD& set) {
    std::vector<V> out;
    for (int i = 0; i < set.m_iMassNum; ++i) out.push_back(set.m_pMass[i]->m_vPos);
    return out;
  }
  static int segments(const VrbObjModuleLineTree& line) {
    int n = 0;
    // The first segment is a member of the rope and exists even when set-up failed, so a segment
    // without a node ends the count: an empty rope gives 0, not 1.
    for (const VrbObjModuleLineTree* s = &line; s != nullptr && s->m_pNode != nullptr; s = s->m_pNext) ++n;
    return n;
  }
  // Whether drawing the object queues anything in the main view.
  bool drawn(TObjBase* object) {
    ov::_sSceneManager& view = *TObjBase::getSceneManager();
    // Only growth of the queue counts, so packets left by earlier draws in the same list do no
    // harm.
    const u32 before = view.getQueuedPacketNumber();
    object->draw();
    return view.getQueuedPacketNumber() > before;
  }
  void lookAtOrigin() {
    pose(2, {0, 0, 60}, {0, 0, 0}, 1.5707964f, 4.0f / 3.0f, 1, 1001);
    latch(2);
    TObjBase::getSceneManager()->beginPacketList();
  }

  // Each test gets a new fixture, so a gunPut changed in one test does not reach the next.
  acpPlayer one{0}, two{1};
};

TEST_F(Rope, SetUpGivesOneMassPerBoneAlongTheFirstChildren) {
  struct Row {
    const char* model;
    const char* root;
    int masses;
    const char* said;  // a console line, or null
  };
  // A chain that is too long is cut at 32 masses and reported; a missing model, an unknown root
  // and a doubled root each leave a rope with no masses.
  const Row rows[] = {
      {"oso_ny_garlic.efo", "j_garlic5", 6, nullptr},
      {"si_one.efo", "j_one", 1, nullptr},
      {"si_long.efo", "j_l1", 32, "no room for a mass past 32"},
      {"si_missing.efo", "j_one", 0, "TObjMsdRope: no model \"si_missing.efo\""},
      {"oso_ny_garlic.efo", "j_nothing", 0, "no single node \"j_nothing\""},
      {"si_twice.efo", "j_r", 0, "no single node \"j_r\""},
  };
  for (const Row& r : rows) {
    // Emptied for each row, so that a message from an earlier rope cannot satisfy this one's
    // check.
    console.clear();
    auto* rope = new TObjMsdRope(r.model, r.root);
    SCOPED_TRACE(std::string(r.model) + " " + r.root);
    EXPECT_EQ(rope->m_msd.m_iMassNum, r.masses);
    // Each spring joins two neighbours, so 6 masses give 5 springs and 1 gives none; the condition
    // keeps an empty rope from expecting -1.
    EXPECT_EQ(rope->m_msd.m_iSpringNum, r.masses > 0 ? r.masses - 1 : 0);
    EXPECT_EQ(segments(rope->m_lineTree), r.masses);
    EXPECT_EQ(rope->m_eAttachMode, TObjBase::ATTACHMODE_NONE);
    if (r.said != nullptr) {
      EXPECT_TRUE(console.contains(r.said));
    }
    int i = 0;
    for (const VrbObjModuleLineTree* s = &rope->m_lineTree; i < r.masses; s = s->m_pNext, ++i) {
      // The segment holds the address of the mass's position, not a copy, so it follows the mass
      // as it moves.
      EXPECT_EQ(s->m_pTarget, &rope->m_msd.m_pMass[i]->m_vPos) << i;
    }
    rope->setTerminate(true);
  }
  // Ending is only requested above; this frame lets the ropes of the table go before the next one
  // is made.
  step();

  auto* garlic = new TObjMsdRope("oso_ny_garlic.efo", "j_garlic5");
  const VrbObjModuleMSD& set = garlic->m_msd;
  for (int i = 0; i < 6; ++i) {
    const VrbObjModuleMass& m = *set.m_pMass[i];
    EXPECT_EQ(m.m_vPos, (V{0, 9.0f - 2.0f * static_cast<float>(i), 0})) << i;
    EXPECT_EQ(
        std::vector<float>({m.m_fMass, m.m_fDamping, m.m_fRestitution, m.m_fFriction, m.m_fFriction2, m.m_fCollisionR}),
        std::vector<float>({0.1f, 0.1f, 0.5f, 0.8f, 0.8f, 0.0f}));
  }
  for (int i = 0; i < 5; ++i) {
    const VrbObjModuleSpring& s = *set.m_pSpring[i];
    EXPECT_EQ(s.m_pMassA, set.m_pMass[i]);
    EXPECT_EQ(s.m_pMassB, set.m_pMass[i + 1]);
    // The rest length of 2 is the distance between neighbouring bones, so the chain starts with
    // its springs unstretched.
    EXPECT_EQ(std::vector<float>({s.m_fK, s.m_fC, s.m_fLength}), std::vector<float>({4.0f, 10.0f, 2.0f}));
  }
  // The second friction keeps its 0.8 through this call, while the last two values reach the
  // springs' stiffness and the rope's own spring damping.
  garlic->setPramAll(0.2f, 0.3f, 0.4f, 0.5f, 6.0f, 7.0f);
  EXPECT_EQ(set.m_pMass[5]->m_fFriction2, 0.8f);
  EXPECT_EQ(set.m_pSpring[4]->m_fK, 6.0f);
  EXPECT_EQ(garlic->m_fSpringDamping, 7.0f);
}

// The rope's set against a twin stepped by hand: a jump of more than 10 is
// settled by one second in the same frame and the model placed at rest.
TEST_F(Rope, AJumpOfTheAnchorIsSettledInTheSameFrame) {
  M follow = at(0, 9, 0);
  auto* rope = new TObjMsdRope("oso_ny_garlic.efo", "j_garlic5");
  auto* twin = new TObjMsdRope("oso_ny_garlic.efo", "j_garlic5");
  // With its calc off, step() leaves the twin's masses alone, so the calls in the loop below are
  // its only motion.
  twin->m_bCalcOn = false;  // only its alive check runs
  EXPECT_EQ(rope->setAttach(&follow, -1, TObjBase::ATTACHMODE_END), rope->m_iID);
  EXPECT_EQ(rope->m_eAttachMode, TObjBase::ATTACHMODE_END);
  twin->setAttach(&follow, -1, TObjBase::ATTACHMODE_END);
  struct Row {
    const char* what;
    V to;
    int settlings;
  };
  // The distance is measured from the anchor's place in the row before: x from 0 to 25 is 25 and
  // settles, 25 to 35 is exactly 10 and does not, z from 0 to 10.5 settles again. The limit itself
  // is therefore still an ordinary move.
  const Row rows[] = {
      {"a first frame of 9 from the origin", {0, 9, 0}, 0},
      {"still", {0, 9, 0}, 0},
      {"a jump of 25", {25, 9, 0}, 1},
      {"a move of exactly 10", {35, 9, 0}, 0},
      {"a move of 10.5", {35, 9, 10.5f}, 1},
      {"a small move", {36, 9, 10.5f}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Both sets read this one matrix through the pointer given to setAttach, so writing it here
    // moves both anchors.
    objbone::setPosition(&follow, r.to);
    step();
    // The ordinary step comes first and the settling after it, as in the rope. The positions are
    // compared exactly, so another order or an extra settling would show.
    twin->m_msd.calc();
    for (int i = 0; i < r.settlings; ++i) twin->m_msd.idleSec(1.0f);
    EXPECT_EQ(positions(rope->m_msd), positions(twin->m_msd));
    // The model is placed from the first mass after any settling, so it sits where the anchor
    // ended in this same frame.
    EXPECT_EQ(objbone::positionOf(rope->m_tree.mtxBase), rope->m_msd.m_pMass[0]->m_vPos);
  }
}

// Three ropes start with a hold count of 1, which one frame brings to 0. The attached one keeps
// its anchor, the loose one drops whole, and the one whose first mass follows the camera is left
// out of the drop.
TEST_F(Rope, AHoldCountOfZeroDropsTheFreeMassesBelowTheVehicle) {
  vehicle.m_vPos = {100, 20, 50};
  M follow = at(0, 9, 0);
  auto* rope = new TObjMsdRope("oso_ny_garlic.efo", "j_garlic5");
  rope->setAttach(&follow, -1, TObjBase::ATTACHMODE_NONE);
  auto* loose = new TObjMsdRope("oso_ny_garlic.efo", "j_garlic5");
  auto* strapLike = new TObjMsdRope("oso_ny_garlic.efo", "j_garlic5");
  strapLike->m_msd.m_pMass[0]->m_bFollowCamera = true;
  for (TObjMsdRope* r : {rope, loose, strapLike}) r->m_msd.m_pMass[0]->m_iHoldCount = 1;
  const M base = rope->m_tree.mtxBase;
  step();
  EXPECT_EQ(rope->m_msd.m_pMass[0]->m_iHoldCount, 0);
  EXPECT_EQ(rope->m_msd.m_pMass[0]->m_vPos, (V{0, 9, 0})) << "the anchor follows";
  // The masses land 5 below the vehicle: its y of 20 gives 15, with x and z unchanged.
  for (int i = 1; i < 6; ++i) EXPECT_EQ(rope->m_msd.m_pMass[i]->m_vPos, (V{100, 15, 50})) << i;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(loose->m_msd.m_pMass[i]->m_vPos, (V{100, 15, 50})) << i;
  // A dropped mass would stand at x = 100, so an x below 1 shows that this rope stayed near its
  // start.
  EXPECT_LT(strapLike->m_msd.m_pMass[5]->m_vPos.x, 1.0f) << "a camera follower is not dropped";
  EXPECT_EQ(rope->m_tree.mtxBase, base) << "the model stays this frame";

  // Without a vehicle nothing moves them.
  auto* alone = new TObjMsdRope("oso_ny_garlic.efo", "j_garlic5");
  alone->m_msd.m_pMass[0]->m_iHoldCount = 1;
  g_pVehicle = nullptr;
  step();
  EXPECT_LT(alone->m_msd.m_pMass[5]->m_vPos.x, 1.0f);
  g_pVehicle = &vehicle;
}

TEST_F(Rope, APlayerMarkTiesTheRopeToItsPlayersGun) {
  lookAtOrigin();
  auto* marked = new TObjMsdRope("oso_ny_garlic.efo", "j_garlic5");
  marked->m_msd.m_pMass[0]->m_bGunStrap1 = true;
  // A finite life makes ageing visible: any frame in which the alive check runs lowers it below 1.
  marked->m_fAliveTime = 1.0f;
  auto* plain = new TObjMsdRope("oso_ny_garlic.efo", "j_garlic5");
  plain->m_fAliveTime = 1.0f;
  one.gunPut = 0;
  const std::vector<V> frozen = positions(marked->m_msd);
  step();
  EXPECT_EQ(positions(marked->m_msd), frozen);
  EXPECT_EQ(marked->m_fAliveTime, 1.0f) << "not even the alive check";
  EXPECT_FALSE(drawn(marked));
  EXPECT_LT(plain->m_fAliveTime, 1.0f) << "a rope without a mark ignores the guns";
  EXPECT_TRUE(drawn(plain));
  one.gunPut = 1;
  step();
  EXPECT_LT(marked->m_fAliveTime, 1.0f);
  EXPECT_NE(positions(marked->m_msd), frozen);
  EXPECT_TRUE(drawn(marked));
  // The object's own draw switch still hides the rope while the gun is put.
  marked->m_bDrawOn = false;
  EXPECT_FALSE(drawn(marked));
}

// ---- Gun straps ----

class Strap : public Rope {
 protected:
  // The gun turned by `degrees` about y and placed at p.
  static M gunAt(float degrees, V p) {
    M g = getQuaternionMatrix({0, 1, 0}, degrees * ov::_sMath::PI / 180.0f);
    objbone::setPosition(&g, p);
    return g;
  }
  // Takes the matrix by value, so clearing the position leaves the caller's gun where it is.
  static M rotationOf(M m) {
    objbone::setPosition(&m, V::zero);
    return m;
  }
  TObjMsdRopePlayer* strapOf(int player, M* gun) {
    const int id =
        player == 1 ? new_ObjRopePlayer_ArmsGunDecoration01(gun) : new_ObjRopePlayer_ArmsGunDecoration02(gun);
    // The factory returns only an id, so the task is looked up by it; the dynamic cast yields null
    // if the id names another kind of object.
    auto* strap =
        dynamic_cast<TObjMsdRopePlayer*>(static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(id))));
    EXPECT_NE(strap, nullptr);
    return strap;
  }
};

TEST_F(Strap, TheFactoriesHangTheStrapBetweenTwoPointsOfTheGun) {
  M gun = gunAt(30, {5, 6, 7});
  TObjMsdRopePlayer* strap = strapOf(1, &gun);
  TObjMsdRopePlayer* other = strapOf(2, &gun);
  EXPECT_EQ(g_standInLog.count("new_ObjRopePlayer_ArmsGunDecoration01"), 1);
  EXPECT_EQ(g_standInLog.count("new_ObjRopePlayer_ArmsGunDecoration02"), 1);
  const VrbObjModuleMSD& set = strap->m_msd;
  ASSERT_EQ(set.m_iMassNum, 3);
  const VrbObjModuleMass& front = *set.m_pMass[0];
  const VrbObjModuleMass& back = *set.m_pMass[2];
  EXPECT_TRUE(front.m_bGunStrap1);
  EXPECT_FALSE(front.m_bGunStrap2);
  EXPECT_TRUE(other->m_msd.m_pMass[0]->m_bGunStrap2);
  // Both ends hang from the strap's own matrix rather than from the gun's, and the middle mass is
  // free to swing between them.
  EXPECT_EQ(front.m_pAttachMatrix, &strap->m_matStrap);
  EXPECT_EQ(back.m_pAttachMatrix, &strap->m_matStrap);
  EXPECT_EQ(set.m_pMass[1]->m_pAttachMatrix, nullptr);
  EXPECT_EQ(strap->m_fAliveTime, TObjBase::kEndless);
  EXPECT_EQ(std::vector<float>({front.m_fMass, front.m_fDamping, front.m_fRestitution, front.m_fFriction,
                                set.m_pSpring[0]->m_fK, set.m_pSpring[0]->m_fC}),
            std::vector<float>({0.1f, 2.0f, 0.8f, 0.3f, 3.0f, 32.0f}));
  EXPECT_EQ(set.m_pMass[1]->m_iCollisionMode, 1);
  EXPECT_EQ(strap->m_lineTree.m_iJointMode, 0);
  EXPECT_EQ(strap->m_lineTree.m_iTwistMode, 1);

  // Three frames of settling in leave the model where it was made.
  const M made = strap->m_tree.mtxBase;
  // The model stays put for the first three frames and is placed on the gun from the fourth, which
  // is why the check after the loop needs one more step.
  for (int frame = 1; frame <= 3; ++frame) {
    step();
    EXPECT_EQ(strap->m_tree.mtxBase, made) << frame;
  }
  const M turn = rotationOf(gun);
  const auto near = [](V a, V b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
  };
  // Only the gun's turn enters the masses' positions; its place at (5, 6, 7) is not added, because
  // the set is simulated in a frame that turns with the gun but does not travel with it.
  near(front.m_vPos, objbone::rotate(turn, {0, -0.199f, 3.648f}));
  near(back.m_vPos, objbone::rotate(turn, {0, -3, 0}));
  step();
  EXPECT_EQ(strap->m_tree.mtxBase, gun * front.m_matAttachOffset);
}

// A twin strap of player 2, whose gun is never put, is stepped by hand with
// the settlings the rule asks for; both sets must match exactly.
TEST_F(Strap, ItSwingsWithTheGunsTurnsAndNotWithItsMoves) {
  M gun = gunAt(0, {0, 0, 0});
  M twinGun = gun;
  TObjMsdRopePlayer* strap = strapOf(1, &gun);
  TObjMsdRopePlayer* twin = strapOf(2, &twinGun);
  // Keeps step() from touching the twin, whose masses then move only through the calls made by
  // hand below.
  two.gunPut = 0;
  struct Row {
    const char* what;
    M gun;
    int settlings;
  };
  // The front anchor lies 3.648 from the y axis, so a turn by an angle moves it 2 * 3.648 *
  // sin(angle / 2): 47 degrees give 2.91 and no settling, 50 give 3.08 and one. The 120 degree
  // turn would move it 6.32 but falls within the three frames of settling in, where no extra
  // second is run.
  const Row rows[] = {
      {"settling in 1", gunAt(0, {0, 0, 0}), 0},
      {"settling in 2", gunAt(0, {0, 0, 0}), 0},
      {"settling in 3 with a wide turn", gunAt(120, {0, 0, 0}), 0},
      {"hanging", gunAt(120, {0, 0, 0}), 0},
      {"a turn of 20 moves the anchor 1.27", gunAt(140, {0, 0, 0}), 0},
      {"a turn of 90 moves it 5.16", gunAt(230, {0, 0, 0}), 1},
      {"a move of 500 moves nothing", gunAt(230, {500, 0, 0}), 0},
      {"a turn of 47 moves it 2.91", gunAt(277, {500, 0, 0}), 0},
      {"a turn of 50 moves it 3.08", gunAt(327, {0, 40, 0}), 1},
  };
  int frame = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ++frame;
    gun = r.gun;
    step();
    // The position is dropped here as the strap does it, so the row that moves the gun by 500
    // leaves the twin's anchors unmoved.
    twin->m_matStrap = rotationOf(r.gun);
    twin->m_msd.calc();
    for (int i = 0; i < r.settlings; ++i) twin->m_msd.idleSec(1.0f);
    EXPECT_EQ(positions(strap->m_msd), positions(twin->m_msd));
    if (frame > 3) {
      // The whole gun matrix is used for the model, so moves of the gun that never reach the
      // masses still carry the drawn strap along.
      EXPECT_EQ(strap->m_tree.mtxBase, gun * strap->m_msd.m_pMass[0]->m_matAttachOffset);
    }
  }
}

// The gun counts as not put both when there is no player and when the player's gunPut is 0. Each
// case freezes the strap, then brings it back and checks that it settles in anew.
TEST_F(Strap, WhileTheGunIsNotPutItNeitherStepsAgesNorDraws) {
  lookAtOrigin();
  M gun = gunAt(0, {0, 0, -5});
  TObjMsdRopePlayer* strap = strapOf(1, &gun);
  strap->m_fAliveTime = 5.0f;
  // Six frames take the strap past its three frames of settling in, so it is on the gun before it
  // is hidden.
  steps(6);
  EXPECT_TRUE(drawn(strap));
  for (acpPlayer* missing : {static_cast<acpPlayer*>(nullptr), &one}) {
    const float life = strap->m_fAliveTime;
    one.gunPut = 0;
    g_pPlayer1 = missing;
    const std::vector<V> frozen = positions(strap->m_msd);
    // The gun turns while the strap is hidden, so a strap that still followed it would show
    // changed positions.
    gun = gunAt(90, {0, 0, -5});
    steps(2);
    EXPECT_EQ(positions(strap->m_msd), frozen);
    EXPECT_EQ(strap->m_fAliveTime, life);
    // The hold count is back at 3 while hidden, so after the gun returns the model again waits
    // three frames and takes its place in the fourth.
    EXPECT_EQ(strap->m_msd.m_pMass[0]->m_iHoldCount, 3);
    EXPECT_FALSE(drawn(strap));
    g_pPlayer1 = &one;
    one.gunPut = 1;
    const M base = strap->m_tree.mtxBase;
    for (int frame = 1; frame <= 3; ++frame) {
      step();
      EXPECT_EQ(strap->m_tree.mtxBase, base) << frame;
    }
    EXPECT_NE(positions(strap->m_msd), frozen);
    step();
    EXPECT_EQ(strap->m_tree.mtxBase, gun * strap->m_msd.m_pMass[0]->m_matAttachOffset);
    EXPECT_TRUE(drawn(strap));
    // Turns the gun back and runs two frames, so that the second case also begins with a strap in
    // use and a turn of 90 degrees ahead.
    gun = gunAt(0, {0, 0, -5});
    steps(2);
  }
}

TEST_F(Strap, TheArmsEndTheirStrapByItsId) {
  M gun = gunAt(0, {0, 0, 0});
  const int id = new_ObjRopePlayer_ArmsGunDecoration01(&gun);
  ASSERT_TRUE(alive(id));
  EXPECT_EQ(TObjMsdRopePlayer::s_iCount, 1);
  // Asking the strap to end does not remove it at once; the id and the count are checked after the
  // next frame, when both must be gone.
  static_cast<TObjBase*>(static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(id))))->setTerminate(true);
  step();
  EXPECT_FALSE(alive(id));
  EXPECT_EQ(TObjMsdRopePlayer::s_iCount, 0);
}

}  // namespace

}  // namespace rope_object_test
