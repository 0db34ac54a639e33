// The reference species: its tables, its record, and a sample made by the
// enemy manager on the spider fixture model that waits, takes a shot
// through its chest box, dies of a second one, fades and ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemySample.h"
#include "game/enemy/tests/SpeciesCollisionFixture.h"
#include "game/enemy/tests/SpeciesProbe.h"
#include "game/player/Player.h"

namespace enemytest {

namespace enemy_sample_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// The address comparisons of sequences, animations, collisions and names require the record to
// point at the species' own tables; an equal copy would fail. The rest reads each sequence's
// single step and the animation rows it selects.
TEST(EnemySampleTables, RecordSequencesAnimationsAndCollision) {
  EXPECT_EQ(EnemySampleData.kind, 29);
  EXPECT_STREQ(EnemySampleData.model, "tt_spider_a.efo");
  EXPECT_EQ(EnemySampleData.sequenceCount, 3);
  EXPECT_EQ(EnemySampleData.animationCount, 59);
  EXPECT_EQ(EnemySampleData.collisionCount, 1);
  EXPECT_EQ(EnemySampleData.sequences, Sequence_Sample);
  EXPECT_EQ(EnemySampleData.animations, Animation_Sample);
  EXPECT_EQ(EnemySampleData.collisions, Collision_Sample);
  EXPECT_EQ(EnemySampleData.sequenceNames, Sequence_Sample_NameTbl);

  struct Want {
    const char* name;
    s32 category, priority, row, blend;
    bool loop;
  };
  // Each priority here is the category times 65536: 4 gives 262144 and 5 gives 327680, so a higher
  // category outranks any lower one. The row number indexes Animation_Sample; the file names of
  // rows 58, 22 and 48 are compared after the loop.
  const Want want[] = {{"WAIT", 0, 0, 58, -1, true},
                       {"DAMAGE_P01", 4, 262144, 22, 0, false},
                       {"DEAD_SC01", 5, 327680, 48, 0, false}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(want[i].name);
    const SSequence& s = *Sequence_Sample[i];
    EXPECT_STREQ(Sequence_Sample_NameTbl[i], want[i].name);
    EXPECT_EQ(s.category, want[i].category);
    EXPECT_EQ(s.priority, want[i].priority);
    // Fatal, because the lines below read steps[0] and need that step to exist.
    ASSERT_EQ(s.stepNum, 1);
    EXPECT_EQ(s.steps[0].animation, want[i].row);
    EXPECT_EQ(s.steps[0].speed, 1.0f);
    EXPECT_EQ(s.steps[0].blend, want[i].blend);
    EXPECT_EQ(s.steps[0].options, nullptr);
    EXPECT_EQ(s.steps[0].loop.get(), want[i].loop);
  }
  EXPECT_STREQ(Animation_Sample[22].file, "kw_spi_damage_p01.ixo");
  EXPECT_STREQ(Animation_Sample[48].file, "kw_spi_dead_sc01.ixo");
  EXPECT_STREQ(Animation_Sample[58].file, "kw_spi_wait01.ixo");

  // Mirrored rows are the right-hand variants of an earlier row with the
  // same file, and only they carry "_R".
  const std::vector<int> mirrored = {10, 11, 12, 13, 20, 21, 25, 26, 27, 35, 36, 41, 42, 46, 47, 52, 53, 57};
  std::vector<int> got;
  for (int i = 0; i < Animation_Sample_Size; ++i) {
    SCOPED_TRACE(i);
    const std::string name = Anim_Sample_NameTbl[i];
    const bool mirror = Animation_Sample[i].mirror.get();
    // The size test runs first: on a shorter name size() - 2 would wrap around and compare would
    // throw. A name that is nothing but "_R" does not count as a variant either. The equality
    // works both ways, so a mirrored row without the suffix fails too.
    EXPECT_EQ(name.size() > 2 && name.compare(name.size() - 2, 2, "_R") == 0, mirror);
    if (!mirror) continue;
    got.push_back(i);
    bool earlier = false;
    // Wrapped in std::string so that the file names' text is compared and not their pointers. Only
    // rows before i are searched, so a variant placed ahead of its original fails.
    for (int j = 0; j < i; ++j) earlier |= std::string(Animation_Sample[j].file) == Animation_Sample[i].file;
    EXPECT_TRUE(earlier);
  }
  // Rows were collected in ascending order, so the list must match exactly; a missing mirrored row
  // fails as much as an extra one.
  EXPECT_EQ(got, mirrored);
  EXPECT_STREQ(Collision_Sample[0].m_pFileName, "enemy/tt_spider_a/col_colli_j_chest.pvo");
  EXPECT_STREQ(Collision_Sample[0].m_pJointName, "j_chest");
}

// The sample's record on the other base order, the task part first, with
// calc counting its frames: the task walk must reach this object.
class TTaskFirstSample
    : public VRBEnemySpecies<TTaskFirstSample, VRBEnemyCollisionModelModule, VRBSpeciesBaseOrder::TaskFirst> {
 public:
  // The record goes to the species base first; init runs in the body, when the bases and members
  // already exist.
  explicit TTaskFirstSample(const _sMatrix34& matrix) : VRBEnemySpecies(EnemySampleData) { init(matrix, nullptr); }
  void calc() {
    ++m_iFrames;
    VRBEnemySpecies::calc();
  }
  int m_iFrames = 0;
};

// The sample built again with a collision module and hooks that note each
// step together with what the steps before it left: the order of the parts
// and of the initialisation shows in what each step finds.
std::vector<std::string>& buildLog() {
  // A function-local static, so constructors and destructors of different classes write to one
  // log. It outlives the test, which is why the test clears it before each phase.
  static std::vector<std::string> log;
  return log;
}
const char* yes(bool b) { return b ? "yes" : "no"; }

class TNotingCollision : public VRBEnemyCollisionModelModule {
 public:
  explicit TNotingCollision(VRBEnemyBase* owner) : VRBEnemyCollisionModelModule(owner) {
    // A cross cast from the enemy part to the task part of the same object. It succeeds only if
    // the task base is already constructed, and a non-zero handle shows that it has been given its
    // ID.
    const auto* task = dynamic_cast<const ov::_sTask*>(owner);
    buildLog().push_back(std::string("collision module: base init ") + yes(owner->m_pModules == nullptr) +
                         ", task part " + yes(task != nullptr && task->ulHandle != 0));
  }
  ~TNotingCollision() override {
    // The attack counts are static, shared by all enemies, so zero here means this enemy's attack
    // and approach were taken off before its collision module was destroyed. The registry count is
    // read at the same moment and must still include the enemy.
    buildLog().push_back(std::string("collision module ends: attack ended ") +
                         yes(VRBEnemyAttackModule::s_iInAttackNum == 0) + ", approach ended " +
                         yes(VRBEnemyAttackModule::s_iToAttackNum == 0) + ", registered " +
                         std::to_string(gEnemyManager_getEnemyNumAll()));
  }
  void initCharacter() override {
    // Noted before the model exists: the expected log has "model no" here and "model yes" by the
    // time init is reached.
    buildLog().push_back(std::string("collision initCharacter: model ") + yes(m_pOwner->m_bModel));
  }
  void init(u32 count, const SDataTable* table, bool withOffsets) {
    const VRBEnemyModules& modules = *m_pOwner->m_pModules;
    const _sVector3d& at = modules.m_MoveModule.m_vPos;
    // The position's z is cut to an int so that -50 appears in the log as "-50" and not with
    // decimals. The camera bone must still be off here and on at the options step, which places
    // the camera set-up between the two.
    buildLog().push_back(std::string("collision init: model ") + yes(m_pOwner->m_bModel) + ", sequences " +
                         std::to_string(modules.m_SOModule.m_ulSequenceNum) + ", position " +
                         std::to_string(static_cast<int>(at.z)) + ", camera bone " +
                         yes(modules.m_CameraModule.m_bUseBone));
    // Forwarded after noting, so the log shows the state before the real set-up, which still takes
    // place.
    VRBEnemyCollisionModelModule::init(count, table, withOffsets);
  }
};

class TNotingSample : public VRBEnemySpecies<TNotingSample, TNotingCollision> {
 public:
  static const Data kData;
  TNotingSample(const _sMatrix34& matrix, const VRBEnemyOptionData* option) : VRBEnemySpecies(kData) {
    const VRBEnemyModules& modules = m_Modules;
    // Bound means that the base's module pointer refers to this object's own container and that
    // the enemy's task ID is its task part's handle.
    const bool bound = m_pModules == &modules && getTaskID() == static_cast<ov::_sTask*>(this)->ulHandle;
    // Owners must be set by now, while the collision and parameter pointers must still be null;
    // the collision pointer is filled in during init, as the options step finds it set.
    const bool members = modules.m_LifeModule.m_pOwner == this && modules.m_ScoreModule.m_pOwner == this &&
                         modules.m_pCollisionModule == nullptr && modules.m_ParamModule.m_pParam == nullptr;
    buildLog().push_back(std::string("container: members ") + yes(members) + ", bound " + yes(bound) +
                         ", registered " + std::to_string(gEnemyManager_getEnemyNumAll()));
    // Called from the most derived constructor, so the virtual option hook reaches the override
    // below; during a base constructor the call would stop at the base's version. The registry
    // count goes from 0 before this call to 1 after it.
    init(matrix, option);
    buildLog().push_back(std::string("constructed: registered ") + std::to_string(gEnemyManager_getEnemyNumAll()));
  }
  // A destructor body runs before the members and bases are destroyed, so this has to be the first
  // entry of the teardown.
  ~TNotingSample() override { buildLog().push_back("species ends"); }
  void parseOptionDataFunc(const VRBEnemyOptionData*) override {
    buildLog().push_back(std::string("options: camera bone ") + yes(m_Modules.m_CameraModule.m_bUseBone) +
                         ", collision set " + yes(m_Modules.m_pCollisionModule == &m_Collision));
  }
  void calc() {
    buildLog().push_back("calc");
    VRBEnemySpecies::calc();
  }
};
// The same kind, model and tables as the sample's record, so only the noting hooks set this
// species apart.
const TNotingSample::Data TNotingSample::kData = {
    29, "tt_spider_a.efo", Sequence_Sample_Size, Sequence_Sample, Animation_Sample_Size, Animation_Sample,
    Collision_Sample_Size, Collision_Sample, Sequence_Sample_NameTbl};

class EnemySample : public SpeciesCollisionFixture {
 protected:
  // The species' fixture rows, the spider model as given and the chest box.
  void openBank(const FixtureModel& spider) {
    // The spider's own row is left out and the caller's version added below, so a test can change
    // the skeleton without having the same file in the bank twice.
    for (const FixtureModel& row : fixtureModels()) {
      if (row.file != spider.file) bank.add("system/model/" + row.file, fixtureModelBytes(row));
    }
    bank.add("system/model/" + spider.file, fixtureModelBytes(spider));
    for (const FixtureAnimation& row : fixtureAnimations()) {
      bank.add("system/anim/" + row.file, fixtureAnimationBytes(row));
    }
    // The path is the file name from Collision_Sample with "collision/" in front; if the table's
    // name changes, this one must follow.
    bank.add("collision/enemy/tt_spider_a/col_colli_j_chest.pvo",
             savedCollision(vrbColliTools::makeCollisionObject(wallSquare(5)), dir.file("chest.pvo")));
    ASSERT_TRUE(bank.open());
  }
  static const FixtureModel& spiderModel() {
    for (const FixtureModel& row : fixtureModels()) {
      if (row.file == "tt_spider_a.efo") return row;
    }
    return fixtureModels().front();
  }
  TEnemySample* create(const VRBEnemyOptionData* option = nullptr) {
    // Null when the manager makes nothing or an object of another class. At z -50 the enemy stands
    // halfway along the segment that shoot() tests, from z -100 to 0.
    auto* e = dynamic_cast<TEnemySample*>(gEnemyManager_createEnemy(29, at(0, 0, -50), option));
    // Without ground below it would fall: a free enemy stays where it is put.
    if (e != nullptr) e->m_Modules.m_MoveModule.m_bFree = true;
    return e;
  }
  template <class Species>
  static const char* sequence(Species* e) {
    // An index outside the name table, a negative one included, reads as "none" and never indexes
    // the table.
    const int s = probeBase(*e).sequence;
    return s >= 0 && s < Sequence_Sample_Size ? Sequence_Sample_NameTbl[s] : "none";
  }
  // Player 1's gun shot along -z through the chest (the offset node's
  // height 1.5 above the enemy), each with a shot number of its own.
  int shoot(float power) {
    VRBCollisionCheckModule shot;
    shot.m_iFlags = VRBCollisionCheckModule::FLAG_REPORT | VRBCollisionCheckModule::FLAG_PLAYER1;
    shot.m_fPower = power;
    // Incremented before use, so the first shot of a test is number 1 and no two shots of one test
    // share a number.
    shot.m_iShotID = ++m_iShots;
    return shot.getCollisionL({0, 1.5f, -100}, {0, 1.5f, 0});
  }
  int m_iShots = 0;
  // This and registered() differ only in the flag: an enemy that is dying has left this count but
  // stays in the other until its task ends.
  int alive() const { return g_pEnemyManager->getEnemyNum(29, true, -1); }
  int registered() const { return g_pEnemyManager->getEnemyNum(29, false, -1); }

