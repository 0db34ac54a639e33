// The frog boss's tables, its construction on the fixture water, its phase
// machine (a table of situations and the phase each requests), what each
// phase starts and opens when it prepares and begins an event, the
// two-player counter and the kept struggle loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/frontend/vrb_request_log.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/tests/FrogFixture.h"
#include "platform/arcade/game/SeatManager.h"

namespace enemytest {
namespace frog_test {
namespace {

using ov::_sSerial::_sVector3d;
using F = TEnemyBossFrog;
namespace fb = frogboss;

// ---- tables ---------------------------------------------------------------

TEST(FrogTables, AnimationRowsPlayTheirLeftTwinMirrored) {
  // The name table and the row table run in parallel, so an index must mean the same animation in
  // both. A name ending in _R has no file of its own: it takes the file of the name without the
  // suffix and sets the mirror flag.
  ASSERT_EQ(std::size(fb::Animation_BossFrog), 60u);
  for (int i = 0; i < fb::Animation_BossFrog_Size; ++i) {
    std::string name = fb::Anim_BossFrog_NameTbl[i];
    SCOPED_TRACE(name);
    // The length is tested first, as size() - 2 would wrap round for a shorter name and make
    // compare throw.
    const bool right = name.size() > 2 && name.compare(name.size() - 2, 2, "_R") == 0;
    if (right) name.resize(name.size() - 2);
    EXPECT_EQ(std::string(fb::Animation_BossFrog[i].file), "kw_bfrog_" + name + ".ixo");
    EXPECT_EQ(fb::Animation_BossFrog[i].mirror.get(), right);
  }
  // The loop compares the two tables with each other and would still pass if both were reordered
  // alike. These fixed indices pin the order itself, which the sequences rely on when they name an
  // animation by number.
  EXPECT_STREQ(fb::Anim_BossFrog_NameTbl[4], "attack01d_R");
  EXPECT_STREQ(fb::Animation_BossFrog[4].file, "kw_bfrog_attack01d.ixo");
  EXPECT_STREQ(fb::Anim_BossFrog_NameTbl[59], "wait02");
}

// A box is made for the left side and shared by the right. Only the last letter of the joint name
// is exchanged, so j_hand_R loads the box of j_hand_L, while j_chest and j_pelvis keep their own
// names.
TEST(FrogTables, CollisionRowsOfTheRightSideUseTheLeftBox) {
  const char* const joints[] = {"j_ankle_L", "j_ankle_R", "j_chest", "j_elbow_L", "j_elbow_R", "j_hand_L",
                                "j_hand_R",  "j_knee_L",  "j_knee_R", "j_neck",    "j_pelvis"};
  // The sizes must agree before the loop indexes both tables by the same number.
  ASSERT_EQ(std::size(fb::Collision_BossFrog), std::size(joints));
  for (size_t i = 0; i < std::size(joints); ++i) {
    std::string file = joints[i];
    if (file.back() == 'R') file.back() = 'L';
    EXPECT_STREQ(fb::Collision_BossFrog[i].m_pJointName, joints[i]);
    EXPECT_EQ(std::string(fb::Collision_BossFrog[i].m_pFileName),
              "collision/enemy/tt_asia_frog/col_colli_" + file + ".pvo");
  }
}

TEST(FrogTables, SequencesHaveTheirCategoriesAndSteps) {
  // category and step count of each sequence, in table order
  const int rows[][2] = {{0, 1}, {0, 1}, {1, 1}, {1, 1}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3},
                           {3, 2}, {3, 2}, {3, 2}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 6},
                           {3, 4}, {3, 4}, {3, 3}, {3, 3}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1},
                           {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1},
                           {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 3}, {4, 2}, {5, 1}};
  // Ties the list to the table at compile time, so adding a sequence without its row here does not
  // build.
  static_assert(std::size(rows) == fb::Sequence_BossFrog_Size);
  for (int i = 0; i < fb::Sequence_BossFrog_Size; ++i) {
    SCOPED_TRACE(fb::Sequence_BossFrog_NameTbl[i]);
    const SSequence& s = *fb::Sequence_BossFrog[i];
    EXPECT_EQ(s.category, rows[i][0]);
    // The priority is derived from the category: category 3 gives 196608 and category 4 gives
    // 262144. A sequence of a higher category therefore has the larger number, whatever its place
    // in the table.
    EXPECT_EQ(s.priority, rows[i][0] * 65536);
    EXPECT_EQ(s.stepNum, rows[i][1]);
  }
  EXPECT_STREQ(fb::Sequence_BossFrog_NameTbl[fb::SEQ_ATTACK_FROG], "ATTACK_FROG");
  EXPECT_STREQ(fb::Sequence_BossFrog_NameTbl[fb::SEQ_DEAD], "DEAD");

