// The render adapter's environment: deferred deletion, environments and
// their camera lists, the attribute and matrix stacks, the current-matrix
// functions, the screen queries, the tool blend modes and the store's limits.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/runtime/gl/Render.h"
#include "layout/render/QvMatrix.h"
#include "layout/render/QvScreen.h"
#include "layout/tests/RenderFixtures.h"

namespace render_test {

namespace {

using ov::_sSystem;
using rendertest::RenderSuite;

// A container that says when it is deleted and may release another object
// from its destructor.
class Probe : public QvContainer {
 public:
  // The counter is borrowed and shared by several probes, so it must outlive every probe that
  // points at it, including those still waiting in the delete list. A null second argument makes a
  // probe whose destructor releases nothing.
  explicit Probe(int* deleted, Probe* releases = nullptr) : m_deleted(deleted), m_releases(releases) {}
  ~Probe() override {
    ++*m_deleted;
    // This runs while DeleteCheck or DeleteAll is walking the list, so the entry it adds extends
    // the list in the middle of a pass.
    if (m_releases != nullptr) release(m_releases);
  }
  static void release(Probe* p) {
    // A count of 1 buys one pass: the first DeleteCheck takes it to 0 and the next one deletes.
    // The count has to be set before Destroy puts the object on the list.
    p->_deleteCount = 1;
    p->Destroy();
  }

