// Arranged plants from fixture files (a two-bone skinned model, loop, shot
// and crush animations of 60, 20 and 30 frames, a collision object on the
// leaves), stepped frame by frame with a seeded generator: the table and
// the factory, the pose against hand-built matrices, blends, the speed,
// shots, pushes, the crush cue, off-screen plants, budgets and the data
// the chain cannot use.
#include "game/object/arrange/tests/ArrangeObjectFixture.h"
// (the fixture first: its writers before the window headers)
#include "game/object/arrange/tests/PlantFixture.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "anim/Animator.h"
#include "anim/SceneElementProperty.h"
#include "audio/frontend/vrb_request_log.h"
#include "engine/math/Random.h"
#include "game/presentation/CameraManager.h"

namespace arrangeobjtest {
namespace arrange_plant_test {
namespace {

using namespace planttest;
using planttest::M;

constexpr float kTol = 2e-3f;

// Compares the twelve entries of two 3x4 matrices one at a time, so that a failure names the row
// and column that differ.
void expectNear(const M& a, const M& b, float tol = kTol) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << "row " << r << " column " << c;
  }
}

M local(const Q& q, const V& t) { return ixo::localMatrix(t, q, {1, 1, 1}); }

// The blend matrices of a pose given by the two nodes' rotations.
struct Pose {
  M blend[2];
};
// Builds the expected matrices apart from the plant's own code. The root turns at the origin of
// the world matrix, the tip sits at kTipAt in the turned root's space, and the inverse bind stands
// last in the product so that it acts on a vertex first.
Pose chain(const M& world, const Q& root, const Q& tip) {
  Pose p;
  const M acc0 = world * local(root, {0, 0, 0});
  const M acc1 = acc0 * local(tip, kTipAt);
  p.blend[0] = acc0 * invBind(0);
  p.blend[1] = acc1 * invBind(1);
  return p;
}
// Meant for whole frames: the writer samples its keys with the same plantAngle, so frame f is a
// stored key and no interpolation enters the expected pose.
Pose animPose(const M& world, int a, int f) {
  return chain(world, turnZ(plantAngle(a, 0, f)), turnZ(plantAngle(a, 1, f)));
}

// A turn about y with a uniform scale. Only the 3x3 part is scaled, so x, y and z remain world
// distances whatever the scale.
M turnedAt(float yaw, float x, float y, float z, float scale = 1) {
  M m = local({0, std::sin(yaw / 2), 0, std::cos(yaw / 2)}, {x, y, z});
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.m[r][c] *= scale;
  }
  return m;
}

