// The game objects the stage scripts make, run by a game task manager frame
// by frame: lives counted in seconds, endless objects that end on request,
// the attach-loss rules, the end with a story scene; the factories' log and
// counts; characters taking up their AI modes; and factories called with no
// task manager making nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/task/IdManager.h"
#include "game/layout/FNScene.h"
#include "game/object/ArrangeObject.h"
#include "game/object/ObjAiAM.h"
#include "game/object/ObjDecoration.h"
#include "game/player/Vehicle.h"
#include "game/object/ObjOso.h"
#include "game/object/OsoSight.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/StageManager.h"

namespace game_object_test {

namespace {

using ov::_sIdManager;
using ov::_sSerial::_sMatrix34;

// Starts from the unit matrix and fills just the fourth column, where the position of each row
// sits. With no rotation in either factor, the product of two such matrices simply adds their
// offsets, which the attach tests below rely on.
_sMatrix34 translation(float x, float y, float z) {
  _sMatrix34 m = _sMatrix34::unit;
  m.m[0][3] = x;
  m.m[1][3] = y;
  m.m[2][3] = z;
  return m;
}

// Asks by handle, never by pointer, so a test may still call it after the object has been deleted.
bool alive(int handle) { return _sIdManager::get(static_cast<u32>(handle)) != nullptr; }

class GameObjects : public testing::Test {
 protected:
  // The id manager comes first because the objects' handles are looked up in it. The factories
  // take no manager argument, so system 0 has to be initialised and made current before a test
  // calls one. Clearing the log lets a test count its own calls.
  void SetUp() override {
    _sIdManager::initialize();
    g_standInLog.clear();
    m_manager = new _acpTaskManager();
    m_manager->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    *g_dbgConsole.getDebugOutFlag() = true;
  }
  // The scene pointer refers to a local of a test body and the spore flag is static, so both would
  // carry over into the next test if they were not reset. A test that deletes the manager itself
  // must leave m_manager null, since deleting null does nothing.
  void TearDown() override {
    delete m_manager;  // ends the objects still alive
    *g_dbgConsole.getDebugOutFlag() = false;
    g_pFNScene = nullptr;
    TObjSpore::s_bAllDeath = false;
  }
  // One execute is one frame. No elapsed time is passed in, so lives can be checked to the exact
  // frame: 0.5 s is 30 calls.
  void frames(int n) {
    for (int i = 0; i < n; ++i) m_manager->execute();
  }
  // A task handle that resolves until `end` is called.
  struct Owner {
    int value = 0;
    // The id stands for the address of value, so an Owner must stay where it was made while its id
    // is in use. After end() the number is kept but no longer resolves, which gives the tests a
    // stale handle.
    u32 id = _sIdManager::create(&value);
    void end() { _sIdManager::destroy(id); }
  };

