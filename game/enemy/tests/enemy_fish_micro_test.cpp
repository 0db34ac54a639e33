// The small fish on its two fixture models (skeletons named to hold the
// slot keys, one unnamed) over a water surface at y = 0, with a level ride
// camera at (0, 10, 0) looking down -z, the splash layouts in the bank, and
// arrangement points "nrm__fshz01villa01a" and "rly__fshz01villa01a_a01" to
// "_d01" near the camera: the factory and placement, the model slots, the
// splash thinning, the shoal's turn-taking, the provoke leaps, the attack
// run and the bite, the ending modes and the death fade.
#include <gtest/gtest.h>

// The species first: the fixtures' GL headers define names its traits use.
#include "game/enemy/ai/EnemyFishMicro.h"
#include "game/enemy/tests/SpeciesModels.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/vrb_request_log.h"
#include "engine/database/SceneDatabase.h"
#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/SpeciesProbe.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Vehicle.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/stage/StageArea.h"
#include "game/stage/StageManager.h"
#include "game/stage/tools/StageWriter.h"
#include "layout/Vud/VudFenwirthSystem.h"

namespace enemytest {

namespace enemy_fish_micro_test {
namespace {

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using T = TEnemyFishMicro;
using V = _sVector3d;

constexpr float kR = 1.75f;  // the body's radius: it floats this high
constexpr float kPi = 3.14159265358979f;

// The fish's models: skeletons whose names hold the slot keys somewhere,
// the first one unnamed. The second file has no closed mouth.
banktest::Bytes fishModel(const std::string& name, const std::vector<std::string>& skeletons) {
  // Builds one model file: for each name, a 0.2-wide box wrapped in a shape header and hung on a
  // bone of a skeleton with that name. The running number n keeps the box and body ids apart,
  // while the skeleton name goes in untouched, because the slot search reads it.
  ov::sdb::SceneBuilder b(name);
  auto* material = b.addMaterial(name + "_material", {});
  int n = 0;
  for (const std::string& skeletonName : skeletons) {
    const std::string id = name + "_" + std::to_string(n++);
    ov::sdb::Mesh box = b.addBox(id + "_box", {.size = {0.2f, 0.2f, 0.2f}});
    auto* shape = b.addShapeHeader(id + "_body", {{box, material}});
    b.addBone(b.addSkeleton(skeletonName), "offset", {.shapeHeader = shape});
  }
  return b.bytes();
}
// The place in the list is the skeleton number the slot tests expect, for example 1 for
// "lo_normal" and 4 for "lo_damage". Reordering the list means changing those expectations too.
const std::vector<std::string> kSkeletonsA = {"", "fish_lo_normal_a", "fish_hi_open_a", "fish_hi_close_a",
                                              "fish_lo_damage_a"};
// The order differs from the first file and one name carries the prefix "xx_", so a slot can be
// filled only by searching the names, not by a fixed index or a match at the start.
const std::vector<std::string> kSkeletonsB = {"", "lo_damage", "hi_open", "xx_lo_normal"};

// Counts the log entries that match both the cue and the name of the audio call. The log grows
// until it is cleared, so a caller that wants the requests of one step clears it first.
int requests(u32 cue, const char* call) {
  int n = 0;
  for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) {
    n += e.id == cue && std::string(e.call) == call ? 1 : 0;
  }
  return n;
}

// Holds the whole scene a fish needs: the bank, the camera, the collision world with its water,
// the layout player and the vehicle. Tests make fish with create, force a mode or place on them by
// hand, then step them with frame.
class FishMicro : public EnemyFixture {
 protected:
  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }
  void SetUp() override {
    EnemyFixture::SetUp();
    // The models and splash layouts are added before the bank is opened below, under the paths the
    // species and the effects ask for.
    bank->add("system/model/" + std::string(T::kModelA), fishModel("ny_enemy_fish_micro_a", kSkeletonsA));
    bank->add("system/model/" + std::string(T::kModelB), fishModel("ny_enemy_fish_micro_b", kSkeletonsB));
    for (const char* name : {"ny_hit_water01", "ny_splash_out"}) {
      banktest::LayoutPair pair = banktest::layoutPair("menu", 1);
      bank->add(std::string("system/other/fenwirth/effect/") + name + ".fnd", std::move(pair.fnd));
      bank->add(std::string("system/other/fenwirth/effect/") + name + ".fnr", std::move(pair.fnr));
    }
    ASSERT_TRUE(bank->open());
    rig = std::make_unique<GameCameraRig>();
    rig->pose({0, 10, 0}, {0, 10, -50});
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    water = std::make_unique<LevelSurface>(vrbColliTools::kColourWater, "water", 1000.0f);
    g_pFenwirth = new vrbFenwirth();
    g_pVehicle = &ride;
    // The set-up values of the species are static and outlive a test, so they are put back here:
    // variety 0, three leaps, no wait, no attack slot held and both splash counters at 0. A new
    // static that a test changes belongs in this list.
    T::s_eVarietyCreate = 0;
    T::s_vCreateCameraOffsetPos = {0, 0, -80};
    T::s_fApperDepth = -60;
    T::s_iPrvokeNum = 3;
    T::s_fWaitTime = 0;
    T::s_iAttackNum = 0;
    T::s_iCountWaterIn = T::s_iCountWaterOut = 0;
    vrbRequestLog_enable(true);
    vrbRequestLog_clear();
    // A fixed seed makes the draws of every test repeatable. Tests that predict particular draws
    // seed again themselves just before creating the fish.
    _sRandom::initRandMT(7);
  }
  void TearDown() override {
    // The log goes off before the fish are ended, so nothing they ask for while ending is
    // recorded.
    vrbRequestLog_enable(false);
    EnemyFixture::TearDown();  // the fish end with their task manager
    delete g_pFenwirth;
    g_pFenwirth = nullptr;
    if (points != nullptr) points->destroy();
    bank.reset();
    // What the layouts released without the layout runtime running.
    QvContainer::DeleteAll();
    stage.reset();
    water.reset();
    delete_CollisionManager();
    // The vehicle is a member of the fixture and not allocated, so the global pointer is only
    // cleared.
    g_pVehicle = nullptr;
    rig.reset();
  }