  // Declared before the bank, so it is destroyed after it.
  vrtest::TempDir dir{"enemy_sample"};
  banktest::MountedBank bank{"enemy_sample"};
};

TEST_F(EnemySample, CreatedByTheManagerItWaits) {
  openBank(spiderModel());
  TEnemySample* e = create();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->getKind(), 29);
  EXPECT_STREQ(e->getName(), "sample");
  EXPECT_TRUE(e->m_bModel);
  EXPECT_EQ(said("cannot find node"), 0);  // the fixture has only the three sequences' animations
  EXPECT_TRUE(e->m_Modules.m_CameraModule.m_bUseBone);
  EXPECT_EQ(e->getTaskID(), static_cast<ov::_sTask*>(e)->ulHandle);
  EXPECT_STREQ(sequence(e), "WAIT");
  for (int i = 0; i < 90; ++i) frame();
  EXPECT_STREQ(sequence(e), "WAIT") << "it loops";
  EXPECT_EQ(alive(), 1);
}

TEST_F(EnemySample, OptionsOfTypeOneStartItInTheirSequence) {
  openBank(spiderModel());
  VRBEnemyOptionData option;
  option.setSequenceSetType(VRBEnemyOptionData::SEQSET_SEQ);
  // With this set type the parameter is an index into the sequence table: 2 selects DEAD_SC01.
  option.setSequenceParam(2);
  TEnemySample* e = create(&option);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(sequence(e), "DEAD_SC01");
  // Full life shows that starting in the death sequence does not by itself take any life.
  EXPECT_EQ(e->m_Modules.m_LifeModule.m_fLife, e->m_Modules.m_LifeModule.m_fLifeMax);
}