// Plants are driven by hand here: frame() steps one plant, shoot() and push() leave the marks that
// its next frame reads, and TearDown ends whatever a test has left in the list.
class Plants : public ArrangeObjectSuite {
 protected:
  void SetUp() override {
    ArrangeObjectSuite::SetUp();
    vrbRequestLog_enable(true);
    vrbRequestLog_clear();
    look({0, 5, 80}, {0, 5, 0});
    // A fixed seed makes the drawn speeds and frame jumps repeatable from run to run.
    ov::_sRandom::initRandMT(906);
  }
  // end() takes the plant off the list, so the loop stops when none is left. The speed factor and
  // the two maxima are statics that would carry over into the next test, and ctrlPlant starts the
  // frame's counters again.
  void TearDown() override {
    while (!built.empty()) end(built.back());
    vrbRequestLog_clear();
    vrbRequestLog_enable(false);
    VRBArrangeObjectPlant::s_fFrameSpeedTimes = 1;
    VRBArrangeObjectPlant::s_iCntCalcMax = 64;
    VRBArrangeObjectPlant::s_iCntDrawMax = 44;
    VRBArrangeObject_ctrlPlant();
    ArrangeObjectSuite::TearDown();
  }
  // Position, target and up vector are filled in before setLookAt, which takes no arguments and so
  // depends on what the camera already holds.
  void look(const V& eye, const V& target) {
    acpCamera* c = stack->cameras().getCamera(acpCameraManager::CAMERA_GAME);
    c->vPosition = eye;
    c->vTarget = target;
    c->vUp = V{0, 1, 0};
    c->setPerspective(0.8f, 4.0f / 3.0f, 1, 2000);
    c->setLookAt();
    stack->cameras().m_iCurrentIndex = acpCameraManager::CAMERA_GAME;
  }
  void withPlants(const std::vector<PlantFiles>& kinds) {
    const std::string scratch = dir.path();
    // The hook holds copies of the list and the path, because callers pass a temporary list that
    // is gone once withPlants returns.
    moreFiles = [kinds, scratch](vrbStageTools::StageArchive& files) {
      for (const PlantFiles& k : kinds) k.addTo(files, scratch);
    };
    useBones(courseBones());
  }
  // Returns null when the factory refuses the kind. Whatever was built is listed before the cast,
  // so TearDown ends it even if it turns out not to be a TAOGrass.
  TAOGrass* plant(int kind, M at = placedAt(0, 0, 0)) {
    VRBArrangeObjectBase* o = new_ArrangeObject(kind, "plant", at, g_ElemDummy);
    if (o != nullptr) built.push_back(o);
    return dynamic_cast<TAOGrass*>(o);
  }
  // Ends a plant no manager owns.
  void end(VRBArrangeObjectBase* o) {
    // Off the list first, so that TearDown cannot end the same plant twice. The total is then
    // lowered by hand, to balance the one added when the plant was built.
    built.erase(std::remove(built.begin(), built.end(), o), built.end());
    --VRBArrangeObjectBase::s_iTotalNum;
    dynamic_cast<ov::_sTask*>(o)->terminate();
  }
  // Sets just the flag; the reaction comes with the next calcFunc, which also clears it.
  static void shoot(TAOGrass* p) { p->m_colli.m_bHit = true; }
  // A correction other than zero stands for something having pushed the body sphere; the next
  // calculated frame turns it into a crush and zeroes it.
  static void push(TAOGrass* p) { p->m_body.m_vecCorrect = {0.5f, 0, 0}; }
  static int cues(u32 id) {
    int n = 0;
    for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) n += e.id == id ? 1 : 0;
    return n;
  }
  // One frame of a plant on screen.
  static void frame(TAOGrass* p) {
    // Starts the frame's counters again, since otherwise a long loop would use up the 64
    // calculations of a single frame and the plant would stand still. Forcing the screen flag
    // keeps the camera out of tests that step through here.
    VRBArrangeObject_ctrlPlant();
    p->m_bInScreen = 1;
    p->calcFunc();
  }

  std::vector<VRBArrangeObjectBase*> built;
};

TEST_F(Plants, TheTableNamesEachKindsModelAndTheRopeAndVineTakeNoShots) {
  // Kind 0 has a null entry, checked after the loop, so the walk over the table starts at 1.
  for (int k = 1; k < kPlantKindNum; ++k) {
    SCOPED_TRACE(k);
    const SArrangeObject& d = *SAO_TBL[static_cast<size_t>(k)];
    EXPECT_STREQ(d.model, getOsoModelName(k));
    EXPECT_EQ(d.animNum, kPlantAnimNum);
    const bool hanging = k == 7 || k == 8;
    EXPECT_EQ(d.collision == nullptr, hanging);
    // Equal pointers settle the comparison before strcmp is reached; otherwise the names are
    // compared as text. Kinds 7 and 8 must name the loop's file for the shot as well, and the
    // other kinds must not.
    EXPECT_EQ(d.anims[0] == d.anims[1] || std::strcmp(d.anims[0], d.anims[1]) == 0, hanging);
  }
  EXPECT_EQ(SAO_TBL[0], nullptr);
  EXPECT_EQ(SAO_TBL[7]->bodyOffset.x, -10);
  EXPECT_EQ(SAO_TBL[7]->bodyOffset.y, -7);
  EXPECT_EQ(SAO_TBL[8]->bodyOffset.y, -16);
}

