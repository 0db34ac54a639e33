// The scene-object module's motion half on the species' fixture model: the
// per-bone blend between steps, the root motion of the "offset" node moving
// the enemy through its whole frame, the tree update and axes, the damage
// flash and death fade, the node look-ups and the debug checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/enemy/tests/SpyEnemy.h"
#include "game/player/tests/CamTargets.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace enemytest {

namespace enemy_so_motion_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// Rows: 0 wait, 1 damage (chest at z 0), 2 lean (chest at z 4), 3 walk, 4 walk mirrored, 5 dead.
const VRBEnemySOModule::SAnimationTable kRows[] = {{"em_wait.ixo", {0}}, {"em_damage.ixo", {0}}, {"em_lean.ixo", {0}},
                                                   {"em_walk.ixo", {0}}, {"em_walk.ixo", {1}},   {"em_dead.ixo", {0}}};
constexpr int kRowNum = 6;

const SSequenceAnim kWaitSteps[] = {{0, 1.0f, -1, nullptr, {1}}};
const SSequenceAnim kDamageSteps[] = {{1, 1.0f, 0, nullptr, {1}}};
// Besides the wait this is the one step that blends. The others start hard, so their pose or root
// motion is seen unmixed from the first frame.
const SSequenceAnim kLeanSteps[] = {{2, 1.0f, -1, nullptr, {1}}};
const SSequenceAnim kWalkSteps[] = {{3, 1.0f, 0, nullptr, {1}}};
const SSequenceAnim kMirrorSteps[] = {{4, 1.0f, 0, nullptr, {1}}};
const SSequenceAnim kDeadSteps[] = {{5, 1.0f, 0, nullptr, {0}}};
const SSequence kWait = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, kWaitSteps};
const SSequence kDamage = {VRB_SEQ_CATEGORY_DAMAGE, 262144, 1, kDamageSteps};
const SSequence kLean = {VRB_SEQ_CATEGORY_ATTACK, 196608, 1, kLeanSteps};
const SSequence kWalk = {VRB_SEQ_CATEGORY_ATTACK, 196608, 1, kWalkSteps};
const SSequence kMirror = {VRB_SEQ_CATEGORY_ATTACK, 196608, 1, kMirrorSteps};
const SSequence kDead = {VRB_SEQ_CATEGORY_DEATH, 327680, 1, kDeadSteps};
// Sequence and row numbers agree in this table, so getAnimation(DAMAGE) below finds the damage row
// as well.
enum { WAIT, DAMAGE, LEAN, WALK, MIRROR, DEAD };
const SSequence* const kTable[] = {&kWait, &kDamage, &kLean, &kWalk, &kMirror, &kDead};

// The first three columns are the axes and the last is the place. The front is the third, (sin a,
// 0, cos a); at a quarter turn it is (1, 0, 0), so what pointed to +z points to +x.
_sMatrix34 rotY(float a) {
  return {{{std::cos(a), 0, std::sin(a), 0}, {0, 1, 0, 0}, {-std::sin(a), 0, std::cos(a), 0}}};
}

class EnemySOMotionTest : public EnemyFixture {
 protected:
  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }
  // A test starts in sequence 0 with all six rows loaded, on an enemy at the origin and with an
  // empty console.
  void SetUp() override {
    EnemyFixture::SetUp();
    ASSERT_TRUE(bank.open());
    enemy = new TSpyEnemy(3, at(0, 0, 0));
    so().initSceneObject("em_test.efo", kRowNum, kRows);
    so().initSequence(6, kTable);
    console.clear();
  }
  VRBEnemySOModule& so() { return enemy->m_Modules.m_SOModule; }
  VRBEnemyMoveModule& move() { return enemy->m_Modules.m_MoveModule; }
  // The first model under tree 0. Nothing on the way is checked for null, so this serves only
  // while the enemy has its body.
  ov::_sModel* body() { return so().getTree(0)->mapModelNode.begin()->second->getModel(); }
  // The z part of the chest's translation: 0 in the damage pose and 4 in the lean, so it reads
  // directly as how far a blend has come.
  float chestZ() { return so().getNodeLocalMatrix("j_chest")->m[2][3]; }

  SpeciesBank bank;
  TSpyEnemy* enemy = nullptr;
};

