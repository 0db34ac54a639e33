// The swinging ornament and the effect object stepped frame by frame on the
// game task system: the earring's offset and link, the pendant's turn
// toward its link, the effect's slot in a layout table fed by a test bank,
// its drawing by its owner, its attach loss and its camera targets.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

// The fixtures first: they order the writer's and the window's headers.
#include "game/object/tests/ChainModels.h"

#include "game/layout/Fenwirth.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjEffect.h"
#include "game/object/ObjOrnament.h"
#include "layout/render/QvContainer.h"

namespace ornament_effect_test {

namespace {

using objbone::positionOf;
using objtest::at;
using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

void expectClose(const V& a, const V& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}
// One absolute tolerance covers both the turn in columns 0 to 2 and the position in column 3, so
// it has to suit radians-sized values and world units alike.
void expectClose(const M& a, const M& b, float tolerance) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << ", " << c;
  }
}
// Takes its matrix by value, so the caller's pose keeps its position. With the position zeroed, a
// turn multiplied from the left acts on the axes alone and does not swing the position round the
// world origin.
M rotationOf(M m) {
  objbone::setPosition(&m, V::zero);
  return m;
}

class Ornament : public objtest::ModelTreeSuite {
 protected:
  void SetUp() override {
    ModelTreeSuite::SetUp();
    // The bone runs along -y, the same local axis the pendant later turns toward its link. The
    // bank has to be open before a test makes an earring, whose tree is built from this model.
    bank.add("system/model/si_rikpiace.efo",
             objtest::skeletonModel("si_rikpiace", {{"j_piace"}, {"j_piace_end", "j_piace", {0, -1, 0}}}));
    ASSERT_TRUE(bank.open());
  }
  // The spawner returns a task id, not a pointer. The registered pointer is first taken as the
  // task base, since dynamic_cast needs a polymorphic type to start from; an object of another
  // kind then gives null.
  TObjOrnament* earring(M* ear, int owner) {
    const int id = new_ObjOrnament_RikEarrings(ear, owner);
    auto* made = dynamic_cast<TObjOrnament*>(static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(id))));
    EXPECT_NE(made, nullptr);
    return made;
  }
  // Where the link rests: 2 down the body's pose before its turn.
  static V restPoint(const M& ear, const TObjOrnament& o) {
    // Down means the body's own -y, not the world's. For an ear at (1, 2, 3) the offset's y column
    // (0.866, -0.5, 0) times -2 gives (-1.732, 1, 0); adding the offset's position and the ear
    // gives about (-0.236, 3.007, 3.718), which is above the ear.
    return objbone::transform(ear * o.m_body.m_matAttachOffset, {0, -2, 0});
  }
};

TEST_F(Ornament, TheEarringHangsOnItsOffsetWithTheLinksValues) {
  M ear = at(1, 2, 3);
  TObjOrnament* o = earring(&ear, -1);
  EXPECT_EQ(g_standInLog.count("new_ObjOrnament_RikEarrings"), 1);
  EXPECT_EQ(g_standInLog.find("new_ObjOrnament_RikEarrings")->text, "new_ObjOrnament_RikEarrings(-1)");
  // Columns 0 to 2 hold the turn and column 3 the position. The values are written to four
  // decimals, hence the tolerance of 1e-4.
  const float rows[3][4] = {{0.1125f, 0.8660f, -0.4872f, 0.4959f},
                            {0.1948f, -0.5000f, -0.8438f, 0.0070f},
                            {-0.9744f, 0.0f, -0.2250f, 0.7180f}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(o->m_body.m_matAttachOffset.m[r][c], rows[r][c], 1e-4f) << r << c;
  }
  EXPECT_EQ(o->m_eAttachMode, TObjBase::ATTACHMODE_END);
  // The body keeps the address of the ear's matrix, not a copy. Tests move the earring by writing
  // to that matrix, which must outlive the frames stepped.
  EXPECT_EQ(o->m_body.m_pAttachMatrix, &ear);
  EXPECT_EQ(o->m_body.m_iCollisionMode, 1);
  EXPECT_FALSE(o->m_body.m_bSlopeSlip);
  EXPECT_EQ(std::vector<float>({o->m_body.m_fCollisionR, o->m_body.m_fSqueezeR}), std::vector<float>({1.0f, 1.0f}));
  const VrbObjModuleTensionalMass& link = o->m_link;
  EXPECT_EQ(link.m_matAttachOffset, objbone::translation({0, -2, 0}));
  // The link hangs from the body's world matrix while the body turns toward the link, so each
  // depends on the other's result.
  EXPECT_EQ(link.m_pParentMatrix, &o->m_body.m_matWorld);
  EXPECT_EQ(link.m_pBoneMatrix, nullptr);
  EXPECT_EQ(std::vector<float>({link.m_fMass, link.m_fDamping, link.m_fFollow, link.m_fSpringK, link.m_fSpringD,
                                link.m_fRestitution, link.m_fMaxStretch, link.m_fStretchLimit, link.m_vGravity.y}),
            std::vector<float>({0.5f, 0.0f, 0.0f, 1.2f, 0.8f, 0.5f, 0.8f, 2.0f, -16.0f}));
  EXPECT_NE(o->m_tree.getNodeByName("j_piace"), nullptr);
}

