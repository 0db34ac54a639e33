// The bosses' props on the run command's data set, as the program starts
// on it (the common bank loaded): the gas bottle's three damage shapes and
// no fourth, the dolly and the mushroom with the nodes the props read, the
// dolly's motion, the shot boxes of the bottle and the drum as collision
// objects, the scripted characters' models and motions, the gun strap's
// chain, the radius nodes of the loose props' models, the powerboat the
// fixture course's pier moors, the spider boss's model, joints, motions,
// fur and shot boxes with its lanterns', the mantis boss's model, joints,
// motions and shot boxes, and the plant boss's parts posed on its stalk by
// their motions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/task/IdManager.h"
#include "game/collision/VRBPal.h"
#include "game/enemy/boss/EnemyBossMantisLocal.h"
#include "game/enemy/boss/EnemyBossSpiderLocal.h"
#include "game/enemy/boss/EnemyKidnapPair.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/enemy/plant/EnemyPlantData.h"
#include "game/enemy/plant/EnemyPlantMath.h"
#include "game/object/ObjAiAMCharacterData.h"
#include "game/object/ObjVehicleBoat.h"
#include "game/object/arrange/ArrangeConnectObj.h"
#include "game/object/props/PropBossFrog.h"
#include "game/object/props/PropFactoryTable.h"
#include "game/shell/BankManager.h"
#include "game/shell/tests/BankFixtures.h"
#include "game/stage/StageArea.h"
#include "game/stage/VehicleAlly.h"
#include "game/stage/tools/StageWriter.h"
#include "platform/arcade/game/Backup.h"
#include "tools/dataset/FixtureCourse.h"

namespace dataset_props_test {

namespace {

class DataSetProps : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    m_here = std::make_unique<banktest::WorkingDirectory>(VR_DATA_DIR);
    g_pBackup = &m_settings;
    new_BankManager(false);
    ASSERT_NE(g_pBankManager, nullptr);
  }
  void TearDown() override {
    delete_BankManager(false);
    g_pBackup = nullptr;
    m_here.reset();
    BankSuite::TearDown();
  }

  std::unique_ptr<banktest::WorkingDirectory> m_here;
  acpBackup m_settings;
};

TEST_F(DataSetProps, TheBossesPropsHoldWhatTheirCodeReads) {
  for (int shape = 0; shape < 4; ++shape) {
    ov::_sStandardModel model;
    EXPECT_EQ(g_pBankManager->initModel(&model, "ny_gasbottle_a.efo", shape), shape < 3 ? 1 : 0) << shape;
  }
  ov::_sSerial::_sSceneDatabase* dolly = g_pBankManager->getSceneDatabase("tt_dolly.efo", 0);
  ASSERT_NE(dolly, nullptr);
  ov::_sSerial::_sSceneDatabase* mushroom = g_pBankManager->getSceneDatabase("su_mushroom.efo", 0);
  ASSERT_NE(mushroom, nullptr);
  EXPECT_NE(g_pBankManager->getAnimDatabase("si_dolly_sp_rolling_drum_c.ixo", 0), nullptr);
  for (const char* name : {"col_colli_gasbottle.pvo", "col_colli_ny_bosstank.pvo"}) {
    EXPECT_NE(VRBPal::CollisionObject::dynamicCast(g_pBankManager->getPalvorenObject(name, 0)), nullptr) << name;
  }
}

// Every row of the scripted characters' tables finds its model and every
// motion its animation table names, loaded from the banks as their stage
// loads them (a motion the game misses leaves the character without that
// act); the crew's and passengers' models hold the joints the characters
// read, the guide's (a scene figure of the fifth stage) excepted.
TEST_F(DataSetProps, TheScriptedCharactersFindTheirModelsMotionsAndJoints) {
  for (const char* files : {"/model/char/", "/anim/char/stage_01/", "stage1/model/enemy/tt_spider_a/"}) {
    g_pBankManager->load(files, false);
  }
  for (const SAiAMCharacterData* table : {dataHumanType01, dataHumanType02, dataInsectType01}) {
    for (int sub = 0; sub < kAiAMCharacterRows; ++sub) {
      const SAiAMCharacterData& row = table[sub];
      if (row.model == nullptr) continue;
      SCOPED_TRACE(std::string(row.model) + ", type " + std::to_string(row.type) + " row " + std::to_string(sub));
      ov::_sSerial::_sSceneDatabase* model = g_pBankManager->getSceneDatabase(row.model, 0);
      ASSERT_NE(model, nullptr);
      ASSERT_GT(row.animationCount, 0);
      for (int i = 0; i < row.animationCount; ++i) {
        EXPECT_NE(g_pBankManager->getAnimDatabase(row.animations[i].path, 0), nullptr) << row.animations[i].path;
      }
      if (row.type == 2 || std::string(row.model) == "si_guide.efo") continue;
      for (const char* joint : {"offset", "j_chest", "j_head"}) EXPECT_NE(model->getBoneByName(joint), nullptr) << joint;
    }
  }
}

