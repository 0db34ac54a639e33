// The layout instance table: starting layouts from the bank's layout files,
// the slot contract (the reserve, a full table, negative data numbers), the
// frees, the placement overloads and the placement by move type, owner
// binding, delayed requests and dialogue lines, the HUD text arrays and the
// runtime's text tables they bind through, the debug counters and test
// spawner, the blade blur on a model's nodes, the storage's lifetime, the
// 2D projection and the layout layer's camera and packets, and the
// story-scene player and action sequences as the course scripts use them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

// The fixtures first: their vertex formats must come before the GL headers.
#include "game/shell/tests/BankFixtures.h"

#include "anim/SceneObject.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/task/IdManager.h"
#include "game/layout/ActionSequence.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/GameState.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"
#include "platform/arcade/game/System.h"

namespace layout_table_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// Gives each test a new table over a small system bank packed on the spot. A suite that needs more
// layouts derives from this and overrides addFiles; tests then work on m_slot directly, writing
// slot fields by hand to set up states that would take many frames to reach.
class LayoutTable : public banktest::BankSuite {
 protected:
  // The order matters: addFiles has to run before the files are packed, and the bank must be open
  // and published in g_pBankManager before the table is built. A failed ASSERT here leaves table
  // null; the test body is then skipped, but TearDown still runs and its reset of a null pointer
  // does nothing.
  void SetUp() override {
    BankSuite::SetUp();
    startLayoutRuntime();
    std::map<std::string, banktest::Bytes> files = banktest::systemFiles(dir);
    addFiles(files);
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "system.xaf", files).c_str()));
    g_pBankManager = banks.get();
    // Built last, and ready for use straight from the constructor: tests start slots without
    // calling init first, and g_pFNScene is already set.
    table = std::make_unique<vrbFenwirth>();
  }
  // The table goes while the bank pointer is still valid, and the pointer is cleared after it. The
  // pause flag is global and a test here leaves it set, so it is cleared before the next test can
  // inherit it.
  void TearDown() override {
    table.reset();
    g_pBankManager = nullptr;
    g_bContinuePause = false;
    BankSuite::TearDown();
  }
  // Layouts a suite adds to the system fixture's.
  virtual void addFiles(std::map<std::string, banktest::Bytes>& /*files*/) {}
  // Counts slots in STATE_RUNNING alone. A slot marked ended drops out of the count although it
  // still holds its layout, which the expectations with subtracted numbers below depend on.
  int running() const {
    int n = 0;
    for (const vrbFenwirth::SSlot& s : table->m_slot) n += s.iState == vrbFenwirth::STATE_RUNNING ? 1 : 0;
    return n;
  }

  // Held by pointer so that a test can destroy the table halfway and look at what is left.
  std::unique_ptr<vrbFenwirth> table;
};

TEST_F(LayoutTable, ALayoutOfTheBankStartsInASlotAndItsTrunkAdvancesWithExec) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  // Stops the test on a failed look-up: set would hand the negative number back as if it were a
  // slot, and it would then index m_slot.
  ASSERT_GE(data, 0);
  EXPECT_EQ(table->getDataNo("hud/nothing.fnr", 0), -1);
  EXPECT_EQ(table->getDataNo("hud/nothing.fnr", 2), -1);

  const int slot = table->set(data);
  ASSERT_EQ(slot, 0);
  const vrbFenwirth::SSlot& s = table->m_slot[slot];
  EXPECT_EQ(s.iState, vrbFenwirth::STATE_RUNNING);
  EXPECT_EQ(s.iDataNo, data);
  EXPECT_TRUE(s.bVisible);
  EXPECT_TRUE(s.bPausable);
  EXPECT_EQ(s.fScale, 1.0f);
  EXPECT_EQ(s.pTrunk->_status._pDataInst, g_pBankManager->getLayoutResourceSlot(data).pInstance);
  const int idle = table->set(data, vrbFenwirth::MOVE_POS_DIR, 3);
  EXPECT_EQ(idle, 1);
  EXPECT_EQ(table->m_slot[idle].iTrunkNo, 3);
  EXPECT_EQ(table->m_slot[idle].pTrunk->flags, 0u) << "the layout has no trunk 3: its trunk stays idle";
  // Started before the first frame, so both clocks run together until the pause separates them.
  const int second = table->set(data, vrbFenwirth::MOVE_POS_DIR, 0);

  // One exec moves a running trunk on by one frame, so three rounds bring the time to 3.
  for (int frame = 0; frame < 3; ++frame) {
    table->exec();
    table->draw();
  }
  EXPECT_EQ(table->getNowTime(slot), 3);
  // Pausable slots stand still during the continue pause; others go on.
  table->m_slot[second].bPausable = false;
  g_bContinuePause = true;
  table->exec();
  table->draw();
  // The pausable slot stays at 3 through the paused frame while the other goes from 3 to 4.
  EXPECT_EQ(table->getNowTime(slot), 3);
  EXPECT_EQ(table->getNowTime(second), 4);
  // A number below the table and a slot with nothing in it both read as time 0, so callers need
  // not test the slot first.
  EXPECT_EQ(table->getNowTime(-1), 0);
  EXPECT_EQ(table->getNowTime(200), 0);
}

TEST_F(LayoutTable, SlotsComeBelowTheReserveAndAFullTableGivesNoSlot) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  ASSERT_GE(data, 0);
  // A negative data number comes back unchanged, so the result of a failed look-up can go straight
  // into set. Using -5 shows that the number itself returns and not a fixed -1.
  EXPECT_EQ(table->set(-5), -5);
  EXPECT_EQ(table->set(-1, vrbFenwirth::MOVE_NONE, 0), -1);
  EXPECT_EQ(running(), 0);

  // The lowest free slot is handed out first, so the i-th start gets slot i. With kReserveFirst
  // starts the part below the reserve is full.
  for (int i = 0; i < vrbFenwirth::kReserveFirst; ++i) ASSERT_EQ(table->set(data), i);
  // Every slot getNo hands out is taken, and none is an effect to reuse.
  EXPECT_EQ(table->set(data), -1);
  EXPECT_EQ(count("too much Fenwirth"), 1);
  EXPECT_EQ(running(), vrbFenwirth::kReserveFirst);
  // The reserve slot looked at on the way is not left reserved.
  EXPECT_EQ(table->m_slot[vrbFenwirth::kReserveFirst].iState, vrbFenwirth::STATE_FREE);

  // With a running effect placed by value, the next start takes its slot.
  table->m_slot[7].iDrawGroup = 0;
  table->m_slot[7].eMoveType = vrbFenwirth::MOVE_POS_DIR;
  table->m_slot[9].iDrawGroup = 0;
  table->m_slot[9].eMoveType = vrbFenwirth::MOVE_POS_DIR;
  // Slots 7 and 9 are both replaceable now; the lower one is taken. The number of running layouts
  // stays the same because one replaces another.
  EXPECT_EQ(table->set(data), 7);
  EXPECT_EQ(table->m_slot[7].iDrawGroup, 1) << "started afresh";
  // Reuse must not spill over into the reserve slots.
  for (int i = vrbFenwirth::kReserveFirst; i < vrbFenwirth::kSlotNum; ++i) {
    EXPECT_NE(table->m_slot[i].iState, vrbFenwirth::STATE_RUNNING) << i;
  }

  // del: -1 and numbers past the table are ignored; effectDelete frees the
  // running game effects only.
  table->del(-1);
  // kSlotNum is one past the last index, the first number a bounds check must refuse.
  table->del(vrbFenwirth::kSlotNum);
  EXPECT_EQ(running(), vrbFenwirth::kReserveFirst);
  // Slot 9 is still an effect from the reuse step above, so the sweep meets two running effects, 9
  // and 20, and one ended, 21, and frees the ended one too. The running count falls by three: 21
  // left it when it was marked ended, 9 and 20 when they were freed.
  table->m_slot[20].iDrawGroup = 0;
  table->m_slot[21].iDrawGroup = 0;
  table->m_slot[21].iState = vrbFenwirth::STATE_ENDED;
  table->effectDelete();
  for (int i : {9, 20, 21}) EXPECT_EQ(table->m_slot[i].iState, vrbFenwirth::STATE_FREE) << i;
  EXPECT_EQ(running(), vrbFenwirth::kReserveFirst - 3);
  table->del(3);
  EXPECT_EQ(table->m_slot[3].iState, vrbFenwirth::STATE_FREE);
  // Slots 9, 20 and 21 are free as well at this point; the lowest number wins again.
  EXPECT_EQ(table->set(data), 3);
}