TEST_F(Ornament, AStillEarSettlesTheLinkBelowThePivotAndKeepsTheOffsetsTurn) {
  M ear = getQuaternionMatrix(getVecNormalize({1, 2, 0}), 0.7f);
  objbone::setPosition(&ear, {10, 20, 30});
  TObjOrnament* o = earring(&ear, -1);
  // With gravity on, the spring would settle where it balances the pull, away from the rest point.
  o->m_link.m_vGravity = V::zero;  // the rest point alone
  steps(600);
  expectClose(positionOf(o->m_link.m_matWorld), restPoint(ear, *o), 1e-3f);
  // A link at its rest point lies exactly on the body's link axis, so the turn toward it has angle
  // zero and the ear times the offset is all that remains.
  expectClose(o->m_body.m_matWorld, ear * o->m_body.m_matAttachOffset, 1e-3f);
  EXPECT_EQ(o->m_tree.mtxBase, o->m_body.m_matWorld);
}

// Each frame the body turns its link axis straight at the link by the
// shortest turn (no roll) and the link stays within 0.8 of its rest point.
TEST_F(Ornament, ThePendantTurnsTowardItsLinkInTheSameFrame) {
  M ear = at(0, 20, 0);
  TObjOrnament* o = earring(&ear, -1);
  step();
  float widest = 0.0f, strayed = 0.0f;
  for (int frame = 0; frame < 240; ++frame) {
    const float t = static_cast<float>(frame);
    // The swing, the sideways move and the lift repeat after about 30, 17 and 48 frames. Their
    // phases drift apart, so the 240 frames pull the link in many different combinations.
    ear = getQuaternionMatrix({0, 0, 1}, 0.8f * std::sin(t * 0.21f));
    objbone::setPosition(&ear, {6.0f * std::sin(t * 0.37f), 20.0f + 3.0f * std::cos(t * 0.13f), 0});
    step();
    // Rebuilt from the ear set just before the step, this is the body's pose before its turn. The
    // link is read after the step, so the comparison fails if the body had turned toward the
    // previous frame's link.
    const M unturned = ear * o->m_body.m_matAttachOffset;
    const V pivot = positionOf(unturned);
    const V toLink = positionOf(o->m_link.m_matWorld) - pivot;
    const V axis = objbone::rotate(unturned, {0, -1, 0});
    V turnAxis;
    float angle = 0.0f;
    getQuaternionRot(axis, toLink, &turnAxis, &angle);
    // getQuaternionRot gives toLink x axis: the turn is the negative angle.
    const M expected = getQuaternionMatrix(getVecNormalize(turnAxis), -angle) * rotationOf(unturned);
    expectClose(rotationOf(o->m_body.m_matWorld), expected, 2e-4f);
    // The turn is made about the pivot, so it must leave the body's position where the ear and the
    // offset put it.
    expectClose(positionOf(o->m_body.m_matWorld), pivot, 1e-4f);
    widest = std::max(widest, angle);
    strayed = std::max(strayed, getVecLength(positionOf(o->m_link.m_matWorld) - restPoint(ear, *o)));
  }
  // Without a real sideways pull the angle would stay near zero and the comparison above would
  // pass even for a body that does not turn.
  EXPECT_GT(widest, 0.1f) << "the ear's swings must pull the link sideways";
  // The bound is the link's m_fMaxStretch of 0.8 with a little room for rounding. The lower bound
  // after it shows that the motion stretched the link far enough to put the limit to use.
  EXPECT_LE(strayed, 0.8f + 1e-4f);
  EXPECT_GT(strayed, 0.5f);
}

