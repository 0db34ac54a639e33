// The enemy arrangement on the stage manager's fixture stage with control
// models in bank 9: the points collected per stage, the active list of the
// three areas around the vehicle with its per-frame distances, sort and
// ranks, the area changes and the look-ups.
#include "game/enemy/tests/ArrangeFixture.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Random.h"

namespace arrangetest {

namespace enemy_arrange_test {
namespace {

using M = ov::_sSerial::_sMatrix34;
using V = ov::_sSerial::_sVector3d;

std::string nameOf(const VRBArrangeArrayElem& p) { return p.entry->bone->name.c_str(); }

// (name, area id) of every active point, in list order.
std::vector<std::pair<std::string, unsigned long>> listed(const TEnemyArrange& a) {
  std::vector<std::pair<std::string, unsigned long>> out;
  for (const VRBArrangeArrayElem& p : a.activeList()) out.emplace_back(nameOf(p), p.areaID);
  return out;
}

int logged(const std::string& text) {
  int n = 0;
  for (const SStandInCall& c : g_standInLog.calls()) n += c.text == text ? 1 : 0;
  return n;
}

using EnemyArrange = ArrangeSuite;

TEST_F(EnemyArrange, CollectsTheSeparatedBonesOfTheStagesModel) {
  TEnemyArrange* a = play();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(VRBEnemyArrange_getStageNo(), 3);
  std::vector<std::string> names;
  std::vector<int> types;
  for (const VRBArrangeArrayElemEnecon& e : a->entries()) {
    names.push_back(e.bone->name.c_str());
    types.push_back(e.type);
    EXPECT_EQ(e.bone->mtxDefault, e.bone->mtxLocal);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"partsT_a__nrm__sample01", "partsT_a__nrm__sample02",
                                             "partsT_b__nrm__sample01", "partsT_a__ssp__spot01",
                                             "partsT_a__gaz__q0500psample01"}));
  EXPECT_EQ(types, (std::vector<int>{0, 0, 0, 1, 0}));
  // Every stage's point bones get their default matrix, not only the
  // played stage's; a bone without two separators keeps its own.
  ov::_sSerial::_sSceneDatabase* five = banks->getSceneDatabase("enemyctrl/stage05/stage05.efo", 2);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->getSkeleton(0)->getBone(0)->mtxDefault, placedAt(0, 0, 50));
  EXPECT_EQ(five->getSkeleton(0)->getBone(1)->mtxDefault, M::unit);

  // Stage 7 plays on stage 5's model; stage 8 (stage 4's areas) has none and
  // its look-ups fall back on the callers' own points.
  VRBEnemyArrange_setStage(7);
  ASSERT_EQ(a->entries().size(), 1u);
  EXPECT_STREQ(a->entries()[0].bone->name.c_str(), "partsT_a__nrm__five01");
  EXPECT_EQ(a->activeList().size(), 3u);  // the one point in each of the three A areas
  VRBEnemyArrange_setStage(8);
  EXPECT_TRUE(a->entries().empty());
  EXPECT_TRUE(a->activeList().empty());
  EXPECT_EQ(VRBEnemyArrange_getDistanceToNearestPosition(), 3.4e38f);
}

// The ring at stage start holds area A behind (id 5, turned 270 degrees at
// (600, 0, 0)), now (id 1, at the origin) and ahead (id 2, turned 90 degrees
// at (0, 0, 600)). With the camera at (0, 0, 100) the camera sits at
// (100, 0, 600), (0, 0, 100) and (500, 0, 0) in the three frames.
TEST_F(EnemyArrange, SortsTheThreeAreasPointsByTheirDistanceInTheirOwnFrame) {
  TEnemyArrange* a = play();
  using L = std::vector<std::pair<std::string, unsigned long>>;
  const std::string s01 = "partsT_a__nrm__sample01", s02 = "partsT_a__nrm__sample02", ssp = "partsT_a__ssp__spot01",
                    gaz = "partsT_a__gaz__q0500psample01";
  // B's point joins no list: no slot around holds a B area.
  EXPECT_EQ(listed(*a), (L{{s01, 5}, {s02, 5}, {ssp, 5}, {gaz, 5}, {s01, 1}, {s02, 1}, {ssp, 1}, {gaz, 1},
                          {s01, 2}, {s02, 2}, {ssp, 2}, {gaz, 2}}));
  for (const VRBArrangeArrayElem& p : a->activeList()) {
    EXPECT_EQ(p.distance, 0.0f);
    EXPECT_EQ(p.rank, -1);
    EXPECT_EQ(p.rankInType, -1);
    EXPECT_EQ(p.user, nullptr);
  }
  camera(0, 0, 100);
  a->calc();
  // Equal distances (the spot and the gaze point share a place) keep their
  // order.
  EXPECT_EQ(listed(*a), (L{{ssp, 1}, {gaz, 1}, {s01, 1}, {s02, 5}, {s02, 1}, {s01, 5}, {ssp, 2}, {gaz, 2},
                          {s01, 2}, {ssp, 5}, {gaz, 5}, {s02, 2}}));
  const std::vector<float> want = {100, 100, 200, 215.407f, 300.666f, 316.228f, 500, 500, 583.095f, 608.276f,
                                   608.276f, 624.820f};
  std::vector<int> rankInType;
  int i = 0;
  for (const VRBArrangeArrayElem& p : a->activeList()) {
    EXPECT_NEAR(p.distance, want[i], 0.01f) << i;
    EXPECT_EQ(p.rank, i);
    rankInType.push_back(p.rankInType);
    ++i;
  }
  EXPECT_EQ(rankInType, (std::vector<int>{0, 0, 1, 2, 3, 4, 1, 5, 6, 2, 7, 8}));
  EXPECT_NEAR(VRBEnemyArrange_getDistanceToNearestPosition(), 100.0f, 0.01f);

  // The camera moves: the next frame sorts again.
  camera(600, 0, 100);  // (100, 0, 0) in the area behind
  a->calc();
  EXPECT_EQ(listed(*a).front(), (std::pair<std::string, unsigned long>{ssp, 5}));
  EXPECT_NEAR(a->activeList().front().distance, 100.0f, 0.01f);
}

