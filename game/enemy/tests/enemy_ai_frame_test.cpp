// The frame of the species driven by AI modes, on toy species that exist
// only as a traits row here: the mode bookkeeping and its clock, attack
// slots and their wait timer, the instance list, group operations, the
// handle search, option data and the companion object.
#include <gtest/gtest.h>

#include <vector>

#include "engine/task/IdManager.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/ai/EnemyAiMode.h"
#include "game/enemy/ai/EnemySphere.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/object/ObjBase.h"

// None is also a macro of the X11 headers: a plain name here, whatever was
// included before.
#pragma push_macro("None")
#undef None

namespace enemytest {

namespace enemy_ai_frame_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr VRBAiModeTraits kToyTraits = {
    // death escape slot modes          protected            -1 all sSetAllAIMODE
    3, 2, vrbAiModes({1}), vrbAiModes({3}), false, VRBAiSetAll::Argument,
    // alive              reset             slots timer gravity coupled bookkeeping
    VRBAiAlive::None, VRBAiReset::Full, true, true, false, false, VRBAiBookkeeping::BeforeProcedure,
    // list  max wait   alive squeeze gravity
    true, 2, 0.05f, 0.0f, 7.0f, -40.0f};
constexpr VRBAiModeTraits kEveryTraits = {
    3, 2, 0, vrbAiModes({3}), true, VRBAiSetAll::Escape, VRBAiAlive::Escape, VRBAiReset::None, false, false, false,
    false, VRBAiBookkeeping::AfterProcedure, true, 0, 0.0f, 0.5f, 0.0f, -98.0f};

// Modes 0 to 3; mode 1 counts its frames.
template <VRBAiModeTraits Traits>
class TToy : public TEnemyAiMode<TToy<Traits>, VRBEnemyCollisionNoModelModule, Traits> {
 public:
  using Frame = TEnemyAiMode<TToy<Traits>, VRBEnemyCollisionNoModelModule, Traits>;
  static constexpr int kModeNum = 4;
  using ModeProc = void (TToy::*)();
  static constexpr ModeProc kModeProcs[1][kModeNum] = {{nullptr, &TToy::procOne, nullptr, nullptr}};

  explicit TToy(const VRBEnemyOptionData* option = nullptr) {
    this->m_Modules.setColliModPtr(&this->m_Collision);
    this->m_Modules.initCharacter(3);
    this->m_Collision.init({5.0f, 0x400});
    this->m_Collision.initMatrixPtr(&this->m_Core.m_matWorld, 0);
    this->m_Core.init();
    this->m_Core.setCollisionMode(1);
    this->initOptionData(option);
    this->initModeFields(1);
    this->attachProcs();
  }
  void procOne() { ++m_iOneFrames; }
  void ebProcessAIFunc() override { this->processAIMode(); }
  void ebProcessPostFunc() override { this->updateListNo(); }
  void end() { static_cast<_acpTask<TToy>*>(this)->terminate(); }

  using Frame::canTakeAttackSlot;
  using Frame::initOptionData;
  using Frame::takeAttackSlot;
  int m_iOneFrames = 0;
};
using Toy = TToy<kToyTraits>;
using Every = TToy<kEveryTraits>;

class AiFrame : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    Toy::s_iAttackNum = 0;
    Toy::s_fAttackWaitTimer = 0;
  }
};

TEST_F(AiFrame, TwoWritesInOneFrameMakeOneChangeSeenForOneFrame) {
  Toy* toy = new Toy;
  frame();
  EXPECT_EQ(toy->m_iAIModeNow, 1);
  EXPECT_TRUE(toy->m_bAIModeJustChange);
  toy->m_Core.m_fMass = 5;
  toy->m_iAIMode = 2;
  toy->m_iAIMode = 0;
  frame();
  EXPECT_EQ(toy->m_iAIModeNow, 0);
  EXPECT_EQ(toy->m_iAIModePrev, 1);
  EXPECT_TRUE(toy->m_bAIModeJustChange);
  EXPECT_EQ(toy->m_fAIModeTime, 0.0f);
  // The change resets the body.
  EXPECT_EQ(toy->m_Core.m_fMass, 0.1f);
  EXPECT_EQ(toy->m_Core.m_fSqueezeR, 7.0f);
  EXPECT_EQ(toy->m_Core.m_vGravity.y, -40.0f);
  frame();
  EXPECT_FALSE(toy->m_bAIModeJustChange);
  EXPECT_EQ(toy->m_iAIModePrev, 1);
  toy->end();
}