// Follows the two-step end of a layout: draw sees the trunk's ended flag and turns the slot to
// STATE_ENDED, then the next exec frees it. Slot 0 goes the whole way, slot 1 is held by bKeep,
// and slot 2 is held by its move type.
TEST_F(LayoutTable, EndedSlotsAreFreedByExecUnlessKeptOrStoryScenes) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  for (int i = 0; i < 3; ++i) table->set(data);
  table->m_slot[1].bKeep = true;
  table->m_slot[2].eMoveType = vrbFenwirth::MOVE_SCENE;
  // Raising the flag by hand stands for a layout that has played to its end.
  for (int i = 0; i < 3; ++i) table->m_slot[i].pTrunk->flags |= FnkTrunk::FLAG_ENDED;
  table->draw();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(table->m_slot[i].iState, vrbFenwirth::STATE_ENDED) << i;
  table->exec();
  EXPECT_EQ(table->m_slot[0].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(table->m_slot[1].iState, vrbFenwirth::STATE_ENDED);
  EXPECT_EQ(table->m_slot[2].iState, vrbFenwirth::STATE_ENDED);
}

// The player's life is tied to the table's: it exists once the table is built, goes with finish,
// returns with init and goes again with the table. In between, calls on an idle player have to
// leave it idle.
TEST_F(LayoutTable, TheStoryScenePlayerLivesFromInitToFinishAndDropsASceneWithoutItsLayout) {
  ASSERT_NE(g_pFNScene, nullptr);
  // This reference is good only until finish below; from there on the test looks at the global
  // pointer alone.
  vrbFNScene& scene = *g_pFNScene;
  auto idle = [&] {
    EXPECT_TRUE(scene.m_bIdle);
    EXPECT_EQ(scene.m_iSceneNo, -1);
    EXPECT_EQ(scene.m_iSlot, -1);
  };
  idle();
  // Without its layout in the bank a requested scene is dropped at the
  // next preexec.
  scene.start(3, 2);
  // start leaves idle at once and records the scene number; whether the layout can be had is
  // settled later, in preexec.
  EXPECT_FALSE(scene.m_bIdle);
  EXPECT_EQ(scene.m_iSceneNo, 3);
  scene.setCamMode();
  scene.preexec();
  idle();
  // add on an idle player makes a request too, and it is dropped the same way.
  scene.add(4);
  scene.preexec();
  idle();
  table->exec();
  table->draw();
  // With no scene in progress the switches and del have nothing to act on and must not disturb the
  // idle state.
  scene.game_on();
  scene.game_off();
  scene.del();
  idle();
  table->finish();
  EXPECT_EQ(g_pFNScene, nullptr);
  table->init();
  EXPECT_NE(g_pFNScene, nullptr);
  table.reset();
  EXPECT_EQ(g_pFNScene, nullptr);

  // By now both the table and the story-scene player are gone; a new sequence still has to get
  // through exec.
  vrbActionSequence sequence;
  sequence.exec();
}

TEST_F(LayoutTable, EachFrameTheTrunkMovesToTheSlotsPosition) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  ASSERT_GE(data, 0);
  _sVector3d pos{1, 2, 3}, dir{0, 0, 0};
  using MT = vrbFenwirth::MOVE_TYPE;
  // Takes the addresses of pos and dir, so both must outlive the slot's use of them. The next call
  // hands over the same vectors by value.
  const int followed = table->set(data, &pos, &dir, MT::MOVE_PPOS_PDIR, 0);
  const int byValue = table->set(data, pos, dir, MT::MOVE_POS_DIR, 0);
  const int hud = table->set(data);
  pos = {-4, 5, 0};
  table->exec();
  const auto at = [&](int slot) {
    // The matrix is row-major with four columns, so the translation is the last cell of the first
    // three rows: 3, 7 and 11.
    const float* m = table->m_slot[slot].pTrunk->_status._coordinate.m;
    return _sVector3d{m[3], m[7], m[11]};
  };
  EXPECT_EQ(at(followed), (_sVector3d{-4, 5, 0}));
  EXPECT_EQ(at(byValue), (_sVector3d{1, 2, 3}));
  EXPECT_EQ(at(hud), _sVector3d::zero);
  // The pointer is read again at each exec, so a change made between frames shows in the next one.
  pos.y = 7;
  table->exec();
  EXPECT_EQ(at(followed).y, 7.0f);
}

// Checks what each overload stores, without running a frame: values go into vPos and vDir,
// addresses into pPos, pDir and pMatrix, and the pointer a form does not use stays null.
TEST_F(LayoutTable, ThePlacementOverloadsFillTheSlotTheirWay) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  ASSERT_GE(data, 0);
  _sVector3d pos{1, 2, 3}, dir{0, 0, 1};
  _sMatrix34 matrix = _sMatrix34::unit;
  using MT = vrbFenwirth::MOVE_TYPE;

  const int byValue = table->set(data, pos, dir, MT::MOVE_POS_DIR, 2);
  pos.x = 50;  // a copy: the slot does not see it
  const vrbFenwirth::SSlot& v = table->m_slot[byValue];
  EXPECT_EQ(v.eMoveType, vrbFenwirth::MOVE_POS_DIR);
  EXPECT_EQ(v.iTrunkNo, 2);
  EXPECT_EQ(v.vPos, (_sVector3d{1, 2, 3}));
  EXPECT_EQ(v.vDir, dir);
  EXPECT_EQ(v.pPos, nullptr);
  EXPECT_FALSE(v.bKeep);

  const int followed = table->set(data, &pos, &dir, MT::MOVE_PPOS_PDIR, 0);
  EXPECT_EQ(table->m_slot[followed].pPos, &pos);
  EXPECT_EQ(table->m_slot[followed].pDir, &dir);
  // The mixed form follows the position but copies the direction, so pDir stays null and vDir is
  // filled.
  const int mixed = table->set(data, &pos, dir, MT::MOVE_PPOS_DIR, 1);
  EXPECT_EQ(table->m_slot[mixed].pPos, &pos);
  EXPECT_EQ(table->m_slot[mixed].pDir, nullptr);
  EXPECT_EQ(table->m_slot[mixed].vDir, dir);

  // The matrix form takes no move type or trunk number: it sets MOVE_MATRIX and trunk 0 itself,
  // and its last argument becomes bKeep.
  const int onMatrix = table->set(data, &matrix, true);
  EXPECT_EQ(table->m_slot[onMatrix].eMoveType, vrbFenwirth::MOVE_MATRIX);
  EXPECT_EQ(table->m_slot[onMatrix].pMatrix, &matrix);
  EXPECT_EQ(table->m_slot[onMatrix].iTrunkNo, 0);
  EXPECT_TRUE(table->m_slot[onMatrix].bKeep);
  EXPECT_FALSE(table->m_slot[table->set(data, &matrix, false)].bKeep);

  // A negative data number starts nothing and comes back, whatever the form.
  const int before = running();
  // Different negative numbers show that each form returns its own argument. The count taken
  // before proves that no slot was started on the way.
  EXPECT_EQ(table->set(-1, pos, dir, MT::MOVE_POS_DIR, 0), -1);
  EXPECT_EQ(table->set(-3, &pos, &dir, MT::MOVE_PPOS_PDIR, 0), -3);
  EXPECT_EQ(table->set(-2, &pos, dir, MT::MOVE_PPOS_DIR, 0), -2);
  EXPECT_EQ(table->set(-7, &matrix, true), -7);
  EXPECT_EQ(running(), before);

  // A freed slot starts again with nothing of its old placement.
  table->del(onMatrix);
  // The freed slot is the lowest free one, so the new layout lands in it. If pMatrix survived the
  // restart, the new layout would follow a matrix its caller never gave it.
  EXPECT_EQ(table->set(data), onMatrix);
  EXPECT_EQ(table->m_slot[onMatrix].pMatrix, nullptr);
  EXPECT_FALSE(table->m_slot[onMatrix].bKeep);
  EXPECT_EQ(table->m_slot[onMatrix].eMoveType, vrbFenwirth::MOVE_NONE);
}

// bKeep can come from the matrix overload or from an owner writing the field, and the two must act
// alike. The flag holds back only the freeing: the slot still turns to STATE_ENDED, and it goes at
// the first exec after the flag is cleared.
TEST_F(LayoutTable, AKeptSlotOutlivesItsLayoutUntilTheFlagIsCleared) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  _sMatrix34 matrix = _sMatrix34::unit;
  const int kept = table->set(data, &matrix, true);
  const int bySetter = table->set(data);
  table->m_slot[bySetter].bKeep = true;  // an owner keeping a slot it started
  for (int frame = 0; frame < 5; ++frame) {
    table->exec();
    table->draw();
  }
  for (int slot : {kept, bySetter}) {
    EXPECT_TRUE(table->m_slot[slot].bKeep);
    table->m_slot[slot].pTrunk->flags |= FnkTrunk::FLAG_ENDED;
  }
  table->draw();
  table->exec();
  EXPECT_EQ(table->m_slot[kept].iState, vrbFenwirth::STATE_ENDED);
  EXPECT_EQ(table->m_slot[bySetter].iState, vrbFenwirth::STATE_ENDED);
  // Only one of the two flags is cleared, so the other slot shows that each is judged on its own.
  table->m_slot[kept].bKeep = false;
  table->exec();
  EXPECT_EQ(table->m_slot[kept].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(table->m_slot[bySetter].iState, vrbFenwirth::STATE_ENDED);
}