// A task that reads, in its calc pass, whether the ornament's model stands
// on its body.
class TPlacedProbe : public _acpTask<TPlacedProbe> {
 public:
  // Linked right after the ornament, so in the same calc walk it runs once the ornament's own
  // calculation is done.
  explicit TPlacedProbe(TObjOrnament* o) : _acpTask<TPlacedProbe>(LINK_AFTER, o), m_pOrnament(o) {
    attachProc(_acpTaskManager::LEVEL_CALC, &TPlacedProbe::calc);
  }
  void calc() {
    // The probe outlives the ornament; the test clears the pointer once the ornament is deleted.
    if (m_pOrnament == nullptr) return;
    m_bSeen = true;
    m_bPlaced = m_pOrnament->m_tree.mtxBase == m_pOrnament->m_body.m_matWorld;
  }
  const TObjOrnament* m_pOrnament;
  bool m_bSeen = false, m_bPlaced = false;
};

TEST_F(Ornament, ItIsDrawnWithoutItsDrawFlagAndPlacedInTheFrameItEnds) {
  pose(2, {0, 20, 30}, {0, 20, 0}, 1.5707964f, 4.0f / 3.0f, 1, 1001);
  latch(2);
  ov::_sSceneManager& view = *TObjBase::getSceneManager();
  view.beginPacketList();
  M ear = at(0, 20, 0);
  TObjOrnament* o = earring(&ear, -1);
  step();
  struct Row {
    bool all, own, drawn;
  };
  // The middle row has the ornament's own flag off and still expects packets; the last has it on
  // and expects none. Only s_bDrawAll decides.
  for (const Row& r : {Row{true, true, true}, Row{true, false, true}, Row{false, true, false}}) {
    TObjBase::s_bDrawAll = r.all;
    o->m_bDrawOn = r.own;
    // The queue is not emptied between rows, so each row compares against its own starting count.
    const u32 before = view.getQueuedPacketNumber();
    o->draw();
    EXPECT_EQ(view.getQueuedPacketNumber() > before, r.drawn) << r.all << r.own;
  }
  // The flag is static and shared by all objects, so it has to be put back for whatever is drawn
  // later.
  TObjBase::s_bDrawAll = true;
  // A probe after it in the walk sees the ended earring before its deletion.
  auto* probe = new TPlacedProbe(o);
  const int id = o->m_iID;
  // A deliberately wrong place: the probe can find the model on its body only if the ending frame
  // places it again.
  o->m_tree.mtxBase = at(99, 99, 99);
  o->setTerminate(true);
  step();
  EXPECT_FALSE(alive(id));
  EXPECT_TRUE(probe->m_bSeen);
  EXPECT_TRUE(probe->m_bPlaced);
  probe->m_pOrnament = nullptr;
}

TEST_F(Ornament, AnOwnedEarringEndsTheFrameAfterItsBodyLostTheOwner) {
  TObjBase* owner = new_ObjBase(nullptr);
  M ear = at(0, 20, 0);
  TObjOrnament* o = earring(&ear, owner->m_iID);
  const int id = o->m_iID;
  step();
  // terminate() removes the owner at once, while setTerminate() waits for the next check. The loss
  // then takes three steps: the body's flag, the ornament's copy of it, and the end.
  owner->terminate();  // gone now
  step();              // the body lets go
  EXPECT_TRUE(o->m_body.m_bAttachLost);
  EXPECT_FALSE(o->m_bAttachLost);
  step();  // copied
  EXPECT_TRUE(o->m_bAttachLost);
  EXPECT_TRUE(alive(id));
  step();
  EXPECT_FALSE(alive(id));
}

