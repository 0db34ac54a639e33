// The species' models in the data set the build writes: each bank opened as
// the game opens it, each model found by the name its species asks for, with
// the skeletons a flip-book plays and the bones the species' code and shot
// collision read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/ShapeHeader.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "game/collision/VRBPal.h"
#include "game/enemy/EnemyModelPtn.h"
#include "game/shell/BankManager.h"

namespace species_data_set_test {

namespace {

struct SpeciesModelRow {
  int bank;
  const char* archive;
  const char* file;  // as the species asks for it
  int skeletons;     // at least
  std::vector<const char*> bones;
};

class SpeciesDataSet : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void TearDownTestSuite() {
    ov::_sScene::terminate();
    s_gl.reset();
  }
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

TEST_F(SpeciesDataSet, EverySpeciesFindsItsModelWithTheBonesItReads) {
  using B = vrbBankManager;
  const SpeciesModelRow rows[] = {
      // bank          archive             file                      skeletons bones
      {B::BANK_STAGE1, "bank_stage1.xaf", "ny_horsefly.efo",         4, {}},
      {B::BANK_STAGE2, "bank_stage2.xaf", "tt_water_spider_b.efo",   1, {"offset", "j_belly2", "j_chest"}},
      {B::BANK_STAGE2, "bank_stage2.xaf", "ny_lethocerus.efo",       1,
       {"offset", "j_pelvis", "j_body", "j_head2", "j_forearm1_L", "j_forearm2_L", "j_forearm3_L", "j_forearm1_R",
        "j_forearm2_R", "j_forearm3_R"}},
      {B::BANK_STAGE2, "bank_stage2.xaf", "tt_kid_frog.efo",         1, {"offset", "j_chest"}},
      {B::BANK_STAGE2, "bank_stage2.xaf", "tt_water_spider_a.efo",   1, {"offset", "j_chest"}},
      {B::BANK_STAGE3, "bank_stage3.xaf", "su_flea.efo",             4, {}},
      {B::BANK_STAGE3, "bank_stage3.xaf", "su_dango.efo",            1, {"offset", "i_pelvis_mass_01", "i_spine_7_mass_02"}},
      {B::BANK_STAGE5, "bank_stage5.xaf", "su_flea_5.efo",           4, {}},
      {B::BANK_COMMON, "bank_common.xaf", "ny_snakefeeder.efo",      1, {"offset"}},
      {B::BANK_COMMON, "bank_common.xaf", "td_obj_sphere_rockball.efo", 1, {"offset"}},
      {B::BANK_COMMON, "bank_common.xaf", "ny_enemy_fish_micro_a.efo", 4, {}},
      {B::BANK_COMMON, "bank_common.xaf", "tt_leech.efo",            1, {"offset", "j_head_1"}},
  };
  for (const SpeciesModelRow& row : rows) {
    SCOPED_TRACE(row.file);
    vrbBankManager banks;
    const std::string archive = std::string(VR_DATA_DIR) + "/data/" + row.archive;
    ASSERT_TRUE(banks.openFileXaf(row.bank, archive.c_str())) << archive;
    // The species' model directory only: the banks' layouts need the
    // layout runtime.
    banks.load("/model/enemy/", false);
    const ov::_sSerial::_sSceneDatabase* db = banks.getSceneDatabase(row.file, 0);
    ASSERT_NE(db, nullptr);
    EXPECT_GE(db->getSkeletonNumber(), row.skeletons);
    for (const char* bone : row.bones) EXPECT_NE(db->getBoneByName(bone), nullptr) << bone;
  }
  ov::_sSerial::_sSceneDatabase::killOccupants();
}

// The shot collision files of the species hit through collision models, each
// found where the species asks for it in the bank that holds its model: a
// species without one is shot through.
TEST_F(SpeciesDataSet, TheSpeciesHitThroughModelsFindTheirShotCollisionFiles) {
  using B = vrbBankManager;
  const struct {
    int bank;
    const char* archive;
    const char* file;  // as the species asks for it
  } rows[] = {
      {B::BANK_STAGE3, "bank_stage3.xaf", "enemy/su_dango_col/col_colli_i_spine_3_mass_06.pvo"},
      {B::BANK_STAGE5, "bank_stage5.xaf", "enemy/su_dango_col/col_colli_i_spine_3_mass_06.pvo"},
      {B::BANK_STAGE2, "bank_stage2.xaf", "enemy/tt_kid_frog/col_colli_j_chest.pvo"},
      {B::BANK_STAGE2, "bank_stage2.xaf", "stage2/collision/enemy/tt_leech_col/col_colli_j_body_inner_3.pvo"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.archive) + " " + row.file);
    vrbBankManager banks;
    const std::string archive = std::string(VR_DATA_DIR) + "/data/" + row.archive;
    ASSERT_TRUE(banks.openFileXaf(row.bank, archive.c_str())) << archive;
    const auto* object = dynamic_cast<const VRBPal::CollisionObject*>(banks.getPalvorenObject(row.file, 0));
    ASSERT_NE(object, nullptr);
    EXPECT_GT(object->m_Data.getSize(), 0);
  }
}

// The shot collision files the giant water bug and the water strider ask
// for, found as collision objects holding a block, and their motions.
TEST_F(SpeciesDataSet, TheWaterSpeciesFindTheirShotCollisionFilesAndMotions) {
  vrbBankManager banks;
  const std::string archive = std::string(VR_DATA_DIR) + "/data/bank_stage2.xaf";
  ASSERT_TRUE(banks.openFileXaf(vrbBankManager::BANK_STAGE2, archive.c_str())) << archive;
  for (const char* file : {"us_col/col_colli_j_body.pvo", "us_col/col_colli_j_head2.pvo",
                           "us_col/col_colli_j_forearm1_L.pvo", "us_col/col_colli_j_forearm2_L.pvo",
                           "us_col/col_colli_j_forearm3_L.pvo", "enemy/tt_spider_a/col_colli_j_belly2.pvo"}) {
    SCOPED_TRACE(file);
    const auto* object = dynamic_cast<const VRBPal::CollisionObject*>(banks.getPalvorenObject(file, 0));
    ASSERT_NE(object, nullptr);
    EXPECT_GT(object->m_Data.getSize(), 0);
  }
  // And the motions their tables name (two of each).
  ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
  for (const char* file : {"kw_tag_wait01.ixo", "kw_tag_dead06.ixo", "kw_wspb_walk01.ixo", "kw_wspb_dead01.ixo"}) {
    EXPECT_NE(banks.getAnimDatabase(file, 0), nullptr) << file;
  }
  ixo::AnimDatabase::terminate();
}

// The swarms' flip-books bound as the species bind them: the horsefly's
// wing book and its swarm's instanced batch, and the fleas' pose books, four
// pages each. Every page finds a shape header of its own, silently, and no
// two pages share a shape, so the beat shows.
TEST_F(SpeciesDataSet, TheSwarmsFlipBooksFindAShapeOnEveryPage) {
  using B = vrbBankManager;
  struct BookRow {
    int bank;
    const char* archive;
    const char* file;
  };
  const BookRow rows[] = {
      {B::BANK_STAGE1, "bank_stage1.xaf", "ny_horsefly.efo"},
      {B::BANK_STAGE3, "bank_stage3.xaf", "su_flea.efo"},
      {B::BANK_STAGE5, "bank_stage5.xaf", "su_flea_5.efo"},
  };
  constexpr u32 kPages = 4;
  for (const BookRow& row : rows) {
    SCOPED_TRACE(row.file);
    vrbBankManager banks;
    const std::string archive = std::string(VR_DATA_DIR) + "/data/" + row.archive;
    ASSERT_TRUE(banks.openFileXaf(row.bank, archive.c_str())) << archive;
    banks.load("/model/enemy/", false);
    ov::_sSerial::_sSceneDatabase* db = banks.getSceneDatabase(row.file, 0);
    ASSERT_NE(db, nullptr);

    vrtest::ConsoleCapture console;
    VRBModelPtnChg book(db, 0, kPages, ov::_sSerial::_sMatrix34::unit, VRBModelPtnChg::PLAY_LOOP);
    VRBModelPtnInst batch;
    batch.init(db, 0, kPages, 128);
    for (const std::string& line : console.lines()) ADD_FAILURE() << line;

    std::vector<const ov::_sSerial::_sShapeHeader*> shapes;
    for (int page = 0; page < static_cast<int>(kPages); ++page) {
      SCOPED_TRACE(page);
      ASSERT_TRUE(book.getModel(page)->isAvailable());
      ASSERT_TRUE(batch.getVariant(page)->isAvailable());
      const ov::_sSerial::_sShapeHeader* shape = book.getModel(page)->getShapeHeader();
      EXPECT_EQ(batch.getVariant(page)->getShapeHeader(), shape);
      for (const ov::_sSerial::_sShapeHeader* other : shapes) {
        const auto& a = shape->BBoxSize;
        const auto& b = other->BBoxSize;
        EXPECT_FALSE(a.x == b.x && a.y == b.y && a.z == b.z) << "two pages of one size";
      }
      shapes.push_back(shape);
    }
  }
  ov::_sSerial::_sSceneDatabase::killOccupants();
}

}  // namespace

}  // namespace species_data_set_test
