// Background copies of scene objects on the engine's worker pool: posted,
// polled once a frame, then updated beside their sources.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "anim/tests/RigFixture.h"
#include "engine/runtime/System.h"

namespace scene_object_clone_test {

namespace {

using namespace animtest;
using ixo::Animation;
using ixo::SceneObject;

class SceneObjectBackgroundClone : public testing::Test {
 protected:
  // The pool is static, so it would outlive the test; TearDown also runs after a failed ASSERT has
  // left the test body early.
  void TearDown() override { ov::_sSystem::destroyThreadPool(); }
};

// Every node of every tree of two objects has the same world matrix.
void expectSameWorld(const SceneObject& a, const SceneObject& b) {
  // A fatal check returns only from this helper, and the caller goes on. Equal tree and node
  // counts are needed before the same indices can be used on both objects.
  ASSERT_EQ(a._treeNumber, b._treeNumber);
  for (u32 t = 0; t < a._treeNumber; ++t) {
    ASSERT_EQ(a._pTreeArray[t]->ulNodeNumber, b._pTreeArray[t]->ulNodeNumber);
    for (u32 i = 0; i < a._pTreeArray[t]->ulNodeNumber; ++i) {
      const _sSceneNode* x = vrtest::sceneNode(a._pTreeArray[t]->getNode(i));
      const _sSceneNode* y = vrtest::sceneNode(b._pTreeArray[t]->getNode(i));
      // Nodes that give no scene node in a are skipped; one that b alone lacks is a failure.
      if (x == nullptr) continue;
      ASSERT_NE(y, nullptr);
      vrtest::expectNear(y->mtxW, x->mtxW);
    }
  }
}

TEST_F(SceneObjectBackgroundClone, CopiesOnFourWorkersMoveLikeTheirSources) {
  SceneObject idle(nullptr, nullptr, false, ~0u, 1, 1, 1);
  SceneObject::BackgroundCloneUtil without(&idle, &idle);
  EXPECT_FALSE(without.executeClone());  // no pool

  ov::_sSystem::nWorkerThreads = 4;
  ASSERT_TRUE(ov::_sSystem::createThreadPool());
  ixo::writer::Animation walk("walk", 20), wave("wave", 20);
  ixo::writer::NodeTrack spine = still("spine"), arm = still("arm_L");
  // Index 2 is z and 3 is w: at frame 19 the spine's x is 1.9 and the arm's rotation is z 0.95
  // with w 1.
  for (int f = 0; f < 20; ++f) {
    spine.translationKeys[0].samples.push_back(0.1f * static_cast<f32>(f));
    arm.rotationKeys[2].samples.push_back(0.05f * static_cast<f32>(f));
    arm.rotationKeys[3].samples.push_back(1.0f);
  }
  walk.nodes = {spine, arm};
  wave.nodes = {arm};
  // Declared ahead of the objects that use their databases, so destroyed after them.
  Loaded walkFile(walk), waveFile(wave);

  constexpr int kObjects = 8;
  std::vector<std::unique_ptr<RigScene>> sources;
  std::vector<std::unique_ptr<SceneObject>> copies;
  std::vector<std::unique_ptr<SceneObject::BackgroundCloneUtil>> requests;
  for (int i = 0; i < kObjects; ++i) {
    auto& scene = sources.emplace_back(std::make_unique<RigScene>());
    SceneObject& object = scene->object;
    object.addResource(walkFile.db, 0, true, false);
    // Odd objects pass true as the last argument, so both settings go through the clone.
    object.addResource(waveFile.db, 0, true, i % 2 == 1);
    // Each object gets its own frames and base, so copies swapped between requests would show.
    // Object 7 starts at frames 7 and 14, inside the 20.
    object._pAnimationArray[0]->start(Animation::PLAY_LOOP, static_cast<f32>(i));
    object._pAnimationArray[1]->_currentFrame = static_cast<f32>(2 * i);
    scene->tree(0).mtxBase = vrtest::transform(0.3f * static_cast<f32>(i), 1, static_cast<f32>(i), 0, 0);
    object.update();
    // The copy starts without trees, animation slots or blend layers, so what it has later came
    // from the clone.
    auto& copy = copies.emplace_back(std::make_unique<SceneObject>(nullptr, nullptr, true, ~0u, 0, 0, 0));
    requests.emplace_back(std::make_unique<SceneObject::BackgroundCloneUtil>(&object, copy.get()));
    ASSERT_TRUE(requests.back()->executeClone());
  }
  // Once a frame the owner polls; neither object is touched before done.
  for (int pending = kObjects; pending > 0;) {
    pending = 0;
    for (const auto& request : requests) pending += request->isDone() ? 0 : 1;
    if (pending > 0) std::this_thread::yield();
  }
  for (int i = 0; i < kObjects; ++i) {
    SCOPED_TRACE(i);
    SceneObject& source = sources[i]->object;
    SceneObject& copy = *copies[i];
    // Each object is given its own animations, with the same weights, so a copy that still leaned
    // on its source would differ.
    for (SceneObject* o : {&source, &copy}) {
      o->addAnimBlend(o->_pAnimationArray[0], 1.0f);
      o->addAnimBlend(o->_pAnimationArray[1], 0.5f);
      o->update();
    }
    expectSameWorld(source, copy);
    EXPECT_EQ(copy._pAnimationArray[0]->_currentFrame, source._pAnimationArray[0]->_currentFrame);
  }
  for (auto& copy : copies) {
    copy->destroy();
    copy->destroy();  // again: nothing
  }
  copies.clear();  // deleting runs destroy once more
}

}  // namespace

}  // namespace scene_object_clone_test