// ---- The effect object ----

class Effect : public objtest::ObjectSuite {
 protected:
  void SetUp() override {
    ObjectSuite::SetUp();
    const banktest::LayoutPair pair = banktest::layoutPair();
    bank = std::make_unique<banktest::MountedBank>("effects");
    bank->add("system/effect/ny_gas01.fnd", pair.fnd);
    bank->add("system/effect/ny_gas01.fnr", pair.fnr);
    ASSERT_TRUE(bank->open());
    table = std::make_unique<vrbFenwirth>();
    // The global only borrows the table. It must be set before an effect is made, since the effect
    // takes its slot while being constructed.
    g_pFenwirth = table.get();
  }
  void TearDown() override {
    delete tasks;  // the effects free their slots while the table lives
    tasks = nullptr;
    g_pFenwirth = nullptr;
    table.reset();
    bank.reset();
    ObjectSuite::TearDown();
    QvContainer::DeleteAll();  // what the layouts released without a layout runtime
  }
  int running() const {
    int n = 0;
    for (const vrbFenwirth::SSlot& s : table->m_slot) n += s.iState == vrbFenwirth::STATE_RUNNING ? 1 : 0;
    return n;
  }
  // Valid only while the effect lives and holds a slot. Tests that look at a slot after the end
  // save its index beforehand.
  vrbFenwirth::SSlot& slotOf(const TObjEffect* e) { return table->m_slot[e->m_iSlot]; }

  std::unique_ptr<banktest::MountedBank> bank;
  std::unique_ptr<vrbFenwirth> table;
};

TEST_F(Effect, TheSlotFollowsTheBodyAndAMissingLayoutHoldsNone) {
  M carrier = at(4, 5, 6);
  auto* gas = new TObjEffect("ny_gas01.fnr", 3.0f);
  ASSERT_TRUE(gas->hasSlot());
  EXPECT_EQ(gas->m_Core.m_fCollisionR, 3.0f);
  EXPECT_EQ(slotOf(gas).eMoveType, vrbFenwirth::MOVE_MATRIX);
  // The slot points at the body's world matrix inside the effect, so it follows the body without
  // being told of each move, and has to be released before the effect's memory goes.
  EXPECT_EQ(slotOf(gas).pMatrix, &gas->m_Core.m_matWorld);
  EXPECT_TRUE(slotOf(gas).bKeep);
  gas->m_Core.setAttach(&carrier, -1);
  step();
  EXPECT_EQ(gas->m_Core.m_matWorld, carrier);
  EXPECT_EQ(running(), 1);

  console.clear();
  auto* none = new TObjEffect("ny_nothing.fnr", 1.0f);
  EXPECT_TRUE(console.contains("EM:NO FENWIRTH ny_nothing.fnr"));
  EXPECT_FALSE(none->hasSlot());
  step();
  none->setTerminate(true);
  step();
  EXPECT_EQ(running(), 1) << "the other effect's slot stays";
  const int slot = gas->m_iSlot;
  gas->setTerminate(true);
  step();
  EXPECT_EQ(table->m_slot[slot].iState, vrbFenwirth::STATE_FREE);
  // Both effects are gone, including the one that had no slot to free.
  EXPECT_EQ(TObjEffect::s_iCount, 0);
}

