// The game's effects by kind, read from the table's slots over writer-made
// layouts of every file the tables name: weapon impacts by material near and
// far with their sounds, deaths by enemy kind (following, staying, capped
// per frame), swarm deaths, hits with their deflection, movement and jump
// effects, the numbered set pieces and the players' damage overlays.
#include "game/layout/tests/EffectFixture.h"

#include <cmath>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/math/Random.h"
#include "game/collision/CollisionData.h"
#include "game/screens/AdvLoop.h"
#include "game/shell/GameState.h"

namespace effect_kinds_test {

namespace {

using ov::_sSerial::_sVector3d;
using effecttest::EffectSuite;

// Distances are measured from the layout camera, which sits at the origin unless a test moves it,
// so this point is 100 away and kNear 10.
constexpr _sVector3d kFar = {0, 0, 100};  // beyond the near distance of 50
constexpr _sVector3d kNear = {0, 0, 10};
// 40 away lies between two limits: nearer than the usual 50 but beyond the 38 used for one kind's
// sights, so a single point can tell them apart.
constexpr _sVector3d kAt40 = {0, 40, 0};

// The tolerance is absolute, which suits the small values used here. A NaN component fails too,
// because no comparison with NaN holds.
void expectVec(const _sVector3d& got, const _sVector3d& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

using Effects = EffectSuite;

// Weapon 1 is used for the whole table because it both starts an effect and sounds, so one call
// checks the two results together.
TEST_F(Effects, WeaponHitsStartTheirMaterialsFileNearOrFarAndSoundForGunAndSlingshot) {
  // Materials 0, 7 and 15 are left out here and checked below as silent. Water (6) names the same
  // file twice, so distance makes no difference to it.
  struct Row {
    int material;
    const char* far;
    const char* near;
    // One id serves both distances: only the file changes between near and far, not the cue.
    u32 sound;
  };
  const Row rows[] = {
      {1, "mn_hit_grass01", "mn_hit_grassn01", 0xff3300},      {2, "mn_hit_mud01", "mn_hit_mudn01", 0xff3300},
      {3, "mn_hit_grass01", "mn_hit_grassn01", 0xff3300},      {4, "mn_hit_wood01", "mn_hit_woodn01", 0xff370e},
      {5, "mn_hit_rock01", "mn_hit_rockn01", 0xff3500},        {6, "ny_hit_water01", "ny_hit_water01", 0xff3600},
      {8, "ny_hit_metal01", "ny_hit_metaln01", 0xff3400},      {9, "mn_hit_sand01", "mn_hit_sandn01", 0xff3300},
      {10, "mn_hit_rock01", "mn_hit_rockn01", 0xff3500},       {11, "mn_hit_flower01", "mn_hit_flowern01", 0xff370e},
      {12, "mn_hit_plant01", "mn_hit_plantn01", 0xff370e},     {13, "mn_hit_mushspider01", "mn_hit_mushspidern01", 0xff370e},
      {14, "mn_hit_wood01", "mn_hit_woodn01", 0xff370e},
  };
  audiotest::RequestLogScope log;
  const _sVector3d dir{0, 1, 0};
  for (const Row& row : rows) {
    for (const bool near : {false, true}) {
      const _sVector3d pos = near ? kNear : kFar;
      const std::string what = std::to_string(row.material) + (near ? " near" : " far");
      // The slots and the log are emptied before each call, because the checks below expect
      // exactly one effect and one cue. Leftovers from the previous pass would break both counts.
      freeAll();
      vrbRequestLog_clear();
      table->beginWeaponHitEffectPV(1, row.material, pos, dir);
      // This has to be an ASSERT: it ends the test when nothing started, so running()[0] on the
      // next line always has an element to read.
      ASSERT_EQ(started(), std::vector<std::string>{near ? row.near : row.far}) << what;
      const vrbFenwirth::SSlot& s = table->m_slot[running()[0]];
      EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_POS_DIR) << what;
      EXPECT_EQ(s.iDrawGroup, 0) << what;
      EXPECT_EQ(s.iTrunkNo, 0) << what;
      // An impact belongs to no enemy. Its position and direction are held in the slot, so nothing
      // has to outlive the call.
      EXPECT_FALSE(s.bOwnerCheck) << what;
      expectVec(s.vPos, pos, what);
      expectVec(s.vDir, dir, what);
      const auto cues = log.of("vrbAudio_request3d_add_base");
      ASSERT_EQ(cues.size(), 1u) << what;
      EXPECT_EQ(cues[0].id, row.sound) << what;
      expectVec(cues[0].position, pos, what);
    }
  }

  // Only the gun (1) and the slingshot (3) sound; the P form has no
  // direction.
  for (const int weapon : {0, 2, 3, 4}) {
    freeAll();
    vrbRequestLog_clear();
    table->beginWeaponHitEffectP(weapon, 6, kNear);
    EXPECT_EQ(started(), std::vector<std::string>{"ny_hit_water01"}) << weapon;
    expectVec(table->m_slot[running()[0]].vDir, {0, 0, 0}, "P");
    // The effect starts for all four weapons and only the cue depends on the weapon, so the count
    // is 1 for weapon 3 and 0 for 0, 2 and 4.
    EXPECT_EQ(log.of("vrbAudio_request3d_add_base").size(), weapon == 3 ? 1u : 0u) << weapon;
  }
  // Undefined, BODY and unknown materials: nothing, silence.
  freeAll();
  vrbRequestLog_clear();
  // 255 and -1 stand for values that cannot index the material table and must be turned away
  // before any lookup. Weapon 1 would sound for a known material, so the silence comes from the
  // material alone.
  for (const int material : {0, 7, 15, 255, -1}) table->beginWeaponHitEffectP(1, material, kFar);
  EXPECT_TRUE(running().empty());
  EXPECT_TRUE(log.of("vrbAudio_request3d_add_base").empty());
  // A missing file still sounds.
  vrbBankManager* banksNow = g_pBankManager;
  // Without a bank manager no file can be found. The pointer is put back right after the call,
  // before the checks, so that later code and the teardown see the real one.
  g_pBankManager = nullptr;
  table->beginWeaponHitEffectP(3, 2, kFar);
  g_pBankManager = banksNow;
  EXPECT_TRUE(running().empty());
  // The log was last cleared before the silent materials, which added nothing, so the single cue
  // belongs to this call.
  EXPECT_EQ(log.of("vrbAudio_request3d_add_base").size(), 1u);
}

// The entries hold data numbers found in advance, so code that starts hits through this table
// needs no lookup by name.
TEST_F(Effects, InitPreloadsTheHitEffectsOtherCodeStarts) {
  // In these rows an entry is the material number plus one: rock is material 5 and sits at entry
  // 6. Water, material 6, is in column 1 at entry 7, while entry 7 of column 0 stays empty.
  struct Row {
    int column;
    int entry;
    const char* file;  // "" none
  };
  const Row rows[] = {{0, 0, "ny_machinegun01"}, {0, 1, ""},          {0, 2, "mn_hit_grass01"},
                      {0, 3, "mn_hit_mud01"},    {0, 4, "mn_hit_grass01"}, {0, 5, "mn_hit_wood01"},
                      {0, 6, "mn_hit_rock01"},   {0, 7, ""},          {0, 8, ""},
                      {0, 9, "ny_hit_metal01"},  {0, 10, "mn_hit_sand01"}, {0, 63, ""},
                      {1, 6, ""},                {1, 7, "ny_hit_water01"}, {1, 9, ""}};
  for (const Row& row : rows) {
    const int want = *row.file != '\0' ? data(row.file) : -1;
    // A name that cannot be found must stop the test here. Otherwise a lookup that gave -1 would
    // equal an unset entry and the row would pass without proving anything.
    if (*row.file != '\0') {
      ASSERT_GE(want, 0) << row.file;
    }
    EXPECT_EQ(table->m_iHitEffectData[row.column][row.entry], want) << row.column << " " << row.entry;
  }
}

TEST_F(Effects, AFullTableStartsNoEffectAndTouchesNoSlot) {
  const int hud = table->getDataNo("hud/menu.fnr", 0);
  // The check on the returned number shows that slots are handed out from 0 upwards and that the
  // table was empty at the start. The slots from kReserveFirst on are not reached this way.
  for (int i = 0; i < vrbFenwirth::kReserveFirst; ++i) ASSERT_EQ(table->set(hud), i);
  audiotest::RequestLogScope log;
  enemytest::TTestEnemy* e = spawn(13, kFar);
  table->beginDeathEffect(e);
  table->beginWeaponHitEffectP(1, 1, kFar);
  table->setPlayerDamageEffect({}, e, kFar, 0.0f);
  table->beginSpecialEffect(16);
  EXPECT_EQ(running().size(), static_cast<size_t>(vrbFenwirth::kReserveFirst));
  // A started effect sets draw group 0, and a death also sets bOwnerCheck. Reserved slots that
  // still hold 1 and false show that the refused starts wrote nothing there.
  for (int i = vrbFenwirth::kReserveFirst; i < vrbFenwirth::kSlotNum; ++i) {
    EXPECT_EQ(table->m_slot[i].iState, vrbFenwirth::STATE_FREE) << i;
    EXPECT_FALSE(table->m_slot[i].bOwnerCheck) << i;
    EXPECT_EQ(table->m_slot[i].iDrawGroup, 1) << i;
  }
  EXPECT_EQ(log.of("vrbAudio_request3d_add_base").size(), 1u) << "the impact still sounds";
  // With an effect placed by value among them, a new effect takes its slot.
  table->del(7);
  table->beginWeaponHitEffectP(1, 2, kFar);
  // Draw group 0 confirms that slot 7 now holds the impact and not one of the menu layouts that
  // fill the other slots.
  ASSERT_EQ(table->m_slot[7].iDrawGroup, 0);
  table->beginDeathEffect(e);
  // The death replaced the impact in slot 7, although the same call was refused while only menu
  // layouts filled the table. The owner id proves that the slot belongs to this enemy.
  EXPECT_EQ(table->m_slot[7].eMoveType, vrbFenwirth::MOVE_PPOS_DIR);
  EXPECT_EQ(table->m_slot[7].ulOwnerId, e->getTaskID());
}

// gCheckDistEffect returns true for far. With the camera at x 100 the origin is 100 away and far,
// x 60 is 40 away and near, and x 50 is exactly 50 away and already far.
TEST_F(Effects, TheNearTestMeasuresFromTheLayoutLayersCamera) {
  camera()->vPosition = {100, 0, 0};
  EXPECT_TRUE(gCheckDistEffect({0, 0, 0}));
  EXPECT_FALSE(gCheckDistEffect({60, 0, 0}));
  EXPECT_TRUE(gCheckDistEffect({50, 0, 0})) << "at the limit counts as far";
  // Every ordered comparison with NaN is false, so a position that is not a number must fall on
  // the far side. A test written the other way round would call it near.
  EXPECT_TRUE(gCheckDistEffect({NAN, 0, 0}));
  acpMain* main = g_pAcpMain;
  // The point checked next is the camera's own position, at distance 0, which would be near. The
  // far answer can therefore come only from the absent main object.
  g_pAcpMain = nullptr;
  EXPECT_TRUE(gCheckDistEffect({100, 0, 0})) << "no main object: far";
  g_pAcpMain = main;
}

TEST_F(Effects, DeathsStartByKindFollowingTheCentreOrStayingWhereTheEnemyDied) {
  struct Row {
    int kind;
    const char* far;
    const char* near;
    // 3 is the type that follows: the slot points at the enemy's position. With 1 the slot keeps
    // its own copy of the place of death, as for kinds 10, 25 and 26.
    int moveType;
  };
  const Row rows[] = {
      {0, "mn_dead_butterfly01", "mn_dead_butterflyn01", 3},    {3, "ny_dead_dragonfly01", "ny_dead_dragonflyn01", 3},
      {4, "ny_dead_microfish01", "ny_dead_microfish01", 3},     {5, "ny_dead_fly", "ny_dead_flyn", 3},
      {6, "ny_dead_microfrog01", "ny_dead_microfrogn01", 3},    {7, "ny_dead_spider03", "ny_dead_spidern03", 3},
      {8, "ny_dead_fly", "ny_dead_flyn", 3},                    {9, "ny_dead_lethocerus01", "ny_dead_lethocerusn01", 3},
      {10, "ny_dead_leech01", "ny_dead_leechn01", 1},           {11, "ny_dead_dragonfly01", "ny_dead_dragonflyn01", 3},
      {12, "mn_dead_spider01", "mn_dead_spidern01", 3},         {13, "mn_dead_spider01", "mn_dead_spidern01", 3},
      {14, "mn_dead_cavespider01", "mn_dead_cavespidern01", 3}, {15, "mn_dead_cavespider01", "mn_dead_cavespidern01", 3},
      {16, "mn_dead_cavespider01", "mn_dead_cavespidern01", 3}, {17, "mn_dead_spider01", "mn_dead_spidern01", 3},
      {18, "ny_dead_spider02", "ny_dead_spidern02", 3},         {19, "ny_dead_spider03", "ny_dead_spidern03", 3},
      {20, "mn_dead_bossbutterfly01", "mn_dead_bossbutterfly01", 3},
      {22, "ny_dead_bigspider01", "ny_dead_bigspider01", 3},    {25, "mn_dead_plantmanu01", "mn_dead_plantmanu01", 1},
      {26, "mn_dead_plantmanu01", "mn_dead_plantmanu01", 1},    {29, "mn_dead_spider01", "mn_dead_spidern01", 3},
      {30, "ny_dead_spider02", "ny_dead_spidern02", 3},
  };
  for (const Row& row : rows) {
    for (const bool near : {false, true}) {
      const std::string what = std::to_string(row.kind) + (near ? " near" : " far");
      freeAll();
      console.clear();
      enemytest::TTestEnemy* e = spawn(row.kind, near ? kNear : kFar);
      // Three different components show that the last move becomes the direction unchanged: a swap
      // or a normalisation would fail the check below.
      e->m_pModules->m_MoveModule.m_vLastMove = {1, 2, 3};
      table->beginDeathEffect(e);
      ASSERT_EQ(started(), std::vector<std::string>{near ? row.near : row.far}) << what;
      const vrbFenwirth::SSlot& s = table->m_slot[running()[0]];
      EXPECT_EQ(s.eMoveType, row.moveType) << what;
      EXPECT_EQ(s.iDrawGroup, 0) << what;
      // The owner is recorded for staying deaths as well, so bOwnerCheck alone does not tell
      // whether an effect ends with its enemy.
      EXPECT_TRUE(s.bOwnerCheck) << what;
      EXPECT_EQ(s.ulOwnerId, e->getTaskID()) << what;
      expectVec(s.vDir, {1, 2, 3}, what);
      if (row.moveType == 3) {
        // The address is compared, not the value: the slot reads the enemy's live position, so it
        // may be used only as long as that enemy exists.
        EXPECT_EQ(s.pPos, &e->m_pModules->m_MoveModule.m_vPos) << what;
      } else {
        EXPECT_EQ(s.pPos, nullptr) << what;
        expectVec(s.vPos, near ? kNear : kFar, what);
      }
      // Kind 29 has no row of its own. It starts the same files as kind 13 but reports that once
      // per call.
      EXPECT_EQ(count("no death effect"), row.kind == 29 ? 1 : 0) << what;
      e->end();
    }
  }
  freeAll();
  // These kinds die without an effect.
  for (const int kind : {1, 2, 21, 23, 24, 27, 28}) table->beginDeathEffect(spawn(kind, kFar));
  EXPECT_TRUE(running().empty());
  // A kind past the list takes the sample's row and says so.
  console.clear();
  enemytest::TTestEnemy* unknown = spawn(13, kFar);
  // The enemy is spawned as a known kind and renumbered afterwards, so only the effect code meets
  // the number past the list.
  unknown->m_pModules->m_ParamModule.m_iKind = 31;
  table->beginDeathEffect(unknown);
  EXPECT_EQ(started(), std::vector<std::string>{"mn_dead_spider01"});
  EXPECT_EQ(count("no death effect"), 1);
  // A null enemy must be turned away before its kind or position is read. Nothing is checked
  // afterwards; returning is the result.
  table->beginDeathEffect(nullptr);
}

TEST_F(Effects, AFollowingDeathEndsWithItsEnemyWhileALeechsStays) {
  enemytest::TTestEnemy* spider = spawn(13, kFar);
  enemytest::TTestEnemy* other = spawn(13, kFar);
  enemytest::TTestEnemy* leech = spawn(10, kFar);
  table->beginDeathEffect(spider);
  table->beginDeathEffect(other);
  table->beginDeathEffect(leech);
  const std::vector<int> slots = running();
  ASSERT_EQ(slots.size(), 3u);
  // One pass with all three enemies alive must drop nothing, so the losses after the next pass
  // come from the changes made in between.
  table->exec();
  EXPECT_EQ(running(), slots);
  // The spider's task ends; the other's centre goes to zero.
  spider->end();
  // This enemy's task still runs. A position of exactly zero is enough to end a following effect.
  other->m_pModules->m_MoveModule.m_vPos = {0, 0, 0};
  leech->end();
  table->exec();
  EXPECT_EQ(running(), std::vector<int>{slots[2]}) << "the leech's stays where it died";
}

TEST_F(Effects, AtMostTenFishAndHorseflyDeathsStartInAFrame) {
  std::vector<enemytest::TTestEnemy*> fish;
  // The first six are kind 4 and the rest kind 8, so the first eleven calls mix six of one with
  // five of the other. Both kinds must share one counter to reach the limit.
  for (int i = 0; i < 21; ++i) fish.push_back(spawn(i < 6 ? 4 : 8, kFar));
  for (int i = 0; i < 11; ++i) table->beginDeathEffect(fish[static_cast<size_t>(i)]);
  EXPECT_EQ(running().size(), 10u);
  // The counter goes up for the refused eleventh death too, so it may exceed the number that
  // started.
  EXPECT_EQ(g_enemy_dead_num, 11);
  // A spider is not counted.
  table->beginDeathEffect(spawn(13, kFar));
  EXPECT_EQ(running().size(), 11u);
  // exec closes the frame and clears the counter. The eleven effects already running stay, so the
  // ten deaths after it, indices 11 to 20, bring the total to 21.
  table->exec();
  EXPECT_EQ(g_enemy_dead_num, 0);
  for (int i = 11; i < 21; ++i) table->beginDeathEffect(fish[static_cast<size_t>(i)]);
  EXPECT_EQ(running().size(), 21u);
}

// Only kinds 5 and 8 are known here. Kind 3 and a null enemy get the same burst plus a message, so
// a wrong kind is reported but still shows something.
TEST_F(Effects, ASwarmWipedOutBurstsNearOrFarAndOtherKindsSaySo) {
  struct Row {
    int kind;  // -1: no enemy
    _sVector3d pos;
    const char* file;
    int said;
  };
  const Row rows[] = {{5, kFar, "ny_dead_flyall", 0},
                      {8, kNear, "ny_dead_flyalln", 0},
                      {3, kFar, "ny_dead_flyall", 1},
                      {-1, kNear, "ny_dead_flyalln", 1}};
  for (const Row& row : rows) {
    freeAll();
    console.clear();
    // The place comes from the argument and not from the enemy, so the call also works without
    // one.
    table->beginAllDeathEffect(row.kind >= 0 ? spawn(row.kind) : nullptr, row.pos);
    ASSERT_EQ(started(), std::vector<std::string>{row.file}) << row.kind;
    const vrbFenwirth::SSlot& s = table->m_slot[running()[0]];
    EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_POS_DIR);
    EXPECT_EQ(s.iDrawGroup, 0);
    expectVec(s.vPos, row.pos, row.file);
    expectVec(s.vDir, {0, 0, 0}, row.file);
    EXPECT_EQ(count("no all death effect"), row.said) << row.kind;
  }
}

// Hit effects take their place from the global result of the last collision, which these tests
// overwrite. The fixture saves it after the base setup and puts it back before the base teardown.
class Hits : public EffectSuite {
 protected:
  void SetUp() override {
    EffectSuite::SetUp();
    saved = s_nlColliResult;
  }
  void TearDown() override {
    s_nlColliResult = saved;
    // The near distance is a global that a hit may change for a moment. Setting it back to 50 here
    // keeps a failed test from shifting the limit for the next one.
    g_fEffectCD = 50.0f;
    EffectSuite::TearDown();
  }
  // The last collision: a point and its normal.
  static void collide(const _sVector3d& pos, const _sVector3d& nrm) {
    s_nlColliResult.pos = pos;
    s_nlColliResult.nrm = nrm;
  }
  // v x (0.5 r / |r|) with r the reflection of v off n.
  static _sVector3d deflection(const _sVector3d& v, const _sVector3d& n) {
    // n must have length 1 for this to be a reflection, and v must not be zero, since the length
    // below would then be 0 and the division would give NaN.
    const float d = v.x * n.x + v.y * n.y + v.z * n.z;
    const _sVector3d r{v.x - 2 * d * n.x, v.y - 2 * d * n.y, v.z - 2 * d * n.z};
    const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    const _sVector3d h{0.5f * r.x / len, 0.5f * r.y / len, 0.5f * r.z / len};
    return {v.y * h.z - v.z * h.y, v.z * h.x - v.x * h.z, v.x * h.y - v.y * h.x};
  }