TEST_F(Plants, TheFactoryBuildsOnlyWhatLoadsAndAMissingShotOrCrushPlaysTheLoop) {
  PlantFiles noLoop;
  noLoop.kind = 3;
  noLoop.loop = false;
  PlantFiles onlyLoop;
  onlyLoop.kind = 4;
  onlyLoop.shot = onlyLoop.crush = false;
  // Kind 2 is left out of the archive on purpose: it supplies the "no model" case further down.
  withPlants({PlantFiles{}, noLoop, onlyLoop});
  TAOGrass* p = plant(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_iBlendNum, 2);
  EXPECT_EQ(p->m_bHasCollision, 1);
  ASSERT_NE(p->m_colli.getObject(0), nullptr);
  // The writer puts two moving nodes and one without keys into each file, so two animators in bone
  // order are expected for the loop, the shot and the crush alike.
  for (int a = 0; a < kPlantAnimNum; ++a) {
    SCOPED_TRACE(a);
    EXPECT_EQ(p->m_pAnim[a].animatorNum, 2) << "the still node is no animator";
    EXPECT_EQ(p->m_pAnim[a].animator[0].bone, 0);
    EXPECT_EQ(p->m_pAnim[a].animator[1].bone, 1);
  }
  // The model refers to the plant's own array, so a pose written there by updateMatrix is what
  // gets drawn, without a copy.
  EXPECT_EQ(p->m_model.getVertexBlendMtxList(), p->m_matBlend);
  EXPECT_EQ(p->m_model.getVertexBlendMtxNumber(), 2u);
  EXPECT_EQ(VRBArrangeObjectBase::s_iTotalNum, 1);

  console.clear();
  EXPECT_EQ(plant(2), nullptr) << "no model";
  EXPECT_EQ(plant(3), nullptr) << "no loop animation";
  // One console line for each refused plant, and the total below stays at 1: a refusal must not
  // count as a plant.
  EXPECT_EQ(count("not built"), 2);
  EXPECT_EQ(VRBArrangeObjectBase::s_iTotalNum, 1);

  TAOGrass* loopOnly = plant(4);
  ASSERT_NE(loopOnly, nullptr);
  // The fallback shares the loop's database pointer, so a shot on this plant still changes state
  // but plays the loop's keys.
  EXPECT_EQ(loopOnly->m_pAnim[1].db, loopOnly->m_pAnim[0].db);
  EXPECT_EQ(loopOnly->m_pAnim[2].db, loopOnly->m_pAnim[0].db);
}

TEST_F(Plants, ThePoseChainsTheBlendBonesFromTheWorldMatrix) {
  withPlants({PlantFiles{}});
  const M world = turnedAt(0.7f, 3, 1, -2);
  TAOGrass* p = plant(1, world);
  ASSERT_NE(p, nullptr);
  {
    // No frame has been stepped yet: building the plant must already leave a valid pose, or its
    // first draw would use unset matrices.
    SCOPED_TRACE("built: frame 0 of the loop");
    const Pose e = animPose(world, 0, 0);
    expectNear(p->m_matBlend[0], e.blend[0]);
    expectNear(p->m_matBlend[1], e.blend[1]);
  }
  // 17 lies in the middle of the loop and 59 is the last key of its 60 frames, the upper end of
  // the range.
  for (int f : {17, 59}) {
    SCOPED_TRACE(f);
    p->m_fFrame = static_cast<float>(f);
    p->updateMatrix();
    const Pose e = animPose(world, 0, f);
    expectNear(p->m_matBlend[0], e.blend[0]);
    expectNear(p->m_matBlend[1], e.blend[1]);
  }
  {
    SCOPED_TRACE("the default pose");
    p->setDefault(-1);
    // The writer gives node n a default turn of 0.05 * (n + 1), hence 0.05 for the root and 0.1
    // for the tip.
    const Pose e = chain(world, turnZ(0.05f), turnZ(0.1f));
    expectNear(p->m_matBlend[0], e.blend[0]);
    expectNear(p->m_matBlend[1], e.blend[1]);
  }
  // With the world matrix already in the blend matrices, any other model matrix would apply the
  // placement twice.
  EXPECT_EQ(p->m_matModel, M::unit) << "the blend matrices carry the world";
}