  // The arrangement with the fish's points at the given places (by the end
  // of their names).
  void arrange(const std::vector<std::pair<std::string, V>>& at) {
    // Each bone name gets the prefix "partsF__", which pairs with the part name given to the stage
    // area below. The model bytes are kept in a member so that they outlive the database made from
    // them, which TearDown destroys.
    std::vector<vrbStageTools::ControlBone> bones;
    for (const auto& [name, p] : at) bones.push_back({"partsF__" + name, enemytest::at(p.x, p.y, p.z)});
    model = vrbStageTools::enemyControlModel("fish", bones);
    points = ov::_sSerial::_sSceneDatabase::createFromMemory(model.data(), static_cast<u32>(model.size()), 0, 0);
    ASSERT_NE(points, nullptr);
    stage = std::make_unique<VRBStageManager>();
    area.partName = "partsF";
    VRBStageManager::AreaSlot* slot = stage->getStageAreaDataPtr(0);
    slot->pArea = &area;
    slot->uAreaID = 1;
    new_VRBEnemyArrange();
    g_pEnemyArrange->collectBones(points, true);
    g_pEnemyArrange->makeActiveList(0);
    g_pEnemyArrange->calc();
  }

  // Goes through the factory by species number. The cast gives null if the factory returns nothing
  // or another species, which is why tests assert on the result before using it.
  T* create() { return dynamic_cast<T*>(gEnemyManager_createEnemy(4, at(0, 0, 0), nullptr)); }
  // The result is in order of creation, so index 0 is the oldest fish. The turn-taking tests
  // depend on this.
  std::vector<T*> shoal(int n) {
    std::vector<T*> out;
    for (int i = 0; i < n; ++i) out.push_back(create());
    return out;
  }
  static V pos(const T* f) { return vrbAiPos(f->m_Core.m_matWorld); }
  static void moveTo(T* f, const V& p) { vrbAiSetPos(f->m_Core.m_matWorld, p); }
  // Under the surface by `depth`, still, seen in the water.
  static void dive(T* f, float x, float depth, float z) {
    // Depth is counted from the floating height kR and not from y = 0: a depth of 5 gives y = 1.75
    // - 5 = -3.25, and a depth of -1 puts the body above the water at y = 2.75.
    moveTo(f, {x, kR - depth, z});
    f->m_Core.m_vVelocity = V::zero;
    f->m_Core.m_vAccelWorld = V::zero;
    f->m_Core.m_bInWater = true;
  }
  // The fish breaks the surface in the next frame.
  void surface(T* f) {
    // Keeps x and z but lifts the fish to depth -1 while its flag still says it is in the water.
    // The water test of the next frame then finds it outside, and that change is what the provoke
    // mode takes as a surfacing.
    const V p = pos(f);
    dive(f, p.x, -1, p.z);
    frame();
  }
  // The layout table's running slots of a layout file, by its position.
  std::vector<V> effectsOf(const char* file) {
    // The positions come in the order of the slot table, which need not be the order in which the
    // layouts were started. The size of the result is the number of running copies.
    std::vector<V> out;
    const int data = g_pFenwirth->getDataNo(file, 2);
    for (const vrbFenwirth::SSlot& s : g_pFenwirth->m_slot) {
      if (s.iState == vrbFenwirth::STATE_RUNNING && s.iDataNo == data) out.push_back(s.vPos);
    }
    return out;
  }
  // Gives the pixel position of a world point, using the same camera arguments (-1 and null) as
  // the un-projection in the leap test, so the two can be compared.
  static V project(const V& p) {
    V s;
    VRBEnemyBase::getProject(&s, &p, -1, nullptr);
    return s;
  }

  std::unique_ptr<banktest::MountedBank> bank = std::make_unique<banktest::MountedBank>("fish");
  std::unique_ptr<GameCameraRig> rig;
  acpVehicle ride;
  std::unique_ptr<LevelSurface> water;
  vrbStageTools::Bytes model;
  ov::_sSerial::_sSceneDatabase* points = nullptr;
  std::unique_ptr<VRBStageManager> stage;
  _sm_stage_data_tbl area = {};
};

TEST_F(FishMicro, TheModelFileComesFromTheLowBitsOfOneDraw) {
  for (u32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    _sRandom::initRandMT(seed);
    // The first value of the seed is read here, then the generator is seeded again so that the
    // factory draws the very same value. An odd draw must give the first file and an even one the
    // second.
    const u32 draw = _sRandom::getRandMT_U32();
    _sRandom::initRandMT(seed);
    const T* f = create();
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->m_szModelFile, (draw & 1u) != 0 ? T::kModelA : T::kModelB);
  }
}

TEST_F(FishMicro, SlotsTakeTheFirstNamedSkeletonHoldingTheirKey) {
  struct Case {
    const char* file;
    const char* key;
    int skeleton;
  };
  const Case cases[] = {
      {T::kModelA, "lo_normal", 1}, {T::kModelA, "hi_close", 3}, {T::kModelA, "lo_damage", 4},
      {T::kModelB, "lo_normal", 3}, {T::kModelB, "hi_close", -1},  // found nowhere
      {T::kModelB, "", 1},                                          // the unnamed skeleton never matches
      {T::kModelA, "fish_lo_normal_a_longer", -1},
  };
  // The number is that of the first skeleton whose name contains the key anywhere: "lo_normal" is
  // 3 in the second file although the name there starts with "xx_". A key longer than the name, a
  // missing key and a null database all give -1.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.key);
    EXPECT_EQ(T::getSkeletonNo(bank->banks().getSceneDatabase(c.file, 0), c.key), c.skeleton);
  }
  EXPECT_EQ(T::getSkeletonNo(nullptr, "lo_normal"), -1);
  // The answer is the index where the key starts in the text: "hi" begins at 2 in "a_hi", and
  // "open" at 3 in "hi_open".
  EXPECT_EQ(T::sh("hi", "a_hi\nhi"), 2);
  EXPECT_EQ(T::sh("close", "hi_clo\nse"), -1);  // the text ends at its line feed
  EXPECT_EQ(T::sh("open\nx", "hi_open"), 3);    // and so does the key

  // A fish of the second file: no shape where the key is missing, none in
  // slots 1 and 2.
  for (u32 seed = 1;; ++seed) {
    // Looks for a seed whose first draw is even, as that picks the second file, then seeds again
    // so the draw is still to come when the fish is created.
    _sRandom::initRandMT(seed);
    if ((_sRandom::getRandMT_U32() & 1u) != 0) continue;
    _sRandom::initRandMT(seed);
    break;
  }
  const T* f = create();
  ASSERT_STREQ(f->m_szModelFile, T::kModelB);
  // Slot 4 stays empty because no skeleton of the second file holds "hi_close". A missing key must
  // leave the slot without a shape rather than borrow another one.
  const bool shaped[T::kModelNum] = {true, false, false, true, false, true};
  for (int i = 0; i < T::kModelNum; ++i) EXPECT_EQ(f->m_aModel[i].getShapeHeader() != nullptr, shaped[i]) << i;
}

