// The water strider: its tables and record, its attack types and group
// membership, its loading over frames, the final area, its sounds and
// movement effects, and its movement (places, impulses, the approach, the
// turn and the rotation swap) on the water fixture; the shared
// frame-crossing tracker and the debug drive functions.
#include "game/enemy/tests/LayoutLookups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/tests/cue_rig.h"
#include "engine/math/Random.h"
#include "game/enemy/group/EnemyGerris.h"
#include "game/enemy/group/EnemyGroup.h"
#include "game/enemy/tests/GerrisFixture.h"
#include "game/enemy/tests/SpeciesProbe.h"

namespace enemytest {

namespace enemy_gerris_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kPi = 3.14159265358979f;

TEST(GerrisTables, SequencesAnimationsAndRecordAsGiven) {
  EXPECT_EQ(EnemyGerrisData.kind, 7);
  EXPECT_STREQ(EnemyGerrisData.model, "tt_water_spider_b.efo");
  EXPECT_EQ(EnemyGerrisData.sequenceCount, 44);
  EXPECT_EQ(EnemyGerrisData.animationCount, 62);
  EXPECT_EQ(EnemyGerrisData.collisionCount, 2);
  EXPECT_EQ(EnemyGerrisData.sequences, Sequence_Gerris);
  EXPECT_EQ(EnemyGerrisData.sequenceNames, Sequence_Gerris_NameTbl);

  struct Row {
    const char* plain;
    const char* mirrored;
    s32 category, priority, animation, blend;
    bool loop;
  };
  const Row rows[] = {
      {"WAIT", "WAIT_R", 0, 0, 28, -1, true},
      {"WAIT_2", "WAIT_2R", 0, 0, 28, -1, true},
      {"REWAIT", "REWAIT_R", 0, 0, 28, -1, false},
      {"JUMP1", "JUMP1_R", 0, 0, 30, -1, true},
      {"ATTACK_1A", "ATTACK_1AR", 3, 0x30000, 0, -1, false},
      {"ATTACK_1B", "ATTACK_1BR", 3, 0x30000, 1, 0, false},
      {"ATTACK_1C", "ATTACK_1CR", 0, 0, 2, 0, false},
      {"ATTACK_2A", "ATTACK_2AR", 3, 0x30000, 3, -1, false},
      {"ATTACK_2B", "ATTACK_2BR", 3, 0x30000, 4, 0, false},
      {"ATTACK_2C", "ATTACK_2CR", 0, 0, 5, 0, false},
      {"ATTACK_3A", "ATTACK_3AR", 3, 0x30000, 6, -1, false},
      {"ATTACK_3B", "ATTACK_3BR", 3, 0x30000, 7, 0, false},
      {"ATTACK_3C", "ATTACK_3CR", 0, 0, 8, 0, false},
      {"ATTACK_4A", "ATTACK_4AR", 3, 0x30000, 9, -1, false},
      {"ATTACK_4B", "ATTACK_4BR", 3, 0x30000, 10, 0, false},
      {"ATTACK_4C", "ATTACK_4CR", 0, 0, 11, 0, false},
      {"DAMAGE_1", "DAMAGE_1R", 4, 0x40000, 12, 0, true},
      {"DAMAGE_2", "DAMAGE_2R", 4, 0x40000, 13, 0, true},
      {"DAMAGE_3", "DAMAGE_3R", 4, 0x40000, 14, 0, true},
      {"DAMAGE_4", "DAMAGE_4R", 4, 0x40000, 15, 0, true},
      {"DEAD_1", "DEAD_1R", 5, 0x50000, 16, 0, false},
      {"DEAD_2", "DEAD_2R", 5, 0x50000, 17, 0, false},
  };
  // Guards the loop below: 22 rows for 44 table entries, so a sequence added to the table without
  // a row here is noticed.
  ASSERT_EQ(std::size(rows) * 2, static_cast<size_t>(Sequence_Gerris_Size));
  for (int k = 0; k < 22; ++k) {
    for (int mirror = 0; mirror < 2; ++mirror) {
      const Row& want = rows[k];
      SCOPED_TRACE(mirror ? want.mirrored : want.plain);
      // Plain and mirrored entries alternate, and a mirrored one plays the animation 31 further
      // on. ATTACK_3A is k = 10: entry 20 plays animation 6, entry 21 plays 37.
      const SSequence& s = *Sequence_Gerris[2 * k + mirror];
      EXPECT_STREQ(Sequence_Gerris_NameTbl[2 * k + mirror], mirror ? want.mirrored : want.plain);
      EXPECT_EQ(s.category, want.category);
      EXPECT_EQ(s.priority, want.priority);
      ASSERT_EQ(s.stepNum, 1);
      EXPECT_EQ(s.steps[0].animation, want.animation + 31 * mirror);
      EXPECT_EQ(s.steps[0].speed, 1.0f);
      EXPECT_EQ(s.steps[0].blend, want.blend);
      EXPECT_EQ(s.steps[0].options, nullptr);
      EXPECT_EQ(s.steps[0].loop.get(), want.loop);
    }
  }

  const char* names[] = {"attack01a", "attack01b", "attack01c", "attack02a", "attack02b", "attack02c", "attack03a",
                         "attack03b", "attack03c", "attack04a", "attack04b", "attack04c", "dam01",     "dam02",
                         "dam03",     "dam04",     "dead01",    "dead02",    "dead03",    "show01",    "show02",
                         "show03",    "show04a",   "show04b",   "show04c",   "show05a",   "show05b",   "show05c",
                         "walk01",    "walk02",    "jump01"};
  // The 62 animations are 31 names twice over. Row 59 is 28 + 31, so it is walk01 again: the same
  // .ixo file, but flagged as mirrored and named walk01_R.
  for (int row = 0; row < 62; ++row) {
    SCOPED_TRACE(row);
    const std::string name = names[row % 31];
    EXPECT_EQ(Animation_Gerris[row].file, "kw_wspb_" + name + ".ixo");
    EXPECT_EQ(Animation_Gerris[row].mirror.get(), row >= 31);
    EXPECT_EQ(Anim_Gerris_NameTbl[row], row >= 31 ? name + "_R" : name);
  }
  EXPECT_STREQ(Collision_Gerris[0].m_pFileName, "enemy/tt_spider_a/col_colli_j_belly2.pvo");
  EXPECT_STREQ(Collision_Gerris[0].m_pJointName, "j_belly2");
  EXPECT_STREQ(Collision_Gerris[1].m_pFileName, "enemy/tt_spider_a/col_colli_j_chest.pvo");
  EXPECT_STREQ(Collision_Gerris[1].m_pJointName, "j_chest");
}

TEST(GroupFrameTrack, FrameZeroIsCrossedAfterAChangeAndAFrameOnlyOnce) {
  VRBGroupFrameTrack t;
  // A change of sequence sets the previous frame to -1, and a frame f counts as crossed when
  // previous < f <= current, so frame 0 is found in the first pass.
  t.track(4, 0.0f);
  EXPECT_TRUE(t.check_frame_step_over(4, 0.0f)) << "the first frame of a sequence";
  EXPECT_FALSE(t.check_frame_step_over(5, 0.0f)) << "another sequence";
  t.track(4, 2.5f);
  EXPECT_FALSE(t.check_frame_step_over(4, 0.0f));
  EXPECT_TRUE(t.check_frame_step_over(4, 2.0f));
  EXPECT_TRUE(t.check_frame_step_over(4, 2.5f));
  EXPECT_FALSE(t.check_frame_step_over(4, 3.0f));
  // Previous and current are now both 2.5 and the span between them is empty, so an action tied to
  // a frame does not fire again while the sequence stands still.
  t.track(4, 2.5f);
  EXPECT_FALSE(t.check_frame_step_over(4, 2.5f)) << "a frame equal to the previous one";
  t.track(6, 7.0f);
  EXPECT_EQ(t.m_iSeqPrev, 4);
  EXPECT_EQ(t.m_fFramePrev, -1.0f);
  EXPECT_TRUE(t.check_frame_step_over(6, 0.0f));
  EXPECT_TRUE(t.check_frame_step_over(6, 7.0f));
}

TEST(GroupRotation, YawEaseTakesTheShortWayAndASingularRotationIsUndoneAsTheIdentity) {
  // The first angle is moved by a full turn to lie within half a turn of the second: 3 becomes 3 -
  // 2 * pi = -3.283, only 0.283 from -3, whereas 3 itself is 6 away.
  EXPECT_NEAR(vrbGroupYawNear(3.0f, -3.0f), 3.0f - 2 * kPi, 1e-6f);
  EXPECT_NEAR(vrbGroupYawNear(-3.0f, 3.0f), -3.0f + 2 * kPi, 1e-6f);
  EXPECT_EQ(vrbGroupYawNear(1.0f, -1.0f), 1.0f);

  _sMatrix34 singular = _sMatrix34::zero;
  singular.m[0][0] = 1;
  EXPECT_EQ(vrbGroupInverse34(singular), _sMatrix34::unit);
  // Has an inverse in exact terms, but a determinant this small is treated like 0 and the unit
  // matrix comes back.
  _sMatrix34 tiny = _sMatrix34::unit;
  tiny.m[0][0] = tiny.m[1][1] = tiny.m[2][2] = 0.0004f;  // determinant 6.4e-11
  EXPECT_EQ(vrbGroupInverse34(tiny), _sMatrix34::unit);

  // The swap takes the old turn out and puts the new one in; the
  // translation is taken through both turns.
  _sMatrix34 rot = vrbGroupRotationYXZ(0, 0.5f, 0);
  _sMatrix34 world = rot;
  vrbGroupSwapRotation(world, rot, vrbGroupRotationYXZ(0, -1.0f, 0));
  const _sMatrix34 want = vrbGroupRotationYXZ(0, -1.0f, 0);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(world.m[r][c], want.m[r][c], 1e-6f) << r << c;
  }
  // The swap also stores the new turn in rot; the next swap has to take out exactly the turn that
  // is in world.
  EXPECT_EQ(rot, want);
  // Facing: the yaw's model axis +z points along (sin y, 0, cos y).
  EXPECT_NEAR(want.m[0][2], std::sin(-1.0f), 1e-6f);
  EXPECT_NEAR(want.m[2][2], std::cos(-1.0f), 1e-6f);
}