  tagNL_COLLI_RESULT saved{};
};

TEST_F(Hits, NormalHitsStartAtTheLastCollisionPointWithTheirKindsDirection) {
  const _sVector3d shot{0.3f, -0.2f, 1.0f};
  const _sVector3d normal{0.0f, 0.6f, -0.8f};
  const _sVector3d deflected = deflection(shot, normal);
  // If the deflection were close to zero, the rows with and without one would expect the same
  // direction. Here the components add up to about 0.74, well clear of the limit.
  ASSERT_GT(std::fabs(deflected.x) + std::fabs(deflected.y) + std::fabs(deflected.z), 0.1f);
  struct Row {
    int kind;
    const char* far;
    const char* near;  // "" nothing near
    bool deflects;
  };
  const Row rows[] = {
      {1, "ny_hit_dragonfly01", "ny_hit_dragonflyn01", false}, {2, "ny_hit_dragonfly01", "ny_hit_dragonflyn01", false},
      {3, "ny_hit_dragonfly01", "ny_hit_dragonflyn01", false}, {6, "ny_hit_microfrog01", "ny_hit_microfrogn01", false},
      {7, "ny_hit_spider03", "ny_hit_spidern03", true},        {19, "ny_hit_spider03", "ny_hit_spidern03", true},
      {9, "ny_hit_lethocerus01", "ny_hit_lethocerusn01", true}, {23, "ny_hit_lethocerus01", "ny_hit_lethocerusn01", true},
      {10, "ny_hit_leech01", "ny_hit_leechn01", false},        {11, "ny_hit_spider01", "ny_hit_spidern01", true},
      {12, "ny_hit_spider01", "ny_hit_spidern01", true},       {14, "ny_hit_spider01", "ny_hit_spidern01", true},
      {17, "ny_hit_spider01", "ny_hit_spidern01", true},       {18, "ny_hit_spider02", "ny_hit_spidern02", true},
      {30, "ny_hit_spider02", "ny_hit_spidern02", true},       {20, "mn_hit_butterfly01", "mn_hit_butterflyn01", true},
      {21, "ny_hit_bigflog01", "ny_hit_bigflog01", false},     {29, "ny_hit_spider01", "", true},
  };
  for (const Row& row : rows) {
    for (const bool near : {false, true}) {
      const std::string what = std::to_string(row.kind) + (near ? " near" : " far");
      freeAll();
      console.clear();
      const _sVector3d at = near ? kNear : kFar;
      collide(at, normal);
      // The enemy stands 500 away from the collision point. The near files can therefore start
      // only if both the distance and the place are taken from the collision and not from the
      // enemy.
      table->beginHitEffect(0, spawn(row.kind, {500, 0, 0}), shot);
      EXPECT_EQ(count("no hit effect normal"), row.kind == 29 ? 1 : 0) << what;
      const std::string want = near ? row.near : row.far;
      // Kind 29 has a far file but no near one. The message is still given near, which is why it
      // is counted before this exit.
      if (want.empty()) {
        EXPECT_TRUE(running().empty()) << what;
        continue;
      }
      ASSERT_EQ(started(), std::vector<std::string>{want}) << what;
      const vrbFenwirth::SSlot& s = table->m_slot[running()[0]];
      EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_POS_DIR) << what;
      EXPECT_EQ(s.iDrawGroup, 0) << what;
      expectVec(s.vPos, at, what);
      expectVec(s.vDir, row.deflects ? deflected : _sVector3d{0, 0, 0}, what);
    }
  }
  freeAll();
  // These kinds take a normal hit without any effect.
  for (const int kind : {0, 4, 5, 8, 24, 25, 26, 27, 28}) table->beginHitEffect(0, spawn(kind), shot);
  EXPECT_TRUE(running().empty());