TEST_F(EnemySOMotionTest, BlendsOverTheStepsBlendFrames) {
  so().setSequenceForce(DAMAGE, -1, 0);
  enemy->calc();
  EXPECT_FLOAT_EQ(chestZ(), 0.0f);
  so().setSequenceForce(LEAN, -1, 0);
  ASSERT_EQ(so().m_iBlendFrames, 10);
  for (int frame = 0; frame < 10; ++frame) {
    enemy->calc();
    // The new pose has a share of frame / 10. Frame 0 still shows the damage pose, frame 3 gives 4
    // * 0.3 = 1.2 and the last of the ten 3.6; the full 4 comes with the frame after.
    EXPECT_NEAR(chestZ(), 0.4f * static_cast<float>(frame), 1e-4f) << "rate " << frame / 10.0;
    EXPECT_NE(so().m_previous.anim, nullptr);
  }
  // The eleventh stops the source and plays the lean alone.
  enemy->calc();
  // The end of a blend clears both marks of the source, the pointer and the number, and stops its
  // row.
  EXPECT_EQ(so().m_previous.anim, nullptr);
  EXPECT_EQ(so().m_previous.animation, -1);
  EXPECT_EQ(so().getAnimation(DAMAGE)->_state, ixo::Animation::STATE_STOP);
  EXPECT_EQ(so().getAnimation(2)->_state, ixo::Animation::STATE_PLAY);
  EXPECT_FLOAT_EQ(chestZ(), 4.0f);
  EXPECT_EQ(said("cannot find node"), 0);

  // A model without "j_pelvis" blends without it; one without "offset" in
  // its first tree says so and blends node 0 instead.
  EXPECT_EQ(so().getNodeID("offset", 1), 0u);
  // 0 is also a valid node number, so it is the message that tells a failed look-up from the first
  // node.
  EXPECT_EQ(said("cannot find node[offset] in "), 1);
}

TEST_F(EnemySOMotionTest, RootMotionWalksTheEnemyAlongItsFacing) {
  so().setWorldMatrix(&_sMatrix34::unit);
  so().setSequenceForce(WALK, -1, 0);
  const ixo::Animation* walk = so().getAnimation(3);
  float last = move().m_vPos.z;
  int moved = 0;
  for (int frame = 0; frame < 65; ++frame) {
    // This and the wrap flag are read before calc, which changes them for the frame to come.
    const bool first = so().getFramesInStep() == 0;
    const bool wrapped = walk->_bOutOfRange;
    enemy->calc();
    const float dz = move().m_vPos.z - last;
    last = move().m_vPos.z;
    // The motion is the difference from the frame before. The step's first frame has none, and at
    // a wrap the difference would throw the enemy back to where the cycle began, so both give 0
    // and the others 1.
    EXPECT_NEAR(dz, first || wrapped ? 0.0f : 1.0f, 1e-4f) << "frame " << frame;
    moved += dz > 0.5f ? 1 : 0;
    // The model itself keeps its root where the enemy is.
    EXPECT_EQ(*so().getNodeLocalMatrix("offset"), _sMatrix34::unit);
  }
  // A loop of 30 frames wraps twice in 65, and 65 - 1 - 2 = 62.
  EXPECT_EQ(moved, 62) << "all but the first frame and the two wraps";
  // By the end of the frame the world matrix has caught up with the move module.
  EXPECT_FLOAT_EQ(so().getWorldMatrix(0)->m[2][3], move().m_vPos.z);

  // Facing +x the walk goes +x.
  move().m_vPos = {0, 0, 0};
  // Set together, so that the jump back to the origin does not remain as a difference between the
  // two.
  move().m_vPrevPos = move().m_vPos;
  const _sMatrix34 turned = rotY(3.14159265f / 2);
  so().setWorldMatrix(&turned);
  enemy->calc();
  // The one unit along the walk's own z is turned by the world matrix and comes out along x.
  EXPECT_NEAR(move().m_vPos.x, 1.0f, 1e-4f);
  EXPECT_NEAR(move().m_vPos.z, 0.0f, 1e-4f);

  // Off: nothing handed over.
  so().m_bRootMotionOff = true;
  const _sVector3d before = move().m_vPos;
  enemy->calc();
  // x is the axis the turned walk was moving along, so motion still handed over would show here.
  EXPECT_NEAR(move().m_vPos.x, before.x, 1e-5f);
  so().m_bRootMotionOff = false;

  // The once flag hands over the step's first frame too, then clears.
  so().setSequenceForce(MIRROR, -1, 0);
  // Faces the model to +z again, since the quarter turn was set by hand above.
  so().setWorldMatrix(&_sMatrix34::unit);
  so().m_bRootMotionOnce = true;
  enemy->calc();
  EXPECT_FALSE(so().m_bRootMotionOnce);
}

