// A skinned two-bone arm on Mesa under Xvfb with the engine's shader set: the
// database written by the scene builder and loaded into the table, a scene
// manager with the lit box's camera and light, one frame drawn from what a
// test queues, and the colour where a world point lands. Header only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/database/Bone.h"
#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/tests/LitBox.h"

namespace vrtest {

// Skeleton "arm": "shoulder" (the skinned header, blend matrix 0) and its
// child `second` two units along x (blend matrix 1). The header has two unit
// quads of the lit box material, one bound wholly to each matrix. The second
// bone's default matrix moves its quad `shift` along the bone's own x (0: the
// quad sits on the bone).
inline std::vector<u8> skinnedArmDatabase(const char* second = "hand", f32 shift = 0.0f) {
  ov::sdb::SceneBuilder b("arm");
  auto* lit = b.addMaterial("lit", {.ambient = {100, 150, 200, 255},
                                    .diffuse = {200, 100, 50, 255},
                                    .specular = {0, 0, 0, 255},
                                    .emission = {0, 0, 0, 255},
                                    .shaderDesc = 0x10A});
  ov::sdb::Mesh upper = b.addQuad("upper", {.format = "PNW2", .blend = {0, 0, 255, 0}});
  ov::sdb::Mesh lower = b.addQuad("lower", {.format = "PNW2", .blend = {1, 1, 255, 0}});
  auto* skin = b.addShapeHeader("arm", {{upper, lit}, {lower, lit}});
  auto* skeleton = b.addSkeleton("arm");
  b.addBone(skeleton, "shoulder", {.shapeHeader = skin, .blendIndex = 0});
  ov::sdb::_sBone* bone = b.addBone(skeleton, second, {.parent = "shoulder", .blendIndex = 1, .translation = {2, 0, 0}});
  bone->mtxDefault = ov::_sSerial::_sMatrix34::unit;
  bone->mtxDefault.m[0][3] = shift;
  return b.bytes();
}

class SkinnedArmSuite : public SceneDatabaseSuite {
 protected:
  static constexpr int kWidth = 640, kHeight = 480;
  static constexpr ov::_sSerial::_sColor8 kBackground{0x10, 0x20, 0x40, 0xFF};
  static constexpr int kBackgroundRGB[3] = {kBackground.r, kBackground.g, kBackground.b};

  void setUpArm(const std::vector<u8>& bytes) {
    database = load(bytes);
    ASSERT_NE(database, nullptr);
    aimAtTheBox(camera, kWidth, kHeight);
    lightTheBox(sun);
    manager.initialize(3);
    manager.attachCamera(&camera);
    manager.setBackgroundColor(kBackground);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      manager.terminate();
      sun.terminate();
    }
    SceneDatabaseSuite::TearDown();
  }

  // One frame: `queue` updates and adds what is drawn, the manager's list is
  // drawn and the picture read (top row first), kept as the PNG `name` in
  // VR_PICTURE_DIR when a name is given.
  template <typename Queue>
  void drawFrame(Queue queue, const std::string& name) {
    manager.beginPacketList();
    queue();
    ov::_sScene::pCurrentSceneManager = &manager;
    manager.executePacketList();
    manager.initializePacketList();
    ov::_sScene::pCurrentSceneManager = nullptr;
    ov::_sScene::initializePacket();
    frame = name.empty() ? readWindowPixels(kWidth, kHeight)
                         : readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/" + name + ".png");
  }
  // The colour of the pixel where the world point (x, y, 0) lands.
  ::testing::AssertionResult colourAt(f32 x, f32 y, const int rgb[3]) const {
    ov::_sSerial::_sMatrix44 all;
    all.setMul(camera.mtxProj, camera.mtxView);
    f32 clip[4];
    for (int r = 0; r < 4; ++r) clip[r] = all.m[r][0] * x + all.m[r][1] * y + all.m[r][3];
    const int px = static_cast<int>((clip[0] / clip[3] + 1) / 2 * kWidth);
    const int py = static_cast<int>((1 - clip[1] / clip[3]) / 2 * kHeight);
    return nearColour(&frame[(static_cast<size_t>(py) * kWidth + px) * 4], px, py, rgb);
  }

  ov::_sSerial::_sSceneDatabase* database = nullptr;
  ov::_sCamera camera;
  ov::_sLight sun;
  ov::_sSceneManager manager;
  std::vector<u8> frame;
};

}  // namespace vrtest
