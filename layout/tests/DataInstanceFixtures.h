// Fixtures of the data instance's tests: writer-made layout images held in
// 4-aligned storage (the solvers read records in place), the resource
// chunks of each kind, and a render suite with the system object running.
// Header only.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "anim/tools/AnimWriter.h"
#include "engine/database/tools/SceneBuilder.h"
#include "layout/Vud/FenwirthCameraResource.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/tests/RenderFixtures.h"
#include "layout/tools/FnkLayoutText.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace datatest {

// An image copied into words, so its records are 4-aligned.
struct Image {
  Image() = default;
  explicit Image(const std::vector<u8>& bytes) : size(static_cast<u32>(bytes.size())), words(bytes.size() / 4 + 1) {
    if (!bytes.empty()) std::memcpy(words.data(), bytes.data(), bytes.size());
  }
  ZvChunk* chunk() { return reinterpret_cast<ZvChunk*>(words.data()); }
  u32 size = 0;
  std::vector<u32> words;
};

inline Image fnd(const std::string& text) {
  fnkwriter::FndDescription d;
  fnkwriter::FnrDescription unused;
  std::string error;
  EXPECT_TRUE(fnkwriter::parseDescription(text, &d, &unused, &error)) << error;
  const std::vector<u8> bytes = fnkwriter::writeFnd(d, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  return Image(bytes);
}

inline Image fnr(const fnkwriter::FnrDescription& d) {
  std::string error;
  const std::vector<u8> bytes = fnkwriter::writeFnr(d, &error);
  EXPECT_FALSE(bytes.empty()) << error;
  return Image(bytes);
}

// A database with one texture and no shapes.
inline std::vector<u8> textureChunk(const char* name) {
  ov::sdb::SceneBuilder b(name);
  b.addTexture("t", b.addImage("t", ov::dds::dxtHeader('1', 8, 8, 1)));
  return fnkwriter::sceneChunk(b);
}

// A database of `surfaces` textures and no shapes.
inline std::vector<u8> texturesChunk(const char* name, u32 surfaces) {
  ov::sdb::SceneBuilder b(name);
  for (u32 i = 0; i < surfaces; ++i) {
    const std::string t = "t" + std::to_string(i);
    b.addTexture(t.c_str(), b.addImage(t.c_str(), ov::dds::dxtHeader('1', 8, 8, 1)));
  }
  return fnkwriter::sceneChunk(b);
}

// A database with one skeleton whose bone carries a quad.
inline std::vector<u8> modelChunk(const char* name) {
  ov::sdb::SceneBuilder b(name);
  auto* header = b.addShapeHeader("quad", {{b.addQuad("q"), b.addMaterial("m")}});
  auto* skeleton = b.addSkeleton(name);
  b.addBone(skeleton, "root", {.shapeHeader = header});
  return fnkwriter::sceneChunk(b);
}

inline std::vector<u8> motionChunk(const char* name, u32 frames = 12) {
  return fnkwriter::animChunk(ixo::writer::Animation(name, frames));
}

inline std::vector<u8> cameraChunk(const char* name, u8 cameraId) {
  auto* r = static_cast<fenwirth_vud::FenwirthCameraResource*>(
      fenwirth_vud::FenwirthCameraResource::getClassObject()->_create());
  r->_cameraID = cameraId;
  r->_position = {0, 0, 100};
  r->_fFovY = 45;
  r->_fNear = 1;
  r->_fFar = 1000;
  r->_bPerspective = true;
  r->_width = 640;
  r->_height = 480;
  std::vector<u8> chunk = fnkwriter::cameraChunk(r, name);
  r->unlink();
  return chunk;
}

// A table `name` with one text and a default "abc".
inline std::vector<u8> tableChunk(const char* name, const char* text = "SCORE %d") {
  using tesmir_text_table_palvoren::TesmirTextTable;
  auto* t = static_cast<TesmirTextTable*>(TesmirTextTable::getClassObject()->_create());
  t->setName(name);
  t->setVectorSize(1);
  tesmir_text_table_palvoren::TesmirText entry;
  entry.text.set(text);
  t->setTesmirText(0, entry);
  std::vector<u8> chunk = fnkwriter::textTableChunk(t, name);
  t->unlink();
  return chunk;
}

// The render suite with the system object on scene manager 8 (camera id 8).
class SystemSuite : public rendertest::RenderSuite {
 protected:
  void SetUp() override {
    RenderSuite::SetUp();
    main = manager(8);
    VudFenwirthSystem::initialize(1, main, nullptr, 512);
  }
  void TearDown() override {
    delete VudFenwirthSystem::_pInstance;
    VudFenwirthSystem::_pInstance = nullptr;
    RenderSuite::TearDown();
  }
  ov::_sSceneManager* main = nullptr;
};

}  // namespace datatest