TEST_F(EnemySOMotionTest, AMirroredWalkGoesBackward) {
  so().setWorldMatrix(&_sMatrix34::unit);
  so().setSequenceForce(MIRROR, -1, 0);
  for (int frame = 0; frame < 5; ++frame) enemy->calc();
  // The first frame gives nothing, then four frames give -1 each. Mirroring reverses this walk in
  // z and adds nothing in x.
  EXPECT_NEAR(move().m_vPos.z, -4.0f, 1e-4f);
  EXPECT_NEAR(move().m_vPos.x, 0.0f, 1e-4f);
}

TEST_F(EnemySOMotionTest, TreeUpdateAndAxes) {
  so().setScaleVector({2, 2, 2});
  _sMatrix34 placed = rotY(0.5f);
  placed.m[0][3] = 7;
  so().setWorldMatrix(&placed);
  so().updateTree();
  const _sMatrix34& root = *so().getWorldMatrix(0);
  for (int c = 0; c < 3; ++c) {
    // The length of column c is the scale along that axis, 2 here; a rotation alone would give 1.
    EXPECT_NEAR(std::sqrt(root.m[0][c] * root.m[0][c] + root.m[1][c] * root.m[1][c] + root.m[2][c] * root.m[2][c]),
                2.0f, 1e-5f);
  }
  // updateTree gives the second tree the same matrix as the first, so the two stay together.
  EXPECT_EQ(*so().getWorldMatrix(1), root);
  // The scale applies to the axes alone; otherwise the 7 would have become 14.
  EXPECT_FLOAT_EQ(root.m[0][3], 7.0f);
  so().calcFrontLeftUp();
  // Front and left are the third and first columns at length 1, so this is sin 0.5 and not 2 * sin
  // 0.5.
  EXPECT_NEAR(so().getVecFront().x, std::sin(0.5f), 1e-5f);
  EXPECT_NEAR(so().getVecLeft().x, std::cos(0.5f), 1e-5f);
  EXPECT_NEAR(so().getVecUp().y, 1.0f, 1e-5f);
  // The centre bone's world position follows the root.
  so().calcCenterPos(0);
  EXPECT_NEAR(so().getCenterPos().x, 7.0f, 1e-4f);
  EXPECT_EQ(enemy->getCenterPos(), so().getCenterPos()) << "the enemy's centre is the model's";

  _sMatrix34 flat = _sMatrix34::unit;
  // With the third column zero there is no front to normalise. setWorldMatrix reports it and
  // leaves a zero vector, with no NaN from a division by zero; the left column is intact and goes
  // unreported.
  flat.m[0][2] = flat.m[1][2] = flat.m[2][2] = 0;
  so().setWorldMatrix(&flat);
  EXPECT_EQ(said("illegal vecFront"), 1);
  EXPECT_EQ(said("illegal vecLeft"), 0);
  EXPECT_EQ(so().getVecFront(), (_sVector3d{0, 0, 0}));
  // Only trees 0 and 1 exist. Past them the answer is null, which a caller has to check before
  // reading the matrix.
  EXPECT_EQ(so().getWorldMatrix(2), nullptr);
  EXPECT_EQ(said("getWorldMatrix: no tree 2"), 1);
}

