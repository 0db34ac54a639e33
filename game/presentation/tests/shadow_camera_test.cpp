// The shadow map's geometry and fits without a display: the view frustum of
// a perspective, the box ray test and transform, the box list, the
// orthographic and trapezoidal fits, and the shadow camera's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Light.h"
#include "game/presentation/CameraShadow.h"
#include "game/presentation/ShadowProjection.h"
#include "game/presentation/tests/PresentationTest.h"

namespace shadow_camera_test {

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

constexpr f32 kPi = 3.14159265f;

// The matrix comes from _sCamera's own setPerspective, so the fits are tested on the projection a
// camera really carries. The angle is the full vertical one, in radians.
_sMatrix44 perspective(f32 fov, f32 aspect, f32 nearZ, f32 farZ) {
  ov::_sCamera c;
  c.setPerspective(fov, aspect, nearZ, farZ);
  return c.mtxProj;
}

// M x (p, 1): x, y, z, w.
std::vector<f32> apply(const _sMatrix44& m, const _sVector3d& p) {
  // The fourth value is w, left undivided, so a caller can check its sign before dividing by it.
  std::vector<f32> out(4);
  for (int r = 0; r < 4; ++r) out[r] = m.m[r][0] * p.x + m.m[r][1] * p.y + m.m[r][2] * p.z + m.m[r][3];
  return out;
}

// There is no guard for length zero, so v must not be the zero vector; the degenerate light
// further down is passed without unit().
_sVector3d unit(_sVector3d v) { return v / length(v); }

TEST(ShadowGeometry, TheFrustumOfAPerspective) {
  // t is the tangent of half the vertical angle, so at distance z the view reaches z * t up and
  // down and z * t * a to each side.
  const f32 t = std::tan(kPi / 6), a = 4.0f / 3.0f, n = 0.1f, f = 750.0f;
  vrbFrustum frustum;
  frustum.set(perspective(kPi / 3, a, n, f));
  // Right, left, top, bottom, far, near; unit normals pointing inwards.
  const f32 kx = 1 / (t * a), ky = 1 / t;
  const f32 lx = std::sqrt(kx * kx + 1), ly = std::sqrt(ky * ky + 1);
  // A point on the right edge at distance d has x = d * t * a and z = -d, so -kx * x - z = -d + d
  // = 0: the side planes pass through the eye and their w is 0.
  const f32 planes[6][4] = {{-kx / lx, 0, -1 / lx, 0}, {kx / lx, 0, -1 / lx, 0}, {0, -ky / ly, -1 / ly, 0},
                            {0, ky / ly, -1 / ly, 0},  {0, 0, 1, f},           {0, 0, -1, -n}};
  // The codes follow the signs of the normal: 1 for a negative x, 2 for a negative y, 4 for a
  // negative z, and nothing for a zero. The right plane (-, 0, -) gives 1 + 4 = 5, the top plane
  // (0, -, -) gives 2 + 4 = 6, and the far plane (0, 0, +) gives 0.
  const s32 codes[6] = {5, 4, 6, 4, 0, 4};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const ov::_sSerial::_sVector4d& p = frustum.vPlane[k];
    EXPECT_NEAR(p.x, planes[k][0], 1e-5f);
    EXPECT_NEAR(p.y, planes[k][1], 1e-5f);
    EXPECT_NEAR(p.z, planes[k][2], 1e-5f);
    // The tolerance grows with the plane's distance: about 0.75 for the far plane at 750, about
    // 1.1e-4 for the near plane at 0.1, and 1e-5 for the side planes at 0.
    EXPECT_NEAR(p.w, planes[k][3], std::fabs(planes[k][3]) * 1e-3f + 1e-5f);
    EXPECT_EQ(frustum.iNearCode[k], codes[k]);
  }
  // Odd corners on the far plane, 4 to 7 on the right, 2, 3, 6, 7 at the
  // bottom.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // Corner 7 has all three bits set, so it is far, right and bottom: about (577.4, -433, -750),
    // with a tolerance of 1.5.
    const f32 z = (i & 1) != 0 ? f : n;
    const _sVector3d expected{(i & 4) != 0 ? z * t * a : -z * t * a, (i & 2) != 0 ? -z * t : z * t, -z};
    const f32 tolerance = z * 2e-3f;
    EXPECT_NEAR(frustum.vCorner[i].x, expected.x, tolerance);
    EXPECT_NEAR(frustum.vCorner[i].y, expected.y, tolerance);
    EXPECT_NEAR(frustum.vCorner[i].z, expected.z, tolerance);
  }
}

