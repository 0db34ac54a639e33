// Animators against values computed by hand: the local matrix [R S | t], the
// mirrored root's half turn, blending, the compact model animator's colours
// and UV offsets, and the camera animator.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "anim/tests/RigFixture.h"

namespace animator_test {

namespace {

using namespace animtest;
using ixo::Animation;
using ixo::NodePose;
using ixo::writer::kBoth;
using ixo::writer::kCompact;

// The two forms of one track: editor and compact, on the same node.
struct BothForms {
  BothForms(RigScene& scene, const ixo::writer::NodeTrack& track, const char* node) {
    ixo::writer::Animation tables("pose", 10, kBoth);
    tables.nodes = {track};
    file = std::make_unique<Loaded>(tables);
    ov::_sSceneNode* target = scene.node(0, node);
    editor = std::make_unique<ixo::TransformAnimator>(file->db->_sceneNodePropertyVector[0], target);
    compact = std::make_unique<ixo::TransformAnimatorPrimitive>(&file->db->_sceneNodePrimitiveVector[0], target);
  }
  std::unique_ptr<Loaded> file;
  std::unique_ptr<ixo::TransformAnimator> editor;
  std::unique_ptr<ixo::TransformAnimatorPrimitive> compact;
};

TEST(NodeAnimator, WritesRotationTimesScaleBesideTheTranslation) {
  RigScene scene;
  ixo::writer::NodeTrack track = still("spine");
  track.translation = {1, 2, 3};
  track.rotation = {0.5f, 0.5f, 0.5f, 0.9f};  // not a unit quaternion
  track.scale = {2, 3, 4};
  BothForms forms(scene, track, "spine");
  // R of (0.5, 0.5, 0.5, 0.9) by the unit-quaternion formula, by hand:
  //   (0, -0.4, 1.4), (1.4, 0, -0.4), (-0.4, 1.4, 0); its columns times 2, 3, 4.
  const _sMatrix34 want{{{0.0f, -1.2f, 5.6f, 1.0f}, {2.8f, 0.0f, -1.6f, 2.0f}, {-0.8f, 4.2f, 0.0f, 3.0f}}};
  _sSceneNode* spine = scene.node(0, "spine");
  const struct {
    const char* form;
    ixo::Animator* animator;
    f32 tolerance;  // the compact rotation is stored in 16 bits
  } rows[] = {{"editor", forms.editor.get(), 1e-5f}, {"compact", forms.compact.get(), 5e-4f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.form);
    spine->mtxL = _sMatrix34::unit;
    spine->ulNodeFlags &= ~ov::_sNode::NODE_FLAG_LOCAL_CHANGED;
    row.animator->update(4.0f);
    vrtest::expectNear(spine->mtxL, want, row.tolerance);
    EXPECT_NE(spine->ulNodeFlags & ov::_sNode::NODE_FLAG_LOCAL_CHANGED, 0u);
  }
}

TEST(NodeAnimator, AMirroredRootTurnsHalfAboutY) {
  struct Row {
    _sQuaternion mirrored;  // the track's rotation after its own mirroring
    _sQuaternion root;      // what the root gets
    _sMatrix34 rotation;    // its matrix, by hand
  };
  const f32 h = 0.7071068f;
  const Row rows[] = {
      {{0, 0, 0, 1}, {0, 1, 0, 0}, {{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}}}},
      // (0, h, 0, -h) after the turn, then made w >= 0: a quarter turn back.
      {{0, h, 0, h}, {0, -h, 0, h}, {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}}},
      {{0.1f, 0.2f, 0.3f, 0.9f}, {0.3f, -0.9f, -0.1f, 0.2f},
       {{{-0.64f, -0.5f, -0.42f, 0}, {-0.58f, 0.8f, 0.06f, 0}, {0.3f, 0.3f, -0.8f, 0}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mirrored.y);
    RigScene scene;
    ixo::writer::NodeTrack track = still("root");
    // Mirroring negates z and w: store what mirrors to the row's rotation.
    track.rotation = {row.mirrored.x, row.mirrored.y, -row.mirrored.z, -row.mirrored.w};
    BothForms forms(scene, track, "root");
    NodePose pose;
    forms.editor->samplePose(pose, 0.0f, true, nullptr);
    expectNear(pose.rotation, row.root);
    forms.compact->samplePose(pose, 0.0f, true, nullptr);
    expectNear(pose.rotation, row.root, 1e-4f);
    forms.editor->update(0.0f, true, nullptr);
    vrtest::expectNear(scene.node(0, "root")->mtxL, row.rotation);
    // A node with a parent is not turned.
    ixo::TransformAnimator spine(forms.editor->_pTrack, scene.node(0, "spine"));
    spine.samplePose(pose, 0.0f, true, nullptr);
    expectNear(pose.rotation, row.mirrored);
  }
}

TEST(NodeAnimator, BlendingMovesTheRunningValueTowardTheTrack) {
  RigScene scene;
  ixo::writer::NodeTrack track = still("arm_L");
  track.translation = {4, 8, 12};
  track.scale = {2, 2, 2};
  track.rotation = {0, 0.6f, 0, 0.8f};
  BothForms forms(scene, track, "arm_L");
  const _sQuaternion running{0.6f, 0, 0, 0.8f};
  struct Row {
    f32 rate;
    _sVector3d translation, scale;
  };
  const Row rows[] = {
      {0.0f, {0, 0, 0}, {1, 1, 1}},
      {1.0f, {4, 8, 12}, {2, 2, 2}},
      {0.25f, {1, 2, 3}, {1.25f, 1.25f, 1.25f}},
  };
  const auto check = [&](const auto& animator, f32 tolerance) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.rate);
      _sVector3d t{0, 0, 0};
      _sVector3d s{1, 1, 1};
      _sQuaternion q = running;
      animator.calcTranslation(t, 0.0f, row.rate, false, nullptr);
      animator.calcScale(s, 0.0f, row.rate);
      animator.calcQuaternion(q, 0.0f, row.rate, false);
      expectNear(t, row.translation, 1e-5f);
      expectNear(s, row.scale, 1e-5f);
      if (row.rate == 0.0f) expectNear(q, running, tolerance);
      if (row.rate == 1.0f) expectNear(q, track.rotation, tolerance);
    }
  };
  check(*forms.editor, 1e-6f);
  check(*forms.compact, 1e-4f);

  // Rotations of dot product -1 (w 0, so neither is negated): linear
  // weights with the track's rotation entering negated, so the running value
  // stays where it is.
  ixo::writer::NodeTrack opposite = still("hand_L");
  opposite.rotation = {-1, 0, 0, 0};
  BothForms far(scene, opposite, "hand_L");
  for (const f32 rate : {0.25f, 0.5f}) {
    _sQuaternion q{1, 0, 0, 0};
    far.editor->calcQuaternion(q, 0.0f, rate, false);
    expectNear(q, {1, 0, 0, 0});
    q = {1, 0, 0, 0};
    far.compact->calcQuaternion(q, 0.0f, rate, false);
    expectNear(q, {1, 0, 0, 0}, 1e-4f);
  }
  // A translation under a filter and mirror: (value + offset) with z negated.
  const _sVector3d offsets[] = {{0, 0, 0}, {0, 0, 0}, {10, 20, 30}};  // node index 2 is arm_L
  const ixo::SkeletonFilter filter{offsets, 3};
  _sVector3d t{0, 0, 0};
  forms.compact->calcTranslation(t, 0.0f, 1.0f, true, &filter);
  expectNear(t, {14, 28, -42});
}