  struct Step {
    int sequence, step, animation;
    float speed;
    int blend;
    bool loop;
    bool options;
  };
  // A selection of steps where the values vary: a speed of 0 for the jump's first step, 0.7 for
  // the struggle of the two-player attacks, blends of 0 or -1, and steps with and without an
  // option set.
  const Step steps[] = {
      {fb::SEQ_WAIT_ON_LAND, 0, fb::ANIM_WAIT01, 1, -1, true, false},
      {fb::SEQ_SHOW01, 0, fb::ANIM_SHOW01, 1, -1, false, true},
      {fb::SEQ_ATTACK_BITEMV_R, 2, fb::ANIM_ATTACK01D_R, 1, -1, false,
       true},
      {fb::SEQ_ATTACK_BITE2_L, 1, fb::ANIM_ATTACK02D, 1, -1, false, true},
      {fb::SEQ_ATTACK_TONGUE_R_S, 2, fb::ANIM_ATTACK03C_NT, 1, -1, false, true},
      {fb::SEQ_ATTACK_JUMP, 0, fb::ANIM_ATTACK04A, 0, -1, false,
       true},
      {fb::SEQ_ATTACK_JUMP, 2, fb::ANIM_ATTACK04B, 1, -1, true, true},
      {fb::SEQ_ATTACK_JUMP, 5, fb::ANIM_SHOW01, 1, -1, false,
       true},
      {fb::SEQ_ATTACK_BOTH_RIK, 2, fb::ANIM_ATTACK05D, 0.7f, -1, true,
       true},
      {fb::SEQ_ATTACK_BOTH_MIREL, 2, fb::ANIM_ATTACK05D_R, 0.7f, -1, true,
       true},
      {fb::SEQ_ATTACK_FROG, 0, fb::ANIM_ATTACK06A, 1, 0, false, true},
      {fb::SEQ_ATTACK_FROG, 2, fb::ANIM_ATTACK06C, 1, -1, true, true},
      {fb::SEQ_DAMAGE11, 0, fb::ANIM_DAM11, 1, 0, false, false},
      {fb::SEQ_DAMAGE08_R, 0, fb::ANIM_DAM08_R, 1, 0, false, true},
      {fb::SEQ_DAMAGE_ALL02, 1, fb::ANIM_LDAM03, 1, 0, true, true},
      {fb::SEQ_DEAD, 0, fb::ANIM_DEAD01, 1, 0, false, true},
  };
  for (const Step& c : steps) {
    SCOPED_TRACE(std::string(fb::Sequence_BossFrog_NameTbl[c.sequence]) + " step " + std::to_string(c.step));
    const SSequenceAnim& a = fb::Sequence_BossFrog[c.sequence]->steps[c.step];
    EXPECT_EQ(a.animation, c.animation);
    EXPECT_EQ(a.speed, c.speed);
    EXPECT_EQ(a.blend, c.blend);
    EXPECT_EQ(a.loop.get(), c.loop);
    EXPECT_EQ(a.options != nullptr, c.options);
  }
}

// Returns an empty set for a step without options, so a missing set shows up as a wrong count
// instead of a null access. The empty set is static, which keeps the returned reference valid.
const SAnimOptionDataSet& options(int sequence, int step) {
  static const SAnimOptionDataSet none = {0, nullptr};
  const SAnimOptionDataSet* set = fb::Sequence_BossFrog[sequence]->steps[step].options;
  return set != nullptr ? *set : none;
}