TEST(GerrisDebugDrive, SticksAndSwitchesToMoveAndTurn) {
  _sInterface::PORT_NUMBER port(1);
  _sInterface::__sDevInfo* dev = _sInterface::getPortInfo(port);
  // The port's record is shared and outlives this test, so it is copied here and put back at the
  // end.
  const _sInterface::__sDevInfo saved = *dev;
  struct Stick {
    s16 x, y;
    bool turnButton;
    _sVector3d move, turn;
  };
  // The raw value is scaled down to -1024..1023, shifted by 1024 and divided by 1023.5, which
  // gives 0 to 2. At rest that is 1.0005 and not exactly 1, hence the small remainder expected in
  // the first row.
  const float lo = 0.0f, hi = (1023.0f + 1024.0f) / 1023.5f;  // raw -32768 and 32767
  // Without the button x and y move the enemy. With it x turns instead, and y both moves it along
  // z and tilts it, by a sixteenth of the deflection.
  const Stick sticks[] = {
      {0, 0, false, {1 - 1024 / 1023.5f, 0, 1024 / 1023.5f - 1}, {0, 0, 0}},
      {-32768, 32767, false, {1 - lo, 0, hi - 1}, {0, 0, 0}},
      {32767, -32768, true, {0, 0, lo - 1}, {0.0625f * lo - 0.0625f, 0.0625f - 0.0625f * hi, 0}},
  };
  for (const Stick& s : sticks) {
    SCOPED_TRACE(s.x);
    dev->stickBX = s.x;
    dev->stickBY = s.y;
    dev->status = s.turnButton ? 0x2000000u : 0u;
    _sVector3d move{9, 9, 9}, turn{9, 9, 9};
    debug_enemy_drive(move, turn, port);
    EXPECT_NEAR(move.x, s.move.x, 1e-6f);
    EXPECT_EQ(move.y, 0.0f);
    EXPECT_NEAR(move.z, s.move.z, 1e-6f);
    EXPECT_NEAR(turn.x, s.turn.x, 1e-6f);
    EXPECT_NEAR(turn.y, s.turn.y, 1e-6f);
    EXPECT_EQ(turn.z, 0.0f);
  }
  struct Keys {
    u32 status;
    _sVector3d move, turn;
  };
  // The low four bits give z + 1, z - 1, x + 1 and x - 1 in that order. With 0x100 the same bits
  // turn by 0.0625 instead and, unlike the stick, leave the movement at 0.
  const Keys keys[] = {
      {0x1, {0, 0, 1}, {0, 0, 0}},          {0x2 | 0x4, {1, 0, -1}, {0, 0, 0}},
      {0x8, {-1, 0, 0}, {0, 0, 0}},         {0x100 | 0x1, {0, 0, 0}, {-0.0625f, 0, 0}},
      {0x100 | 0x2 | 0x8, {0, 0, 0}, {0.0625f, -0.0625f, 0}}, {0x100 | 0x4, {0, 0, 0}, {0, 0.0625f, 0}},
  };
  for (const Keys& k : keys) {
    SCOPED_TRACE(k.status);
    dev->status = k.status;
    _sVector3d move{9, 9, 9}, turn{9, 9, 9};
    debug_enemy_drive_keyboard(move, turn, port);
    EXPECT_EQ(move.x, k.move.x);
    EXPECT_EQ(move.y, 0.0f);
    EXPECT_EQ(move.z, k.move.z);
    EXPECT_EQ(turn.x, k.turn.x);
    EXPECT_EQ(turn.y, k.turn.y);
    EXPECT_EQ(turn.z, 0.0f);
  }
  *dev = saved;
}

