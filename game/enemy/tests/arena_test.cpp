// The enemy arena with its test boss: 600 frames under each shooter policy,
// a boss destroyed in the middle of its event, the fixture rows derived
// from the species' tables (a missing joint named), the length of a long
// row, and where the option entries of a step fire (frame 0, entries of
// one frame, the loop's wrap).
#include "game/enemy/tests/ArenaFixture.h"
#include "game/enemy/tests/GroundFixture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace enemytest {

namespace arena_test {
namespace {

using Arena = ArenaRig;

constexpr int kFrames = 600;

TEST_F(Arena, EachShooterPolicyPlaysItsFightFor600Frames) {
  struct Case {
    const char* what;
    Shooter policy;
    std::vector<bool> results;  // the ended events
    int phase;                  // at the end
  };
  const Case cases[] = {
      {"every sight as it opens: a success, phase 1", Shooter::EVERY_SIGHT, {true}, 1},
      {"never: the time-up fails the event", Shooter::NEVER, {false}, 0},
      {"body only: token damage, the time-up fails the event", Shooter::BODY_ONLY, {false}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TArenaBoss* b = arenaBoss();
    policy = c.policy;
    shots = 0;
    const s32 score = one.score;
    run(kFrames);
    EXPECT_EQ(b->m_results, c.results);
    EXPECT_EQ(b->phases().getPhase(), c.phase);
    EXPECT_FALSE(b->phases().isInEvent());
    if (c.policy == Shooter::EVERY_SIGHT) {
      EXPECT_EQ(shots, 3);
      EXPECT_GT(one.score, score) << "the broken sights pay the shooter";
    } else {
      EXPECT_EQ(one.score, score);
    }
    if (c.policy == Shooter::BODY_ONLY) {
      // Every turn hits but the first, which comes before the boss's first
      // frame puts its body into the collision grid.
      EXPECT_EQ(shots, kFrames / 2 - 1);
      EXPECT_EQ(b->life(), arena::kLife - static_cast<float>(shots) * arena::kToken);
    }
    if (c.policy == Shooter::NEVER) {
      EXPECT_EQ(b->life(), arena::kLife);
    }
    const u32 id = b->ulHandle;
    b->end();
    watched = nullptr;
    frames(30);
    expectNothingLeft(id);
  }
}

TEST_F(Arena, ABossDestroyedInItsEventLeavesNothingRunning) {
  TArenaBoss* b = arenaBoss();
  policy = Shooter::EVERY_SIGHT;
  ASSERT_GT(runUntil([&] { return b->sights().getValidNumber() == 2; }, kFrames), 0);
  ASSERT_TRUE(b->phases().isInEvent());
  const std::vector<int> held = sightSlots(b);
  ASSERT_EQ(held.size(), 6u);
  const u32 id = b->ulHandle;
  b->end();
  watched = nullptr;
  frames(30);
  expectNothingLeft(id, held);
}

// A failing test prints the last 20 frames, with the species' own fields as
// the test's probe gives them.
TEST_F(Arena, AFailingTestPrintsTheLast20FramesOfItsTrace) {
  TArenaBoss* b = arenaBoss();
  speciesProbe = [b] { return "crossings " + std::to_string(b->m_crossings.size()); };
  run(30);
  ASSERT_EQ(trace.size(), 20u);
  EXPECT_EQ(trace.front().frame, 11);
  EXPECT_EQ(trace.back().frame, 30);
  EXPECT_EQ(trace.back().species, "crossings " + std::to_string(b->m_crossings.size()));
  testing::internal::CaptureStdout();
  printTrace();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("last 20 frames of the arena"), std::string::npos);
  EXPECT_NE(printed.find("\n   30 "), std::string::npos) << printed;
  EXPECT_EQ(printed.find("\n   10 "), std::string::npos) << printed;
}

TEST_F(Arena, TheFixtureRowsComeFromTheSpeciesTables) {
  const SpeciesTables t = arena::tables();
  const FixtureModel model = speciesModel(t);
  // The root and each joint once, at heights 1, 2, 3 in table order.
  ASSERT_EQ(model.skeletons.size(), 1u);
  const std::vector<FixtureNode>& nodes = model.skeletons[0];
  ASSERT_EQ(nodes.size(), 4u);
  const char* const names[] = {"offset", "j_chest", "j_head", "j_pelvis"};
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i].name, names[i]);
    EXPECT_EQ(nodes[i].offset.y, static_cast<float>(i));
  }
  expectJoints(model, {"j_chest", "j_head", "j_pelvis", "offset"});
  EXPECT_NONFATAL_FAILURE(expectJoints(model, {"j_chest", "j_tongue26"}), "em_arena.efo has no joint \"j_tongue26\"");

  const std::vector<FixtureAnimation> rows = speciesAnimations(t);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3].frames, 121);
  SpeciesTables rooted = t;
  rooted.rootTrack = "em_arena_attack_a.ixo";
  rooted.animations.push_back({"em_arena_more.ixo", 0});
  const std::vector<FixtureAnimation> more = speciesAnimations(rooted);
  EXPECT_EQ(more[1].node, "offset");
  EXPECT_EQ(more[1].zPerFrame, 1.0f);
  EXPECT_EQ(more[4].frames, 60);  // the default
}