// The sets are reached through the sequence steps that use them, so a correct set attached to the
// wrong step fails too. The order of the records is checked as well as their contents.
TEST(FrogTables, OptionSetsAsTranscribed) {
  struct Record {
    float frame;
    int command;
    s32 argument;  // the integer argument; pointer arguments are checked below
  };
  struct Set {
    const char* name;
    const SAnimOptionDataSet& set;  // reached through its sequence step
    std::vector<Record> records;
  };
  const Set sets[] = {
      {"capture_rik",
       options(fb::SEQ_ATTACK_BOTH_RIK, 1),
       {{0, 20, 0}, {0, 29, 0}, {20, 36, 0}, {110, 34, 0x485201}, {40, 34, 0xe0901}, {0, 34, 0x9505800},
        {17, 34, 0x9511700}}},
      {"damage_player_mirel",
       options(fb::SEQ_ATTACK_BOTH_MIREL, 3),
       {{0, 7, 0}, {0, 22, 0}, {0, 12, 30}, {0, 37, 0}, {30, 34, 0x485203}, {34, 34, 0x9511700},
        {96, 34, 0x9521c00}, {0, 17, 0}}},
      {"wait_sighttimeup",
       options(fb::SEQ_ATTACK_LAST, 1),
       {{0, 10, 0}, {0, 39, 0}, {0, 41, 0}, {0, 34, 0x485202}}},
      {"damage_player_nouse_diffmat_bombe",
       options(fb::SEQ_ATTACK_LAST, 2),
       {{0, 5, 0}, {0, 29, 0}, {0, 34, 0x9505805}, {33, 34, 0x9511700}, {40, 40, 0}}},
      {"camret_nextphase", options(fb::SEQ_ATTACK_FROG, 2), {{70, 12, 50}, {0, 18, 0}, {180, 31, 17}}},
      {"ssp_sight_ok", options(fb::SEQ_ATTACK_BITE2_R, 0), {{0, 32, 2}, {0, 10, 0}}},
      {"ldam01_waitflag", options(fb::SEQ_DAMAGE_ALL01_WAIT, 0), {{73, 42, 0}, {0, 18, 0}, {120, 31, 0}}},
      {"jump_player_camret_check_keepphase",
       options(fb::SEQ_DAMAGE_ALL02, 2),
       {{0, 2, 0}, {0, 12, 30}}},
      {"death", options(fb::SEQ_DEAD, 0), {{60, 43, 16}, {60, 44, 15}, {80, 47, 0}, {100, 34, 0x9511708}}},
  };
  for (const Set& c : sets) {
    SCOPED_TRACE(c.name);
    // Stops here on a wrong count, because the loop below indexes both lists up to the expected
    // size.
    ASSERT_EQ(c.set.count, static_cast<s32>(c.records.size()));
    for (size_t i = 0; i < c.records.size(); ++i) {
      const SAnimOptionData& r = c.set.entries[i];
      EXPECT_EQ(r.frame, c.records[i].frame) << i;
      EXPECT_EQ(r.command, c.records[i].command) << i;
      // The argument holds either an integer or a pointer. The air records carry a pointer, which
      // has no fixed integer value to compare, so they are left to the address checks below.
      if (r.command != fb::CMD_AIR) {
        EXPECT_EQ(r.argument.i, c.records[i].argument) << i;
      }
    }
  }
  // Records pointing at parameter records.
  const SAnimOptionData* next = options(fb::SEQ_ATTACK_JUMP, 4).entries;
  // A negative frame makes the drift act on every frame of the step instead of at one frame.
  EXPECT_EQ(next[1].frame, -1.0f);
  EXPECT_EQ(next[1].command, fb::CMD_DRIFT);
  EXPECT_EQ(next[1].argument.p, &fb::BossFrog_AttackJump_vecOffset);
  EXPECT_EQ(options(fb::SEQ_ATTACK_BOTH_MIREL, 0).entries[0].argument.p, fb::fAttackFrog_CameraOffset2P);
  EXPECT_EQ(options(fb::SEQ_ATTACK_FROG, 0).entries[1].argument.p, fb::fAttackFrog_CameraOffset);
  EXPECT_EQ(options(fb::SEQ_DEAD, 0).entries[2].argument.p, fb::dead01_ctrlair_param);
  const SAnimOptionData* ldam04 = options(fb::SEQ_DAMAGE_ALL04, 0).entries;
  EXPECT_EQ(ldam04[2].argument.p, fb::damage_ldam04_ctrlseat_param);
  EXPECT_EQ(ldam04[3].argument.p, fb::damage_ldam04_ctrlair_param);

  // The blocks are read by position: distance along the base direction, x, y, z and the number of
  // frames. Comparing the bytes checks the five floats in one go and demands exact values.
  const float offset[5] = {50, 0, 10, 0, 60}, offset2P[5] = {-10, 0, -7, 0, 60};
  EXPECT_EQ(std::memcmp(fb::fAttackFrog_CameraOffset, offset, sizeof offset), 0);
  EXPECT_EQ(std::memcmp(fb::fAttackFrog_CameraOffset2P, offset2P, sizeof offset2P), 0);
  EXPECT_EQ(fb::dead01_ctrlair_param[0], 4);
  EXPECT_EQ(fb::dead01_ctrlair_param[1], 120);
  EXPECT_EQ(fb::damage_ldam04_ctrlair_param[0], 11);
  EXPECT_EQ(fb::damage_ldam04_ctrlair_param[1], 30);
  const int seat[4] = {8, 1, 1, 1};
  EXPECT_EQ(std::memcmp(fb::damage_ldam04_ctrlseat_param, seat, sizeof seat), 0);
  EXPECT_EQ(fb::BossFrog_AttackJump_vecOffset, (_sVector3d{0, 0, -1}));
}

// ---- construction ----------------------------------------------------------

using Frog = FrogRig;

