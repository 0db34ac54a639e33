// The leech's body on its fixture: the placement table by variety, the soft
// body and its scale, the inner bones, the writhe, the per-frame upkeep,
// the death layout and the script's escape.
#include "game/enemy/tests/LeechFixture.h"
#include "game/enemy/tests/SpeciesProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace enemytest {

namespace enemy_leech_test {
namespace {

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kPi = 3.14159265358979f;

// Compares each component on its own and does not stop the test, so one wrong place reports every
// axis that is off, under the label in what.
void expectNear(const _sVector3d& got, const _sVector3d& want, float eps, const char* what) {
  EXPECT_NEAR(got.x, want.x, eps) << what;
  EXPECT_NEAR(got.y, want.y, eps) << what;
  EXPECT_NEAR(got.z, want.z, eps) << what;
}

class Leech : public LeechFixture {
 protected:
  // The masses of a leech built at the origin, before any placement.
  std::vector<_sVector3d> restMasses() {
    T* bare = new T(T::kModel, _sMatrix34::unit, nullptr, T::kRootNode);  // the task manager ends it
    std::vector<_sVector3d> out;
    // The positions are copied out by value, so the list stays usable after the bare leech itself
    // is gone.
    for (int i = 0; i < bare->m_Msd.m_iMassNum; ++i) out.push_back(bare->m_Msd.m_pMass[i]->m_vPos);
    return out;
  }
};

// The factory's draws replayed from the same seed.
struct Replay {
  // Reseeds the one generator the game code also draws from, so a Replay may only be built after
  // the leech it checks. From then on each draw must come in the factory's order; one call too
  // many or too few shifts all later values.
  explicit Replay(u32 seed) { _sRandom::initRandMT(seed); }
  float r() { return _sRandom::getRandMT_F32(); }
  // Maps a draw onto a..b: with r = 0.25, u(-5, 5) gives -2.5.
  float u(float a, float b) { return a + r() * (b - a); }
  // Spends the integer draw that picks among the matching points. The value is dropped because a
  // case has only one point to pick.
  void choice() { _sRandom::getRandMT_U32(); }
};

// Each case builds a small world, creates a leech from a known seed, then works out the expected
// place, heading, velocity, mode and wait by replaying the same draws. The switch below therefore
// mirrors the draw order of each variety, and reordering its lines breaks the checks.
TEST_F(Leech, ThePlacementTableByVariety) {
  struct Case {
    const char* name;
    int variety;
    bool points;   // the arrangement has its points
    bool land;     // a floor at y = 0
    bool vehicle;  // a ride at (100, 0, 0)
  };
  const Case cases[] = {
      {"0 on its point, dropped", 0, true, true, false},
      {"7 as 0", 7, true, true, false},
      {"0 at the camera, dropped", 0, false, true, false},
      {"0 on its point without land stays", 0, true, false, false},
      {"1 on its point", 1, true, true, false},
      {"1 at the camera", 1, false, true, false},
      {"2 on its point, lifted", 2, true, true, false},
      {"2 at the camera, dropped and lifted", 2, false, true, false},
      {"4 on its point, looking at the camera", 4, true, true, false},
      {"4 at the camera", 4, false, true, false},
      {"5 on its point", 5, true, true, false},
      {"5 at the camera, dropped, turned", 5, false, true, false},
      {"6 beside the ride", 6, false, true, true},
      {"6 without a ride", 6, false, true, false},
  };
  const _sVector3d leew03 = {10, 0, -100}, leew04 = {-10, 30, -100}, lee = {0, 0, -60};
  acpVehicle ride;
  ride.m_mtxPlaced = at(100, 0, 0);
  // Taken at the unit matrix, so these positions serve as offsets that can be added to any leech's
  // place.
  const std::vector<_sVector3d> rest = restMasses();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearWorld();
    if (c.land) floor(0);
    // One point per case: "nrm__lee" is found inside the other two names.
    if (c.points) {
      if (c.variety == 2) {
        point("partsT_a__nrm__leew04", leew04);
      } else if (c.variety == 4 || c.variety == 5) {
        point("partsT_a__nrm__lee", lee);
      } else {
        point("partsT_a__nrm__leew03", leew03);
      }
    }
    // The global points at a local of this test. The last case has no ride, so a full run of the
    // table leaves it null before ride goes out of scope.
    g_pVehicle = c.vehicle ? &ride : nullptr;
    const u32 seed = 40 + static_cast<u32>(c.variety);
    // Seeded directly before create, so nothing drawn while the world was set up can shift the
    // factory's draws.
    _sRandom::initRandMT(seed);
    // No case expects (7, 7, 7), so a matching position shows that the place came from the table
    // and not from the matrix passed in.
    T* l = create(c.variety, at(7, 7, 7));
    ASSERT_NE(l, nullptr);

    // The replay: spring, damping, phase, then the placement's draws.
    Replay rp(seed);
    // At scale 1 the spring lies between 2 and 4 and its damping between 8 and 24: a draw of 0.25
    // gives 2.5 and 12.
    const float k = 3 + (2 * rp.r() - 1);
    const float cd = 16 + (16 * rp.r() - 8);
    const float phase = 60 * rp.r();
    EXPECT_FLOAT_EQ(l->m_fMsdSpring, k);
    EXPECT_FLOAT_EQ(l->m_fMsdSpringDamping, cd);
    EXPECT_FLOAT_EQ(l->m_fWrithePhase, phase);
    _sVector3d want = _sVector3d::zero;
    float yaw = 0;
    bool turned = false;
    // The first three floats are the offset from the camera; the fourth is the half width of the
    // scatter, applied to x and z but not to y.
    const float* o = T::s_vCreateOffset;
    const auto fallback = [&] {
      const float x = o[0] + rp.u(-o[3], o[3]);
      const float z = o[2] + rp.u(-o[3], o[3]);
      want = {x, 20 + o[1], z};  // the camera at height 20 looking down -z
    };
    // Spends three draws, x then y then z, so it has to be called exactly where the factory draws
    // the velocity. The y range starts at 0: the leech is never thrown downward.
    const auto velocity = [&] {
      const float a = T::s_fApperRandomMax;
      const float vx = rp.u(-a, a), vy = rp.u(0, a), vz = rp.u(-a, a);
      EXPECT_FLOAT_EQ(l->m_Core.m_vVelocity.x, vx);
      EXPECT_FLOAT_EQ(l->m_Core.m_vVelocity.y, vy);
      EXPECT_FLOAT_EQ(l->m_Core.m_vVelocity.z, vz);
    };
    // These defaults hold unless a variety sets its own; variety 2, for one, keeps the plain wait
    // time.
    int mode = 0;
    float wait = T::s_fWaitTime;
    switch (c.variety) {
      case 0:
      case 7:
        if (c.points) {
          rp.choice();
          const float x = rp.u(-1, 1), z = rp.u(-1, 1);
          // The point lies at y = 0, yet without land the expected height is 50: the leech starts
          // above its point and comes down only if there is a floor to drop onto.
          want = {leew03.x + x, c.land ? 0.0f : 50.0f, leew03.z + z};
          // The yaw spans -20 pi to 20 pi, many whole turns. A draw of 0.26 gives -9.6 pi, the
          // same heading as 0.4 pi, which is why the check compares the axis and not the angle.
          yaw = (40 * rp.r() - 20) * kPi;
          turned = true;
        } else {
          fallback();
          want.y = 0;
        }
        velocity();
        mode = 3, wait = 1.0f;
        break;
      case 1:
        if (c.points) {
          rp.choice();
          const float x = rp.u(-5, 5), z = rp.u(-5, 5);
          want = {leew03.x + x, 5, leew03.z + z};
          yaw = (40 * rp.r() - 20) * kPi;
          turned = true;
        } else {
          // No drop here: although there is a floor, variety 1 keeps the camera's height plus the
          // offset.
          fallback();
        }
        velocity();
        mode = 2;
        break;
      case 2:
        if (c.points) {
          rp.choice();
          // The point is taken as it is, with no scatter, yaw or velocity draws.
          want = leew04;
        } else {
          fallback();
          want.y = 0;
        }
        // The lift comes after the drop: at the camera 0 becomes 5, on the point 30 becomes 35.
        want.y += 5;
        mode = 3;
        break;
      case 4:
        if (c.points) {
          rp.choice();
          const float x = rp.u(-10, 10), z = rp.u(-10, 10);
          want = {lee.x + x, 0, lee.z + z};
          // The yaw is drawn but turned stays false, since looking at the camera then changes the
          // heading; the separate check for variety 4 further down uses this value.
          yaw = (40 * rp.r() - 20) * kPi;
        } else {
          fallback();
          want.y = 0;
        }
        velocity();
        // Drawn after the velocity. The wait runs from two below the standard time to one above
        // it; a draw of 0.5 takes off 0.5.
        mode = 4, wait = rp.u(-2, 1) + T::s_fWaitTime;
        break;
      case 5:
        if (c.points) {
          rp.choice();
          // The height is a draw too and sits between x and z in the stream. It is kept as drawn,
          // without a drop to the floor.
          const float x = rp.u(-5, 5), y = rp.u(0, 10), z = rp.u(-5, 5);
          want = {lee.x + x, y, lee.z + z};
        } else {
          fallback();
          want.y = 0;
        }
        // Outside the branch, unlike varieties 0 and 1: this one spends the yaw draw and turns
        // even when it has no point.
        yaw = (40 * rp.r() - 20) * kPi;
        turned = true;
        velocity();
        mode = 4, wait = rp.u(-2, 1) + T::s_fWaitTime;
        break;
      case 6: {
        // No point is looked up and no choice is drawn. If offset and scatter add up to 3 in x,
        // the leech stands at 97 beside the ride at 100, or at -3 without one.
        const float x = o[0] + rp.u(-o[3], o[3]);
        const float z = o[2] + rp.u(-o[3], o[3]);
        // Turned by pi: x and z flip.
        want = {(c.vehicle ? 100.0f : 0.0f) - x, o[1] + 5, -z};
        yaw = kPi;
        turned = true;
        mode = 4;
        break;
      }
    }
    expectNear(pos(l), want, 2e-3f, "position");
    if (turned) {
      // Column 2 is the body's forward axis. A turn about y carries it from +z to (sin, 0, cos),
      // so a yaw of pi / 2 faces +x.
      expectNear(column(l->m_Core.m_matWorld, 2), {std::sin(yaw), 0, std::cos(yaw)}, 1e-3f, "heading");
    }
    if (c.variety == 4 && c.points) {
      // The drawn yaw, then nine tenths of the way toward the camera.
      VrbObjModulePhysicsCore look;
      look.m_matWorld = at(want.x, want.y, want.z);
      vrbAiTurnLocal(look.m_matWorld, 1, yaw);
      look.setLookAtCamera(0.9f, -1);
      for (int col = 0; col < 3; ++col) {
        expectNear(column(l->m_Core.m_matWorld, col), column(look.m_matWorld, col), 1e-4f, "looking");
      }
      // A bound that does not rest on replaying the same functions: the leech really faces the
      // camera's side.
      EXPECT_GT(column(l->m_Core.m_matWorld, 2).z, 0.9f);  // toward the camera, which lies at +z
    }
    EXPECT_EQ(l->m_iAIMode, mode);
    EXPECT_FLOAT_EQ(l->m_fWaitTime, wait);
    EXPECT_EQ(l->m_iVariety, c.variety);
    // The soft body lies at the body's place: the masses moved by T.
    ASSERT_EQ(l->m_Msd.m_iMassNum, rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
      // Only the translation is added. Even a leech turned by its yaw starts with its masses on
      // the unturned line.
      expectNear(l->m_Msd.m_pMass[i]->m_vPos, pos(l) + rest[i], 2e-3f, "mass");
    }
  }
}

TEST_F(Leech, VarietiesOutsideTheTableStartAtTheOriginInTheirEntry) {
  floor(-5);
  // 3 is a gap inside the table, 99 and -4 lie beyond its ends. All of them ignore the matrix
  // passed to create.
  for (int variety : {3, 99, -4}) {
    SCOPED_TRACE(variety);
    T* l = create(variety, at(5, 6, 7));
    EXPECT_EQ(l->m_Core.m_matWorld, _sMatrix34::unit);
    EXPECT_EQ(l->m_iAIMode, T::AIMODE_ENTRY);
    frame();
    EXPECT_EQ(l->m_iAIModeNow, T::AIMODE_ENTRY);
  }
}

TEST_F(Leech, OnlyVarietyFiveTakesTheCaveModel) {
  for (int variety : {0, 4, 5, 6}) {
    SCOPED_TRACE(variety);
    T* l = create(variety);
    EXPECT_STREQ(l->m_szModelFile, variety == 5 ? "su_cave_leech.efo" : "tt_leech.efo");
    // The name alone would not show that the model was loaded, so its tree must exist as well.
    EXPECT_NE(l->m_Modules.m_SOModule.getTree(0), nullptr);
  }
}

TEST_F(Leech, TwoLeechesOnOnePointPushApart) {
  floor(0);
  point("partsT_a__nrm__leew03", {10, 0, -100});
  T* a = create(1);
  T* b = create(1);
  // Both on the very point, a hair apart.
  a->m_Core.m_matWorld = at(10, 0, -100);
  b->m_Core.m_matWorld = at(10.02f, 0, -100);
  // Variety 1 starts with a random velocity. With both at rest, a growing gap can only come from
  // the two bodies pushing each other.
  a->m_Core.m_vVelocity = b->m_Core.m_vVelocity = _sVector3d::zero;
  frame();
  frame();
  EXPECT_GT(pos(b).x - pos(a).x, 0.02f);
}

TEST_F(Leech, TheSoftBodyFollowsTheChainAndScalesItsLengthsAndStiffness) {
  struct Case {
    float scale;
  };
  for (const Case c : {Case{1.0f}, Case{2.0f}}) {
    SCOPED_TRACE(c.scale);
    // The scale is a static shared by all leeches and is read while one is built, so it must be
    // set before the constructor runs.
    T::s_fScale = c.scale;
    // Built by init alone: the values before the factory tunes them.
    T* bare = new T(T::kModel, _sMatrix34::unit, nullptr, T::kRootNode);
    EXPECT_FLOAT_EQ(bare->m_fMsdMass, 0.1f * c.scale);
    EXPECT_FLOAT_EQ(bare->m_fMsdSpring, 4 * c.scale);
    EXPECT_FLOAT_EQ(bare->m_fMsdSpringDamping, 10 * c.scale);
    EXPECT_FLOAT_EQ(bare->m_fMsdDamping, 0.1f);
    EXPECT_FLOAT_EQ(bare->m_fMsdFriction, 0.8f);
    EXPECT_EQ(bare->m_Modules.m_SOModule.getScaleVector(), (_sVector3d{c.scale, c.scale, c.scale}));
    ASSERT_EQ(bare->m_Msd.m_iMassNum, 5);  // j_body_5 down to j_body_1
    ASSERT_EQ(bare->m_Msd.m_iSpringNum, 4);
    for (int i = 0; i < 5; ++i) {
      // The masses run against the node numbers: mass 0 sits at j_body_5 and mass 4 at j_body_1.
      const std::string node = "j_body_" + std::to_string(5 - i);
      const _sVector3d at = vrbAiPos(*bare->m_Modules.m_SOModule.getNodeWorldMatrix(node.c_str()));
      expectNear(bare->m_Msd.m_pMass[i]->m_vPos, at, 1e-4f, "mass at its node");
      // The nodes lie one unit apart along -z before scaling, so mass 3 at scale 2 is at z = -6.
      EXPECT_NEAR(at.z, -static_cast<float>(i) * c.scale, 1e-4f);
      EXPECT_EQ(bare->m_Msd.m_pMass[i]->m_iCollisionMode, 5);
      EXPECT_FLOAT_EQ(bare->m_Msd.m_pMass[i]->m_fFriction2, 0.8f);
    }
    for (int i = 0; i < 4; ++i) {
      const VrbObjModuleSpring& s = *bare->m_Msd.m_pSpring[i];
      EXPECT_EQ(s.m_pMassA, bare->m_Msd.m_pMass[i]);
      EXPECT_EQ(s.m_pMassB, bare->m_Msd.m_pMass[i + 1]);
      // The scale enters twice: at scale 2 the nodes are already 2 apart and the spring's length
      // is 4.
      EXPECT_FLOAT_EQ(s.m_fLength, c.scale * c.scale);  // the node distance, times the scale
    }

    // The factory: random stiffness and damping spread by the scale; mass,
    // damping and friction as they stand.
    _sRandom::initRandMT(5);
    // Read ahead, then seeded again, so that create meets the same two numbers as its first draws.
    const float r0 = _sRandom::getRandMT_F32(), r1 = _sRandom::getRandMT_F32();
    _sRandom::initRandMT(5);
    T* l = create(3);
    const VrbObjModuleMass& m = *l->m_Msd.m_pMass[2];
    // Only the spread grows with the scale, not the middle: at scale 2 the spring lies between 1
    // and 5 and its damping between 0 and 32.
    EXPECT_FLOAT_EQ(l->m_Msd.m_pSpring[0]->m_fK, 3 + (2 * r0 - 1) * c.scale);
    EXPECT_FLOAT_EQ(l->m_Msd.m_pSpring[0]->m_fC, 16 + (16 * r1 - 8) * c.scale);
    EXPECT_FLOAT_EQ(m.m_fMass, 0.1f);
    EXPECT_FLOAT_EQ(m.m_fDamping, 5.0f);
    EXPECT_FLOAT_EQ(m.m_fFriction, 0.5f);
    EXPECT_FLOAT_EQ(m.m_fRestitution, 0.25f);
    EXPECT_FLOAT_EQ(l->m_Core.m_fFriction, 0.5f);
    EXPECT_FLOAT_EQ(l->m_Core.m_fMass, 0.1f);
  }
  // Back to 1 before the seed loop, whose bounds hold only at that scale, and so that the static
  // does not carry over.
  T::s_fScale = 1;
  for (u32 seed = 1; seed <= 20; ++seed) {
    _sRandom::initRandMT(seed);
    T* l = create(3);
    EXPECT_GE(l->m_fMsdSpring, 2.0f);
    EXPECT_LE(l->m_fMsdSpring, 4.0f);
    EXPECT_GE(l->m_fMsdSpringDamping, 8.0f);
    EXPECT_LE(l->m_fMsdSpringDamping, 24.0f);
  }
}

TEST_F(Leech, MassZeroFollowsTheBody) {
  T* l = create(3);
  l->m_iAIMode = T::AIMODE_IDLE;
  for (int i = 0; i < 3; ++i) {
    l->m_Core.m_matWorld = at(3.0f * static_cast<float>(i), 40, -20);
    frame();
    // Compared with where the body is after the frame, not where it was put, since the frame may
    // move the body as well.
    expectNear(l->m_Msd.m_pMass[0]->m_vPos, pos(l), 1e-3f, "mass 0");
  }
}

TEST_F(Leech, InnerNodesKeepTheirAnimatedScaleWhileFollowingTheBentOuterNodes) {
  floor(-100);
  T* l = create(3);
  // The offsets were taken with the general inverse of the outer node.
  VRBEnemySOModule& so = l->m_Modules.m_SOModule;
  for (int i = 0; i < 4; ++i) {
    const T::SInnerBone& b = l->m_aInnerBone[i];
    ASSERT_EQ(b.m_pInnerLocal, so.getNodeLocalMatrix(T::kInnerBones[i][0]));
    ASSERT_EQ(b.m_pOuterLocal, so.getNodeLocalMatrix(T::kInnerBones[i][1]));
    expectNear(vrbAiPos(b.m_mtxOffset), {0.25f, 0, 0}, 1e-5f, "offset");
  }
  // The tail swings aside: the line tree bends the outer nodes.
  l->m_iAIMode = T::AIMODE_IDLE;
  for (int i = 0; i < 10; ++i) {
    // The push is renewed before each frame, so the springs and damping cannot bring the tail back
    // to rest in between.
    l->m_Msd.m_pMass[4]->m_vVelocity = {20, 0, 0};
    frame();
  }
  bool bent = false;
  for (const T::SInnerBone& b : l->m_aInnerBone) {
    const _sMatrix34& inner = *b.m_pInnerLocal;
    const _sMatrix34& outer = *b.m_pOuterLocal;
    // The x part of the outer node's z axis is 0 while the chain is straight. At least one node
    // must bend, or the comparison below would prove little.
    bent = bent || std::fabs(outer.m[0][2]) > 0.05f;
    const _sMatrix34 want = outer * b.m_mtxOffset;
    for (int r = 0; r < 3; ++r) {
      EXPECT_NEAR(length(column(inner, r)), kInnerScale, 1e-3f);
      // The fourth column is included, so the animated scale applies to the inner node's
      // translation as well as to its axes.
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(inner.m[r][c], want.m[r][c] * kInnerScale, 1e-4f);
    }
  }
  EXPECT_TRUE(bent);
}

TEST_F(Leech, TheWritheSwingsTheHeadingInContactAndTheTailOutOfIt) {
  T* l = create(3);
  VrbObjModulePhysicsCore& body = l->m_Core;
  struct Case {
    const char* name;
    bool land, hitV, hitS;
    float amplitude;
  };
  for (const Case c : {Case{"ground", true, false, false, 2.0f}, Case{"swept", false, true, false, 0.5f},
                       Case{"sphere", false, false, true, 1.0f}, Case{"none", false, false, false, 0.7f}}) {
    SCOPED_TRACE(c.name);
    body.m_matWorld = at(1, 2, 3);
    body.m_bLand = c.land, body.m_bHitV = c.hitV, body.m_bHitS = c.hitS;
    l->m_fWrithePhase = 0.9f;
    // Read again for each case, because the case before may have moved mass 1.
    const _sVector3d mass1 = l->m_Msd.m_pMass[1]->m_vPos;
    l->gimicMoveWrithe(12, c.amplitude);
    // The phase advances by frames over 60, here from 0.9 to 1.1, but the swing below uses the
    // sine of the phase before that step.
    EXPECT_FLOAT_EQ(l->m_fWrithePhase, 0.9f + 12.0f / 60.0f);
    const float s = std::sin(0.9f);
    if (c.land || c.hitV || c.hitS) {
      // In contact the amplitude is capped at 1. The ground case asks for 2 and turns by sin(0.9),
      // about 0.78 radians; the swept case keeps its 0.5 and turns by about 0.39.
      const float a = s * std::fmin(c.amplitude, 1.0f);
      expectNear(column(body.m_matWorld, 2), {std::sin(a), 0, std::cos(a)}, 1e-5f, "heading");
      expectNear(column(body.m_matWorld, 0), {std::cos(a), 0, -std::sin(a)}, 1e-5f, "side");
      expectNear(l->m_Msd.m_pMass[0]->m_vPos, {1, 2, 3}, 1e-5f, "mass 0");
      const float rest = l->m_Msd.m_pSpring[0]->m_fLength;
      // Mass 1 is placed one rest length behind mass 0, straight against the new heading.
      expectNear(l->m_Msd.m_pMass[1]->m_vPos, _sVector3d{1, 2, 3} - column(body.m_matWorld, 2) * rest, 1e-5f,
                 "mass 1");
    } else {
      EXPECT_EQ(body.m_matWorld, at(1, 2, 3));
      // Out of contact the body stays put and mass 1 shifts along the body's x axis, by about 0.78
      // * 0.7 = 0.55.
      expectNear(l->m_Msd.m_pMass[1]->m_vPos, mass1 + _sVector3d{s * c.amplitude, 0, 0}, 1e-5f, "mass 1");
    }
  }
}

TEST_F(Leech, CameraTargetsOnlyInTheirModes) {
  T* l = create(3);
  // Indexed by mode: the class of camera target expected there, 0 for none. Mode 4 gives class 3
  // and mode 10 class 1.
  const int kinds[T::kModeNum] = {2, 2, 0, 0, 3, 3, 3, 0, 0, 0, 1};
  for (int mode = 0; mode < T::kModeNum; ++mode) {
    SCOPED_TRACE(mode);
    // Empties what earlier steps left behind, so the second take holds only what this one call
    // adds.
    vrtest::takeCamTargets();
    l->m_iAIMode = mode;
    l->ebProcessPostFunc();
    const std::vector<vrtest::CamTarget> got = vrtest::takeCamTargets();
    if (kinds[mode] == 0) {
      EXPECT_TRUE(got.empty());
    } else {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].cls, kinds[mode]);
      EXPECT_EQ(got[0].weight, l->m_Core.m_fCollisionR);
    }
  }
}