TEST_F(FishMicro, PlacementByVarietyDrawsInOrderAndSinksUnderTheSurface) {
  struct Case {
    const char* name;
    int variety;
    V offset;
    // The goal lies around (offset.x, z0) at a radius drawn from rLow to rHigh. z0 is -60 like
    // s_fApperDepth, except for the leaping variety, where it is -80 like the z of the camera
    // offset.
    float rLow, rHigh, z0;
    float dropLow, dropHigh;
    bool sideways, surface;
    int mode;
    float wait;  // < 0: by list position
  };
  const Case cases[] = {
      {"plain", 0, {5, 0, -80}, 0, 10, -60, -70, -15, true, true, T::AIMODE_WAIT, -1},
      {"leaping", 3, {5, 0, -80}, 0, 50, -80, -30, -20, false, true, T::AIMODE_WAIT, 0.5f},
      {"waves", 1, {-5, 2, -80}, 0, 10, -60, -30, -20, false, true, T::AIMODE_PROVOKE, 0},
      {"a later wave", 4, {-5, 2, -80}, 0, 10, -60, -30, -20, false, true, T::AIMODE_WAIT, 1},
      {"no point", 6, {5, 0, -80}, 0, 10, -60, -30, -15, false, true, T::AIMODE_WAIT, -1},
      {"no water", 0, {1500, 0, -80}, 0, 10, -60, -70, -15, true, false, T::AIMODE_WAIT, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T::s_eVarietyCreate = c.variety;
    T::s_vCreateCameraOffsetPos = c.offset;
    // Varieties 1 and 4 take their wait from the static, and with a wait of 0 the fish starts in
    // provoke at once. The leaping variety must show 0.5 although the static is 0, and the rest
    // wait 0.005 s for each place in the list.
    T::s_fWaitTime = c.variety == 1 || c.variety == 4 ? c.wait : 0;
    _sRandom::initRandMT(5);
    // The ten values are read ahead and the generator is seeded again, so u[i] is the draw the
    // fish makes as its number i. An added or reordered draw in the creation code shifts
    // everything after it and fails here.
    float u[10];
    for (float& x : u) x = _sRandom::getRandMT_F32();
    _sRandom::initRandMT(5);
    T* f = create();
    ASSERT_NE(f, nullptr);
    // Draws: the file, four scales, then r, a, b and the drop.
    EXPECT_FLOAT_EQ(f->m_fModelScale, 1 - 0.1f + 0.2f * u[1]);
    EXPECT_FLOAT_EQ(f->m_vModelScale.z, 1 - 0.1f + 0.2f * u[4]);
    const float r = c.rLow + u[5] * (c.rHigh - c.rLow);
    const float a = 2 * kPi * u[6];
    const float b = 2 * kPi * u[7];
    // x uses the cosine of one angle and z the sine of another, so the goal is not held to a
    // circle of radius r. With a = 0 and b = 90 degrees it is r away on both axes, which is r
    // times the square root of 2 in all.
    const V o = {c.offset.x + r * std::cos(a), c.offset.y, c.z0 + r * std::sin(b)};
    EXPECT_NEAR(f->m_mtxTarget.m[0][3], o.x, 1e-4f);
    EXPECT_NEAR(f->m_mtxTarget.m[2][3], o.z, 1e-4f);
    const float dx = c.sideways ? -5 + 10 * u[8] : 0;
    // Only the plain variety draws a sideways shift of up to 5 either way. That takes u[8] and
    // moves the drop on to u[9].
    const float dy = c.dropLow + (c.dropHigh - c.dropLow) * u[c.sideways ? 9 : 8];
    const V p = pos(f);
    EXPECT_NEAR(p.x, o.x + dx, 1e-4f);
    // Over water the drop counts from the floating height, so the plain variety starts between y =
    // -68.25 and -13.25. At x = 1500 no water is found, and the drop counts from the camera height
    // 10 plus the offset's y.
    EXPECT_NEAR(p.y, (c.surface ? kR : 10 + o.y) + dy, 1e-4f);
    EXPECT_NEAR(p.z, o.z, 1e-4f);
    EXPECT_EQ(f->m_iAIMode, c.mode);
    EXPECT_FLOAT_EQ(f->m_fWaitTime, c.wait >= 0 ? c.wait : 0.005f * static_cast<float>(f->m_iListNo));
    // Both flags must agree at birth, or the first frame would take the difference for a crossing
    // and play a splash.
    EXPECT_EQ(f->m_Core.m_bInWaterPrev, f->m_Core.m_bInWater);
  }
}

TEST_F(FishMicro, TheLeapingVarietyIsNotPushedByTheShoal) {
  T* first = create();
  T::s_eVarietyCreate = 3;
  T* leaping = create();
  ASSERT_NE(TVrbObjModulePhysicsCoreTerminal::s_pPhysicsCoreTerminal, nullptr);
  int registered = 0, leapers = 0;
  // Walks the list of bodies that push each other. The plain fish must be there exactly once under
  // its own task id, and the leaping one not at all. For cells of other bodies the id is compared
  // with itself, so only the plain fish's cell is really tested.
  for (auto* c = TVrbObjModulePhysicsCoreTerminal::s_pPhysicsCoreTerminal->m_pCellHead; c != nullptr; c = c->m_pNext) {
    registered += c->m_pCore == &first->m_Core ? 1 : 0;
    leapers += c->m_pCore == &leaping->m_Core ? 1 : 0;
    EXPECT_EQ(c->m_iTaskID, c->m_pCore == &first->m_Core ? first->m_iCoreOwner : c->m_iTaskID);
  }
  EXPECT_EQ(registered, 1);
  EXPECT_EQ(leapers, 0);
  EXPECT_FALSE(first->m_Core.m_bSlopeSlip);
  EXPECT_FLOAT_EQ(first->m_Core.m_fMass, 0.1f);
}

TEST_F(FishMicro, VarietySixStartsAtAnArrangementPointAsAWorldPose) {
  // The points have to exist before the fish is created, since it picks its starting point during
  // creation.
  arrange({{"nrm__fshz01villa01a", {40, 0, -30}}});
  T::s_eVarietyCreate = 6;
  T* f = create();
  ASSERT_NE(f, nullptr);
  const V goal = vrbAiPos(f->m_mtxTarget);
  // The radius is at most 10 on each axis because x and z use separate angles, so the distance
  // from the point can reach 10 times the square root of 2, about 14.14.
  EXPECT_LE(std::hypot(goal.x - 40, goal.z + 30), 10 * std::sqrt(2.0f) + 1e-3f);
  EXPECT_GE(std::hypot(goal.x - 40, goal.z + 30), 0.0f);
  EXPECT_EQ(goal.y, 0.0f);
  // This variety has no sideways shift, so the fish starts straight below its goal, with the drop
  // of 15 to 30 taken from the floating height.
  EXPECT_EQ(pos(f).x, goal.x);
  EXPECT_LE(pos(f).y, kR - 15);
  EXPECT_GE(pos(f).y, kR - 30);
  EXPECT_TRUE(f->m_bTargetInWorld);
}

TEST_F(FishMicro, TheFirstFrameSeesNoWaterCrossing) {
  for (int variety : {0, 1, 3}) {
    T::s_eVarietyCreate = variety;
    create();
  }
  frame();
  EXPECT_EQ(requests(T::kSoundSplash, "vrbAudio_request3d_add_base"), 0);
  EXPECT_TRUE(effectsOf("ny_hit_water01.fnr").empty());
}

TEST_F(FishMicro, SplashesThinOutAsTheShoalGrows) {
  struct Case {
    int fish;
    std::vector<bool> shown;  // six crossings in a row
  };
  // Up to four fish each crossing shows, from five to nine none does, from ten every third and at
  // fifteen every fourth. The pairs 4 and 5, 9 and 10, 14 and 15 pin both sides of each step.
  const Case cases[] = {
      {1, {true, true, true, true, true, true}},     {4, {true, true, true, true, true, true}},
      {5, {false, false, false, false, false, false}}, {9, {false, false, false, false, false, false}},
      {10, {true, false, false, true, false, false}}, {14, {true, false, false, true, false, false}},
      {15, {true, false, false, false, true, false}},
  };
  // The shoal is only ever added to, so the cases have to stay in rising order of fish.
  std::vector<T*> fish;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fish);
    while (static_cast<int>(fish.size()) < c.fish) fish.push_back(create());
    for (int out = 0; out < 2; ++out) {
      // Entering and leaving have separate counters. Both go back to 0 so that each row starts
      // with the first crossing.
      T::s_iCountWaterIn = T::s_iCountWaterOut = 0;
      std::vector<bool> shown;
      for (int i = 0; i < 6; ++i) {
        vrbRequestLog_clear();
        T* f = fish.front();
        // The crossing is made by hand on one fish, with the two flags opposed and a speed of 6,
        // above the limit of 5. Calling the post step directly keeps the other fish out of the
        // count.
        f->m_Core.m_bInWater = out == 0;
        f->m_Core.m_bInWaterPrev = out != 0;
        f->m_Core.m_vVelocity.y = out == 0 ? -6.0f : 6.0f;
        f->ebProcessPostFunc();
        shown.push_back(requests(T::kSoundSplash, "vrbAudio_request3d_add_base") == 1);
      }
      EXPECT_EQ(shown, c.shown) << (out != 0 ? "out of the water" : "into the water");
    }
  }
}