TEST_F(Frog, ConstructionStartsTheAppearanceAndDropsTheBasePointsOntoTheWater) {
  // Filled with other values beforehand, so that the zero found after construction shows the
  // constructor clearing the shared water levels.
  TEnemyBossFrog::s_vecWaterLevel[0] = {1, 2, 3, 4};
  F* f = frog();
  ASSERT_TRUE(f->m_bModel);
  EXPECT_EQ(f->so().getCurrentSequence(), fb::SEQ_SHOW01);
  EXPECT_EQ(f->phase(), F::PHASE_APPEAR);
  // The frog starts out unable to take damage and without gravity. Both are switched over when the
  // APPEAR phase ends, as the phase table below checks, so a change to one of these starting
  // values must be matched there.
  EXPECT_EQ(f->subPhase(), F::SUBPHASE_INIT);
  EXPECT_TRUE(f->isNoDamageMode());
  EXPECT_FALSE(f->move().m_bGravity);
  EXPECT_TRUE(f->move().isEnableAutoDependMatrix());
  EXPECT_TRUE(f->m_bWaterCheck);
  EXPECT_FALSE(f->m_bGroundAlign);
  EXPECT_FALSE(f->so().m_bDamageDeath) << "the frog picks its own damage and death sequences";
  const VRBEnemyCameraModule& camera = f->m_Modules.m_CameraModule;
  EXPECT_EQ(camera.m_iPriority, 3);
  EXPECT_EQ(camera.m_fRadius, 10.0f);
  EXPECT_TRUE(camera.m_bUseBone);
  EXPECT_EQ(camera.m_ulBone, f->so().getNodeID("j_jaw", 0));
  EXPECT_TRUE(camera.m_bClampToSurface);
  EXPECT_EQ(TEnemyBossFrog::s_vecWaterLevel[0].w, 0);

  // The joints are kept in order from j_tongue1 to j_tongue25; checking both ends and the count
  // catches a list that is reversed or cut short.
  ASSERT_EQ(f->m_TongueJoints.size(), 25u);
  EXPECT_EQ(f->m_TongueJoints.front(), f->so().getSceneNode("j_tongue1"));
  EXPECT_EQ(f->m_TongueJoints.back(), f->so().getSceneNode("j_tongue25"));

  // The camera at the origin, the frog straight ahead: base 0 ahead, 1 and
  // 2 turned 60 degrees to the left and right, each 120 away. The right
  // one stands over no water and keeps the camera's height.
  const float s = 120.0f * std::sin(3.14159265f / 3), c = 120.0f * std::cos(3.14159265f / 3);
  const _sVector3d want[3] = {{0, kWaterY, -120}, {-s, kWaterY, -c}, {s, 0, -c}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(f->m_vBasePoint[k].x, want[k].x, 1e-3f);
    EXPECT_NEAR(f->m_vBasePoint[k].y, want[k].y, 1e-3f);
    EXPECT_NEAR(f->m_vBasePoint[k].z, want[k].z, 1e-3f);
    // The directions are the same offsets divided by 120, so they are unit vectors and stay level
    // even though two of the points were dropped to the water.
    const _sVector3d dir = f->m_vBaseDir[k];
    EXPECT_NEAR(dir.x, want[k].x / 120.0f, 1e-5f);
    EXPECT_EQ(dir.y, 0.0f);
    EXPECT_NEAR(dir.z, want[k].z / 120.0f, 1e-5f);
  }
  EXPECT_EQ(said("cannot get basepoint[2] 103.923050 0.000000 -59.99"), 1);
  // Searching for the shorter text counts the message for whichever base point it names. A single
  // hit therefore also shows that points 0 and 1 found their water.
  EXPECT_EQ(said("cannot get basepoint["), 1);
  EXPECT_EQ(f->m_Modules.m_pCheckModule->m_iType & 0x2000, 0x2000);
  EXPECT_EQ(f->m_vInitialCamera, (_sVector3d{0, 0, 0}));

  end(f);
  frame();
  EXPECT_EQ(TEnemyBossFrog::s_vecWaterLevel[1].x, 0);
}

TEST_F(Frog, TheJawDecidesWhetherTheFrogIsUnderWater) {
  // The jaw as the previous frame left it, taken before the frame runs.
  F* f = frog();
  // One frame has to run before the jaw has a world matrix worth reading. Its position is copied
  // out because the next frame overwrites the matrix.
  frame();
  const ov::_sSerial::_sMatrix34* jaw = f->so().getNodeWorldMatrix("j_jaw");
  ASSERT_NE(jaw, nullptr);
  const _sVector3d before = {jaw->m[0][3], jaw->m[1][3], jaw->m[2][3]};
  frame();
  // The check point equals the jaw's position from before the frame, so the water check works one
  // frame behind the pose. The second comparison rules out that the body's position was used
  // instead.
  EXPECT_EQ(f->m_vCheckPoint, before);
  EXPECT_NE(f->m_vCheckPoint, f->move().m_vPos);
  end(f);
}

// A model without the jaw and with only the tongue's last ten joints
// (j_tongue16 to j_tongue25).
class FrogWithoutJaw : public FrogRig {
 protected:
  FixtureModel model() const override { return frogModel(11, false); }
};

// The joint search skips names the model lacks and adds no empty entries. The list then has 10
// entries and its first one is j_tongue16, so an index into it does not give the joint's number.
TEST_F(FrogWithoutJaw, MissingNodesAreLeftOut) {
  F* f = frog();
  ASSERT_TRUE(f->m_bModel);
  ASSERT_EQ(f->m_TongueJoints.size(), 10u);
  EXPECT_EQ(f->m_TongueJoints.front(), f->so().getSceneNode("j_tongue16"));
  // The water check keeps the body's position.
  frame();
  EXPECT_EQ(f->m_vCheckPoint, (_sVector3d{0, 0, 0}));
  end(f);
}

// The draw is taken as a signed number, so its remainder by 10 can be negative. The lowest bit
// still tells odd from even: a draw of 14 gives 4 and a counter of 1, and a draw of -17 gives -7
// and a counter of 2.
TEST_F(Frog, TheTwoPlayerCounterStartsAtOneOrTwoByTheSignedDraw) {
  for (u32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    ov::_sRandom::initRandMT(seed);
    const int draw = static_cast<int>(ov::_sRandom::getRandMT_U32());
    // Seeding again rewinds the generator, so the frog receives the value just predicted. This
    // holds as long as the counter's draw is the first one made during construction.
    ov::_sRandom::initRandMT(seed);
    F* f = frog();
    EXPECT_EQ(f->m_iTwoPlayerCounter, 1 + ((draw % 10) & 1));
    end(f);
    frame();
  }
}