// The gun strap's bones turn their X axes toward the next mass, so its
// chain runs along them: each of the four bones below "j_strap5" stands
// ahead of its parent on the parent's X axis, else the drawn strap leaves
// the masses it hangs on.
TEST_F(DataSetProps, TheGunStrapsChainRunsAlongItsBonesXAxes) {
  ov::_sSerial::_sSceneDatabase* strap = g_pBankManager->getSceneDatabase("ny_strap.efo", 0);
  ASSERT_NE(strap, nullptr);
  const ov::_sSerial::_sSkeleton* skeleton = strap->getSkeleton(0);
  ASSERT_NE(skeleton, nullptr);
  const ov::_sSerial::_sBone* root = skeleton->getBoneByName("j_strap5");
  s32 at = -1;
  for (s32 i = 0; i < skeleton->getBoneNumber(); ++i) {
    if (skeleton->getBone(i) == root) at = i;
  }
  ASSERT_GE(at, 0);
  for (int link = 1; link <= 4; ++link) {
    s32 child = -1;
    for (s32 i = 0; i < skeleton->getBoneNumber() && child < 0; ++i) {
      if (skeleton->getBone(i)->parentIndex == at) child = i;
    }
    ASSERT_GE(child, 0) << link;
    const ov::_sSerial::_sMatrix34& local = skeleton->getBone(child)->mtxLocal;
    EXPECT_GT(local.m[0][3], 0.0f) << link;
    EXPECT_EQ(local.m[1][3], 0.0f) << link;
    EXPECT_EQ(local.m[2][3], 0.0f) << link;
    at = child;
  }
}

// A sphere or crate takes its body radius from the height of its model's
// "R" node: every loose prop the run throws, and every sphere and crate row
// of the prop factory, finds its model with that node at the radius its
// code gives, else it rests sunk into the ground or floating above it.
TEST_F(DataSetProps, EveryThrownPropsModelHoldsItsRadiusNode) {
  std::vector<std::pair<std::string, float>> models = {{props::kFrogGunModel, 4.0f},
                                                      {props::kFrogCrateModel, 1.5f}};
  for (const props::FrogRow& row : props::kFrogRows) models.emplace_back(row.model, row.radius);
  for (const char* model : TVehicleAlly::kCargoModel) models.emplace_back(model, 5.0f);
  const auto addRows = [&](const auto& rows) {
    for (const props::OsoRow& row : rows) {
      if (row.model != nullptr) models.emplace_back(row.model, row.radius);
    }
  };
  addRows(props::kFruit);
  addRows(props::kBottle);
  addRows(props::kCrate);
  addRows(std::array{props::kCrateFallback});
  for (const props::OsoJarGroup& group : props::kJarGroups) models.emplace_back(group.model, props::kJarRadius);
  for (const auto& [model, radius] : models) {
    ov::_sSerial::_sSceneDatabase* scene = g_pBankManager->getSceneDatabase(model.c_str(), 0);
    ASSERT_NE(scene, nullptr) << model;
    const ov::_sSerial::_sSkeleton* skeleton = scene->getSkeleton(0);
    ASSERT_NE(skeleton, nullptr) << model;
    const ov::_sSerial::_sBone* node = skeleton->getBoneByName("R");
    ASSERT_NE(node, nullptr) << model;
    EXPECT_FLOAT_EQ(node->mtxLocal.m[1][3], radius) << model;
  }
}