TEST_F(Leech, SixtyOneFramesWithoutContactEndTheLeechOneFrameOfContactRestarts) {
  T* l = create(3);
  l->m_Core.m_bCollided = false;
  // Sixty frames are one short of the limit. The contact that follows must set the count back to
  // 0, or the next sixty would already end the leech.
  for (int i = 0; i < 60; ++i) l->ebProcessPostFunc();
  l->m_Core.m_bCollided = true;
  l->ebProcessPostFunc();
  EXPECT_EQ(l->m_iNoContactFrames, 0);
  l->m_Core.m_bCollided = false;
  for (int i = 0; i < 60; ++i) l->ebProcessPostFunc();
  EXPECT_FALSE(l->m_Modules.m_LifeModule.m_bTerminate);
  l->ebProcessPostFunc();
  EXPECT_TRUE(l->m_Modules.m_LifeModule.m_bTerminate);

  // Falling with nothing below: ends in its 62nd frame.
  T* faller = create(3);
  // The handle is kept because the leech goes away during the loop; asking the id manager avoids
  // touching the pointer afterwards.
  const auto handle = faller->_acpTask<T>::ulHandle;
  int frames = 0;
  // The cap of 100 keeps the test from hanging if the leech never ends.
  while (ov::_sIdManager::get(handle) != nullptr && frames < 100) {
    frame();
    ++frames;
  }
  EXPECT_GE(frames, 61);
  EXPECT_LE(frames, 63);
}