TEST_F(EnemySample, WithoutAnOffsetNodeItSaysSo) {
  FixtureModel noOffset = spiderModel();
  // Only the offset node is dropped. The chest joint that the collision row names remains, at
  // height 1 + 0.5 = 1.5, so exactly one message is expected and the enemy is still created.
  noOffset.skeletons = {{{"root"}, {"j_pelvis", "root", {0, 1, 0}}, {"j_chest", "j_pelvis", {0, 0.5f, 0}}}};
  openBank(noOffset);
  ASSERT_NE(create(), nullptr);
  EXPECT_EQ(said("cannot find node[offset] in sample\n"), 1);
}

TEST_F(EnemySample, AShotDamagesItAndASecondKillsItThenItFadesAndEnds) {
  openBank(spiderModel());
  acpPlayer one{0}, two{1};
  one.status = two.status = acpPlayer::STATUS_PLAY;
  // The global pointers refer to locals of this test and are cleared at its end, before those go
  // out of scope.
  g_pPlayer1 = &one;
  g_pPlayer2 = &two;
  TEnemySample* e = create();
  ASSERT_NE(e, nullptr);
  frame();  // its collision entry joins the grid
  const float life = e->m_Modules.m_LifeModule.m_fLife;
  // The query reports the hit at once, but life and sequence are read only after the next frame.
  EXPECT_NE(shoot(40), 0);
  // The hit reaches player 1's combo, which counts kinds from 20 on only
  // for hits inside a weak-point sight: the sample's body counts nothing.
  EXPECT_EQ(one.combo, 0);
  EXPECT_EQ(two.combo, 0);
  frame();
  EXPECT_EQ(e->m_Modules.m_LifeModule.m_fLife, life - 40);
  EXPECT_STREQ(sequence(e), "DAMAGE_P01");
  EXPECT_EQ(e->m_Modules.m_ScoreModule.m_iLastPlayer, 0);
  int frames = 0;
  // The limit of 120 frames turns a sequence that never ends into a failure below instead of an
  // endless loop.
  while (std::string(sequence(e)) != "WAIT" && frames < 120) {
    frame();
    ++frames;
  }
  EXPECT_STREQ(sequence(e), "WAIT") << "after the damage sequence";

  EXPECT_NE(shoot(60), 0);
  frame();
  // The two shots take 40 and 60, and life must stop at exactly 0.
  EXPECT_EQ(e->m_Modules.m_LifeModule.m_fLife, 0);
  EXPECT_STREQ(sequence(e), "DEAD_SC01");
  EXPECT_EQ(one.score, VRBEnemyParamTbl[29].iScore) << "the score report";
  EXPECT_EQ(two.score, 0);
  frame();
  EXPECT_EQ(shoot(60), 0) << "a dead enemy takes no further hits";
  EXPECT_EQ(alive(), 0);
  EXPECT_EQ(registered(), 1);
  // The death sequence plays out, the fade follows, then the task ends and
  // the enemy leaves the manager's registry.
  frames = 0;
  int fadeFrom = -1;
  // The registry is asked before each probe because the enemy is gone once it leaves it, and e
  // must not be read after that. The cap of 700 lies above the 600 checked below, so a late end is
  // still measured and reported.
  while (registered() > 0 && frames < 700) {
    const SpeciesState state = probe(*e);
    // Latches the first pass on which the fade's clock is running; -1 means that it has not been
    // seen yet.
    if (fadeFrom < 0 && state.clock("second") > 0) {
      fadeFrom = frames;
      EXPECT_EQ(state.sequence, 2) << "DEAD_SC01 has played";
      EXPECT_GT(state.clock("dead"), 0);
      EXPECT_TRUE(state.dead || !state.alive);
    }
    frame();
    ++frames;
  }
  EXPECT_EQ(registered(), 0);
  EXPECT_LT(frames, 600) << "ended after its death sequence and fade, not by the death limit";
  // Also fails if the fade was never seen, since the value would still be -1.
  EXPECT_GT(fadeFrom, 0) << "the fade follows the death sequence";
  // If the fade is first seen at pass 100, the enemy must leave at about pass 160. The tolerance
  // covers the frame on which the clock is first seen running and the one on which the task ends.
  EXPECT_NEAR(frames - fadeFrom, VRBEnemyLifeModule::kSecondLimit, 2) << "the fade's 60 frames";
  g_pPlayer1 = g_pPlayer2 = nullptr;
}