TEST_F(FishMicro, ASplashNeedsSpeedAndStartsItsPieceAtTheSurface) {
  // With a single fish no splash is thinned out, so a missing one can only come from the speed.
  T* f = create();
  // Any change of the in-water flag is a crossing; its speed tells which.
  struct Case {
    bool inWater;
    float vy;
    const char* in;   // the layout started, null: none
  };
  // The limit itself is excluded: 5 in either direction gives nothing and 5.01 gives a splash.
  // Downward speed starts the hit layout and upward speed the other, even where the flag says the
  // opposite.
  const Case cases[] = {
      {true, -5.0f, nullptr}, {true, -5.01f, "ny_hit_water01.fnr"}, {false, -6.0f, "ny_hit_water01.fnr"},
      {false, 5.0f, nullptr}, {false, 5.01f, "ny_splash_out.fnr"},  {true, 6.0f, "ny_splash_out.fnr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vy);
    vrbRequestLog_clear();
    const size_t before = effectsOf("ny_hit_water01.fnr").size() + effectsOf("ny_splash_out.fnr").size();
    moveTo(f, {3, -2, -40});
    // The layout starts at the fish's height plus its water depth, here -2 + 3.75 = 1.75, while
    // the sound is asked for at the fish itself, at y = -2.
    f->m_Core.m_fWaterDepth = 3.75f;
    f->m_Core.m_bInWater = c.inWater;
    f->m_Core.m_bInWaterPrev = !c.inWater;
    f->m_Core.m_vVelocity = {0, c.vy, 0};
    f->ebProcessPostFunc();
    const size_t after = effectsOf("ny_hit_water01.fnr").size() + effectsOf("ny_splash_out.fnr").size();
    const auto& log = vrbRequestLog_entries();
    if (c.in == nullptr) {
      EXPECT_EQ(after, before);
      EXPECT_TRUE(log.empty());
      continue;
    }
    ASSERT_EQ(after, before + 1);
    const std::vector<V> at = effectsOf(c.in);
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.back(), (V{3, 1.75f, -40}));  // on the surface
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].id, static_cast<u32>(T::kSoundSplash));
    EXPECT_EQ(log[0].position, (V{3, -2, -40}));  // at the fish
  }
}

TEST_F(FishMicro, SetAllLeavesTheDyingAloneAndMarksTheOthers) {
  std::vector<T*> f = shoal(3);
  const int before[] = {T::AIMODE_WAIT, T::AIMODE_DEATH, T::AIMODE_WAIT};
  for (int i = 0; i < 3; ++i) f[i]->m_iAIMode = before[i];
  // The mark left on the others says that the group and not the fish chose the mode. The
  // turn-taking tested below reads it, so a dying fish must get neither the mode nor the mark.
  T::sSetAllAIMODE(T::AIMODE_GATHER);
  const int after[] = {T::AIMODE_GATHER, T::AIMODE_DEATH, T::AIMODE_GATHER};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f[i]->m_iAIMode, after[i]) << i;
    EXPECT_EQ(f[i]->m_bAIModeSetFromGroup, i != 1) << i;
  }
}