TEST_F(Leech, TheDeathLayoutShowsAtTheBodyAsAGameEffect) {
  T* l = create(3);
  l->m_Core.m_matWorld = at(4, 5, 6);
  l->beginTerminateFunc();
  int running = 0;
  for (const vrbFenwirth::SSlot& s : m_layouts->m_slot) {
    if (s.iState != vrbFenwirth::STATE_RUNNING) continue;
    ++running;
    EXPECT_EQ(s.iDrawGroup, 0);
    EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_POS_DIR);
    EXPECT_EQ(s.vPos, (_sVector3d{4, 5, 6}));
  }
  EXPECT_EQ(running, 1);
  // With every slot taken the layout gets none (-1): no slot is touched.
  struct Saved {
    int state, group;
  };
  std::vector<Saved> saved;
  for (vrbFenwirth::SSlot& s : m_layouts->m_slot) {
    saved.push_back({s.iState, s.iDrawGroup});
    // Group 7 is a marker: a layout started in this slot would write its own group 0 over it, as
    // the first half showed.
    if (s.iState == vrbFenwirth::STATE_FREE) s.iState = vrbFenwirth::STATE_RUNNING, s.iDrawGroup = 7;
  }
  l->beginTerminateFunc();
  for (size_t i = 0; i < saved.size(); ++i) {
    vrbFenwirth::SSlot& s = m_layouts->m_slot[i];
    if (saved[i].state == vrbFenwirth::STATE_FREE) {
      EXPECT_EQ(s.iDrawGroup, 7);
    }
    // The true states go back in, so the slots marked as running do not outlive the test.
    s.iState = saved[i].state;
    s.iDrawGroup = saved[i].group;
  }
}