TEST_F(GerrisFixture, AttackTypesCycleFromTheStartValueAndMembersNumberInTheirGroup) {
  TEnemyGroupRoot* root = registry();
  // Each joins at its set-up, numbered in that order.
  VRBEnemyBase::beginGroupID(3);
  // Each strider is loaded to its set-up before the next is created, so that types and member
  // numbers follow the order a, b, c, d.
  auto loaded = [this] {
    TEnemyGerris* e = create();
    frames(kLoadFrames + 1);
    return e;
  };
  TEnemyGerris* a = loaded();
  TEnemyGerris* b = loaded();
  TEnemyGerris* c = loaded();
  TEnemyGerris::type_attack = 1;  // the set-up writes it between creations
  TEnemyGerris* d = loaded();
  VRBEnemyBase::endGroupID();
  ASSERT_TRUE(a && b && c && d);
  // A set-up takes the current value and then moves it on, so after d took 1 the next is 2.
  EXPECT_EQ(TEnemyGerris::type_attack, 2);
  struct Want {
    TEnemyGerris* e;
    int type, mirror, member;
  };
  // Types run 2, 0, 1 and only type 1 is mirrored. Member numbers go on counting whatever the
  // type, so d is 4 with type 1.
  for (const Want& w : {Want{a, 2, 0, 1}, Want{b, 0, 0, 2}, Want{c, 1, 1, 3}, Want{d, 1, 1, 4}}) {
    SCOPED_TRACE(w.member);
    EXPECT_EQ(w.e->m_iAttackType, w.type);
    EXPECT_EQ(w.e->m_iMirror, w.mirror);
    EXPECT_EQ(w.e->m_iGroupMemberNo, w.member);
    EXPECT_EQ(w.e->getGroupID(), 3);
  }
  EXPECT_EQ(root->get_group_member_num(3, 7), 4);
  // Without a registry it takes part in no group.
  root->terminate();
  ASSERT_EQ(group_root, nullptr);
  TEnemyGerris* alone = create();
  frames(kLoadFrames + 1);
  EXPECT_EQ(alone->m_iGroupMemberNo, -1);
}