 private:
  int* m_deleted;
  Probe* m_releases;
};

using DeferredDeletion = RenderSuite;

TEST_F(DeferredDeletion, AReleasedObjectLivesUntilTheSecondCheck) {
  int deleted = 0;
  Probe::release(new Probe(&deleted));
  QvContainer::DeleteCheck();
  EXPECT_EQ(deleted, 0);
  QvContainer::DeleteCheck();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(QvContainer::getDeleteListCount(), 0u);

  // Released twice, listed once.
  auto* twice = new Probe(&deleted);
  Probe::release(twice);
  Probe::release(twice);
  // A second entry for the same object would have it deleted twice, so Destroy must recognise an
  // object that is already waiting.
  EXPECT_EQ(QvContainer::getDeleteListCount(), 1u);
  QvContainer::DeleteCheck();
  QvContainer::DeleteCheck();
  EXPECT_EQ(deleted, 2);
}

TEST_F(DeferredDeletion, WhatADestructorReleasesIsExaminedInTheSamePass) {
  int deleted = 0;
  auto* inner = new Probe(&deleted);
  Probe::release(new Probe(&deleted, inner));
  QvContainer::DeleteCheck();
  QvContainer::DeleteCheck();  // the outer one goes; the inner one lands behind it
  EXPECT_EQ(deleted, 1);
  // The outer probe held entry 0, so the one released by its destructor is appended at entry 1,
  // which the running pass has still to reach.
  EXPECT_EQ(QvContainer::_ppDestroyList[1], inner);
  EXPECT_EQ(inner->_deleteCount, 0) << "counted down in the pass that released it";
  // One more pass is enough for the inner probe, since its count went from 1 to 0 in the pass that
  // released it. It goes on the third check, not the fourth.
  QvContainer::DeleteCheck();
  EXPECT_EQ(deleted, 2);
}

TEST_F(DeferredDeletion, AFullListGrowsAndDeleteAllEmptiesIt) {
  // Room for two entries, so the third release below finds the list full; the size then reads
  // exactly 3.
  QvContainer::Init(2);
  int deleted = 0;
  for (int i = 0; i < 3; ++i) Probe::release(new Probe(&deleted));
  EXPECT_EQ(QvContainer::getDeleteListSize(), 3u);
  QvContainer::DeleteCheck();
  QvContainer::DeleteCheck();
  EXPECT_EQ(deleted, 3);

  // DeleteAll: at once, and also what the destructors release.
  Probe::release(new Probe(&deleted, new Probe(&deleted, new Probe(&deleted))));
  QvContainer::DeleteAll();
  // Three from the first half plus a chain of three. Only the outermost was listed when DeleteAll
  // began; the other two arrive from destructors while it runs, and it goes on until none is left.
  EXPECT_EQ(deleted, 6);
  EXPECT_EQ(QvContainer::getDeleteListCount(), 0u);
}

using Environments = RenderSuite;

TEST_F(Environments, TheFirstIsTheDefaultWithItsCamera) {
  // A stale value planted before the map exists, to show that creating the first environment
  // clears the camera table.
  QvEnv::_cameraID2SceneManIDTable[7] = 99;
  // Has to be set before the first environment is created, because that call allocates the
  // particle buffer with this many vertices.
  QvEnv::_particleVtxBufSize = 16;
  ov::_sSceneManager* main = manager(8);
  ASSERT_EQ(QvEnv::_pEnvMap, nullptr);
  // The flag makes this the default environment and gives it a camera. A camera id of 0 means the
  // scene manager's own id, so table entry 8 receives 8.
  QvEnv* env = QvEnv::createQvEnv(main, true, 0);
  ASSERT_NE(QvEnv::_pEnvMap, nullptr);
  EXPECT_EQ(QvEnv::_cameraID2SceneManIDTable[7], 0u) << "zeroed with the map";
  EXPECT_EQ(QvEnv::_cameraID2SceneManIDTable[8], 8u) << "camera id 0: the manager's own id";
  EXPECT_EQ(QvEnv::get(8), env);
  EXPECT_EQ(g_pEnv, env);
  EXPECT_EQ(QvEnv::_defaultID, 8u);
  EXPECT_EQ(QvEnv::_currentIndex, 8u);
  ASSERT_NE(QvEnv::_pDefaultCamera, nullptr);
  // The default camera wraps the engine camera already attached to the manager instead of bringing
  // its own, hence the null resource.
  EXPECT_EQ(QvEnv::_pDefaultCamera->_pCamera, main->getAttachedCamera());
  EXPECT_EQ(QvEnv::_pDefaultCamera->_pResource, nullptr);
  EXPECT_EQ(env->_cameraCount, 1);
  EXPECT_EQ(env->_pCurrentCamera, QvEnv::_pDefaultCamera);
  // The default camera sits in the camera list but has no name, so looking cameras up by name does
  // not find it.
  EXPECT_TRUE(env->_pQvCameraMap->empty());
  EXPECT_EQ(env->_pSceneManager, main);
  EXPECT_EQ(env->_autoPerPixel, 0);
  QvParticleVertex* particles = QvEnv::_pParticleVertexBuffer;
  ASSERT_NE(particles, nullptr);
  EXPECT_EQ(QvEnv::_particleVertexBufferCount, 16u);

  // A second environment: a camera id of its own; the buffer stays.
  ov::_sSceneManager* other = manager(1);
  // Without the flag the environment gets no camera, and neither the default id nor the current
  // environment moves. Table entry 5 maps the given camera id to manager 1.
  QvEnv* second = QvEnv::createQvEnv(other, false, 5);
  EXPECT_EQ(QvEnv::_cameraID2SceneManIDTable[5], 1u);
  EXPECT_EQ(QvEnv::_pParticleVertexBuffer, particles);
  EXPECT_EQ(g_pEnv, env);
  EXPECT_EQ(second->_cameraCount, 0);

  QvEnv::setCurrent(1);
  EXPECT_EQ(g_pEnv, second);
  EXPECT_EQ(ov::_sPrimitive::pSceneManagerCurrent, other);
  // Id 0 stands for the default environment, here 8; the current index stores the resolved id, not
  // the 0. The engine's current scene manager has to change along with g_pEnv.
  QvEnv::setCurrent(0);
  EXPECT_EQ(g_pEnv, env);
  EXPECT_EQ(QvEnv::_currentIndex, 8u);
  EXPECT_EQ(ov::_sPrimitive::pSceneManagerCurrent, main);

  // Refusals: an id without an environment, a camera id past the table, an
  // id that has an environment already (the first stays, the second is
  // released).
  console.clear();
  QvEnv::setCurrent(30);
  EXPECT_EQ(g_pEnv, env);
  EXPECT_EQ(QvEnv::_currentIndex, 8u);
  EXPECT_TRUE(console.contains("[Fnk][Err]"));
  console.clear();
  // One call breaks two rules and both are reported. The caller gets the environment that manager
  // 1 already had, not null.
  EXPECT_EQ(QvEnv::createQvEnv(other, false, 48), second);
  EXPECT_TRUE(console.contains("[Fnk][Err] QvEnv::createQvEnv: scene manager 1 has an environment already"));
  EXPECT_TRUE(console.contains("[Fnk][Err] QvEnv::createQvEnv: camera id 48"));
  EXPECT_EQ(QvEnv::get(1), second);
}

TEST_F(Environments, TerminationReleasesEveryCamera) {
  ov::_sSceneManager* main = manager(8);
  QvEnv* env = QvEnv::createQvEnv(main, true, 0);
  auto* named = new QvCamera;
  env->registCamera("named", named);
  // Clears the map, the default camera, the particle buffer and the current ids together, so a
  // later createQvEnv starts again as the first.
  QvEnv::TerminateQvEnv();
  EXPECT_EQ(QvEnv::_pEnvMap, nullptr);
  EXPECT_EQ(QvEnv::_pDefaultCamera, nullptr);
  EXPECT_EQ(QvEnv::_pParticleVertexBuffer, nullptr);
  EXPECT_EQ(QvEnv::_defaultID, 0u);
  EXPECT_EQ(QvEnv::_currentIndex, 0u);
  EXPECT_EQ(g_pEnv, nullptr);
  EXPECT_EQ(QvEnv::get(8), nullptr);
  // The named camera waits in the deferred-delete list.
  EXPECT_EQ(QvContainer::getDeleteListCount(), 1u);
  EXPECT_EQ(QvContainer::_ppDestroyList[0], named);
  // The default camera object goes but the engine camera it wrapped belongs to the manager, so it
  // must stay attached and alive.
  EXPECT_EQ(main->getAttachedCamera(), &managers[0]->camera) << "the borrowed camera stays";
}

// An empty camera driving an engine camera of the test's.
struct Cameras {
  // Storage for the engine cameras that the QvCamera objects point into; it is never handed over
  // to them.
  ov::_sCamera engine[10];
  // The caller owns the result until it is registered under a name, from when the environment
  // releases it.
  QvCamera* make(int i) {
    auto* c = new QvCamera;
    c->_pCamera = &engine[i];
    return c;
  }
};

TEST_F(Environments, CameraListsAndSelection) {
  ov::_sSceneManager* layer = manager(2);
  QvEnv* env = QvEnv::createQvEnv(layer, false, 0);
  Cameras c;
  QvCamera* a = c.make(0);
  QvCamera* b = c.make(1);
  env->registCamera("a", a);
  EXPECT_EQ(env->_pCurrentCamera, a);
  EXPECT_EQ(layer->getAttachedCamera(), &c.engine[0]) << "selected and attached";
  // The name decides, so b is not taken under a name in use, and the test can still register it as
  // "b" below.
  env->registCamera("a", b);  // a registered name: nothing changes
  EXPECT_EQ(env->_cameraCount, 1);
  EXPECT_EQ(env->getCamera("a"), a);
  EXPECT_EQ(env->_pQvCameraMap->size(), 1u);
  env->registCamera("b", b);
  EXPECT_EQ(env->getCamera("b"), b);
  EXPECT_EQ(env->getCamera("c"), nullptr);
  EXPECT_EQ(env->isRegisted(&c.engine[1]), 1);
  EXPECT_EQ(env->isRegisted(&c.engine[2]), 0);

  // The index past the count falls back to entry 0.
  QvEnv::setCameraResourceIndex(1);
  EXPECT_EQ(env->_pCurrentCamera, b);
  EXPECT_EQ(layer->getAttachedCamera(), &c.engine[1]);
  // Two cameras are listed, so index 5 is out of range and selects entry 0 instead of leaving the
  // old choice.
  QvEnv::setCameraResourceIndex(5);
  EXPECT_EQ(env->_pCurrentCamera, a);
  EXPECT_EQ(layer->getAttachedCamera(), &c.engine[0]);
  env->SetCameraByIndex(1);
  EXPECT_EQ(env->_pCurrentCamera, b);
  // Puts the selected index back to 0; the checks below on which camera is current depend on it.
  QvEnv::setCameraResourceIndex(0);

  // Without automatic attachment SetCamera only appends.
  FnkDataInst::_bAutoAttachCamera = false;
  QvCamera* third = c.make(2);
  env->SetCamera(third);
  EXPECT_EQ(env->_pCurrentCamera, a);
  EXPECT_EQ(env->_cameraCount, 3);
  // The flag is static and outlives this environment, so it must be restored. A failed EXPECT does
  // not leave the test, so this line is still reached.
  FnkDataInst::_bAutoAttachCamera = true;

  // Removing the first of three leaves its entry empty; the next camera is
  // appended at the count, over the third.
  env->removeCamera(a);
  EXPECT_EQ(env->_pCameraList[0], nullptr);
  EXPECT_EQ(env->_cameraCount, 2);
  EXPECT_EQ(env->getCamera("a"), nullptr);
  QvCamera* fourth = c.make(3);
  env->SetCamera(fourth);
  EXPECT_EQ(env->_pCameraList[2], fourth);
  EXPECT_EQ(env->_cameraCount, 3);
  EXPECT_EQ(env->_pCurrentCamera, nullptr) << "entry 0 is empty: nothing is selected";
  EXPECT_EQ(layer->getAttachedCamera(), &c.engine[0]) << "and the manager keeps its camera";

  // Eight at most; the count never goes below zero.
  std::vector<QvCamera*> more;
  // Six more cameras on a count of 3: five fill the list to 8 and the sixth is refused with an
  // error.
  for (int i = 4; i < 10; ++i) {
    more.push_back(c.make(i));
    env->SetCamera(more.back());
  }
  EXPECT_EQ(env->_cameraCount, 8);
  EXPECT_TRUE(console.contains("[Fnk][Err] QvEnv: an environment holds 8 cameras"));
  // Ten calls against a count of 8, so the count has to stop at zero instead of reaching -2.
  for (int i = 0; i < 10; ++i) env->removeCamera(nullptr);
  EXPECT_EQ(env->_cameraCount, 0);

  // None of these is in the name map any more, or ever was, so the test deletes them. Deleting b
  // here as well would free it twice.
  for (QvCamera* camera : {a, third, fourth}) delete camera;
  for (QvCamera* camera : more) delete camera;
  // b stays in the name map: the environment releases it.
}

using Stacks = RenderSuite;

// A push fills the new level from _savedAttribute, not from the level below, and a pop copies the
// level it uncovers into that record. So level 1's red of 0.25 is not seen by the first push to
// level 2, which reads 1.0; after the pop has saved level 1, the next push does inherit it.
TEST_F(Stacks, ANewAttributeLevelStartsFromTheSavedRecord) {
  QvEnv* env = QvEnv::createQvEnv(manager(8), true, 0);
  EXPECT_EQ(env->GetAttribute(), &env->_attributeStack[0]);
  env->PushAttribute();
  env->GetAttribute()->color = {0.25f, 0.5f, 0.75f, 1.0f};
  env->PushAttribute();
  EXPECT_EQ(env->_attributeDepth, 2u);
  EXPECT_EQ(env->GetAttribute()->color.r, 1.0f) << "the saved record, not level 1";
  env->PopAttribute();
  EXPECT_EQ(env->_savedAttribute.color.r, 0.25f) << "the uncovered level is saved";
  env->PushAttribute();
  EXPECT_EQ(env->GetAttribute()->color.g, 0.5f);
  env->PopAttribute();
  env->PopAttribute();
  EXPECT_EQ(env->_attributeDepth, 0u);

  console.clear();
  env->PopAttribute();
  EXPECT_EQ(env->GetAttribute(), &env->_attributeStack[0]);
  EXPECT_TRUE(console.contains("[Fnk][Err] QvEnv::PopAttribute"));
  // From depth 0 the first 255 pushes succeed and the other 45 are refused, leaving the top on the
  // last entry, index 255.
  for (int i = 0; i < 300; ++i) env->PushAttribute();
  EXPECT_EQ(env->_attributeDepth, 255u);
  EXPECT_EQ(env->GetAttribute(), &env->_attributeStack[255]);
  EXPECT_TRUE(console.contains("[Fnk][Err] QvEnv::PushAttribute"));

  const QvAttribute fresh;
  EXPECT_EQ(fresh.flags, 0u);
  EXPECT_EQ(fresh._index0, -1);
  EXPECT_EQ(fresh._scale, 1.0f);
  EXPECT_EQ(fresh._byte, 127);
  EXPECT_EQ(fresh.blendMode, 0);
}

// Combines a turn about three axes, a translation and unequal scales, so that a dropped element or
// a product taken in the wrong order changes the result.
ZvMatrix sample() {
  ZvMatrix m;
  ZvMatrixInit(&m);
  ZvMatrixRotateXYZ(&m, 1000, 2000, 3000);
  ZvMatrixTranslateXYZ(&m, 1.5f, -2.0f, 3.25f);
  ZvMatrixScaleXYZ(&m, 2.0f, 0.5f, 1.25f);
  return m;
}

// Runs each stack function and its library counterpart from the same starting matrix and compares
// the bytes. There is no tolerance, so a wrapper must do the same float operations in the same
// order, not merely an equivalent calculation.
TEST_F(Stacks, EachMatrixFunctionIsItsLibraryCallOnTheStackTop) {
  const KfVector v{0.5f, -1.5f, 2.0f, 7.0f};
  const ZvRotation r{100, 2000, -3000};
  const ZvMatrix other = sample();
  struct Row {
    const char* name;
    std::function<void()> qv;
    std::function<void(ZvMatrix*)> zv;
  };
  const Row rows[] = {
      {"Unit", [] { QvMatrixUnit(); }, [](ZvMatrix* m) { ZvMatrixInit(m); }},
      {"Set", [&] { QvMatrixSet(&other); }, [&](ZvMatrix* m) { *m = other; }},
      {"Translate", [&] { QvMatrixTranslate(&v); }, [&](ZvMatrix* m) { ZvMatrixTranslate(m, &v); }},
      {"TranslateX", [] { QvMatrixTranslateX(3); }, [](ZvMatrix* m) { ZvMatrixTranslateX(m, 3); }},
      {"TranslateY", [] { QvMatrixTranslateY(3); }, [](ZvMatrix* m) { ZvMatrixTranslateY(m, 3); }},
      {"TranslateZ", [] { QvMatrixTranslateZ(3); }, [](ZvMatrix* m) { ZvMatrixTranslateZ(m, 3); }},
      {"TranslateXYZ", [] { QvMatrixTranslateXYZ(1, 2, 3); }, [](ZvMatrix* m) { ZvMatrixTranslateXYZ(m, 1, 2, 3); }},
      {"Rotate", [&] { QvMatrixRotate(&r); }, [&](ZvMatrix* m) { ZvMatrixRotate(m, &r); }},
      {"RotateX", [] { QvMatrixRotateX(5000); }, [](ZvMatrix* m) { ZvMatrixRotateX(m, 5000); }},
      {"RotateY", [] { QvMatrixRotateY(5000); }, [](ZvMatrix* m) { ZvMatrixRotateY(m, 5000); }},
      {"RotateZ", [] { QvMatrixRotateZ(5000); }, [](ZvMatrix* m) { ZvMatrixRotateZ(m, 5000); }},
      {"RotateXYZ", [] { QvMatrixRotateXYZ(1, 2000, 3); }, [](ZvMatrix* m) { ZvMatrixRotateXYZ(m, 1, 2000, 3); }},
      {"Scale", [&] { QvMatrixScale(&v); }, [&](ZvMatrix* m) { ZvMatrixScale(m, &v); }},
      {"ScaleX", [] { QvMatrixScaleX(2); }, [](ZvMatrix* m) { ZvMatrixScaleX(m, 2); }},
      {"ScaleY", [] { QvMatrixScaleY(2); }, [](ZvMatrix* m) { ZvMatrixScaleY(m, 2); }},
      {"ScaleZ", [] { QvMatrixScaleZ(2); }, [](ZvMatrix* m) { ZvMatrixScaleZ(m, 2); }},
      {"ScaleXYZ", [] { QvMatrixScaleXYZ(2, 3, 4); }, [](ZvMatrix* m) { ZvMatrixScaleXYZ(m, 2, 3, 4); }},
      {"Mul", [&] { QvMatrixMul(&other); }, [&](ZvMatrix* m) { ZvMatrixMul(m, &other, nullptr); }},
  };
  QvEnv::createQvEnv(manager(8), true, 0);
  QvMatrixPush();  // a level above the base, as drawing code works
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZvMatrix expected = sample();
    // Every row starts again from the sample, so an error in one row cannot carry into the next.
    // The stack must hold a copy, since the next line alters this matrix in place.
    QvMatrixSet(&expected);
    row.zv(&expected);
    row.qv();
    EXPECT_EQ(std::memcmp(QvMatrixGetCurrent(), &expected, sizeof expected), 0);
    // The current matrix is the engine's own stack entry, not a duplicate, so engine code reading
    // the stack sees every change at once.
    EXPECT_EQ(QvMatrixGetCurrent(), reinterpret_cast<ZvMatrix*>(ov::_sMatrixStack::pCurrentMtxStack));
  }