TEST_F(Plants, TheSpeedIsTheSeededDrawAndTheMaximumScaleIsCapped) {
  withPlants({PlantFiles{}});
  // Seeding twice with 77 lets the test take the first draw itself and then have the plant take
  // the same one. A draw of 0.5 would give a speed of 1. Another draw made ahead of the speed
  // while building would break this test.
  ov::_sRandom::initRandMT(77);
  const float r = ov::_sRandom::getRandMT_F32();
  ov::_sRandom::initRandMT(77);
  TAOGrass* p = plant(1);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->m_fSpeed, r * 0.4f + 0.8f);
  struct Row {
    float scale;
    float maxScale;
  };
  // The scale is held between 1 and 4: 0.5 is raised to 1, 2.5 passes unchanged and 6 is cut to 4,
  // which makes the body radius 4 * 15 = 60.
  for (const Row& row : {Row{0.5f, 1}, Row{2.5f, 2.5f}, Row{6, 4}}) {
    SCOPED_TRACE(row.scale);
    TAOGrass* s = plant(1, turnedAt(0, 0, 0, 0, row.scale));
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->m_fMaxScale, row.maxScale);
    EXPECT_FLOAT_EQ(s->m_body.m_fRadius, row.maxScale * 15);
  }
}

TEST_F(Plants, AChangeBlendsOverThreeFramesWhileTheFrameStandsEvenSlowed) {
  withPlants({PlantFiles{}});
  // The second factor is a third of normal speed. The frame then advances by a third, while the
  // blend must still take three frames.
  for (float times : {1.0f, 0.33333334f}) {
    SCOPED_TRACE(times);
    VRBArrangeObject_setFrameSpeedTimes(times);
    TAOGrass* p = plant(1);
    ASSERT_NE(p, nullptr);
    // Replaces the drawn speed, so that a frame advances by exactly the speed factor.
    p->m_fSpeed = 1;
    p->m_fFrame = 12;
    frame(p);  // holds the loop's pose at 12, then advances
    EXPECT_FLOAT_EQ(p->m_fFrame, 12 + times);
    // The shot's frame poses the loop at 12 + times first: that pose is held.
    const auto loopAt = [times](int node) {
      // At factor 1 this is the key of frame 13; at a third it is a third of the way from key 12
      // to key 13.
      return ixo::slerpShortArc(turnZ(plantAngle(0, node, 12)), turnZ(plantAngle(0, node, 13)), times);
    };
    const Q heldRoot = loopAt(0);
    const Q heldTip = loopAt(1);
    shoot(p);
    frame(p);
    EXPECT_EQ(p->m_iAnimID, PLANT_ANIM_SHOT);
    EXPECT_EQ(p->m_bBlend, 1);
    // The weight is the share of the held pose: 0.75 is still mostly the loop, 0.25 mostly frame 0
    // of the shot. The steps of a quarter do not depend on the speed factor.
    for (float w : {0.75f, 0.5f, 0.25f}) {
      SCOPED_TRACE(w);
      frame(p);
      EXPECT_FLOAT_EQ(p->m_fBlendWeight, w);
      EXPECT_EQ(p->m_fFrame, 0.0f) << "the frame stands while blending";
      const Pose e = chain(M::unit, ixo::slerpShortArc(turnZ(plantAngle(1, 0, 0)), heldRoot, w),
                           ixo::slerpShortArc(turnZ(plantAngle(1, 1, 0)), heldTip, w));
      expectNear(p->m_matBlend[0], e.blend[0]);
      expectNear(p->m_matBlend[1], e.blend[1]);
    }
    // The fourth frame ends the blend: it shows frame 0 of the shot unmixed and advances the frame
    // for the first time since the change.
    frame(p);
    EXPECT_EQ(p->m_bBlend, 0);
    const Pose e = animPose(M::unit, 1, 0);
    expectNear(p->m_matBlend[1], e.blend[1]);
    EXPECT_FLOAT_EQ(p->m_fFrame, times);
    end(p);
  }
}

