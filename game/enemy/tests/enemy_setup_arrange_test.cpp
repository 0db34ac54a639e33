// The enemy set-up on the stage manager's fixture stage with its own
// enemy-control model: enemies placed at arrangement points (scattered,
// recovered onto a fixture floor, missed), the flea and frog waves, the
// scripted camera targets, the course change, and a headless course run
// in which a watch holds the stage's script until the wave is cleared.
#include <gtest/gtest.h>

// The species' writers first: the GL recorder's system headers define names
// the engine's vertex formats use.
#include "game/enemy/tests/SpeciesModels.h"

#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyArrangeData.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemySetup.h"
#include "game/enemy/SpeciesStandIn.h"
#include "game/enemy/group/EnemyFlea.h"
#include "game/enemy/group/EnemyFrog.h"
#include "game/enemy/tests/ArrangeFixture.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/stage/StageRatio.h"

namespace arrangetest {

namespace enemy_setup_arrange_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using Words = std::array<int, 8>;

int f(float v) { return std::bit_cast<int>(v); }

// A ground of 200 x 200 at y = 0 around the origin.
struct Floor : enemytest::LevelSurface {
  Floor() : LevelSurface(vrbColliTools::kColourGround, "floor") {}
};

// An area of part "parts01a", the part the stage content's keys name,
// leading on to another part, so that its points are found once.
const _sm_stage_data_tbl kArea01a = {stagetest::kModel, "parts01a", 0, "field/stageT/a.pvo", nullptr, 0,
                                     {{"field/stageT/a_b.ixo", &stagetest::kAreaB}, {}, {}, {}}, nullptr};
const _sm_stage_data_tbl* const kStage01a[] = {&kArea01a, nullptr};

std::vector<vrbStageTools::ControlBone> setupBones() {
  return {{"parts01a__nrm__flen01villa01", placedAt(20, 5, 30)},          // flea 9: on the floor
          {"parts01a__nrm__flen01villa02", placedAt(10, -20, 10)},        // flea 10: under it
          {"parts01a__nrm__flen01villa03", placedAt(150, 5, 0)},          // flea 11: off it
          {"parts01a__nrm__spfj02villa01g", placedAt(0, 0, 0)},           // spider5 with a parameter
          {"parts01a__nrm__parts03b__nrm__flsz01ship01b", placedAt(-10, 0, -10)},  // frog 2
          {"parts01a__gaz__q0686pdngz01villa01a", placedAt(5, 6, 7)},     // dango 3: a camera target
          {"parts01a__gaz__pdngz01villa01a", placedAt(9, 9, 9)}};         // the same without a tag
}

class SetupSuite : public stagetest::StageSuite {
 protected:
  void SetUp() override {
    StageSuite::SetUp();
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    std::string error;
    const std::string archive = dir.file("bank_arrange.xaf");
    ASSERT_TRUE(arrangeFiles(setupBones()).pack(dir.file("arrange"), archive, &error)) << error;
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_ARRANGE, archive.c_str()));
    TEnemyArrange::s_iStageNo = -1;
    TEnemyArrange::s_bChangeInit = false;
    vrbSetSpeciesMaker(enemytest::TTestEnemy::make);
  }
  void TearDown() override {
    delete_EnemyManager();
    vrbSetSpeciesMaker(nullptr);
    delete tasks;
    TEnemyArrange::s_iStageNo = -1;
    TEnemyArrange::s_bChangeInit = false;
    for (int s = 0; s < VRBStageManager::kStageTables; ++s) VRBStageManager::setStageDataTbl(s, nullptr);
    StageSuite::TearDown();
  }
  // The stage from its first area, then the enemy side of a play.
  void play(const _sm_stage_data_tbl* const* areas, int area = 0) {
    VRBStageManager::setStageDataTbl(3, areas);
    stage->init(3, area);
    new_EnemyManager();
    setup = g_pEnemySetup;
    g_standInLog.clear();
    console.clear();
  }
  static void fire(VRBEventModule* event, const Words& words) {
    for (int n = 0; n < 8; ++n) event->p[n] = words[n];
    event->command = VRBEventModule::COMMAND_FIRE;
  }
  static std::string key(int kind, int entry) {
    const char* text = nullptr;
    VRBEnemyArrange_getStrKey(kind, entry, &text, nullptr);
    return text;
  }
  static std::string lastLine() { return g_standInLog.last().text; }

  _acpTaskManager* tasks = nullptr;
  VRBEnemySetup* setup = nullptr;
};

