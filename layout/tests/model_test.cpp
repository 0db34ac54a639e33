// Model instances over writer-made databases: the draw's settings read back
// from the first tree, node queries, UV offsets, the release of models,
// textures, motions and instances, a camera motion stepped through a matrix,
// and the frame-buffer UV scale of a texture resource.
#include <gtest/gtest.h>

#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/SceneObject.h"
#include "anim/tools/AnimWriter.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkMomLib.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvResource.h"
#include "layout/tests/RenderFixtures.h"

namespace model_test {

namespace {

using ov::_sSerial::_sColor8;

// Database "arm": skeleton "arm" with "root" at (0, 10, 0) and its child
// "hand" at (1, 0, 0), which carries a quad's shape header.
struct Arm {
  // The name goes to the database alone; the skeleton is "arm" in each one. That lets
  // ResourcesReleaseTheirDatabases load several at once and look them up by name.
  explicit Arm(const char* name = "arm") : b(name) {
    auto* header = b.addShapeHeader("quad", {{b.addQuad("q"), b.addMaterial("m")}});
    auto* skeleton = b.addSkeleton("arm");
    b.addBone(skeleton, "root", {.translation = {0, 10, 0}});
    b.addBone(skeleton, "hand", {.parent = "root", .shapeHeader = header, .translation = {1, 0, 0}});
  }
  ov::sdb::SceneBuilder b;
};

class Models : public rendertest::RenderSuite {
 protected:
  // The base set-up runs first, because the manager and the environment are built on it.
  void SetUp() override {
    RenderSuite::SetUp();
    main = manager(8);
    env = QvEnv::createQvEnv(main, true, 0);
  }
  void TearDown() override {
    // ResourcesReleaseTheirDatabases turns this static flag off. Resetting it here, and not at the
    // end of that test, also covers a test that stops early on a failed ASSERT, so later tests
    // start with the delay on.
    VudFenwirthSystem::_bEnableDelayRelease = true;
    RenderSuite::TearDown();
  }
  static const ov::_sModel& firstModel(const QvObject3D& object) {
    // Needs an object with at least one tree that has a model node; neither the array nor the map
    // is checked for being empty.
    const ov::_sTree* tree = object._pSceneObject->_pTreeArray[0];
    return *tree->mapModelNode.begin()->second->getModel();
  }
  static ZvMatrix translation(float x, float y, float z) {
    ZvMatrix m;
    ZvMatrixInit(&m);
    ZvMatrixTranslateXYZ(&m, x, y, z);
    return m;
  }