TEST_F(EnemySample, ItsPartsAreBuiltAndEndedInTheirOrder) {
  openBank(spiderModel());
  buildLog().clear();
  // Built directly, since the manager makes the ordinary sample for kind 29.
  auto* e = new TNotingSample(at(0, 0, -50), nullptr);
  e->m_Modules.m_MoveModule.m_bFree = true;
  EXPECT_EQ(buildLog(), (std::vector<std::string>{
                            "collision module: base init yes, task part yes",
                            "container: members yes, bound yes, registered 0",
                            "collision initCharacter: model no",
                            "collision init: model yes, sequences 3, position -50, camera bone no",
                            "options: camera bone yes, collision set yes",
                            "constructed: registered 1",
                        }));
  buildLog().clear();
  frame();
  EXPECT_EQ(buildLog(), std::vector<std::string>{"calc"}) << "the procedures run from the next walk";

  // Ended while it approaches and attacks: the container ends both before
  // the collision module goes; the base leaves the registry last.
  e->m_Modules.m_AttackModule.beginToAttack();
  e->m_Modules.m_AttackModule.beginAttack();
  // Without a raised count, the "attack ended yes" expected below would prove nothing.
  ASSERT_EQ(VRBEnemyAttackModule::s_iInAttackNum, 1);
  // Taken now because terminate() destroys the object and e can no longer be asked.
  const u32 handle = e->getTaskID();
  buildLog().clear();
  static_cast<ov::_sTask*>(e)->terminate();
  // The log is complete as soon as terminate() returns, so the destruction does not wait for the
  // next frame. The count of 1 noted in the module's destructor and the 0 read afterwards show
  // that the base leaves the registry after the module has gone.
  EXPECT_EQ(buildLog(), (std::vector<std::string>{
                            "species ends",
                            "collision module ends: attack ended yes, approach ended yes, registered 1",
                        }));
  EXPECT_EQ(ov::_sIdManager::get(handle), nullptr);
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(), 0);
}

