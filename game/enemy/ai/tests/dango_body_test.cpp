// The dango's body on its fixture models: the soft body, the placement by
// variety, curling, opening, rolling, crawling, the sound objects, the
// antennae, the camera targets and the lost-contact limit.
#include "game/enemy/ai/tests/DangoFixture.h"

#include <cmath>
#include <vector>

#include "audio/frontend/vrb_request_log.h"
#include "game/enemy/EnemySetup.h"
#include "game/object/ObjChain.h"
#include "game/object/ObjSound.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"

namespace enemytest {

namespace dango_body_test {
namespace {

using ov::_sRandom;
constexpr float kPi = 3.14159265358979f;

class DangoBody : public DangoFixture {
 protected:
  // Asks for the body state every frame until it holds or `frames` ran;
  // returns the frames it took. Mode 3 does no work of its own.
  int until(T* d, bool curl, int frames) {
    // Setting the mode here keeps the dango's own mode code from asking for a different body state
    // between two of these calls.
    d->m_iAIMode = 3;
    for (int i = 1; i <= frames; ++i) {
      // The query is also the order: a call starts or advances the change and returns true once
      // the state holds. It runs before the frame, so a state that already holds gives 1, and -1
      // means the frames ran out. Callers therefore assert a result above 0.
      if (d->gimicMarumari(curl)) return i;
      frame();
    }
    return -1;
  }
  // Null both when the mode has no companion and when the companion is some other kind of object,
  // because the cast is dynamic.
  static TObjSound* modeSound(const T* d) { return dynamic_cast<TObjSound*>(d->m_ModeCompanion.get()); }
};

// The dangos are constructed directly, without the enemy manager, so the values checked here are
// those the constructor leaves. The factory later overwrites some of them, such as the spring
// values and the damping, as the placement test shows. The root bone and its six descendants give
// 7 masses and 6 springs; the pelvis above the root gets none.
TEST_F(DangoBody, TheSoftBodyHasAMassPerNodeAndASpringPerLink) {
  struct Case {
    int variety;
    float restScale;
  };
  for (const Case c : {Case{0, 1.0f}, {T::VARIETY_WHITE, 1.8f}}) {
    SCOPED_TRACE(c.variety);
    // The variety is handed over through this static, not as an argument, so it has to be written
    // before the constructor runs.
    T::s_eVarietyCreate = c.variety;
    T* d = new T(c.variety == 2 ? "su_white_dango.efo" : "su_dango.efo", M::unit, nullptr, T::kRootBone);
    ASSERT_EQ(d->m_Msd.m_iMassNum, 7);
    ASSERT_EQ(d->m_Msd.m_iSpringNum, 6);
    const float spacing = c.variety == 2 ? 2 * 1.8f : 2.0f;  // the white model is drawn 1.8 times as large
    // For the white dango the scale counts twice: the drawn links are 2 x 1.8 = 3.6 apart, and the
    // rest length is 3.6 x 1.8 = 6.48. For the normal one both factors are 1 and the length stays
    // 2.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(d->m_Msd.m_pSpring[i]->m_fLength, spacing * c.restScale, 1e-4f);
    for (int i = 0; i < 7; ++i) {
      const VrbObjModuleMass* m = d->m_Msd.m_pMass[i];
      EXPECT_EQ(m->m_fMass, 5.0f);
      EXPECT_EQ(m->m_fDamping, 0.1f);
      EXPECT_EQ(m->m_fRestitution, 0.1f);
      EXPECT_EQ(m->m_fFriction, 0.8f);
      EXPECT_EQ(m->m_fCollisionR, 2.0f);
      EXPECT_EQ(m->m_fCollisionStartLength, 1.0f);
      EXPECT_EQ(m->m_fSqueezeR, 13.0f);
      EXPECT_EQ(m->m_vGravity.y, -98.0f);
      EXPECT_EQ(m->m_iCollisionMode, 2);
    }
    EXPECT_EQ(d->m_Msd.m_pSpring[0]->m_fK, 4.0f);
    EXPECT_EQ(d->m_Msd.m_pSpring[0]->m_fC, 10.0f);
    EXPECT_EQ(d->getKind(), c.variety == 2 ? 2 : 1);
    EXPECT_EQ(d->m_fCurlRadius, c.variety == 2 ? 11 * 1.8f : 11.0f);
  }
  T::s_eVarietyCreate = 0;
}

// The 40-node branch has more nodes than the set has places, so the chain is cut at kMaxMass
// masses with one spring fewer, and the shortage is reported once instead of once per node left
// over. Without the root bone the set stays empty, and the dango must still run.
TEST_F(DangoBody, ALongBranchStopsAtTheSetsCapacityAndAMissingRootGivesNoSoftBody) {
  T* longer = new T("su_dango_long.efo", M::unit, nullptr, T::kRootBone);
  EXPECT_EQ(longer->m_Msd.m_iMassNum, VrbObjModuleMSD::kMaxMass);
  EXPECT_EQ(longer->m_Msd.m_iSpringNum, VrbObjModuleMSD::kMaxMass - 1);
  EXPECT_EQ(said("no room for a mass"), 1);
  T* bare = new T("su_dango_bare.efo", M::unit, nullptr, T::kRootBone);
  EXPECT_EQ(bare->m_Msd.m_iMassNum, 0);
  for (T* d : {longer, bare}) {
    d->m_iAIMode = T::AIMODE_GATHER;
    // A velocity is needed because the sway of the body grows with speed; at rest the writhing
    // would hardly be exercised.
    d->m_Core.m_vVelocity = {10, 0, 0};
  }
  for (int i = 0; i < 40; ++i) frame();  // crawling, writhing and the mode reset touch no missing mass
  EXPECT_TRUE(std::isfinite(pos(bare).x));
}

// The expected point is worked out here independently of the factory: the vehicle's placement,
// turned half round about its vertical axis, with the creation offset applied in that turned
// frame. Height is left out of the comparison with it, since the dangos are dropped onto the
// ground.
TEST_F(DangoBody, PlacementByVarietyAroundTheVehicle) {
  acpVehicle vehicle;  // below the ground: the dangos land on it from above
  vehicle.m_vPos = {10, -50, 20};
  vehicle.m_mtxPlaced = M::unit;
  vrbAiTurnLocal(vehicle.m_mtxPlaced, 1, 0.5f);
  vrbAiSetPos(vehicle.m_mtxPlaced, vehicle.m_vPos);
  g_pVehicle = &vehicle;
  T::s_vCreateOffset = {5, 0, 60};
  M p0 = vehicle.m_mtxPlaced;
  vrbAiTurnLocal(p0, 1, kPi);
  const V at0 = vrbAiPos(p0 * [] {
    M m = M::unit;
    vrbAiSetPos(m, T::s_vCreateOffset);
    return m;
  }());

  struct Case {
    const char* name;
    int variety;
    int mode;
    bool exactlyAtP0;
    int registrations;  // body and masses
  };
  // The order of the rows matters. The dangos stay alive from row to row, so the second row is a
  // follower of variety 1 only because the first row has already created the leader.
  const Case cases[] = {
      {"first of variety 1", 1, T::AIMODE_ENTRY, true, 1},
      {"second of variety 1", 1, T::AIMODE_GATHER, false, 8},
      {"variety 0", 0, T::AIMODE_GATHER, false, 8},
      {"white", T::VARIETY_WHITE, T::AIMODE_GATHER, true, 8},
      {"stage 5 without a point", T::VARIETY_STAGE5, T::AIMODE_GATHER, true, 8},
  };
  std::vector<float> stiffness;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeding twice with the same number lets the test read the two draws in advance and then have
    // the factory draw the same ones. Any further draw made by the factory before these two would
    // break the expected spring values.
    _sRandom::initRandMT(21);
    const float r1 = _sRandom::getRandMT_F32(), r2 = _sRandom::getRandMT_F32();
    _sRandom::initRandMT(21);
    T* d = create(c.variety);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_iVariety, c.variety);
    EXPECT_EQ(d->m_iAIMode, c.mode);
    EXPECT_EQ(registered(d), c.registrations);
    // The two draws spread the spring values over 2 to 4 and 8 to 24. A draw of 0.5, for instance,
    // gives 3 for the first and 16 for the second.
    EXPECT_FLOAT_EQ(d->m_Msd.m_pSpring[0]->m_fK, 2 + 2 * r1);
    EXPECT_FLOAT_EQ(d->m_Msd.m_pSpring[0]->m_fC, 8 + 16 * r2);
    EXPECT_EQ(d->m_Core.m_fMass, 5.0f);
    EXPECT_EQ(d->m_Msd.m_pMass[3]->m_fDamping, 5.0f);
    const V p = pos(d);
    EXPECT_NEAR(p.y, -20 + 2, 1e-3f);  // landed from above onto the ground, one radius high
    if (c.exactlyAtP0) {
      EXPECT_NEAR(p.x, at0.x, 1e-3f);
      EXPECT_NEAR(p.z, at0.z, 1e-3f);
    } else {
      // The other dangos of a wave are scattered: they must be off the point, yet within the
      // diagonal of 30 by 100 units, about 104.4.
      EXPECT_GT(std::hypot(p.x - at0.x, p.z - at0.z), 1e-3f);
      EXPECT_LE(std::hypot(p.x - at0.x, p.z - at0.z), std::hypot(30.0f, 100.0f));
    }
    if (c.variety == T::VARIETY_WHITE) {  // faces the vehicle
      const auto& w = d->m_Core.m_matWorld.m;
      // The third column of the matrix is the facing axis. A cross product near 0 only says that
      // it lies on the line to the vehicle, which would also hold when facing away; the positive
      // dot product rules that out.
      const float cross = w[0][2] * (vehicle.m_vPos.z - p.z) - w[2][2] * (vehicle.m_vPos.x - p.x);
      const float dot = w[0][2] * (vehicle.m_vPos.x - p.x) + w[2][2] * (vehicle.m_vPos.z - p.z);
      EXPECT_NEAR(cross, 0, 1e-2f);
      EXPECT_GT(dot, 0);
    }
    // The masses must have been moved together with the body. The white model's last bone lies 6 x
    // 3.6 = 21.6 units along the chain, so 25 leaves a little room, while masses left at the place
    // of construction would fail.
    for (int i = 0; i < d->m_Msd.m_iMassNum; ++i) {
      const V m = d->m_Msd.m_pMass[i]->m_vPos;
      EXPECT_LT(std::hypot(m.x - p.x, m.z - p.z), 25.0f) << i;
    }
    stiffness.push_back(d->m_Msd.m_pSpring[0]->m_fK);
  }
  // The vehicle is a local of this test, so the global pointer has to be cleared before it goes
  // out of scope. The generator is not seeded again for the next two dangos, which therefore get
  // different draws.
  g_pVehicle = nullptr;
  // Two of one wave differ.
  T* a = create(0);
  T* b = create(0);
  EXPECT_NE(a->m_Msd.m_pSpring[0]->m_fK, b->m_Msd.m_pSpring[0]->m_fK);
  EXPECT_NE(a->m_Msd.m_pSpring[0]->m_fC, b->m_Msd.m_pSpring[0]->m_fC);
}

// The fixture leaves the creation offset at zero, so the first of variety 1 appears exactly at the
// origin. Its height stays 0 too, whereas beside a vehicle it was set down at -18.
TEST_F(DangoBody, WithoutAVehicleTheWaveStartsAtTheOrigin) {
  T* d = create(1);
  EXPECT_EQ(pos(d), V::zero);
  EXPECT_EQ(d->m_Core.m_matWorld.m[2][2], -1.0f);  // the half turn
}

TEST_F(DangoBody, CurlingGrowsTheRadiusWithoutDamageThenSpinsAsABall) {
  for (const int variety : {0, int{T::VARIETY_WHITE}}) {
    SCOPED_TRACE(variety);
    T* d = create(variety);
    frame();
    d->m_iAIMode = 3;
    frame();
    ASSERT_TRUE(d->sequenceIs(T::Sequence_MOVE));
    // The first call only requests the rolling-up animation, but protection from damage starts
    // with it at once.
    EXPECT_FALSE(d->gimicMarumari(true));
    EXPECT_EQ(d->m_Modules.m_SOModule.getRequestedSequence(), T::Sequence_GURURU);
    EXPECT_TRUE(d->isNoDamageMode());
    const float full = variety == 2 ? 19.8f : 11.0f;
    bool reached = false;
    // The white model's scale slows its animations by as much.
    for (int i = 0; i < 60 && !reached; ++i) {
      frame();
      // The animation frame is read after the step and before the call, because the call derives
      // the radius from that same frame.
      const float f = d->m_Modules.m_SOModule.getCurrentFrame();
      reached = d->gimicMarumari(true);
      EXPECT_TRUE(d->isNoDamageMode());
      // The radius grows linearly from 2 to its full size over the animation's frames 0 to 29.
      // Halfway, at 14.5, a normal dango measures 2 + 9 x 0.5 = 6.5 and a white one 2 + 17.8 x 0.5
      // = 10.9.
      EXPECT_NEAR(d->m_Core.m_fCollisionR, reached ? full : 2 + (full - 2) * f / 29, 1e-4f) << f;
      EXPECT_EQ(d->m_Core.m_iCollisionMode, 9);
    }
    ASSERT_TRUE(reached);
    EXPECT_EQ(d->m_Modules.m_SOModule.getRequestedSequence(), T::Sequence_MANMARU);
    // The masses have left the separation terminal, so a ball takes part in it with its body
    // alone.
    EXPECT_EQ(registered(d), 1);
    EXPECT_EQ(d->m_Modules.m_BodyModule.m_fRadius, 11.0f);
    // The call that completes the ball already gives it a first turn of 0.05 pi, 9 degrees, about
    // its x axis. Damage is possible again only from the call one frame later.
    const M spin = getQuaternionMatrix({1, 0, 0}, 0.05f * kPi);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(d->m_Core.m_matRot.m[r][c], spin.m[r][c]);
    }
    frame();
    EXPECT_TRUE(d->gimicMarumari(true));
    EXPECT_FALSE(d->isNoDamageMode());
    EXPECT_EQ(d->m_Core.m_fRestitution, 0.4f);
    EXPECT_EQ(d->m_Core.m_fFriction, 0.0f);
  }
}