// The second area's pier, built from its bone as the arranged scenery
// builds it on the data set's banks: its connected object moors a
// powerboat with the tree model (floating by its "R" node, the engine it
// swings) and the collision object shots stop at, bobbing in AI mode and
// ending with the pier; every hull mass lies over the area's water, which
// alone holds the boat up, and between the wall and the course's middle.
TEST_F(DataSetProps, TheCoursesPierMoorsAFloatingPowerboat) {
  namespace fx = dataset::fixture;
  const fx::CourseScenery* pier = nullptr;
  for (const fx::CourseScenery& s : fx::kScenery) {
    if (s.kind == 11) pier = &s;
  }
  ASSERT_NE(pier, nullptr);
  const vrbStageTools::GroundShape ground = dataset::fixtureGround(fx::kSceneryArea);
  ov::_sSerial::_sMatrix34 at = ov::_sSerial::_sMatrix34::unit;
  at.m[0][3] = pier->x;
  at.m[1][3] = vrbStageTools::groundHeight(ground, pier->z);
  at.m[2][3] = pier->z;

  ov::_sIdManager::initialize();
  auto tasks = std::make_unique<_acpTaskManager>();
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  const std::string bone = std::string(dataset::fixtureCourse()[fx::kSceneryArea]->partName) + "_" + pier->key;
  VRBArrangeObjectBase* made =
      new_ArrangeObject(VRBArrangeObject_decodeKind(bone.c_str()), bone.c_str(), at, g_ElemDummy);
  auto* connect = dynamic_cast<TAOConnectObj*>(made);
  ASSERT_NE(connect, nullptr) << bone;
  auto* boat = dynamic_cast<TObjVehicleBoat*>(connect->prop());
  ASSERT_NE(boat, nullptr);
  EXPECT_TRUE(boat->m_bTree);
  EXPECT_EQ(boat->m_core.m_fCollisionR, 3.0f);
  EXPECT_NE(boat->m_tree.getNodeByName("Engine2"), nullptr);
  EXPECT_NE(boat->m_pCollision, nullptr);
  EXPECT_EQ(boat->m_iAiMode, 2);
  EXPECT_TRUE(boat->m_bEndWithScene);
  ASSERT_EQ(boat->m_msd.m_iMassNum, 5);
  for (int i = 0; i < boat->m_msd.m_iMassNum; ++i) {
    const VrbObjModuleMass& m = *boat->m_msd.m_pMass[i];
    EXPECT_EQ(m.m_iCollisionMode, 3) << i;
    EXPECT_GT(m.m_vPos.z, ground.waterFrom) << i;
    EXPECT_LT(m.m_vPos.z, ground.waterTo) << i;
    EXPECT_GT(m.m_vPos.x, -fx::kWallX) << i;
    EXPECT_LT(m.m_vPos.x, 0.0f) << i;
  }
  // Ended as the manager ends an area's objects: the boat goes with it.
  const int id = connect->m_iPropID;
  connect->terminate();
  --VRBArrangeObjectBase::s_iTotalNum;
  EXPECT_EQ(ov::_sIdManager::get(static_cast<u32>(id)), nullptr);
  tasks.reset();
}