TEST_F(Plants, AShotDuringTheShotJumpsItsFrameByOneOfFourStepsWrappingOnce) {
  withPlants({PlantFiles{}});
  TAOGrass* p = plant(1);
  ASSERT_NE(p, nullptr);
  p->getHitFunc();
  ASSERT_EQ(p->m_iAnimID, PLANT_ANIM_SHOT);
  // The shot has 20 frames, so its last frame is 19, and that is also the length by which a jump
  // wraps.
  const float last = 19;
  std::set<int> steps;
  for (int i = 0; i < 200; ++i) {
    const float from = static_cast<float>(i % 19);
    p->m_fFrame = from;
    p->getHitFunc();
    EXPECT_EQ(p->m_iAnimID, PLANT_ANIM_SHOT);
    float step = p->m_fFrame - from;
    // Undoes the wrap to recover the step drawn. From 15, a step of 6 gives 21, wrapped to 2: the
    // difference -13 plus 19 is 6 again. From 3, a step of -7 gives -4, wrapped to 15: 12 less 19
    // is -7.
    if (step > 7) step -= last;
    if (step < -7) step += last;
    steps.insert(static_cast<int>(step));
    EXPECT_GE(p->m_fFrame, 0.0f);
    EXPECT_LT(p->m_fFrame, last);
  }
  // Compared as a whole set, so a step that never came up in the 200 draws fails the test just as
  // an unexpected one does.
  EXPECT_EQ(steps, (std::set<int>{-7, -6, -5, 6}));
}

TEST_F(Plants, ShotsAndPushesFollowTheAnimationStates) {
  withPlants({PlantFiles{}});
  struct Row {
    const char* name;
    int from;
    bool shot;
    int to;
  };
  const Row rows[] = {
      {"a shot during the loop", PLANT_ANIM_LOOP, true, PLANT_ANIM_SHOT},
      {"a push during the loop", PLANT_ANIM_LOOP, false, PLANT_ANIM_CRUSH},
      {"a push during the shot", PLANT_ANIM_SHOT, false, PLANT_ANIM_CRUSH},
      {"a shot during the crush", PLANT_ANIM_CRUSH, true, PLANT_ANIM_CRUSH},
      {"a push during the crush", PLANT_ANIM_CRUSH, false, PLANT_ANIM_CRUSH},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TAOGrass* p = plant(1);
    ASSERT_NE(p, nullptr);
    // Enters the starting state without a blend, so a blend seen after the frame can only come
    // from the shot or the push.
    p->setAnimID(row.from, false);
    p->m_fFrame = 5;
    row.shot ? shoot(p) : push(p);
    frame(p);
    EXPECT_EQ(p->m_iAnimID, row.to);
    // For the crush the state alone proves nothing, since it is the same before and after. No
    // blend and a frame past 5 show that it ran on without starting again.
    if (row.from == PLANT_ANIM_CRUSH) {
      EXPECT_EQ(p->m_bBlend, 0) << "ignored";
      EXPECT_GT(p->m_fFrame, 5.0f);
    }
    EXPECT_FALSE(p->m_colli.m_bHit) << "the hit is cleared";
    EXPECT_EQ(p->m_body.m_vecCorrect, V::zero);
    end(p);
  }
}