TEST_F(FishMicro, TheShoalTakesItsTurnFromTheOldest) {
  std::vector<T*> f = shoal(3);
  for (T* x : f) x->m_fWaitTime = 100;  // they wait until told
  frame();
  // The head and the second gather; the newest still waits, so the shoal
  // is not ready. The second, marked, waits for the head to leave.
  f[0]->m_iAIMode = f[1]->m_iAIMode = T::AIMODE_GATHER;
  f[1]->m_bAIModeSetFromGroup = true;
  frame();
  frame();
  EXPECT_EQ(f[0]->m_iAIMode, T::AIMODE_GATHER);
  EXPECT_FALSE(f[0]->m_bAIModeSetFromGroup);
  EXPECT_EQ(f[1]->m_iAIMode, T::AIMODE_GATHER);
  EXPECT_EQ(f[2]->m_iAIMode, T::AIMODE_WAIT);
  // The newest gathers: the head sees the shoal ready and turns to
  // provoke; each of the others follows once the one before it has left.
  f[2]->m_iAIMode = T::AIMODE_GATHER;
  // Holds the number of the frame in which each fish was first seen in provoke, with 0 for not
  // yet.
  int turned[3] = {0, 0, 0};
  for (int n = 1; n <= 6; ++n) {
    frame();
    for (int i = 0; i < 3; ++i) {
      if (turned[i] == 0 && f[i]->m_iAIMode == T::AIMODE_PROVOKE) turned[i] = n;
      if (i > 0 && f[i]->m_iAIMode == T::AIMODE_PROVOKE) {
        // The rule of the queue: a fish may be in provoke only if the one before it is no longer
        // gathering.
        EXPECT_NE(f[i - 1]->m_iAIMode, T::AIMODE_GATHER) << n;
      }
    }
  }
  EXPECT_EQ(turned[0], 1);  // the frame the head sees the shoal ready
  // Equal frames are allowed, since a fish updated after the one before it can follow within the
  // same frame.
  EXPECT_GE(turned[1], turned[0]);
  EXPECT_GE(turned[2], turned[1]);
  EXPECT_GT(turned[2], 0);
  for (T* x : f) EXPECT_TRUE(x->m_bAIModeSetFromGroup);  // and it stays set
}

TEST_F(FishMicro, AMarkedVarietySixNearTheSurfaceProvokesAtOnce) {
  std::vector<T*> f = shoal(2);
  f[1]->m_iVariety = 6;
  for (T* x : f) {
    x->m_fWaitTime = 100;
    x->m_iAIMode = T::AIMODE_GATHER;
  }
  f[1]->m_bAIModeSetFromGroup = true;
  f[0]->m_bAIModeSetFromGroup = false;
  // The head is not ready while a newer fish still waits.
  T* waiting = create();
  waiting->m_fWaitTime = 100;
  struct Case {
    float depth;
    int mode;
  };
  // Depth 10 puts the fish at y = -8.25 and depth 2.5 at y = -0.75. Only the shallow one goes
  // ahead without waiting for the head, which must still be gathering in both cases.
  for (const Case c : {Case{10, T::AIMODE_GATHER}, Case{2.5f, T::AIMODE_PROVOKE}}) {
    SCOPED_TRACE(c.depth);
    f[1]->m_iAIMode = T::AIMODE_GATHER;
    dive(f[1], 0, c.depth, -60);
    // Without gravity and buoyancy the step of the frame cannot carry the fish away from the depth
    // under test.
    f[1]->m_Core.m_vGravity.y = 0;  // it stays at that depth
    f[1]->m_Core.m_fBuoyancy = 0;
    frame();
    EXPECT_EQ(f[0]->m_iAIMode, T::AIMODE_GATHER);
    EXPECT_EQ(f[1]->m_iAIMode, c.mode);
  }
}

TEST_F(FishMicro, ProvokeLeapsAlternateQuartersAndComeNearerEachTime) {
  T* f = create();
  f->m_iAIMode = T::AIMODE_PROVOKE;
  // Seen at pixel x 1360 of the 2048-wide view: on the right.
  const float depth = 64;
  V seen;
  // Finds the world point seen at pixel 1360 and checks that a shift of 0.01 to the left falls
  // below it, so the fish sits right at the edge that counts as right. The dive then changes only
  // its height, which leaves the pixel x alone because the camera looks level along -z.
  VRBEnemyBase::getUnProjectXYZ(&seen, 1360, 300, depth, -1, nullptr);
  ASSERT_GE(project(seen).x, 1360.0f);
  ASSERT_LT(project({seen.x - 0.01f, seen.y, seen.z}).x, 1360.0f);
  dive(f, seen.x, 5, seen.z);
  frame();
  ASSERT_EQ(f->m_iAIModeNow, T::AIMODE_PROVOKE);
  EXPECT_TRUE(f->m_bPrvokeRight);
  struct Leap {
    float depth;
    float x;  // pixels
    int rest;
  };
  // The depths fit 30 + 60 / (leaps + 1) * rest, with rest taken before the leap: three leaps give
  // shares of 15, so 30 + 45 = 75, then 60, then 45. The fish began on the right, so the first
  // goal is the left quarter, 512 of 2048, and the next the right one, 1536.
  const Leap leaps[] = {{75, 512, 2}, {60, 1536, 1}, {45, 512, 0}};
  for (const Leap& l : leaps) {
    SCOPED_TRACE(l.depth);
    surface(f);
    EXPECT_EQ(f->m_iPrvokeRest, l.rest);
    // The un-projection measures its depth from the near plane (1).
    EXPECT_NEAR(f->m_mtxTarget.m[2][3], -(l.depth - 1), 1e-3f);
    const V aim = vrbAiGoalInWorld(f->m_mtxTarget);
    EXPECT_NEAR(project(aim).x, l.x, 0.01f);
    EXPECT_NEAR(project(aim).y, 384, 0.01f);
    EXPECT_EQ(f->m_iAIMode, T::AIMODE_PROVOKE);
    EXPECT_GT(f->m_Core.m_vVelocity.y, 0.0f);  // a leap
  }
  surface(f);  // the fourth surfacing decides
  EXPECT_EQ(f->m_iAIMode, T::AIMODE_TOATTACK);
}

