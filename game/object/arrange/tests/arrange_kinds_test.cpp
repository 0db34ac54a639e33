// The arranged-object kinds: bone names decoded to kinds, the kind table's
// models and classes, the connected-parts list, and what the factory builds
// for each of the 144 kinds.
#include "game/object/arrange/tests/ArrangeObjectFixture.h"

#include <set>
#include <string>

#include "game/object/ObjVehicleBoat.h"
#include "game/object/arrange/ArrangeConnectObj.h"

namespace arrangeobjtest {

namespace arrange_kinds_test {
namespace {

// Three digits follow the first key: one picks the group, the other two are added to the group's
// start, which is 0, 10, 17, 76, 98 or 137 for groups 0 to 5. So 105 gives 10 + 5 = 15 and 399
// gives 76 + 99 = 175. Text after the third digit is ignored. The result is not limited to the
// kind table: 599 gives 137 + 99 = 236.
TEST(ArrangeKinds, BoneNamesDecodeToKindsByGroupDigit) {
  struct Row {
    const char* name;
    int kind;
  };
  const Row rows[] = {
      {"partsT_a__ssp__105", 15},   {"partsT_a__ssp__097", 97},   {"partsT_a__ssp__599", 236},
      {"x__ssp__001", 1},           {"x__ssp__199", 109},         {"x__ssp__200", 17},
      {"x__ssp__399", 175},         {"x__ssp__400", 98},          {"x__ssp__502", 139},
      {"a__ssp__011__ssp__999", 11},  // the first key counts
      {"x__ssp__0123tail", 12},     {"x__ssp__600", -1},          {"x__ssp__a01", -1},
      {"x__ssp__0a1", -1},          {"x__ssp__01", -1},           {"x__ssp__0", -1},
      {"x__ssp__", -1},             {"x__esp__101", -1},          {"", -1},
      {"__ssp_101", -1},
  };
  for (const Row& row : rows) EXPECT_EQ(VRBArrangeObject_decodeKind(row.name), row.kind) << row.name;
  EXPECT_EQ(VRBArrangeObject_decodeKind(nullptr), -1);
  // The story scenes' model takes groups '0' to '4' only.
  EXPECT_EQ(VRBArrangeObject_decodeKind("x__ssp__502", '4'), -1);
  EXPECT_EQ(VRBArrangeObject_decodeKind("x__ssp__402", '4'), 100);
}

TEST(ArrangeKinds, TheKindTableNamesModelsAndClasses) {
  // Six of these are the start numbers of the groups, which a name with 00 after its group digit
  // decodes to; 13 and 14 are single gaps.
  const std::set<int> noModel = {0, 10, 13, 14, 17, 76, 98, 137};
  for (int k = 0; k < kArrangeKindNum; ++k) EXPECT_EQ(getOsoModelName(k) == nullptr, noModel.count(k) == 1) << k;
  // Out-of-range kinds must give null, since a bone name can decode to -1 or to a number past the
  // table.
  EXPECT_EQ(getOsoModelName(-1), nullptr);
  EXPECT_EQ(getOsoModelName(144), nullptr);
  struct Row {
    int kind;
    const char* model;
  };
  // A model name does not mean that the kind is built: 97 has one, yet the factory makes nothing
  // of it.
  const Row rows[] = {{1, "plants/si_plant_a/si_plant_a.efo"}, {9, "plants/si_sugar/si_sugar.efo"},
                      {11, "ny_powerboat01.efo"},               {15, "oso_ti_sanchan.efo"},
                      {28, "oso_ny_fruit_f.efo"},               {70, "oso_ny_candlestand"},
                      {97, "oso_ti_sanchan.efo"},               {110, "oso_ny_coinjar03.efo"},
                      {129, "oso_ny_coinjar03.efo"},            {135, "oso_ny_woodenbox.efo"},
                      {136, "oso_ny_coinjar01.efo"},            {138, "oso_ty_st5_hasira.efo"},
                      {139, "oso_ny_Pedestal.efo"},             {143, "oso_ny_pedestal_before_p04.efo"}};
  for (const Row& row : rows) EXPECT_STREQ(getOsoModelName(row.kind), row.model) << row.kind;
}

TEST(ArrangeKinds, TheConnectedPartsListFindsTheFirstRowOfAKind) {
  struct Row {
    int kind, type, variant;
  };
  const Row rows[] = {{23, 1, 0}, {27, 1, 6}, {15, 6, 28}, {73, 6, 27}, {22, 7, 0},  {77, 10, 0}, {97, 10, 20},
                      {99, 5, 1}, {135, 5, 37}, {136, 5, 0}, {52, 11, 2}, {138, 12, 0}, {143, 12, 5}};
  for (const Row& row : rows) {
    const SAOConnectRec* r = TAOConnectObj_find(row.kind);
    ASSERT_NE(r, nullptr) << row.kind;
    EXPECT_EQ(r->type, row.type) << row.kind;
    EXPECT_EQ(r->variant, row.variant) << row.kind;
    EXPECT_TRUE(r->attached);
  }
  // Kinds 71, 72 and 74 still build a connect object, just without a prop, and 11 gets its boat
  // without a row here.
  for (int kind : {11, 71, 72, 74, 12, 0, 144}) EXPECT_EQ(TAOConnectObj_find(kind), nullptr) << kind;
  // Kind 23 stands first although 15 and 22 have rows too, so the list is not sorted by kind and a
  // search cannot stop early at a larger one.
  EXPECT_EQ(eAOCOlist.front().kind, 23);
  EXPECT_EQ(eAOCOlist.back().kind, 143);
}

using ArrangeFactory = ArrangeObjectSuite;

TEST_F(ArrangeFactory, EachKindBuildsItsClassOrNothing) {
  M at = placedAt(1, 2, 3);
  std::set<int> built;
  for (int k = 0; k < kArrangeKindNum; ++k) {
    console.clear();
    VRBArrangeArrayElem element;
    VRBArrangeObjectBase* o = new_ArrangeObject(k, "unused", at, element);
    if (o == nullptr) {
      EXPECT_EQ(element.user, nullptr) << k;
      continue;
    }
    built.insert(k);
    EXPECT_EQ(element.user, o) << k;
    EXPECT_EQ(o->m_pElem, &element);
    EXPECT_EQ(o->m_iKind, k);
    EXPECT_EQ(o->m_matWorld, at);
    if (auto* c = dynamic_cast<TAOConnectObj*>(o)) {
      const int mode = k == 11 || k == 138 ? 1 : (k >= 139 ? 2 : 0);
      EXPECT_EQ(c->m_eAliveMode, mode) << k;
      // Without a row the object is still built, but it has no prop and leaves one console
      // message.
      const bool noRow = k == 71 || k == 72 || k == 74;
      EXPECT_EQ(c->prop() == nullptr, noRow) << k;
      EXPECT_EQ(count("EM:NO OSO " + std::to_string(k) + " "), noRow ? 1 : 0) << k;
      if (k == 11) {
        auto* boat = dynamic_cast<TObjVehicleBoat*>(c->prop());
        ASSERT_NE(boat, nullptr);
        EXPECT_EQ(boat->m_iAiMode, 2);
        EXPECT_TRUE(boat->m_bEndWithScene);
        EXPECT_EQ(boat->m_core.m_iAttachOwnerID, c->m_iTaskID);
        EXPECT_EQ(boat->m_iRunMode, 0);  // the boat keeps its own frame
      } else if (!noRow) {
        EXPECT_EQ(c->prop()->m_iRunMode, 2) << k;
      }
    } else {
      auto* s = dynamic_cast<TAOSimpleModel*>(o);
      ASSERT_NE(s, nullptr) << k;
      EXPECT_EQ(s->m_iSceneHide, k == 16 ? 1 : 0);
    }
    // The element is local to this pass of the loop, so the object is ended here, before its
    // m_pElem would point at a dead element.
    static_cast<ov::_sTask*>(dynamic_cast<_acpTaskBase*>(o))->terminate();
    // Ending the task leaves s_iTotalNum as it is. Unless it is taken back by hand, the check for
    // 1 below and the check for 0 in TearDown would fail.
    --VRBArrangeObjectBase::s_iTotalNum;
  }
  // These make 4 + 58 + 20 + 38 + 6 = 126 of the 144 kinds. The gaps at 17, 76, 98 and 137 are the
  // start numbers of groups 2 to 5.
  std::set<int> want = {11, 12, 15, 16};
  for (int k = 18; k <= 75; ++k) want.insert(k);
  for (int k = 77; k <= 96; ++k) want.insert(k);
  for (int k = 99; k <= 136; ++k) want.insert(k);
  for (int k = 138; k <= 143; ++k) want.insert(k);
  EXPECT_EQ(built, want);  // plants (1 to 9) wait for their class; 97 has none
  // The dummy element never takes an object.
  VRBArrangeObjectBase* o = new_ArrangeObject(22, nullptr, at, g_ElemDummy);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(g_ElemDummy.user, nullptr);
  EXPECT_EQ(VRBArrangeObjectBase::s_iTotalNum, 1);
  dynamic_cast<ov::_sTask*>(o)->terminate();
  --VRBArrangeObjectBase::s_iTotalNum;
}

TEST_F(ArrangeFactory, NothingIsBuiltWithoutATaskManagerToJoin) {
  M at = M::unit;
  VRBArrangeArrayElem element;
  _acpTaskManager* saved = _acpTaskManager::s_pCurrentTaskManager[0][1];
  const int level = _acpTaskManager::s_iCurrentLevel[0];
  // At level 0 there is no current task manager, so the factory must return null and leave
  // s_iTotalNum alone, which TearDown checks.
  _acpTaskManager::s_iCurrentLevel[0] = 0;
  EXPECT_EQ(new_ArrangeObject(22, nullptr, at, element), nullptr);
  // The level is put back before TearDown, which ends the objects through the task manager.
  _acpTaskManager::s_iCurrentLevel[0] = level;
  EXPECT_EQ(_acpTaskManager::s_pCurrentTaskManager[0][1], saved);
}

}  // namespace
}  // namespace arrange_kinds_test

}  // namespace arrangeobjtest