TEST_F(GerrisFixture, LoadsOneRowAFrameThenSetsUpOnceThenRuns) {
  // The registry is what makes the set-up visible here: the member number changes from -1 to 1 in
  // that frame.
  registry();
  TEnemyGerris* e = create(10, 0, 20);
  ASSERT_NE(e, nullptr);
  frames(kLoadFrames - 1);
  EXPECT_FALSE(e->m_bModel) << "a row is still missing";
  frame();
  EXPECT_TRUE(e->m_bModel);
  EXPECT_EQ(e->m_iGroupMemberNo, -1) << "set up in the next frame";
  // Loading, set-up and running do not share a frame: this one only sets up, and the sequence
  // starts in the next.
  frame();
  EXPECT_EQ(e->m_iGroupMemberNo, 1);
  EXPECT_EQ(e->m_iState, TEnemyGerris::STATE_SKATE);
  EXPECT_EQ(e->m_iSeqNow, -1) << "no frame ran yet";
  frame();
  EXPECT_EQ(e->m_iSeqNow, TEnemyGerris::WAIT);
  EXPECT_TRUE(e->m_Modules.m_SOModule.m_bRootMotionOff);
  EXPECT_FALSE(e->m_Modules.m_SOModule.m_bDamageDeath);
  EXPECT_NE(e->m_Modules.m_pCheckModule->m_iType & 0x1000, 0);
  const SpeciesState state = probe(*e);
  EXPECT_EQ(state.mode, TEnemyGerris::STATE_SKATE);
  EXPECT_EQ(state.sequence, TEnemyGerris::WAIT);
  EXPECT_TRUE(state.alive && state.model && !state.attacking);
  EXPECT_NEAR(state.position.x, 10.0f, 1e-3f);
  EXPECT_NEAR(state.position.z, 20.0f, 1e-3f);
  EXPECT_NEAR(state.position.y, 0.0f, 1e-3f) << "on the water";
  EXPECT_EQ(state.clock("final"), 600) << "not in the last area";
}