// A slot that follows a pointer must not outlive the object that owns what it points to. Four
// slots tell the cases apart: a followed matrix and a followed position of the owner, a placement
// by value of the same owner, and a followed matrix of another owner.
TEST_F(LayoutTable, ABoundSlotIsFreedInTheFrameAfterItsOwnerEnds) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  int owner = 0, other = 0;
  // Any object's address will do for an id; the two ints exist just to give the id manager two
  // separate owners.
  const u32 ownerId = ov::_sIdManager::create(&owner);
  const u32 otherId = ov::_sIdManager::create(&other);
  _sMatrix34 matrix = _sMatrix34::unit;
  _sVector3d pos{1, 1, 1}, dir{0, 0, 1};
  const int bound = table->set(data, &matrix, false);
  table->setOwner(bound, ownerId);
  const int followsPos = table->set(data, &pos, dir, vrbFenwirth::MOVE_PPOS_DIR, 0);
  table->setOwner(followsPos, ownerId);
  // Placed by value, the slot follows nothing of its owner's: kept.
  const int byValue = table->set(data, pos, dir, vrbFenwirth::MOVE_POS_DIR, 0);
  table->setOwner(byValue, ownerId);
  const int otherOwner = table->set(data, &matrix, false);
  table->setOwner(otherOwner, otherId);
  // Numbers on either side of the table must be ignored, not written through.
  table->setOwner(-1, ownerId);
  table->setOwner(vrbFenwirth::kSlotNum, ownerId);

  table->exec();
  for (int slot : {bound, followsPos, byValue, otherOwner}) {
    EXPECT_EQ(table->m_slot[slot].iState, vrbFenwirth::STATE_RUNNING) << slot;
  }
  // Destroying the id frees nothing by itself. The table notices the dead owner at its next exec.
  ov::_sIdManager::destroy(ownerId);
  EXPECT_EQ(table->m_slot[bound].iState, vrbFenwirth::STATE_RUNNING);  // until the next exec
  table->exec();
  EXPECT_EQ(table->m_slot[bound].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(table->m_slot[followsPos].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(table->m_slot[byValue].iState, vrbFenwirth::STATE_RUNNING);
  EXPECT_EQ(table->m_slot[otherOwner].iState, vrbFenwirth::STATE_RUNNING);
  // The second id is still registered and has to be given back before the int it names goes away.
  ov::_sIdManager::destroy(otherId);
}

// Five requests share the queue. The first exec carries out or drops the four with delay 0 or 1,
// which leaves one. The request with delay 3 leaves its slot running through the second exec and
// frees it in the third.
TEST_F(LayoutTable, ADelayedRequestFreesItsSlotAfterItsDelay) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  const int slots[] = {table->set(data), table->set(data), table->set(data), table->set(data)};
  table->addRequest(vrbFenwirth::SRequest(0, slots[0], 3));
  table->addRequest(vrbFenwirth::SRequest(0, slots[1], 0));  // at the next exec
  table->addRequest(vrbFenwirth::SRequest(5, slots[2], 1));  // an unknown type does nothing
  // Slot numbers outside the table, -1 and 900, must be taken off the queue without touching a
  // slot.
  table->addRequest(vrbFenwirth::SRequest(0, -1, 1));        // no slot: nothing
  table->addRequest(vrbFenwirth::SRequest(0, 900, 1));
  EXPECT_EQ(table->getRequestNum(), 5);
  table->exec();
  EXPECT_EQ(table->m_slot[slots[1]].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(table->m_slot[slots[2]].iState, vrbFenwirth::STATE_RUNNING);
  EXPECT_EQ(table->getRequestNum(), 1);
  table->exec();
  EXPECT_EQ(table->m_slot[slots[0]].iState, vrbFenwirth::STATE_RUNNING);
  table->exec();
  EXPECT_EQ(table->m_slot[slots[0]].iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(table->getRequestNum(), 0);

  // finish carries out what is still queued, whatever its delay.
  table->addRequest(vrbFenwirth::SRequest(0, slots[3], 1000));
  table->finish();
  EXPECT_EQ(table->getRequestNum(), 0);
  table->init();
}

// A layout with a delayed free that ends on its own (or is freed) before
// the delay: the layout that takes its slot next (a screen started after it)
// runs on past the delay.
TEST_F(LayoutTable, ADelayedFreeGoesWithItsLayoutAndSparesTheSlotsNextOne) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  // The layout can leave its slot in two ways, by ending and being freed in exec or through del;
  // both have to take the pending request along.
  for (bool endsOnItsOwn : {true, false}) {
    SCOPED_TRACE(endsOnItsOwn ? "ended" : "freed");
    const int first = table->set(data);
    ASSERT_GE(first, 0);
    table->addRequest(vrbFenwirth::SRequest(vrbFenwirth::kRequestFree, first, 5));
    if (endsOnItsOwn) {
      table->m_slot[first].pTrunk->flags |= FnkTrunk::FLAG_ENDED;
      table->draw();
      table->exec();
    } else {
      table->del(first);
    }
    // The next start lands in the same slot only if it is really free, and without that the rest
    // would prove nothing.
    ASSERT_EQ(table->m_slot[first].iState, vrbFenwirth::STATE_FREE);
    EXPECT_EQ(table->set(data), first);
    // Eight frames go well past the delay of 5. A request that stayed queued for the slot number
    // would free the new layout within them.
    for (int n = 0; n < 8; ++n) table->exec();
    EXPECT_EQ(table->m_slot[first].iState, vrbFenwirth::STATE_RUNNING);
    EXPECT_EQ(table->getRequestNum(), 0);
    // Clears the slot so that the second pass begins from the same empty table.
    table->del(first);
  }
}

TEST_F(LayoutTable, HitEffectDataAndSetPiecesForTheScripts) {
  // The bank of the fixture holds neither hit effect: both look-ups miss.
  EXPECT_EQ(table->m_iHitEffectData[0][vrbFenwirth::kHitMachineGun], -1);
  EXPECT_EQ(table->m_iHitEffectData[0][vrbFenwirth::kHitMetal], -1);
  EXPECT_EQ(table->set(table->m_iHitEffectData[0][vrbFenwirth::kHitMetal], _sVector3d{0, 0, 0}, _sVector3d{0, 0, 1},
                       vrbFenwirth::MOVE_POS_DIR, 0),
            -1);
  // A set piece the banks lack starts nothing.
  console.clear();
  table->beginSpecialEffectPV(6, _sVector3d{1, 2, 3}, _sVector3d{0, 0, 1});
  EXPECT_EQ(count("cannot find [ mn_spiderrising.fnr ]"), 1);
  EXPECT_EQ(running(), 0);
}

// start puts its scene at the head of the queue and makes it the current one, and add appends.
// After start(65) and add(72) the queue is 65, 72 and the current scene is still 65.
TEST_F(LayoutTable, StoryScenesQueueTheirRequests) {
  vrbFNScene& scene = *g_pFNScene;
  EXPECT_TRUE(scene.m_bIdle);
  EXPECT_EQ(g_iWakuID, -1);
  scene.start(65, 1);
  scene.add(72);
  EXPECT_EQ(scene.m_iState, vrbFNScene::kStateRequested);
  EXPECT_EQ(scene.m_iSceneNo, 65);
  ASSERT_EQ(scene.m_iQueueLength, 2);
  EXPECT_EQ(scene.m_iQueue[0], 65);
  EXPECT_EQ(scene.m_iQueue[1], 72);
  // The scene's layout is not in the bank: back to idle, the scene over.
  EXPECT_FALSE(scene.m_bIdle);
  // The first scene cannot be had, and the player goes back to idle.
  scene.preexec();
  EXPECT_TRUE(scene.m_bIdle);
  // A test standing for a scene in progress; del ends it.
  scene.m_bIdle = false;
  scene.del();
  EXPECT_TRUE(scene.m_bIdle);

}

}  // namespace

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The trunk's coordinate matrix of a slot, row-major.
const float* coordinate(const vrbFenwirth& t, int slot) { return t.m_slot[slot].pTrunk->_status._coordinate.m; }

// The image of the unit axis `axis` under the 3x3 part.
_sVector3d column(const float* m, int axis) { return {m[axis], m[4 + axis], m[8 + axis]}; }

// The tolerance is for directions that went through a normalisation or a rotation. Values that are
// merely copied, such as translations, are compared exactly in the tests below.
void expectNear(const _sVector3d& got, const _sVector3d& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

}  // namespace