// The spider boss, loaded as its stage loads it: both variants' model holds
// every joint their collision rows, sights, leg probes, jaw chains and code
// name; every motion of their animation tables and every collision row's
// box is found (a shot missing its box passes through the boss); the jaw
// chains' fur holds the nodes its chain row names. Its lanterns' model holds
// each row's skeleton and finds its shot box, and the broken lantern holds
// every debris node with its box (a missing node leaves that piece out).
TEST_F(DataSetProps, TheSpiderBossAndItsLanternsFindWhatTheirTablesName) {
  for (const char* files : {"/enemy/tt_cobalt_spider", "/accessories/stage01/tourou/", "/accessories/stage1/"}) {
    g_pBankManager->load(files, false);
  }
  const auto box = [](const char* file) {
    return VRBPal::CollisionObject::dynamicCast(g_pBankManager->getPalvorenObject(file, 0)) != nullptr;
  };
  std::vector<std::string> joints = {TEnemyBossSpider::kCameraBone, TEnemyBossSpider::kChestJoint,
                                     TEnemyBossSpider::kAnchorJoint, "j_pelvis"};
  for (const auto& sets : {Sight_BossSpider_AttackArm, Sight_BossSpider_AttackBody, Sight_BossSpider_AttackBodyR,
                           Sight_BossSpider_AttackBodyStage5, Sight_BossSpider_AttackBodyStage5RiverSide,
                           Sight_BossSpider_AttackBodyStage5RiverSideEnd, Sight_BossSpider_AttackJumpStage5}) {
    for (int l = 0; l < sets.levels; ++l) {
      for (int r = 0; r < sets.level[l].count; ++r) joints.emplace_back(sets.level[l].rows[r].joint);
    }
  }
  for (const SBossSpiderLegData& leg : BossSpiderLegData) joints.emplace_back(leg.joint);
  for (const CChainHandler::SInitData& chain : Chain_BossSpider) joints.emplace_back(chain.joint);
  for (int variant : {0, 1}) {
    const auto& data = BossSpiderData[variant];
    SCOPED_TRACE(std::string(data.model) + ", variant " + std::to_string(variant));
    ov::_sSerial::_sSceneDatabase* model = g_pBankManager->getSceneDatabase(data.model, 0);
    ASSERT_NE(model, nullptr);
    std::vector<std::string> named = joints;
    for (int i = 0; i < data.collisionCount; ++i) {
      named.emplace_back(data.collisions[i].m_pJointName);
      EXPECT_TRUE(box(data.collisions[i].m_pFileName)) << data.collisions[i].m_pFileName;
    }
    for (const std::string& joint : named) EXPECT_NE(model->getBoneByName(joint.c_str()), nullptr) << joint;
    for (int i = 0; i < data.animationCount; ++i) {
      EXPECT_NE(g_pBankManager->getAnimDatabase(data.animations[i].file, 0), nullptr) << data.animations[i].file;
    }
  }
  ov::_sSerial::_sSceneDatabase* fur = g_pBankManager->getSceneDatabase("tt_cobalt_spider_fur.efo", 0);
  ASSERT_NE(fur, nullptr);
  for (const char* node : {"j_fur5_L", "j_fur7_L"}) EXPECT_NE(fur->getBoneByName(node), nullptr) << node;

  for (const TPlacedObject::SDataTable& row : TourouTable) {
    ov::_sSerial::_sSceneDatabase* lantern = g_pBankManager->getSceneDatabase(row.model, 0);
    ASSERT_NE(lantern, nullptr) << row.model;
    EXPECT_NE(lantern->getSkeletonByName(row.skeleton), nullptr) << row.arrange;
    EXPECT_TRUE(box(row.collision)) << row.collision;
  }
  ov::_sSerial::_sSceneDatabase* debris = g_pBankManager->getSceneDatabase(TFlyingObject::kModel, 0);
  ASSERT_NE(debris, nullptr);
  ov::_sSerial::_sSkeleton* broken = debris->getSkeletonByName(TFlyingObject::kSkeleton);
  ASSERT_NE(broken, nullptr);
  for (const TFlyingObject::SDataTable& row : FlyingObject_BossSpider) {
    EXPECT_NE(broken->getBoneByName(row.node), nullptr) << row.node;
    EXPECT_TRUE(box(row.collision)) << row.collision;
  }
}