  // The big spider: the deflected burst, then the plain one.
  collide(kFar, normal);
  table->beginHitEffect(0, spawn(22), shot);
  // The order matters: the deflected burst takes the lower slot, so the two direction checks below
  // can tell the pair apart.
  EXPECT_EQ(started(), (std::vector<std::string>{"ny_hit_bigspider01", "ny_hit_bigspider01b"}));
  expectVec(table->m_slot[running()[0]].vDir, deflected, "first");
  expectVec(table->m_slot[running()[1]].vDir, {0, 0, 0}, "second");
  // A shot without travel has no deflection.
  freeAll();
  // A zero shot reflects to a zero vector, which cannot be normalised. The direction must come out
  // as zero and not as NaN, which expectVec would reject.
  table->beginHitEffect(0, spawn(13), {0, 0, 0});
  ASSERT_EQ(running().size(), 1u);
  expectVec(table->m_slot[running()[0]].vDir, {0, 0, 0}, "no travel");
  console.clear();
  // The hit types run from 0 to 3, so 4 is the first one past them and is reported.
  table->beginHitEffect(4, spawn(13), shot);
  EXPECT_EQ(count("no hit effect type"), 1);
}

TEST_F(Hits, HitsWithoutDamageAndOnSightsTakeTheirOwnTables) {
  const _sVector3d shot{0.0f, 0.0f, 1.0f};
  const _sVector3d normal{0.6f, 0.0f, -0.8f};
  // The point is near, yet most rows expect the plain file names: in these tables only kind 21
  // with types 2 and 3 chooses by distance.
  collide(kNear, normal);
  // Type 1 is a hit without damage, 2 a hit on a sight and 3 a sight breaking, as the messages
  // tell. Kinds 9 and 23 share a file for type 1, but only 9 is deflected.
  struct Row {
    int type;
    int kind;
    const char* file;  // "" nothing
    bool deflects;
    const char* said;  // "" nothing said
  };
  const Row rows[] = {
      {1, 1, "ny_hit_dragonfly01", false, ""},
      {1, 2, "ny_hit_dragonfly01", false, ""},
      {1, 9, "ny_hit_lethocerus01b", true, ""},
      {1, 21, "ny_hit_bigflog01", false, ""},
      {1, 23, "ny_hit_lethocerus01b", false, ""},
      {1, 24, "", false, ""},
      {1, 25, "", false, ""},
      {1, 27, "", false, ""},
      {1, 28, "", false, ""},
      {1, 26, "ny_hit_lethocerus01b", false, "no hit effect no damage"},
      {1, 13, "ny_hit_lethocerus01b", false, "no hit effect no damage"},
      {2, 20, "ny_hit_bigspider02", false, ""},
      {2, 22, "ny_hit_bigspider02", false, ""},
      {2, 23, "ny_hit_bigspider02", false, ""},
      {2, 24, "ny_hit_bigspider02", false, ""},
      {2, 25, "", false, ""},
      {2, 28, "", false, ""},
      {2, 13, "ny_hit_bigspider02", false, "no hit effect sight hit"},
      {3, 20, "ny_dead_bigspider01", false, ""},
      {3, 26, "", false, ""},
      {3, 3, "ny_dead_bigspider01", false, "no hit effect sight break"},
      // The frog boss near (10) takes its near files.
      {2, 21, "ny_hit_bigspidern01", false, ""},
      {3, 21, "ny_dead_bigspidern01", false, ""},
  };
  for (const Row& row : rows) {
    const std::string what = std::to_string(row.type) + "/" + std::to_string(row.kind);
    freeAll();
    console.clear();
    table->beginHitEffect(row.type, spawn(row.kind), shot);
    // The short text matches each of the longer messages, so this shows that one message came in
    // total. The check below then shows that it was the right one.
    EXPECT_EQ(count("no hit effect"), *row.said != '\0' ? 1 : 0) << what;
    if (*row.said != '\0') {
      EXPECT_EQ(count(row.said), 1) << what;
    }
    if (*row.file == '\0') {
      EXPECT_TRUE(running().empty()) << what;
      continue;
    }
    ASSERT_EQ(started(), std::vector<std::string>{row.file}) << what;
    const vrbFenwirth::SSlot& s = table->m_slot[running()[0]];
    expectVec(s.vPos, kNear, what);
    // Worked through for kind 9: v is (0, 0, 1) and n is (0.6, 0, -0.8), so their product is -0.8
    // and the reflection (0.96, 0, -0.28). Its length is 1, half of it is (0.48, 0, -0.14), and
    // the cross product gives (0, 0.48, 0).
    expectVec(s.vDir, row.deflects ? deflection(shot, normal) : _sVector3d{0, 0, 0}, what);
  }
}