TEST_F(EnemySOMotionTest, DamageFlashAndDeathFade) {
  so().beginDamage();
  std::vector<int> tinted;
  for (int frame = 0; frame < 25; ++frame) {
    // Read before calc, which counts it down, so the list holds the values the colours were chosen
    // from.
    const int remaining = so().m_iDamageFlash;
    so().calc();
    const ov::_sSerial::_sColor8 c = body()->getFilterColor();
    if (c.r == 255 && c.g == 127 && c.b == 127) {
      tinted.push_back(remaining);
    } else {
      EXPECT_EQ(c, ov::_sSerial::_sColor8::white) << remaining;
    }
  }
  // Tinted are the counts whose binary digit for 4 is set: 20 = 16 + 4, then 15 to 12, then 7 to
  // 4. Between them lie four untinted frames each time, and the 25 calls run past 0 to find the
  // model white again.
  EXPECT_EQ(tinted, (std::vector<int>{20, 15, 14, 13, 12, 7, 6, 5, 4}));
  // A second hit restarts the flash at 20.
  so().beginDamage();
  // Brings the count down to 15, so that a restart at 20 can be told from a hit that adds to what
  // is left, which would give 35.
  for (int frame = 0; frame < 5; ++frame) so().calc();
  so().beginDamage();
  EXPECT_EQ(so().m_iDamageFlash, 20);

  VRBEnemyLifeModule& life = enemy->m_Modules.m_LifeModule;
  life.m_fLife = 0;
  life.m_bSecondCount = true;
  life.m_iSecondLimit = 60;
  // Alpha is 255 * (1 - count / 60) cut to a whole number: 15 gives 191.25 and so 191, 30 gives
  // 127.5 and so 127. Past the limit it stays at 0.
  for (const auto& [count, alpha] : {std::pair{0, 255}, {15, 191}, {30, 127}, {60, 0}, {75, 0}}) {
    life.m_iSecondCount = count;
    so().calc();
    // Alpha alone is compared, because the flash restarted above is still changing the other
    // channels.
    EXPECT_EQ(body()->getFilterColor().a, alpha) << count;
  }
}

TEST_F(EnemySOMotionTest, TheDeathSequenceEndsInAFadeAndTheEnd) {
  enemy->m_Modules.m_LifeModule.m_iSecondLimit = 20;
  enemy->setLife(0);
  so().beginDeath();
  // The counter is static and outlives a single enemy, so the test looks at its growth and not its
  // value.
  const int destroyed = TSpyEnemy::s_iDestroyed;
  int frames = 0;
  int alpha = 255;
  while (TSpyEnemy::s_iDestroyed == destroyed && frames < 200) {
    // Read before the frame, because the last frame destroys the enemy and body() goes through it.
    // After the loop this is the alpha with which the last frame began.
    alpha = body()->getFilterColor().a;
    frame();
    ++frames;
  }
  EXPECT_EQ(TSpyEnemy::s_iDestroyed, destroyed + 1);
  // The 30-frame death sequence, then the fade of 20.
  EXPECT_GE(frames, 48);
  // 30 + 20 = 50, with a few frames of room on either side.
  EXPECT_LE(frames, 53);
  // One frame of the fade takes off 255 / 20 = 12.75, so a value below 30 lies within the last
  // frames of the fade.
  EXPECT_LT(alpha, 30);
}