TEST_F(Frog, SeatPositionByPhase) {
  F* f = frog();
  // phase: seat position, -1 none
  const int seat[F::PHASE_NUM] = {1, -1, -1, 0, 1, 2, 3, 4, 4, -1, -1};
  for (int p = 0; p < F::PHASE_NUM; ++p) {
    SCOPED_TRACE(p);
    f->phases().m_iPhase = p;
    int want = -1;
    if (seat[p] >= 0) {
      // The wanted target is obtained by asking for the position directly. The target is then set
      // to -1, so a phase that asks for nothing leaves that mark and one that asks must bring the
      // same target back.
      VRBEnemyBase::SpecialCtrlSetSeatPos(seat[p], 0);
      want = g_pSeatManager->m_iTarget;
    }
    g_pSeatManager->m_iTarget = -1;
    f->setSeatPosByPhase();
    EXPECT_EQ(g_pSeatManager->m_iTarget, want);
  }
  end(f);
}

// ---- the phase machine -----------------------------------------------------

struct PhaseCase {
  const char* what;
  int phase;
  // The counters and flags are the state an event leaves behind. events counts those held in the
  // phase and successes the ones won, and lastResult belongs to the latest of them, so 3 events
  // with 2 successes may still end on a failure.
  int events, successes;
  bool lastResult, inEvent, goal, eventEnded, sequenceFinished;
  bool oddFrame, secondPlays;
  float life;
  int next;     // the requested phase
  float ratio;  // the stage ratio afterwards (0: unchanged)
};

// A case sets up one situation, runs a single phase step and reads the phase it requests. The
// table covers thresholds from both sides: TONGUE stays after one success and leaves for FROG
// after two, but not while an event is still running.
TEST_F(Frog, EachPhaseAdvancesAlongItsTable) {
  // Marks a case in which the phase must request itself again. It is replaced by the case's own
  // phase before the comparison.
  const int S = -1;  // "stays"
  const PhaseCase cases[] = {
      // what                                 phase           ev ok  last   inEv   goal   ended  seqFin odd    2nd    life  next            ratio
      {"appear waits for its sequence", F::PHASE_APPEAR, 0, 0, false, false, false, false, false, false, true, 1000, S, 0},
      {"appear ends with its sequence", F::PHASE_APPEAR, 0, 0, false, false, false, false, true, false, true, 1000, F::PHASE_OAR, 0},
      {"oar without a success", F::PHASE_OAR, 1, 0, false, false, false, true, false, false, true, 1000, S, 0},
      {"oar's success", F::PHASE_OAR, 1, 1, true, false, true, true, false, false, true, 1000, F::PHASE_OAR2, 0},
      {"oar2's success on an even frame", F::PHASE_OAR2, 1, 1, true, false, true, true, false, false, true, 1000, F::PHASE_TONGUE, 0},
      {"oar2's success on an odd frame", F::PHASE_OAR2, 1, 1, true, false, true, true, false, true, true, 1000, F::PHASE_BITE, 0},
      {"tongue's first success", F::PHASE_TONGUE, 1, 1, true, false, true, true, false, false, true, 1000, S, 0},
      {"tongue's second success", F::PHASE_TONGUE, 2, 2, true, false, true, true, false, false, true, 1000, F::PHASE_FROG, 91},
      {"tongue's second success in an event", F::PHASE_TONGUE, 2, 2, true, true, true, true, false, false, true, 1000, S, 0},
      {"bite's second success", F::PHASE_BITE, 3, 2, true, false, true, true, false, false, true, 1000, F::PHASE_FROG, 91},
      {"frog's goal", F::PHASE_FROG, 0, 0, false, false, true, false, false, false, true, 1000, F::PHASE_JUMP, 92},
      {"frog without its goal", F::PHASE_FROG, 0, 0, false, false, false, false, false, false, true, 1000, S, 0},
      {"jump with both riders", F::PHASE_JUMP, 1, 1, true, false, true, true, false, false, true, 1000, F::PHASE_2P, 93},
      {"jump with one rider", F::PHASE_JUMP, 1, 1, true, false, true, true, false, false, false, 1000, F::PHASE_TONGUE_2, 93},
      {"2P's first success", F::PHASE_2P, 1, 1, true, false, true, true, false, false, true, 1000, S, 0},
      {"2P's second event succeeds", F::PHASE_2P, 2, 1, true, false, true, true, false, false, true, 1000, F::PHASE_LAST, 0},
      {"2P's second event fails", F::PHASE_2P, 2, 1, false, false, true, true, false, false, true, 1000, S, 0},
      {"2P after a rider left", F::PHASE_2P, 1, 0, false, false, false, true, false, false, false, 1000, F::PHASE_TONGUE_2, 0},
      {"2P with both riders and no goal", F::PHASE_2P, 1, 0, false, false, false, true, false, false, true, 1000, S, 0},
      {"tongue_2's first success", F::PHASE_TONGUE_2, 1, 1, true, false, true, true, false, false, true, 1000, S, 0},
      {"tongue_2's second success", F::PHASE_TONGUE_2, 2, 2, true, false, true, true, false, false, true, 1000, F::PHASE_LAST, 0},
      {"tongue_2 with a failure last", F::PHASE_TONGUE_2, 3, 2, false, false, true, true, false, false, true, 1000, S, 0},
      {"last while alive", F::PHASE_LAST, 1, 0, false, false, false, true, false, false, true, 1, S, 0},
      {"last at life 0", F::PHASE_LAST, 1, 0, false, false, false, true, false, false, true, 0, F::PHASE_END, 0},
      {"end stays", F::PHASE_END, 0, 0, false, false, true, true, false, false, true, 0, S, 0},
  };
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(c.what);
    F* f = frog();
    VRBEnemyPhaseModule& ph = f->phases();
    // The phase is set first and the counters after it, so the step sees the case's values
    // whatever starting the phase did to them.
    ph.setPhase(c.phase);
    ph.m_iEventCount = c.events;
    ph.m_iEventSuccessCount = c.successes;
    ph.m_bEventResult = c.lastResult;
    ph.m_bInEvent = c.inEvent;
    f->m_bPhaseGoal = c.goal;
    f->m_bEventEnded = c.eventEnded;
    f->m_bSequenceFinished = c.sequenceFinished;
    f->m_Modules.m_LifeModule.m_fLife = c.life;
    two.status = c.secondPlays ? acpPlayer::STATUS_PLAY : acpPlayer::STATUS_OUT;
    // OAR2 chooses its successor by the parity of the frame count: 1000 leads to TONGUE and 1001
    // to BITE. The other phases are run on the even count.
    rig->main().m_iFrameCount = c.oddFrame ? 1001 : 1000;
    ratio->setStageRatio(0);
    // Makes sure that the jump is not already waiting in the queue, so finding it there after the
    // step means the step put it in.
    const bool jumpQueued = !f->so().m_stack.empty() && f->so().m_stack.front().first == fb::SEQ_ATTACK_JUMP;
    ASSERT_FALSE(jumpQueued);

    f->calcPhaseFunc();
    const int want = c.next == S ? c.phase : c.next;
    EXPECT_EQ(ph.m_iRequestPhase, want);
    // The ratio was set to 0 before the step, so an expected 0 means that it was not touched.
    // Leaving TONGUE or BITE raises it to 91, FROG to 92 and JUMP to 93.
    EXPECT_EQ(ratio->getStageRatio(), c.ratio);
    if (c.next != S) {
      // A change of phase uses up the goal and the ended flag. If they were carried over, the next
      // phase could take the old success for its own.
      EXPECT_FALSE(f->m_bPhaseGoal);
      EXPECT_FALSE(f->m_bEventEnded);
    }
    if (c.phase == F::PHASE_APPEAR && c.next == F::PHASE_OAR) {
      EXPECT_FALSE(f->isNoDamageMode());
      EXPECT_TRUE(f->move().m_bGravity);
    }
    if (c.phase == F::PHASE_FROG && c.next == F::PHASE_JUMP) {
      ASSERT_FALSE(f->so().m_stack.empty());
      EXPECT_EQ(f->so().m_stack.front().first, fb::SEQ_ATTACK_JUMP) << "queued";
    }
    // A success in the first two-player event does not count yet. The goal is dropped so that the
    // second event must earn it, and that event's result then decides whether LAST follows.
    if (c.phase == F::PHASE_2P && c.next == S && c.events < 2) {
      EXPECT_FALSE(f->m_bPhaseGoal) << "fewer than two events drop the goal";
    }
    end(f);
    frame();
    // The second player's status outlives the frog, so it is put back for the case that follows.
    two.status = acpPlayer::STATUS_PLAY;
  }
}

