// The bosses' props on the run command's data set, as the program starts
// on it (the common bank loaded): the gas bottle's three damage shapes and
// no fourth, the dolly and the mushroom with the nodes the props read, the
// dolly's motion, and the shot boxes of the bottle and the drum as
// collision objects.
#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime/scene/Model.h"
#include "game/collision/VRBPal.h"
#include "game/shell/BankManager.h"
#include "game/shell/tests/BankFixtures.h"
#include "platform/arcade/game/Backup.h"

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

}  // namespace

}  // namespace dataset_props_test