TEST_F(EnemyArrange, AreaChangesMoveTheListOnOrRebuildIt) {
  TEnemyArrange* a = play();
  camera(0, 0, 100);
  a->calc();
  g_standInLog.clear();

  // An advance: the area behind leaves, the new area ahead (id 3, placed
  // two ahead at stage start) is added last.
  stage->nextArea();
  EXPECT_EQ(logged("VRBArrangeObjectManager_changeArea(1)"), 1);
  EXPECT_EQ(a->ringBase(), 1);
  EXPECT_EQ(a->getAreaID(0), 1u);
  EXPECT_EQ(a->getAreaID(1), 2u);
  EXPECT_EQ(a->getAreaID(2), 3u);
  EXPECT_EQ(a->area2id(1), -1);
  EXPECT_EQ(a->area2id(3), 1);
  EXPECT_EQ(a->area2id(5), 2);
  const auto list = listed(*a);
  ASSERT_EQ(list.size(), 12u);
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].second == 3u, i >= 8) << i;
  int i = 0;
  for (const VRBArrangeArrayElem& p : a->activeList()) {
    if (i++ < 8) continue;
    EXPECT_EQ(p.distance, 0.0f);
    EXPECT_EQ(p.rank, -1);
  }
  // A look-up before the next calc meets the added points last.
  std::vector<unsigned long> met;
  EXPECT_EQ(VRBEnemyArrange_processCallback(
                "nrm__sample01", [](VRBArrangeArrayElem& p, int, void* user) {
                  static_cast<std::vector<unsigned long>*>(user)->push_back(p.areaID);
                },
                &met),
            3);
  EXPECT_EQ(met.back(), 3u);

  // Nothing new: nothing done.
  EXPECT_EQ(a->makeActiveList(3), 4);
  // A branch replaces the area ahead: now B's point joins.
  stage->course_change(1);
  stage->check_course_change();
  EXPECT_EQ(at(1).pArea, &stagetest::kAreaB);
  EXPECT_EQ(a->getAreaID(2), at(1).uAreaID);
  int b = 0;
  for (const VRBArrangeArrayElem& p : a->activeList()) b += nameOf(p) == "partsT_b__nrm__sample01" ? 1 : 0;
  EXPECT_EQ(b, 1);
  EXPECT_EQ(a->activeList().size(), 9u);
  // A current area no part holds: rebuilt.
  at(0).uAreaID = 99;
  EXPECT_EQ(a->makeActiveList(3), 0);
  EXPECT_EQ(a->getAreaID(1), 99u);
  // Modes outside 0-3 do nothing.
  EXPECT_EQ(a->makeActiveList(7), 7);
  // deleteActiveList takes a part's points and its area.
  a->deleteActiveList(1);
  EXPECT_EQ(a->getAreaID(1), TEnemyArrange::kNoArea);
  for (const VRBArrangeArrayElem& p : a->activeList()) EXPECT_NE(p.areaID, 99u);
}

TEST_F(EnemyArrange, ChangesWithoutAnArrangementRebuildUntilItIsCreated) {
  stage->init(3, 0);  // its area change found no arrangement
  EXPECT_TRUE(TEnemyArrange::s_bChangeInit);
  EXPECT_EQ(logged("VRBArrangeObjectManager_changeArea(1)"), 1);
  stage->nextArea();
  EXPECT_TRUE(TEnemyArrange::s_bChangeInit);
  EXPECT_EQ(VRBEnemyArrange_getDistanceToNearestPosition(), 0.0f);
  EXPECT_EQ(VRBEnemyArrange_getMatrix(nullptr, "sample", 1, 1e9f), 0);
  g_standInLog.clear();
  new_VRBEnemyArrange();
  EXPECT_FALSE(TEnemyArrange::s_bChangeInit);
  // The list made by makeList, then the rebuild the flag asked for.
  EXPECT_EQ(logged("VRBArrangeObjectManager_changeArea(2)"), 2);
  EXPECT_EQ(g_pEnemyArrange->activeList().size(), 12u);
  EXPECT_EQ(g_pEnemyArrange->getAreaID(1), at(0).uAreaID);
  // The arrangement forgotten: the flag is set again by the next change.
  delete_VRBEnemyArrange();
  stage->nextArea();
  EXPECT_TRUE(TEnemyArrange::s_bChangeInit);
}

