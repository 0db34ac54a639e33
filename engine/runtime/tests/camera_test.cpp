/*
 * Checks the camera's matrices and its sphere culling against values worked out by hand. The view
 * and projection tests compare whole matrices after each setter, and also the stored parameters
 * that a setter should change or leave alone. The culling tests set projection and view first,
 * then call updateViewFrustum, and only then ask isVisible. One test swaps the process-wide
 * diagnosis handler to count error reports and puts the old one back at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numbers>
#include <string>

#include "base/platform/Platform.h"
#include "engine/runtime/Camera.h"

namespace camera_test {

namespace {

using ov::_sCamera;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::_sVector4d;

constexpr f32 kPi = std::numbers::pi_v<f32>;

void expectRows(const _sMatrix44& m, const f32 (&expected)[4][4]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-6f) << r << "," << c;
  }
}

TEST(Camera, ConstructionGivesTheDocumentedValues) {
  _sCamera camera;
  EXPECT_EQ(camera.mtxView, _sMatrix34::unit);
  EXPECT_EQ(camera.mtxProj, _sMatrix44::unit);
  EXPECT_EQ(camera.eProjKind, _sCamera::PROJ_PERSPECTIVE);
  EXPECT_EQ(camera.vDirection, _sVector3d::unitNZ);
  EXPECT_EQ(camera.vPlane[5], _sVector4d::zero);
  EXPECT_EQ(camera.fFovY, -1);
  EXPECT_EQ(camera.fAspect, -1);
}

TEST(Camera, LookAtFromTheZAxisWithZeroUpIsATranslation) {
  _sCamera camera;
  camera.vPosition = {0, 0, 10};
  camera.vTarget = _sVector3d::zero;
  camera.vDirection = {1, 0, 0};
  camera.setLookAt();
  // The eye at z = 10 looks along -Z already, so only the shift of -10 remains.
  const _sMatrix34 expected{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -10}}};
  EXPECT_EQ(camera.mtxView, expected);
  EXPECT_EQ(camera.vDirection, (_sVector3d{1, 0, 0}));  // the owner's to keep

  // Looking down from above along -Y with +Z as up: the view takes the eye to
  // the origin and the target onto -Z.
  camera.vPosition = {0, 5, 0};
  camera.vUp = {0, 0, 1};
  camera.setLookAt();
  // By these rows the eye (0, 5, 0) goes to (0, 0, 5 - 5) and the origin to (0, 0, -5); the second
  // row turns world +Z into the view's up.
  const _sMatrix34 down{{{-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, -5}}};
  EXPECT_EQ(camera.mtxView, down);
}

TEST(Camera, ProjectionMatrices) {
  _sCamera camera;
  camera.setPerspective(kPi / 2, 1, 1, 100);
  // Half of 90 degrees has cotangent 1. The depth row is -(100 + 1) / (100 - 1) and -2 * 100 * 1 /
  // (100 - 1).
  expectRows(camera.mtxProj, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -101.0f / 99, -200.0f / 99}, {0, 0, -1, 0}});
  EXPECT_EQ(camera.fNear, 1);
  EXPECT_EQ(camera.fFar, 100);

  camera.setOrtho(-1, 3, -2, 6, 1, 5);
  // The first pair of bounds is vertical: y runs from -1 to 3, giving 2 / 4 = 0.5 and -(3 - 1) / 4
  // = -0.5. x runs from -2 to 6, giving 2 / 8 = 0.25 and -(6 - 2) / 8 = -0.5. Swapped pairs would
  // show in the two scales.
  expectRows(camera.mtxProj, {{0.25f, 0, 0, -0.5f}, {0, 0.5f, 0, -0.5f}, {0, 0, -0.5f, -1.5f}, {0, 0, 0, 1}});
  EXPECT_EQ(camera.eProjKind, _sCamera::PROJ_ORTHO);
  EXPECT_EQ(camera.fFovY, kPi / 2);  // kept from the perspective
  EXPECT_EQ(camera.fAspect, 1);
  EXPECT_EQ(camera.fNear, 1);
  EXPECT_EQ(camera.fFar, 5);

  // Bounds in setOrtho's order: bottom 0, top 2, left -1, right 3.
  camera.setFrustum(0, 2, -1, 3, 1, 3);
  // With near 1, x gives 2 / 4 = 0.5 and (3 - 1) / 4 = 0.5, y gives 2 / 2 = 1 and (2 + 0) / 2 = 1.
  expectRows(camera.mtxProj, {{0.5f, 0, 0.5f, 0}, {0, 1, 1, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}});
  EXPECT_EQ(camera.eProjKind, _sCamera::PROJ_PERSPECTIVE);
  EXPECT_EQ(camera.fFovY, kPi / 2);

  // h = 1, w = 2: x from -1 to 3, y from -1 to 1.
  camera.setPerspectiveOffsetCenter(kPi / 2, 2, 1, 3, 0.5f, 0);
  // The offset counts in half widths: 0.5 * 2 moves the range -2 to 2 by 1.
  expectRows(camera.mtxProj, {{0.5f, 0, 0.5f, 0}, {0, 1, 0, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}});
  EXPECT_EQ(camera.fAspect, 2);
  EXPECT_EQ(camera.fOffsetX, 0.5f);
  EXPECT_EQ(camera.fOffsetY, 0);

  // Centred, it is the perspective's matrix.
  _sCamera centred;
  centred.setPerspectiveOffsetCenter(1.0f, 1.5f, 2, 50, 0, 0);
  _sCamera plain;
  plain.setPerspective(1.0f, 1.5f, 2, 50);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(centred.mtxProj.m[r][c], plain.mtxProj.m[r][c], 1e-5f);
  }
}

TEST(Camera, AFieldOfViewOfZeroOrNotFiniteIsRefusedAndTheProjectionKept) {
  // Static, because a lambda that becomes a plain function pointer cannot capture a local.
  static std::string reported;
  const vud::DiagnosisHandler saved = vud::Platform::_pDiagnosisHandler;
  vud::Platform::setDiagnosisHandler([](vud::ErrorLevel level, const char* message) {
    if (level == vud::EL_ERROR) reported += message;
  });
  const struct {
    const char* name;
    f32 fov;
  } rows[] = {{"zero", 0.0f},
              {"minus zero", -0.0f},
              {"not a number", std::numeric_limits<f32>::quiet_NaN()},
              {"infinite", std::numeric_limits<f32>::infinity()},
              {"minus infinite", -std::numeric_limits<f32>::infinity()}};
  for (const auto& r : rows) {
    reported.clear();
    _sCamera camera;
    camera.setPerspective(kPi / 2, 1, 1, 100);
    const _sMatrix44 before = camera.mtxProj;
    // Three refused calls on one camera must give a single line, so each row starts with a fresh
    // camera. The other arguments differ from the first call's, so a partly applied call would
    // show below.
    for (int call = 0; call < 3; ++call) camera.setPerspective(r.fov, 2, 3, 50);
    EXPECT_EQ(camera.mtxProj, before) << r.name;
    EXPECT_EQ(camera.fFovY, kPi / 2) << r.name;
    EXPECT_EQ(camera.fAspect, 1) << r.name;
    EXPECT_EQ(camera.fNear, 1) << r.name;
    EXPECT_EQ(camera.fFar, 100) << r.name;
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << r.name << ": one line a camera\n" << reported;
    EXPECT_NE(reported.find("field of view"), std::string::npos) << r.name;
    // A usable field of view afterwards is taken.
    camera.setPerspective(1.0f, 1.5f, 2, 50);
    EXPECT_EQ(camera.fFovY, 1.0f) << r.name;
  }
  // The handler is shared by the whole process; later tests need the old one.
  vud::Platform::setDiagnosisHandler(saved);
}

struct SphereCase {
  const char* name;
  _sVector4d sphere;
  bool visible;
};

TEST(Camera, SpheresAgainstTheFrustum) {
  _sCamera camera;
  camera.setPerspective(kPi / 2, 1, 1, 100);
  camera.updateViewFrustum();
  // The planes lie at z = -1 and z = -100, and the sides at |x| = |y| = -z. The sphere at -0.5
  // reaches only to -0.9; the one at -101.5 reaches -100.5 with radius 1 but -99.5 with radius 2.
  // One that ends exactly at -100 counts as outside. At z = -10 the centre x = -10.5 is about 0.35
  // from the left plane, less than its radius.
  const SphereCase cases[] = {
      {"ahead", {0, 0, -10, 1}, true},
      {"behind", {0, 0, 10, 1}, false},
      {"before the near plane", {0, 0, -0.5f, 0.4f}, false},
      {"past the far plane", {0, 0, -101.5f, 1}, false},
      {"reaching over the far plane", {0, 0, -101.5f, 2}, true},
      {"touching the far plane from outside", {0, 0, -101, 1}, false},
      {"left of the left plane", {-20, 0, -10, 1}, false},
      {"overlapping the left plane", {-10.5f, 0, -10, 1}, true},
      {"above the top plane", {0, 20, -10, 1}, false},
  };
  for (const SphereCase& c : cases) EXPECT_EQ(camera.isVisible(&c.sphere), c.visible) << c.name;

  // A moved and turned camera culls the same spheres carried along with it.
  _sCamera moved;
  moved.setPerspective(kPi / 2, 1, 1, 100);
  moved.vPosition = {5, 2, -3};
  moved.vTarget = {5, 2, 7};  // looking along +Z
  moved.setLookAt();
  moved.updateViewFrustum();
  for (const SphereCase& c : cases) {
    // Camera space (x, y, z) is world (5 - x, 2 + y, -3 - z) for this view.
    const _sVector4d world{5 - c.sphere.x, 2 + c.sphere.y, -3 - c.sphere.z, c.sphere.w};
    // The view is turned half round about Y, so x and z change sign and y does not; the radius is
    // unaffected.
    EXPECT_EQ(moved.isVisible(&world), c.visible) << "moved: " << c.name;
  }
}

TEST(Camera, ASingularViewLeavesThePlanesInCameraSpaceAroundThePosition) {
  _sCamera camera;
  camera.setPerspective(kPi / 2, 1, 1, 100);
  // A zero matrix has no inverse, so the camera's place cannot come from the view. Both spheres
  // have positive z and would be behind a camera at the origin; the first is seen only if the
  // planes are moved to vPosition, from where it is 10 ahead.
  camera.mtxView = _sMatrix34::zero;
  camera.vPosition = {0, 0, 50};
  camera.updateViewFrustum();
  const _sVector4d ahead{0, 0, 40, 1};
  const _sVector4d behind{0, 0, 60, 1};
  EXPECT_TRUE(camera.isVisible(&ahead));
  EXPECT_FALSE(camera.isVisible(&behind));
}

}  // namespace

}  // namespace camera_test
