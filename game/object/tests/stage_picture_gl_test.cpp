// The moving stage body drawn under Xvfb: a stage manager's current slot
// holds an area whose model is a green slab standing on the platform. At
// rest the slab lies level across the view; after a push down at the
// platform's +x side (and a frame of its springs) the area's model shows
// lower on that side and higher on the other. Both frames are kept as
// pictures for a person to look at.
//
// The push turns the masses at once; the frame after it is the one its end
// is asked in, which writes the turned pose without a spring step.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <stdlib.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjStage.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/StageManager.h"
#include "engine/task/IdManager.h"

namespace stage_picture_gl_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr int kWidth = 1024, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
// The software renderer draws on the test's own thread: the dynamic TLS of
// its worker threads trips the leak checker's thread scan at exit.
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);
// ... and so does the thread of the driver's shader disk cache.
[[maybe_unused]] const bool kNoShaderCache = (setenv("MESA_SHADER_CACHE_DISABLE", "true", 0), true);

class StagePicture : public vrtest::PresentationGLSuite {};

TEST_F(StagePicture, ThePushedSideOfTheAreaGoesDown) {
  // The area: a green slab 60 wide, 4 high and 10 deep where the platform
  // stands in it (17, -24, -359).
  ov::sdb::SceneBuilder b("st_area");
  auto* green = b.addMaterial("green", {.fillType = 2, .cullMode = 2, .emission = {0, 255, 0, 255}, .shaderDesc = 0x2});
  auto* slab = b.addShapeHeader("slab", {{b.addBox("slabMesh", {.format = "P", .size = {60, 4, 10}}), green}});
  auto* skeleton = b.addSkeleton("st_area");
  b.addBone(skeleton, "j_area");
  b.addBone(skeleton, "j_slab", {.parent = "j_area", .shapeHeader = slab, .translation = {17, -24, -359}});
  ov::_sSerial::_sSceneDatabase* database = vrtest::load(b.bytes());
  ASSERT_NE(database, nullptr);

  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  ov::_sIdManager::initialize();
  _acpTaskManager tasks;
  tasks.initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  VRBStageManager manager;
  VRBStageManager::AreaSlot& slot = *manager.getStageAreaDataPtr(0);
  slot.tree[0].initialize(stack.layer(8), database);
  slot.iTreeNum = 1;
  // The area placed so that the platform at rest stands at (0, -5, -80).
  slot.mtxOffset = objbone::translation({-17, 9, 279});

  new_ObjStage();
  TObjStage* stage = TObjStage::s_pTObjStage;
  ASSERT_NE(stage, nullptr);
  // No water here: the masses float weightless where they were put.
  for (int i = 0; i < stage->m_msd.m_iMassNum; ++i) stage->m_msd.m_pMass[i]->m_vGravity = _sVector3d::zero;
  tasks.execute();

  const acpCamera* camera = stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
  auto pixel = [&](const _sVector3d& at) {
    _sVector3d s;
    camera->getProject(&s, &at, nullptr);
    const int x = static_cast<int>(std::lround(s.x)), y = static_cast<int>(std::lround(s.y));
    EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << "," << y;
    return std::make_pair(x, y);
  };
  const int greenRgb[3] = {0, 255, 0}, clear[3] = {0, 0, 0};
  auto shows = [&](const std::vector<u8>& picture, const _sVector3d& at, const int* rgb) {
    const auto [x, y] = pixel(at);
    return vrtest::nearColour(&picture[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4], x, y, rgb);
  };

  frame(stack, [&] { slot.tree[0].addScene(); });
  const std::vector<u8> rest = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/stage_rest.png");
  const _sVector3d right = {24, -5, -80}, left = {-24, -5, -80};
  EXPECT_TRUE(shows(rest, right, greenRgb));
  EXPECT_TRUE(shows(rest, left, greenRgb));
  EXPECT_TRUE(shows(rest, right - _sVector3d{0, 6, 0}, clear));

  // A push down 100 to the +x side of the platform's origin; its end asked
  // at once, so the frame writes the turned pose without a spring step.
  const _sMatrix34& pose = stage->m_core.m_matWorld;
  TObjStage::s_addForceWorld(objbone::transform(pose, {100, 0, 0}), {0, -20, 0});
  stage->setTerminate(true);
  tasks.execute();
  frame(stack, [&] { slot.tree[0].addScene(); });
  const std::vector<u8> pushed = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/stage_pushed.png");
  EXPECT_TRUE(shows(pushed, right, clear)) << "the pushed side went down";
  EXPECT_TRUE(shows(pushed, right - _sVector3d{0, 4, 0}, greenRgb));
  EXPECT_TRUE(shows(pushed, left + _sVector3d{0, 4, 0}, greenRgb)) << "the other side rose";

}

}  // namespace

}  // namespace stage_picture_gl_test