// ---- what a phase starts and opens -----------------------------------------

int predictedOf3(u32 seed) {
  ov::_sRandom::initRandMT(seed);
  const int r = static_cast<int>(ov::_sRandom::getRandMT_U32() % 3u);
  ov::_sRandom::initRandMT(seed);
  return r;
}

// OAR, TONGUE and BITE draw one of three neighbouring sequences, so the wanted one is base plus 0,
// 1 or 2. The event count chooses the step: TONGUE and BITE play their opening step for the first
// event and begin at step 1 from then on.
TEST_F(Frog, PrepareEventStartsThePhasesAttack) {
  struct Case {
    const char* what;
    int phase;
    int events;
    int currentSequence, currentStep;  // -1: as the phase left it
    int base;                          // the attack: base + a draw mod 3 (-1: none)
    int fixed;                         // or this sequence (-1: none)
    int step;                          // the step it starts at
  };
  const Case cases[] = {
      {"oar: a bite", F::PHASE_OAR, 0, -1, -1, fb::SEQ_ATTACK_BITE_C, -1, 0},
      {"oar2 from bite2's step 1", F::PHASE_OAR2, 0, fb::SEQ_ATTACK_BITE2_L, 1, fb::SEQ_ATTACK_BITE2_C, -1, 0},
      {"oar2 elsewhere starts nothing", F::PHASE_OAR2, 0, fb::SEQ_ATTACK_BITE_L, 1, -1, fb::SEQ_ATTACK_BITE_L, 1},
      {"tongue's first attack winds up", F::PHASE_TONGUE, 0, -1, -1, fb::SEQ_ATTACK_TONGUE_C, -1, 0},
      {"tongue's later attacks skip it", F::PHASE_TONGUE, 1, -1, -1, fb::SEQ_ATTACK_TONGUE_C, -1, 1},
      {"tongue_2 as tongue", F::PHASE_TONGUE_2, 2, -1, -1, fb::SEQ_ATTACK_TONGUE_C, -1, 1},
      {"bite's first attack", F::PHASE_BITE, 0, -1, -1, fb::SEQ_ATTACK_BITEMV_C, -1, 0},
      {"bite's later attacks", F::PHASE_BITE, 3, -1, -1, fb::SEQ_ATTACK_BITEMV_C, -1, 1},
      {"last", F::PHASE_LAST, 0, -1, -1, -1, fb::SEQ_ATTACK_LAST, 0},
      {"last over itself restarts", F::PHASE_LAST, 0, fb::SEQ_ATTACK_LAST, 1, -1, fb::SEQ_ATTACK_LAST, 0},
      {"appear starts nothing", F::PHASE_APPEAR, 0, -1, -1, -1, fb::SEQ_SHOW01, 0},
      {"jump starts nothing", F::PHASE_JUMP, 0, fb::SEQ_ATTACK_JUMP, 2, -1, fb::SEQ_ATTACK_JUMP, 2},
  };
  u32 seed = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    F* f = frog();
    VRBEnemyPhaseModule& ph = f->phases();
    ph.setPhase(c.phase);
    ph.m_iEventCount = c.events;
    // Applied after the phase is set, because the result can depend on what is playing: OAR2 draws
    // an attack from step 1 of a BITE2 sequence but leaves step 1 of BITE_L running.
    if (c.currentSequence >= 0) f->so().setSequenceForce(c.currentSequence, -1, c.currentStep);
    // Predicted at the last moment, after the frog and its phase are set up, so that draws made by
    // those do not use up the seeded number. The seed changes per case to vary the drawn variant.
    const int r = predictedOf3(++seed);
    ph.setSubPhase(F::SUBPHASE_PREPARE_EVENT);
    const int want = c.base >= 0 ? c.base + r : c.fixed;
    EXPECT_EQ(f->so().getCurrentSequence(), want);
    EXPECT_EQ(f->so().getCurrentSequenceAnimation(), c.step);
    end(f);
    frame();
  }
}

