// The object life module frame by frame: hits placed on the collision
// modules as a shot's query records them, the start-up wait, damage and
// death, and what a death plays and drops.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/collision/CollisionGridModule.h"
#include "game/layout/Fenwirth.h"
#include "game/shell/tests/BankFixtures.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjSound.h"
#include "game/object/tests/ObjectFixture.h"

namespace life_module_test {

namespace {

using objtest::at;
using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

// Nominally 0.2 s is 12 frames, but the module ignores one call more. The tests wait exactly this
// long, so that the next hit is the first to count.
constexpr int kWaitCalls = 13;  // 0.2 s in steps of 0.016666668

// Gives a test one collision module of each kind and a record of the audio requests. Tests write a
// hit straight into a module, so no shot or collision query is needed.
class LifeModule : public objtest::ObjectSuite {
 protected:
  // The calls that ignore everything.
  void wait(VrbObjModuleLife* life) {
    for (int i = 0; i < kWaitCalls; ++i) life->calc();
  }
  // A hit of `power` recorded this frame, then the module's step.
  void hit(VrbObjModuleLife* life, VRBCollisionGridModule* module, float power) {
    // The flag is raised for one step only. Left set, it would make every later calc() count as
    // another hit. The power stays behind but has no effect without the flag.
    module->m_bHit = true;
    module->m_fPower = power;
    life->calc();
    module->m_bHit = false;
  }