TEST_F(EnemySample, TheTaskPartMayComeFirst) {
  openBank(spiderModel());
  auto* e = new TTaskFirstSample(at(0, 0, -50));
  e->m_Modules.m_MoveModule.m_bFree = true;
  VRBEnemyBase* enemy = e;
  // Both sides are cast to void* to compare raw addresses. Compared as typed pointers, e would
  // first be converted to its enemy part and the two would always be equal.
  EXPECT_NE(static_cast<void*>(enemy), static_cast<void*>(e)) << "the enemy part is not at the start";
  EXPECT_EQ(enemy->getKind(), 29);
  EXPECT_TRUE(enemy->m_bModel);
  frame();
  frame();
  // One calc for each frame() shows that the walk, starting from a task pointer, arrives at the
  // derived object in this base order as well.
  EXPECT_EQ(e->m_iFrames, 2);
  EXPECT_NE(shoot(40), 0);
  frame();
  EXPECT_EQ(e->m_Modules.m_LifeModule.m_fLife, e->m_Modules.m_LifeModule.m_fLifeMax - 40);
  EXPECT_STREQ(sequence(e), "DAMAGE_P01");
  static_cast<ov::_sTask*>(e)->terminate();
  frame();
  EXPECT_EQ(registered(), 0);
}

}  // namespace

}  // namespace enemy_sample_test
}  // namespace enemytest