// Three slots reach the same direction by value, by pointer, and with both vectors followed, and
// must end up with the same matrix. The rest cover the edges: a level direction, a zero direction,
// and a null pointer in either place.
TEST_F(LayoutTable, LookingAlongADirectionTurnsZOntoItAndKeepsXHorizontal) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  ASSERT_GE(data, 0);
  using MT = vrbFenwirth::MOVE_TYPE;
  // The length of {2, -1, 2} is 3, so the unit direction is {2/3, -1/3, 2/3}.
  _sVector3d pos{1, 2, 3}, dir{2, -1, 2};
  // The null needs a type so that the call picks the overloads that take a pointer.
  _sVector3d* none = nullptr;
  const int byValue = table->set(data, pos, dir, MT::MOVE_POS_DIR, 0);
  const int followedDir = table->set(data, pos, &dir, MT::MOVE_POS_PDIR, 0);
  const int both = table->set(data, &pos, &dir, MT::MOVE_PPOS_PDIR, 0);
  const int sideways = table->set(data, pos, _sVector3d{1, 0, 0}, MT::MOVE_POS_DIR, 0);
  const int zero = table->set(data, pos, _sVector3d::zero, MT::MOVE_POS_DIR, 0);
  const int noDir = table->set(data, pos, none, MT::MOVE_POS_PDIR, 0);
  const int noPos = table->set(data, none, dir, MT::MOVE_PPOS_DIR, 0);
  table->exec();

  const _sVector3d along{2.0f / 3, -1.0f / 3, 2.0f / 3};
  for (int slot : {byValue, followedDir, both}) {
    const float* m = coordinate(*table, slot);
    expectNear(column(m, 2), along, "z goes along the direction");
    // Cell 4 is the height part of the turned x axis; zero there means the layout does not roll as
    // it looks along the direction.
    EXPECT_EQ(m[4], 0.0f) << "x stays horizontal";
    EXPECT_EQ((_sVector3d{m[3], m[7], m[11]}), pos);
    EXPECT_EQ((_sVector3d{m[12], m[13], m[14]}), _sVector3d::zero);
    EXPECT_EQ(m[15], 1.0f);
  }
  // Looking along +x carries z onto +x. Height stays height, and x has to go to -z to keep the
  // axes right-handed.
  const float* side = coordinate(*table, sideways);
  expectNear(column(side, 0), {0, 0, -1}, "x");
  expectNear(column(side, 1), {0, 1, 0}, "y");
  expectNear(column(side, 2), {1, 0, 0}, "z");

  // A zero direction cannot be normalised, so the rotation is left at identity, but the position
  // is still applied.
  const float* z = coordinate(*table, zero);
  for (int axis = 0; axis < 3; ++axis) {
    _sVector3d unit = _sVector3d::zero;
    (axis == 0 ? unit.x : axis == 1 ? unit.y : unit.z) = 1.0f;
    EXPECT_EQ(column(z, axis), unit) << "a zero direction does not turn";
  }
  EXPECT_EQ(z[3], 1.0f);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // A null pointer is different from a zero direction: the whole matrix stays identity,
  // translation included, even where the other vector was given.
  for (int slot : {noDir, noPos}) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(coordinate(*table, slot)[i], identity[i]) << slot << " " << i;
  }
}

// Runs the other ways to place a trunk through one exec and compares the results: Euler angles, a
// uniform scale, a matrix followed by move type or by a pointer set later, the colour override,
// and the move types that leave the trunk's matrix alone.
TEST_F(LayoutTable, EulerScaleColourAndFollowedMatricesPlaceTheTrunk) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  ASSERT_GE(data, 0);
  using MT = vrbFenwirth::MOVE_TYPE;
  const float right = static_cast<float>(M_PI / 2);
  // Three quarter turns in the order z, x, y. The x axis goes to y, then to z, then back to x; the
  // y axis goes to -x, stays there, and ends on z; the z axis stays, goes to -y and stays there.
  const int turned = table->set(data, _sVector3d{4, 5, 6}, _sVector3d{right, right, right}, MT::MOVE_EULER, 0);
  const float two = 2.0f;
  const int scaled = table->set(data, _sVector3d{4, 5, 6}, _sVector3d{0, 0, 1}, &two, MT::MOVE_POS_DIR, 0);
  _sMatrix34 followed = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}};
  const int overridden = table->set(data, _sVector3d{4, 5, 6}, _sVector3d{0, 0, 1}, MT::MOVE_POS_DIR, 0);
  // A matrix pointer in the slot wins over the placement its move type asks for, so {4, 5, 6} must
  // not appear in the result.
  table->m_slot[overridden].pMatrix = &followed;
  const int onMatrix = table->set(data, &followed, false);
  // Colour bytes are blue, green, red, alpha.
  const u8 colour[4] = {0, 128, 255, 255};
  std::copy(colour, colour + 4, table->m_slot[turned].color);

  // Move types that place nothing keep what their owners wrote; 6 is not
  // stepped either.
  const int hud = table->set(data);
  const int owned = table->set(data, MT::MOVE_OWNER);
  const int scene = table->set(data, MT::MOVE_SCENE);
  for (int slot : {hud, owned, scene}) {
    // A mark in the translation shows whether exec wrote the matrix, and a speed of 0.5 shows
    // whether it handed the slot's speed to the trunk.
    table->m_slot[slot].pTrunk->_status._coordinate.m[3] = 9.0f;
    table->m_slot[slot].fSpeed = 0.5f;
  }
  table->exec();

  const float* t = coordinate(*table, turned);
  expectNear(column(t, 0), {1, 0, 0}, "z, then x, then y turn x");
  expectNear(column(t, 1), {0, 0, 1}, "y");
  expectNear(column(t, 2), {0, -1, 0}, "z");
  EXPECT_EQ((_sVector3d{t[3], t[7], t[11]}), (_sVector3d{4, 5, 6}));
  const _fnkTrunkStatus& paint = table->m_slot[turned].pTrunk->_status;
  EXPECT_EQ(paint._colorOverride, 1);
  EXPECT_EQ(paint._colorR, 1.0000002f);
  EXPECT_EQ(paint._colorG, 128 * 0.0039215698f);
  EXPECT_EQ(paint._colorB, 0.0f);
  EXPECT_EQ(paint._colorA, 1.0000002f);

  const float* sc = coordinate(*table, scaled);
  // The direction +z needs no turn, so the scale stands alone on the diagonal.
  EXPECT_EQ(sc[0], 2.0f);
  EXPECT_EQ(sc[5], 2.0f);
  EXPECT_EQ(sc[10], 2.0f);
  EXPECT_EQ((_sVector3d{sc[3], sc[7], sc[11]}), (_sVector3d{4, 5, 6})) << "the translation is not scaled";
  EXPECT_EQ(sc[15], 1.0f);

  // The followed matrix has three rows; the trunk's fourth is filled in as 0, 0, 0, 1.
  const float want[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1};
  for (int slot : {overridden, onMatrix}) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(coordinate(*table, slot)[i], want[i]) << slot << " " << i;
  }
  EXPECT_EQ(table->m_slot[onMatrix].pTrunk->_status._colorOverride, 0) << "a followed matrix takes no colour";
  // The slot followed through the pointer set by hand keeps its move type MOVE_POS_DIR, and with
  // it the colour, although its matrix comes from the same source as the other's.
  EXPECT_EQ(table->m_slot[overridden].pTrunk->_status._colorOverride, 1);

  for (int slot : {hud, owned, scene}) EXPECT_EQ(coordinate(*table, slot)[3], 9.0f) << slot;
  EXPECT_EQ(table->m_slot[hud].pTrunk->_status._frameStep, 0.5f);
  EXPECT_EQ(table->m_slot[scene].pTrunk->_status._frameStep, 0.5f);
  EXPECT_EQ(table->m_slot[owned].pTrunk->_status._frameStep, 1.0f) << "its owner steps it";
}