TEST_F(GerrisFixture, InTheLastAreaItStartsBehindTheVehicleAndEndsAfter600Frames) {
  // The vehicle at z 150 puts the start at 150 - 200 = -50. The camera stands far back to keep the
  // strider in view for the whole run, since in the last area one off the screen is ended at once.
  world->vehicleAt({0, 0, 150});
  world->camera({0, 40, 400}, {0, 0, 0});
  world->area(0, "parts02c");
  TEnemyGerris* e = create(0, 0, 150);
  const u32 id = e->getTaskID();
  frames(kLoadFrames);
  // The set-up's first draw places it.
  ov::_sRandom::initRandMT(77);
  // The game's generator was seeded after the loading, so that the set-up's draw is the first one.
  // This second generator has the same seed and foretells it.
  std::mt19937 predict(77);
  const float r = ov::_sRandom::toUnitFloat(static_cast<u32>(predict()));
  frame();
  EXPECT_TRUE(e->m_bFinalNear);
  EXPECT_NEAR(e->m_vecPos.x, -200 + 400 * r, 1e-3f);
  EXPECT_NEAR(e->m_vecPos.y, 0.0f, 1e-3f) << "dropped onto the surface";
  EXPECT_NEAR(e->m_vecPos.z, -50.0f, 1e-3f);
  frames(10);
  EXPECT_TRUE(e->m_bFinalIn);
  // Ten frames at -0.5 each; the set-up frame adds none, so the clock stands at 600 - 10 too.
  EXPECT_EQ(e->m_fFinalDrift, -5.0f);
  EXPECT_EQ(probe(*e).clock("final"), 590);
  // 10 + 589 = 599 frames, with a drift of 599 * -0.5 = -299.5: the last frame in which it lives.
  frames(589);
  ASSERT_TRUE(alive(id));
  EXPECT_EQ(e->m_fFinalDrift, -299.5f);
  frame();
  EXPECT_FALSE(alive(id)) << "600 frames in the last area";
}

TEST_F(GerrisFixture, InTheLastAreaItEndsInTheFrameItLeavesTheScreen) {
  world->area(0, "parts02c");
  world->camera({0, 20, 60}, {0, 0, 0});
  TEnemyGerris* e = create(0, 0, 0);
  const u32 id = e->getTaskID();
  frames(kLoadFrames + 5);
  ASSERT_TRUE(alive(id));
  world->camera({0, 20, 60}, {0, 20, 120});  // looking away
  frame();
  EXPECT_FALSE(alive(id));
}

TEST_F(GerrisFixture, NearTheLastAreaPastFrame25ItDriftsAndWithoutAVehicleItWandersAboutTheOrigin) {
  world->area(1, "parts02c");
  // Frame 25 is the limit and does not count as past it; 25.5 does. The last area is not the
  // current one here, so m_bFinalNear gets set without m_bFinalIn.
  world->vehicleAt({0, 0, 0}, 25.0f);
  TEnemyGerris* e = create(30, 0, 0);
  const u32 id = e->getTaskID();
  frames(kLoadFrames + 3);
  EXPECT_FALSE(e->m_bFinalNear) << "not past frame 25";
  world->vehicleAt({0, 0, 0}, 25.5f);
  frame();
  EXPECT_TRUE(e->m_bFinalNear);
  EXPECT_FALSE(e->m_bFinalIn);
  EXPECT_EQ(e->m_fFinalDrift, -0.5f);
  e->m_fFinalDrift = -300.0f;
  frame();
  EXPECT_EQ(e->m_fFinalDrift, -300.0f) << "it stops there";

  // Without a vehicle the places are taken about the origin. m_bFinalNear is cleared because the
  // drift of -300 would otherwise move the place of type 0 away from (100, 0, 0).
  g_pVehicle = nullptr;
  e->m_bFinalNear = false;
  float d = 0;
  e->m_iAttackType = 0;
  EXPECT_NEAR(e->get_angleY_with_distance({100, 0, 50}, 1, d, 1, 0), kPi, 1e-5f);
  EXPECT_NEAR(d, 50.0f, 1e-4f) << "the place (100, 0, 0) about the origin";
  frames(3);
  EXPECT_TRUE(alive(id));
}