TEST_F(FishMicro, ALeapCountOfMinusOneFromALaterBatchDividesByNothing) {
  T* f = create();  // made with three leaps
  f->m_iAIMode = T::AIMODE_PROVOKE;
  dive(f, 0, 5, -60);
  frame();
  // The fish keeps its own count of 3 from creation, but the share is worked out from the static,
  // where -1 + 1 would be a divisor of 0. The share is then the whole 60, so the depth is 60 * 3 +
  // 30 = 210 and the goal lies at z = -209.
  T::s_iPrvokeNum = -1;  // the set-up's next batch
  surface(f);
  const V aim = vrbAiPos(f->m_mtxTarget);
  EXPECT_TRUE(std::isfinite(aim.x) && std::isfinite(aim.y) && std::isfinite(aim.z));
  EXPECT_NEAR(aim.z, -(60.0f * 3 + 30 - 1), 1e-3f);  // the whole depth a share
  EXPECT_EQ(f->m_iPrvokeRest, 2);
}

TEST_F(FishMicro, WithNoLeapsLeftTheFirstSurfacingDecidesBySlots) {
  struct Case {
    int held;
    int mode;
  };
  // Sixteen fish may hold an attack slot at a time: with 15 held there is room for one more, with
  // 16 the fish has to turn to the no-attack mode.
  for (const Case c : {Case{0, T::AIMODE_TOATTACK}, Case{15, T::AIMODE_TOATTACK}, Case{16, T::AIMODE_NOATTACK}}) {
    SCOPED_TRACE(c.held);
    T* f = create();
    f->m_iPrvokeRest = 0;
    f->m_iAIMode = T::AIMODE_PROVOKE;
    dive(f, 0, 5, -60);
    frame();
    // Set after the fish has entered provoke and just before it surfaces, since the count is read
    // at the moment of the decision.
    T::s_iAttackNum = c.held;
    surface(f);
    EXPECT_EQ(f->m_iAIMode, c.mode);
    frame();
    // The slot is taken when the attack run comes into force, one frame after the decision. The
    // escape gives back only a slot the fish holds: 15 goes to 16 and back to 15, while 16 stays
    // at 16 for the fish that got none.
    EXPECT_EQ(T::s_iAttackNum, c.held + (c.mode == T::AIMODE_TOATTACK ? 1 : 0));
    EXPECT_EQ(f->m_bAttackSlot, c.mode == T::AIMODE_TOATTACK);
    f->m_iAIMode = T::AIMODE_ESCAPE;
    frame();
    EXPECT_EQ(T::s_iAttackNum, c.held);
  }
}