// The check belongs to draw group 0 and to vectors read through a pointer. A followed position
// that is zero frees the slot silently; a NaN frees it with a message that names the first bad
// component, position before direction and x before y before z.
TEST_F(LayoutTable, AnEffectWhoseFollowedVectorGoesZeroOrNaNIsFreed) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  ASSERT_GE(data, 0);
  using MT = vrbFenwirth::MOVE_TYPE;
  struct Case {
    _sVector3d pos, dir;
    MT type;
    int group;
    bool freed;
    const char* message;
  };
  // The sixth case has a NaN in both vectors and reports pVec0->z, since the position is looked at
  // first. The cases with group 1 run on with the same bad values.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, MT::MOVE_PPOS_DIR, 0, true, nullptr},
      {{0, 0, 0}, {0, 0, 1}, MT::MOVE_PPOS_DIR, 1, false, nullptr},
      {{0, 0, 0}, {0, 0, 1}, MT::MOVE_PPOS_PDIR, 0, true, nullptr},
      {{kNaN, kNaN, 1}, {0, 0, 1}, MT::MOVE_PPOS_DIR, 0, true, "pVec0->x = nan; type = %d; type2 = 2"},
      {{1, kNaN, kNaN}, {0, 0, 1}, MT::MOVE_PPOS_PDIR, 0, true, "pVec0->y = nan; type = %d; type2 = 2"},
      {{1, 1, kNaN}, {kNaN, 0, 0}, MT::MOVE_PPOS_PDIR, 0, true, "pVec0->z = nan; type = %d; type2 = 2"},
      {{1, 1, 1}, {0, 0, kNaN}, MT::MOVE_PPOS_PDIR, 0, true, "pVec1->z = nan; type = %d; type2 = 2"},
      {{1, 1, 1}, {0, 0, 0}, MT::MOVE_PPOS_PDIR, 0, false, nullptr},  // a zero direction is fine
      {{1, 1, 1}, {0, 0, kNaN}, MT::MOVE_PPOS_DIR, 0, false, nullptr},  // a direction by value is not checked
      {{kNaN, 1, 1}, {0, 0, 1}, MT::MOVE_PPOS_PDIR, 1, false, nullptr},
  };
  for (const Case& c : cases) {
    _sVector3d pos{5, 5, 5}, dir{0, 0, 1};
    const int slot = table->set(data, &pos, &dir, c.type, 2);
    // Both vectors go in by address even for MOVE_PPOS_DIR, so the direction that type reads from
    // the slot is written here by hand.
    table->m_slot[slot].vDir = c.dir;
    table->m_slot[slot].iDrawGroup = c.group;
    // One frame with good values first: the slot has to be alive before its vectors go bad,
    // otherwise the next check would prove nothing.
    table->exec();
    ASSERT_EQ(table->m_slot[slot].iState, vrbFenwirth::STATE_RUNNING) << (&c - cases);
    pos = c.pos;
    dir = c.dir;
    // The console keeps the messages of the earlier cases, so a silent case is checked by an
    // unchanged count and not by zero.
    const int before = count("nan; type");
    table->exec();
    const std::string what = std::to_string(&c - cases);
    EXPECT_EQ(table->m_slot[slot].iState, c.freed ? vrbFenwirth::STATE_FREE : vrbFenwirth::STATE_RUNNING) << what;
    if (c.message != nullptr) {
      char line[96];
      // The format's number is the data number. The four messages name different components, so a
      // count of 1 holds although the output piles up over the cases.
      std::snprintf(line, sizeof line, c.message, data);
      EXPECT_EQ(count(line), 1) << what << ": " << line;
    } else {
      EXPECT_EQ(count("nan; type"), before) << what;
    }
    // Slots that survived still hold the addresses of pos and dir, which go out of scope here.
    table->del(slot);
  }
}

TEST_F(LayoutTable, BranchesMasterMatricesTimesAndEffectVisibility) {
  const int data = table->getDataNo("hud/menu.fnr", 0);
  ASSERT_GE(data, 0);
  EXPECT_EQ(table->startBranch(-1, 2), -1);
  EXPECT_EQ(running(), 0);
  // A slot used before starts afresh: every field the start sets, whatever
  // the slot held.
  const int before = table->set(data, vrbFenwirth::MOVE_EULER, 3);
  {
    vrbFenwirth::SSlot& old = table->m_slot[before];
    old.iDrawGroup = 0;
    old.fScale = 4.0f;
    old.fSpeed = 0.5f;
    old.bKeep = true;
    old.bVisible = false;
    old.bPausable = false;
    old.color[1] = 7;
  }
  table->del(before);
  // Written after del, so that the start itself, and not the freeing, has to clear it.
  table->m_slot[before].bKeep = true;  // as a caller filling the slot would
  const int branch = table->startBranch(data, 2);
  ASSERT_EQ(branch, before);
  const vrbFenwirth::SSlot& b = table->m_slot[branch];
  EXPECT_EQ(b.iState, vrbFenwirth::STATE_RUNNING);
  EXPECT_EQ(b.eMoveType, vrbFenwirth::MOVE_NONE);
  EXPECT_EQ(b.iDataNo, data);
  EXPECT_EQ(b.iTrunkNo, 0);
  EXPECT_EQ(b.iDrawGroup, 1);
  EXPECT_EQ(b.fScale, 1.0f);
  EXPECT_EQ(b.fSpeed, 1.0f);
  for (u8 channel : b.color) EXPECT_EQ(channel, 255);
  EXPECT_TRUE(b.bVisible);
  EXPECT_TRUE(b.bPausable);
  EXPECT_FALSE(b.bKeep);
  EXPECT_FALSE(b.bOwnerCheck);
  // Branches are indexed from 0 while the ids in this layout begin at 1, so id 2 sits at index 1.
  EXPECT_NE(b.pTrunk->getBranch(1), nullptr) << "the branch of id 2 runs";
  // With no slot to be had, nothing starts.
  for (int i = running(); i < vrbFenwirth::kReserveFirst; ++i) table->set(data);
  EXPECT_EQ(table->startBranch(data, 2), -1);
  for (int i = 0; i < vrbFenwirth::kReserveFirst; ++i) {
    if (i != branch) table->del(i);
  }

  ov::_sSerial::_sMatrix44 master = ov::_sSerial::_sMatrix44::unit;
  // Cells [0][3] and [2][3] of the row-major matrix are the x and z translation, which turn up at
  // 3 and 11 in the trunk's flat array.
  master.m[0][3] = 7.0f;
  master.m[2][3] = -3.0f;
  table->setMasterMatrix(branch, master);
  EXPECT_EQ(coordinate(*table, branch)[3], 7.0f);
  EXPECT_EQ(coordinate(*table, branch)[11], -3.0f);
  table->setMasterMatrix(-1, master);

  // The end time is the trunk data's, truncated; 0 without a trunk.
  FnkDataInst* instance = table->m_slot[branch].pTrunk->_status._pDataInst;
  ASSERT_NE(instance, nullptr);
  // The current trunk has to be selected first, because getCurrentTrunk returns whichever one was
  // chosen last.
  ASSERT_NE(instance->SetCurrentTrunkData(0), 0);
  // The fraction shows the truncation: 42.75 gives 42, where rounding would give 43.
  instance->getCurrentTrunk()->endTime = 42.75f;
  EXPECT_EQ(table->getEndTime(branch), 42);
  EXPECT_EQ(table->getEndTime(-1), 0);
  EXPECT_EQ(table->getEndTime(200), 0);
  EXPECT_EQ(table->getEndTime(vrbFenwirth::kSlotNum), 0);
  EXPECT_EQ(table->getNowTime(vrbFenwirth::kSlotNum), 0);

  const int effect = table->set(data);
  const int ended = table->set(data);
  for (int slot : {effect, ended}) table->m_slot[slot].iDrawGroup = 0;
  // Hiding and showing go by draw group and not by running state, so an ended effect changes along
  // with the running one.
  table->m_slot[ended].iState = vrbFenwirth::STATE_ENDED;
  table->effectDispOFF();
  EXPECT_FALSE(table->m_slot[effect].bVisible);
  EXPECT_FALSE(table->m_slot[ended].bVisible);
  EXPECT_TRUE(table->m_slot[branch].bVisible) << "HUD pieces are not effects";
  table->effectDispON();
  EXPECT_TRUE(table->m_slot[effect].bVisible);
  EXPECT_TRUE(table->m_slot[ended].bVisible);

  // del of a free slot only resets it again.
  table->del(200);
  EXPECT_EQ(table->m_slot[200].iState, vrbFenwirth::STATE_FREE);
}

// With branches that start by themselves, a running branch would not show who started it. Here a
// branch that runs can only have been started by startBranch.
class QuietBranchTable : public LayoutTable {
 protected:
  // A layout whose two branches (ids 1 and 2) do not start by themselves.
  void addFiles(std::map<std::string, banktest::Bytes>& files) override {
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    std::string error;
    // A failed ASSERT leaves addFiles and not SetUp, but the fatal failure still keeps the test
    // body from running.
    ASSERT_TRUE(fnkwriter::parseDescription("trunk\n  branch id=1 flags=0\n  branch id=2 flags=0\n", &fnd, &fnr,
                                            &error))
        << error;
    fnr.slots.push_back({true, 0, banktest::textTableBytes("quiet")});
    // The two files share one stem and are written from the same parsed description, so the
    // branches of one match what the other expects.
    files["system/other/fenwirth/hud/quiet.fnd"] = fnkwriter::writeFnd(fnd, &error);
    files["system/other/fenwirth/hud/quiet.fnr"] = fnkwriter::writeFnr(fnr, &error);
  }
};