// The mantis boss, loaded as its stage loads it: its model holds every
// joint its collision rows, sights and code name ("offset", whose motion it
// takes, among them), its antennae's chain has its root, every motion of its
// animation table and of the kidnap tables is found, and each collision row
// finds a collision object (a shot missing its box passes through it).
TEST_F(DataSetProps, TheMantisFindsItsModelJointsMotionsAndShotBoxes) {
  for (const char* files : {"/enemy/su_mantis", "/anim/char/kidnap/", "/collision/enemy/is_col/", "/model/char/"}) {
    g_pBankManager->load(files, false);
  }
  ov::_sSerial::_sSceneDatabase* model = g_pBankManager->getSceneDatabase(TEnemyBossMantis::kModel, 0);
  ASSERT_NE(model, nullptr);
  std::vector<std::string> joints = {"offset", "j_pelvis", "j_antena_a1_L", "j_antena_a1_R", "j_body_1",
                                     "j_body_2", "j_body_6", "j_leg_a1_R", "j_leg_a1_L"};
  for (const auto& row : Collision_BossMantis) joints.emplace_back(row.m_pJointName);
  for (const auto& [sets, count] : {std::pair{Sight_BossMantis_phase1, 2}, {Sight_BossMantis_phase2, 6},
                                    {Sight_BossMantis_phase3, 3}, {Sight_BossMantis_phase3_2P, 2},
                                    {Sight_BossMantis_phase4, 2}, {Sight_BossMantis_phase5, 1}}) {
    for (int s = 0; s < count; ++s) {
      for (int r = 0; r < sets[s].count; ++r) joints.emplace_back(sets[s].rows[r].joint);
    }
  }
  for (const std::string& joint : joints) EXPECT_NE(model->getBoneByName(joint.c_str()), nullptr) << joint;
  ov::_sSerial::_sSceneDatabase* antenna = g_pBankManager->getSceneDatabase("su_mantis_antenna.efo", 0);
  ASSERT_NE(antenna, nullptr);
  EXPECT_NE(antenna->getBoneByName("j_mantis_antenna_mass_03"), nullptr);
  std::vector<const char*> motions;
  for (const auto& row : Animation_BossMantis) motions.push_back(row.file);
  for (const auto& row : BossMantis_Anim_Rik) motions.push_back(row.file);
  for (const auto& row : BossMantis_Anim_Mirel) motions.push_back(row.file);
  for (const char* motion : motions) EXPECT_NE(g_pBankManager->getAnimDatabase(motion, 0), nullptr) << motion;
  for (const char* carried : {"si_calder.efo", "si_pessa.efo"}) {
    ov::_sSerial::_sSceneDatabase* figure = g_pBankManager->getSceneDatabase(carried, 0);
    ASSERT_NE(figure, nullptr) << carried;
    EXPECT_NE(figure->getBoneByName("j_head"), nullptr) << carried;
  }
  for (const auto& row : Collision_BossMantis) {
    EXPECT_NE(VRBPal::CollisionObject::dynamicCast(g_pBankManager->getPalvorenObject(row.m_pFileName, 0)), nullptr)
        << row.m_pFileName;
  }
}

// A model of the stage-5 bank posed by one of its motions at frame 0, as the
// enemy's scene object poses it (its root "offset" left where it stands).
class Posed {
 public:
  Posed(const char* model, const char* motion) {
    ov::_sSerial::_sSceneDatabase* scene = g_pBankManager->getSceneDatabase(model, 0);
    ixo::AnimDatabase* anim = g_pBankManager->getAnimDatabase(motion, 0);
    if (scene == nullptr || anim == nullptr) return;
    m_object = std::make_unique<ixo::SceneObject>(nullptr, scene, false, ~0u, 1, 1, 1);
    const u32 id = m_object->addResource(anim, 0, true, false);
    if (id == 0) return;
    m_object->_pAnimationArray[id - 1]->start(ixo::Animation::PLAY_LOOP, 0.0f);
    m_object->update();
  }
  // The node's world matrix, null without it.
  const ov::_sSerial::_sMatrix34* at(const char* node) const {
    if (m_object == nullptr) return nullptr;
    ov::_sNode* found = m_object->_pTreeArray[0]->getNodeByName(node);
    return found != nullptr && found->hasType(ov::_sNode::TYPE_SCENE_NODE) ? &static_cast<ov::_sSceneNode*>(found)->mtxW
                                                                          : nullptr;
  }

 private:
  std::unique_ptr<ixo::SceneObject> m_object;
};