TEST(ShadowGeometry, CornersOfNearlyParallelPlanesKeepTheirValue) {
  // Every plane of this matrix is (0, 0, -1, 0): no corner exists.
  _sMatrix44 flat = _sMatrix44::zero;
  flat.m[3][2] = -1;
  vrbFrustum fresh;
  fresh.set(flat);
  for (const _sVector3d& c : fresh.vCorner) EXPECT_EQ(c, _sVector3d::zero);  // a new frustum's start value

  // A frustum that already has corners keeps all eight of them, so after such a matrix vCorner
  // still describes the previous one. A caller that reuses a frustum cannot tell this from the
  // corners.
  vrbFrustum frustum;
  frustum.set(perspective(kPi / 3, 4.0f / 3.0f, 0.1f, 750.0f));
  const vrbFrustum before = frustum;
  frustum.set(flat);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(frustum.vCorner[i], before.vCorner[i]) << i;
}

TEST(ShadowGeometry, TheRayTestOfABox) {
  vrbBoundingBox box;
  box.vMin = {-1, -1, -1};
  box.vMax = {1, 1, 1};
  struct Row {
    _sVector3d origin, direction;
    bool hit;
    f32 t;
    const char* what;
  };
  // The expected t values show the sides being tried in the order -x, +x, -y, +y, -z, +z. Looking
  // away from (0, 0, -5), the -z side gives -4 and is refused as behind the origin, then the +z
  // side gives (1 + 5) / -1 = -6, which is left in t. A side parallel to the ray leaves t alone:
  // from (0, 5, 0) along x the +x side's 1 survives.
  const Row rows[] = {
      {{0, 0, -5}, {0, 0, 1}, true, 4, "towards the -z side"},
      {{0, 0, -5}, {0, 0, -1}, false, -6, "away: t is the last side's"},
      {{0, 0, 0}, {1, 0, 0}, true, 1, "from inside"},
      {{-1, 0, 0}, {0, 1, 0}, true, 0, "origin on the first side: at once"},
      {{3, 1, 0}, {1, 0, 0}, true, -2, "origin on the +y side: the +x side's value stays"},
      {{0, 5, 0}, {1, 0, 0}, false, 1, "parallel to the y sides, above the box"},
      {{0.5f, 0.5f, -3}, {0, 0, 1}, true, 2, "parallel to four sides"},
  };
  for (const Row& row : rows) {
    // No row expects 99, so a match also proves that t was written, even on a miss. Callers must
    // go by the returned bool, not by a changed t.
    f32 t = 99;
    EXPECT_EQ(box.Intersect(&t, row.origin, row.direction), row.hit) << row.what;
    EXPECT_FLOAT_EQ(t, row.t) << row.what;
  }
}

TEST(ShadowGeometry, BoxesOfPointsAndTransformedBoxes) {
  // With no points the box stays inside out, its minimum above its maximum, so that the first
  // point taken in would replace both bounds.
  const vrbBoundingBox none(nullptr, 0);
  EXPECT_EQ(none.vMin, (_sVector3d{1e33f, 1e33f, 1e33f}));
  EXPECT_EQ(none.vMax, (_sVector3d{-1e33f, -1e33f, -1e33f}));
  const _sVector3d points[] = {{1, -2, 3}, {-4, 5, 0}, {2, 2, -6}};
  vrbBoundingBox box(points, 3);
  EXPECT_EQ(box.vMin, (_sVector3d{-4, -2, -6}));
  EXPECT_EQ(box.vMax, (_sVector3d{2, 5, 3}));

  // A perspective's rows taken as they are: x, y, z bounded, w never
  // divided by.
  const _sMatrix44 p = perspective(1.0f, 2.0f, 1.0f, 100.0f);
  box.vMin = {-1, -1, -2};
  box.vMax = {1, 1, -1};
  // Source and destination are the same box, so the transform must have read its input before it
  // overwrites the bounds.
  XFormBoundingBox(&box, &box, &p);
  EXPECT_FLOAT_EQ(box.vMin.x, -p.m[0][0]);
  EXPECT_FLOAT_EQ(box.vMax.x, p.m[0][0]);
  EXPECT_FLOAT_EQ(box.vMin.y, -p.m[1][1]);
  EXPECT_FLOAT_EQ(box.vMax.y, p.m[1][1]);
  // m[2][2] is negative, so z = -1 gives the lower bound and z = -2 the upper one.
  EXPECT_FLOAT_EQ(box.vMin.z, p.m[2][2] * -1 + p.m[2][3]);
  EXPECT_FLOAT_EQ(box.vMax.z, p.m[2][2] * -2 + p.m[2][3]);
}