// Where a step's option entries fire, pinned once for every species: an
// entry fires in the frame whose animation update crossed its frame (last
// <= f < current), and the update comes after the hooks. So an entry at
// frame 0 fires on the step's second frame (frames in step 1), the step's
// first update; entries of one frame fire together in table order; a
// looping step's frame-0 entry fires once a loop, on the frame after the
// wrap; and an entry on the last frame of a play-once row is never crossed
// (the step ends once its animation stops there). A row of n frames at
// speed 1 runs from frame 0 to n - 1 in n - 1 game frames: the 30-frame
// rows in 29, the 121-frame row in 120.
TEST_F(Arena, StepsRunTheirRowsAndEntriesFireWhereAnUpdateCrossedTheirFrame) {
  TArenaBoss* b = arenaBoss();
  int inStep[3] = {0, 0, 0};
  float first = -1, last = -1;
  for (int i = 0; i < 400; ++i) {
    step();
    const int seq = b->so().getCurrentSequence();
    const int st = b->so().getCurrentSequenceAnimation();
    if (seq != arena::SEQ_ATTACK || st < 0 || st > 2) continue;
    ++inStep[st];
    if (st == 2 && first < 0) first = b->so().getCurrentFrame();
    if (st == 2) last = b->so().getCurrentFrame();
  }
  EXPECT_EQ(inStep[0], 29);
  EXPECT_EQ(inStep[1], 29);
  EXPECT_EQ(inStep[2], 120);
  EXPECT_EQ(first, 1.0f);  // after the step's first update
  EXPECT_EQ(last, 120.0f);

  std::vector<std::string> seen;
  for (const TArenaBoss::Crossing& c : b->m_crossings) {
    seen.push_back(std::to_string(c.step) + "@" + std::to_string(c.frame) + ":" + std::to_string(c.command));
  }
  // step@frames in step:command; -1 the wait loop (60 frames).
  const std::vector<std::string> want = {"0@1:1", "0@6:2", "0@6:3", "-1@1:4", "-1@61:4", "-1@121:4", "-1@181:4"};
  EXPECT_EQ(seen, want);
}

// The world's surfaces, probed as the species will probe them: straight
// down from 100 above and across the wall.
TEST_F(Arena, TheWorldHasItsSlopeWallHoleAndDeck) {
  ArenaGround world;
  struct Probe {
    const char* what;
    ov::_sSerial::_sVector3d at;
    int mask;
    bool hit;
    float y;        // the hit's height
    float normalY;  // the hit's normal
    s32 kinds;      // bits of the hit's type word that must be set
  };
  const float s = ArenaGround::kSlope;
  const Probe probes[] = {
      {"level ground", {-50, 0, -50}, 0x100, true, 0, 1, 0x100},
      {"the slope", {50, 0, -50}, 0x100, true, 50 * s, 0.8660254f, 0x100},
      {"the slope's foot", {10, 0, -50}, 0x100, true, 10 * s, 0.8660254f, 0x100},
      {"the hole", {-50, 0, 50}, -1, false, 0, 0, 0},
      {"the deck", {50, 0, 50}, 0x100, true, ArenaGround::kDeck, 1, 0x100},
      {"the water beside the deck", {10, 0, 50}, 0x1000, true, 0, 1, 0x1000},
      {"land beside the deck: none", {10, 0, 50}, 0x100, false, 0, 0, 0},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    const int type = vrbGetCollisionL(p.at + ov::_sSerial::_sVector3d{0, -100, 0},
                                      p.at + ov::_sSerial::_sVector3d{0, 100, 0}, p.mask);
    ASSERT_EQ(type != 0, p.hit);
    if (!p.hit) continue;
    EXPECT_NEAR(vrbGetColliPosRef()->y, p.y, 1e-3f);
    EXPECT_NEAR(vrbGetColliNrmRef()->nrm.y, p.normalY, 1e-4f);
    EXPECT_EQ(type & p.kinds, p.kinds);
  }
  // The wall, across it at mid height: both kinds, passed over by a query
  // that looks beyond pass-through walls, met by one that stops at the
  // nearest hit.
  EXPECT_EQ(vrbGetCollisionL({-110, 10, -50}, {-90, 10, -50}, 0x4000), 0);
  VRBCollisionCheckModule nearest;
  nearest.m_iType = 0x4000;
  nearest.m_bFirstOnly = true;
  const int wall = nearest.getCollisionL({-110, 10, -50}, {-90, 10, -50});
  EXPECT_EQ(wall & 0x24000, 0x24000);
  EXPECT_NEAR(vrbGetColliPosRef()->x, -100.0f, 1e-3f);
}

}  // namespace
}  // namespace arena_test

}  // namespace enemytest