TEST_F(SetupSuite, EnemiesStandAtTheirPointsOrAreRecoveredOrMissed) {
  play(kStage01a);
  new_CollisionManager();
  {
    Floor floor;
    struct Row {
      const char* name;
      int entry, keyKind;
      std::string line;
      const char* said;
    };
    const Row rows[] = {
        {"on the floor", 9, 5, "new_EnemyBossBtfly(20, 20, 5, 30, type 2 str parts01a__nrm__flen01villa01)", nullptr},
        {"under the floor", 10, 5, "new_EnemyBossBtfly(20, 10, -0, 10, type 2 str parts01a__nrm__flen01villa02)",
         "recovered Y:20.000000 up"},
        {"off the floor", 11, 5, "new_EnemyBossBtfly(20, 150, 5, 0, type 2 str parts01a__nrm__flen01villa03)",
         "cannot recover createEnemy (arrange:parts01a__nrm__flen01villa03)!!"},
        {"with a sequence", 14, 17, "new_EnemyBossBtfly(20, 0, 0, 0, type 1 param 26 str parts01a__nrm__spfj02villa01g)",
         nullptr},
    };
    ASSERT_EQ(key(17, 14), "parts01a__nrm__spfj02villa01g");
    for (const Row& row : rows) {
      console.clear();
      VRBEnemyBase* enemy = setup->createEnemy(20, {1, 2, 3}, row.entry, row.keyKind);
      EXPECT_EQ(lastLine(), row.line) << row.name;
      EXPECT_NE(enemy, nullptr) << row.name;
      EXPECT_EQ(count(row.said != nullptr ? row.said : "recover"), row.said != nullptr ? 1 : 0) << row.name;
    }

    // A negative entry scatters by up to 5 along the point's x and z.
    ov::_sRandom::initRandMT(7);
    const float u1 = ov::_sRandom::getRandMT_F32(), u2 = ov::_sRandom::getRandMT_F32();
    ov::_sRandom::initRandMT(7);
    setup->createEnemy(20, {1, 2, 3}, -9, 5);
    char want[128];
    std::snprintf(want, sizeof want, "new_EnemyBossBtfly(20, %g, 5, %g, type 2 str parts01a__nrm__flen01villa01)",
                  20 + 5 * u1, 30 + 5 * u2);
    EXPECT_EQ(lastLine(), want);

    // Entry 0 is the position itself.
    setup->createEnemy(20, {300, 2, 3}, 0, 5);
    EXPECT_EQ(lastLine(), "new_EnemyBossBtfly(20, 300, 2, 3, null)");

    // No point: said, and the enemy under the whole window's centre at depth
    // 100 through the current camera; null comes back.
    console.clear();
    _sVector3d centre;
    VRBEnemyBase::getUnProjectXYZ(&centre, static_cast<float>(ov::_sSystem::ulWindowSizeX) * 0.5f,
                                  static_cast<float>(ov::_sSystem::ulWindowSizeY) * 0.5f, 100, -1, &_sMatrix34::unit);
    EXPECT_EQ(setup->createEnemy(20, {1, 2, 3}, 1, 5), nullptr);
    EXPECT_EQ(count("cannot find createEnemy(type:20 arrangeID:1)"), 1);
    std::snprintf(want, sizeof want, "new_EnemyBossBtfly(20, %g, %g, %g, type 2 str %s)", centre.x, centre.y, centre.z,
                  key(5, 1).c_str());
    EXPECT_EQ(lastLine(), want);
  }
  delete_CollisionManager();
}