// The fixture adds nothing of its own; it is there for the base's console capture, which the
// dropped box's message is read from.
class ShadowBoxes : public vrtest::PresentationTest {};

TEST_F(ShadowBoxes, TheListDropsBoxesPastItsCapacityAndCleansToZero) {
  vrbBoxList list(2);
  vrbBox box;
  // The points are not zero, so the check after clean() can tell erased boxes from untouched ones.
  for (int i = 0; i < 8; ++i) box.vPoint[i] = {f32(i), 1, 2};
  EXPECT_TRUE(list.set(box));
  EXPECT_TRUE(list.set(box));
  EXPECT_FALSE(list.set(box));
  EXPECT_EQ(list.m_iCount, 2);
  EXPECT_TRUE(console.contains("[vrbBoxList] the list holds 2 boxes; a box is dropped."));
  list.clean();
  EXPECT_EQ(list.m_iCount, 0);
  for (int b = 0; b < 2; ++b) {
    // clean() has to erase the stored points as well as the count; the boxes are read here
    // directly, past the count of 0.
    for (const _sVector3d& p : list.m_pBox[b].vPoint) EXPECT_EQ(p, _sVector3d::zero);
  }
  // The scratch buffer's 1024 boxes bound a longer list too.
  vrbBoxList big(vrbBoxList::kMaxBoxes + 1);
  for (int i = 0; i < vrbBoxList::kMaxBoxes; ++i) ASSERT_TRUE(big.set(box));
  EXPECT_FALSE(big.set(box));
}

// The region of interest the shadow camera lists, in view axes.
vrbBox region() {
  // The view looks along -z, so this region runs from 500 ahead of the eye to 200 behind it. Its
  // height shrinks from 450 to 300 on the way, which is why it is given as eight points and not as
  // a minimum and maximum.
  const _sVector3d roi[8] = {{-400, 300, -500}, {400, 300, -500}, {-400, -150, -500}, {400, -150, -500},
                             {-400, 200, 200},  {400, 200, 200},  {-400, -100, 200},  {400, -100, 200}};
  vrbBox box;
  for (int i = 0; i < 8; ++i) box.vPoint[i] = roi[i];
  return box;
}

TEST(ShadowFits, TheOrthographicFitLooksDownWithTheUpVectorAlongMinusZ) {
  vrbBoxList boxes(1);
  const vrbBox roi = region();
  boxes.set(roi);
  const _sMatrix44 s = BuildOrthoShadowProjectionMatrix(_sMatrix44::unit, {0, -1, 0}, boxes, 4.0f / 3.0f, 1.0f);
  for (const auto& row : s.m) {
    for (f32 v : row) ASSERT_TRUE(std::isfinite(v));
  }
  // x along +x; y along -z (up x z with z = +y, the way back to the light).
  EXPECT_GT(s.m[0][0], 0);
  EXPECT_FLOAT_EQ(s.m[0][1], 0);
  EXPECT_FLOAT_EQ(s.m[0][2], 0);
  EXPECT_FLOAT_EQ(s.m[1][0], 0);
  EXPECT_FLOAT_EQ(s.m[1][1], 0);
  EXPECT_LT(s.m[1][2], 0);
  // The listed box fills the map and its depth range; the view box (+-50
  // times the view's size, 0.1 to 50 ahead) lies inside.
  f32 reach[3] = {0, 0, 0};
  // Staying within 1 is not enough, since a fit that wasted most of the map would pass too. The
  // largest reach on each axis must therefore also come to 1, depth included.
  for (const _sVector3d& corner : roi.vPoint) {
    const std::vector<f32> c = apply(s, corner);
    for (int k = 0; k < 3; ++k) {
      EXPECT_LE(std::fabs(c[k]), 1.0001f);
      reach[k] = std::fmax(reach[k], std::fabs(c[k]));
    }
    // w stays 1 because the fit is orthographic, so the values need no division.
    EXPECT_FLOAT_EQ(c[3], 1);
  }
  for (f32 r : reach) EXPECT_NEAR(r, 1, 1e-4f);
  const f32 w = 100 * 4.0f / 3.0f, h = 100;
  // Two opposite corners suffice: here map x depends on x alone and map y on z alone, so these two
  // carry the extremes of both.
  for (const _sVector3d& corner : {_sVector3d{-w, -h, -50}, _sVector3d{w, h, -0.1f}}) {
    const std::vector<f32> c = apply(s, corner);
    EXPECT_LE(std::fabs(c[0]), 1.0001f);
    EXPECT_LE(std::fabs(c[1]), 1.0001f);
  }
}