  ov::_sSceneManager* main = nullptr;
  QvEnv* env = nullptr;
};

TEST_F(Models, TheDrawConfiguresTheFirstTreeFromTheCurrentAttribute) {
  Arm arm;
  QvModel model(arm.b.database(), false);
  QvObject3D object(&model, nullptr);
  ASSERT_EQ(object._pSceneObject->_treeNumber, 1u);
  // One reference serves the whole test: each Draw writes its settings into this same model.
  const ov::_sModel& m = firstModel(object);
  QvAttribute& a = *env->GetAttribute();
  a.blendMode = 4;
  // Red lies above 1 to show clamping: the filter colour expected below is 255 for 2.0 and 127 for
  // 0.5, as 127.5 is truncated.
  a.color = {2.0f, 0.5f, 0.0f, 1.0f};

  // flags | forced blend | forced alpha | filter
  struct Row {
    u32 flags;
    bool blend, alpha, filter;
  };
  // Bit 0x4 forces both blend and alpha, 0x8 alpha alone, and 0x8000000 added to 0x4 takes the
  // alpha off again. Either 0x1 or 0x10000000 turns the filter on. The last row, with no flags,
  // shows that a draw clears what earlier draws set.
  for (Row row : {Row{0x4, true, true, false}, Row{0x8, false, true, false}, Row{0x8000004, true, false, false},
                  Row{0x1, false, false, true}, Row{0x10000000, false, false, true}, Row{0, false, false, false}}) {
    SCOPED_TRACE(row.flags);
    a.flags = row.flags;
    EXPECT_EQ(object.Draw(), 1);
    EXPECT_EQ((m.ulFlags & ov::_sModel::FLAG_FORCED_BLEND_MODE) != 0, row.blend);
    EXPECT_EQ((m.ulFlags & ov::_sModel::FLAG_FORCED_ALPHA) != 0, row.alpha);
    EXPECT_EQ((m.ulFlags & ov::_sModel::FLAG_FILTER_COLOR) != 0, row.filter);
    if (row.blend) {
      // Blend mode 4 is additive: the source weighted by its alpha, added to the full destination.
      EXPECT_EQ(m.getBlendFactorSrc(), ov::_sScene::BLEND_SRC_ALPHA);
      EXPECT_EQ(m.getBlendFactorDst(), ov::_sScene::BLEND_ONE);
    }
    if (row.filter) {
      EXPECT_EQ(m.getFilterColor(), _sColor8(255, 127, 0, 255));
    }
  }

  // UV offsets of layers 0 and 1; others change nothing. The sort group and
  // the current matrix as the base.
  object.SetUvOffset(0, 0.25f, 0.5f);
  // This overload takes the layer last. With the addition on the next line, layer 1 ends at 0.75 +
  // 0.25 = 1 and 1 + 0 = 1.
  object.SetUvOffset(0.75f, 1.0f, u8{1});
  object.AddUvOffset(1, 0.25f, 0.0f);
  object.SetUvOffset(2, 9.0f, 9.0f);
  object.SetUvOffset(-1, 9.0f, 9.0f);
  float u = -1, v = -1;
  // A layer out of range leaves the outputs untouched, so u keeps its -1.
  object.GetUvOffset(5, &u, &v);
  EXPECT_EQ(u, -1.0f);
  // The sort group and the matrix are set on the environment, not on the object, so they must be
  // in place before the Draw below picks them up.
  env->SetSortGroup(12);
  const ZvMatrix placement = translation(3, 4, 5);
  QvEnv::SetCurrentMatrix(&placement);
  object.Draw();
  EXPECT_EQ(m.getUVOffset(0).x, 0.25f);
  EXPECT_EQ(m.getUVOffset(0).y, 0.5f);
  EXPECT_EQ(m.getUVOffset(1).x, 1.0f);
  EXPECT_EQ(m.getUVOffset(1).y, 1.0f);
  EXPECT_EQ(m.getSortGroup(), 12);
  const ov::_sSerial::_sMatrix34& base = object._pSceneObject->_pTreeArray[0]->mtxBase;
  EXPECT_EQ(base.m[0][3], 3.0f);
  EXPECT_EQ(base.m[1][3], 4.0f);
  EXPECT_EQ(base.m[2][3], 5.0f);
  EXPECT_EQ(object.GetTextureSurfaceNumber(), 0);
}

TEST_F(Models, NodeQueriesWalkUpToTheRoot) {
  Arm arm;
  QvModel model(arm.b.database(), false);
  QvObject3D object(&model, nullptr);
  EXPECT_EQ(object.GetNodeCount(), 2u);
  ZvMatrix m;
  // Node 1 is "hand": its own (1, 0, 0) on top of the root's (0, 10, 0) gives (1, 10, 0).
  ASSERT_EQ(object.GetNodeMatrix(&m, 1), 1);
  EXPECT_EQ(m.m[3], 1.0f);
  EXPECT_EQ(m.m[7], 10.0f);
  EXPECT_EQ(m.m[11], 0.0f);
  EXPECT_EQ(m.m[15], 1.0f);
  ZvMatrix unit;
  ZvMatrixInit(&unit);
  // An index past the two nodes still returns 1 and yields the unit matrix. A return of 0 is kept
  // for an object without a tree, as at the end of this test.
  ASSERT_EQ(object.GetNodeMatrix(&m, 7), 1);
  EXPECT_EQ(std::memcmp(&m, &unit, sizeof m), 0);

  const ZvMatrix base = translation(100, 0, 0);
  // The base goes on the outside: 100 + 1 = 101 in x.
  ASSERT_EQ(object.GetNodeConverted(&m, &base, 1), 1);
  EXPECT_EQ(m.m[3], 101.0f);
  EXPECT_EQ(m.m[7], 10.0f);
  const KfVector t = {0, 0, 5, 0};
  const KfVector s = {2, 2, 2, 0};
  const ZvRotation r = {0, 0, 16384};
  // The scale acts first, turning the node's (1, 10, 0) into (2, 20, 0); the turn and the move
  // follow.
  ASSERT_EQ(object.GetNodeConverted(&m, &t, &r, &s, 1), 1);
  // Rz(90°) of (2, 20, 0) is (-20, 2, 0), then moved by (0, 0, 5).
  EXPECT_NEAR(m.m[3], -20.0f, 1e-4f);
  EXPECT_NEAR(m.m[7], 2.0f, 1e-4f);
  EXPECT_NEAR(m.m[11], 5.0f, 1e-4f);

  // A database without a skeleton, or no model at all: no tree.
  ov::sdb::SceneBuilder bare("bare");
  QvModel flat(bare.database(), false);
  // The cast gives both entries the type QvModel*, without which the braced list has no common
  // type to loop over.
  for (QvModel* from : {&flat, static_cast<QvModel*>(nullptr)}) {
    QvObject3D none(from, nullptr);
    EXPECT_EQ(none.GetNodeCount(), 0u);
    EXPECT_EQ(none.GetNodeMatrix(&m, 0), 0);
    EXPECT_EQ(none.GetNodeConverted(&m, &base, 0), 0);
    // Draw reports 1 even with nothing to draw, unlike the node queries, which report 0.
    EXPECT_EQ(none.Draw(), 1);
    none.SetMotion(nullptr);
    none.SetFrameMotion(3.0f, &base);
    EXPECT_EQ(none._pMotion, nullptr);
  }
}

TEST_F(Models, ResourcesReleaseTheirDatabases) {
  auto load = [](const char* name) {
    Arm arm(name);
    const std::vector<u8> bytes = arm.b.bytes();
    // The bytes die when the lambda returns while the database lives on, so this relies on
    // createFromMemory keeping its own copy.
    return ov::_sSerial::_sSceneDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
  };
  ov::_sSerial::_sSceneDatabase* kept = load("kept");
  ov::_sSerial::_sSceneDatabase* freed = load("freed");
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(freed, nullptr);
  ASSERT_EQ(ov::_sSerial::_sSceneDatabase::getByName("kept"), kept);

  // Delayed release: the model's database lives until the model is deleted.
  auto* model = new QvModel(kept, true);
  auto* object = new QvObject3D(model, nullptr);
  // Destroy only queues the model, so its members can still be read below. The first DeleteCheck
  // leaves it alive and the second deletes it, taking the database along. The test must not touch
  // model or object after that.
  EXPECT_EQ(model->Destroy(), 1);
  EXPECT_EQ(object->Destroy(), 1);
  EXPECT_EQ(model->_pDatabase, kept);
  QvContainer::DeleteCheck();
  EXPECT_EQ(ov::_sSerial::_sSceneDatabase::getByName("kept"), kept);
  QvContainer::DeleteCheck();
  EXPECT_EQ(ov::_sSerial::_sSceneDatabase::getByName("kept"), nullptr);
  EXPECT_EQ(QvContainer::getDeleteListCount(), 0u);

  // A texture lets its database go at once.
  auto* texture = new QvTexture(freed);
  texture->Destroy();
  EXPECT_EQ(texture->_pDatabase, nullptr);
  EXPECT_EQ(ov::_sSerial::_sSceneDatabase::getByName("freed"), nullptr);

  // So does a model with delayed release off.
  VudFenwirthSystem::_bEnableDelayRelease = false;
  ov::_sSerial::_sSceneDatabase* now = load("now");
  // Passing true has the model release the database. With the delay off that happens inside
  // Destroy, while the model object itself still waits in the delete list.
  auto* quick = new QvModel(now, true);
  quick->Destroy();
  EXPECT_EQ(quick->_pDatabase, nullptr);
  EXPECT_EQ(ov::_sSerial::_sSceneDatabase::getByName("now"), nullptr);
  // Two passes again, for the texture and the quick model: letting the database go early does not
  // shorten the life of the object.
  QvContainer::DeleteCheck();
  QvContainer::DeleteCheck();
  EXPECT_EQ(QvContainer::getDeleteListCount(), 0u);
}

TEST_F(Models, AMotionReleasesItsDatabaseAtOnce) {
  ixo::writer::Animation walk("walk", 12);
  const std::vector<u8> bytes = ixo::writer::bytes(walk);
  ixo::AnimDatabase* db = ixo::AnimDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0);
  ASSERT_NE(db, nullptr);
  auto* motion = new QvMotion(db);
  EXPECT_EQ(motion->GetMaxMotionFrame(), 12.0f);
  EXPECT_EQ(motion->Destroy(), 1);
  // The motion is still readable here because only DeleteCheck frees it. Without its database the
  // length drops from 12 to 0.
  EXPECT_EQ(motion->GetMaxMotionFrame(), 0.0f);
  EXPECT_EQ(ixo::AnimDatabase::get("walk"), nullptr);
  QvContainer::DeleteCheck();
  QvContainer::DeleteCheck();
  QvMorphMotion morph;
  // With no data behind it the morph motion ignores the frame and keeps reporting 0.
  morph.SetFrame(4);
  EXPECT_EQ(morph.GetFrame(), 0.0f);
}

TEST_F(Models, ACameraMotionMovesTheAttachedCameraThroughTheMatrix) {
  ixo::writer::Animation fly("fly", 4);
  ixo::writer::CameraTrack& track = fly.cameras.emplace_back();
  track.name = "camera";
  track.fovY = 0.8f;
  track.target = {0, 0, 0};
  // One sample for each of the 4 frames, so frame 1 puts the eye at z = 20 and frame 2 at z = 30.
  // The eye's x has no samples and stays 0.
  track.keys[2].samples = {10, 20, 30, 40};  // eye z
  const std::vector<u8> bytes = ixo::writer::bytes(fly);
  ixo::AnimDatabase* db = ixo::AnimDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0);
  ASSERT_NE(db, nullptr);
  QvMotion motion(db);
  Arm arm;
  QvModel model(arm.b.database(), false);
  QvObject3D object(&model, nullptr);
  object.SetMotion(&motion);
  EXPECT_EQ(object._pMotion, &motion);