TEST_F(SetupSuite, FleasAndFrogsComeOnlyAtTheirPoints) {
  play(kStage01a);
  fire(setup->m_pEvent, {5, 2, 1, 9, 0, 0, 0, 0});
  tasks->execute();
  EXPECT_EQ(setup->m_iRefill, 0);
  // Two flea managers of layout 1, each with two swarms whose first fleas
  // are made at once.
  EXPECT_EQ(g_pEnemyManager->getEnemyNum(5, false, -1), 4);
  EXPECT_TRUE(g_standInLog.calls().empty());

  g_standInLog.clear();
  fire(setup->m_pEvent, {6, 2, 4, 1, 0, 0, 0, 0});
  tasks->execute();
  EXPECT_EQ(count("cannot found createEnemy(type:6 arrangeID:1)"), 1);
  EXPECT_EQ(count("cannot found createEnemy(type:6 arrangeID:2)"), 0);
  ASSERT_EQ(g_pEnemyManager->getEnemyNum(6, false, -1), 1);
  const auto* frog = dynamic_cast<const TEnemyFrog*>(gEnemyManager_getEnemy(6));
  ASSERT_NE(frog, nullptr);
  EXPECT_EQ(frog->m_iGroupParam, 4);
  EXPECT_FLOAT_EQ(frog->m_vSpawnPos.x, -10.0f);
  EXPECT_FLOAT_EQ(frog->m_vSpawnPos.y, 0.0f);
  EXPECT_FLOAT_EQ(frog->m_vSpawnPos.z, -10.0f);
}

// The flea swarms' start counts, slot by slot.
std::vector<int> fleaSwarms(const FleaManager& m) {
  std::vector<int> out;
  for (int i = 0; i < FleaManager::kGroups; ++i) {
    if (const FleaGroup* g = m.getGroup(i)) out.push_back(g->getFleaStartNum());
  }
  return out;
}

FleaManager* fleaLayoutTwo() {
  FleaManager::SOptionData option;
  option.iType = 2;
  return new FleaManager(_sMatrix34::unit, &option);
}

TEST_F(SetupSuite, FleaLayoutTwoComesInThreeWavesFromItsThreePoints) {
  play(kStage01a);
  FleaManager* m = fleaLayoutTwo();
  EXPECT_EQ(fleaSwarms(*m), (std::vector<int>{16}));
  ASSERT_EQ(m->getPassListNum(), 3);
  // Each list starts at its own arrangement point (entries 9, 10, 11).
  for (int list = 0; list < 3; ++list) {
    _sMatrix34 point;
    ASSERT_EQ(VRBEnemyArrange_getMatrix(&point, key(5, 9 + list).c_str(), 1, 3.4e38f), 1);
    const _sVector3d first = m->getPassPoint(list)[0];
    EXPECT_EQ(first, (_sVector3d{point.m[0][3], point.m[1][3], point.m[2][3]})) << list;
    EXPECT_EQ(m->getPassPointNum(list), 5);
  }
  for (int n = 0; n < 29; ++n) tasks->execute();
  EXPECT_EQ(fleaSwarms(*m).size(), 1u);
  tasks->execute();
  EXPECT_EQ(fleaSwarms(*m), (std::vector<int>{16, 40})) << "after 30 frames, 40 for one player";
  for (int n = 0; n < 29; ++n) tasks->execute();
  EXPECT_EQ(fleaSwarms(*m).size(), 2u);
  tasks->execute();
  EXPECT_EQ(fleaSwarms(*m), (std::vector<int>{16, 40, 12}));
}

TEST_F(SetupSuite, FleaLayoutTwoSkipsAMissingWayIn) {
  std::vector<vrbStageTools::ControlBone> bones = setupBones();
  bones.erase(bones.begin() + 2);  // no entry 11: no second wave
  std::string error;
  const std::string archive = dir.file("bank_arrange_no11.xaf");
  ASSERT_TRUE(arrangeFiles(bones).pack(dir.file("arrange_no11"), archive, &error)) << error;
  banks->closeFileXaf(vrbBankManager::BANK_ARRANGE);
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_ARRANGE, archive.c_str()));
  play(kStage01a);
  FleaManager* m = fleaLayoutTwo();
  EXPECT_EQ(m->getPassPointNum(2), 0);
  for (int n = 0; n < 30; ++n) tasks->execute();
  EXPECT_EQ(fleaSwarms(*m), (std::vector<int>{16}));
  for (int n = 0; n < 30; ++n) tasks->execute();
  EXPECT_EQ(fleaSwarms(*m), (std::vector<int>{16, 12}));
}