// A program whose course uses the reference species in place of species
// not built yet says so once itself: the sample's hits and deaths then
// start the spider's effects as before without a message each, while a
// kind past the list still says it has no row.
TEST_F(Hits, TheReferenceSpeciesStandingInStartsItsEffectsWithoutRepeatingWhy) {
  const _sVector3d shot{0.0f, 0.0f, 1.0f};
  collide(kFar, {0.0f, 0.6f, -0.8f});
  // Kind 29 reports all four calls normally and none while the setting is on. Kind 31 reports all
  // four even then, so the setting silences one kind and not the whole check.
  struct Row {
    int kind;
    bool standsIn;
    int said;  // messages of the four calls
  };
  const Row rows[] = {{29, false, 4}, {29, true, 0}, {31, true, 4}};
  for (const Row& row : rows) {
    const std::string what = std::to_string(row.kind) + (row.standsIn ? " standing in" : "");
    vrbFenwirth::setReferenceSpeciesStandsIn(row.standsIn);
    freeAll();
    console.clear();
    enemytest::TTestEnemy* e = spawn(13, kFar);
    e->m_pModules->m_ParamModule.m_iKind = row.kind;
    table->beginHitEffect(0, e, shot);
    table->beginHitEffect(1, e, shot);
    table->beginHitEffect(2, e, shot);
    table->beginDeathEffect(e);
    // The four files are the same in all three rows: the setting changes what is said, not what
    // starts.
    EXPECT_EQ(started(), (std::vector<std::string>{"ny_hit_spider01", "ny_hit_lethocerus01b", "ny_hit_bigspider02",
                                                   "mn_dead_spider01"}))
        << what;
    EXPECT_EQ(count("no hit effect") + count("no death effect"), row.said) << what;
    e->end();
  }
  // The setting is static and outlives this test, so it must be switched off again or later tests
  // would wait for messages that do not come.
  vrbFenwirth::setReferenceSpeciesStandsIn(false);
}