TEST_F(GerrisFixture, SoundsAndTheMovementEffect) {
  audiotest::RequestLogScope log;
  TEnemyGerris* e = create(5, 0, 5);
  frames(kLoadFrames + 1);
  using SE = VRBEnemySoundModule;
  struct Item {
    SE::ITEM_SE item;
    int code;
    bool cue;
  };
  for (const Item& i : {Item{SE::SE_FIRST, 0x00FF3E06, false}, Item{SE::SE_ATTACK_HIT, 0x04131800, false},
                        Item{SE::SE_HIT, 0x00FF3E0A, true}, Item{SE::SE_HIT_STAGE1, 0x00FF3E0A, true},
                        Item{SE::SE_HIT_STAGE2, 0x00FF3E0A, true}, Item{SE::SE_DEATH, 0x00FF3E0F, false},
                        Item{SE::SE_ATTACK, -1, false}, Item{SE::SE_HIT_NODAMAGE, -1, false}}) {
    SCOPED_TRACE(static_cast<int>(i.item));
    vrbRequestLog_clear();
    // More than a lookup: for the hit items the call places the cue itself, so the log is cleared
    // before each one.
    EXPECT_EQ(e->getSoundCodeFunc(i.item), i.code);
    if (i.cue) {
      ASSERT_EQ(log.all().size(), 1u);
      EXPECT_EQ(log.all()[0].id, 0x00FF4802u);
      EXPECT_TRUE(log.all()[0].positional);
      EXPECT_EQ(log.all()[0].position.x, e->m_vecPos.x);
    } else {
      EXPECT_TRUE(log.all().empty());
    }
  }
  // The movement effect: in the frame after its timer reached 0, then
  // every 13 to 18 frames, along the facing.
  const int first = e->m_iMoveEffectTimer;
  EXPECT_GE(first, 40);
  EXPECT_LE(first, 59);
  // The strider's wake on the water is the only effect with that file.
  LayoutLookups lookups;
  const std::string wake = "mn_onthewater.fnr";
  frames(first);
  EXPECT_EQ(lookups.count(wake), 0u);
  frame();
  EXPECT_EQ(lookups.count(wake), 1u);
  const int next = e->m_iMoveEffectTimer;
  EXPECT_GE(next, 12);
  EXPECT_LE(next, 17);
  frames(next);
  EXPECT_EQ(lookups.count(wake), 1u);
  frame();
  EXPECT_EQ(lookups.count(wake), 2u);
}

// The kept sound through the cue front end: an empty positional handle made
// at the set-up, moved to the move position in every frame, given up when
// the strider is destroyed and then freed by the sound's frame pass.
TEST_F(GerrisFixture, TheKeptSoundFollowsItAndIsReleasedAtItsEnd) {
  acpMain* ride = g_pAcpMain;
  cuetest::Rig rig;
  g_pAcpMain = ride;  // the strider keeps the water world's camera
  TEnemyGerris* e = create(5, 0, 5);
  frames(kLoadFrames);
  EXPECT_EQ(e->m_iSound, 0) << "loading";
  frame();
  const int handle = e->m_iSound;
  ASSERT_GT(handle, 0);
  int moved = 0;
  _sVector3d last = test_sound->find_handle(handle)->m_pPlayer[0].m_vPos;
  for (int i = 0; i < 90; ++i) {
    frame();
    const _sVector3d now = test_sound->find_handle(handle)->m_pPlayer[0].m_vPos;
    EXPECT_EQ(now, e->m_Modules.m_MoveModule.m_vPos) << i;
    // Counts the frames in which the position changed; without it the equality above would also
    // pass for a sound and a strider that both stand still.
    moved += now == last ? 0 : 1;
    last = now;
  }
  EXPECT_GT(moved, 0) << "it glides, so its sound moves";
  EXPECT_EQ(test_sound->find_handle(handle)->m_iFlags & AU_HANDLE_RELEASED, 0);
  static_cast<ov::_sTask*>(e)->terminate();
  // Ending the strider only marks the handle: released is set and keep is cleared, but the handle
  // stays until the sound system's own frame.
  const AudioHandle* released = test_sound->find_handle(handle);
  ASSERT_NE(released, nullptr);
  EXPECT_NE(released->m_iFlags & AU_HANDLE_RELEASED, 0);
  EXPECT_EQ(released->m_iFlags & AU_HANDLE_KEEP, 0);
  cuetest::Rig::frame();
  EXPECT_EQ(test_sound->find_handle(handle), nullptr) << "silent, so freed at once";
}