TEST_F(EnemyArrange, LookUpsByName) {
  TEnemyArrange* a = play();
  camera(0, 0, 100);
  a->calc();
  console.clear();

  // n = 1: the nearest, in world space: its area's offset times the bone.
  // (A plain substring: "sample01" would also find the gaze point.)
  M out = M::zero;
  EXPECT_EQ(VRBEnemyArrange_getMatrix(&out, "nrm__sample01", 1, 3.4e38f), 1);
  EXPECT_EQ(out, placedAt(0, 0, 300));  // area id 1 sits at the origin
  V position{};
  EXPECT_EQ(VRBEnemyArrange_getPosition(&position, "sample02", 1, 3.4e38f), 1);
  // The nearest sample02 is the area behind's: (20, 0, 400) turned by 270
  // degrees about y and moved to (600, 0, 0).
  const M behind = stage->getOffsetMatrixByAreaID(5) * placedAt(20, 0, 400);
  EXPECT_NEAR(position.x, behind.m[0][3], 1e-3f);
  EXPECT_NEAR(position.z, behind.m[2][3], 1e-3f);
  EXPECT_NEAR(position.x, 200.0f, 1e-2f);
  EXPECT_NEAR(position.z, 20.0f, 1e-2f);

  // n = 3: one of the three nearest, by the seeded generator.
  ov::_sRandom::initRandMT(7);
  const u32 draw = ov::_sRandom::getRandMT_U32();
  ov::_sRandom::initRandMT(7);
  EXPECT_EQ(VRBEnemyArrange_getMatrix(&out, "nrm__sample", 3, 3.4e38f), 3);
  const M choices[3] = {placedAt(0, 0, 300), behind, placedAt(20, 0, 400)};
  EXPECT_EQ(out, choices[draw % 3]);
  // Within 250 only two matches: one of them.
  EXPECT_EQ(VRBEnemyArrange_getMatrix(&out, "nrm__sample", 3, 250.0f), 2);

  // n = 40 is cut to 32 with a line; the 6 matches are all found.
  EXPECT_EQ(VRBEnemyArrange_getMatrix(&out, "nrm__sample", 40, 3.4e38f), 6);
  EXPECT_EQ(count("searchMax changed to  32 (requested:40)\n"), 1);

  // No match (also n below 1): the line, 0, out untouched.
  struct Miss {
    const char* pattern;
    int n;
    float distance;
    const char* line;
  };
  for (const Miss& miss : {Miss{"nothing", 1, 1e9f, "ARRANGE:not found nothing 1 1000000000.000000\n"},
                           Miss{"sample", 1, 50.0f, "ARRANGE:not found sample 1 50.000000\n"},
                           Miss{"sample", 0, 1e9f, "ARRANGE:not found sample 0 1000000000.000000\n"},
                           Miss{"sample", -3, 1e9f, "ARRANGE:not found sample -3 1000000000.000000\n"}}) {
    console.clear();
    out = M::zero;
    position = {7, 7, 7};
    EXPECT_EQ(VRBEnemyArrange_getMatrix(&out, miss.pattern, miss.n, miss.distance), 0) << miss.line;
    EXPECT_EQ(VRBEnemyArrange_getPosition(&position, miss.pattern, miss.n, miss.distance), 0) << miss.line;
    EXPECT_EQ(out, M::zero);
    EXPECT_EQ(position, (V{7, 7, 7}));
    EXPECT_EQ(count(miss.line), 2) << miss.line;
  }

  // Callbacks: every match with its running index; by part only that area's.
  console.clear();
  std::vector<int> indices;
  auto keep = [](VRBArrangeArrayElem& p, int index, void* user) {
    p.user = user;
    static_cast<std::vector<int>*>(user)->push_back(index);
  };
  EXPECT_EQ(VRBEnemyArrange_processCallback("__nrm__", keep, &indices), 6);
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  indices.clear();
  EXPECT_EQ(VRBEnemyArrange_processCallbackByParts(2, "__", keep, &indices), 4);
  EXPECT_EQ(indices.size(), 4u);
  EXPECT_EQ(VRBEnemyArrange_processCallbackByParts(1, "missing", keep, &indices), 0);
  EXPECT_EQ(VRBEnemyArrange_processCallback(nullptr, keep, &indices), 0);
  EXPECT_TRUE(console.lines().empty());
}

TEST_F(EnemyArrange, ReloadsKeepThePoints) {
  TEnemyArrange* a = play();
  a->reloadFile(nullptr);
  EXPECT_EQ(a->entries().size(), 5u);
  EXPECT_EQ(a->activeList().size(), 12u);
  a->reloadList(nullptr);
  EXPECT_EQ(a->activeList().size(), 12u);
  a->calc();  // the bones are the reloaded ones
  EXPECT_EQ(a->activeList().front().rank, 0);
}

}  // namespace

}  // namespace enemy_arrange_test
}  // namespace arrangetest