TEST_F(Leech, TheScriptSendsEveryLeechNotLeapingClingingOrDyingToEscape) {
  std::vector<T*> leeches;
  const int modes[] = {2, 3, 4, 5, 6, 7, 8, 10};
  for (int mode : modes) {
    leeches.push_back(create(3));
    leeches.back()->m_iAIMode = mode;
  }
  // No frame runs between setting the modes and reading them, so any change comes from this call
  // alone.
  T::sSetAllAIMODE(T::AIMODE_ESCAPE);
  for (size_t i = 0; i < leeches.size(); ++i) {
    SCOPED_TRACE(modes[i]);
    const bool kept = modes[i] == 6 || modes[i] == 7 || modes[i] == 10;
    EXPECT_EQ(leeches[i]->m_iAIMode, kept ? modes[i] : T::AIMODE_ESCAPE);
  }
}

// The probe shows a leech falling with nothing below: the body's place and
// velocity, the frames without contact, and the time in the mode in force
// growing by 1/60 a frame while the mode stays.
TEST_F(Leech, TheProbeShowsAFallWithNothingBelow) {
  T* l = create(3);
  // One frame first, so that the mode in force is settled before its time is read.
  frame();
  const SpeciesState first = probe(*l);
  for (int i = 0; i < 29; ++i) frame();
  const SpeciesState s = probe(*l);
  EXPECT_EQ(s.mode, first.mode);
  EXPECT_NEAR(s.time("mode") - first.time("mode"), 29.0f / 60.0f, 1e-4f);
  // The frame before the first probe counts too: 1 + 29 = 30, well below the 61 that would end the
  // leech.
  EXPECT_EQ(s.clock("no contact"), 30);
  EXPECT_LT(s.velocity.y, 0.0f);
  EXPECT_LT(s.position.y, first.position.y);
  expectNearly(s.position, pos(l));
  EXPECT_EQ(s.clock("effect wait"), -1) << "the dango's clock, not the leech's";
}

}  // namespace

}  // namespace enemy_leech_test
}  // namespace enemytest