TEST_F(DangoBody, ABallTurnsByContactOnlyAndKeepsItsLastTurnInTheAir) {
  T* d = create(0);
  frame();
  ASSERT_GT(until(d, true, 60), 0);
  frame();
  d->m_Core.m_matRot = getQuaternionMatrix({0, 0, 1}, 0.3f);
  const M turn = d->m_Core.m_matRot;
  // With the three contact flags cleared by hand and a movement of 5 units written between the
  // previous and the current matrix, contact is the one thing that differs between the two calls.
  d->m_Core.m_bLand = d->m_Core.m_bHitV = d->m_Core.m_bHitS = false;
  d->m_Core.m_matWorldPrev = d->m_Core.m_matWorld;
  vrbAiSetPos(d->m_Core.m_matWorld, pos(d) + V{5, 0, 0});
  d->gimicMarumari(true);
  EXPECT_EQ(d->m_Core.m_matRot.m[0][1], turn.m[0][1]);  // no contact: kept
  d->m_Core.m_bLand = true;
  d->gimicMarumari(true);
  EXPECT_NE(d->m_Core.m_matRot.m[0][1], turn.m[0][1]);  // contact: rolled by its movement
}

TEST_F(DangoBody, OpeningHopsThenRestartsTheSoftBodyFromTheBones) {
  T* d = create(0);
  frame();
  ASSERT_GT(until(d, true, 60), 0);
  frame();
  EXPECT_FALSE(d->gimicMarumari(false));
  // The first call to open gives the hop, requests the opening animation and sets the ball's
  // rotation back to upright, all before another frame runs.
  EXPECT_EQ(d->m_Core.m_vVelocity.y, 3.0f);
  EXPECT_EQ(d->m_Modules.m_SOModule.getRequestedSequence(), T::Sequence_HIRAKU);
  EXPECT_EQ(d->m_Core.m_matRot.m[1][1], 1.0f);
  frame();
  // Asking to curl while opening rolls up again at once.
  T* other = create(0);
  frame();
  ASSERT_GT(until(other, true, 60), 0);
  frame();
  other->gimicMarumari(false);
  frame();
  ASSERT_EQ(other->m_Modules.m_SOModule.getCurrentSequence(), T::Sequence_HIRAKU);
  other->gimicMarumari(true);
  EXPECT_EQ(other->m_Modules.m_SOModule.getRequestedSequence(), T::Sequence_GURURU);

  ASSERT_GT(until(d, false, 40), 0);
  EXPECT_EQ(d->m_Modules.m_SOModule.getRequestedSequence(), T::Sequence_MOVE);
  EXPECT_EQ(d->m_Core.m_fCollisionR, 2.0f);
  EXPECT_EQ(d->m_Core.m_iCollisionMode, 6);
  EXPECT_EQ(registered(d), 8);
  // Each line segment's target must sit on its bone, and the masses must have no vertical speed;
  // otherwise the body would spring out of the pose it had as a ball. The 8 registrations are the
  // body and its 7 masses.
  for (VrbObjModuleLineTree* seg = &d->m_Line; seg != nullptr; seg = seg->m_pNext) {
    const V bone = vrbAiPos(*seg->getNodeWorldMatrix());
    EXPECT_NEAR(seg->m_pTarget->x, bone.x, 1e-4f);
    EXPECT_NEAR(seg->m_pTarget->z, bone.z, 1e-4f);
  }
  for (int i = 0; i < d->m_Msd.m_iMassNum; ++i) EXPECT_EQ(d->m_Msd.m_pMass[i]->m_vVelocity.y, 0.0f);
}

