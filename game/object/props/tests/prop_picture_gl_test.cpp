// Props of ten types drawn under Xvfb, every one made by the factory from a
// fixture model of its own colour: fruit, a bottle, a crate, a coin, a coin
// jar, a fruit stand, a drum, a garlic string, a burning drum hung at the
// ground as the arranged scenery hangs it, and a pillar. Tossed onto a flat
// ground with a fixed seed and stepped 120 frames, each shows its colour
// where it projects and nothing shows below the ground line beneath it. The
// frame is kept as a picture for a person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/object/ObjMsdRope.h"
#include "game/object/props/ObjOsoCoin.h"
#include "game/object/props/ObjSphere.h"
#include "game/object/props/ObjUpright.h"
#include "game/object/props/PropFactory.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/tests/BankFixtures.h"

namespace prop_picture_gl_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
// The software renderer draws on the test's own thread: the dynamic TLS of
// its worker threads trips the leak checker's thread scan at exit.
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);
// ... and so does the thread of the driver's shader disk cache.
[[maybe_unused]] const bool kNoShaderCache = (setenv("MESA_SHADER_CACHE_DISABLE", "true", 0), true);

constexpr int kFrames = 120;
constexpr float kRowZ = -40.0f, kSpacing = 36.0f;

// A prop on the picture: the factory's type and variant, the model its row
// names with the body's radius and model offset there, and its colour.
struct Shown {
  int type, variant;
  const char* model;
  float radius, offsetY;
  int rgb[3];
};

const Shown kShown[] = {
    {1, 0, "oso_ny_fruit_a", 1, 0, {255, 0, 0}},
    {2, 0, "oso_ny_bottle_a", 1, -0.5f, {0, 255, 0}},
    {3, 0, "oso_ny_bottlecase_a", 1.5f, -1.5f, {0, 0, 255}},
    {4, 0, "oso_ny_coin_g", 1, 0, {255, 255, 0}},
    {5, 0, "oso_ny_coinjar01", 10, -2, {255, 0, 255}},
    {6, 2, "oso_ny_fruitstand", 2, -2, {0, 255, 255}},
    {7, 0, "oso_ny_drumcan", 4.25f, -4.25f, {255, 128, 0}},
    {9, 0, "oso_ny_garlic", 0, 0, {255, 255, 255}},
    {11, 0, "oso_ny_firedrum", 4.25f, -4.25f, {128, 0, 255}},
    {12, 0, "oso_ty_st5_hashira", 5, 0, {128, 255, 128}},
};

// One unlit box of `rgb` on each bone: a one-bone model whose box sits on
// the body centre (the bone at minus the row's model offset), or, for the
// string, a strand of four bones 2 apart down from its root "j_garlic5".
banktest::Bytes model(const Shown& s) {
  ov::sdb::SceneBuilder b(s.model);
  const u8 r = static_cast<u8>(s.rgb[0]), g = static_cast<u8>(s.rgb[1]), bl = static_cast<u8>(s.rgb[2]);
  auto* colour = b.addMaterial(std::string(s.model) + "_colour",
                               {.fillType = 2, .cullMode = 2, .emission = {r, g, bl, 255}, .shaderDesc = 0x2});
  const float size = s.type == 9 ? 1.6f : 1.4f * s.radius;
  auto* box = b.addShapeHeader(
      "box", {{b.addBox(std::string(s.model) + "_box", {.format = "P", .size = {size, size, size}}), colour}});
  auto* skeleton = b.addSkeleton(s.model);
  if (s.type == 9) {
    b.addBone(skeleton, "j_top", {.shapeHeader = box});
    b.addBone(skeleton, "j_garlic5", {.parent = "j_top", .shapeHeader = box, .translation = {0, -1, 0}});
    b.addBone(skeleton, "j_x1", {.parent = "j_garlic5", .shapeHeader = box, .translation = {0, -2, 0}});
    b.addBone(skeleton, "j_x2", {.parent = "j_x1", .shapeHeader = box, .translation = {0, -2, 0}});
  } else {
    b.addBone(skeleton, "j_root", {.shapeHeader = box, .translation = {0, -s.offsetY, 0}});
  }
  return b.bytes();
}

_sMatrix34 at(float x, float y, float z) {
  _sMatrix34 m = _sMatrix34::unit;
  m.m[0][3] = x;
  m.m[1][3] = y;
  m.m[2][3] = z;
  return m;
}

class PropPicture : public vrtest::PresentationGLSuite {};