TEST_F(GerrisFixture, LeavesItsGroupExactlyOnce) {
  TEnemyGroupRoot* root = registry();
  VRBEnemyBase::beginGroupID(5);
  TEnemyGerris* a = create();
  TEnemyGerris* b = create();
  VRBEnemyBase::endGroupID();
  frames(kLoadFrames + 1);
  ASSERT_EQ(root->get_group_member_num(5, 7), 2);
  const u32 idA = a->getTaskID();
  // The termination first, then the destruction.
  a->setTerminate(true);
  frames(2);
  EXPECT_FALSE(alive(idA));
  // From 2 to 1 and not to 0: the termination and the destruction that follows it together count
  // as one leave.
  EXPECT_EQ(root->get_group_member_num(5, 7), 1);
  // The destruction alone.
  static_cast<ov::_sTask*>(b)->terminate();
  EXPECT_EQ(root->get_group_member_num(5, 7), 0);
}

// The movement functions alone, on a strider that runs no frame.
class GerrisMove : public GerrisFixture {
 protected:
  void SetUp() override {
    GerrisFixture::SetUp();
    world->vehicleAt({0, 0, 0});
    // Made directly, without the loading and the set-up, so each test sets the members it needs
    // and nothing else changes them between its calls.
    e = new TEnemyGerris(_sMatrix34::unit, nullptr);
  }
  TEnemyGerris* e = nullptr;  // the task manager ends it
};

TEST_F(GerrisMove, PlacesByAttackTypeAndTheFinalDrift) {
  struct Place {
    int type;
    bool finalNear;
    float drift;
    _sVector3d want;
  };
  // Near the last area the drift is added to z, and it draws the side places in: x is 100 + drift,
  // not below 0. Drift -50 gives (50, 0, -50), drift -250 gives (0, 0, -250). Type 1 mirrors this.
  const Place places[] = {
      {0, false, 0, {100, 0, 0}},      {1, false, 0, {-100, 0, 0}},     {2, false, 0, {0, 0, -50}},
      {0, true, -50, {50, 0, -50}},    {1, true, -50, {-50, 0, -50}},   {2, true, -50, {0, 0, -100}},
      {0, true, -100, {0, 0, -100}},   {1, true, -250, {0, 0, -250}},   {2, true, -300, {0, 0, -350}},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.type * 1000 + static_cast<int>(p.drift));
    e->m_iAttackType = p.type;
    e->m_bFinalNear = p.finalNear;
    e->m_fFinalDrift = p.drift;
    // Seen from 10 along the place's own direction away from it.
    const _sVector3d from{p.want.x, 0, p.want.z - 10};
    float d = 0;
    EXPECT_NEAR(e->get_angleY_with_distance(from, 1, d, 1, 0), 0.0f, 1e-5f);
    EXPECT_NEAR(d, 10.0f, 1e-4f);
  }
  // The vehicle's frame moves and turns the places.
  world->m_vehicle.m_mtxPlaced = vrbGroupRotationYXZ(0, kPi / 2, 0);
  world->m_vehicle.m_mtxPlaced.m[0][3] = 5;
  e->m_iAttackType = 2;
  e->m_bFinalNear = false;
  float d = 0;
  e->get_angleY_with_distance({-45, 0, 0}, 1, d, 1, 0);
  EXPECT_NEAR(d, 0.0f, 1e-4f) << "(0, 0, -50) turned to (-50, 0, 0) and moved by 5";
}

TEST_F(GerrisMove, AttackPointAndFacingTheCamera) {
  world->camera({0, 0, 100}, {0, 0, 0});  // looking along -z
  float d = 0;
  // With 0 as second argument the target is the attack point: the camera is at z 100, so 30 ahead
  // of it is z 70, and the side offset of 5 matches the start's x.
  EXPECT_NEAR(e->get_angleY_with_distance({5, 0, 0}, 0, d, 0, 5), 0.0f, 1e-4f);
  EXPECT_NEAR(d, 70.0f, 1e-3f) << "30 ahead of the camera, 5 to its side";
  struct Facing {
    int type;
    float add;
  };
  // With -1 the target is the camera itself, 100 away. The two side types turn a quarter from it,
  // each to its own side, and type 2 faces it.
  for (const Facing& f : {Facing{0, kPi / 2}, Facing{1, -kPi / 2}, Facing{2, 0}}) {
    e->m_iAttackType = f.type;
    EXPECT_NEAR(e->get_angleY_with_distance({0, 0, 0}, -1, d, 0, 0), f.add, 1e-5f) << f.type;
    EXPECT_NEAR(d, 100.0f, 1e-3f);
  }
}