TEST_F(Effect, ItShowsWithItsLivingOwnerAndKeepsItsLastFlag) {
  TObjBase* owner = new_ObjBase(nullptr);  // walked before the effects
  auto* owned = new TObjEffect("ny_gas01.fnr", 1.0f);
  M carrier = at(0, 0, 0);
  owned->m_Core.setAttach(&carrier, owner->m_iID);
  auto* free = new TObjEffect("ny_gas01.fnr", 1.0f);
  struct Row {
    const char* what;
    bool ownerShows, ownDraw, all;
    bool ownedShows, freeShows;
  };
  // The owned effect takes its owner's flag in place of its own, while the free one uses its own.
  // s_bDrawAll overrides both: in the last row every other flag is on and neither shows.
  const Row rows[] = {
      {"all shown", true, true, true, true, true},
      {"the owner hidden", false, true, true, false, true},
      {"the effect's own flag off", true, false, true, true, false},
      {"nothing drawn", true, true, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TObjBase::s_bDrawAll = r.all;
    owner->m_bDrawOn = r.ownerShows;
    // Set again for each row, because a step overwrites the owned effect's flag with its owner's.
    owned->m_bDrawOn = free->m_bDrawOn = r.ownDraw;
    step();
    EXPECT_EQ(slotOf(owned).bVisible, r.ownedShows);
    EXPECT_EQ(slotOf(free).bVisible, r.freeShows);
  }
  TObjBase::s_bDrawAll = true;
  owner->m_bDrawOn = false;
  step();
  // The owner's flag is written into the effect's own m_bDrawOn. That is why the effect stays
  // hidden once the owner is gone, and why setting the flag by hand then works.
  EXPECT_FALSE(owned->m_bDrawOn);
  owner->terminate();  // gone now
  step();
  EXPECT_FALSE(slotOf(owned).bVisible) << "the last flag kept";
  owned->m_bDrawOn = true;  // no owner left to overrule it
  step();
  EXPECT_TRUE(slotOf(owned).bVisible);
}

TEST_F(Effect, AnAttachLossReachesTheAliveCheckOfTheFrameAfterNext) {
  TObjBase* owner = new_ObjBase(nullptr);
  M carrier = at(0, 0, 0);
  auto* gas = new TObjEffect("ny_gas01.fnr", 1.0f);
  gas->m_Core.setAttach(&carrier, owner->m_iID);
  // Id and slot index are read now because the object is deleted by the time they are checked.
  const int id = gas->m_iID;
  const int slot = gas->m_iSlot;
  step();
  owner->terminate();  // gone now
  step();              // the body finds it gone
  EXPECT_TRUE(gas->m_Core.m_bAttachLost);
  EXPECT_FALSE(gas->m_bAttachLost);
  step();  // the object copies the flag
  EXPECT_TRUE(gas->m_bAttachLost);
  EXPECT_TRUE(alive(id));
  step();
  EXPECT_FALSE(alive(id));
  EXPECT_EQ(table->m_slot[slot].iState, vrbFenwirth::STATE_FREE);
}

TEST_F(Effect, ItIsACameraTargetOfWeightTwentyOnlyWithAKind) {
  M carrier = at(7, 8, 9);
  auto* gas = new TObjEffect("ny_gas01.fnr", 1.0f);
  gas->m_Core.setAttach(&carrier, -1);
  for (int kind : {-1, 0, 3}) {
    gas->m_iAutoCamKind = kind;
    // Drops targets left from earlier frames, so that the count below belongs to this step alone.
    takeTargets();
    step();
    const auto targets = takeTargets();
    // Kind 0 counts as no target just like -1; only a positive kind registers one, at the position
    // of the body's world matrix.
    if (kind <= 0) {
      EXPECT_TRUE(targets.empty()) << kind;
      continue;
    }
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].position, (V{7, 8, 9}));
    EXPECT_EQ(targets[0].weight, 20.0f);
    EXPECT_EQ(targets[0].cls, kind);
  }
}

TEST_F(Effect, TheDebugSpawnerFollowsTheCamera) {
  TObjEffect* gas = new_ObjEffect(nullptr);
  ASSERT_NE(gas, nullptr);
  EXPECT_TRUE(gas->hasSlot());
  // Only the spawner's starting values are checked here, as no frame is stepped.
  EXPECT_EQ(gas->m_fAliveTime, 5.0f);
  EXPECT_TRUE(gas->m_Core.m_bFollowCamera);
  EXPECT_EQ(gas->m_Core.m_fCollisionR, 10.0f);
}

}  // namespace

}  // namespace ornament_effect_test