TEST_F(Plants, AFinishedShotOrCrushReturnsToTheLoopAtFrameZeroBlended) {
  withPlants({PlantFiles{}});
  for (int a : {PLANT_ANIM_SHOT, PLANT_ANIM_CRUSH}) {
    SCOPED_TRACE(a);
    TAOGrass* p = plant(1);
    ASSERT_NE(p, nullptr);
    p->setAnimID(a, false);
    int frames = 0;
    // The limit of 100 frames ends the loop if the animation never finishes; the check on the
    // state then fails instead of the test hanging.
    while (p->m_iAnimID == a && frames < 100) {
      frame(p);
      ++frames;
    }
    EXPECT_EQ(p->m_iAnimID, PLANT_ANIM_LOOP);
    EXPECT_EQ(p->m_fFrame, 0.0f);
    EXPECT_EQ(p->m_bBlend, 1);
    const float length = a == PLANT_ANIM_SHOT ? 19 : 29;
    // At speed 1 a shot takes about 19 frames and a crush about 29. The margin of 1.5 covers the
    // last, partial step and the frame in which the change is made.
    EXPECT_NEAR(static_cast<float>(frames), length / p->m_fSpeed, 1.5f);
    end(p);
  }
}

TEST_F(Plants, TheRopeAndTheVineIgnoreShotsAndBendOnAnOffsetBodySphere) {
  PlantFiles rope, vine;
  rope.kind = 7;
  vine.kind = 8;
  withPlants({rope, vine});
  const M world = turnedAt(1.5707964f, 10, 0, 0, 2);
  struct Row {
    int kind;
    V offset;
  };
  for (const Row& row : {Row{7, {-10, -7, 0}}, Row{8, {0, -16, 0}}}) {
    SCOPED_TRACE(row.kind);
    TAOGrass* p = plant(row.kind, world);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_bHasCollision, 0);
    EXPECT_EQ(p->m_body.getMatrixPtr(), &p->m_matBody);
    // A quarter turn about y takes x to -z; the maximum scale 2 doubles it.
    const V o = {row.offset.x * 2, row.offset.y * 2, row.offset.z * 2};
    const V expected = {10 + world.m[0][0] * o.x + world.m[0][1] * o.y + world.m[0][2] * o.z,
                        world.m[1][0] * o.x + world.m[1][1] * o.y + world.m[1][2] * o.z,
                        world.m[2][0] * o.x + world.m[2][1] * o.y + world.m[2][2] * o.z};
    EXPECT_NEAR(p->m_matBody.m[0][3], expected.x, 1e-4f);
    EXPECT_NEAR(p->m_matBody.m[1][3], expected.y, 1e-4f);
    EXPECT_NEAR(p->m_matBody.m[2][3], expected.z, 1e-4f);
    p->m_colli.m_bHit = true;  // no collision model runs
    frame(p);
    EXPECT_EQ(p->m_iAnimID, PLANT_ANIM_LOOP);
    push(p);
    frame(p);
    EXPECT_EQ(p->m_iAnimID, PLANT_ANIM_CRUSH);
    EXPECT_EQ(cues(VRBArrangeObjectPlant::kCrushCue), 0);
  }
}

TEST_F(Plants, APushOnKindOneOrFiveCuesTheRustleAtMostOnceIn60Frames) {
  PlantFiles ash, lipstick;
  ash.kind = 2;
  lipstick.kind = 5;
  withPlants({PlantFiles{}, ash, lipstick});
  struct Row {
    int kind;
    bool cue;
  };
  for (const Row& row : {Row{1, true}, Row{5, true}, Row{2, false}}) {
    SCOPED_TRACE(row.kind);
    // Each kind counts from an empty log, so the expected 1 and 2 are its own cues.
    vrbRequestLog_clear();
    TAOGrass* p = plant(row.kind, placedAt(4, 0, -3));
    ASSERT_NE(p, nullptr);
    push(p);
    frame(p);
    ASSERT_EQ(cues(VRBArrangeObjectPlant::kCrushCue), row.cue ? 1 : 0);
    if (row.cue) {
      const vrbRequestLogEntry& e = vrbRequestLog_entries().back();
      EXPECT_TRUE(e.positional);
      EXPECT_EQ(e.position, (V{4, 0, -3}));
    }
    // Back in the loop before 60 frames: a push bends it, silently.
    int frames = 1;
    while (p->m_iAnimID != PLANT_ANIM_LOOP) {
      frame(p);
      ++frames;
    }
    // Makes sure the crush is over early enough for the second push to fall inside the 60 frames;
    // otherwise the silent case would not be tested.
    ASSERT_LT(frames, 59);
    push(p);
    frame(p);
    ++frames;
    EXPECT_EQ(p->m_iAnimID, PLANT_ANIM_CRUSH);
    EXPECT_EQ(cues(VRBArrangeObjectPlant::kCrushCue), row.cue ? 1 : 0);
    // Waits for the loop and for the 60 frames since the first push. Fewer than 60 have passed
    // since the second, so the third cue also shows that a silent push does not start the wait
    // again.
    while (p->m_iAnimID != PLANT_ANIM_LOOP || frames < 61) {
      frame(p);
      ++frames;
    }
    push(p);
    frame(p);
    EXPECT_EQ(cues(VRBArrangeObjectPlant::kCrushCue), row.cue ? 2 : 0);
    end(p);
  }
}