// The counter is raised before it is read. Starting from 1, the first attack sees 2, which is
// even, and takes RIK; the next sees 3 and takes MIREL. The constructor's random start of 1 or 2
// therefore decides who is taken first.
TEST_F(Frog, TwoPlayerAttacksAlternateTheSwallowedCharacter) {
  F* f = frog();
  f->m_iTwoPlayerCounter = 1;
  f->phases().setPhase(F::PHASE_2P);
  // The frog itself never falls back to its wait; a model just set up
  // (no sequence yet) takes it.
  f->so().m_current.sequence = -1;
  f->so().setSequenceForce(fb::SEQ_WAIT_ON_LAND, -1, 0);
  ASSERT_EQ(f->so().getCurrentSequence(), fb::SEQ_WAIT_ON_LAND);
  f->phases().setSubPhase(F::SUBPHASE_PREPARE_EVENT);
  EXPECT_EQ(f->m_iTwoPlayerCounter, 2);
  EXPECT_EQ(f->so().getCurrentSequence(), fb::SEQ_ATTACK_BOTH_RIK) << "even: the first character, at once";
  // Over a running sequence the next one is queued.
  f->phases().setSubPhase(F::SUBPHASE_FINISH_EVENT_FAIL);
  f->phases().setSubPhase(F::SUBPHASE_PREPARE_EVENT);
  EXPECT_EQ(f->m_iTwoPlayerCounter, 3);
  EXPECT_EQ(f->so().getCurrentSequence(), fb::SEQ_ATTACK_BOTH_RIK);
  ASSERT_FALSE(f->so().m_stack.empty());
  // A queue entry is a pair of sequence and starting step, so the second attack will begin from
  // its step 0 once the first has ended.
  EXPECT_EQ(f->so().m_stack.front(), (std::pair<int, int>{fb::SEQ_ATTACK_BOTH_MIREL, 0})) << "odd: the second";
  end(f);
}