// At 40 the sight hit of kind 21 is beyond 38 and takes its far file, while the normal hit of kind
// 1 is within 50 and takes its near one. The second call also proves that the limit was put back
// after the first.
TEST_F(Hits, TheFrogBossSightsCountAsNearOnlyCloserThan38) {
  collide(kAt40, {0, 1, 0});
  table->beginHitEffect(2, spawn(21), {0, 0, 1});
  table->beginHitEffect(0, spawn(1), {0, 0, 1});
  EXPECT_EQ(started(), (std::vector<std::string>{"ny_hit_bigspider02", "ny_hit_dragonflyn01"}));
  EXPECT_EQ(g_fEffectCD, 50.0f);
  // Without a main object everything is far, and the distance comes back.
  freeAll();
  acpMain* main = g_pAcpMain;
  g_pAcpMain = nullptr;
  table->beginHitEffect(3, spawn(21), {0, 0, 1});
  g_pAcpMain = main;
  EXPECT_EQ(started(), std::vector<std::string>{"ny_dead_bigspider01"});
  EXPECT_EQ(g_fEffectCD, 50.0f);
}

// Some kinds look at the ground and others do not: kind 9 starts the same file on 3 and on 200,
// while kind 22 has a file for most grounds and none for 6. A pair without a file gives one
// message and starts nothing.
TEST_F(Effects, MovementEffectsFollowTheKindAndGroundTable) {
  struct Row {
    int kind;
    int ground;
    const char* file;  // "" none: "no move effect"
  };
  const Row rows[] = {
      {7, 6, "mn_onthewater"},           {7, 1, ""},
      {9, 3, "mn_tag_wat01"},            {9, 200, "mn_tag_wat01"},
      {20, 0, "mn_bossbutterflymove01"}, {22, 1, "ny_move_forest01l"},
      {22, 2, "ny_move_forest01l"},      {22, 3, "ny_move_forest01l"},
      {22, 4, "ny_move_forest01l"},      {22, 5, "ny_move_rock01l"},
      {22, 9, "ny_move_sand01l"},        {22, 10, "ny_move_Cliff01l"},
      {22, 6, ""},                       {23, 2, "mn_bossspider_sand01"},
      {23, 5, "mn_leth_walkinghit01"},   {23, 10, "mn_leth_walkinghit01"},
      {23, 9, "ny_move_sand01l"},        {23, 1, ""},
      {13, 1, ""},                       {-1, 6, ""},
  };
  const _sVector3d pos{1, 2, 3}, dir{0, 0, 1};
  for (const Row& row : rows) {
    const std::string what = std::to_string(row.kind) + "/" + std::to_string(row.ground);
    freeAll();
    console.clear();
    table->beginMoveEffectPV(row.kind >= 0 ? spawn(row.kind) : nullptr, row.ground, pos, dir);
    EXPECT_EQ(count("no move effect"), *row.file == '\0' ? 1 : 0) << what;
    if (*row.file == '\0') {
      EXPECT_TRUE(running().empty()) << what;
      continue;
    }
    ASSERT_EQ(started(), std::vector<std::string>{row.file}) << what;
    const vrbFenwirth::SSlot& s = table->m_slot[running()[0]];
    EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_POS_DIR) << what;
    EXPECT_EQ(s.iDrawGroup, 0) << what;
    expectVec(s.vPos, pos, what);
    expectVec(s.vDir, dir, what);
  }
  freeAll();
  table->beginMoveEffectP(spawn(9), 0, pos);
  expectVec(table->m_slot[running()[0]].vDir, {0, 0, 0}, "P");

  // Jumps start nothing; kinds not known to jump quietly say so.
  freeAll();
  // The loop covers every kind from 0 to 30, so a change to the quiet list shows up whichever way
  // it goes.
  for (int kind = 0; kind <= 30; ++kind) {
    console.clear();
    table->beginJampEffect(spawn(kind));
    const bool quiet = kind == 13 || kind == 14 || kind == 16 || kind == 17 || kind == 18 || kind == 19 || kind == 22;
    EXPECT_EQ(count("no jamp effect"), quiet ? 0 : 1) << kind;
  }
  EXPECT_TRUE(running().empty());
}