TEST_F(AiFrame, ClockIsAFloatGrowingBySixtiethsAndTheModeInForceDoesNotRestartIt) {
  Toy* toy = new Toy;
  frame();
  for (int i = 0; i < 5; ++i) frame();
  toy->m_iAIMode = 1;  // the mode in force
  frame();
  EXPECT_EQ(toy->m_fAIModeTime, 0.1f);
  EXPECT_FALSE(toy->m_fAIModeTime > 0.1f);
  frame();
  EXPECT_TRUE(toy->m_fAIModeTime > 0.1f);
  EXPECT_EQ(toy->m_iOneFrames, 8);
  toy->end();
}

TEST_F(AiFrame, SlotsFollowTheRowAndTheTimerFallsASixtiethInAll) {
  Toy* a = new Toy;
  Toy* b = new Toy;
  Toy* c = new Toy;
  frame();
  ASSERT_TRUE(Toy::canTakeAttackSlot());
  a->takeAttackSlot();
  EXPECT_EQ(Toy::s_iAttackNum, 1);
  EXPECT_EQ(Toy::s_fAttackWaitTimer, 0.05f);
  EXPECT_FALSE(Toy::canTakeAttackSlot());  // the wait
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_LE(Toy::s_fAttackWaitTimer, 0.0f);
  ASSERT_TRUE(Toy::canTakeAttackSlot());
  b->takeAttackSlot();
  EXPECT_FALSE(Toy::canTakeAttackSlot());  // the limit of 2
  // Two holders, each takes half: one sixtieth a frame in all.
  frame();
  EXPECT_NEAR(Toy::s_fAttackWaitTimer, 0.05f - 1.0f / 60, 1e-6f);
  // A holder that leaves the slot modes gives its slot back.
  a->m_iAIMode = 0;
  frame();
  EXPECT_FALSE(a->m_bAttackSlot);
  EXPECT_EQ(Toy::s_iAttackNum, 1);
  // A destroyed holder gives its slot back and, with nobody holding one,
  // the timer is cleared.
  EXPECT_GT(Toy::s_fAttackWaitTimer, 0.0f);
  b->end();
  EXPECT_EQ(Toy::s_iAttackNum, 0);
  EXPECT_EQ(Toy::s_fAttackWaitTimer, 0.0f);
  a->end();
  c->end();
}

TEST_F(AiFrame, TheListFollowsCreationAndClosesGaps) {
  Toy* a = new Toy;
  Toy* b = new Toy;
  Toy* c = new Toy;
  EXPECT_EQ(Toy::s_pLast, c);
  EXPECT_EQ(c->m_iListNo, 3);
  EXPECT_EQ(b->m_pOlder, a);
  EXPECT_EQ(b->m_pNewer, c);
  c->end();
  EXPECT_EQ(Toy::s_pLast, b);
  EXPECT_EQ(b->m_pNewer, nullptr);
  a->end();
  EXPECT_EQ(b->m_pOlder, nullptr);
  EXPECT_EQ(b->m_iListNo, 2);
  frame();
  EXPECT_EQ(b->m_iListNo, 1);
  b->end();
  EXPECT_EQ(Toy::s_pLast, nullptr);
}

