// The frog boss's thrown props against a hand run of their draws on the
// seeded generator: rows, launch branches, offsets, velocities, spins,
// restitutions and the crate's quarter turn; the rare ring over a long run;
// the body terminal, no registry, and the end with the owner.
#include "game/object/props/tests/PropFixture.h"
// (the fixture first: its writer before the window headers)

#include <string>

#include "engine/math/Random.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/props/ObjOsoManager.h"
#include "game/object/props/ObjSphere.h"
#include "game/object/props/ObjUpright.h"
#include "game/object/props/PropBossFrog.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/StageManager.h"

namespace frog_props_test {

namespace {

using namespace proptest;
using Terminal = TVrbObjModulePhysicsCoreTerminal;

// Each call spends one draw, so even a call whose result is dropped moves every later value along
// the stream.
u32 low16() { return ov::_sRandom::getRandMT_U32() & 0xFFFFu; }
float r() { return ov::_sRandom::getRandMT_F32(); }

// Indexed by k - 1: k = 1 is the pipe chair and k = 8 the ring. The gun throw doesn't use this
// table.
const char* const kModels[] = {"ny_pipechair.efo", "oso_ny_fruit_a.efo", "oso_ny_fruit_b.efo",
                               "oso_ny_fruit_c.efo", "oso_ny_fruit_d.efo", "oso_ny_fruit_e_group.efo",
                               "oso_ny_fruit_f.efo", "oso_ny_nowa.efo"};

// The draws of one thrown sphere, in their order.
struct SphereDraws {
  // The row counted from 1. It stays 0 for the gun, which draws no row.
  int k;
  bool fromCamera;
  V offset;
  V spin;
  float restitution;
  float life;
};
// Must run straight after seeding, and each draw must keep its place: one too many or too few
// shifts all that follow. The gun variant starts at the launch draw because it picks no row.
SphereDraws handRun(bool gun) {
  SphereDraws d{};
  if (!gun) {
    d.k = static_cast<int>(low16() % 8) + 1;
    // The second draw is spent only when k is 8, and the ring stays only if that draw divides by
    // 9, so its chance is 1/8 x 1/9 = 1/72. With draws 15, 20 and 9, k is first 8, then 20 % 9 = 2
    // rejects it, and 9 % 7 + 1 gives k = 3.
    if (d.k == 8 && low16() % 9 != 0) d.k = static_cast<int>(low16() % 7) + 1;
  }
  d.fromCamera = (low16() & 1u) != 0;
  const float x = r();
  const float z = r();
  // For x = 0.5 and z = 0.25 the camera launch gives (0, 0, 20), and the other one (25, 5, -405),
  // or (25, 0, -405) for the gun. The offset is still local to the camera or area matrix.
  d.offset = d.fromCamera ? V{20 * x - 10, 0, 40 * z + 10} : V{60 * x - 5, gun ? 0.0f : 5.0f, 20 * z - 410};
  // Declarators are evaluated from left to right, so a, b and c take three draws in a fixed order.
  // Calls to r() inside one arithmetic expression would not have that guarantee.
  const float a = r(), b = r(), c = r();
  d.spin = {2 * a - 1, 2 * b - 1, 2 * c - 1};
  // Restitution is drawn before life. Both are later compared with exact equality, so the float
  // arithmetic has to stay in this form.
  d.restitution = 0.2f * r() + 0.7f;
  d.life = 3 * r() + 30;
  return d;
}

class FrogProps : public PropSuite {
 protected:
  void SetUp() override {
    PropSuite::SetUp();
    camera = cameras().getCamera(acpCameraManager::CAMERA_GAME);
    ASSERT_NE(camera, nullptr);
    // The camera at (100, 50, 0) looking down -x: its z axis along +x.
    camera->m_mtxViewInv = tilted(0, 100, 50, 0);
    // These four entries make the x column (0, 0, -1) and the z column (1, 0, 0), so a local
    // offset (x, 0, z) lands at (100 + z, 50, -x). An offset of (0, 0, 20) therefore ends at (120,
    // 50, 0), and a throw along local -z flies towards world -x.
    camera->m_mtxViewInv.m[0][0] = 0;
    camera->m_mtxViewInv.m[0][2] = 1;
    camera->m_mtxViewInv.m[2][0] = -1;
    camera->m_mtxViewInv.m[2][2] = 0;
  }
  template <class Kind>
  Kind* last(const char* factory) {
    // The cast is unchecked, so Kind must be the type that the named factory logs. The tests clear
    // the log before each throw; otherwise an earlier throw's object could be returned when the
    // current one made nothing.
    const SStandInCall* call = g_standInLog.find(factory);
    return call != nullptr ? static_cast<Kind*>(const_cast<void*>(call->pObject)) : nullptr;
  }
  acpCamera* camera = nullptr;
};

TEST_F(FrogProps, ThrownSpheresMatchAHandRunOfTheirDraws) {
  int built = 0, refused = 0;
  for (u32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    for (const bool gun : {false, true}) {
      ov::_sRandom::initRandMT(seed);
      const SphereDraws d = handRun(gun);
      // Seeding again puts the factory at the same first draw as the hand run. If the factory took
      // its draws in another order, the fields below would stop matching.
      ov::_sRandom::initRandMT(seed);
      g_standInLog.clear();
      console.clear();
      if (gun) new_ObjOsoSphere_BossFrogGun(9);
      else new_ObjOsoSphere_BossFrog(9);
      auto* s = last<TObjSphere>(gun ? "new_ObjOsoSphere_BossFrogGun" : "new_ObjOsoSphere_BossFrog");
      if (!d.fromCamera) {
        // No stage manager in this fixture: nothing, one line.
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(console.lines().size(), 1u);
        // Counted so that the end of the test can prove that the seeds reached this launch as well
        // as the camera's.
        ++refused;
        continue;
      }
      ASSERT_NE(s, nullptr);
      ++built;
      const std::string model = g_standInLog.find("TObjSphere")->text;
      // Searching backwards from position 0 can match only at the start, so a result of 0 means
      // that the logged text begins with this model.
      EXPECT_EQ(model.rfind(std::string("TObjSphere(") + (gun ? "ny_fal.efo" : kModels[d.k - 1]), 0), 0u) << model;
      const V at = objbone::transform(camera->m_mtxViewInv, d.offset);
      // Height is left out here; the course test below compares all three coordinates.
      EXPECT_NEAR(positionOf(s->m_Core.m_matWorld).x, at.x, 1e-3f);
      EXPECT_NEAR(positionOf(s->m_Core.m_matWorld).z, at.z, 1e-3f);
      // Only the rotation applies to a velocity. With this camera (0, 15, -30) becomes (-30, 15,
      // 0), and the gun's is half as fast along the view.
      const V v = objbone::rotate(camera->m_mtxViewInv, {0, 15, gun ? -15.0f : -30.0f});
      EXPECT_NEAR(s->m_Core.m_vVelocity.x, v.x, 1e-4f);
      EXPECT_NEAR(s->m_Core.m_vVelocity.y, v.y, 1e-4f);
      EXPECT_EQ(s->m_Core.m_vAngVelocity, d.spin);
      EXPECT_EQ(s->m_Core.m_fRestitution, d.restitution);
      EXPECT_EQ(s->m_fAliveTime, d.life);
      EXPECT_EQ(s->m_Core.m_iCollisionMode, 10);
      EXPECT_EQ(s->m_Core.m_iCollisionType, 0x500);
      EXPECT_EQ(s->m_Core.m_fCollisionStartLength, 50.0f);
      EXPECT_EQ(s->m_Core.m_iAttachOwnerID, 9);
      // Of the thrown spheres only the pipe chair and the gun's model tilt.
      EXPECT_EQ(s->m_iTiltMode, gun || d.k == 1 ? 1 : 0);
      EXPECT_EQ(s->m_Life.m_fHP, gun ? 100.0f : (d.k == 1 ? 5.0f : 1.0f));
      ASSERT_NE(Terminal::s_pPhysicsCoreTerminal, nullptr);
      // The newest body stands at the head of the terminal's list, so this holds only while
      // nothing else is added after the sphere.
      EXPECT_EQ(Terminal::s_pPhysicsCoreTerminal->m_pCellHead->m_pCore, &s->m_Core);
      EXPECT_EQ(TObjOsoManager::s_pOsoManager, nullptr) << "not registered";
      s->setTerminate(true);
      step();
    }
  }
  // Without these two checks the loop could pass with one launch branch never tried.
  EXPECT_GT(built, 0);
  EXPECT_GT(refused, 0);
}

// The count is statistical. With 50 expected, the standard deviation is about 7, so the limits of
// 25 and 80 leave more than three deviations on both sides.
TEST_F(FrogProps, TheRingComesOnceIn72) {
  int rings = 0;
  constexpr int kThrows = 7200;
  for (int i = 0; i < kThrows; ++i) {
    // A refused throw must not find the sphere of the throw before it, or one ring could be
    // counted twice.
    g_standInLog.clear();
    new_ObjOsoSphere_BossFrog(-1);
    if (auto* s = last<TObjSphere>("new_ObjOsoSphere_BossFrog")) {
      if (g_standInLog.find("TObjSphere")->text.rfind("TObjSphere(oso_ny_nowa.efo", 0) == 0) {
        ++rings;
        EXPECT_EQ(s->m_Life.m_iDeathOsoType[0], 4) << "six coins";
        EXPECT_EQ(s->m_Life.m_iDeathOsoCount[0], 6);
      }
      s->setTerminate(true);
    }
    // Ended spheres are cleared in batches, not with a frame for every throw. The last such step
    // comes at i = 7168, which leaves 31 throws for the step after the loop.
    if (i % 64 == 0) step();
  }
  step();
  // About half the throws build (the other launch needs a course): 50 rings
  // expected of 3,600.
  EXPECT_GT(rings, 25);
  EXPECT_LT(rings, 80);
}

TEST_F(FrogProps, TheCrateMatchesAHandRunAndEndsWithItsOwner) {
  int ownerValue = 0;
  // The owner is nothing but a live id on a plain int. The crate is expected to follow the life of
  // the id, so no real boss is needed.
  const u32 owner = ov::_sIdManager::create(&ownerValue);
  ov::_sRandom::initRandMT(11);
  // The crate spends one draw before its offset. The value changes nothing expected here, but
  // leaving the call out would shift every draw below.
  low16();
  const float x = 20 * r() - 10;
  const float z = 70 * r() + 10;
  const float a = r(), b = r(), c = r();
  // A draw above 0.5 gives three quarters of a turn, and 0.5 or less gives one quarter.
  const float turn = 2 * r() - 1 > 0 ? 1.5f * kPi : 0.5f * kPi;
  ov::_sRandom::initRandMT(11);
  new_ObjOsoUpright_BossFrog(static_cast<int>(owner));
  auto* crate = last<TObjUpright>("new_ObjOsoUpright_BossFrog");
  ASSERT_NE(crate, nullptr);
  const M& view = camera->m_mtxViewInv;
  const V at = objbone::transform(view, {x, 0, z});
  EXPECT_NEAR(positionOf(crate->m_Core.m_matWorld).x, at.x, 1e-3f);
  EXPECT_NEAR(positionOf(crate->m_Core.m_matWorld).z, at.z, 1e-3f);
  const V v = objbone::rotate(view, {0, 15, -20});  // taken before the turn
  EXPECT_NEAR(crate->m_Core.m_vVelocity.x, v.x, 1e-4f);
  EXPECT_NEAR(crate->m_Core.m_vVelocity.y, v.y, 1e-4f);
  EXPECT_EQ(crate->m_Core.m_vAngVelocity, (V{2 * a - 1, 2 * b - 1, 2 * c - 1}));
  // The x column turned a quarter about the camera's own z.
  const float cs = std::cos(turn), sn = std::sin(turn);
  // For a quarter turn cs is about 0 and sn is 1, so the crate's x column becomes the camera's y
  // column; for three quarters it becomes the negative of it.
  for (int row = 0; row < 3; ++row) {
    EXPECT_NEAR(crate->m_Core.m_matWorld.m[row][0], cs * view.m[row][0] + sn * view.m[row][1], 1e-5f);
  }
  EXPECT_EQ(crate->m_Core.m_fRestitution, 0.3f);
  EXPECT_EQ(crate->m_Core.m_fFriction, 0.5f);
  EXPECT_EQ(crate->m_Core.m_fBuoyancy, 200.0f);
  EXPECT_EQ(crate->m_fTiltRadiusMax, 3.0f);
  EXPECT_EQ(crate->m_Life.m_iDeathOsoCount[0], 12);
  EXPECT_EQ(crate->m_Life.m_fHP, 5.0f);
  EXPECT_EQ(Terminal::s_pPhysicsCoreTerminal->m_pCellHead->m_pCore, &crate->m_Core);
  EXPECT_EQ(TObjOsoManager::s_pOsoManager, nullptr);
  const int id = crate->m_iID;
  steps(10);
  // Checked before the owner goes, so that the end below can be put down to the lost id and not to
  // the crate's own life.
  EXPECT_TRUE(alive(id));
  ov::_sIdManager::destroy(owner);
  steps(3);  // the body lets go, the object sees the loss, then ends
  EXPECT_FALSE(alive(id));
}


// With a course, the other launch starts in the current area: its offset
// matrix takes the far offset, the velocity and the spin as from the camera.
TEST_F(FrogProps, FromTheCourseTheThrowStartsInTheCurrentArea) {
  VRBStageManager stage;
  M area = tilted(30, 200, 0, -100);
  // The throw reads the slot that m_iNowSlot names, so the matrix has to be put in that one.
  stage.m_areaSlot[stage.m_iNowSlot].mtxOffset = area;
  g_pStageManager = &stage;
  int fromArea = 0;
  for (u32 seed = 1; seed <= 12; ++seed) {
    for (const bool gun : {false, true}) {
      SCOPED_TRACE(std::to_string(seed) + (gun ? " gun" : ""));
      ov::_sRandom::initRandMT(seed);
      const SphereDraws d = handRun(gun);
      // Camera launches are covered by the first test; here only the area launch counts.
      if (d.fromCamera) continue;
      ov::_sRandom::initRandMT(seed);
      g_standInLog.clear();
      if (gun) new_ObjOsoSphere_BossFrogGun(9);
      else new_ObjOsoSphere_BossFrog(9);
      auto* s = last<TObjSphere>(gun ? "new_ObjOsoSphere_BossFrogGun" : "new_ObjOsoSphere_BossFrog");
      ASSERT_NE(s, nullptr);
      ++fromArea;
      const V at = objbone::transform(area, d.offset);
      EXPECT_NEAR(positionOf(s->m_Core.m_matWorld).x, at.x, 1e-3f);
      EXPECT_NEAR(positionOf(s->m_Core.m_matWorld).y, at.y, 1e-3f);
      EXPECT_NEAR(positionOf(s->m_Core.m_matWorld).z, at.z, 1e-3f);
      const V v = objbone::rotate(area, {0, 15, gun ? -15.0f : -30.0f});
      EXPECT_NEAR(s->m_Core.m_vVelocity.x, v.x, 1e-4f);
      EXPECT_NEAR(s->m_Core.m_vVelocity.y, v.y, 1e-4f);
      EXPECT_NEAR(s->m_Core.m_vVelocity.z, v.z, 1e-4f);
      EXPECT_EQ(s->m_Core.m_vAngVelocity, d.spin);
      EXPECT_EQ(s->m_fAliveTime, d.life);
      s->setTerminate(true);
      step();
    }
  }
  // The stage lives on this test's stack, so the global must be cleared before it goes out of
  // scope.
  g_pStageManager = nullptr;
  // At least three of the 24 throws must have taken the area launch, or the comparisons above
  // would prove little.
  EXPECT_GT(fromArea, 2);
}

}  // namespace

}  // namespace frog_props_test