TEST_F(Effects, SetPiecesStartByNumber) {
  // The index is the number passed to the call. The empty name at 20 is a gap that must keep its
  // place, or the numbers after it would shift.
  const char* const files[] = {
      "mn_broken_syounyuu02",  "ny_dead_flywood01",       "ny_hit_water01",     "ny_splash_M",
      "mn_splash_L",           "ny_splash_out",           "mn_spiderrising",    "ny_move_forest01l",
      "ny_move_Cliff01l",      "mn_bossspider_sand01",    "mn_bossspider_sand02", "mn_bossspider_sliding01",
      "mn_frogjump01",         "mn_bossfrog_splash01",    "mn_splash_Lfrog",    "mn_dead_bossfrog01",
      "mn_dead_bossfrog02",    "mn_splash_boat01",        "mn_hit_gndisopoda01", "mn_hit_eachisopoda01",
      "",                      "mn_hit_mushspider02",     "mn_broken_all_manu01", "mn_regen_manu01",
      "ny_hit_bigspider02",    "ny_dead_bigspider01",
  };
  // With the camera at z 200 the pieces at z 100 are still 100 away, so 24 and 25 take their far
  // files. It also gives 15 a direction that differs from both dir and zero.
  camera()->vPosition = {0, 0, 200};
  const _sVector3d pos = kFar, dir{1, 0, 0};
  for (int n = 0; n < 26; ++n) {
    freeAll();
    table->beginSpecialEffectPV(n, pos, dir);
    if (*files[n] == '\0') {
      EXPECT_TRUE(running().empty()) << n;
      continue;
    }
    ASSERT_EQ(started(), std::vector<std::string>{files[n]}) << n;
    const vrbFenwirth::SSlot& s = table->m_slot[running()[0]];
    EXPECT_EQ(s.iDrawGroup, 0) << n;
    // Number 16 ignores the position and direction passed in and plays without any placement.
    if (n == 16) {
      EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_NONE);
      expectVec(s.vPos, {0, 0, 0}, "16");
      continue;
    }
    EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_POS_DIR) << n;
    expectVec(s.vPos, pos, std::to_string(n));
    // 15 looks from its position at the camera.
    expectVec(s.vDir, n == 15 ? _sVector3d{0, 0, 100} : dir, std::to_string(n));
  }
  // 24 and 25 have near variants (camera at the origin again).
  camera()->vPosition = {0, 0, 0};
  freeAll();
  table->beginSpecialEffectP(24, kNear);
  table->beginSpecialEffectP(25, kNear);
  EXPECT_EQ(started(), (std::vector<std::string>{"ny_hit_bigspidern01", "ny_dead_bigspidern01"}));
  expectVec(table->m_slot[running()[0]].vDir, {0, 0, 0}, "P");
  freeAll();
  // 20 is the gap inside the list, while -1 and 26 lie just outside its two ends. None of them may
  // start anything.
  for (const int n : {20, -1, 26, 1000}) table->beginSpecialEffect(n);
  EXPECT_TRUE(running().empty());
  table->beginSpecialEffect(3);
  expectVec(table->m_slot[running()[0]].vPos, {0, 0, 0}, "plain");
}