TEST(ShadowFits, TheTrapezoidalFitMapsTheViewFrustumIntoTheMap) {
  const _sMatrix44 p = perspective(1.0058820f, 1.3333334f, 0.1f, 750.0f);
  vrbFrustum frustum;
  frustum.set(p);
  vrbBoxList boxes(1);
  // Views: straight ahead, and turned 40 degrees about y.
  _sMatrix44 turned = _sMatrix44::unit;
  turned.m[0][0] = turned.m[2][2] = std::cos(0.7f);
  turned.m[0][2] = std::sin(0.7f);
  turned.m[2][0] = -std::sin(0.7f);
  const _sVector3d lights[] = {{0, -1, 0}, unit({0.3f, -1, -0.2f}), unit({1, -0.5f, 0.6f}),
                               unit({-0.2f, -0.4f, -0.5f}), unit({0.5f, 1, 0.1f}), unit({-1, -1, 0.8f})};
  for (const _sMatrix44& view : {_sMatrix44::unit, turned}) {
    for (const _sVector3d& l : lights) {
      // Only the light's z in view axes is needed, and it is kept in le.x. Near 1 or -1 the light
      // runs along the view axis. None of the present lights reaches 0.94 in either view (the
      // largest is about 0.77), so the skip only matters for lights added to the list.
      const _sVector3d le{view.m[2][0] * l.x + view.m[2][1] * l.y + view.m[2][2] * l.z, 0, 0};
      if (std::fabs(le.x) >= 0.94f) continue;  // the orthographic fit's
      for (bool withRegion : {false, true}) {
        // The one list serves every case and holds a single box. Without this, the region of one
        // case would still be there in the next case that is meant to have none.
        boxes.clean();
        if (withRegion) boxes.set(region());
        const _sMatrix44 s = calcTSMProjectionMatrix(p, view, l, boxes);
        // The corners come from the projection alone, so they are in view axes, and the fitted
        // matrix is applied to them without the view.
        for (const _sVector3d& corner : frustum.vCorner) {
          const std::vector<f32> c = apply(s, corner);
          SCOPED_TRACE(testing::Message() << l.x << " " << l.y << " " << l.z << " region " << withRegion);
          // w is checked before the division: a corner behind the projection's centre has a
          // negative w and could still land within the bounds.
          ASSERT_GT(c[3], 0);
          EXPECT_LE(std::fabs(c[0] / c[3]), 1.001f);
          EXPECT_LE(std::fabs(c[1] / c[3]), 1.001f);
        }
      }
    }
  }
}

TEST(ShadowFits, TheBiasMatrixMovesClipSpaceIntoTheMapByHalfATexel) {
  // x and y go from -1..1 to 0..1 plus 1/2048 = 0.00048828, half a texel of a 1024 map. Depth goes
  // to 0..1 with no shift.
  const std::vector<f32> low = apply(acpCameraShadow::s_mtxBias, {-1, -1, -1});
  const std::vector<f32> high = apply(acpCameraShadow::s_mtxBias, {1, 1, 1});
  EXPECT_NEAR(low[0], 0.00048828f, 1e-8f);
  EXPECT_NEAR(low[1], 0.00048828f, 1e-8f);
  EXPECT_FLOAT_EQ(low[2], 0);
  EXPECT_FLOAT_EQ(high[0], 1.0004883f);
  EXPECT_FLOAT_EQ(high[1], 1.0004883f);
  EXPECT_FLOAT_EQ(high[2], 1);
}

// The stack's cameras with camera 1 (the identity view) requested and the
// main light along `light`.
class ShadowCamera : public vrtest::PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    stack = std::make_unique<vrtest::PresentationStack>();
  }
  void TearDown() override {
    // The stack goes before the base's TearDown, the reverse of the order in SetUp.
    stack.reset();
    PresentationTest::TearDown();
  }
  acpCameraShadow& shadow() {
    return *static_cast<acpCameraShadow*>(stack->cameras().getCamera(acpCameraManager::CAMERA_SHADOW));
  }
  void execWith(const _sVector3d& light) {
    // The direction must be set before exec(), which makes the shadow camera's fit from it. It is
    // stored as given, so callers normalise it themselves.
    stack->main.m_pLightManager->m_pMainLight->vDirection = light;
    stack->cameras().exec();
  }
  std::unique_ptr<vrtest::PresentationStack> stack;
};