  const ZvMatrix shift = translation(5, 0, 0);
  // The matrix moves the eye and the target alike, so both get x = 5, while the up vector keeps
  // its direction.
  object.SetFrameMotion(1.0f, &shift);
  EXPECT_EQ(object._frame, 1.0f);
  const ov::_sCamera* camera = main->getAttachedCamera();
  EXPECT_NEAR(camera->vPosition.x, 5.0f, 1e-5f);
  EXPECT_NEAR(camera->vPosition.z, 20.0f, 1e-5f);
  EXPECT_NEAR(camera->vTarget.x, 5.0f, 1e-5f);
  EXPECT_NEAR(camera->vTarget.z, 0.0f, 1e-5f);
  EXPECT_EQ(camera->vUp.y, 1.0f);
  EXPECT_NEAR(camera->mtxView.m[0][3], -5.0f, 1e-4f);  // the view rebuilt from the moved eye

  // Without a matrix the camera keeps the animation's values.
  object.SetFrameMotion(2.0f, nullptr);
  // Back to 0, not 5: the shift belongs to the one call that passed it and does not build up.
  EXPECT_NEAR(camera->vPosition.x, 0.0f, 1e-5f);
  EXPECT_NEAR(camera->vPosition.z, 30.0f, 1e-5f);
  // Nothing here destroys the motion, so the database is taken down by hand.
  db->destroy();
}

TEST_F(Models, TheFrameBufferUVScaleOfATexture) {
  ov::sdb::SceneBuilder b("screen");
  ov::_sSerial::_sTexture* t = b.addTexture("fb", b.addImage("fb", ov::dds::pixelHeader(7, 8, 4, 1)));
  // The scale divides by this size: 64 / 256 and 32 / 128 are both 0.25.
  t->width = 256;
  t->height = 128;
  QvTexture texture(b.database());
  float u = -1, v = -1;
  _fnkGetFrameBufferUVParam(&texture, &u, &v, 64, 32);
  EXPECT_EQ(u, 0.25f);
  EXPECT_EQ(v, 0.25f);
  QvTexture empty(nullptr);
  // Without a database, or without a texture at all, the outputs are left alone, so u still holds
  // the 0.25 from before.
  _fnkGetFrameBufferUVParam(&empty, &u, &v, 1, 1);
  _fnkGetFrameBufferUVParam(nullptr, &u, &v, 1, 1);
  EXPECT_EQ(u, 0.25f);
}

}  // namespace

}  // namespace model_test