TEST_F(SetupSuite, FleaLayoutTwoWithoutItsFirstWayInEndsAtOnce) {
  std::vector<vrbStageTools::ControlBone> bones = setupBones();
  bones.erase(bones.begin());  // no entry 9
  std::string error;
  const std::string archive = dir.file("bank_arrange_no9.xaf");
  ASSERT_TRUE(arrangeFiles(bones).pack(dir.file("arrange_no9"), archive, &error)) << error;
  banks->closeFileXaf(vrbBankManager::BANK_ARRANGE);
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_ARRANGE, archive.c_str()));
  play(kStage01a);
  FleaManager* m = fleaLayoutTwo();
  EXPECT_TRUE(fleaSwarms(*m).empty());
  tasks->execute();
  EXPECT_TRUE(m->isFinish());
  tasks->execute();  // the task ends
  EXPECT_EQ(g_pEnemyManager->getEnemyNum(5, false, -1), 0);
}

TEST_F(SetupSuite, CameraTargetsComeFromTaggedPoints) {
  play(kStage01a);
  TEnemyManager& manager = *g_pEnemyManager;
  ASSERT_EQ(key(1, 3), "parts01a__gaz__q0686pdngz01villa01a");
  vehicle.m_fLastFrame = 1000;
  vehicle.m_fDistance = 686;
  const Words target = {-6, 1, 2, 3, f(2.5f), f(3), f(1), f(60)};
  fire(setup->m_pEventCom0, target);
  tasks->execute();
  const _sMatrix34 world = stage->getNowOffsetMatrix() * placedAt(5, 6, 7);
  const TEnemyManager::SCamTarget& t = manager.m_camTargets[0];
  ASSERT_TRUE(t.bActive);
  EXPECT_EQ(t.vPos.x, world.m[0][3]);
  EXPECT_EQ(t.vPos.y, world.m[1][3]);
  EXPECT_EQ(t.vPos.z, world.m[2][3]);
  EXPECT_EQ(t.iFrames, 59);  // offered once already, in the frame it was set
  EXPECT_EQ(t.fWeight, 2.5f);
  EXPECT_EQ(t.iValue, 1);
  EXPECT_EQ(t.iKind, 2);
  EXPECT_EQ(t.iGroup, 3);
  // The untagged point of the same name is refused with its line.
  EXPECT_EQ(count("illegal string for cam target[parts01a__gaz__pdngz01villa01a]"), 1);
  EXPECT_EQ(count("cam_target"), 0);

  // Far from the tagged course place: said, and the target still set.
  vehicle.m_fDistance = 500;
  fire(setup->m_pEventCom0, target);
  tasks->execute();
  EXPECT_EQ(count("cam_target 68.600000 (maybe 50.000000) [parts01a__gaz__q0686pdngz01villa01a]"), 1);
  EXPECT_TRUE(manager.m_camTargets[1].bActive);

  // A key without a tag: said, and the point found by the key.
  console.clear();
  fire(setup->m_pEventCom0, {-6, 0, 0, 0, 0, f(9), f(5), 0});
  tasks->execute();
  EXPECT_EQ(count("illegal string for cam target[parts01a__nrm__flen01villa01]"), 1);
  ASSERT_TRUE(manager.m_camTargets[2].bActive);
  EXPECT_EQ(manager.m_camTargets[2].vPos.x, (stage->getNowOffsetMatrix() * placedAt(20, 5, 30)).m[0][3]);

  // A key whose point is not there.
  fire(setup->m_pEventCom0, {-6, 0, 0, 0, 0, f(1), f(1), 0});
  tasks->execute();
  EXPECT_EQ(count("cannot find arrange[" + key(1, 1) + "]"), 1);
  EXPECT_FALSE(manager.m_camTargets[3].bActive);
}