TEST_F(DangoBody, TheSoundObjectsOfTheBodyStates) {
  T* d = create(0);
  frame();
  d->m_iAIMode = 3;
  frame();
  // Crawling: refreshed to a quarter second; an earlier sound of the mode is cut to it.
  d->m_ModeCompanion.keep(g_NewObjSound(d->taskHandle(), &d->m_Core.m_matWorld, T::kSoundGather, 1.0f));
  TObjSound* gather = modeSound(d);
  ASSERT_TRUE(d->gimicMarumari(false));
  EXPECT_EQ(modeSound(d), gather);
  EXPECT_EQ(gather->m_fAliveTime, 0.25f);
  // The old sound is ended and a frame run so that the next call finds no companion and has to
  // create the crawling sound itself.
  d->m_ModeCompanion.end();
  frame();
  d->gimicMarumari(false);
  ASSERT_NE(modeSound(d), nullptr);
  EXPECT_EQ(modeSound(d)->m_iCue, T::kSoundCrawl);
  EXPECT_EQ(modeSound(d)->m_fAliveTime, 0.25f);
  // Curled: the endless ball loop, and the bounce only for a hard change, never over itself.
  d->m_ModeCompanion.end();
  frame();
  d->gimicMarumari(true);
  ASSERT_NE(modeSound(d), nullptr);
  EXPECT_EQ(modeSound(d)->m_iCue, T::kSoundBall);
  EXPECT_EQ(modeSound(d)->m_fAliveTime, -1.0f);
  struct Case {
    V change;
    bool bounce;
  };
  // The order of the rows matters. The purely sideways change of 30 makes no bounce and (20, 25,
  // 0) does, while the change of 40 is refused because the bounce from the row before is still
  // sounding.
  for (const Case c : {Case{{30, 0, 0}, false}, {{20, 25, 0}, true}, {{0, 40, 0}, false}}) {
    d->m_Core.m_vImpulse = c.change;
    const int before = TObjSound::s_iCountTotal;
    d->gimicMarumari(true);
    EXPECT_EQ(TObjSound::s_iCountTotal - before, c.bounce ? 1 : 0) << c.change.y;
  }
  auto* bounce = dynamic_cast<TObjSound*>(d->m_BounceSound.get());
  ASSERT_NE(bounce, nullptr);
  EXPECT_EQ(bounce->m_iCue, T::kSoundBounce);
  EXPECT_EQ(bounce->m_fAliveTime, 0.5f);
  // The bounce lives half a second, 30 frames, so after 32 it is gone and the next hard change may
  // start another.
  for (int i = 0; i < 32; ++i) frame();
  d->m_Core.m_vImpulse = {0, 40, 0};
  const int before = TObjSound::s_iCountTotal;
  d->gimicMarumari(true);
  EXPECT_EQ(TObjSound::s_iCountTotal - before, 1);  // the last one has ended
}