TEST_F(QuietBranchTable, StartBranchStartsThatBranchAlone) {
  const int data = table->getDataNo("hud/quiet.fnr", 0);
  ASSERT_GE(data, 0);
  // The control: a plain start gives a trunk with two branch places, both empty.
  const int plain = table->set(data);
  ASSERT_GE(plain, 0);
  ASSERT_EQ(table->m_slot[plain].pTrunk->getBranchCount(), 2u);
  EXPECT_EQ(table->m_slot[plain].pTrunk->getBranch(0), nullptr);
  EXPECT_EQ(table->m_slot[plain].pTrunk->getBranch(1), nullptr);
  const int slot = table->startBranch(data, 2);
  ASSERT_GE(slot, 0);
  const FnkTrunk& trunk = *table->m_slot[slot].pTrunk;
  EXPECT_EQ(trunk.getBranch(0), nullptr) << "the branch of id 1 is not started";
  EXPECT_NE(trunk.getBranch(1), nullptr) << "the branch of id 2 runs";
  // It steps and draws with the table like any other slot.
  table->exec();
  table->draw();
  EXPECT_EQ(table->getNowTime(slot), 1);
  EXPECT_NE(trunk.getBranch(1), nullptr);
}

// The dialogue look-up finds nothing in this bank, and that miss must not match a slot running
// some other layout. Both ways in are tried, the direct call and doRequest, which acts at once
// without the queue.
TEST_F(LayoutTable, WithoutTheDialogueLayoutShowingDialogueChangesNothing) {
  const int menu = table->set(table->getDataNo("hud/menu.fnr", 0));
  table->m_slot[menu].bVisible = false;
  table->serihuDispON();
  table->doRequest(vrbFenwirth::SRequest(vrbFenwirth::kRequestShowDialogue, 0, 0));
  EXPECT_FALSE(table->m_slot[menu].bVisible);
}

// Adds the dialogue layout, so that slots can be told apart by whether they run it.
class DialogueTable : public LayoutTable {
 protected:
  void addFiles(std::map<std::string, banktest::Bytes>& files) override {
    banktest::addLayout(files, "system/other/fenwirth/serihu");
  }
};

TEST_F(DialogueTable, RunningAndEndedDialogueSlotsAreShownAndHidden) {
  const int data = table->getDataNo("serihu.fnr", 0);
  ASSERT_GE(data, 0);
  const int running = table->set(data);
  const int ended = table->set(data);
  const int other = table->set(table->getDataNo("hud/menu.fnr", 0));
  table->m_slot[ended].iState = vrbFenwirth::STATE_ENDED;
  // The switch reaches dialogue slots whether running or ended, and passes over the menu layout.
  table->serihuDispOFF();
  EXPECT_FALSE(table->m_slot[running].bVisible);
  EXPECT_FALSE(table->m_slot[ended].bVisible);
  EXPECT_TRUE(table->m_slot[other].bVisible);

  // This kind of request names no slot, hence the -1. With a delay of 2 it has no effect in the
  // first exec and shows the dialogue in the second.
  table->addRequest(vrbFenwirth::SRequest(vrbFenwirth::kRequestShowDialogue, -1, 2));
  // Without this the first exec would free the ended slot before the request comes due.
  table->m_slot[ended].bKeep = true;
  table->exec();
  EXPECT_FALSE(table->m_slot[running].bVisible);
  table->exec();
  EXPECT_TRUE(table->m_slot[running].bVisible);
  EXPECT_TRUE(table->m_slot[ended].bVisible);
  table->serihuDispOFF();
  table->serihuDispON();
  EXPECT_TRUE(table->m_slot[running].bVisible);
}

// Checks the arrays as the constructor leaves them: the number of values, the kind of each one and
// its starting value. The screen scale is looked at on its own afterwards.
TEST_F(LayoutTable, TheHudTextArraysStartWithTheirKindsAndTheScreenScaleFollowsTheWindow) {
  using ov::_sFontDef::kTYPE_SIGNED_INTEGER;
  using ov::_sFontDef::kTYPE_STRING;
  using T = vrbFenwirth;
  const ov::_sFontDef::Variant* credit = table->getTextValues(T::TEXT_CREDIT);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(credit[i].typeID, kTYPE_STRING) << i;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(credit[i].pString, nullptr) << i;
  EXPECT_STREQ(credit[6].pString, "G");
  EXPECT_STREQ(credit[7].pString, "H");
  EXPECT_STREQ(credit[8].pString, "100");
  const std::pair<T::TEXT_TABLE, std::vector<ov::_sFontDef::VariantTypeID>> kinds[] = {
      {T::TEXT_COMB, {kTYPE_SIGNED_INTEGER, kTYPE_SIGNED_INTEGER}},
      {T::TEXT_VIDEO, {kTYPE_STRING, kTYPE_STRING}},
      {T::TEXT_COMB_BONUS, {kTYPE_STRING, kTYPE_STRING, kTYPE_SIGNED_INTEGER, kTYPE_SIGNED_INTEGER}},
      {T::TEXT_SCORE, {kTYPE_STRING, kTYPE_STRING}},
  };
  for (const auto& [t, want] : kinds) {
    // The loop below indexes the array by the size of the expected list, so the two lengths must
    // agree first.
    ASSERT_EQ(T::kTextValueNum[t], static_cast<int>(want.size())) << t;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(table->getTextValues(t)[i].typeID, want[i]) << t << " " << i;
      EXPECT_EQ(table->getTextValues(t)[i].slValue, 0) << t << " " << i;
    }
  }

  // Without the HUD layouts there are no tables to bind to; binding does
  // nothing.
  const int slot = table->set(table->getDataNo("hud/menu.fnr", 0));
  for (int t = 0; t < T::TEXT_TABLE_NUM; ++t) {
    EXPECT_EQ(table->getTextTable(static_cast<T::TEXT_TABLE>(t)), nullptr) << t;
    table->bindText(slot, static_cast<T::TEXT_TABLE>(t));
  }

  const u32 height = ov::_sSystem::ulWindowSizeY;
  // The scale is 768 divided by the window's lines: 768 / 1024 = 0.75, and 768 lines give 1. A
  // height of 0 gives 1 as well and is not divided by. init has to run each time, since the scale
  // is worked out there.
  for (const auto& [lines, scale] : {std::pair{1024u, 0.75f}, std::pair{768u, 1.0f}, std::pair{0u, 1.0f}}) {
    ov::_sSystem::ulWindowSizeY = lines;
    table->init();
    EXPECT_EQ(table->m_fScreenScale, scale) << lines;
  }
  // The window height is shared by the whole process, so later tests need the old value back.
  ov::_sSystem::ulWindowSizeY = height;
}

// Supplies the layouts that carry the named text tables, with a credit table in both system
// layouts, so that the choice made by screen mode can be seen.
class HudTextTable : public LayoutTable {
 protected:
  void addFiles(std::map<std::string, banktest::Bytes>& files) override {
    const std::string fenwirth = "system/other/fenwirth/";
    banktest::addLayout(files, fenwirth + "ok_sp_game", {"comb", "video", "comb_bonus", "score"});
    banktest::addLayout(files, fenwirth + "ok_system", "credit");
    banktest::addLayout(files, fenwirth + "ok_43_system", "credit");
  }
  // The screen mode is global, and the test switches it.
  void TearDown() override {
    g_iScreenMode = 0;
    LayoutTable::TearDown();
  }
  // Goes from the name to the data number and from there to the instance the bank holds. The name
  // must be in the bank, because a failed look-up would be used as an index here.
  FnkDataInst* instance(const char* name) {
    return g_pBankManager->getLayoutResourceSlot(table->getDataNo(name, 0)).pInstance;
  }
};

TEST_F(HudTextTable, EachArrayBindsThroughTheRuntimesTableOfItsLayout) {
  using T = vrbFenwirth;
  struct Row {
    T::TEXT_TABLE table;
    const char* name;
    const char* layout;
  };
  for (const Row& r : {Row{T::TEXT_CREDIT, "credit", "ok_system.fnr"}, Row{T::TEXT_COMB, "comb", "ok_sp_game.fnr"},
                       Row{T::TEXT_VIDEO, "video", "ok_sp_game.fnr"},
                       Row{T::TEXT_COMB_BONUS, "comb_bonus", "ok_sp_game.fnr"},
                       Row{T::TEXT_SCORE, "score", "ok_sp_game.fnr"}}) {
    SCOPED_TRACE(r.name);
    tesmir_text_table_palvoren::TesmirTextTable* t = table->getTextTable(r.table);
    ASSERT_NE(t, nullptr);
    // The text table belongs to the runtime and is found by its name and its layout's instance;
    // the layout table must return that same object.
    EXPECT_EQ(t, VudFenwirthSystem::_pInstance->getTesmirTextTable(r.name, instance(r.layout)));
    const int slot = table->set(table->getDataNo(r.layout, 0));
    table->bindText(slot, r.table);
    u32 count = 0;
    // Binding is keyed by the trunk's status. What comes back is the address of the layout table's
    // own array, so a value written there later reaches the text without another bind.
    EXPECT_EQ(t->getUserData(&table->m_slot[slot].pTrunk->_status, &count), table->getTextValues(r.table));
    EXPECT_EQ(count, static_cast<u32>(T::kTextValueNum[r.table]));
  }
  // The 4:3 screens take the credit table of their own system layout.
  g_iScreenMode = 2;
  EXPECT_EQ(table->getTextTable(T::TEXT_CREDIT),
            VudFenwirthSystem::_pInstance->getTesmirTextTable("credit", instance("ok_43_system.fnr")));
  // Guards the check above: if both layouts shared one credit table, it would pass whatever the
  // screen mode did.
  EXPECT_NE(table->getTextTable(T::TEXT_CREDIT),
            VudFenwirthSystem::_pInstance->getTesmirTextTable("credit", instance("ok_system.fnr")));
  // A free slot is bound to nothing.
  table->bindText(200, T::TEXT_SCORE);
  u32 count = 0;
  EXPECT_EQ(table->getTextTable(T::TEXT_SCORE)->getUserData(&table->m_slot[200].pTrunk->_status, &count), nullptr);
}