TEST_F(Plants, AnOffScreenPlantNeitherAnimatesNorReactsNorCountsButItsCooldownRuns) {
  withPlants({PlantFiles{}});
  TAOGrass* front = plant(1, placedAt(0, 0, 0));
  // The camera stands at z 80 and looks towards z 0, so a plant at z 400 is behind it.
  TAOGrass* behind = plant(1, placedAt(0, 0, 400));
  ASSERT_NE(front, nullptr);
  ASSERT_NE(behind, nullptr);
  front->ctrlFunc();
  behind->ctrlFunc();
  EXPECT_EQ(front->m_bInScreen, 1);
  EXPECT_EQ(behind->m_bInScreen, 0);
  // Comes after both ctrlFunc calls and before the first calcFunc, so the counters checked below
  // hold just the calls made here.
  VRBArrangeObject_ctrlPlant();
  behind->m_iCrushSECnt = 10;
  behind->m_fFrame = 3;
  shoot(behind);
  EXPECT_EQ(behind->calcFunc(), 0);
  EXPECT_EQ(behind->drawFunc(), 0);
  EXPECT_EQ(behind->m_fFrame, 3.0f);
  EXPECT_TRUE(behind->m_colli.m_bHit) << "not run";
  EXPECT_EQ(behind->m_iAnimID, PLANT_ANIM_LOOP);
  // The wait for the next cue goes on counting down although calcFunc returned 0 and left the
  // frame and the hit alone.
  EXPECT_EQ(behind->m_iCrushSECnt, 9);
  EXPECT_EQ(VRBArrangeObjectPlant::s_iCntCalc, 0);
  EXPECT_EQ(VRBArrangeObjectPlant::s_iCntDraw, 0);
  EXPECT_EQ(front->calcFunc(), 1);
  EXPECT_EQ(front->drawFunc(), 1);
  EXPECT_EQ(VRBArrangeObjectPlant::s_iCntCalc, 1);
  EXPECT_EQ(VRBArrangeObjectPlant::s_iCntDraw, 1);
}

TEST_F(Plants, SixtyFourPlantsCalculateAndFortyFiveDrawAFrame) {
  withPlants({PlantFiles{}});
  std::vector<TAOGrass*> plants;
  // Seven columns from x -3 to 3, running back to z -34.5, keep all 70 in view, so that the maxima
  // are what holds plants back and not the screen test.
  for (int i = 0; i < 70; ++i) plants.push_back(plant(1, placedAt(static_cast<float>(i % 7) - 3, 0, -i * 0.5f)));
  VRBArrangeObject_ctrlPlant();
  int calcs = 0, draws = 0;
  for (TAOGrass* p : plants) {
    ASSERT_NE(p, nullptr);
    p->ctrlFunc();
    ASSERT_EQ(p->m_bInScreen, 1);
    calcs += p->calcFunc();
  }
  for (TAOGrass* p : plants) draws += p->drawFunc();
  EXPECT_EQ(calcs, 64);
  // The draw maximum that TearDown sets is 44, yet 45 plants draw, while 64 calculations match
  // their maximum of 64. Keep this difference in mind when changing either number.
  EXPECT_EQ(draws, 45);
  VRBArrangeObject_ctrlPlant();
  // The last of the 70 was past the maximum in the frame before, so its success shows that
  // ctrlPlant freed the budget.
  EXPECT_EQ(plants.back()->calcFunc(), 1) << "the counters start again";
}