TEST_F(DangoBody, TheSwayScalesWithSpeedAndTheHeadFollowsTheBody) {
  T* d = create(0);
  frame();
  d->m_fWrithePhase = kPi / 2;
  struct Case {
    float speed, sway;
  };
  // At a phase of pi / 2 the sine is 1, so the heading shows the full amplitude: 0.002 per unit of
  // speed, limited to 1. A speed of 250 gives 0.5, while 1000 would give 2 and is held at 1.
  // Matrix and phase are set again for each case because the call turns one and advances the
  // other.
  for (const Case c : {Case{0, 0}, {100, 0.2f}, {250, 0.5f}, {1000, 1.0f}}) {
    SCOPED_TRACE(c.speed);
    d->m_Core.m_matWorld = M::unit;
    d->m_Core.m_vVelocity = {0, 0, c.speed};
    d->m_fWrithePhase = kPi / 2;
    d->gimicMoveWrithe();
    EXPECT_NEAR(std::atan2(d->m_Core.m_matWorld.m[0][2], d->m_Core.m_matWorld.m[2][2]), c.sway, 1e-4f);
    EXPECT_NEAR(d->m_fWrithePhase, kPi / 2 + c.speed * 0.2f / 60, 1e-5f);
    const V head = d->m_Msd.m_pMass[0]->m_vPos;
    EXPECT_NEAR(head.x, 0, 1e-5f);
    EXPECT_NEAR(head.z, 0, 1e-5f);
    const V second = d->m_Msd.m_pMass[1]->m_vPos;
    const float l = d->m_Msd.m_pSpring[0]->m_fLength;
    // The second mass is placed one rest length behind the head, against the facing axis as it
    // stands after the sway.
    EXPECT_NEAR(second.x, -d->m_Core.m_matWorld.m[0][2] * l, 1e-4f);
    EXPECT_NEAR(second.z, -d->m_Core.m_matWorld.m[2][2] * l, 1e-4f);
  }
}