TEST_F(FishMicro, ProvokeGLeapsFromPointToPoint) {
  const V a01 = {20, 0, -40}, b01 = {10, 0, -30}, c01 = {-10, 0, -20}, d01 = {-20, 0, -15};
  arrange({{"rly__fshz01villa01a_a01", a01},
           {"rly__fshz01villa01a_b01", b01},
           {"rly__fshz01villa01a_c01", c01},
           {"rly__fshz01villa01a_d01", d01}});
  struct Case {
    int rest;
    std::vector<V> goals;
  };
  // The run ends at whichever comes first, the last point or the last leap: with 5 leaps all four
  // points are used and the step wraps to 0, with 3 the fish stops after the third point and the
  // step stays at 3.
  const Case cases[] = {{5, {a01, b01, c01, d01}}, {3, {a01, b01, c01}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    T* f = create();
    // The variety is changed after creation, so the fish is placed as a plain one and only the
    // modes see variety 6.
    f->m_iVariety = 6;
    f->m_iPrvokeRest = c.rest;
    f->m_iAIMode = T::AIMODE_PROVOKE;
    dive(f, 0, 5, -50);
    frame();
    for (size_t i = 0; i < c.goals.size(); ++i) {
      surface(f);
      EXPECT_EQ(vrbAiPos(f->m_mtxTarget), c.goals[i]) << i;
      // Here the surfacing that sets the last goal also turns the fish to the attack run. The
      // plain provoke needs one more surfacing for that.
      EXPECT_EQ(f->m_iAIMode, i + 1 < c.goals.size() ? T::AIMODE_PROVOKE : T::AIMODE_TOATTACK) << i;
    }
    EXPECT_EQ(f->m_iPrvokeStep, c.rest > 3 ? 0 : 3);
  }
}

TEST_F(FishMicro, ProvokeGWithoutAPointKeepsItsGoalAndSaysSo) {
  T* f = create();
  f->m_iVariety = 6;
  f->m_iAIMode = T::AIMODE_PROVOKE;
  dive(f, 4, 5, -50);
  frame();
  const V kept = vrbAiPos(f->m_mtxTarget);
  surface(f);
  EXPECT_EQ(said("NO ENECON  rly__fsh"), 1);
  EXPECT_EQ(vrbAiPos(f->m_mtxTarget), kept);
  // The leap is still made, toward the old goal, and its speed must come out finite and upward.
  const V v = f->m_Core.m_vVelocity;
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  EXPECT_GT(v.y, 0.0f);
}

TEST_F(FishMicro, ToAttackBitesNearAndInViewAndEscapesOtherwise) {
  struct Case {
    const char* name;
    V at;
    float vy;
    bool inWater;
    float time;
    int mode;
  };
  // Each limit is tried from both sides or at its exact value: -10 is near enough to bite and
  // -10.5 is not, and 20 s already counts as too long. In the water the vertical speed decides, as
  // a sinking fish gives up and a rising one goes on.
  const Case cases[] = {
      {"at -10 in view", {0, 10, -10}, 1, false, 1, T::AIMODE_ATTACK},
      {"at -10.5 in view", {0, 10, -10.5f}, 1, false, 1, T::AIMODE_TOATTACK},
      {"behind the camera", {0, 10, 0.5f}, 1, false, 1, T::AIMODE_ESCAPE},
      {"at 0 out of view", {30, 10, 0}, 1, false, 1, T::AIMODE_ESCAPE},
      {"falling in the water", {0, -5, -50}, -0.5f, true, 1, T::AIMODE_ESCAPE},
      {"rising in the water", {0, -5, -50}, 0.5f, true, 1, T::AIMODE_TOATTACK},
      {"after 20 s", {0, 10, -50}, 1, false, 20, T::AIMODE_ESCAPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T* f = create();
    f->m_iAIMode = T::AIMODE_TOATTACK;
    // This frame brings the attack run into force and opens the mouth. The place, speed and time
    // are written afterwards so that entering the mode cannot overwrite them.
    frame();
    ASSERT_EQ(f->m_iModelNo, T::MODEL_OPEN);
    // Held still for the step.
    f->m_Core.m_vGravity.y = 0;
    f->m_Core.m_fBuoyancy = 0;
    f->m_Core.m_fWaterDrag = 0;
    moveTo(f, c.at);
    f->m_Core.m_vVelocity = {0, c.vy, 0};
    f->m_Core.m_vAccelWorld = V::zero;
    f->m_fAIModeTime = c.time;
    frame();
    EXPECT_EQ(f->m_Core.m_bInWater, c.inWater);
    EXPECT_EQ(f->m_iAIMode, c.mode);
  }
}

TEST_F(FishMicro, TheBiteHitsOnceClosesInTheThirdFrameAndEndsInTheEighth) {
  // Adds the frame time as the mode clock does. The clock is 0 in the first frame, so after six
  // additions it reads exactly 0.1 in the seventh; as that is not more than 0.1, the bite lasts
  // until the eighth.
  float t = 0;
  for (int i = 0; i < 6; ++i) t += 1.0f / 60.0f;
  EXPECT_EQ(t, 0.1f);  // the clock meets the float constant, it does not pass it
  T* f = create();
  f->m_Core.m_vGravity.y = 0;
  f->m_Core.m_fBuoyancy = 0;
  moveTo(f, {0, 10, -8});
  f->m_iModelNo = T::MODEL_OPEN;
  f->m_iAIMode = T::AIMODE_ATTACK;
  struct Frame {
    int model;
    int mode;
  };
  const Frame frames[] = {{3, 7}, {3, 7}, {4, 7}, {4, 7}, {4, 7}, {4, 7}, {4, 7}, {4, 9}};
  for (size_t i = 0; i < std::size(frames); ++i) {
    frame();
    EXPECT_EQ(f->m_iModelNo, frames[i].model) << "frame " << i + 1;
    EXPECT_EQ(f->m_iAIMode, frames[i].mode) << "frame " << i + 1;
    // The fish is held at z = -8, its distance in front of the camera, through the whole bite,
    // including the frame that ends it.
    EXPECT_NEAR(pos(f).z, -8, 1e-4f) << "it stays on the screen";
  }
  // The log covers all eight frames, so a bite that hit again in a later frame would be counted
  // here.
  EXPECT_EQ(requests(T::kSoundBite, "vrbAudio_request_add_base"), 1);
  EXPECT_TRUE(f->m_bAttackSlot);
}

TEST_F(FishMicro, TheShortLeapAndTheEscapeEnd) {
  struct Case {
    const char* name;
    int mode;
    int variety;
    float depth;
    float time;
    bool ends;
  };
  // A depth of 15 ends both modes and 14 does not. The time limits count at their exact value, 8 s
  // for the short leap and 2 s for the escape.
  const Case cases[] = {
      {"no-attack at 15", T::AIMODE_NOATTACK, 0, 15, 1, true},
      {"no-attack at 14", T::AIMODE_NOATTACK, 6, 14, 1, false},
      {"no-attack after 8 s", T::AIMODE_NOATTACK, 0, 0, 8, true},
      {"escape at 15", T::AIMODE_ESCAPE, 0, 15, 1, true},
      {"escape at 14 before 2 s", T::AIMODE_ESCAPE, 0, 14, 1.9f, false},
      {"escape after 2 s", T::AIMODE_ESCAPE, 0, 0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T* f = create();
    f->m_iVariety = c.variety;
    f->m_iAIMode = c.mode;
    dive(f, 0, 5, -50);
    frame();
    if (c.mode == T::AIMODE_NOATTACK) {
      // The short leap falls more slowly than the escape: -49 is half of -98, and variety 6 has
      // -30.
      EXPECT_EQ(f->m_Core.m_vGravity.y, c.variety == 6 ? -30.0f : -49.0f);
      EXPECT_EQ(f->m_Core.m_fBuoyancy, 0.0f);
    } else {
      EXPECT_EQ(f->m_Core.m_vGravity.y, -98.0f);
    }
    // Gravity goes off once its value has been checked, so that the next step does not pull the
    // fish off the depth set here.
    f->m_Core.m_vGravity.y = 0;
    dive(f, 0, c.depth, -50);
    f->m_fAIModeTime = c.time;
    frame();
    EXPECT_EQ(f->m_Modules.m_LifeModule.m_bTerminate, c.ends);
    // The handle is kept because the fish may be destroyed in the next frame, after which the
    // pointer must not be used. The lookup by handle shows whether the task still exists.
    const vud::ULong handle = f->_acpTask<T>::ulHandle;
    frame();
    EXPECT_EQ(ov::_sIdManager::get(handle) == nullptr, c.ends);  // ended by the life module
  }
  // The log runs over all six cases, and the two calls are added together so that it does not
  // matter which of them made the request.
  EXPECT_EQ(requests(T::kSoundFallShort, "vrbAudio_request3d_keep_add_base") +
                requests(T::kSoundFallShort, "vrbAudio_request3d_add_base"),
            3);
}

TEST_F(FishMicro, MoreThanTenSecondsInAnyModeEndsTheFish) {
  for (int mode : {T::AIMODE_NONE, T::AIMODE_PLAIN, T::AIMODE_WAIT}) {
    SCOPED_TRACE(mode);
    T* f = create();
    // A long wait keeps the waiting fish from moving on to another mode, which would start the
    // clock again.
    f->m_fWaitTime = 100;
    f->m_iAIMode = mode;
    frame();
    // The next frame adds 1/60 and brings the clock to 10, which the fish survives; the one after
    // it goes past 10 and ends it.
    f->m_fAIModeTime = 10 - 1.0f / 60.0f;
    frame();
    EXPECT_FALSE(f->m_Modules.m_LifeModule.m_bTerminate);  // 10 s is not more than 10 s
    frame();
    EXPECT_TRUE(f->m_Modules.m_LifeModule.m_bTerminate);
    const vud::ULong handle = f->_acpTask<T>::ulHandle;
    frame();
    EXPECT_EQ(ov::_sIdManager::get(handle), nullptr);
  }
}

TEST_F(FishMicro, DamageRestartsThePreviousModeTheNextFrame) {
  T* f = create();
  f->m_fWaitTime = 100;
  frame();
  frame();
  ASSERT_EQ(f->m_iAIModeNow, T::AIMODE_WAIT);
  // Damage lasts a single frame. The mode that was in force before comes back as if newly entered,
  // with its time at 0 and the normal model restored, so its waiting starts over.
  f->m_iAIMode = T::AIMODE_DAMAGE;
  frame();
  EXPECT_EQ(f->m_iAIModeNow, T::AIMODE_DAMAGE);
  EXPECT_EQ(f->m_iModelNo, T::MODEL_DAMAGE);
  EXPECT_NEAR(f->m_Core.m_vVelocity.z, 10, 1);  // toward the camera
  frame();
  EXPECT_EQ(f->m_iAIModeNow, T::AIMODE_WAIT);
  EXPECT_TRUE(f->m_bAIModeJustChange);
  EXPECT_EQ(f->m_fAIModeTime, 0.0f);
  EXPECT_EQ(f->m_iModelNo, T::MODEL_NORMAL);
}

TEST_F(FishMicro, DeathTumblesFliesBackAndFades) {
  T* f = create();
  f->m_iAIMode = T::AIMODE_DEATH;
  f->m_Core.m_vGravity.y = 0;
  // Seeded after creation, so these five values are the ones drawn on entering death: three for
  // the tumble and two for the speed.
  _sRandom::initRandMT(9);
  float u[5];
  for (float& x : u) x = _sRandom::getRandMT_F32();
  _sRandom::initRandMT(9);
  f->m_Core.calc();  // the step of the frame, before the modes
  f->ebProcessAIFunc();
  _sMatrix34 spin = _sMatrix34::unit;
  // The turns go about axis 0, then 2, then 1, and the order matters because turns about different
  // axes do not commute. Each angle lies within a tenth of pi, or 18 degrees, either way: a draw
  // of 0.75 gives 9 degrees.
  vrbAiTurnLocal(spin, 0, (0.2f * u[0] - 0.1f) * kPi);
  vrbAiTurnLocal(spin, 2, (0.2f * u[1] - 0.1f) * kPi);
  vrbAiTurnLocal(spin, 1, (0.2f * u[2] - 0.1f) * kPi);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(f->m_Core.m_matRot.m[r][c], spin.m[r][c], 1e-6f);
  }
  // Sideways speed runs from -50 to 50 and upward speed from 20 to 80, while -100 along z carries
  // the fish away from the camera.
  EXPECT_EQ(f->m_Core.m_vVelocity, (V{-50 + 100 * u[3], 20 + 60 * u[4], -100}));
  EXPECT_EQ(f->m_Core.m_fBuoyancy, 0.0f);
  EXPECT_EQ(f->m_iModelNo, T::MODEL_DAMAGE);

  struct Case {
    int n;
    int alpha;
  };
  // Alpha falls in a straight line over 60 counts and is cut to a whole number: at 30 it is 255 *
  // 30 / 60 = 127.5, so 127, and at 59 it is 4.25, so 4. Past 60 it has to stay at 0 and not go
  // below.
  for (const Case c : {Case{0, 255}, Case{30, 127}, Case{59, 4}, Case{60, 0}, Case{61, 0}}) {
    SCOPED_TRACE(c.n);
    f->m_Modules.m_LifeModule.m_iDeadCount = c.n;
    f->procAiModeDeath();
    EXPECT_EQ(f->m_aModel[T::MODEL_DAMAGE].getFilterColor().a, c.alpha);
    EXPECT_NE(f->m_aModel[T::MODEL_DAMAGE].ulFlags & ov::_sModel::FLAG_FORCED_ALPHA, 0u);
  }
}

TEST_F(FishMicro, SoundItemsAndTheDrawnModel) {
  T* f = create();
  struct Case {
    int item;
    int code;
  };
  // Items without a sound of their own answer -1.
  for (const Case c : {Case{0, -1}, Case{3, 0x04131802}, Case{4, -1}, Case{5, 0x00FF4A00}, Case{8, 0x00FF4A00},
                       Case{9, -1}, Case{12, 0x00FF4A00}}) {
    EXPECT_EQ(f->getSoundCodeFunc(static_cast<VRBEnemySoundModule::ITEM_SE>(c.item)), c.code) << c.item;
  }
  // Drawn at twice its size times its random factors, in its slot's matrix.
  moveTo(f, {1, 2, 3});
  f->m_iModelNo = T::MODEL_OPEN;
  f->draw();
  // Drawing writes the matrix of the current model's slot only, so the normal slot must still hold
  // the unit matrix at the end. With factors of 1.05 and 0.9 the scale on an axis is 2 * 1.05 *
  // 0.9 = 1.89.
  const _sMatrix34& w = f->m_aModelMatrix[T::MODEL_OPEN];
  EXPECT_FLOAT_EQ(w.m[0][0], 2 * f->m_fModelScale * f->m_vModelScale.x);
  EXPECT_FLOAT_EQ(w.m[1][1], 2 * f->m_fModelScale * f->m_vModelScale.y);
  EXPECT_FLOAT_EQ(w.m[2][2], 2 * f->m_fModelScale * f->m_vModelScale.z);
  EXPECT_EQ(vrbAiPos(w), (V{1, 2, 3}));
  EXPECT_EQ(f->m_aModelMatrix[T::MODEL_NORMAL], _sMatrix34::unit);
}

// The probe shows the mode in force: one asked for takes effect at the
// next bookkeeping with its time at 0, which then grows by 1/60 a frame.
TEST_F(FishMicro, TheProbeShowsTheModeInForceAndItsTime) {
  T* f = create();
  f->m_fWaitTime = 100;
  frame();
  // Asks for whichever of the two modes is not in force, so that the change can be seen in the
  // probe.
  const int asked = probe(*f).mode == T::AIMODE_WAIT ? T::AIMODE_PLAIN : T::AIMODE_WAIT;
  f->m_iAIMode = asked;
  EXPECT_NE(probe(*f).mode, asked) << "asked for, not yet in force";
  frame();
  SpeciesState s = probe(*f);
  EXPECT_EQ(s.mode, asked);
  EXPECT_FLOAT_EQ(s.time("mode"), 0.0f);
  frame();
  s = probe(*f);
  EXPECT_EQ(s.mode, asked);
  EXPECT_NEAR(s.time("mode"), 1.0f / 60.0f, 1e-6f);
  EXPECT_EQ(s.position, pos(f));
}

}  // namespace

}  // namespace enemy_fish_micro_test
}  // namespace enemytest
