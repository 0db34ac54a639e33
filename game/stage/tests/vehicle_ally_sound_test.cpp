// The allied jeep's sounds through the cue front end: its engine cue is a
// kept positional sound that follows the jeep every frame and is stopped,
// not left to finish, when the jeep ends.
// The test framework's headers come before the window system's, whose
// macros (None) clash with its names.
#include <gtest/gtest.h>

#include "audio/frontend/tests/cue_rig.h"
#include "audio/synth/orvau_local.h"
#include "game/stage/tests/VehicleAllyFixture.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"

namespace vehicle_ally_sound_test {

namespace {

using allytest::placed;
using allytest::Vec3;

TEST(VehicleAllySound, TheKeptEngineSoundFollowsTheJeepAndStopsWithIt) {
  ov::GLRecorder gl;
  ov::_sScene::initialize();
  {
    cuetest::Rig rig;
    cuetest::Rig::loadAll();
    allytest::AllyWorld world;
    ASSERT_EQ(world.error, "");
    TVehicleAlly* ally = allytest::AllyWorld::make();
    const int handle = ally->m_iSoundHandle;
    ASSERT_GT(handle, 0);
    ASSERT_NE(test_sound->find_handle(handle), nullptr);

    ally->m_vecGravity = Vec3::zero;
    for (const Vec3& p : {Vec3{10, 20, 30}, Vec3{-40, 5, 60}}) {
      ally->m_mtxPos = placed(p);
      world.frame();
      EXPECT_EQ(test_sound->find_handle(handle)->m_pPlayer[0].m_vPos, p);
    }

    delete_VehicleAlly();
    const AudioHandle* released = test_sound->find_handle(handle);
    ASSERT_NE(released, nullptr);
    EXPECT_NE(released->m_iFlags & AU_HANDLE_RELEASED, 0);
    EXPECT_NE(released->m_pPlayer[0].m_pPlayer->stopRequested, 0) << "stopped, not left to finish";
  }
  ov::_sScene::terminate();
}

}  // namespace

}  // namespace vehicle_ally_sound_test