TEST_F(DangoBody, TheAntennaeHangFromPosesThatSwayWithTheModeClock) {
  const int chains = TObjChain::s_iCount;
  T* d = create(0);
  EXPECT_EQ(TObjChain::s_iCount - chains, 2);
  frame();
  for (const float time : {0.0f, 0.3f, 1.1f}) {
    SCOPED_TRACE(time);
    d->m_fAIModeTime = time;
    d->funcGimicAntenna();
    // At 0.3 s the clock value is 1.5, so the turn about axis 1 is 0.2 x sin(0.75 pi) - 0.2 =
    // -0.059 and the one about axis 0 is 0.5 x sin(1.5 pi) - 0.3 = -0.8. The turns are applied in
    // that order, after the offset, all relative to the pelvis turned a quarter back.
    const float a = 5 * time;
    M base = *d->m_Modules.m_SOModule.getTree(0)->getNodeWorldMatrix(
        d->m_Modules.m_SOModule.getTree(0)->getNodeByName("i_pelvis_mass_01")->ulNodeIndex);
    vrbAiTurnLocal(base, 1, -kPi / 2);
    M left = base;
    vrbAiSetPos(left, vrbAiPos(base * [] {
      M m = M::unit;
      vrbAiSetPos(m, {-2, 0.5f, 1});
      return m;
    }()));
    vrbAiTurnLocal(left, 1, 0.2f * std::sin(kPi * a / 2) - 0.2f);
    vrbAiTurnLocal(left, 0, 0.5f * std::sin(kPi * a) - 0.3f);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(d->m_mtxAntennaL.m[r][c], left.m[r][c], 1e-4f);
    }
  }
  // A mode change restarts the sway.
  d->m_iAIMode = 3;
  frame();
  EXPECT_EQ(d->m_fAIModeTime, 0.0f);
}