TEST_F(PropPicture, FactoryPropsShowTheirColoursOnTheGroundAndNoneBelowIt) {
  banktest::MountedBank bank("props");
  for (const Shown& s : kShown) bank.add(std::string("system/model/") + s.model + ".efo", model(s));
  ASSERT_TRUE(bank.open());

  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  // The game camera and the camera the layers draw with, posed alike, above
  // and in front of the row, looking down at it.
  for (int slot : {acpCameraManager::CAMERA_NORM, acpCameraManager::CAMERA_GAME}) {
    acpCamera* camera = stack.cameras().getCamera(slot);
    camera->vPosition = {0, 50, 80};
    camera->vTarget = {0, 0, kRowZ};
    camera->vUp = {0, 1, 0};
    camera->setPerspective(3.14159265f / 3, static_cast<float>(kWidth) / kHeight, 1, 1001);
    camera->setLookAt();
  }
  stack.cameras().m_iCurrentIndex = acpCameraManager::CAMERA_GAME;

  ov::_sIdManager::initialize();
  auto tasks = std::make_unique<_acpTaskManager>();
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
  new_CollisionManager();
  VRBPal::CollisionDivObject* division = vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                                             .plane(vrbColliTools::kColourGround, 0, -900, -900, 900, 900)
                                             .build();
  auto land = std::make_unique<VRBCollisionLandModule>(division, "ground");

  // The burning drum has no launch: it hangs, model origin on the ground,
  // from a matrix of an owner, as the arranged scenery hangs it.
  int ownerValue = 0;
  const u32 owner = ov::_sIdManager::create(&ownerValue);
  const int count = static_cast<int>(std::size(kShown));
  std::vector<_sMatrix34> hangers(std::size(kShown));
  std::vector<TObjBase*> props;
  ov::_sRandom::initRandMT(2024);
  for (int i = 0; i < count; ++i) {
    const Shown& s = kShown[i];
    const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(count - 1)) * kSpacing;
    TObjBase* prop = nullptr;
    if (s.type == 11) {
      hangers[i] = at(x, 0, kRowZ);
      prop = newObjOso(static_cast<eOBJOSOTYPE>(s.type), s.variant, _sMatrix34::unit, &hangers[i],
                       static_cast<int>(owner));
    } else {
      prop = newObjOso(static_cast<eOBJOSOTYPE>(s.type), s.variant, at(x, 12, kRowZ), nullptr, -1);
    }
    ASSERT_NE(prop, nullptr) << s.model;
    props.push_back(prop);
  }
  const std::vector<int> ids = [&] {
    std::vector<int> v;
    for (const TObjBase* p : props) v.push_back(p->m_iID);
    return v;
  }();
  for (int i = 0; i < kFrames; ++i) {
    stack.frame();
    tasks->execute();
    stack.drawn();
  }
  for (int id : ids) ASSERT_NE(ov::_sIdManager::get(static_cast<u32>(id)), nullptr) << "every prop lives";
  frame(stack, [&] { tasks->execute(); });
  const std::vector<u8> shown = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/props.png");

  auto probe = [&](const _sVector3d& at, const int rgb[3], const std::string& what) {
    _sVector3d p;
    TObjBase::getProject(&p, &at, nullptr);  // the game camera into the main view
    const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << what << " at " << x << "," << y;
    EXPECT_TRUE(vrtest::nearColour(&shown[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4], x, y, rgb))
        << what;
  };
  const int clear[3] = {0, 0, 0};
  for (int i = 0; i < count; ++i) {
    const Shown& s = kShown[i];
    _sVector3d centre;
    if (auto* rope = dynamic_cast<TObjMsdRope*>(props[i])) {
      const auto* node = rope->m_tree.getNodeByName("j_garlic5");
      ASSERT_NE(node, nullptr);
      const _sMatrix34* w = rope->m_tree.getNodeWorldMatrix(node->ulNodeIndex);
      centre = {w->m[0][3], w->m[1][3], w->m[2][3]};
    } else {
      const _sMatrix34* w = nullptr;
      if (auto* sphere = dynamic_cast<TObjSphere*>(props[i])) w = &sphere->m_Core.m_matWorld;
      if (auto* crate = dynamic_cast<TObjUpright*>(props[i])) w = &crate->m_Core.m_matWorld;
      if (auto* coin = dynamic_cast<TObjOsoCoin*>(props[i])) w = &coin->m_Core.m_matWorld;
      ASSERT_NE(w, nullptr) << s.model;
      centre = {w->m[0][3], w->m[1][3], w->m[2][3]};
    }
    // On the ground or, the coin with its high bounce, above it.
    EXPECT_GE(centre.y, 0.0f) << s.model << " fell through the ground";
    EXPECT_LT(centre.y, 30.0f) << s.model;
    probe(centre, s.rgb, std::string(s.model) + " at its place");
    probe({centre.x, -6.0f, centre.z}, clear, std::string(s.model) + ": below the ground line");
  }

  ov::_sIdManager::destroy(owner);
  TObjBase::s_bTerminateAll = true;
  tasks->execute();
  TObjBase::s_bTerminateAll = false;
  tasks.reset();  // the props unlink from the grid before it goes
  land.reset();
  division->unlink();
  delete_CollisionManager();
}

}  // namespace

}  // namespace prop_picture_gl_test
