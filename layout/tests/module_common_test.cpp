// What every effect module kind shares: the kind table's columns and
// bindings, the set-up template, the applying convention, sent values, the
// random draw, the quantised sine and cosine, the easing, the colour
// packers and the geometry helpers; played through the real runtime on the
// module test kit with the probe kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "layout/kernel/FnkMomKinds.h"
#include "layout/kernel/FnkMomLib.h"
#include "layout/modules/FnmCommon.h"
#include "layout/modules/FnmRotate.h"
#include "layout/modules/FnmScale.h"
#include "layout/modules/FnmTranslate.h"
#include "layout/tests/ModuleFixtures.h"

namespace module_common_test {

namespace {

using modtest::Mom;
using probes::ProbeAnimator;
using probes::ProbeReceiver;
using probes::ProbeSender;

class ModuleContract : public modtest::ModuleSuite {};

TEST(ModuleKinds, EveryRowCarriesItsFamilyAndEveryFamilyHasARow) {
  std::set<FnkMomFamily> seen;
// FNK_MOMENTUM_KINDS expands its argument once for each row of the kind table, so a new kind is
// checked without touching this test. As each family seen is below FNK_FAMILY_COUNT, a set of that
// size means that no family lacks a row.
#define CHECK_FAMILY(id, name, family)              \
  EXPECT_LT(family, FNK_FAMILY_COUNT) << #name;     \
  EXPECT_EQ(FnkMomKindFamily(id), family) << #name; \
  seen.insert(family);
  FNK_MOMENTUM_KINDS(CHECK_FAMILY)
#undef CHECK_FAMILY
  EXPECT_EQ(seen.size(), static_cast<size_t>(FNK_FAMILY_COUNT));
  // Written out by hand, so a wrong family in the table cannot confirm itself. Ids 12 and 104 are
  // not kinds and give FNK_FAMILY_COUNT, which callers must not take for a family.
  const struct {
    u32 id;
    FnkMomFamily family;
  } rows[] = {{0, FNK_FAMILY_TRANSLATE}, {30, FNK_FAMILY_ROTATE},   {50, FNK_FAMILY_SCALE},
              {63, FNK_FAMILY_PLACE},    {102, FNK_FAMILY_LINE},    {105, FNK_FAMILY_PARTICLE},
              {122, FNK_FAMILY_BELT},    {150, FNK_FAMILY_CAMERA},  {206, FNK_FAMILY_COLOR},
              {255, FNK_FAMILY_TEXTURE}, {303, FNK_FAMILY_UV},      {452, FNK_FAMILY_CAMERA},
              {500, FNK_FAMILY_MOTION},  {600, FNK_FAMILY_THUNDER}, {602, FNK_FAMILY_COORDINATE},
              {606, FNK_FAMILY_NOTICE},  {611, FNK_FAMILY_SCREEN},  {712, FNK_FAMILY_SENDER},
              {1002, FNK_FAMILY_TEXT},   {12, FNK_FAMILY_COUNT},    {104, FNK_FAMILY_COUNT}};
  for (const auto& r : rows) EXPECT_EQ(FnkMomKindFamily(r.id), r.family) << r.id;
}

TEST(ModuleKinds, EveryRowIsBoundToItsOwnClass) {
// The binding is resolved from the id at compile time and the class then reports its own id, so a
// row bound to a neighbour's class fails here.
#define CHECK_BINDING(id, name, family) EXPECT_EQ(FnkMomKindBinding<id>::GetId(), u32{id}) << #name;
  FNK_MOMENTUM_KINDS(CHECK_BINDING)
#undef CHECK_BINDING
}

TEST_F(ModuleContract, EveryKindWithAnEmptyBlockMakesAModuleAndNoLeafFails) {
  // One leaf control per kind, each record without parameter words: every
  // kind constructs its own class, which disables itself or idles.
  std::vector<std::vector<Mom>> chains;
  // Runs parallel to chains: leaf control c plays kind ids[c], which is what the failure messages
  // print.
  std::vector<u32> ids;
// The comma keeps both pushes in one statement, so the two lists cannot get out of step.
#define ADD_KIND(id, name, family) chains.push_back({Mom{id}}), ids.push_back(id);
  FNK_MOMENTUM_KINDS(ADD_KIND)
#undef ADD_KIND
  FnkTrunk& t = play(chains);
  frames(t, 3);
  for (u32 c = 0; c < ids.size(); ++c) {
    const _fnkLeaf* l = leafOf(t, c);
    ASSERT_NE(l, nullptr) << ids[c];
    EXPECT_FALSE(l->isFailed()) << ids[c];
    EXPECT_NE(l->_pMomentum, nullptr) << ids[c];
  }
  // A seek sets every module's state back, the disabled flag included: a
  // module with nothing to work on must stay inert on its own.
  t.setFrame(1.0f);
  frames(t, 3);
  EXPECT_NE(leafOf(t, 0), nullptr);
}

TEST_F(ModuleContract, AControlIdReachesTheGoalKindsOfItsIdInTheBranchesNamed) {
  // Goals 10, 20, 30 taking no time and not continuing, key 0 jumping to
  // key 2: a control (0, ·) moves a reached module to key 2. Branches 1 and
  // 2 each hold a translate, rotate and scale goal of control id 5 and a
  // translate goal of control id 6.
  auto keys = [](u32 kind, s32 control) {
    std::vector<std::vector<std::string>> rows;
    for (int k = 0; k < 3; ++k) {
      // The values are 10, 20 and 30. Only key 0 names a jump target; the -1 of the others means
      // none, so a module that has reached key 2 stays there.
      const std::string v = Mom::real(10.0f * static_cast<float>(k + 1)), jump = k == 0 ? "2" : "-1";
      // Kind 8 takes a longer row than kinds 28 and 48, but in both layouts the jump comes last.
      if (kind == 8) {
        rows.push_back({v, "0.0", "0.0", "0", "0.0", "1.0", "0", "1", "0", "0", jump});
      } else {
        rows.push_back({v, v, v, "0", "0.0", "1.0", "0", "0", jump});
      }
    }
    return Mom{kind}.list(rows).i(0).controlId(control);
  };
  std::string text = "trunk\n";
  for (int b = 1; b <= 2; ++b) {
    text += "  branch id=" + std::to_string(b) + "\n    leaf kind=7 probability=100\n      momentumList\n";
    // The order of the list matters: keyOf below relies on translate, rotate, scale, translate at
    // module indices 0 to 3.
    for (const Mom& m : {keys(8, 5), keys(28, 5), keys(48, 5), keys(8, 6)}) text += "        " + m.line() + "\n";
  }
  FnkTrunk& t = start(text);
  // One frame lets each module reach key 0, whose goal takes no time. They then wait there, as the
  // keys do not continue by themselves, and a control only moves a reached module.
  frame(t);
  // Here branch is a position counted from 0, whereas SetMomentumControlId takes the branch's id:
  // position 1 is id 2. The casts need the class that sits at each index.
  auto keyOf = [&t](u32 branch, u32 i) -> u32 {
    const _fnkLeaf* l = t.getBranch(branch)->leafList(0);
    switch (i) {
      case 1: return moduleOf<_fnmRotateGoal>(l, 1)->keyIndex();
      case 2: return moduleOf<_fnmScaleGoal>(l, 2)->keyIndex();
      default: return moduleOf<_fnmTranslateGoal>(l, i)->keyIndex();
    }
  };
  auto keysNow = [&]() {
    std::vector<u32> out;
    for (u32 b = 0; b < 2; ++b) {
      for (u32 i = 0; i < 4; ++i) out.push_back(keyOf(b, i));
    }
    return out;
  };
  ASSERT_EQ(keysNow(), std::vector<u32>(8, 0));
  // Branch id 2, control id 5. Its fourth module has control id 6 and stays at key 0.
  t.SetMomentumControlId(2, 5, 0, 0);
  EXPECT_EQ(keysNow(), (std::vector<u32>{0, 0, 0, 0, 2, 2, 2, 0})) << "branch id 2 only";
  // Branch id -1 addresses both branches. The modules of branch 2 that already jumped remain at
  // key 2.
  t.SetMomentumControlId(-1, 5, 0, 0);
  EXPECT_EQ(keysNow(), (std::vector<u32>{2, 2, 2, 0, 2, 2, 2, 0})) << "every branch; control id 6 untouched";
}

TEST_F(ModuleContract, UnusableBlocksGiveDisabledModulesNeverNull) {
  const struct {
    const char* name;
    Mom mom;
    bool disabled;
  } rows[] = {
      {"a usable block", Mom{ProbeAnimator::kId}.f(2).i(3), false},
      {"one word short of the two read", Mom{ProbeAnimator::kId}.f(2), true},
      {"no words", Mom{ProbeAnimator::kId}, true},
      {"counter word 4", Mom{ProbeAnimator::kId}.f(2).i(4), true},
      {"counter word -1", Mom{ProbeAnimator::kId}.f(2).i(-1), true},
      {"a sender one word short", Mom{ProbeSender::kId}.f(2), true},
  };
  std::vector<std::vector<Mom>> chains;
  // One leaf control for each row, so that a disabled module cannot influence another row's
  // result.
  for (const auto& r : rows) chains.push_back({r.mom});
  FnkTrunk& t = play(chains);
  frames(t, 3);
  for (u32 c = 0; c < std::size(rows); ++c) {
    const _fnkLeaf* l = leafOf(t, c);
    ASSERT_NE(l, nullptr) << rows[c].name;
    EXPECT_FALSE(l->isFailed()) << rows[c].name;
    // An unusable block still yields a module, only a disabled one, so code that walks a leaf's
    // modules does not meet a null in its place.
    ASSERT_NE(l->_pMomentum, nullptr) << rows[c].name;
    EXPECT_EQ(l->_pMomentum->isFailed(), rows[c].disabled) << rows[c].name;
    // The usable probe adds 2 to x in each frame, yet after three frames x is 2 and not 6, because
    // the matrix starts afresh every frame.
    EXPECT_EQ(l->_matrix.m[3], rows[c].disabled ? 0.0f : 2.0f) << rows[c].name << ": a disabled module stays inert";
  }
}

TEST_F(ModuleContract, AListPointingOutsideItsLayoutReadsAsAbsent) {
  // A block whose word 0 is a list: a list word altered to point past the
  // image, or a count altered past it, reads as no list, with nothing read
  // outside it.
  load(modtest::layout({{Mom{ProbeAnimator::kId}.list({{"1", "2"}}).i(0)}}));
  _fnkLeaf* l = leaf(0);
  auto* probe = static_cast<ProbeAnimator*>(l->_pMomentum);
  ASSERT_NE(probe, nullptr);
  // The reader finds the image through the probe, so changes made to the words below show up in
  // its next call.
  FnkMomParam p(probe);
  ASSERT_EQ(p.listCount(0u), 1u);
  ASSERT_NE(p.listData(0u, 0u, 2u), nullptr);
  EXPECT_EQ(p.listData(0u, 0u, 2u)[1], 2u);
  // A count whose array size wraps 32 bits (4 × 0x40000001 is 4) is no
  // list: the count would size the modules' entry arrays.
  u32* head = const_cast<u32*>(p.follow(&probe->_pParam->words[0], 8));
  ASSERT_NE(head, nullptr);
  head[0] = 0x40000001u;
  EXPECT_EQ(p.listCount(0u), 0u);
  EXPECT_EQ(p.listData(0u, 0u, 2u), nullptr);
  // Puts the count right again, so the next checks can fail only through the offset.
  head[0] = 1;
  probe->_pParam->words[0] = 0x7FFFFFF0u;
  EXPECT_EQ(p.listCount(0u), 0u);
  EXPECT_EQ(p.listData(0u, 0u, 2u), nullptr);
  probe->_pParam->words[0] = static_cast<u32>(-64);  // before the image's start
  EXPECT_EQ(p.listCount(0u), 0u);
}

TEST_F(ModuleContract, AfterItsWindowAnAnimatorAppliesWithKeepAffectionStopsWithKeepCallingAloneAndIsNotRunWithout) {
  // The probe adds 1 to x every frame it applies; window frames 0 to 2.
  const struct {
    // Both ends of a window count, so (0, 2) covers three frames. Keeping the effect afterwards
    // takes both flags: keep affection alone leaves the module uncalled and gives the same row as
    // neither.
    const char* name;
    Mom mom;
    std::vector<float> x;
  } rows[] = {
      {"keep calling and keep affection",
       Mom{ProbeAnimator::kId}.f(1).i(0).window(0, 2).keepCalling().keepAffection(),
       {1, 1, 1, 1, 1, 1}},
      {"keep calling alone", Mom{ProbeAnimator::kId}.f(1).i(0).window(0, 2).keepCalling(), {1, 1, 1, 0, 0, 0}},
      {"neither", Mom{ProbeAnimator::kId}.f(1).i(0).window(0, 2), {1, 1, 1, 0, 0, 0}},
      {"keep affection alone", Mom{ProbeAnimator::kId}.f(1).i(0).window(0, 2).keepAffection(), {1, 1, 1, 0, 0, 0}},
      {"a window from frame 2", Mom{ProbeAnimator::kId}.f(1).i(0).window(2, 3), {0, 0, 1, 1, 0, 0}},
  };
  for (const auto& r : rows) {
    // Each row plays in a new trunk, so frame counters start from 0 and no module of the row
    // before is left running.
    trunks.clear();
    FnkTrunk& t = play({{r.mom}});
    EXPECT_EQ(axis(run(t, 6), 0), r.x) << r.name;
  }
}

TEST_F(ModuleContract, AValueSentReachesTheReceiverForOneFrame) {
  // Two senders (channel 0 twice, then channel 9, ignored) before the
  // receiver: the sums of a frame add up, and each frame starts from 0.
  FnkTrunk& t = play({{Mom{ProbeSender::kId}.f(1.5f).i(0).window(0, 1), Mom{ProbeSender::kId}.f(2).i(0).window(0, 0),
                       Mom{ProbeSender::kId}.f(100).i(9), Mom{ProbeReceiver::kId}}});
  // The receiver shows its sum in y. Frame 0 has 1.5 + 2 = 3.5; in frame 1 the second sender's
  // window is over, leaving 1.5; from frame 2 on both are silent. The 100 sent to channel 9 would
  // stand out if it were let in.
  EXPECT_EQ(axis(run(t, 4), 1), (std::vector<float>{3.5f, 1.5f, 0, 0}));
  const auto* receiver = moduleOf<ProbeReceiver>(leafOf(t), 3);
  EXPECT_EQ(receiver->received.value[0], 0.0f) << "cleared in the post pass";
}

TEST_F(ModuleContract, ASenderWithNoModuleAfterItThatIsNoSenderIsDisabled) {
  FnkTrunk& t = play({{Mom{ProbeSender::kId}.f(1).i(0), Mom{ProbeSender::kId}.f(1).i(0)},
                      {Mom{ProbeSender::kId}.f(1).i(0), Mom{ProbeAnimator::kId}.f(0).i(0)}});
  frames(t, 2);
  // The first sender has a module after it, but that one is a sender too and cannot receive, so
  // both are disabled.
  EXPECT_TRUE(moduleOf(leafOf(t, 0), 0)->isFailed());
  EXPECT_TRUE(moduleOf(leafOf(t, 0), 1)->isFailed());
  EXPECT_FALSE(moduleOf(leafOf(t, 1), 0)->isFailed());
  // The target is the first module after the sender that is not a sender itself.
  EXPECT_EQ(moduleOf(leafOf(t, 1), 0)->SendParamTarget(), moduleOf(leafOf(t, 1), 1));
}

TEST_F(ModuleContract, TheKitShowsEachFrameWithAndWithoutACamera) {
  savedCamera->_pCamera->vPosition = {1, 2, 3};
  FnkTrunk& t = play({{Mom{ProbeAnimator::kId}.f(1.5f).i(0)}});
  std::vector<modtest::Shot> shots = run(t, 2);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(shots[0].camera);
  EXPECT_EQ(shots[0].eye.z, 3.0f);
  EXPECT_EQ(axis(shots, 0), (std::vector<float>{1.5f, 1.5f}));
  EXPECT_EQ(shots[1].colour.a, 1.0f);
  withoutCamera();
  shots = run(t, 1);
  EXPECT_FALSE(shots[0].camera);
  // The matrix is built anew for this third frame, so the x of 1.5 proves that the probe ran
  // without a camera and is no leftover.
  EXPECT_EQ(shots[0].matrix.m[3], 1.5f) << "the probe needs no camera";
}

TEST_F(ModuleContract, TheRandomDrawByMode) {
  // Two leaves made together; min 0, max 256: a table draw is the entry.
  FnkTrunk& t = play({{Mom{ProbeAnimator::kId}.f(0).i(0)}}, 2);
  frame(t);
  _fnkMomBase* a = moduleOf(leafOf(t, 0, 0));
  _fnkMomBase* b = moduleOf(leafOf(t, 0, 1));
  ASSERT_NE(b, nullptr);
  // The table draws add the leaf's index to the counter. The comparison of both leaves below
  // depends on the two indices being neighbours.
  ASSERT_EQ(a->_pLeafStatus->_index + 1, b->_pLeafStatus->_index);
  // The index wraps at 256, as the draw does, so large sums stay inside the table.
  auto entry = [](u32 n) { return static_cast<float>(effrndtable[n & 0xFF]); };

  const struct {
    const char* name;
    s32 mode;
    float ownCounter, branchCounter;
    u32 k;
  } tableRows[] = {
      {"mode 0 at counter 3.2", 0, 3.2f, 40.0f, 0},       {"mode 0 at counter 3.9: the same entry", 0, 3.9f, 41.0f, 0},
      {"mode 0 with table index 2", 0, 3.2f, 40.0f, 2},   {"mode 0 at a negative counter", 0, -2.5f, 0.0f, 1},
      {"mode 1 at branch counter 7.5", 1, 0.0f, 7.5f, 0}, {"mode 1 with table index 4", 1, 0.0f, 7.9f, 4},
  };
  for (const auto& r : tableRows) {
    for (_fnkMomBase* m : {a, b}) {
      // Both counters are set to different values where a row can tell them apart, so a mode that
      // reads the wrong one lands on another entry.
      m->_localTime = r.ownCounter;  // the window starts at 0: the own counter
      m->_pBranchStatus->_counter = r.branchCounter;
      const float counter = r.mode == 0 ? r.ownCounter : r.branchCounter;
      // The counter is cut towards 0 before it is added, so 3.2 and 3.9 both count as 3. A
      // negative one wraps in unsigned arithmetic: -2.5 becomes -2, and with k = 1 the entry is
      // the one at the leaf's index minus 1, modulo 256.
      const u32 n = static_cast<u32>(static_cast<s32>(counter)) + m->_pLeafStatus->_index + r.k;
      EXPECT_EQ(_fnmRandomDraw(m, r.mode, 0.0f, 256.0f, r.k), entry(n)) << r.name;
      // The range is scaled by entry / 256: an entry of 128 would give 10 + 2 · 0.5 = 11. As the
      // entry stays below 256, the maximum itself is not reached.
      EXPECT_FLOAT_EQ(_fnmRandomDraw(m, r.mode, 10.0f, 12.0f, r.k), 10.0f + 2.0f * entry(n) / 256.0f) << r.name;
    }
    EXPECT_EQ(_fnmRandomDraw(b, r.mode, 0.0f, 256.0f, r.k), _fnmRandomDraw(a, r.mode, 0.0f, 256.0f, r.k + 1))
        << r.name << ": the second leaf reads the next entry";
  }

  const struct {
    const char* name;
    s32 mode;
    float min, max;
    bool draws;
  } generatorRows[] = {
      {"mode 2 with min = max", 2, 5.0f, 5.0f, false},
      {"mode 3 with min = max", 3, -1.0f, -1.0f, false},
      {"mode 3 within the epsilon", 3, 1.0f, 1.0f + 5e-8f, false},
      {"mode 2 over a range", 2, 1.0f, 3.0f, true},
      {"mode 3 over a range", 3, 1.0f, 3.0f, true},
  };
  for (const auto& r : generatorRows) {
    // Seeding twice with the same number reveals the next two values beforehand. A draw that
    // consumed one value leaves second as the next; a draw skipped for an empty range leaves
    // first.
    ov::_sRandom::initRandMT(77);
    const float first = ov::_sRandom::getRandMT_F32();
    const float second = ov::_sRandom::getRandMT_F32();
    ov::_sRandom::initRandMT(77);
    const float v = _fnmRandomDraw(a, r.mode, r.min, r.max, 0);
    if (r.draws) {
      EXPECT_FLOAT_EQ(v, r.min + (r.max - r.min) * first) << r.name;
      EXPECT_EQ(ov::_sRandom::getRandMT_F32(), second) << r.name;
    } else {
      EXPECT_EQ(v, r.min) << r.name;
      EXPECT_EQ(ov::_sRandom::getRandMT_F32(), first) << r.name << ": the sequence is untouched";
    }
  }
  // An unknown mode gives 0, not the minimum of 3.
  for (s32 mode : {-1, 4, 1000}) EXPECT_EQ(_fnmRandomDraw(a, mode, 3.0f, 9.0f, 0), 0.0f) << mode;
  a->_localTime = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(_fnmRandomDraw(a, 0, 0.0f, 256.0f, 0), entry(a->_pLeafStatus->_index)) << "a NaN counter counts as 0";
}

TEST(ModuleValues, TheQuantisedSineAndCosine) {
  const struct {
    float degrees;
    s32 angle;
    float sine, cosine;
  } rows[] = {
      {0.0f, 0, 0.0f, 1.0f},        {90.0f, 16384, 1.0f, 0.0f},     {270.0f, 49152, -1.0f, 0.0f},
      {0.004f, 0, 0.0f, 1.0f},      {0.006f, 1, 9.58738e-5f, 1.0f}, {-90.0f, -16384, -1.0f, 0.0f},
      {720.0f, 131072, 0.0f, 1.0f}, {-0.004f, 0, 0.0f, 1.0f},
  };
  for (const auto& r : rows) {
    // A degree is 65536 / 360, about 182.04 units, and the fraction is cut off: 0.004° is 0.73 and
    // becomes 0, 0.006° is 1.09 and becomes 1. Cutting goes towards 0, so -0.004° is 0 as well.
    // Whole turns are kept: 720° is 131072.
    EXPECT_EQ(_fnmAngleOfDegrees(r.degrees), r.angle) << r.degrees;
    EXPECT_NEAR(_fnmQuantisedSin(r.degrees), r.sine, 2e-6f) << r.degrees;
    EXPECT_NEAR(_fnmQuantisedCos(r.degrees), r.cosine, 2e-6f) << r.degrees;
  }
  // Exact equality here, where the loop above allows 2e-6: these two peaks must come out as 1 and
  // -1.
  EXPECT_EQ(_fnmQuantisedSin(90.0f), 1.0f);
  EXPECT_EQ(_fnmQuantisedSin(270.0f), -1.0f);
  // NaN and values beyond the range of s32 are caught before the conversion, which C++ leaves
  // undefined for them.
  EXPECT_EQ(_fnmAngleOfDegrees(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(_fnmAngleOfDegrees(1e30f), 2147483647) << "saturates, no wrap";
  // Written as a difference because 2147483648 does not fit an int, so its negation would not be
  // an int constant.
  EXPECT_EQ(_fnmAngleOfDegrees(-1e30f), -2147483647 - 1);
}

TEST(ModuleValues, TheEasingByInterpolationAndSelector) {
  // A leg of 10 with 7.5 left: r = 0.25.
  const struct {
    const char* name;
    s32 interpolation, selector;
    // The column unknown is what the call returns for an interpolation it does not know; the last
    // two rows differ in that alone.
    float exponent, unknown, f;
  } rows[] = {
      {"linear", 0, 0, 2.0f, 0.0f, 0.25f},
      {"linear ignores the selector", 0, 1, 2.0f, 0.0f, 0.25f},
      {"quarter sine", 1, 0, 2.0f, 0.0f, _fnmQuantisedSin(22.5f)},
      {"quarter cosine out", 1, 1, 2.0f, 0.0f, 1.0f - _fnmQuantisedCos(22.5f)},
      {"power 1 - (1 - r)^e", 2, 0, 2.0f, 0.0f, 1.0f - 0.75f * 0.75f},
      {"power r^e", 2, 3, 2.0f, 0.0f, 0.0625f},
      {"an unknown interpolation", 3, 0, 2.0f, 0.0f, 0.0f},
      {"an unknown one where the family says 1", -1, 0, 2.0f, 1.0f, 1.0f},
  };
  for (const auto& r : rows) {
    // The call takes the length and what is left of it, so r = (10 - 7.5) / 10. A quarter wave
    // then stands at 0.25 · 90° = 22.5°, and power 2 gives 1 - 0.5625 = 0.4375 or, for selector 3,
    // 0.0625.
    EXPECT_FLOAT_EQ(_fnmEase(r.interpolation, r.selector, r.exponent, 10.0f, 7.5f, r.unknown), r.f) << r.name;
  }
  EXPECT_FLOAT_EQ(_fnmEase(1, 0, 1.0f, 4.0f, 0.0f), 1.0f) << "the end of a quarter wave";
  // 2 + (6 - 2) · 0.25 = 3.
  EXPECT_FLOAT_EQ(_fnmBlend(2.0f, 6.0f, 0.25f), 3.0f);
}

TEST(ModuleValues, TheColourPackersTruncateAndThenClampOrWrap) {
  const struct {
    const char* name;
    QvColorReal colour;
    u32 clamped, wrapped;
  } rows[] = {
      {"opaque white", {1, 1, 1, 1}, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"halves truncate", {0.5f, 0.5f, 0.5f, 0.5f}, 0x7F7F7F7Fu, 0x7F7F7F7Fu},
      {"above 1", {1.5f, 0, 0, 1}, 0xFFFF0000u, 0xFF7E0000u},
      {"below 0", {-0.5f, 0, 0, 1}, 0xFF000000u, 0xFF810000u},
      {"NaN", {std::nanf(""), 0, 0, 1}, 0xFF000000u, 0xFF000000u},
  };
  for (const auto& r : rows) {
    // Channels are multiplied by 255 and truncated first. 1.5 gives 382, clamped to 255 or wrapped
    // to 382 - 256 = 126, 0x7E; -0.5 gives -127, clamped to 0 or wrapped to 129, 0x81. NaN counts
    // as 0 in both packers.
    EXPECT_EQ(_fnmPackColorClamped(r.colour), r.clamped) << r.name;
    EXPECT_EQ(_fnmPackColorWrapped(r.colour), r.wrapped) << r.name;
  }
}

TEST(ModuleGeometry, TheRibbonSideAndItsFallback) {
  const KfVector view{0, 0, 1, 0}, tangent{1, 0, 0, 0};
  const KfVector a = _fnmRibbonSide(view, tangent, 2.0f);
  EXPECT_FLOAT_EQ(a.y, 2.0f);  // z × x = y
  const KfVector b = _fnmRibbonSide(view, tangent, 2.0f, false);
  EXPECT_FLOAT_EQ(b.y, -2.0f) << "the other cross order";
  // Parallel vectors have a cross product of length 0, which cannot be normalised, so the fixed
  // direction (0, 1, 0) is taken and still scaled by 3.
  const KfVector c = _fnmRibbonSide(view, view, 3.0f);
  EXPECT_EQ(c.x, 0.0f);
  EXPECT_EQ(c.y, 3.0f) << "parallel: (0, 1, 0)";
  const KfVector nan{std::nanf(""), 0, 0, 0};
  // A NaN in the view takes the same fallback and does not spread into the vertices.
  EXPECT_EQ(_fnmRibbonSide(nan, tangent, 1.0f).y, 1.0f);
}

TEST(ModuleGeometry, TheNodeBaseByRuleAndMode) {
  _fnkTrunkStatus trunk;
  // The trunk moves only x and the leaf only y, so the pair (x, y) tells which base was chosen:
  // (1, 0) the trunk, (0, 2) the leaf, (0, 0) neither.
  ZvMatrixTranslateXYZ(&trunk._coordinate, 1, 0, 0);
  ZvMatrix leaf;
  ZvMatrixInit(&leaf);
  ZvMatrixTranslateXYZ(&leaf, 0, 2, 0);
  const struct {
    // Under each rule mode 1 is the trunk. They differ in the rest: the first gives the unit
    // matrix for mode 0, the second the leaf for modes 0 and 7, and the third returns false for
    // mode 3, meaning that no node is to be used.
    FNM_NODE_BASE rule;
    s32 mode;
    bool node;
    float x, y;
  } rows[] = {
      {FNM_NODE_BASE_TRUNK_LEAF_UNIT, 1, true, 1, 0}, {FNM_NODE_BASE_TRUNK_LEAF_UNIT, 2, true, 0, 2},
      {FNM_NODE_BASE_TRUNK_LEAF_UNIT, 0, true, 0, 0}, {FNM_NODE_BASE_TRUNK_ELSE_LEAF, 1, true, 1, 0},
      {FNM_NODE_BASE_TRUNK_ELSE_LEAF, 0, true, 0, 2}, {FNM_NODE_BASE_TRUNK_ELSE_LEAF, 7, true, 0, 2},
      {FNM_NODE_BASE_TRUNK_LEAF_ZERO, 2, true, 0, 2}, {FNM_NODE_BASE_TRUNK_LEAF_ZERO, 3, false, 0, 0},
  };
  for (const auto& r : rows) {
    ZvMatrix out;
    EXPECT_EQ(_fnmNodeBase(r.rule, r.mode, &trunk, leaf, &out), r.node) << r.rule << " " << r.mode;
    EXPECT_EQ(out.m[3], r.x) << r.rule << " " << r.mode;
    EXPECT_EQ(out.m[7], r.y) << r.rule << " " << r.mode;
  }
  KfVector p;
  // A false return still fills p, so a caller has a usable position without checking the result.
  EXPECT_FALSE(_fnmNodePosition(nullptr, 0, &leaf, {1, 2, 3, 0}, &p));
  EXPECT_EQ(p.z, 3.0f) << "no object: the offset alone";
}

}  // namespace

}  // namespace module_common_test