TEST_F(GerrisMove, ImpulsesDecayAndTheApproachEases) {
  // 150 from its place (100, 0, 0) facing it, r = 1: 18.75, cut to 3.
  e->m_iAttackType = 0;
  e->m_vecPos = {-50, 0, 0};
  e->m_vecAngle.y = kPi / 2;
  ov::_sRandom::initRandMT(1);
  std::mt19937 predict(1);
  const float r = ov::_sRandom::toUnitFloat(static_cast<u32>(predict()));
  e->beginWander();
  // Only the smallest draws stay under the limit: r = 0 gives 9.375 * 0.25 = 2.34, and from about
  // r = 0.04 on the limit of 3 holds.
  const float speed = 150 * 0.125f * 0.5f * (0.25f + 1.75f * r);
  const float want = std::min(speed, 3.0f);
  EXPECT_NEAR(e->m_vecVelocity.x, want, 1e-4f);
  EXPECT_NEAR(e->m_vecVelocity.z, 0.0f, 1e-4f);
  EXPECT_EQ(e->m_fDamp, 0.98f);
  EXPECT_NEAR(e->m_fFaceAngle, kPi / 2, 1e-5f);
  EXPECT_NEAR(150 * 0.125f * 0.5f * (0.25f + 1.75f * 1.0f), 18.75f, 1e-5f);

  // The turned impulse has no limit: 800 away, a quarter of the eighth.
  e->m_vecPos = {-700, 0, 0};
  const float r1 = ov::_sRandom::toUnitFloat(static_cast<u32>(predict()));
  const float r2 = ov::_sRandom::toUnitFloat(static_cast<u32>(predict()));
  e->beginTurnedWander();
  const float o = 0.4f + 0.2f * r1;
  EXPECT_NEAR(e->m_fMoveAngle, kPi / 2 + o, 1e-5f);
  // 800 / 8 / 4 = 25, scaled by 0.75 to 1, so at least 18.75: a cut to 3 would be noticed.
  const float turned = 800 * 0.125f * 0.25f * (0.75f + 0.25f * r2);
  EXPECT_NEAR(std::hypot(e->m_vecVelocity.x, e->m_vecVelocity.z), turned, 1e-3f);
  EXPECT_GT(turned, 3.0f);

  // The decay: velocity times the damping, which approaches its target.
  e->m_vecVelocity = {2, 0, 0};
  e->m_fDamp = 0.5f;
  e->m_fDampTarget = 1.0f;
  // The velocity uses the damping from before the step, 2 * 0.5 = 1; only then does the damping go
  // 99 percent of the way to its target, from 0.5 to 0.995. The other order would give 1.99.
  e->ebProcessStartFunc();
  EXPECT_NEAR(e->m_vecVelocity.x, 1.0f, 1e-6f);
  EXPECT_NEAR(e->m_fDamp, 0.5f + 0.5f * 0.99f, 1e-6f);

  // The approach: 1/6.75 of the distance in its first frame, all of it in
  // its last.
  world->camera({0, 0, 100}, {0, 0, 0});
  e->m_fSideOffset = 0;
  // No frame moves the strider between the two calls, so the distance to the point at z 70 is the
  // same in both: 70 / 6.75 = 10.37 first, the full 70 last.
  e->m_vecPos = {0, 0, 0};
  e->m_iHokanPos = 24;
  e->m_iHokanAng = 16;
  e->approachAttackPoint();
  EXPECT_NEAR(e->m_vecVelocity.z, 70.0f / 6.75f, 1e-4f);
  EXPECT_EQ(e->m_iHokanPos, 23);
  e->m_iHokanPos = 1;
  e->approachAttackPoint();
  EXPECT_NEAR(e->m_vecVelocity.z, 70.0f, 1e-4f);
  EXPECT_EQ(e->m_iHokanPos, 0);
  // A damping of 1 leaves the last velocity whole, so the strider arrives on the point instead of
  // short of it.
  EXPECT_EQ(e->m_fDamp, 1.0f);
}

TEST_F(GerrisMove, TheYawTurnsFivePercentTheShortWay) {
  e->m_vecAngle.y = 3.0f;
  e->m_fFaceAngle = -3.0f;
  e->ebProcessTransformPreFunc();
  // 3 is taken as -3.283, and 5 percent of the 0.283 to -3 gives -3.269; the long way would bring
  // it down to 2.7.
  const float a = 3.0f - 2 * kPi;
  EXPECT_NEAR(e->m_vecAngle.y, a + (-3.0f - a) * 0.05f, 1e-5f);
  e->m_vecVelocity = {1, 2, 3};
  e->ebProcessTransformPreFunc();
  EXPECT_EQ(e->m_Modules.m_MoveModule.m_vMove.z, 3.0f) << "the frame's displacement";
}

}  // namespace

}  // namespace enemy_gerris_test
}  // namespace enemytest