constexpr float kPi = 3.14159265358979f;
ov::_sSerial::_sVector3d place(const ov::_sSerial::_sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
float apart(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b) {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Every part of the plant boss stands where the boss puts it, on the world
// matrix of its stalk's root, so its motions set it on the stalk: each arm A,
// in its slot's rise, stands on the bulb the boss hangs on that slot's stalk
// joint (the bulb's centre 6 behind the arm's root along the arm), its tip
// reaching out of the stalk above the ground, apart from the other tips; the
// large flower sits above the stalk's top joint and the small one before
// it, on the riders' side; the characters they seize hang at the seizing
// arms' grips. Without their places every part stood in the stalk's foot.
TEST_F(DataSetProps, ThePlantBossesPartsStandOnItsStalkInTheirMotions) {
  for (const char* files :
       {"stage5/model/enemy/su_plant", "stage5/anim/enemy/su_plant", "stage5/anim/char/kidnap", "stage2/model/char/"}) {
    g_pBankManager->load(files, false);
  }
  const Posed stalk(EnemyBossPlantData.model, Animation_BossPlant[0].file);
  ASSERT_NE(stalk.at("j_stalk_4"), nullptr);
  EXPECT_GT(stalk.at("j_stalk_4")->m[1][0], 0.99f) << "the stalk's joints run their X axes up the stalk";
  // The six slots' rises (Animation_PlantArmA rows of the BIRTH group).
  constexpr int kRise[6] = {3, 4, 5, 0, 1, 2};
  std::vector<ov::_sSerial::_sVector3d> tips, grips;
  for (int slot = 0; slot < 6; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const __plant_arm_a_data& row = ArmA_PosRot_Table[slot];
    const ov::_sSerial::_sMatrix34* joint = stalk.at(row.joint);
    ASSERT_NE(joint, nullptr);
    namespace pb = plant_boss;
    const ov::_sSerial::_sMatrix34 bulb =
        *joint * pb::translation(row.position[0], row.position[1], row.position[2]) * pb::rotY(row.rotation[1]) *
        pb::rotX(row.rotation[0]) * pb::rotZ(row.rotation[2] - kPi / 2) *
        pb::translation(0, TEnemyBossPlant::arm_base_bias_y, 0);
    const Posed arm(EnemyPlantArmAData.model, Animation_PlantArmA[kRise[slot]].file);
    ASSERT_NE(arm.at("j_pelvis"), nullptr);
    ASSERT_NE(arm.at("j_syokusyututa_a1"), nullptr);
    EXPECT_NEAR(apart(place(*arm.at("j_pelvis")), place(bulb)), 6.0f, 0.1f);
    const ov::_sSerial::_sVector3d tip = place(*arm.at("j_syokusyututa_a1"));
    EXPECT_GT(std::hypot(tip.x, tip.z), 30.0f) << "out of the stalk";
    EXPECT_GT(tip.y, 0.0f) << "above the ground";
    for (const auto& other : tips) EXPECT_GT(apart(tip, other), 10.0f);
    tips.push_back(tip);
    const ov::_sSerial::_sMatrix34& end = *arm.at("j_syokusyututa_a1");
    grips.push_back({tip.x + 6 * end.m[0][0], tip.y + 6 * end.m[1][0], tip.z + 6 * end.m[2][0]});
  }
  const Posed large(EnemyPlantFlowerLData.model, Animation_PlantFlowerL[0].file);
  const Posed small(EnemyPlantFlowerSData.model, Animation_PlantFlowerS[0].file);
  ASSERT_NE(large.at("j_pelvis"), nullptr);
  ASSERT_NE(small.at("j_pelvis"), nullptr);
  const ov::_sSerial::_sVector3d top = place(*stalk.at("j_stalk_4"));
  const ov::_sSerial::_sVector3d bloom = place(*large.at("j_pelvis"));
  const ov::_sSerial::_sVector3d front = place(*small.at("j_pelvis"));
  EXPECT_GT(bloom.y, top.y + 6.0f);
  EXPECT_LT(std::hypot(bloom.x, bloom.z), 1.0f);
  EXPECT_NEAR(front.y, bloom.y, 0.1f);
  EXPECT_GT(front.z, bloom.z + 8.0f) << "before the large flower, on the riders' side";
  // The seized characters hang at the grips of the arms that seize them:
  // the first player's at arm R3's (slot 2), the second's at arm L3's (5).
  for (const auto& [model, motion, slot] : {std::tuple{VRBKidnapPair::kModel[0], BossPlant_Anim_Rik[1].file, 2},
                                           std::tuple{VRBKidnapPair::kModel[1], BossPlant_Anim_Mirel[1].file, 5}}) {
    const Posed held(model, motion);
    ASSERT_NE(held.at("root"), nullptr) << model;
    EXPECT_LT(apart(place(*held.at("root")), grips[slot]), 0.1f) << model;
  }
}

}  // namespace

}  // namespace dataset_props_test