TEST_F(EnemySOMotionTest, LookupsCloneAndChecks) {
  EXPECT_EQ(so().getNodeID("j_chest", 0), 2u);
  // Asked for one tree, the look-up stays inside it: w_tip belongs to tree 1, so tree 0 answers
  // with 0 and a message.
  EXPECT_EQ(so().getNodeID("w_tip", 0), 0u);
  EXPECT_EQ(said("cannot find node[w_tip] in "), 1);
  // 99 is no number the look-up would give, so it shows that a failed search leaves both outputs
  // untouched. A caller has to set them beforehand to notice the failure.
  u32 tree = 99;
  u32 id = 99;
  so().getNodeID("nothing", &tree, &id);
  EXPECT_EQ(tree, 99u);
  // This form searches the trees one after another and returns where the name was found, node 1 of
  // tree 1.
  so().getNodeID("w_tip", &tree, &id);
  EXPECT_EQ(tree, 1u);
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(so().getSceneNode("w_tip"), so().getSceneNode(1, 1));
  EXPECT_EQ(so().getSceneNode("nothing"), nullptr);
  EXPECT_EQ(so().getNodeWorldMatrix("nothing"), nullptr);
  EXPECT_EQ(so().getNodeLocalMatrix("nothing"), nullptr);
  so().setCenterBone("j_chest", 0);
  EXPECT_EQ(so().getCenterBoneID(), 2u);

  ixo::SceneObject copy(nullptr, nullptr, true, ~0u, 0, 1, 32);
  so().clone(&copy);
  EXPECT_EQ(copy._treeNumber, 2u);
  copy.destroy();
  auto* bodiless = new TSpyEnemy(3, at(0, 0, 0));
  // Without a scene object there is nothing to copy, and the call answers with a message.
  bodiless->m_Modules.m_SOModule.clone(&copy);
  EXPECT_EQ(said("cannot clone sceneobject"), 1);

  // The cast is needed to reach the local and world matrices, which are members of _sSceneNode.
  auto* chest = static_cast<ov::_sSceneNode*>(so().getSceneNode("j_chest"));
  chest->mtxL.m[1][3] = std::numeric_limits<float>::quiet_NaN();
  chest->mtxW.m[0][0] = std::numeric_limits<float>::quiet_NaN();
  VRBEnemySOModule::checkMatrix(&so());
  // The first index tells the matrix, 0 for local and 1 for world; the other two are row and
  // column.
  EXPECT_EQ(said("Nan[0][1][3]:j_chest"), 1);
  EXPECT_EQ(said("Nan[1][0][0]:j_chest"), 1);
  // Matches the common start of both messages, so a total of 2 means no other element was
  // reported.
  EXPECT_EQ(said("Nan["), 2);

  VRBEnemySOModule::SBookmark mark;
  mark.anim = so().getAnimation(0);
  // A frame outside the animation is moved to the nearest valid one. The wait has 60 frames, 0 to
  // 59, so -2 becomes 0 and 80 becomes 59.
  mark.frame = -2;
  VRBEnemySOModule::checkAnimationFrame("", mark);
  EXPECT_FLOAT_EQ(mark.frame, 0);
  mark.frame = 80;
  VRBEnemySOModule::checkAnimationFrame("", mark);
  EXPECT_FLOAT_EQ(mark.frame, 59);
  EXPECT_EQ(said("animframe -2.000000 < 0.000000"), 1);
  EXPECT_EQ(said("animframe 80.000000 > 59.000000"), 1);
}

TEST_F(EnemySOMotionTest, OptionDataStartsOrRestartsASequence) {
  for (int frame = 0; frame < 5; ++frame) enemy->calc();
  // The wait has to be well past 0, or the restart below could not be seen.
  ASSERT_GT(so().getCurrentFrame(), 3.0f);
  VRBEnemyOptionData option;
  option.setSequenceSetType(VRBEnemyOptionData::SEQSET_SEQ);
  // -1 stands for the current sequence, which is started again and not left running.
  option.setSequenceParam(-1);
  enemy->parseOptionData(&option);
  EXPECT_EQ(so().getCurrentSequence(), WAIT);
  EXPECT_FLOAT_EQ(so().getCurrentFrame(), 0.0f) << "the step restarted";
  EXPECT_EQ(so().getFramesInStep(), 0);

  option.setSequenceParam(LEAN);
  enemy->parseOptionData(&option);
  EXPECT_EQ(so().getCurrentSequence(), LEAN);
}

const SAnimOptionData kOptions[] = {{2.0f, 1, {0}}, {5.0f, 2, {0}}};
const SAnimOptionDataSet kOptionSet = {2, kOptions};
const SSequenceAnim kOptionSteps[] = {{0, 1.0f, 0, &kOptionSet, {1}}};
const SSequence kWithOptions = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, kOptionSteps};
const SSequence* const kOptionTable[] = {&kWithOptions};