  audiotest::RequestLogScope log;
  VRBCollisionNoModelModule sphere;
  VRBCollisionModelModule model;
};

// Three hits of 40 take 100 to 60, 20 and -20; the value is not clamped at 0. The killing hit
// still counts as damage but requests the death cue in place of the damage cue, so three hits make
// three cues.
TEST_F(LifeModule, HitsTakeTheirPowerAwayUntilDeath) {
  M place = at(1, 2, 3);
  VrbObjModuleLife life;
  EXPECT_FALSE(life.m_bActive);
  life.set(&sphere, 100.0f, "", 0x100, &place);
  life.m_iDamageSound = 0x200;
  wait(&life);
  struct Row {
    float hp;
    bool death;
  };
  for (const Row row : {Row{60, false}, Row{20, false}, Row{-20, true}}) {
    hit(&life, &sphere, 40.0f);
    EXPECT_EQ(life.m_fHP, row.hp);
    EXPECT_TRUE(life.isDamage());
    EXPECT_EQ(life.isDeath(), row.death);
  }
  EXPECT_FALSE(life.m_bActive);
  const auto cues = log.of("vrbAudio_request3d_add_base");
  ASSERT_EQ(cues.size(), 3u);
  EXPECT_EQ(cues[0].id, 0x200u);
  EXPECT_EQ(cues[1].id, 0x200u);
  EXPECT_EQ(cues[2].id, 0x100u);
  EXPECT_EQ(cues[2].position, (V{1, 2, 3}));
  hit(&life, &sphere, 40.0f);  // dead: nothing more
  EXPECT_EQ(life.m_fHP, -20.0f);
  EXPECT_EQ(log.of("vrbAudio_request3d_add_base").size(), 3u);
}

// The sign of the starting points chooses the rule: at 0 the first hit kills, even one without
// power, and below 0 hits register but take nothing away.
TEST_F(LifeModule, ZeroDiesOfAnyHitAndNegativeNeverDies) {
  M place = at(0, 0, 0);
  VrbObjModuleLife zero;
  zero.set(&sphere, 0.0f, "", -1, &place);
  wait(&zero);
  // A step without a hit, to show that 0 points alone do not mean death.
  zero.calc();
  EXPECT_FALSE(zero.isDamage());
  hit(&zero, &sphere, 0.0f);
  EXPECT_TRUE(zero.isDeath());

  VrbObjModuleLife endless;
  endless.set(&sphere, -1.0f, "", -1, &place);
  endless.m_iDamageSound = 0x300;
  wait(&endless);
  for (int i = 0; i < 5; ++i) {
    hit(&endless, &sphere, 1000.0f);
    EXPECT_TRUE(endless.isDamage());
    EXPECT_FALSE(endless.isDeath());
    EXPECT_EQ(endless.m_fHP, -1.0f);
  }
  // These five are the damage cues of the endless life. The death of the other one adds none,
  // since its cue is -1.
  EXPECT_EQ(log.of("vrbAudio_request3d_add_base").size(), 5u);
  // The life's own flag stays set although the collision module's flag was cleared after each hit.
  EXPECT_TRUE(endless.m_bHit);
}

TEST_F(LifeModule, TheFirstThirteenCallsIgnoreHitsAndASecondSetSwitchesTheSource) {
  M place = at(0, 0, 0);
  VrbObjModuleLife life;
  life.set(&sphere, 10.0f, "", -1, &place);
  sphere.m_bHit = true;
  sphere.m_fPower = 100.0f;
  for (int i = 0; i < kWaitCalls; ++i) {
    life.calc();
    EXPECT_FALSE(life.isDamage()) << i;
  }
  // Hits during the wait are dropped, not saved up: neither the flag nor the points change,
  // although the collision module reported a hit in all thirteen calls.
  EXPECT_FALSE(life.m_bHit);
  EXPECT_EQ(life.m_fHP, 10.0f);
  sphere.m_bHit = false;

  // Setting the other kind of module clears the pointer to the first, so one source is read at a
  // time. The start-up wait does not begin again: the hit on the model just below counts at once,
  // 10 less 5.
  life.set(&model, 10.0f, "", -1, &place);
  EXPECT_EQ(life.m_pNoModelModule, nullptr);
  hit(&life, &sphere, 5.0f);  // no longer read
  EXPECT_FALSE(life.isDamage());
  hit(&life, &model, 5.0f);
  EXPECT_EQ(life.m_fHP, 5.0f);

  life.m_pModelModule = nullptr;  // no module at all: inactive
  life.calc();
  EXPECT_FALSE(life.m_bActive);
}

TEST_F(LifeModule, ADeathPlaysAndDropsAtItsMatrixAndASoundFollowsTypeFourProps) {
  M place = at(4, 5, 6);
  VrbObjModuleLife life;
  life.set(&sphere, 1.0f, "", 0x6B3C01, &place);
  // The arguments are slot, type, sub-type and count. A negative type leaves its slot unused
  // whatever the count, and a slot number past the last is ignored.
  life.setDeathOso(0, 4, -1, 5);
  life.setDeathOso(1, 1, 2, 2);
  life.setDeathOso(2, -1, 0, 9);
  life.setDeathOso(3, 7, 7, 7);  // no such slot
  EXPECT_EQ(life.m_iDeathOsoType[2], -1);
  wait(&life);
  g_standInLog.clear();
  const int sounds = TObjSound::s_iCountTotal;
  hit(&life, &sphere, 1.0f);
  ASSERT_TRUE(life.isDeath());
  EXPECT_EQ(log.of("vrbAudio_request3d_add_base").size(), 1u);
  // Five from slot 0 and two from slot 1.
  EXPECT_EQ(g_standInLog.count("newObjOso"), 7);
  EXPECT_EQ(g_standInLog.calls().front().text, "newObjOso(4, -1, 4, 5, 6, null, -1)");
  // The front entry is the first drop, while find() gives the latest one with that name; together
  // they show that the slots are worked through in order.
  EXPECT_EQ(g_standInLog.find("newObjOso")->text, "newObjOso(1, 2, 4, 5, 6, null, -1)");
  int fruit = 0;  // the props made: two of fruit c
  // Searching backwards from position 0 can only match at the start of the text, so this counts
  // the entries beginning with that model name.
  for (const SStandInCall& c : g_standInLog.calls()) fruit += c.text.rfind("TObjSphere(oso_ny_fruit_c.efo", 0) == 0;
  EXPECT_EQ(fruit, 2);
  // Five props of type 4 bring one sound object between them, not one each.
  ASSERT_EQ(TObjSound::s_iCountTotal, sounds + 1);
  ASSERT_EQ(TObjSound::s_iCount, 1);

  // The sound object stands at the matrix with its cue, life and delay.
  step();
  // Nothing is requested in the first step, but the request is there after five: the sound waits
  // for its delay. Its cue, 0x6B3C02, is a different one from the death cue.
  EXPECT_TRUE(log.of("vrbAudio_request3d_keep_add_base").empty());
  steps(4);
  const auto kept = log.of("vrbAudio_request3d_keep_add_base");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].id, 0x6B3C02u);
  EXPECT_EQ(kept[0].position, (V{4, 5, 6}));
  steps(300);
  EXPECT_EQ(TObjSound::s_iCount, 0);

  // Without a matrix: dead, and nothing played or dropped.
  VrbObjModuleLife bare;
  bare.set(&sphere, 1.0f, "", 0x6B3C01, nullptr);
  bare.setDeathOso(0, 4, -1, 5);
  wait(&bare);
  g_standInLog.clear();
  hit(&bare, &sphere, 1.0f);
  EXPECT_TRUE(bare.isDeath());
  // The one cue is still that of the first death, as the log is not cleared in between.
  EXPECT_EQ(log.of("vrbAudio_request3d_add_base").size(), 1u);
  EXPECT_EQ(g_standInLog.count("newObjOso"), 0);
  EXPECT_EQ(TObjSound::s_iCount, 0);
}