  _acpTaskManager* m_manager = nullptr;
  vrtest::ConsoleCapture m_console;
};

// A finite life is checked on both sides of its last frame. Nominally 0.5 s is 30 frames and 10 s
// is 600, while 0.01 s is shorter than one frame and ends in the first.
TEST_F(GameObjects, LivesRunOutInSecondsAndEndlessOnesEndOnRequest) {
  struct Row {
    float life;
    int lastFrame;  // the frame in which it ends
  };
  // 1/60 is taken off in single precision: 2.5 less 150 steps is still
  // just above 0, 10.0 less 600 steps is not.
  for (const Row row : {Row{2.5f, 151}, Row{0.5f, 30}, Row{0.01f, 1}, Row{10.0f, 600}}) {
    TObjAnim* object = new_ObjAnim("si_bram.efo", "tt_bram_st3_a.ixo");
    ASSERT_NE(object, nullptr);
    object->m_iMode = 2;  // lives by its life alone (there is no animation to end it)
    object->m_fAliveTime = row.life;
    // The handle is copied because the object is deleted when it ends and must not be read
    // afterwards.
    const int id = object->m_iID;
    // For the row ending in frame 1 this runs no frame at all, so the check below only shows that
    // the object was alive when made.
    frames(row.lastFrame - 1);
    EXPECT_TRUE(alive(id)) << row.life;
    frames(1);
    EXPECT_FALSE(alive(id)) << row.life;
  }

  // The counter is static, so the test compares it with its value here, after the loop's objects
  // have ended, and not with zero.
  const int before = TObjBase::s_iCountAllObj;
  TObjAnim* endless = new_ObjAnim("parts01c_door.efo", "tt_door.ixo");
  endless->m_iMode = 2;
  EXPECT_EQ(endless->m_fAliveTime, TObjBase::kEndless);
  EXPECT_EQ(TObjBase::s_iCountAllObj, before + 1);
  const int id = endless->m_iID;
  // 2000 frames are over 33 seconds, far beyond the finite lives above.
  frames(2000);
  EXPECT_TRUE(alive(id));
  endless->setTerminate(true);
  EXPECT_TRUE(alive(id));  // until its next frame
  frames(1);
  EXPECT_FALSE(alive(id));
  EXPECT_EQ(TObjBase::s_iCountAllObj, before);
}

// Losing the owner's handle has three outcomes: END finishes the object, LIFE cuts its life to one
// second at most, and NONE lets it live on without its matrix.
TEST_F(GameObjects, AnAttachLossEndsShortensOrIsIgnoredByTheAttachMode) {
  struct Row {
    TObjBase::ATTACHMODE mode;
    float life;
    int framesAfterLoss;  // frames until it has ended, 0: it lives on
  };
  // The body sees the loss in the first frame after it, the life rule in the
  // next; one second is 61 steps in single precision.
  const Row rows[] = {
      {TObjBase::ATTACHMODE_END, TObjBase::kEndless, 2},
      {TObjBase::ATTACHMODE_LIFE, TObjBase::kEndless, 62},
      {TObjBase::ATTACHMODE_LIFE, 0.5f, 27},  // 0.5 less 3 frames, not lengthened
      {TObjBase::ATTACHMODE_NONE, TObjBase::kEndless, 0},
  };
  for (const Row& row : rows) {
    Owner owner;
    _sMatrix34 followed = translation(1, 2, 3);
    TObjAnim* object = new_ObjAnim("tt_ratline.efo", "tt_ratline_st6_b.ixo");
    object->m_iMode = 2;
    object->m_eAttachMode = row.mode;
    object->m_fAliveTime = row.life;
    EXPECT_EQ(object->setAttach(&followed, static_cast<int>(owner.id)), object->m_iID);
    // The offset is applied on top of the followed matrix: (1, 2, 3) with (0, 10, 0) gives the
    // world position (1, 12, 3) checked below.
    object->m_core.m_matAttachOffset = translation(0, 10, 0);
    const int id = object->m_iID;
    frames(3);
    EXPECT_EQ(object->m_core.m_matWorld, translation(1, 12, 3));
    // Only the handle goes; the matrix itself still exists. What the object reacts to is therefore
    // the handle that no longer resolves, not a change of the matrix.
    owner.end();
    if (row.framesAfterLoss == 0) {
      frames(1000);
      EXPECT_TRUE(alive(id)) << row.mode;
      EXPECT_TRUE(object->m_bAttachLost);
      // The pointer is dropped with the loss, so the object can outlive the matrix it followed.
      EXPECT_EQ(object->m_core.m_pAttachMatrix, nullptr);
      // This row's object would never end by itself, so it is ended here before the next row
      // starts.
      object->setTerminate(true);
      frames(1);
      continue;
    }
    frames(row.framesAfterLoss - 1);
    EXPECT_TRUE(alive(id)) << row.mode << " " << row.life;
    frames(1);
    EXPECT_FALSE(alive(id)) << row.mode << " " << row.life;
  }
}

// Two objects differ only in m_bEndWithScene, so the second shows that a scene ends just the
// objects that ask for it.
TEST_F(GameObjects, AnObjectMayEndWithAStoryScene) {
  vrbFNScene scene;
  g_pFNScene = &scene;
  TObjAnim* tentacle = new_ObjAnim("su_plant_syokusyu_b.efo", "si_plant_b_before.ixo");
  tentacle->m_bEndWithScene = true;
  TObjAnim* other = new_ObjAnim("si_ulf.efo", "tt_ulf_st3_b.ixo");
  tentacle->m_iMode = other->m_iMode = 2;
  const int tentacleId = tentacle->m_iID, otherId = other->m_iID;
  // Ten frames with an idle scene show that the presence of a scene object is not enough; it has
  // to leave the idle state.
  frames(10);
  EXPECT_TRUE(alive(tentacleId));
  scene.m_bIdle = false;  // a scene requested or playing
  frames(1);
  EXPECT_FALSE(alive(tentacleId));
  EXPECT_TRUE(alive(otherId));
}

// Checks the class and starting values the factory gives each type, the combinations it refuses,
// and then how a character changes mode from frame to frame.
TEST_F(GameObjects, CharactersOfEachKindTakeUpTheirModes) {
  struct Row {
    TObjAiAM::eAiAMTYPE type;
    int sub;
    const char* model;
    TObjBase::ATTACHMODE attachMode;
  };
  const Row rows[] = {
      {TObjAiAM::eAiAMTYPE_HUMAN01, 0, "si_crew_01_easy.efo", TObjBase::ATTACHMODE_END},
      {TObjAiAM::eAiAMTYPE_HUMAN01, 1, "si_crew_02.efo", TObjBase::ATTACHMODE_END},
      {TObjAiAM::eAiAMTYPE_HUMAN01, 7, "si_guide.efo", TObjBase::ATTACHMODE_END},
      {TObjAiAM::eAiAMTYPE_HUMAN02, 2, "si_bram_easy.efo", TObjBase::ATTACHMODE_LIFE},
      {TObjAiAM::eAiAMTYPE_INSECT01, 0, "tt_spider_a.efo", TObjBase::ATTACHMODE_LIFE},
  };
  for (const Row& row : rows) {
    // Cleared for each row so that last() below can only be the call made for this character.
    g_standInLog.clear();
    TObjAiAM* c = new_ObjAiAM(row.type, TObjAiAM::eAiAMTYPE_SUB(row.sub));
    ASSERT_NE(c, nullptr) << row.model;
    EXPECT_EQ(g_standInLog.last().pObject, c);
    EXPECT_EQ(c->m_eType, row.type);
    EXPECT_EQ(c->m_eSubType, row.sub);
    EXPECT_EQ(c->m_eAttachMode, row.attachMode);
    EXPECT_EQ(c->m_core.m_iCollisionMode, 2);
    EXPECT_EQ(c->m_iArmsID, -1);
    EXPECT_EQ(c->m_iAIStage, -1);
    EXPECT_TRUE(c->m_bAutoDeath);
    // The three casts are compared with the requested type, so exactly one may succeed for a row:
    // the factory has to build the matching class, not just store the type.
    const bool human01 = dynamic_cast<TObjHumanType01*>(c) != nullptr;
    const bool human02 = dynamic_cast<TObjHumanType02*>(c) != nullptr;
    const bool insect = dynamic_cast<TObjInsectType01*>(c) != nullptr;
    EXPECT_EQ(human01, row.type == TObjAiAM::eAiAMTYPE_HUMAN01);
    EXPECT_EQ(human02, row.type == TObjAiAM::eAiAMTYPE_HUMAN02);
    EXPECT_EQ(insect, row.type == TObjAiAM::eAiAMTYPE_INSECT01);
  }
  g_standInLog.clear();
  // Four refusals: no type, a sub-type past those of its type, a negative one, and the value for
  // none. Each returns null yet is still logged, hence the count of 4.
  EXPECT_EQ(new_ObjAiAM(TObjAiAM::eAiAMTYPE_NONE, TObjAiAM::eAiAMTYPE_SUB(0)), nullptr);
  EXPECT_EQ(new_ObjAiAM(TObjAiAM::eAiAMTYPE_HUMAN02, TObjAiAM::eAiAMTYPE_SUB(6)), nullptr);
  EXPECT_EQ(new_ObjAiAM(TObjAiAM::eAiAMTYPE_HUMAN01, TObjAiAM::eAiAMTYPE_SUB(-1)), nullptr);
  EXPECT_EQ(new_ObjAiAM(TObjAiAM::eAiAMTYPE_INSECT01, TObjAiAM::eAiAMTYPE_SUB_NONE), nullptr);
  EXPECT_EQ(g_standInLog.count("new_ObjAiAM"), 4);
  EXPECT_TRUE(m_console.contains("new_ObjAiAM: no character of type 1, sub-type 6"));

  // Modes: set directly, requested for the next frame, death at low life.
  TObjAiAM* crew = new_ObjAiAM(TObjAiAM::eAiAMTYPE_HUMAN01, TObjAiAM::eAiAMTYPE_SUB(1));
  crew->m_eAIMode = TObjAiAM::AIMODE_ACT01;
  // The first frame in a mode leaves its time at 0 and the following 30 add 1/60 each, so 31
  // frames give 0.5 s.
  frames(31);
  EXPECT_EQ(crew->m_eAIMode, TObjAiAM::AIMODE_ACT01);
  EXPECT_NEAR(crew->m_fAIModeTime, 0.5f, 1e-4f);
  // A request is only stored. The next frame moves the current mode to m_eAIModePrev, takes up the
  // new one and restarts its time at 0, whereas writing m_eAIMode directly, as above, takes effect
  // at once.
  crew->requestAIMode(TObjAiAM::AIMODE_ACT05);
  EXPECT_EQ(crew->m_eAIMode, TObjAiAM::AIMODE_ACT01);
  frames(1);
  EXPECT_EQ(crew->m_eAIMode, TObjAiAM::AIMODE_ACT05);
  EXPECT_EQ(crew->m_eAIModePrev, TObjAiAM::AIMODE_ACT01);
  EXPECT_EQ(crew->m_fAIModeTime, 0.0f);

  // Automatic death starts at 3 s left. Nominally 3.5 s less 30 frames is just 3.0, but the mode
  // still holds there and changes in frame 31.
  crew->m_fAliveTime = 3.5f;
  frames(30);
  EXPECT_EQ(crew->m_eAIMode, TObjAiAM::AIMODE_ACT05);
  frames(1);  // 3.5 less 31 frames is at most 3
  EXPECT_EQ(crew->m_eAIMode, TObjAiAM::AIMODE_DEATH);

  TObjAiAM* spider = new_ObjAiAM(TObjAiAM::eAiAMTYPE_INSECT01, TObjAiAM::eAiAMTYPE_SUB(0));
  // With the automatic death off, a life of 2 s, already under the 3 s limit, falls to about 1 s
  // in 60 frames without forcing the death mode.
  spider->m_bAutoDeath = false;
  spider->m_fAliveTime = 2.0f;
  spider->m_eAIMode = TObjAiAM::AIMODE_ACT01;
  frames(60);
  EXPECT_EQ(spider->m_eAIMode, TObjAiAM::AIMODE_ACT01);
}

// Runs through the factories one after another. Counts are static, so they are compared with a
// value taken before or brought back to zero before the next group.
TEST_F(GameObjects, FactoriesLogTheirCallsAndCountsFollowTheObjects) {
  _sMatrix34 m = translation(1, 2, 3);
  TObjSound* voice = g_NewObjSound(7, &m, "BRM_009.osq", 10.0f);
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(voice->m_fAliveTime, 10.0f);
  EXPECT_EQ(voice->m_iKind, 1);
  EXPECT_STREQ(voice->m_szFile, "BRM_009.osq");
  // An integer in place of the file name picks the cue overload, and the number is stored
  // unchanged in m_iCue.
  TObjSound* cue = g_NewObjSound(-1, &m, 0xFF3802, 1.0f);
  EXPECT_EQ(cue->m_iCue, 0xFF3802);
  // The cast picks the overload for file names. With neither a matrix nor a name the factory
  // refuses.
  EXPECT_EQ(g_NewObjSound(7, nullptr, static_cast<const char*>(nullptr), 1.0f), nullptr);

  const int spheres = TObjSphere::s_iCount;
  TObjSphere* cargo = new TObjSphere("ny_pbucket.efo", 5.0f, TObjSphere::SHADE_CASTER_RECEIVER);
  cargo->setParamAll(0.1f, 0.1f, 0.01f, 0.8f);
  cargo->m_Core.m_fFriction = 0.9f;
  cargo->m_fAliveTime = 3.0f;
  TVrbObjModulePhysicsCoreTerminal::add(&cargo->m_Core, cargo->m_iID);
  ASSERT_NE(TVrbObjModulePhysicsCoreTerminal::s_pPhysicsCoreTerminal, nullptr);
  // The core just added is found at the head of the terminal's list.
  EXPECT_EQ(TVrbObjModulePhysicsCoreTerminal::s_pPhysicsCoreTerminal->m_pCellHead->m_pCore, &cargo->m_Core);
  TObjSphere* other = new TObjSphere("ny_water.efo", 5.0f, TObjSphere::SHADE_NONE);
  EXPECT_EQ(TObjSphere::s_iCount, spheres + 2);
  EXPECT_EQ(cargo->m_Core.m_fMass, 0.1f);
  EXPECT_EQ(cargo->m_Core.m_fRestitution, 0.8f);
  // 3 s are 180 frames, plus one for what rounding may leave. Only the cargo ends; the other
  // sphere keeps its default life and has to be asked.
  frames(181);
  EXPECT_EQ(TObjSphere::s_iCount, spheres + 1);
  other->setTerminate(true);
  frames(1);
  EXPECT_EQ(TObjSphere::s_iCount, spheres);

  // The stage body: one at a time; a second call and del end it.
  VRBStageManager stageManager;
  ASSERT_EQ(TObjStage::s_pTObjStage, nullptr);
  new_ObjStage();
  TObjStage* stage = TObjStage::s_pTObjStage;
  ASSERT_NE(stage, nullptr);
  // With a body present, a second call makes no new one but asks the present one to end. The
  // pointer stays the same until the next frame and is null after it.
  new_ObjStage();
  EXPECT_EQ(TObjStage::s_pTObjStage, stage);
  frames(1);
  EXPECT_EQ(TObjStage::s_pTObjStage, nullptr);
  new_ObjStage();
  EXPECT_NE(TObjStage::s_pTObjStage, nullptr);
  // Asking twice does no more than asking once, but both calls are logged.
  del_ObjStage();
  del_ObjStage();
  frames(1);
  EXPECT_EQ(TObjStage::s_pTObjStage, nullptr);
  EXPECT_EQ(g_standInLog.count("new_ObjStage"), 3);
  EXPECT_EQ(g_standInLog.count("del_ObjStage"), 2);

  // Spores renewing until all die (within their longest life of 5 s);
  // butterflies up to a count.
  for (int i = 0; i < 12; ++i) new_ObjSporeCamera();
  EXPECT_EQ(TObjSpore::s_iCount, 12);
  // 400 frames are about 6.7 s, longer than the longest life of 5 s. All twelve have run out at
  // least once by then, so an unchanged count means they were renewed.
  frames(400);
  EXPECT_EQ(TObjSpore::s_iCount, 12);
  TObjSpore::s_bAllDeath = true;
  frames(5 * 60 + 1);
  EXPECT_EQ(TObjSpore::s_iCount, 0);
  // The flag clears itself once the last spore has gone, so spores made later may renew again.
  EXPECT_FALSE(TObjSpore::s_bAllDeath);
  EXPECT_EQ(new_ObjInsectButterfly(2, 1.0f, 100.0f), 0);
  EXPECT_EQ(TObjInsectButterfly::s_iCount, 0) << "no ride vehicle to fly around";
  acpVehicle vehicle;
  g_pVehicle = &vehicle;
  // The result is the number of butterflies before the call: 0, then 1, then 2. The third call has
  // reached the limit of 2, so it makes none and is logged without an object.
  EXPECT_EQ(new_ObjInsectButterfly(2, 1.0f, 0.0f), 0);
  EXPECT_EQ(new_ObjInsectButterfly(2, 1.0f, 0.0f), 1);
  EXPECT_EQ(new_ObjInsectButterfly(2, 1.0f, 0.0f), 2);
  EXPECT_EQ(TObjInsectButterfly::s_iCount, 2);
  EXPECT_EQ(g_standInLog.last().pObject, nullptr);
  // 1.5 s are 90 frames, and one more covers rounding.
  frames(91);  // lives of 0.5 to 1.5 s
  EXPECT_EQ(TObjInsectButterfly::s_iCount, 0);
  // The vehicle is a local of this test, so the global must not keep its address.
  g_pVehicle = nullptr;

  TObjAnimalChicken* chicken = new TObjAnimalChicken;
  chicken->m_core.m_matWorld = m;
  // This gives 2.5 s, already under the 3 s at which the chicken panics.
  chicken->m_fAliveTime = 25 * 0.1f;
  EXPECT_EQ(g_standInLog.last().pObject, chicken);
  // With under 3 s left it panics; with no view to be in, it ends off
  // screen at the check after its panic's first frame.
  frames(2);
  EXPECT_EQ(TObjAnimalChicken::s_iCount, 1);
  EXPECT_EQ(chicken->m_iAiMode, TObjAnimalChicken::AIMODE_DEATH);
  frames(1);
  EXPECT_EQ(TObjAnimalChicken::s_iCount, 0);

  // Breakables through the breakable-scenery manager.
  VRBOsoManager* manager = new VRBOsoManager;
  new_OsoShounyuM(m);
  new_OsoDainyuM(m);
  new_OsoKanban();
  EXPECT_EQ(manager->m_iCount, 3);
  EXPECT_EQ(g_standInLog.find("new_OsoShounyuM")->text, "new_OsoShounyuM(1, 2, 3)");
  // Ending the manager also clears g_pOsoManager. The next factory call then finds none and prints
  // a line instead of making a breakable.
  manager->terminate();
  EXPECT_EQ(g_pOsoManager, nullptr);
  new_OsoKanban();
  EXPECT_TRUE(m_console.contains("new_OsoKanban: no breakable-scenery manager"));

  EXPECT_EQ(g_iVrbObjSoundMode, 1);
}

// A push is logged whether or not a stage body exists; the body, when there is one, appears as the
// call's object.
TEST_F(GameObjects, TheStagePushIsLoggedWithTheBodyOrWithout) {
  TObjStage::s_addForceWorld({1, 2, 3}, {0, -0.4f, 0});
  EXPECT_EQ(g_standInLog.last().text, "TObjStage::s_addForceWorld(1, 2, 3, 0, -0.4, 0)");
  EXPECT_EQ(g_standInLog.last().pObject, nullptr);
  VRBStageManager stageManager;
  new_ObjStage();
  TObjStage::s_addForceWorld({0, 0, 0}, {0, -0.2f, 0});
  EXPECT_EQ(g_standInLog.last().pObject, TObjStage::s_pTObjStage);
  del_ObjStage();
  // The body asked to end goes in this frame, while stageManager still exists; as a local it is
  // destroyed before TearDown runs.
  frames(1);
}

// Without a game camera or a stage manager to throw from, the frog boss's
// throws build nothing and say so, once each.
TEST_F(GameObjects, TheFrogBossThrowsNothingWithoutACameraOrCourse) {
  // The totals are static and may hold objects of earlier tests, so they are compared with their
  // values from before the throws.
  const int spheres = TObjSphere::s_iCountTotal;
  const int uprights = TObjUpright::s_iCountTotal;
  new_ObjOsoSphere_BossFrog(-1);
  new_ObjOsoSphere_BossFrogGun(-1);
  new_ObjOsoUpright_BossFrog(7);
  EXPECT_EQ(TObjSphere::s_iCountTotal, spheres);
  EXPECT_EQ(TObjUpright::s_iCountTotal, uprights);
  EXPECT_EQ(g_standInLog.find("new_ObjOsoUpright_BossFrog")->text, "new_ObjOsoUpright_BossFrog(7)");
  EXPECT_EQ(g_standInLog.find("new_ObjOsoUpright_BossFrog")->pObject, nullptr);
  int said = 0;
  for (const std::string& line : m_console.lines()) said += line.find("to throw from") != std::string::npos ? 1 : 0;
  EXPECT_EQ(said, 3);
  EXPECT_TRUE(m_console.contains("new_ObjOsoUpright_BossFrog: no game camera to throw from"));
}

// The mushroom holds the address of the matrix, so its end has two causes to check: being shot,
// which starts a timed fall, and the loss of its owner's handle.
TEST_F(GameObjects, AMushroomFollowsItsOwnersMatrixUntilShotOffOrTheOwnerEnds) {
  Owner owner;
  _sMatrix34 chest = translation(5, 6, 7);
  TObjOsoMushroom* m = new_ObjOsoMushroom(&chest, static_cast<int>(owner.id));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(g_standInLog.find("new_ObjOsoMushroom")->text,
            "new_ObjOsoMushroom(5, 6, 7, " + std::to_string(owner.id) + ")");
  m->m_Core.m_matAttachOffset = translation(0, 10, 0);
  frames(3);
  // Changed in place after the attachment, the matrix is read again in the next frame: (-5, 0, 1)
  // with the offset (0, 10, 0) puts the mushroom at x -5 and y 10.
  chest = translation(-5, 0, 1);
  frames(1);
  EXPECT_EQ(m->m_Core.m_matWorld.m[0][3], -5.0f);
  EXPECT_EQ(m->m_Core.m_matWorld.m[1][3], 10.0f);
  EXPECT_FALSE(m->m_Life.isDeath());

  // Shot off: dead at once, gone after its fall.
  m->shotDead();
  EXPECT_TRUE(m->m_Life.isDeath());
  // The fall takes 5 s, or 300 frames. After 299 the mushroom still counts and after 301 it is
  // gone, which leaves one frame for rounding.
  frames(5 * 60 - 1);
  EXPECT_EQ(TObjOsoMushroom::s_iCount, 1);
  frames(2);
  EXPECT_EQ(TObjOsoMushroom::s_iCount, 0);

  // A living one ends with its owner; a stale owner ends it at once.
  TObjOsoMushroom* second = new_ObjOsoMushroom(&chest, static_cast<int>(owner.id));
  frames(2);
  EXPECT_EQ(TObjOsoMushroom::s_iCount, 1);
  EXPECT_FALSE(second->m_Life.isDeath());
  owner.end();
  frames(3);  // marked lost, one frame loose, then the alive check
  EXPECT_EQ(TObjOsoMushroom::s_iCount, 0);
  // The id was destroyed above, so this mushroom starts with a handle that resolves to nothing and
  // is gone within three frames.
  new_ObjOsoMushroom(&chest, static_cast<int>(owner.id));
  frames(3);
  EXPECT_EQ(TObjOsoMushroom::s_iCount, 0);

  // No matrix: refused.
  EXPECT_EQ(new_ObjOsoMushroom(nullptr, -1), nullptr);
  EXPECT_TRUE(m_console.contains("new_ObjOsoMushroom: no matrix to follow"));
  EXPECT_EQ(g_standInLog.last().text, "new_ObjOsoMushroom(null, -1)");
}

// Each factory has to cope with there being no manager: it returns null or 0, and its log entry,
// if it makes one, carries no object.
TEST_F(GameObjects, WithoutATaskManagerFactoriesMakeNothing) {
  delete m_manager;
  // Needed so that TearDown does not delete the manager a second time.
  m_manager = nullptr;
  _sMatrix34 m = _sMatrix34::unit;
  g_standInLog.clear();
  EXPECT_EQ(new_ObjAiAM(TObjAiAM::eAiAMTYPE_HUMAN01, TObjAiAM::eAiAMTYPE_SUB(0)), nullptr);
  EXPECT_EQ(new_ObjAnim("a.efo", "a.ixo"), nullptr);
  EXPECT_EQ(new_ObjAnim(nullptr, nullptr), nullptr);
  EXPECT_EQ(g_NewObjSound(-1, &m, "x.osq", 1.0f), nullptr);
  EXPECT_EQ(g_NewObjSound(-1, &m, 5, 1.0f), nullptr);
  EXPECT_EQ(new_ObjSporeCamera(), nullptr);
  EXPECT_EQ(new_ObjInsectButterfly(3, 1.0f, 1.0f), 0);
  new_ObjStage();
  EXPECT_EQ(TObjStage::s_pTObjStage, nullptr);
  del_ObjStage();
  new_ObjOsoSphere_BossFrogGun(5);
  new_OsoShounyuM(m);
  EXPECT_EQ(new_ObjOsoGasbombe_BossFrog(5), nullptr);
  new_ObjOsoSphere_BossFrog(5);
  new_ObjOsoUpright_BossFrog(5);
  EXPECT_EQ(new_ObjOsoMushroom(&m, 5), nullptr);
  for (const SStandInCall& call : g_standInLog.calls()) EXPECT_EQ(call.pObject, nullptr) << call.text;
  // Fifteen calls are made above but the log holds thirteen, so not every factory call leaves an
  // entry. A change to what the factories log changes this number.
  EXPECT_EQ(g_standInLog.calls().size(), 13u);
  EXPECT_TRUE(m_console.contains("new_ObjOsoGasbombe_BossFrog: no game task manager to join"));
  EXPECT_TRUE(m_console.contains("new_ObjAnim: no game task manager to join"));
  EXPECT_TRUE(m_console.contains("g_NewObjSound: no game task manager to join"));
}

// Vectors too short to normalise become (0, 1, 0), never zero. The rows put that limit between
// 3e-4 and 4e-4, while the length is still measured at 3e-4 and is 0 at 1e-8.
TEST(ObjectVectors, UnitVectorsAndLengthsWithTheirSmallVectorRules) {
  using ov::_sSerial::_sVector3d;
  struct Row {
    _sVector3d v;
    _sVector3d unit;
    float length;
  };
  const Row rows[] = {
      {{3, 0, 4}, {0.6f, 0, 0.8f}, 5},     {{0, -2, 0}, {0, -1, 0}, 2},
      {{0, 0, 0}, {0, 1, 0}, 0},           {{1e-8f, 0, 0}, {0, 1, 0}, 0},  // both below their limits
      {{3e-4f, 0, 0}, {0, 1, 0}, 3e-4f},  // too short to normalise, long enough to measure
      {{-4e-4f, 0, 0}, {-1, 0, 0}, 4e-4f},
  };
  for (const Row& row : rows) {
    const _sVector3d unit = getVecNormalize(row.v);
    EXPECT_NEAR(unit.x, row.unit.x, 1e-6f) << row.v.x;
    EXPECT_NEAR(unit.y, row.unit.y, 1e-6f) << row.v.x;
    EXPECT_NEAR(unit.z, row.unit.z, 1e-6f) << row.v.x;
    _sVector3d inPlace = row.v;
    setVecNormalize(&inPlace);
    // Compared exactly, without a tolerance: the in-place form must give the very same result as
    // the returning one.
    EXPECT_EQ(inPlace, unit);
    EXPECT_NEAR(getVecLength(row.v), row.length, 1e-6f) << row.v.x;
  }
  // Null must be accepted and do nothing; the test passes by getting past this call.
  setVecNormalize(nullptr);
}

}  // namespace

}  // namespace game_object_test