TEST_F(EnemySOMotionTest, AWholeFrameWithAModel) {
  so().initSequence(1, kOptionTable);
  so().resetCurrentSequence();  // sequence 0 of the new table
  so().setScaleVector({1, 1, 2});
  move().m_vPos = {3, 0, 4};
  // This first frame gets the step going; the log is cleared after it, so the list below holds one
  // frame in mid-step.
  enemy->calc();
  spyLog().clear();
  enemy->calc();
  // Enemies that override these hooks depend on the order: AI, action and sequence come before the
  // motion, then one option call for each of the step's two entries, then the transform and the
  // post step. A hook can use what the stages before it have done in the same frame.
  EXPECT_EQ(spyLog(), (std::vector<std::string>{
                          "ebProcessPrevFunc", "append_damage_func camera 2 attack 0", "ebProcessAIFunc",
                          "ebProcessActionFunc", "ebProcessSequenceFunc", "ebProcessMotion_postUpdateLocalMatrixFunc",
                          "ebProcessMotionFunc", "ebProcessAnimOptionDataFunc", "ebProcessAnimOptionDataFunc",
                          "ebProcessTransformPreFunc", "ebProcessTransformPostFunc", "ebProcessPostFunc"}));
  // The transform placed tree 0 at the position with the scale and copied it.
  const _sMatrix34& root = *so().getWorldMatrix(0);
  EXPECT_FLOAT_EQ(root.m[0][3], 3.0f);
  EXPECT_FLOAT_EQ(root.m[2][3], 4.0f);
  // The z axis has the length 2 from the scale, while the position beside it is not scaled.
  EXPECT_FLOAT_EQ(root.m[2][2], 2.0f);
  EXPECT_EQ(*so().getWorldMatrix(1), root);
  // The post step took the centre from the pelvis' world matrix.
  const _sMatrix34* pelvis = so().getNodeWorldMatrix("j_pelvis");
  // The transform runs before the post step, so the pelvis' world matrix already belongs to this
  // frame.
  EXPECT_EQ(enemy->getCenterPos(), (_sVector3d{pelvis->m[0][3], pelvis->m[1][3], pelvis->m[2][3]}));
  EXPECT_FLOAT_EQ(enemy->getCenterPos().x, 3.0f);
}

TEST_F(EnemySOMotionTest, BlendNodesAndAModelWithoutPelvis) {
  // With the pelvis flag the pelvis follows the new animation at once: the
  // damage pose holds it at 0, the lean does not move it.
  so().setSequenceForce(DAMAGE, -1, 0);
  enemy->calc();
  so().setSequenceForce(LEAN, -1, 0);
  enemy->calc();
  EXPECT_EQ(said("cannot find node"), 0);

  auto* other = new TSpyEnemy(3, at(0, 0, 0));
  VRBEnemySOModule& m = other->m_Modules.m_SOModule;
  m.initSceneObject("em_nopelvis.efo", kRowNum, kRows);
  // The same table as the fixture's, so the damage and the lean run the same blend on a body
  // without the pelvis.
  m.initSequence(6, kTable);
  EXPECT_FALSE(m.m_bPelvis);
  m.setSequenceForce(DAMAGE, -1, 0);
  other->calc();
  m.setSequenceForce(LEAN, -1, 0);
  other->calc();
  EXPECT_EQ(said("cannot find node[j_pelvis]"), 0) << "no pelvis handling without the flag";
  // Forced on, the missing pelvis is said and node 0 blends instead.
  m.m_bPelvis = true;
  m.setSequenceForce(DAMAGE, -1, 0);
  other->calc();
  m.setSequenceForce(LEAN, -1, 0);
  other->calc();
  // The damage starts hard and blends nothing, so the one message belongs to the lean's blended
  // frame.
  EXPECT_EQ(said("cannot find node[j_pelvis] in "), 1);
}