TEST_F(ShadowCamera, TheLightNearTheViewAxisChoosesTheOrthographicFit) {
  struct Row {
    _sVector3d light;
    bool ortho;
  };
  // What decides is the size of the light's z, whatever its sign, around 0.94: (0, -0.3, -1)
  // normalises to z = -0.958 and is orthographic, (0, -0.4, -1) to -0.928 and is trapezoidal.
  const Row rows[] = {
      {unit({0, -0.3f, -1}), true},  {unit({0, -0.3f, 1}), true},   {unit({0.2f, 0.2f, -1}), true},
      {unit({0, -0.4f, -1}), false}, {unit({0, -1, 0.2f}), false}, {unit({1, 0, 0.3f}), false},
  };
  acpCameraShadow& camera = shadow();
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.light.x << " " << row.light.y << " " << row.light.z);
    // The flag starts at the opposite of the expected value, so the check fails if exec() leaves
    // it alone.
    g_pShader->m_bShadowBiasSelect = row.ortho;
    execWith(row.light);
    EXPECT_EQ(g_pShader->m_bShadowBiasSelect, !row.ortho);
    // The list is empty again after the frame, so the regions of successive frames do not pile up.
    EXPECT_EQ(camera.m_pBoxList->m_iCount, 0);
    // The texture matrix is the bias times the fit times the view.
    const _sMatrix44 expected = acpCameraShadow::s_mtxBias * camera.mtxProj * _sMatrix44::unit;
    EXPECT_EQ(g_pShader->m_mtxShadowTexture, expected);
    // Only mtxProj is replaced by the fit; mtxView stays that of the requested camera.
    EXPECT_EQ(camera.mtxView, stack->cameras().getCamera(1)->mtxView);
  }
}

TEST_F(ShadowCamera, InitTakesTheRequestedCameraAndActivatesItself) {
  acpCamera& requested = *stack->cameras().getCamera(acpCameraManager::CAMERA_GAME);
  requested.setPerspective(0.7f, 1.5f, 0.5f, 900.0f);
  requested.vPosition = {1, 2, 3};
  requested.vTarget = {4, 2, -3};
  requested.vUp = {0, 1, 0};
  // The view matrix is built from the position, target and up vector set above, so this call has
  // to follow them.
  requested.setLookAt();
  stack->cameras().m_iRequestIndex = acpCameraManager::CAMERA_GAME;
  acpCameraShadow& camera = shadow();
  camera.m_iActive = 0;
  camera.init();
  EXPECT_EQ(camera.m_iActive, 1);
  EXPECT_EQ(camera.mtxView, requested.mtxView);
  EXPECT_EQ(camera.mtxProj, requested.mtxProj);
  EXPECT_FLOAT_EQ(camera.fFovY, 0.7f);
  EXPECT_FLOAT_EQ(camera.fFar, 900.0f);
  // The target is the shadow camera's own, not the requested camera's (4, 2, -3).
  EXPECT_EQ(camera.vTarget, (_sVector3d{0, 0, -50}));
}

TEST_F(ShadowCamera, ADegenerateFitKeepsTheLastProjectionAndSaysSoOnce) {
  acpCameraShadow& camera = shadow();
  // A sound fit comes first, so that there is a projection to hold on to.
  execWith(unit({0, -1, 0.2f}));
  const _sMatrix44 projection = camera.mtxProj;
  const _sMatrix44 texture = g_pShader->m_mtxShadowTexture;
  for (int i = 0; i < 3; ++i) {
    execWith({0, 0, 0});  // no light direction: the trapezoid has no axes
    EXPECT_EQ(camera.mtxProj, projection);
    EXPECT_EQ(g_pShader->m_mtxShadowTexture, texture);
    // The list is emptied on the failing path too.
    EXPECT_EQ(camera.m_pBoxList->m_iCount, 0);
  }
  int said = 0;
  for (const std::string& line : console.lines()) said += line.find("the shadow fit is not finite") != std::string::npos;
  EXPECT_EQ(said, 1);
  // The light differs from the first one (0.4 against 0.2), because the same light would give the
  // same matrix and could not show that the fit has resumed.
  execWith(unit({0, -1, 0.4f}));
  EXPECT_NE(camera.mtxProj, projection);
}

}  // namespace

}  // namespace shadow_camera_test