// The phase chooses the set of sights, and in TONGUE and BITE the number of successes picks the
// first or second set. From one success on it stays the second, as the case with 4 shows. A phase
// without sights stays waiting and begins no event.
TEST_F(Frog, WaitBeginEventOpensThePhasesSightsAndBeginsAnEvent) {
  struct Case {
    const char* what;
    int phase;
    int successes;
    bool secondPlays;
    int sights;     // 0: none and no event
    int frames;     // before the difficulty's scaling
    int minimum;    // after it
  };
  const Case cases[] = {
      {"oar: the jaw", F::PHASE_OAR, 0, true, 1, 180, 0},
      {"oar2: jaw and collars", F::PHASE_OAR2, 0, true, 3, 300, 0},
      {"tongue's first set", F::PHASE_TONGUE, 0, true, 2, 120, 0},
      {"tongue's second set", F::PHASE_TONGUE, 1, true, 4, 320, 0},
      {"tongue's set stays the second", F::PHASE_TONGUE, 4, true, 4, 320, 0},
      {"bite's second set", F::PHASE_BITE, 1, true, 3, 320, 0},
      {"tongue_2 as tongue", F::PHASE_TONGUE_2, 0, true, 2, 120, 0},
      {"jump with both riders", F::PHASE_JUMP, 0, true, 2, 120, 120},
      {"jump with one", F::PHASE_JUMP, 0, false, 2, 120, 150},
      {"2P: eyes and tongue", F::PHASE_2P, 0, true, 3, 360, 0},
      {"frog opens nothing", F::PHASE_FROG, 0, true, 0, 0, 0},
      {"last opens nothing", F::PHASE_LAST, 0, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    F* f = frog();
    two.status = c.secondPlays ? acpPlayer::STATUS_PLAY : acpPlayer::STATUS_OUT;
    VRBEnemyPhaseModule& ph = f->phases();
    ph.setPhase(c.phase);
    ph.m_iEventSuccessCount = c.successes;
    ph.setSubPhase(F::SUBPHASE_PREPARE_EVENT);
    // Runs the frog until its sights have had their chance to open, so the checks below apply
    // equally to the phases that open none.
    waitForSights(f);
    EXPECT_EQ(f->sights().getNumber(), c.sights);
    EXPECT_EQ(ph.isInEvent(), c.sights > 0);
    if (c.sights > 0) {
      EXPECT_EQ(f->subPhase(), F::SUBPHASE_IN_EVENT);
      // The minimum is applied after the scaling. The jump's 120 frames cannot fall below 120 with
      // two riders or 150 with one, while a minimum of 0 leaves the scaled time as it is.
      const int time = std::max(VRBEnemySightModule::getAdjustSightTime(c.frames), c.minimum);
      EXPECT_EQ(f->sights().getTimeUpCount(), time);
    } else {
      EXPECT_EQ(f->subPhase(), F::SUBPHASE_WAIT_BEGIN_EVENT);
    }
    end(f);
    frame();
    two.status = acpPlayer::STATUS_PLAY;
  }
}

TEST_F(Frog, AnEventsEndSetsItsSubPhaseAndFlags) {
  for (bool result : {true, false}) {
    SCOPED_TRACE(result);
    F* f = frog();
    VRBEnemyPhaseModule& ph = f->phases();
    ph.setPhase(F::PHASE_OAR);
    ph.setSubPhase(F::SUBPHASE_PREPARE_EVENT);
    waitForSights(f);
    ASSERT_TRUE(ph.isInEvent());
    // The result has to be in place before the event ends, since ending it picks the success or
    // failure sub-phase and sets the goal from it.
    ph.setEventResult(result);
    ph.endEvent();
    EXPECT_EQ(f->subPhase(), result ? F::SUBPHASE_FINISH_EVENT_SUCCESS : F::SUBPHASE_FINISH_EVENT_FAIL);
    EXPECT_EQ(f->m_bPhaseGoal, result);
    EXPECT_TRUE(f->m_bEventEnded);
    // The next attack is prepared once the frog's sequence is done.
    f->calcPhaseFunc();
    EXPECT_NE(f->subPhase(), F::SUBPHASE_PREPARE_EVENT);
    f->m_bSequenceFinished = true;
    // With a success counted, OAR would move on to OAR2 instead of preparing another attack in the
    // same phase.
    f->phases().m_iEventSuccessCount = 0;  // keep the phase
    f->calcPhaseFunc();
    EXPECT_EQ(f->subPhase(), F::SUBPHASE_PREPARE_EVENT);
    EXPECT_FALSE(f->m_bSequenceFinished);
    end(f);
    frame();
  }
}

// ---- the struggle loop -----------------------------------------------------

int requests(const char* call) {
  int n = 0;
  for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) n += std::string(e.call) == call ? 1 : 0;
  return n;
}

// The request flag has to be raised again for each frame in which the loop should go on. The frame
// uses it up, starts the loop if no handle is held and stops it on a frame without a request,
// setting the handle to -1.
TEST_F(Frog, TheStruggleLoopPlaysExactlyWhileItIsRequested) {
  vrbRequestLog_enable(true);
  vrbRequestLog_clear();
  F* f = frog();
  frame();
  // A frame without a request starts nothing, so the counts of 1 and 2 below come from the flags
  // raised in this test.
  EXPECT_EQ(requests("vrbAudio_request_keep_add_base"), 0);
  for (int i = 0; i < 3; ++i) {
    f->m_bKeepSoundRequest = true;
    frame();
    EXPECT_NE(f->m_iKeepSoundHandle, -1);
    EXPECT_FALSE(f->m_bKeepSoundRequest);
  }
  EXPECT_EQ(requests("vrbAudio_request_keep_add_base"), 1) << "started once";
  // No flag is raised for this frame, which ends the loop. Its handle is dropped, so the next
  // request has to start a second one.
  frame();
  EXPECT_EQ(f->m_iKeepSoundHandle, -1);
  // Stopped on the first frame without a request: the next request starts
  // it anew.
  f->m_bKeepSoundRequest = true;
  frame();
  EXPECT_EQ(requests("vrbAudio_request_keep_add_base"), 2);
  end(f);
  frame();
  vrbRequestLog_enable(false);
}

}  // namespace
}  // namespace frog_test
}  // namespace enemytest