TEST_F(EnemySOMotionTest, TurnsTowardPointsSeenFromTheModel) {
  const _sMatrix34 placed = at(10, 0, 0);
  so().setWorldMatrix(&placed);
  // The origin (the camera's place without one) lies a quarter turn to the left.
  EXPECT_EQ(enemy->directToPlayerPos(0), 0);
  EXPECT_FLOAT_EQ(move().m_vRot.y, 0.0f);
  // A full turn is 65536 units, so a quarter is 16384, negative toward -x. The limit of 30000 is
  // larger and the turn is made in one call; the limit of 0 above allowed none.
  EXPECT_EQ(enemy->directToPlayerPos(30000), -16384);
  EXPECT_NEAR(move().m_vRot.y, -3.14159265f / 2, 1e-5f);
  const _sVector3d ahead{10, 0, 20};
  // Straight ahead for the world matrix, which still faces +z: the turn made above is in m_vRot
  // and has not reached the matrix.
  EXPECT_EQ(enemy->directToPos(&ahead, 100), 0);
  const _sVector3d right{20, 0, 10};
  // 10 across and 10 ahead is an eighth of a turn, 8192 units, cut to the limit of 100.
  EXPECT_EQ(enemy->directToPos(&right, 100), 100);

  const _sMatrix34 turned = rotY(0.5f);
  move().m_vRot = {0, 0, 0};
  // The limit exceeds a full turn, so 0.5 is reached in one call. One unit is about 0.0001
  // radians, hence the wider tolerance.
  enemy->directToAng(&turned, 100000);
  EXPECT_NEAR(move().m_vRot.y, 0.5f, 1e-3f);

  auto* bodiless = new TSpyEnemy(3, at(0, 0, 0));
  // Without a model there is no matrix to look from, so the call returns 0 and leaves the rotation
  // alone.
  EXPECT_EQ(bodiless->directToPlayerPos(30000), 0);
  EXPECT_EQ(bodiless->m_Modules.m_MoveModule.m_vRot.y, 0.0f);
}

TEST_F(EnemySOMotionTest, TheCameraAimsAtABone) {
  GameCameraRig rig(GameCameraRig::kKeepWindow);
  vrtest::makeCollectingAutoCamera();
  {
    VRBEnemyCameraModule& camera = enemy->m_Modules.m_CameraModule;
    rig.cameras().getCamera(2)->vPosition = {0, 0, 50};
    camera.setPriority(3);
    camera.m_iFrames = 10;
    camera.setBoneIDByName("j_chest");
    EXPECT_EQ(camera.m_ulBone, 2u);
    // w_tip exists, but in tree 1. The camera looks in tree 0 and falls back to node 0 with a
    // message, so the chest is set again before the aim is tested.
    camera.setBoneIDByName("w_tip");
    EXPECT_EQ(camera.m_ulBone, 0u);
    EXPECT_EQ(said("cannot find node[w_tip] in "), 1);
    camera.setBoneIDByName("j_chest");
    camera.m_bUseBone = true;
    // One unit along the bone's own z. The quarter turn maps z to x, so it is expected below as +1
    // in x.
    camera.m_vOffset = {0, 0, 1};
    // The model turned a quarter about y and placed 20 down.
    _sMatrix34 placed = rotY(3.14159265f / 2);
    placed.m[1][3] = -20;
    so().setWorldMatrix(&placed);
    so().updateTree();
    // A reference into the node, so after the second updateTree further down it shows the new
    // place without another look-up.
    const _sMatrix34& chest = *so().getNodeWorldMatrix("j_chest");
    // Empties the list of targets, so that the one found below comes from this calc.
    vrtest::takeCamTargets();
    camera.calc();
    std::vector<vrtest::CamTarget> offered = vrtest::takeCamTargets();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_NEAR(offered[0].position.x, chest.m[0][3] + 1, 1e-4f) << "the offset turned with the bone";
    EXPECT_NEAR(offered[0].position.y, chest.m[1][3], 1e-4f);

    // Under a pond the point is lifted to the surface; above it, kept. The
    // turned chest lies a rounding error off z = 0, a border of the pond's
    // cells, so the water must be found on either side of it.
    new_CollisionManager();
    {
      // The inner block ends the pond's lifetime before the collision manager is deleted.
      LevelSurface pond(vrbColliTools::kColourWater, "pond");
      camera.m_bClampToSurface = true;
      _sVector3d point = camera.targetPoint();
      EXPECT_NEAR(point.x, chest.m[0][3] + 1, 1e-4f);
      EXPECT_EQ(point.y, 0.0f) << "lifted to the water surface";
      // The same model lifted above the pond's level 0, to show that the clamp works upward only.
      placed.m[1][3] = 20;
      so().setWorldMatrix(&placed);
      so().updateTree();
      point = camera.targetPoint();
      EXPECT_NEAR(point.y, chest.m[1][3], 1e-4f) << "above the surface it stays";
    }
    delete_CollisionManager();
  }
}

}  // namespace

}  // namespace enemy_so_motion_test
}  // namespace enemytest