TEST_F(SetupSuite, ScriptCommandsShowAndHideTheFakeBackground) {
  play(kStage01a);
  stage->m_lod.m_bFakeBGAvailable = true;
  fire(setup->m_pEventCom0, {-15, 1, 0, 0, f(1), f(2), f(3), f(90)});
  tasks->execute();
  const VRBStageLOD& lod = stage->m_lod;
  EXPECT_TRUE(lod.m_bFakeBGDisp);
  EXPECT_EQ(lod.m_iFakeBGOffset, 1);
  EXPECT_EQ(lod.m_fFakeBGPos[0], 1);
  EXPECT_EQ(lod.m_fFakeBGPos[1], 2);
  EXPECT_EQ(lod.m_fFakeBGPos[2], 3);
  EXPECT_EQ(lod.m_fFakeBGAngle, 90);
  fire(setup->m_pEventCom0, {-16});
  tasks->execute();
  EXPECT_FALSE(lod.m_bFakeBGDisp);
}

TEST_F(SetupSuite, TheCourseChangeAsksForBranchOneOnce) {
  play(stagetest::kStageT);
  fire(g_pCourseChange->m_pEvent, {0, 0, 0, 0, f(30)});
  tasks->execute();
  EXPECT_EQ(stage->m_iCourseReq, 1);
  fire(g_pCourseChange->m_pEvent, {0, 0, 0, 0, f(30)});
  tasks->execute();
  EXPECT_EQ(stage->m_iCourseReq, 1);
  EXPECT_EQ(g_pCourseChange->m_pEvent->command, VRBEventModule::IDLE);
  stage->check_course_change();
  EXPECT_EQ(stage->m_iCourseReq, -1);
  EXPECT_EQ(stage->m_iNowCourse, 1);

  // In the last area no branch 1 can be taken: the request waits.
  delete_EnemyManager();
  fresh();
  play(stagetest::kStageT, 2);
  fire(g_pCourseChange->m_pEvent, {0});
  tasks->execute();
  stage->exec();
  EXPECT_EQ(stage->m_iCourseReq, 1);
}

// A course-run loop area: at 10 % a hold, a wave of `count` enemies of
// `kind` `ahead` in front of the vehicle, a watch until none is alive, and
// the progress ratio `ratio` held until the release. Its own event table,
// which the stage marks as it fires.
struct CourseRunArea {
  CourseRunArea(int kind, int count, float ahead, int ratio)
      : events{{0, SM_EVENT_DATA_TBL::KIND_ONCE, -1.0f, 0.0f, "vrbVehicle", {0, 0, 0, 0, f(216.0f), 0}, 1},
               {0, SM_EVENT_DATA_TBL::KIND_ONCE, -1.0f, 10.0f, nullptr, {}, SM_EVENT_DATA_TBL::CONTROL_HOLD},
               {0, SM_EVENT_DATA_TBL::KIND_ONCE, -1.0f, 10.0f, "vrbEnemySetup", {kind, count, 0, 0, 0, 0, f(ahead)}, 1},
               {0, SM_EVENT_DATA_TBL::KIND_ONCE, -1.0f, 10.0f, "vrbEnemyWatch", {0, 0}, 1},
               {0, SM_EVENT_DATA_TBL::KIND_HELD, -1.0f, 10.0f, "vrbStageRatio", {ratio}, 1},
               SM_EVENT_END},
        area{stagetest::kModel, "parts01a", 1, "field/stageT/a.pvo", events, 0,
             {{"field/stageT/a_run.ixo", &area}, {}, {}, {}}, nullptr},
        stage{&area, nullptr} {}
  CourseRunArea(const CourseRunArea&) = delete;
  CourseRunArea& operator=(const CourseRunArea&) = delete;
  SM_EVENT_DATA_TBL events[6];
  _sm_stage_data_tbl area;
  const _sm_stage_data_tbl* stage[2];
};