// Running out of slots makes the debug counters count, once. g_fn_menu records that this has
// happened and stops further counting until init clears it.
TEST_F(LayoutTable, TheFirstCrowdedStartCountsTheLayoutsOnce) {
  const int menu = table->getDataNo("hud/menu.fnr", 0);
  ASSERT_GE(menu, 0);
  // A count and a flag that no real pass would leave behind, so it shows whether anything wrote to
  // them.
  g_fn_count[menu] = 99;
  g_fn_disp[menu] = false;
  table->checkFNDatabase();
  EXPECT_EQ(g_fn_count[menu], 99) << "no slot runs";
  for (int i = 0; i < vrbFenwirth::kReserveFirst; ++i) table->set(menu);
  // The slot is still occupied, so it both counts and keeps the table full.
  table->m_slot[3].iState = vrbFenwirth::STATE_ENDED;  // ended slots count too
  EXPECT_FALSE(g_fn_menu);
  EXPECT_EQ(table->set(menu), -1);
  EXPECT_TRUE(g_fn_menu);
  EXPECT_EQ(g_fn_count[menu], vrbFenwirth::kReserveFirst) << "cleared, then counted";
  EXPECT_TRUE(g_fn_disp[menu]);
  // Later crowded starts leave the counts alone, until init.
  table->del(10);
  table->del(11);
  EXPECT_EQ(table->set(menu), 10);
  EXPECT_EQ(table->set(menu), 11);
  EXPECT_EQ(table->set(menu), -1);
  EXPECT_EQ(g_fn_count[menu], vrbFenwirth::kReserveFirst);
  EXPECT_EQ(count("too much Fenwirth"), 2);
  table->init();
  EXPECT_FALSE(g_fn_menu);
  EXPECT_EQ(g_fn_count[menu], 0);
  makeFNDatabaseMenu(nullptr);
  EXPECT_EQ(g_fn_count[menu], 0) << "init freed every slot";
  // An entry with no layout behind it in this test shows that the clearing covers more than the
  // numbers in use.
  g_fn_count[1000] = 3;
  g_fn_disp[1000] = false;
  delFNDatabaseMenu(nullptr);
  EXPECT_EQ(g_fn_count[1000], 0);
  EXPECT_TRUE(g_fn_disp[1000]);
}

// The spawner reads its position, direction, trunk and mode from globals, and the mode picks which
// form of set it uses.
TEST_F(LayoutTable, TheTestSpawnerStartsByItsMode) {
  EXPECT_EQ(g_testfn_id, 0);
  EXPECT_EQ(g_testfn_mode, 1);
  const int data = table->getDataNo("hud/menu.fnr", 0);
  g_testfn_p = {1, 2, 3};
  g_testfn_v = {0, 0.5f, 0};
  g_testfn_trunkNo = 0;
  struct Row {
    int mode;
    vrbFenwirth::MOVE_TYPE type;
  };
  for (const Row& r : {Row{0, vrbFenwirth::MOVE_NONE}, Row{1, vrbFenwirth::MOVE_POS_DIR}, Row{5, vrbFenwirth::MOVE_EULER}}) {
    SCOPED_TRACE(r.mode);
    g_testfn_mode = r.mode;
    const int slot = table->TestEffect(data);
    ASSERT_GE(slot, 0);
    const vrbFenwirth::SSlot& s = table->m_slot[slot];
    EXPECT_EQ(s.eMoveType, r.type);
    EXPECT_EQ(s.iDataNo, data);
    EXPECT_EQ(s.fScale, 1.0f);
    // Mode 0 starts the layout without a placement, so the vectors in the slot stay zero; the
    // other two copy the globals.
    const float wantY = r.mode == 0 ? 0.0f : 2.0f;
    EXPECT_EQ(s.vPos.y, wantY);
    EXPECT_EQ(s.vDir.y, r.mode == 0 ? 0.0f : 0.5f);
  }
  // A mode outside the three above starts nothing, and neither does a negative data number in a
  // good mode. The count therefore stays at the three rows' slots.
  g_testfn_mode = 3;
  EXPECT_EQ(table->TestEffect(data), -1);
  g_testfn_mode = 1;
  EXPECT_EQ(table->TestEffect(-1), -1);
  EXPECT_EQ(running(), 3);
  // new_TestFN starts the spawner's data number; del_TestFN frees every
  // running or ended slot.
  g_pFenwirth = table.get();
  g_testfn_id = data;
  new_TestFN(nullptr);
  EXPECT_EQ(running(), 4);
  table->m_slot[0].iState = vrbFenwirth::STATE_ENDED;
  del_TestFN(nullptr);
  EXPECT_EQ(running(), 0);
  EXPECT_EQ(table->m_slot[0].iState, vrbFenwirth::STATE_FREE);
  g_pFenwirth = nullptr;
}

// After finish the slots have no trunks, so set must refuse and not start on a null pointer. init
// allocates them again, and numbering begins at 0 as in a new table.
TEST_F(LayoutTable, FinishReleasesTheTrunkStorageAndInitRestoresIt) {
  table->set(table->getDataNo("hud/menu.fnr", 0));
  table->addRequest(vrbFenwirth::SRequest(vrbFenwirth::kRequestFree, 0, 50));
  table->finish();
  EXPECT_EQ(table->getRequestNum(), 0);
  EXPECT_EQ(g_pFNScene, nullptr);
  for (const vrbFenwirth::SSlot& s : table->m_slot) {
    EXPECT_EQ(s.pTrunk, nullptr);
    EXPECT_EQ(s.iState, vrbFenwirth::STATE_FREE);
  }
  // Nothing starts without storage.
  EXPECT_EQ(table->set(table->getDataNo("hud/menu.fnr", 0)), -1);
  table->init();
  EXPECT_NE(g_pFNScene, nullptr);
  for (const vrbFenwirth::SSlot& s : table->m_slot) EXPECT_NE(s.pTrunk, nullptr);
  EXPECT_EQ(table->set(table->getDataNo("hud/menu.fnr", 0)), 0);
}

// A model of two trees: "short" with nodes 0 to 14, "long" with 0 to 17,
// each node one unit along z from its parent.
struct TwoTreeModel {
  // Bones are named after their tree and index, and each is parented to the one before. The root
  // is moved by one unit as well, so node n stands n + 1 units along z: node 14 at 15, node 17 at
  // 18.
  TwoTreeModel(int shortBones = 15, int longBones = 18) : builder("mantis") {
    for (const auto& [name, bones] : {std::pair{"short", shortBones}, std::pair{"long", longBones}}) {
      auto* skeleton = builder.addSkeleton(name);
      for (int i = 0; i < bones; ++i) {
        ov::sdb::BoneOptions bone;
        if (i > 0) bone.parent = std::string(name) + std::to_string(i - 1);
        bone.translation = {0, 0, 1};
        builder.addBone(skeleton, std::string(name) + std::to_string(i), bone);
      }
    }
    object = std::make_unique<ixo::SceneObject>(nullptr, builder.database(), false, ~0u, 1, 1, 1);
    object->update();
  }
  // Gives null for a node number past the end of the tree, which the blade blur tests depend on.
  ov::_sSerial::_sMatrix34* world(u32 tree, u32 node) const {
    return object->_pTreeArray[tree]->getNodeWorldMatrix(node);
  }
  // Declared before object so that it is destroyed after it: the object is built from this
  // builder's database.
  ov::sdb::SceneBuilder builder;
  std::unique_ptr<ixo::SceneObject> object;
};