TEST_F(DangoBody, CameraTargetKindsByModeAndVariety) {
  auto* camera = new VRBAutoCamera;  // a task of the fixture's manager
  g_pAutoCamera = camera;
  struct Case {
    int mode, normal, stage5, white;  // 0: no target
  };
  const Case cases[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 4, 4, 4}, {3, 0, 0, 0}, {4, 3, 1, 3}, {5, 3, 1, 3},
                        {6, 3, 3, 3}, {7, 1, 1, 1}, {9, 0, 0, 0}, {11, 1, 1, 3}};
  T* normal = create(0);
  T* stage5 = create(T::VARIETY_STAGE5);
  T* white = create(T::VARIETY_WHITE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    for (const auto& [d, kind] : {std::pair{normal, c.normal}, {stage5, c.stage5}, {white, c.white}}) {
      // The list is emptied by hand because the post function is called directly here, without the
      // frames in between, and adds to whatever is there.
      camera->m_iTargetNum = 0;
      d->m_iAIMode = c.mode;
      d->ebProcessPostFunc();
      ASSERT_EQ(camera->m_iTargetNum, kind == 0 ? 0 : 1);
      if (kind != 0) {
        EXPECT_EQ(camera->m_target[0].cls, kind);
      }
    }
  }
  g_pAutoCamera = nullptr;
}