TEST(ModelAnimatorPrimitive, BindsTheColoursAndTexturesItsModelKnows) {
  RigScene scene;
  ov::_sModel* model = scene.bodyModel();
  const s32 skin = model->getColorHandler("skin");
  const s32 cloth = model->getColorHandler("cloth");
  const s32 pattern = model->getUVHandler("pattern");
  ASSERT_NE(skin, -1);
  ASSERT_NE(cloth, -1);
  ASSERT_NE(pattern, -1);

  ixo::writer::Animation tables("colours", 10, kCompact);
  tables.nodes = {still("body")};
  ixo::writer::MaterialTrack skinTrack;
  skinTrack.name = "skin";
  skinTrack.alpha = 0.5f;
  skinTrack.colors = {_sVector3d{1.0f, 0.5f, 1.01f}, _sVector3d{0.25f, 0, 0}, _sVector3d{0, 0.25f, 0},
                      _sVector3d{0, 0, 0.25f}};
  ixo::writer::MaterialTrack clothTrack;
  clothTrack.name = "cloth";
  clothTrack.colors[0] = {0, 0, 1};
  // Past what an integer holds (and not a number) gives 0; -3 gives -765, low byte 3.
  clothTrack.colors[1] = {1e10f, -3.0f, std::nanf("")};
  ixo::writer::MaterialTrack leatherTrack;
  leatherTrack.name = "leather";
  tables.materials = {skinTrack, leatherTrack, clothTrack};
  ixo::writer::TextureTrack patternTrack;
  patternTrack.name = "pattern";
  patternTrack.offsetUKeys.samples = {0.0f, 0.125f, 0.25f};
  patternTrack.offsetV = 0.5f;
  tables.textures = {patternTrack};
  Loaded file(tables);
  Animation animation(&scene.object, file.db, 1, true, false);
  ASSERT_EQ(animation._pPrimitiveAnimatorArray.size(), 1u);
  const auto* animator = dynamic_cast<ixo::ModelAnimatorPrimitive*>(animation._pPrimitiveAnimatorArray[0].get());
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->_colorBindNumber, 2);
  EXPECT_EQ(animator->_pColorHandlerArray, (std::vector<s32>{skin, cloth}));
  EXPECT_EQ(animator->_textureBindNumber, 1);

  animation.start(Animation::PLAY_LOOP, 0.0f);
  animation.update(2.0f);
  // 1.0 -> 255, 0.5 -> 127, 1.01 -> 257 cut to 8 bits: 1; alpha 0.5 -> 127.
  EXPECT_EQ(model->getAlphaByHandler(skin), 127);
  EXPECT_EQ(model->getDiffuseColorByHandler(skin).argb(), 127u << 24 | 255u << 16 | 127u << 8 | 1u);
  EXPECT_EQ(model->getAmbientColorByHandler(skin).argb(), 127u << 24 | 63u << 16);
  EXPECT_EQ(model->getSpecularColorByHandler(skin).argb(), 127u << 24 | 63u << 8);
  EXPECT_EQ(model->getConstantColorByHandler(skin).argb(), 127u << 24 | 63u);
  EXPECT_EQ(model->getDiffuseColorByHandler(cloth).argb(), 255u << 24 | 255u);
  EXPECT_EQ(model->getAmbientColorByHandler(cloth).argb(), 255u << 24 | 3u << 8);
  EXPECT_FLOAT_EQ(model->getUVOffsetByHandler(pattern).x, 0.25f);
  EXPECT_FLOAT_EQ(model->getUVOffsetByHandler(pattern).y, 0.5f);

  // More tracks naming the model's states than it has states: the tables
  // hold as many bindings as it has handlers.
  tables.materials = {skinTrack, skinTrack, clothTrack};
  Loaded crowded(tables);
  Animation full(&scene.object, crowded.db, 2, true, false);
  const auto* two = dynamic_cast<ixo::ModelAnimatorPrimitive*>(full._pPrimitiveAnimatorArray[0].get());
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->_pColorHandlerArray, (std::vector<s32>{skin, skin}));
}