TEST_F(LayoutTable, WithoutTheBladeBlurLayoutAModelGetsNoEffect) {
  TwoTreeModel model;
  ASSERT_EQ(model.object->_treeNumber, 2u);
  // The return value is 0 here and also when effects do start, so the running count is what tells
  // the two apart.
  EXPECT_EQ(table->SetCoordinateObject(model.object.get(), {}), 0);
  EXPECT_EQ(running(), 0);
}

class BladeBlurTable : public LayoutTable {
 protected:
  void addFiles(std::map<std::string, banktest::Bytes>& files) override {
    banktest::addLayout(files, "system/other/fenwirth/qv_mantis_blur01");
  }
};

// Node 14 exists in both trees and is taken from the first. Node 17 exists only in the long one,
// so the second effect follows a matrix of another tree.
TEST_F(BladeBlurTable, TheBlurFollowsNodes14And17OfTheFirstTreeHavingEach) {
  const int data = table->getDataNo("qv_mantis_blur01.fnr", 0);
  ASSERT_GE(data, 0);
  TwoTreeModel model;
  // Pins down what the case needs: a first tree that has node 14 but ends before node 17.
  ASSERT_NE(model.world(0, 14), nullptr);
  ASSERT_EQ(model.world(0, 17), nullptr);
  EXPECT_EQ(table->SetCoordinateObject(model.object.get(), {}), 0);
  ASSERT_EQ(running(), 2);
  struct Want {
    int slot;
    ov::_sSerial::_sMatrix34* matrix;
  };
  for (const Want& w : {Want{0, model.world(0, 14)}, Want{1, model.world(1, 17)}}) {
    const vrbFenwirth::SSlot& s = table->m_slot[w.slot];
    EXPECT_EQ(s.iDataNo, data);
    EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_MATRIX);
    EXPECT_TRUE(s.bKeep);
    EXPECT_EQ(s.pMatrix, w.matrix);
  }
  // The trunks sit on the nodes: 15 and 18 units along z.
  table->exec();
  EXPECT_EQ(coordinate(*table, 0)[11], 15.0f);
  EXPECT_EQ(coordinate(*table, 1)[11], 18.0f);
  // Kept after their end, for the model's owner to free.
  for (int slot : {0, 1}) table->m_slot[slot].pTrunk->flags |= FnkTrunk::FLAG_ENDED;
  table->draw();
  table->exec();
  EXPECT_EQ(table->m_slot[0].iState, vrbFenwirth::STATE_ENDED);

  // A model with neither node starts nothing; one with only node 14 one.
  table->del(0);
  table->del(1);
  // The first tree stops at node 9 and the second at node 15, so node 14 is found in the second
  // tree and node 17 in neither.
  TwoTreeModel small(10, 16);
  table->SetCoordinateObject(small.object.get(), {});
  EXPECT_EQ(running(), 1);
  EXPECT_EQ(table->m_slot[0].pMatrix, small.world(1, 14));
  // The models live in the test body while the table lasts until TearDown, so slots that follow
  // their matrices are freed here.
  table->del(0);
  TwoTreeModel none(10, 12);
  table->SetCoordinateObject(none.object.get(), {});
  table->SetCoordinateObject(nullptr, {});
  EXPECT_EQ(running(), 0);
}

TEST_F(LayoutTable, InitHandsTheShaderTheLayoutLayersProjection) {
  vrtest::PresentationStack stack;
  ov::_sCamera* camera = stack.layer(VRBSceneManager::kLayer2D)->getAttachedCamera();
  ASSERT_NE(camera, nullptr);
  // Two values that stand out, set after the table was built. The shader still lacks the first
  // one, which shows that the copy is made by init.
  camera->mtxProj.m[0][0] = 0.125f;
  camera->mtxProj.m[2][3] = -4.0f;
  EXPECT_NE(g_pShader->m_mtxSaved2DProjection.m[0][0], 0.125f);
  table->init();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(g_pShader->m_mtxSaved2DProjection.m[i][j], camera->mtxProj.m[i][j]);
  }
}

TEST_F(LayoutTable, TheLayoutLayersEnvironmentTakesTheLayersCameraAndDrawOpensItsPackets) {
  vrtest::PresentationStack stack;
  ov::_sSceneManager* layer = stack.layer(VRBSceneManager::kLayer2D);
  stack.main.m_pSceneManager1 = layer;
  // Registering the layer is what makes QvEnv::get find an environment under its number.
  VudFenwirthSystem::_pInstance->addSceneManager(layer, nullptr, false, 0);
  QvEnv* env = QvEnv::get(layer->ulNumber);
  ASSERT_NE(env, nullptr);
  ASSERT_NE(layer->getAttachedCamera(), nullptr);

  // A camera that borrows its engine camera draws through the layer's.
  QvCamera borrowed;
  env->_pCurrentCamera = &borrowed;
  table->exec();
  EXPECT_EQ(borrowed._pCamera, layer->getAttachedCamera());
  // One that owns its engine camera (a layout's camera resource) keeps it.
  ov::_sCamera own;
  QvCamera owning;
  owning._pCamera = &own;
  owning._bOwnsCamera = true;
  env->_pCurrentCamera = &owning;
  table->exec();
  EXPECT_EQ(owning._pCamera, &own);
  // The environment holds the address of a local camera, which must be withdrawn before that
  // camera goes out of scope.
  env->_pCurrentCamera = nullptr;

  // The packet list has to be set up before draw can open it. The check afterwards shows that draw
  // left it begun.
  layer->initializePacketList();
  table->draw();
  EXPECT_TRUE(layer->isBeginPacketList());
  VudFenwirthSystem::_pInstance->removeSceneManager(layer->ulNumber);
}

// The main scene layer's environment works through the scene camera while
// the scene player holds a scene, also in a frame whose layer still has the
// camera it had before (the request for the scene camera lands after that
// frame's cameras are attached), and through the layer's camera otherwise.
// What a scene's camera kinds do through it (kind 450 sets the eye) then
// moves the scene camera alone: the normal camera, which the screen passes
// share and nothing puts back, stays where it is.
TEST_F(LayoutTable, TheMainLayersEnvironmentWorksThroughTheSceneCameraWhileASceneIsHeld) {
  vrtest::PresentationStack stack;
  ov::_sSceneManager* layer = stack.layer(VRBSceneManager::kLayerMain);
  stack.main.m_pSceneManager8 = layer;
  VudFenwirthSystem::_pInstance->addSceneManager(layer, nullptr, false, 0);
  QvEnv* env = QvEnv::get(layer->ulNumber);
  ASSERT_NE(env, nullptr);
  acpCamera* normal = stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
  acpCamera* scene = stack.cameras().getCamera(acpCameraManager::CAMERA_SCENE);
  acpCamera* game = stack.cameras().getCamera(acpCameraManager::CAMERA_GAME);
  QvCamera borrowed;
  env->_pCurrentCamera = &borrowed;
  // A local player takes the place of the table's own behind the global, so that its state can be
  // set directly without a scene in the bank.
  vrbFNScene player;
  g_pFNScene = &player;
  struct Row {
    int state;
    acpCamera* attached;
    acpCamera* expected;
  };
  // Idle rows expect whichever camera the layer has; requested and playing rows expect the scene
  // camera, whatever is attached. The last row has both the same, so nothing should change.
  const Row rows[] = {
      {vrbFNScene::kStateIdle, normal, normal},      {vrbFNScene::kStateIdle, game, game},
      {vrbFNScene::kStateRequested, normal, scene},  {vrbFNScene::kStatePlaying, game, scene},
      {vrbFNScene::kStatePlaying, scene, scene},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "state " << r.state);
    player.m_iState = r.state;
    layer->attachCamera(r.attached);
    table->exec();
    EXPECT_EQ(borrowed._pCamera, r.expected);
  }

  // A scene's first frame, the layer still on the normal camera.
  player.m_iState = vrbFNScene::kStatePlaying;
  layer->attachCamera(normal);
  normal->vPosition = {0.0f, 0.0f, 0.0f};
  normal->vTarget = {0.0f, 0.0f, -50.0f};
  table->exec();
  // The eye is set through the borrowed camera, after exec has pointed it at the scene camera. The
  // normal camera's position and target must keep the values given just above.
  const KfVector eye{-3.0f, 0.5f, 2.0f, 0.0f};
  borrowed.SetPosition(&eye);
  EXPECT_EQ(scene->vPosition.x, -3.0f);
  EXPECT_EQ(normal->vPosition.x, 0.0f);
  EXPECT_EQ(normal->vPosition.z, 0.0f);
  EXPECT_EQ(normal->vTarget.z, -50.0f);

  // The global, the environment and the runtime all refer to objects local to this test, so each
  // reference is dropped before they are destroyed.
  player.m_iState = vrbFNScene::kStateIdle;
  g_pFNScene = nullptr;
  env->_pCurrentCamera = nullptr;
  VudFenwirthSystem::_pInstance->removeSceneManager(layer->ulNumber);
}

}  // namespace layout_table_test
