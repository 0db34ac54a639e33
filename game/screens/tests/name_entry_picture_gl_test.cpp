// A frame of the name entry under Xvfb: the letter wall and the floors of a
// test bank made by the scene writer (a yellow square per letter, grey
// floor slabs), seen through the story-scene camera. The frame is kept as a
// picture for a person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <stdlib.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/files/tools/XafWriter.h"
#include "engine/database/tools/SceneBuilder.h"
#include "game/layout/Fenwirth.h"
#include "game/presentation/ShaderConstantParam.h"
#include "game/screens/GameParam.h"
#include "game/screens/NameEntry.h"
#include "game/screens/Rank.h"
#include "game/shell/BankManager.h"
#include "testkit/TempDir.h"

namespace name_entry_picture_gl_test {

namespace {

constexpr int kWidth = 1360, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);

namespace ne = nameentry;
using ov::_sSerial::_sVector3d;

std::vector<u8> models(const std::string& name, const std::vector<std::string>& shapes, ov::sdb::_sColor8 colour,
                       _sVector3d size, bool box) {
  ov::sdb::SceneBuilder b(name);
  auto* material = b.addMaterial(name + "_material", {.cullMode = 2, .emission = colour, .shaderDesc = 0x2});
  for (const std::string& shape : shapes) {
    ov::sdb::Mesh mesh = box ? b.addBox(shape + "_mesh", {.format = "P", .size = size})
                             : b.addQuad(shape + "_mesh", {.format = "P", .size = size});
    b.addShapeHeader(shape, {{mesh, material}});
  }
  return b.bytes();
}

using NameEntryPicture = vrtest::PresentationGLSuite;

TEST_F(NameEntryPicture, TheLetterWallStandsInFrontOfTheFloors) {
  vrtest::TempDir dir{"name_entry_picture"};
  const std::vector<std::string> letters(ne::entry_char_model_string, ne::entry_char_model_string + ne::kLetters);
  const std::map<std::string, std::vector<u8>> files = {
      {"extra/model/ny_alphabet.efo", models("ny_alphabet", letters, {255, 255, 0, 255}, {4, 4, 1}, false)},
      {"extra/model/field/nameentry/nameentry.efo",
       models("nameentry", {acpRank::kFloorNode, acpRank::kBackNode}, {90, 90, 90, 255}, {120, 2, 480}, true)},
  };
  for (const auto& [path, bytes] : files) dir.write("extra/" + path, bytes);
  char error[256] = {};
  const std::string archive = dir.file("extra.xaf");
  ASSERT_TRUE(brevo::xaf::packDirectory(dir.file("extra").c_str(), archive.c_str(), {}, error, sizeof error)) << error;

  vrtest::PresentationStack stack;
  stack.main.m_pSceneManager8 = stack.layer(8);
  // Layer 2 keeps the window: nothing composes the layers into it yet.
  g_pShader->setFrameClearFinal(false);
  auto banks = std::make_unique<vrbBankManager>();
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_EXTRA, archive.c_str()));
  g_pBankManager = banks.get();
  g_GameParam.m_ucWasInGame = 3;
  frameOffset(0.5f);
  {
    acpRank rank;
    rank.NameEntryStart(true, 0);
    // The set-up; this frame has no shadow pass (its layers draw straight
    // into the window), so the floors draw plainly, without their shadows.
    rank.exec();
    rank.exec();
    for (ov::_sStandardModel& m : rank.m_floorModel) setStateCallBack(&m, procCallBackND, nullptr);
    // The letters' 50 frames of appearing.
    for (int i = 0; i < 54; ++i) frame(stack, [&] { rank.exec(); });
    ASSERT_EQ(rank.m_iEntryPhase, 20);
    ASSERT_EQ(rank.m_letter[12].state, acpRank::LETTER_READY);
    ASSERT_TRUE(rank.m_letterModel[12].isAvailable());
    const std::vector<u8> shown = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/name_entry.png");
    ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth) * kHeight * 4);
    const acpCamera* camera = stack.cameras().getCamera(acpCameraManager::CAMERA_SCENE);
    const auto pixel = [&](const _sVector3d& world) {
      _sVector3d s;
      camera->getProject(&s, &world, nullptr);
      const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
      return x >= 0 && x < kWidth && y >= 0 && y < kHeight ? &shown[(static_cast<size_t>(y) * kWidth + x) * 4]
                                                           : nullptr;
    };
    // Letter pixels at letters of every row; none in the wall's empty slots.
    int yellow = 0;
    for (int slot : {0, 12, 25, 37, 46, 48}) {
      const u8* p = pixel(ne::slotHome(slot));
      ASSERT_NE(p, nullptr) << slot;
      yellow += p[0] > 200 && p[1] > 200 && p[2] < 60 ? 1 : 0;
    }
    EXPECT_GE(yellow, 5);
    // The floors below the wall, grey.
    const u8* floor = &shown[(static_cast<size_t>(kHeight - 20) * kWidth + kWidth / 2) * 4];
    EXPECT_NEAR(floor[0], 90, 12);
    EXPECT_NEAR(floor[2], 90, 12);
    const u8* empty = pixel(ne::slotHome(42));
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty[0] > 200 && empty[1] > 200 && empty[2] < 60);
  }
  g_GameParam = _cGameParam();
  g_pBankManager = nullptr;
  banks.reset();
}

}  // namespace

}  // namespace name_entry_picture_gl_test