// The finish is the life's destructor, so each life has a block of its own and the results are
// read after the block closes.
TEST_F(LifeModule, FinishPlaysTheDeathOnlyForAnObjectThatDidNotDie) {
  M place = at(0, 1, 0);
  g_standInLog.clear();
  {
    VrbObjModuleLife life;
    life.set(&sphere, 5.0f, "", 0x500, &place);
    life.setDeathOso(0, 4, -1, 1);
    life.m_bDeathOnFinish = true;
  }
  EXPECT_EQ(log.of("vrbAudio_request3d_add_base").size(), 1u);
  EXPECT_EQ(g_standInLog.count("newObjOso"), 1);
  EXPECT_EQ(TObjSound::s_iCount, 0) << "no sound object at the finish";
  {
    // Its one cue comes from the killing hit; the finish must not play the death again.
    VrbObjModuleLife life;  // died already
    life.set(&sphere, 1.0f, "", 0x500, &place);
    life.m_bDeathOnFinish = true;
    wait(&life);
    hit(&life, &sphere, 1.0f);
  }
  {
    VrbObjModuleLife life;  // not asked to
    life.set(&sphere, 5.0f, "", 0x500, &place);
  }
  // One cue from the first finish, one from the hit that killed the second life, and none from the
  // third.
  EXPECT_EQ(log.of("vrbAudio_request3d_add_base").size(), 2u);

  // An effect name that does not fit is refused.
  VrbObjModuleLife named;
  // The 80 characters do not fit the name buffer. The name is left empty rather than cut short,
  // and a later set() with a shorter one works as usual.
  const std::string longName(80, 'e');
  named.set(&sphere, 1.0f, longName.c_str(), -1, &place);
  EXPECT_EQ(named.m_szDeathEffect[0], '\0');
  EXPECT_TRUE(console.contains("effect name too long"));
  named.set(&sphere, 1.0f, "ef_break.fnr", -1, &place);
  EXPECT_STREQ(named.m_szDeathEffect, "ef_break.fnr");
}

TEST_F(LifeModule, EffectsStartAtTheMatrixAsGameEffects) {
  {
    banktest::MountedBank bank("effects");
    const banktest::LayoutPair pair = banktest::layoutPair();
    bank.add("system/effect/ef_hit.fnd", pair.fnd);
    bank.add("system/effect/ef_hit.fnr", pair.fnr);
    bank.add("system/effect/ef_break.fnd", pair.fnd);
    bank.add("system/effect/ef_break.fnr", pair.fnr);
    ASSERT_TRUE(bank.open());
    vrbFenwirth table;
    g_pFenwirth = &table;
    // Clears the global on every way out of the block, including a failed ASSERT. Locals are
    // destroyed in reverse order, so this happens after the life has gone and before the table
    // goes.
    struct Unset {
      ~Unset() { g_pFenwirth = nullptr; }
    } unset;
    M place = at(7, 8, 9);
    VrbObjModuleLife life;
    life.set(&sphere, 10.0f, "ef_break.fnr", -1, &place);
    // set() takes only the death effect, so the name of the damage effect is written into its
    // buffer directly.
    std::strcpy(life.m_szDamageEffect, "ef_hit.fnr");
    wait(&life);
    const auto running = [&] {
      std::vector<int> slots;
      for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
        if (table.m_slot[i].iState == vrbFenwirth::STATE_RUNNING) slots.push_back(i);
      }
      return slots;
    };
    hit(&life, &sphere, 4.0f);
    std::vector<int> slots = running();
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(table.m_slot[slots[0]].iDrawGroup, 0);
    EXPECT_EQ(table.m_slot[slots[0]].vPos, (V{7, 8, 9}));
    // 10 less 4 leaves 6, so a hit of 40 kills. The damage effect from before is still running,
    // and the death adds one slot, not two.
    hit(&life, &sphere, 40.0f);
    slots = running();
    ASSERT_EQ(slots.size(), 2u);
    for (int slot : slots) EXPECT_EQ(table.m_slot[slot].iDrawGroup, 0);
  }
  QvContainer::DeleteAll();  // what the layouts released without a layout runtime
}

TEST_F(LifeModule, AttachOffReportsTheFirstHitWhenAsked) {
  M place = at(0, 0, 0);
  VrbObjModuleLife life;
  life.set(&sphere, -1.0f, "", -1, &place);
  wait(&life);
  hit(&life, &sphere, 1.0f);
  EXPECT_FALSE(life.isAttachOff());
  // The hit came before the option was switched on, yet it is reported at once: the life remembers
  // it, and the option only decides whether isAttachOff() tells.
  life.m_bAttachOffOnHit = true;
  EXPECT_TRUE(life.isAttachOff());
}

}  // namespace

}  // namespace life_module_test