TEST(CameraAnimator, DrivesTheCameraOfTheOwnersSceneManager) {
  RigScene scene;
  ixo::writer::Animation tables("shot", 10, kCompact);
  const auto camera = [](const char* name, _sVector3d position, _sVector3d target, f32 fovY) {
    ixo::writer::CameraTrack track;
    track.name = name;
    track.position = position;
    track.target = target;
    track.fovY = fovY;
    return track;
  };
  ixo::writer::CameraTrack moving = camera("moving", {0, 1, 10}, {0, 1, 0}, 0.6f);
  moving.keys[0].samples = {0, 2, 4, 6};  // eye x; no field-of-view curve
  moving.keys[8].samples = {0, -1, -2, -3};  // target z
  tables.cameras = {moving, camera("standing", {5, 5, 5}, {5, 5, 0}, 1.2f)};
  Loaded file(tables);
  Animation animation(&scene.object, file.db, 1, true, false);
  ASSERT_EQ(animation._cameraAnimatorNumber, 2);
  for (const auto& camera : animation._pCameraAnimatorArray) EXPECT_EQ(camera->_pCamera, &scene.camera);
  EXPECT_TRUE(animation._pCameraAnimatorArray[0]->hasAnim());
  EXPECT_FALSE(animation._pCameraAnimatorArray[1]->hasAnim());
  // The default pose evaluates both; the standing one last.
  expectNear(scene.camera.vPosition, {5, 5, 5});
  EXPECT_FLOAT_EQ(scene.camera.fFovY, 1.2f);

  // Playing evaluates the animated track only.
  animation.start(Animation::PLAY_LOOP, 0.0f);
  animation.update(1.5f);
  expectNear(scene.camera.vPosition, {3, 1, 10});
  expectNear(scene.camera.vTarget, {0, 1, -1.5f});
  expectNear(scene.camera.vUp, {0, 1, 0});
  const f32 length = std::sqrt(9.0f + 11.5f * 11.5f);
  expectNear(scene.camera.vDirection, {-3 / length, 0, -11.5f / length});
  EXPECT_FLOAT_EQ(scene.camera.fFovY, 0.6f);
  EXPECT_FLOAT_EQ(scene.camera.fAspect, 1.5f);
  EXPECT_FLOAT_EQ(scene.camera.fNear, 0.5f);
  EXPECT_FLOAT_EQ(scene.camera.fFar, 100.0f);
  // The view puts the eye at the origin, looking down -z at the target.
  const _sMatrix34& v = scene.camera.mtxView;
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(v.m[r][0] * 3 + v.m[r][1] * 1 + v.m[r][2] * 10 + v.m[r][3], 0.0f, 1e-5f);
  EXPECT_NEAR(v.m[2][0] * 0 + v.m[2][1] * 1 + v.m[2][2] * -1.5f + v.m[2][3], -length, 1e-4f);

  // A target on the eye keeps the forward direction the camera had.
  ixo::CameraProperty* parked = file.db->_cameraPropertyVector[1];
  parked->_target = parked->_position;
  const _sVector3d before = scene.camera.vDirection;
  ixo::CameraAnimator(parked, &scene.camera).update(0.0f);
  expectNear(scene.camera.vDirection, before);
  expectNear(scene.camera.vPosition, {5, 5, 5});
}

}  // namespace

}  // namespace animator_test