// The course runs' rows: {kind, count, ahead, ratio}.
struct CourseRunRow {
  int kind, count;
  float ahead;
  int ratio;
};
constexpr CourseRunRow kWaveOfThree = {20, 3, 50.0f, 60};  // three stand-ins
constexpr CourseRunRow kOneSample = {29, 1, 100.0f, 50};   // the reference sample

// A headless course run of stage 3 on a course-run area: the game loop, the
// progress ratio and a ride vehicle on the course, stepped in the main
// loop's order (vehicle, stage, tasks). It ends the enemy side first.
class CourseRun {
 public:
  CourseRun(const CourseRunRow& row, acpVehicle& standing)
      : m_area(row.kind, row.count, row.ahead, row.ratio), m_standing(standing) {
    m_loop.m_iStage = 3;
    pGameLoop = &m_loop;
    ratio = new VRBStageRatio;
    ride = std::make_unique<acpVehicle>();
    g_pVehicle = ride.get();
  }
  ~CourseRun() {
    delete_EnemyManager();
    ride.reset();
    g_pVehicle = &m_standing;
    ratio->terminate();
    pGameLoop = nullptr;
  }
  CourseRun(const CourseRun&) = delete;
  CourseRun& operator=(const CourseRun&) = delete;

  const _sm_stage_data_tbl* const* areas() const { return m_area.stage; }
  void step(VRBStageManager& stage, _acpTaskManager& tasks) {
    ride->exec();
    ride->put();
    stage.exec();
    stage.put();
    tasks.execute();
  }

  VRBStageRatio* ratio = nullptr;
  std::unique_ptr<acpVehicle> ride;

 private:
  CourseRunArea m_area;
  usrGameLoop m_loop;
  acpVehicle& m_standing;
};

TEST_F(SetupSuite, AWatchHoldsTheCourseRunUntilTheWaveIsCleared) {
  CourseRun run(kWaveOfThree, vehicle);
  play(run.areas());
  run.ride->init(3);
  const auto step = [&] { run.step(*stage, *tasks); };
  int spawned = 0;
  for (int frame = 1; frame <= 200 && spawned == 0; ++frame) {
    step();
    if (g_standInLog.count("new_EnemyBossBtfly") > 0) spawned = frame;
  }
  ASSERT_GT(spawned, 0);
  EXPECT_EQ(g_standInLog.count("new_EnemyBossBtfly"), 3);
  EXPECT_GE(stage->m_fNowPer, 10.0f);
  for (int n = 0; n < 20; ++n) step();
  EXPECT_EQ(run.ratio->getStageRatio(), 0.0f);
  // The wave ends: its enemies leave the registry.
  for (const SStandInCall& c : g_standInLog.calls()) {
    if (c.pObject != nullptr) static_cast<enemytest::TTestEnemy*>(const_cast<void*>(c.pObject))->end();
  }
  step();
  step();
  EXPECT_EQ(run.ratio->getStageRatio(), 60.0f);
}

