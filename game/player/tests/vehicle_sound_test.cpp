// The ride vehicle's engine channel on the sound object's OSQ channels with
// real talk handles: reserved by init, stopped by every kind change (a loop
// playing on it falls silent while the channel stays the vehicle's), left
// playing by a frame without a change, and given back with the vehicle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/frontend/tests/cue_rig.h"
#include "audio/middleware/formats/osqenc/osqenc.h"
#include "game/player/Vehicle.h"

namespace {

using cuetest::Rig;

constexpr int kRate = 48000;
constexpr int kFrame = kRate / 60;

// Four seconds of a 500 Hz tone: longer than the test runs, so only a stop
// silences it.
std::vector<u8> Tone() {
  osqenc::Params p;
  p.sfreq = kRate;
  p.nch = 1;
  const int frames = kRate * 4;
  std::vector<s16> pcm(static_cast<size_t>(frames));
  for (int i = 0; i < frames; i++)
    pcm[static_cast<size_t>(i)] =
        static_cast<s16>(std::lround(8000.0 * std::sin(2 * std::numbers::pi * 500.0 * i / kRate)));
  std::vector<u8> out;
  std::string error;
  EXPECT_TRUE(osqenc::encode(p, pcm.data(), frames, out, error)) << error;
  return out;
}

// A game frame of sound: the sound object's step, the cue front end, the
// middleware and the synthesiser, then 1/60 s of the mix; its loudest
// sample on any port.
int Frame(Rig& rig) {
  g_pSound->exec();
  Rig::frame();
  rig.mix.clear();
  rig.render(kFrame, true);
  int peak = 0;
  for (s16 sample : rig.mix) peak = std::max(peak, std::abs(static_cast<int>(sample)));
  return peak;
}

TEST(VehicleSound, AKindChangeStopsTheEngineLoopAndTheVehicleGivesItsChannelBack) {
  Rig rig;
  rig.dir.write("data/osq/engine.osq", Tone());
  auto vehicle = std::make_unique<acpVehicle>();
  vehicle->init(0);
  const int channel = vehicle->m_iEngineChannel;
  ASSERT_GE(channel, 0);
  vehicle->exec();  // the first frame's change: nothing plays yet

  for (s32 kind : {s32{acpVehicle::KIND_JEEP}, s32{acpVehicle::KIND_BOAT}, s32{acpVehicle::KIND_WALK}, 9}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(test_request_osq_locked(channel, "engine.osq", -1, 0, 0, false), 1);
    vehicle->m_iLoopIndex = 2;
    int peak = 0;
    for (int i = 0; i < 120 && peak == 0; i++) peak = Frame(rig);
    ASSERT_GT(peak, 1000) << "the loop sounds";
    vehicle->exec();  // no change: the loop goes on
    EXPECT_GT(Frame(rig), 1000);
    EXPECT_EQ(vehicle->m_iLoopIndex, 2);

    vehicle->m_iKind = kind;
    vehicle->exec();
    EXPECT_EQ(vehicle->m_iLoopIndex, -1);
    Frame(rig);
    EXPECT_EQ(Frame(rig), 0) << "stopped";
    EXPECT_FALSE(test_osq_check_play(channel));
    EXPECT_EQ(test_set_volume_ch(channel, 0), 1) << "still the vehicle's";
  }

  vehicle.reset();
  EXPECT_EQ(test_set_volume_ch(channel, 0), 0) << "given back";
  EXPECT_EQ(test_get_osq_handle(), channel);
}

}  // namespace