  // The readers.
  const ZvMatrix m = sample();
  QvMatrixSet(&m);
  const KfVector in[2] = {v, {3, 2, 1, 0}};
  // Both sides start zeroed, so a component that a call leaves unwritten still compares equal byte
  // for byte.
  KfVector got[2] = {}, want[2] = {};
  QvMatrixCalcPoint(&got[0], &in[0]);
  ZvMatrixCalcPoint(&want[0], &m, &in[0]);
  EXPECT_EQ(std::memcmp(got, want, sizeof(KfVector)), 0);
  QvMatrixCalcVector(&got[0], &in[0]);
  ZvMatrixCalcVector(&want[0], &m, &in[0]);
  EXPECT_EQ(std::memcmp(got, want, sizeof(KfVector)), 0);
  // The array forms are compared over both elements, where the single forms above check only the
  // first.
  QvMatrixCalcPoints(got, 2, in);
  ZvMatrixCalcPoints(want, &m, 2, in);
  EXPECT_EQ(std::memcmp(got, want, sizeof got), 0);
  QvMatrixCalcVectors(got, 2, in);
  ZvMatrixCalcVectors(want, &m, 2, in);
  EXPECT_EQ(std::memcmp(got, want, sizeof got), 0);
  QvMatrixGetTranslate(&got[0]);
  ZvMatrixGetTranslate(&want[0], &m);
  EXPECT_EQ(std::memcmp(got, want, sizeof(KfVector)), 0);
}

TEST_F(Stacks, TheMatrixStackCopiesOnPushAndKeepsItsBounds) {
  QvEnv::createQvEnv(manager(8), true, 0);
  EXPECT_EQ(ov::_sMatrixStack::mtx_stack_count, 0);
  EXPECT_EQ(std::memcmp(QvMatrixGetCurrent(), &ov::_sSerial::_sMatrix44::unit, sizeof(ZvMatrix)), 0);
  const ZvMatrix m = sample();
  QvMatrixSet(&m);
  QvMatrixPush();
  EXPECT_EQ(ov::_sMatrixStack::mtx_stack_count, 1);
  EXPECT_EQ(std::memcmp(QvMatrixGetCurrent(), &m, sizeof m), 0);
  // Overwrites the pushed level only; the pop must then bring back the sample, which proves that
  // the push copied the matrix.
  QvMatrixUnit();
  QvMatrixPop();
  EXPECT_EQ(std::memcmp(QvMatrixGetCurrent(), &m, sizeof m), 0);

  console.clear();
  QvMatrixPop();
  EXPECT_EQ(ov::_sMatrixStack::mtx_stack_count, 0);
  EXPECT_TRUE(console.contains("[Fnk][Err] QvEnv::PopMatrix"));
  // The stack has 16 levels, 0 to 15. From the base 15 pushes succeed and the last 5 are refused
  // without moving the top.
  for (int i = 0; i < 20; ++i) QvMatrixPush();
  EXPECT_EQ(ov::_sMatrixStack::mtx_stack_count, 15);
  EXPECT_EQ(ov::_sMatrixStack::pCurrentMtxStack, ov::_sMatrixStack::mtx_table[15]);
  EXPECT_TRUE(console.contains("[Fnk][Err] QvEnv::PushMatrix"));
}

TEST_F(Stacks, TheScreenQueries) {
  // The 1 by 3 window catches integer halving: its centre must come out as 0.5 and 1.5.
  for (auto [w, h] : {std::pair{640u, 480u}, {2048u, 768u}, {1u, 3u}}) {
    _sSystem::ulWindowSizeX = w;
    _sSystem::ulWindowSizeY = h;
    float x = 0, y = 0;
    // The aspect and the 2D centre are fixed values that do not follow the window, while GetCenter
    // and GetSize are in pixels.
    QvScreen::GetAspect2D(&x, &y);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    QvScreen::GetCenter2D(&x, &y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 0.5f);
    QvScreen::GetCenter(&x, &y);
    EXPECT_EQ(x, w * 0.5f);
    EXPECT_EQ(y, h * 0.5f);
    QvScreen::GetSize(&x, &y);
    EXPECT_EQ(x, static_cast<float>(w));
    EXPECT_EQ(QvSystemGetDisplayHeight(), static_cast<float>(h));
    // The answer is 1 even with null pointers and a negative last argument, so callers cannot use
    // it to cull anything.
    EXPECT_EQ(QvScreen::CheckInnerSphere(nullptr, nullptr, -1.0f), 1);
  }
}

TEST_F(Stacks, ToolBlendModesSetTheRenderersFactors) {
  // mode | glBlendFunc arguments (empty: nothing set)
  const std::pair<u32, std::string> rows[] = {
      {0, ""},
      {1, "glBlendFunc(768, 0)"},
      {2, "glBlendFunc(0, 774)"},
      {3, "glBlendFunc(770, 771)"},
      {4, "glBlendFunc(770, 1)"},
      {5, "glBlendFunc(0, 768)"},
      {6, "glBlendFunc(0, 768)"},
      {7, "glBlendFunc(775, 0)"},
      {8, "glBlendFunc(772, 773)"},
      {9, "glBlendFunc(772, 1)"},
      {10, ""},
  };
  for (const auto& [mode, call] : rows) {
    SCOPED_TRACE(mode);
    // Each row starts from subtractive blending so that the return to add needs a real call. The
    // log is cleared afterwards, leaving only what ExecBlendMode itself issues.
    ov::_sRender::setBlendMode(ov::_sScene::BLEND_SUB, ov::_sScene::BLEND_ONE, ov::_sScene::BLEND_ONE);
    s_gl->calls.clear();
    QvEnv::ExecBlendMode(mode);
    if (call.empty()) {
      // Modes 0 and 10 make no GL call at all, not even for the equation, so the blending set
      // before them stays in force.
      EXPECT_TRUE(s_gl->calls.empty());
    } else {
      EXPECT_EQ(s_gl->count(call), 1u);
      EXPECT_EQ(s_gl->countOf("glBlendEquationEXT"), 1u) << "back to add";
    }
  }
}

TEST_F(Stacks, TheFramesSlotsAndTheStoresLimits) {
  ov::_sSceneManager* main = manager(8);
  QvEnv* env = QvEnv::createQvEnv(main, true, 0);
  EXPECT_EQ(env->GetRestVertexCount(), 10240);
  main->beginPacketList();
  const u32 before = main->getQueuedPacketNumber();
  env->AddCallback();
  EXPECT_EQ(main->getQueuedPacketNumber(), before + 1);
  env->_primitiveCount = 7;
  env->_vertexCount = 300;
  // The remainder is the capacity less the vertices used: 10240 - 300 = 9940. Drawing resets both
  // counts, which makes the whole capacity available again.
  EXPECT_EQ(env->GetRestVertexCount(), 9940);
  QvEnv::DrawAllPrimitive(env);
  EXPECT_EQ(env->_primitiveCount, 0u);
  EXPECT_EQ(env->GetRestVertexCount(), 10240);

  // 8,533 textured vertices or 4,266 particles fit; the next is refused.
  struct Row {
    u32 type;
    s32 fits;
  };
  // A particle takes twice the room of a textured vertex: half of 8533, rounded down, is 4266.
  for (Row row : {Row{0, 8533}, Row{1, 4266}}) {
    SCOPED_TRACE(row.type);
    console.clear();
    // The store is emptied first, then given its type and corner count, and only then its
    // vertices, because the type decides how many fit.
    env->ResetPrimitiveStore();
    env->SetPrimitiveStoreType(row.type);
    env->SetPrimitiveStoreCorner(4);
    const QvParticleVertex record{};
    // The bound is inclusive, so one vertex more than fits is offered. It is dropped with an error
    // and the count stays at the limit.
    for (s32 i = 0; i <= row.fits; ++i) env->AddPrimitiveStoreVertex(&record);
    EXPECT_EQ(env->_storeCount, row.fits);
    EXPECT_TRUE(console.contains("[Fnk][Err] QvEnv::AddPrimitiveStoreVertex"));
    // Entering the primitive clears the corner count along with the vertices, so the corner has to
    // be set again before the store is next filled.
    env->EntryPrimitiveStore();
    EXPECT_EQ(env->_storeCount, 0);
    EXPECT_EQ(env->_storeCorner, 0u);
  }
}

}  // namespace

}  // namespace render_test