TEST_F(Effects, DamageOverlaysPickTheirTrunkByAttackKindAndRandomDraw) {
  struct Row {
    int type;
    int kind;  // -1: no enemy
    // The order is part of what is checked, because the draw picks by index. Types 0 and 4 use the
    // same three trunks as type 1 with kind 13 or no enemy.
    std::vector<int> trunks;  // by r mod their count
  };
  const Row rows[] = {
      {1, 8, {12, 25, 26}}, {1, 10, {34}},       {1, 13, {30, 29, 31}}, {1, -1, {30, 29, 31}},
      {2, 8, {13, 14, 15, 22, 23}},              {2, -1, {13, 14, 15, 22, 23}},
      {3, 10, {24, 33}},    {0, 8, {30, 29, 31}}, {4, 3, {30, 29, 31}},
  };
  const _sVector3d pos{-120, 40, 0};
  for (const Row& row : rows) {
    for (u32 seed = 1; seed <= 6; ++seed) {
      const std::string what = std::to_string(row.type) + "/" + std::to_string(row.kind) + " seed " +
                               std::to_string(seed);
      // The generator is seeded, read once, then seeded again, so the call sees the very number
      // stored in r. This holds only while neither spawn nor the call draws another number first.
      ov::_sRandom::initRandMT(seed);
      const u32 r = ov::_sRandom::getRandMT_U32() & 0xffffu;
      ov::_sRandom::initRandMT(seed);
      freeAll();
      table->setPlayerDamageEffect(static_cast<vrbFenwirth::ATTACK_TYPE>(row.type),
                                   row.kind >= 0 ? spawn(row.kind) : nullptr, pos, 0.5f);
      ASSERT_EQ(started(), std::vector<std::string>{"ok_sp_game"}) << what;
      const vrbFenwirth::SSlot& s = table->m_slot[running()[0]];
      // With r = 7 and the three trunks 30, 29 and 31, 7 mod 3 is 1 and trunk 29 is expected. Six
      // seeds vary the draw for each row.
      EXPECT_EQ(s.iTrunkNo, row.trunks[r % row.trunks.size()]) << what;
      EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_EULER) << what;
      EXPECT_EQ(s.iDrawGroup, 0) << what;
      EXPECT_FALSE(s.bPausable) << what;
      expectVec(s.vPos, pos, what);
      // The angle argument becomes the z component of the Euler rotation, so the overlay turns in
      // the plane of the screen.
      expectVec(s.vDir, {0, 0, 0.5f}, what);
    }
  }
  // Pausable only while the attract mode's how-to-play sequence runs.
  usrAdvLoop adv;
  // The global points at a local object and must be cleared before the test returns, or it would
  // be left dangling for the tests that follow.
  pAdvLoop = &adv;
  for (const bool done : {true, false}) {
    adv.m_HowToSeq.bDone = done;
    freeAll();
    table->setPlayerDamageEffect({}, nullptr, pos, 0.0f);
    // With the sequence still running (bDone false) the overlay can be paused; once it is done it
    // cannot. The rows above, run without an AdvLoop, expect false as well.
    EXPECT_EQ(table->m_slot[running()[0]].bPausable, !done);
  }
  pAdvLoop = nullptr;
}

}  // namespace

}  // namespace effect_kinds_test