// A single frame with contact starts the count afresh: 60 frames without contact, one with, and
// another 60 leave the dango alive, and the next one ends it. The counter is zeroed first since
// the frame run before may have counted already.
TEST_F(DangoBody, SixtyOneFramesWithoutContactEndTheDangoInAnyMode) {
  for (const int mode : {3, int{T::AIMODE_ATTACK}}) {
    SCOPED_TRACE(mode);
    T* d = create(0);
    frame();
    d->m_iAIMode = mode;
    d->m_Core.m_bCollided = false;
    d->m_iNoContactFrames = 0;
    for (int i = 0; i < 60; ++i) d->ebProcessPostFunc();
    EXPECT_FALSE(d->getTerminate());
    d->m_Core.m_bCollided = true;
    d->ebProcessPostFunc();
    d->m_Core.m_bCollided = false;
    for (int i = 0; i < 60; ++i) d->ebProcessPostFunc();
    EXPECT_FALSE(d->getTerminate());
    d->ebProcessPostFunc();
    EXPECT_TRUE(d->getTerminate());
  }
}

TEST_F(DangoBody, KindsOneAndTwoComeThroughTheManagerAfterTheSetUpWritesTheVariety) {
  for (const int variety : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(variety);
    T::s_eVarietyCreate = variety;
    // Varieties 0, 1, 3 and 4 share kind 1 and are told apart by the static alone; the white one
    // has kind 2 of its own.
    VRBEnemyBase* e = gEnemyManager_createEnemy(variety == 2 ? 2 : 1, at(0, 0, 0), nullptr);
    auto* d = dynamic_cast<T*>(e);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getKind(), variety == 2 ? 2 : 1);
    EXPECT_STREQ(d->m_szModelFile, variety == 2 ? "su_white_dango.efo" : variety == 4 ? "su_dango_5.efo" : "su_dango.efo");
  }
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(g_standInLog.count("new_Dango"), 0);
}

}  // namespace

}  // namespace dango_body_test
}  // namespace enemytest