TEST_F(AiFrame, GroupOperationsHonourProtectedModesAndMinusOne) {
  struct Case {
    const char* name;
    bool every;  // the species reads group -1 as every instance
    int group;
    std::vector<int> groups, modes, want;
    std::vector<bool> fromGroup;
  };
  const Case cases[] = {
      {"group 4 only", false, 4, {4, 5, 4}, {1, 1, 0}, {2, 1, 2}, {true, false, true}},
      {"death is protected", false, 4, {4, 4, 4}, {3, 1, 3}, {3, 2, 3}, {false, true, false}},
      {"-1 is a group of its own", false, -1, {-1, 4, -1}, {1, 1, 1}, {2, 1, 2}, {true, false, true}},
      {"-1 is every instance", true, -1, {-1, 4, 7}, {1, 1, 3}, {2, 2, 3}, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = [&](auto* first, auto& all) {
      for (std::size_t i = 0; i < c.groups.size(); ++i) {
        all[i]->m_iGroup = c.groups[i];
        all[i]->m_iAIMode = c.modes[i];
      }
      EXPECT_FALSE(first->getAIModeGroup(c.group, 2));
      first->setAIModeGroup(c.group, 2);
      for (std::size_t i = 0; i < c.groups.size(); ++i) {
        EXPECT_EQ(all[i]->m_iAIMode, c.want[i]) << i;
        EXPECT_EQ(all[i]->m_bAIModeSetFromGroup, c.fromGroup[i]) << i;
      }
      EXPECT_TRUE(first->getAIModeGroup(c.group, 2));
      for (auto* e : all) e->end();
    };
    if (c.every) {
      std::vector<Every*> all = {new Every, new Every, new Every};
      run(all[0], all);
    } else {
      std::vector<Toy*> all = {new Toy, new Toy, new Toy};
      run(all[0], all);
    }
  }
}

TEST_F(AiFrame, SetAllFollowsTheSpeciesRule) {
  std::vector<Toy*> toys = {new Toy, new Toy, new Toy};
  toys[1]->m_iAIMode = 3;  // dying
  toys[2]->m_iGroup = 6;   // in a group: the walk after the oldest leaves it alone
  Toy::sSetAllAIMODE(2);
  EXPECT_EQ(toys[0]->m_iAIMode, 2);
  EXPECT_EQ(toys[1]->m_iAIMode, 3);
  EXPECT_EQ(toys[2]->m_iAIMode, 1);
  for (Toy* t : toys) t->end();

  std::vector<Every*> all = {new Every, new Every};
  all[0]->m_iGroup = 6;
  Every::sSetAllAIMODE(0);  // the escape, whatever the argument
  EXPECT_EQ(all[0]->m_iAIMode, 2);
  EXPECT_EQ(all[1]->m_iAIMode, 2);
  for (Every* e : all) e->end();
}

TEST_F(AiFrame, SearchByTaskHandle) {
  Toy* a = new Toy;
  Toy* b = new Toy;
  EXPECT_EQ(Toy::serchTaskIdMach(static_cast<int>(a->_acpTask<Toy>::ulHandle)), a);
  EXPECT_EQ(Toy::serchTaskIdMach(static_cast<int>(b->_acpTask<Toy>::ulHandle)), b);
  EXPECT_EQ(Toy::serchTaskIdMach(12345), nullptr);
  a->end();
  b->end();
}

TEST_F(AiFrame, OptionDataOfAnotherClassIsIgnoredAndAPositionOffsetAdds) {
  Toy::SOptionDataPos own;
  own.m_vOffset = {1, 2, 3};
  Toy* moved = new Toy(&own);
  EXPECT_EQ(moved->m_iOptionType, 2);
  EXPECT_EQ(vrbAiPos(moved->m_Core.m_matWorld).y, 2.0f);
  EXPECT_EQ(vrbAiPos(moved->m_Core.m_matWorld).z, 3.0f);

  Every::SOptionDataPos other;  // another species' record
  other.m_vOffset = {1, 2, 3};
  Toy* still = new Toy(&other);
  EXPECT_EQ(still->m_iOptionType, 0);
  EXPECT_EQ(vrbAiPos(still->m_Core.m_matWorld).y, 0.0f);

  Toy::SOptionDataNone none;
  Toy* plain = new Toy(&none);
  EXPECT_EQ(plain->m_iOptionType, 0);
  VRBEnemyOptionData base;
  Toy* bare = new Toy(&base);
  EXPECT_EQ(bare->m_iOptionType, 0);
  for (Toy* t : {moved, still, plain, bare}) t->end();
}

TEST_F(AiFrame, ACompanionWhoseTaskEndedIsForgottenNotEndedAgain) {
  Toy* toy = new Toy;
  auto* live = new TObjBase;
  const vud::ULong liveHandle = static_cast<vud::ULong>(live->m_iID);
  toy->m_ModeCompanion.keep(live);
  EXPECT_EQ(toy->m_ModeCompanion.get(), live);
  toy->m_iAIMode = 2;
  frame();  // the change asks it to end
  EXPECT_EQ(toy->m_ModeCompanion.get(), nullptr);
  ASSERT_NE(ov::_sIdManager::get(liveHandle), nullptr);
  EXPECT_TRUE(live->m_bTerminate);

  auto* gone = new TObjBase;
  toy->m_ModeCompanion.keep(gone);
  gone->terminate();  // deleted now; its handle no longer resolves
  EXPECT_EQ(toy->m_ModeCompanion.get(), nullptr);
  toy->m_iAIMode = 0;
  frame();  // under the address sanitizer a second end would be caught
  EXPECT_EQ(toy->m_ModeCompanion.m_iTask, -1);
  toy->end();
}

TEST_F(AiFrame, AliveTimeLeadsToEscapeWhereTheRowSaysSo) {
  // 0.5 s of mode 1: the first frame past it asks for the escape.
  Every* e = new Every;
  int frames = 0;
  while (e->m_iAIMode == 1 && frames < 60) {
    frame();
    ++frames;
  }
  EXPECT_EQ(e->m_iAIMode, 2);
  EXPECT_GE(frames, 31);
  EXPECT_LE(frames, 32);
  e->end();
}

}  // namespace

}  // namespace enemy_ai_frame_test
}  // namespace enemytest

#pragma pop_macro("None")
