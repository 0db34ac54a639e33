// The butterfly boss's swarm drawn under Xvfb: 128 minis of three fixture
// colours around a boss driven by hand, first in formation A (the lens
// behind the boss, here turned to lie across the view), then in formation
// B (the ball). Probes: most minis show a swarm colour where their centres
// project, and no swarm colour shows far outside the projected lens or
// ball. Both frames are kept as pictures for a person to look at.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/boss/EnemyBossBtfly.h"
#include "game/enemy/boss/EnemyBtflyMini.h"
#include "game/presentation/tests/GameShaders.h"
#include "game/shell/TaskSystem.h"

namespace btfly_swarm_picture_gl_test {

namespace {

using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);
[[maybe_unused]] const bool kOneThread = (setenv("LP_NUM_THREADS", "0", 0), true);

// One colour per mini model (b, g, r).
const _sColor8 kColours[3] = {{40, 60, 235, 255}, {40, 210, 60, 255}, {235, 40, 40, 255}};

// Six unlit boxes of one colour: the flip-book's pages.
std::vector<u8> miniModels(int colour) {
  const std::string base = "em_btfly_" + std::to_string(colour);
  ov::sdb::SceneBuilder b(base);
  auto* material =
      b.addMaterial(base + "_material", {.lightingModel = 0, .emission = kColours[colour], .shaderDesc = 2});
  for (int i = 0; i < TEnemyBtflyMini::kBookModels; ++i) {
    const std::string name = base + "_" + std::to_string(i);
    ov::sdb::Mesh box = b.addBox(name + "_box", {.size = {10.0f, 10.0f, 10.0f}});
    auto* header = b.addShapeHeader(name + "_shape", {{box, material}});
    b.addBone(b.addSkeleton(name), "root", {.shapeHeader = header});
  }
  return b.bytes();
}

class SwarmPicture : public vrtest::PresentationGLSuite {
 protected:
  void SetUp() override {
    PresentationGLSuite::SetUp();
    if (IsSkipped()) return;
    m_root = std::make_unique<vrtest::GameShaderRoot>("btfly_swarm_picture");
    ov::_sIdManager::initialize();
    m_tasks = std::make_unique<_acpTaskManager>();
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      ov::_sSerial::_sSceneDatabase::killOccupants();
      m_tasks.reset();
      m_root.reset();
    }
    PresentationGLSuite::TearDown();
  }
  static const u8* pixel(const std::vector<u8>& frame, int x, int y) {
    return &frame[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
  }
  static bool swarmColour(const u8* p) {
    for (const _sColor8& c : kColours) {
      if (std::abs(p[0] - c.r) <= 6 && std::abs(p[1] - c.g) <= 6 && std::abs(p[2] - c.b) <= 6) return true;
    }
    return false;
  }

  std::unique_ptr<vrtest::GameShaderRoot> m_root;
  std::unique_ptr<_acpTaskManager> m_tasks;
};

TEST_F(SwarmPicture, FormationAThenBAroundTheBoss) {
  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  stack.main.m_pSceneManager8 = stack.layer(8);
  frameOffset(0);
  ov::_sSerial::_sSceneDatabase* db[3];
  for (int i = 0; i < 3; ++i) {
    db[i] = vrtest::load(miniModels(i));
    ASSERT_NE(db[i], nullptr);
  }
  const auto look = [&] {
    acpCamera& view = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
    view.vPosition = {0, 0, 0};
    view.vTarget = {0, 0, -100};
    view.setLookAt();
    view.updateViewFrustum();
    acpCamera& game = *stack.cameras().getCamera(acpCameraManager::CAMERA_GAME);
    game.vPosition = view.vPosition;
    game.vTarget = view.vTarget;
    game.mtxView = view.mtxView;
    game.m_mtxViewInv = view.m_mtxViewInv;
    game.m_iActive = 1;
  };
  look();
  new_EnemyManager();

  // The boss at (200, 0, -500) turned a quarter about y: its -z (where the
  // lens lies) runs along the world's -x, across the view.
  auto* boss = new TEnemyBossBtfly();
  boss->m_mtxRoot = {{{0, 0, 1, 200}, {0, 1, 0, 0}, {-1, 0, 0, -500}}};
  boss->miniManager = new BtflyMiniManager(boss);
  BtflyMiniManager& swarm = *boss->miniManager;
  for (int i = 0; i < 3; ++i) swarm.sceneDatabase[i] = db[i];
  swarm.bone(TEnemyBossBtfly::kFirstSwarm);

  const acpCamera& view = *stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
  const auto project = [&](const _sVector3d& at, int& x, int& y) {
    _sVector3d p;
    view.getProject(&p, &at, nullptr);
    x = static_cast<int>(std::lround(p.x));
    y = static_cast<int>(std::lround(p.y));
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight && p.z > 0;
  };
  const auto world = [&](const _sVector3d& p) {
    const _sMatrix34& m = boss->m_mtxRoot;
    return _sVector3d{m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
                      m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
                      m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
  };
  // The screen box of the boss-frame box lo..hi, grown by `margin` pixels.
  const auto screenBox = [&](const _sVector3d& lo, const _sVector3d& hi, int margin, int box[4]) {
    box[0] = box[1] = 1 << 30;
    box[2] = box[3] = -(1 << 30);
    for (int c = 0; c < 8; ++c) {
      const _sVector3d corner = {c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z};
      int x = 0, y = 0;
      project(world(corner), x, y);
      box[0] = std::min(box[0], x - margin);
      box[1] = std::min(box[1], y - margin);
      box[2] = std::max(box[2], x + margin);
      box[3] = std::max(box[3], y + margin);
    }
  };
  // Minis whose centre shows a swarm colour, of those in view, and swarm
  // pixels outside the box.
  const auto probe = [&](const std::vector<u8>& shown, const int box[4], int& inView, int& shownAt, int& outside) {
    inView = shownAt = outside = 0;
    for (const TEnemyBtflyMini* m : swarm.slots) {
      if (m == nullptr) continue;
      int x = 0, y = 0;
      if (!project(m->position(), x, y)) continue;
      ++inView;
      shownAt += swarmColour(pixel(shown, x, y)) ? 1 : 0;
    }
    for (int y = 0; y < kHeight; y += 4) {
      for (int x = 0; x < kWidth; x += 4) {
        const bool in = x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
        if (!in && swarmColour(pixel(shown, x, y))) ++outside;
      }
    }
  };
  const auto run = [&](int n, bool sync) {
    for (int i = 0; i < n; ++i) {
      frame(stack, [&] {
        look();
        if (sync) swarm.syncToBoss = true;
        m_tasks->execute();
      });
    }
  };

  // Formation A: the lens with its scatter (x 80 + 40, y 15 + 30 + the
  // wobble's 20, z -130 to -320 with 40 of scatter and 20 of wobble).
  run(90, false);
  std::vector<u8> shown = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/btfly_swarm_a.png");
  int box[4];
  screenBox({-130, -75, -370}, {130, 75, -80}, 12, box);
  int inView = 0, shownAt = 0, outside = 0;
  probe(shown, box, inView, shownAt, outside);
  EXPECT_GT(inView, 100);
  EXPECT_GT(shownAt, inView * 3 / 4) << inView << " in view";
  EXPECT_EQ(outside, 0);

  // Formation B: every mini takes a ball place and snaps to it.
  swarm.formationB = true;
  run(3, true);
  run(2, false);
  shown = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/btfly_swarm_b.png");
  const float R = 50.0f * std::numbers::sqrt2_v<float> + 20.0f;  // the ball and the wobble
  screenBox({-R, -R, -250 - R}, {R, R, -250 + R}, 12, box);
  probe(shown, box, inView, shownAt, outside);
  EXPECT_GT(inView, 100);
  EXPECT_GT(shownAt, inView * 3 / 4) << inView << " in view";
  EXPECT_EQ(outside, 0);

  static_cast<ov::_sTask*>(boss)->terminate();
  m_tasks->execute();
  m_tasks->execute();
  delete_EnemyManager();
  m_tasks->execute();
}

}  // namespace

}  // namespace btfly_swarm_picture_gl_test
