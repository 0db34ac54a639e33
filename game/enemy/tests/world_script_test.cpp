// The water world's vehicle script and area timeline: the keys in force
// from their frames on, a stop, the pose word, and the stage manager's
// current area named by the timeline.
#include <gtest/gtest.h>

#include <string>

#include "game/enemy/tests/GerrisFixture.h"

namespace enemytest {

namespace world_script_test {
namespace {

using WorldScript = GerrisFixture;

TEST_F(WorldScript, KeysHoldFromTheirFrameOnAndTheAreaFollowsTheTimeline) {
  world->vehicleKeys = {{10, 30, 100, 0}, {120, 0, 400, 3}};
  world->areaKeys = {{0, "parts04a_01"}, {300, "parts04b_01"}};
  struct Step {
    int frame;
    float speed, distance;
    int pose;
    const char* area;
  };
  const Step steps[] = {
      {0, 0, 0, 0, "parts04a_01"},                                        // before the first vehicle key: as it was
      {10, 30, 100, 0, "parts04a_01"},                                    // the first key
      {119, 30, 100, 0, "parts04a_01"}, {120, 0, 400, 3, "parts04a_01"},  // the stop, pose 3
      {300, 0, 400, 3, "parts04b_01"},                                    // the next area
      {900, 0, 400, 3, "parts04b_01"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.frame);
    world->play(s.frame);
    EXPECT_EQ(world->m_vehicle.m_fSpeedReading, s.speed);
    EXPECT_EQ(world->m_vehicle.m_fDistance, s.distance);
    EXPECT_EQ(world->m_vehicle.m_iSubMode, s.pose);
    ASSERT_NE(g_pStageManager, nullptr);
    EXPECT_STREQ(g_pStageManager->get_area_name(0), s.area);
  }
}

}  // namespace
}  // namespace world_script_test

}  // namespace enemytest
