// The ride vehicle's engine channel on the sound object's OSQ channels with
// real talk handles: reserved by init, stopped by every kind change (a loop
// playing on it falls silent while the channel stays the vehicle's), left
// playing by a frame without a change, and given back with the vehicle; the
// sound receiver's loops, one-shots and footstep sets, and the footsteps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/tests/cue_rig.h"
#include "audio/middleware/formats/osqenc/osqenc.h"
#include "game/player/Vehicle.h"
#include "game/shell/GameState.h"
#include "game/stage/EventModule.h"

namespace vehicle_sound_test {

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

// The sound receiver's command 1: loop index, one-shot index, footstep set.
void soundEvent(acpVehicle& v, s32 loop, s32 once, s32 steps) {
  VRBEventModule& e = *v.m_pEventSound;
  e.p[0] = loop;
  e.p[1] = once;
  e.p[2] = steps;
  e.command = VRBEventModule::COMMAND_FIRE;
  v.exec();
}

std::vector<std::string> files(const audiotest::RequestLogScope& log, const char* call) {
  std::vector<std::string> out;
  for (const vrbRequestLogEntry& e : log.of(call)) out.push_back(e.file);
  return out;
}

using Names = std::vector<std::string>;

TEST(VehicleSound, SoundEventsPlayTheKindsLoopOnTheEngineChannelAndTheOneShots) {
  Rig rig;
  for (const char* name : {"car_highspeed.osq", "rev_on.osq", "boat_run_stop.osq", "boat_crash.osq"}) {
    rig.dir.write(std::string("data/osq/") + name, Tone());
  }
  auto vehicle = std::make_unique<acpVehicle>();
  acpVehicle& v = *vehicle;
  v.init(0);
  v.m_iKind = acpVehicle::KIND_JEEP;
  v.exec();  // the change to the jeep
  {
    audiotest::RequestLogScope log;
    soundEvent(v, 3, 1, 5);
    EXPECT_EQ(files(log, "test_request_osq_locked"), Names{"car_highspeed.osq"});
    EXPECT_EQ(files(log, "test_request_osq"), Names{"rev_on.osq"});
    EXPECT_EQ(v.m_iLoopIndex, 3);
    EXPECT_EQ(v.m_iFootstepSet, 5);
    EXPECT_TRUE(test_osq_check_play(v.m_iEngineChannel));
    // Again: only the one-shot; a set above 11 is ignored.
    soundEvent(v, 3, 1, 12);
    EXPECT_EQ(files(log, "test_request_osq_locked"), Names{"car_highspeed.osq"});
    EXPECT_EQ(files(log, "test_request_osq"), (Names{"rev_on.osq", "rev_on.osq"}));
    EXPECT_EQ(v.m_iFootstepSet, 5);
  }
  {
    // A request the sound layer refuses (the channel is no longer
    // reserved): the index stays and the next event naming it tries again.
    audiotest::RequestLogScope log;
    const int channel = v.m_iEngineChannel;
    test_release_osq_handle(channel);
    soundEvent(v, 1, 3, -1);
    soundEvent(v, 1, 3, -1);
    EXPECT_EQ(files(log, "test_request_osq_locked"), (Names{"car_lowspeed.osq", "car_lowspeed.osq"}));
    EXPECT_TRUE(log.of("test_request_osq").empty());
    EXPECT_EQ(v.m_iLoopIndex, 3);
    EXPECT_EQ(v.m_iFootstepSet, -1);
    ASSERT_EQ(test_get_osq_handle(), channel);
    // Index 0 stops the loop.
    soundEvent(v, 0, -1, -1);
    EXPECT_EQ(files(log, "test_request_osq_locked").back(), "");
    EXPECT_EQ(v.m_iLoopIndex, 0);
    Frame(rig);
    EXPECT_FALSE(test_osq_check_play(v.m_iEngineChannel));
  }
  {
    // The boat: the crash with every index 5, its loop once.
    audiotest::RequestLogScope log;
    v.m_iKind = acpVehicle::KIND_BOAT;
    v.exec();
    soundEvent(v, 5, -1, -1);
    soundEvent(v, 5, -1, -1);
    EXPECT_EQ(files(log, "test_request_osq"), (Names{"boat_crash.osq", "boat_crash.osq"}));
    EXPECT_EQ(files(log, "test_request_osq_locked"), (Names{"", "boat_run_stop.osq"}));
    EXPECT_EQ(v.m_iLoopIndex, 5);
    v.soundEngineStop();
    EXPECT_EQ(files(log, "test_request_osq_locked").back(), "");
    EXPECT_EQ(v.m_iLoopIndex, -1);
  }
  {
    // Without a channel, one is reserved when a loop is asked for.
    test_release_osq_handle(v.m_iEngineChannel);
    v.m_iEngineChannel = -1;
    soundEvent(v, 5, -1, -1);
    EXPECT_GE(v.m_iEngineChannel, 0);
    EXPECT_EQ(v.m_iLoopIndex, 5);
  }
}

TEST(VehicleSound, FootstepsAlternateTheirCuesEveryIntervalOfMovingFrames) {
  Rig rig;
  acpVehicle v;
  v.init(0);
  struct Row {
    const char* name;
    s32 set;
    bool moving, paused;
    std::vector<int> at;  // frames of the steps in 100
    std::vector<u32> cues;
  };
  const Row rows[] = {
      {"row 11", 11, true, false, {31, 61, 91}, {0x04680300, 0x04680301, 0x04680300}},
      {"row 5", 5, true, false, {21, 41, 61, 81}, {0x00FF0C00, 0x00FF0C00, 0x00FF0C00, 0x00FF0C00}},
      {"row 0", 0, true, false, {}, {}},
      {"none", -1, true, false, {}, {}},
      {"standing", 11, false, false, {1}, {0x04680300}},
      {"continue pause", 11, true, true, {1}, {0x04680300}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    audiotest::RequestLogScope log;
    v.m_iFootstepSet = r.set;
    v.m_iFootstepSide = 0;
    // A counter already due: the first step comes at once when standing.
    v.m_iFootstepCount = r.moving && !r.paused ? 0 : 30;
    v.m_fDistanceLast = 0.0f;
    v.m_fDistance = r.moving ? 1.0f : 0.0f;
    g_bContinuePause = r.paused;
    std::vector<int> at;
    for (int f = 1; f <= 100; ++f) {
      const size_t before = log.of("vrbAudio_request_add_base").size();
      v.footstep();
      if (log.of("vrbAudio_request_add_base").size() != before) at.push_back(f);
    }
    g_bContinuePause = false;
    std::vector<u32> cues;
    for (const vrbRequestLogEntry& e : log.of("vrbAudio_request_add_base")) cues.push_back(e.id);
    EXPECT_EQ(at, r.at);
    EXPECT_EQ(cues, r.cues);
    if (!r.moving || r.paused) {
      EXPECT_EQ(v.m_iFootstepCount, 0);
    }
  }
}

// The footstep set comes with the jeep's sound event, but only the walking
// kinds step: the jeep rides silent, and from the change to the walk the
// steps of set 5 come every 20 moving frames, the change's frame counting
// from 0.
TEST(VehicleSound, AJeepsFootstepSetStepsOnceTheVehicleWalks) {
  Rig rig;
  acpVehicle v;
  v.init(0);
  v.m_iKind = acpVehicle::KIND_JEEP;
  v.exec();
  soundEvent(v, 0, 0, 5);
  ASSERT_EQ(v.m_iFootstepSet, 5);
  audiotest::RequestLogScope log;
  std::vector<int> at;
  for (int f = 1; f <= 200; ++f) {
    if (f == 101) v.m_iKind = acpVehicle::KIND_WALK;
    v.m_fDistanceLast = static_cast<f32>(f - 1);
    v.m_fDistance = static_cast<f32>(f);
    const size_t before = log.of("vrbAudio_request_add_base").size();
    v.calc_vehicle();
    if (log.of("vrbAudio_request_add_base").size() != before) at.push_back(f);
  }
  EXPECT_EQ(at, (std::vector<int>{122, 142, 162, 182}));
  for (const vrbRequestLogEntry& e : log.of("vrbAudio_request_add_base")) EXPECT_EQ(e.id, 0x00FF0C00u);
}

}  // namespace

}  // namespace vehicle_sound_test