TEST_F(Plants, DataTheChainCannotUseIsCutWithALineAndNeverReadPast) {
  PlantFiles six;  // six animated nodes on a skeleton of 12 blend bones
  six.extraNodes = 4;
  six.blendBones = 12;
  PlantFiles oneFrame;
  oneFrame.kind = 6;
  oneFrame.loopFrames = 1;
  PlantFiles threeBones;  // a blend bone beyond the animators
  threeBones.kind = 9;
  threeBones.blendBones = 3;
  PlantFiles shortLoop;  // a loop shorter than a shot's frame jump
  shortLoop.kind = 3;
  shortLoop.loopFrames = 4;
  withPlants({six, oneFrame, threeBones, shortLoop});
  console.clear();
  TAOGrass* p = plant(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(count("AnimatorMaxOver(5) si_plant_a_roop.ixo"), 1);
  // One line for each of the loop, shot and crush files: all three hold six animated nodes and are
  // cut to five.
  EXPECT_EQ(count("AnimatorMaxOver(5)"), 3);
  EXPECT_EQ(count("12 blend bones, the first 10 used"), 1);
  EXPECT_EQ(p->m_iBlendNum, 10);
  EXPECT_EQ(p->m_pAnim[0].animatorNum, 5);
  // Hits at intervals of 20 frames take the cut plant through the loop, the shot and their blends,
  // so each path runs with more nodes and bones than it can hold.
  for (int i = 0; i < 130; ++i) {
    if (i % 20 == 0) p->getHitFunc();
    frame(p);
  }
  p->setDefault(-1);
  for (int i = 5; i < 10; ++i) {
    // Bones past the animators keep the last animator's chain.
    const M expected = p->m_matBlend[4] * ov::_sSerial::_sMatrix34{}.setInverse34(invBind(1)) * invBind(1);
    expectNear(p->m_matBlend[i], expected, 1e-3f);
  }

  TAOGrass* held = plant(6);
  ASSERT_NE(held, nullptr);
  // A single frame makes the last frame 0: the animation has ended as soon as it is stepped, and
  // the frame must stay at 0.
  EXPECT_EQ(held->m_fLastFrame, 0.0f);
  frame(held);
  EXPECT_EQ(held->m_fFrame, 0.0f);
  EXPECT_EQ(held->m_bEnded, 1);

  TAOGrass* reed = plant(3);
  ASSERT_NE(reed, nullptr);
  // The last frame is 3, so one wrap is not enough for a long jump: 0 - 7 + 3 is still -4. The
  // result has to lie within 0 to 3 all the same.
  for (int i = 0; i < 40; ++i) {
    reed->m_fFrame = static_cast<float>(i % 3);
    reed->setAnimID(PLANT_ANIM_LOOP, false);
    EXPECT_GE(reed->m_fFrame, 0.0f);
    EXPECT_LE(reed->m_fFrame, 3.0f);
  }

  console.clear();
  TAOGrass* three = plant(9);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(count("3 blend bones but 2 animated nodes"), 1);
  three->setDefault(-1);
  // Bone 2 has no animator of its own and must follow bone 1, the last animated one, through the
  // same bind.
  expectNear(three->m_matBlend[2], three->m_matBlend[1] * ov::_sSerial::_sMatrix34{}.setInverse34(invBind(1)) *
                                       invBind(1));
}

}  // namespace
}  // namespace arrange_plant_test
}  // namespace arrangeobjtest