TEST_F(SetupSuite, ASampleOnTheCourseHoldsTheScriptUntilShotDead) {
  // The sample's model, animations and chest box in a bank of their own.
  vrbStageTools::StageArchive files;
  for (const enemytest::FixtureModel& row : enemytest::fixtureModels()) {
    if (row.file == "tt_spider_a.efo") files.add("sample/model/" + row.file, enemytest::fixtureModelBytes(row));
  }
  for (const enemytest::FixtureAnimation& row : enemytest::fixtureAnimations()) {
    if (row.file.rfind("kw_spi_", 0) == 0) files.add("sample/anim/" + row.file, enemytest::fixtureAnimationBytes(row));
  }
  files.add("sample/enemy/tt_spider_a/col_colli_j_chest.pvo",
            enemytest::collisionFileBytes(vrbColliTools::makeCollisionObject(enemytest::wallSquare(5)),
                                          dir.file("chest.pvo")));
  std::string error;
  const std::string archive = dir.file("bank_sample.xaf");
  ASSERT_TRUE(files.pack(dir.file("sample"), archive, &error)) << error;
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_TEST, archive.c_str()));
  banks->load("sample/", false);

  auto run = std::make_unique<CourseRun>(kOneSample, vehicle);
  acpVehicle* const ride = run->ride.get();
  VRBStageRatio* const ratio = run->ratio;
  VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
  new_CollisionManager();
  // Grass under the whole course, as the fixture course's ground is
  // written, a little below the course's spline, so that standing on it is
  // the enemy manager's placement and not the spawn point's own height.
  constexpr float kGround = -2.0f;
  auto ground = std::make_unique<enemytest::LevelSurface>(vrbColliTools::kColourGround, "course", 1000.0f, kGround);
  play(run->areas());
  ride->init(3);
  const auto step = [&] { run->step(*stage, *tasks); };
  const auto samples = [] { return g_pEnemyManager->getEnemyNum(29, true, -1); };
  int spawned = 0;
  for (int frame = 1; frame <= 200 && spawned == 0; ++frame) {
    step();
    if (samples() > 0) spawned = frame;
  }
  ASSERT_GT(spawned, 0);
  EXPECT_EQ(samples(), 1);
  EXPECT_GE(stage->m_fNowPer, 10.0f);
  VRBEnemyBase* sample = nullptr;
  for (VRBEnemyBase* e : g_pEnemyManager->m_enemies) {
    if (e != nullptr && e->getKind() == 29) sample = e;
  }
  ASSERT_NE(sample, nullptr);
  ASSERT_TRUE(sample->m_bModel);
  // 100 ahead of where the vehicle stood, facing it.
  const _sVector3d at = sample->m_pModules->m_MoveModule.m_vPos;
  const _sMatrix34& heading = ride->m_mtxWorld;
  const _sVector3d ahead{heading.m[0][2], heading.m[1][2], heading.m[2][2]};
  const _sVector3d toRide = ride->m_vPos - at;
  EXPECT_NEAR(std::sqrt(toRide.x * toRide.x + toRide.z * toRide.z), 100.0f, 10.0f);
  EXPECT_FLOAT_EQ(at.y, kGround) << "on the floor";
  const _sVector3d facing = sample->m_pModules->m_SOModule.getVecFront();
  EXPECT_GT(facing.x * -ahead.x + facing.z * -ahead.z, 0.99f) << "it faces the vehicle";

  for (int n = 0; n < 20; ++n) step();
  EXPECT_EQ(ratio->getStageRatio(), 0.0f) << "held while it lives";
  // Shots from the vehicle's side through its chest until it dies.
  int shots = 0;
  while (samples() > 0 && shots < 10) {
    const _sVector3d chest = sample->m_pModules->m_MoveModule.m_vPos + _sVector3d{0, 1.5f, 0};
    VRBCollisionCheckModule shot;
    shot.m_iFlags = VRBCollisionCheckModule::FLAG_REPORT | VRBCollisionCheckModule::FLAG_PLAYER1;
    shot.m_fPower = 40;
    shot.m_iShotID = ++shots;
    EXPECT_NE(shot.getCollisionL(chest - 20.0f * facing, chest + 50.0f * facing), 0) << shots;
    step();
  }
  EXPECT_EQ(samples(), 0) << "shot dead";
  EXPECT_EQ(shots, 3) << "40 a shot against a life of 100";
  // The watch lets go (reply 7); the stage's script then moves on and
  // delivers the held record.
  int released = 0, delivered = 0;
  for (int frame = 1; frame <= 5 && delivered == 0; ++frame) {
    step();
    if (released == 0 && setup->m_pEventWatch->reply == VRBEventModule::REPLY_RELEASE) released = frame;
    if (ratio->getStageRatio() == 50.0f) delivered = frame;
  }
  EXPECT_GT(released, 0);
  EXPECT_GT(delivered, released);
  run.reset();
  ground.reset();
  delete_CollisionManager();
}

}  // namespace

}  // namespace enemy_setup_arrange_test
}  // namespace arrangetest
