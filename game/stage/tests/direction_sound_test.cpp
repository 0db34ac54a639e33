// Environment sounds and cues on the audio front end with its null sink:
// the reserved OSQ channels each form starts, the volumes each type sets
// frame by frame, the OMQ stream, fade-outs, the channels and kept handles
// released with the direction, and the placement of environment cues.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/tests/cue_rig.h"
#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound_data.h"
#include "audio/middleware/formats/osqenc/osqenc.h"
#include "game/player/Vehicle.h"
#include "game/stage/Direction.h"
#include "game/stage/StageManager.h"
#include "game/stage/tests/DirectionFixture.h"

namespace direction_sound_test {

namespace {

using cuetest::Rig;
using directiontest::DirectionTasks;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// The tone is encoded and the output rendered at this one rate, so a game frame is 48000 / 60 =
// 800 samples.
constexpr int kRate = 48000;
constexpr u32 kLoopCue = 0x0A40;  // a looping cue of sheet 10
constexpr u32 kShortCue = 0x0A00;  // a 10 ms cue of sheet 10

// Makes a mono 500 Hz sine well below full scale and encodes it in memory, so the tests need no
// sound files. A failed encode is reported here and the caller gets whatever was written.
std::vector<u8> Tone(int seconds) {
  osqenc::Params p;
  p.sfreq = kRate;
  p.nch = 1;
  const int frames = kRate * seconds;
  std::vector<s16> pcm(static_cast<size_t>(frames));
  // The product is a double before it is divided by kRate, so the sample index is not cut by an
  // integer division.
  for (int i = 0; i < frames; i++)
    pcm[static_cast<size_t>(i)] = static_cast<s16>(std::lround(8000.0 * std::sin(2 * std::numbers::pi * 500.0 * i / kRate)));
  std::vector<u8> out;
  std::string error;
  EXPECT_TRUE(osqenc::encode(p, pcm.data(), frames, out, error)) << error;
  return out;
}

// Runs sound directions against a real front end. The tests read back channel volumes, logged
// requests and console lines after stepping whole frames.
class SoundDirections : public testing::Test {
 protected:
  void SetUp() override {
    // Encoded once and shared by the tests. Four seconds are 240 frames, far more than a test here
    // steps, so a sound does not run out half-way.
    static const std::vector<u8> tone = Tone(4);
    // Only sounds 0 to 2 get a file. A test that plays another OSQ number has to raise this bound.
    for (int i = 0; i < 3; ++i) rig.dir.write(std::string("data/osq/") + get_osq_filename(i), tone);
  }
  void TearDown() override {
    // The directions give back channels and handles when they end, so they must go while the rig
    // still stands.
    tasks.reset();
    g_pVehicle = nullptr;
  }

  // A game frame: the directions, then the sound's step and a frame of mix.
  void frame() {
    // The directions go first so that a volume they set is already in place when the sound steps
    // and the mix is rendered.
    tasks->frame();
    g_pSound->exec();
    Rig::frame();
    rig.render(kRate / 60);
  }
  acpCamera& gameCamera() { return *rig.main.m_pCameraManager->getCamera(acpCameraManager::CAMERA_GAME); }
  // Reserved channels that are free again: reserve them all and give them
  // back.
  static int freeChannels() {
    std::vector<int> taken;
    // All channels are taken before one is given back. Releasing inside this loop would hand out
    // the same channel again and it would never reach the negative answer that means none are
    // left.
    for (int c = test_get_osq_handle(); c >= 0; c = test_get_osq_handle()) taken.push_back(c);
    for (int c : taken) test_release_osq_handle(c);
    return static_cast<int>(taken.size());
  }

  // Members are destroyed in reverse order, so the rig has to stay above the tasks to outlive
  // them.
  Rig rig;
  std::unique_ptr<DirectionTasks> tasks = std::make_unique<DirectionTasks>();
};

TEST_F(SoundDirections, OneSoundFadesInToItsVolumeByTheFormula) {
  // Taken before the direction exists, as the mark that the count must return to after the clear.
  const int free = freeChannels();
  audiotest::RequestLogScope log;
  auto* d = new TDirectionSoundEnv(0, 0, 5, -200);
  ASSERT_EQ(d->m_iType, TDirectionSoundEnv::TYPE_FADE_TO);
  ASSERT_EQ(d->m_iCount, 1);
  const int channel = d->m_pChannel[0];
  ASSERT_GE(channel, 0);
  // The request is already logged before any frame, because without a start delay the constructor
  // starts the sound.
  ASSERT_EQ(log.of("test_request_osq_locked").size(), 1u);
  EXPECT_EQ(log.of("test_request_osq_locked")[0].file, get_osq_filename(0));
  EXPECT_EQ(test_get_volume_ch(channel), -960) << "starts silent to fade in";
  // v += trunc((-200 - v) / (frames left x 0.2 + 1)), frames left counting
  // down from 4: 760 / 1.8, 338 / 1.6, 127 / 1.4, 37 / 1.2, 7 / 1.
  const int volumes[] = {-538, -327, -237, -207, -200, -200};
  // From -960 the steps are 422, 211, 90, 30 and 7, each cut to a whole number. The last lands
  // exactly on -200 because the divisor has come down to 1, and the sixth value shows that the
  // volume then stays.
  for (int expected : volumes) {
    frame();
    EXPECT_EQ(test_get_volume_ch(channel), expected);
  }
  EXPECT_EQ(TDirection::s_iCount, 1) << "lives while its channel plays";
  TDirection::AllClear();
  EXPECT_EQ(freeChannels(), free) << "released with the direction";
  EXPECT_FALSE(test_osq_check_play(channel));
}

TEST_F(SoundDirections, ANegativeSpeakerStartsTheStreamAndEndsAtOnce) {
  audiotest::RequestLogScope log;
  // The speaker of -1 selects the stream form. The direction only starts the stream and does not
  // stay to watch it, so one frame later it is gone.
  auto* d = new TDirectionSoundEnv(3, -1, 0, 0);
  EXPECT_EQ(d->m_iType, TDirectionSoundEnv::TYPE_STREAM);
  ASSERT_EQ(log.of("test_request_omq").size(), 1u);
  EXPECT_EQ(log.of("test_request_omq")[0].file, vrbSoundGetOMQFileName(3));
  frame();
  EXPECT_EQ(TDirection::s_iCount, 0);
}

TEST_F(SoundDirections, AFadeOutOfASoundNotPlayingTouchesNoChannel) {
  audiotest::RequestLogScope log;
  // This three-argument form fades a sound out, here over 30 frames. With nothing to fade it ends
  // in its first frame and does not wait out the 30.
  new TDirectionSoundEnv(1, 30, 0);
  frame();
  EXPECT_EQ(TDirection::s_iCount, 0);
  EXPECT_TRUE(log.all().empty());
  for (const std::string& line : rig.console.lines()) EXPECT_EQ(line.find("STOP:"), std::string::npos) << line;
}

TEST_F(SoundDirections, AFadeOutLowersAPlayingSoundAndStopsIt) {
  // The sound is started directly on the front end, not by a direction, so the fade has to find it
  // by its file name.
  ASSERT_EQ(test_request_osq(get_osq_filename(1), -1, 0, 0, false), 1);
  frame();
  ASSERT_EQ(test_get_volume(get_osq_filename(1), 0), 0);
  new TDirectionSoundEnv(1, 4, 2);
  std::vector<int> volumes;
  int frames = 0;
  // The cap of 20 frames turns a fade that never ends into a failed count instead of a hang.
  while (TDirection::s_iCount > 0 && frames < 20) {
    frame();
    ++frames;
    volumes.push_back(test_get_volume(get_osq_filename(1), 0));
  }
  // Two frames of start delay, then three steps down and the stop.
  EXPECT_EQ(frames, 5);
  // The sound is cut off at -278, well above the -960 used for silence, so the stop in the fifth
  // frame ends it and not the fade.
  const std::vector<int> expected = {0, -60, -141, -278, -278};
  EXPECT_EQ(volumes, expected);
  frame();
  for (const SoundOSQ& ch : g_pSound->m_osq) {
    if (std::string(ch.m_szName) == get_osq_filename(1)) {
      EXPECT_FALSE(ch.sounding()) << "stopped";
    }
  }
}

TEST_F(SoundDirections, APairOfSoundsPlaysAtMinusSixty) {
  static const __dir_sound_data pair[] = {{0, 0}, {1, 0}};
  const int free = freeChannels();
  auto* d = new TDirectionSoundEnv(TDirectionSoundEnv::TYPE_PAIR, pair, 2, 0);
  ASSERT_EQ(d->m_iCount, 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(test_get_volume_ch(d->m_pChannel[i]), -60) << i;
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(TDirection::s_iCount, 1);
  // Both channels are still held after ten frames, so a pair costs two reserved channels for as
  // long as it plays.
  EXPECT_EQ(freeChannels(), free - 2);
  TDirection::AllClear();
  EXPECT_EQ(freeChannels(), free);
}

TEST_F(SoundDirections, TheTableStartsItsSoundsOnlyAfterItsStartDelay) {
  static const __dir_sound_data one[] = {{2, 0}};
  auto* d = new TDirectionSoundEnv(TDirectionSoundEnv::TYPE_FADE_TO, one, 1, 3);
  // Minus one marks a channel that has not been reserved yet. The delay of 3 keeps it so through
  // two frames and the third one starts the sound.
  EXPECT_EQ(d->m_pChannel[0], -1);
  frame();
  frame();
  EXPECT_EQ(d->m_pChannel[0], -1);
  frame();
  ASSERT_GE(d->m_pChannel[0], 0);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(TDirection::s_iCount, 1) << "plays on at its volume";
  EXPECT_EQ(test_get_volume_ch(d->m_pChannel[0]), 0);
  TDirection::AllClear();
}

TEST_F(SoundDirections, BadTablesEndAtTheirFirstFrame) {
  static const __dir_sound_data one[] = {{2, 0}};
  // In turn: an unknown type, no table, an empty table and a pair with one sound. The first three
  // have a start delay of 5 and still end in the first frame, so a bad table is not waited for.
  new TDirectionSoundEnv(6, one, 1, 5);
  new TDirectionSoundEnv(TDirectionSoundEnv::TYPE_PAIR, nullptr, 2, 5);
  new TDirectionSoundEnv(TDirectionSoundEnv::TYPE_PAIR, one, 0, 5);
  new TDirectionSoundEnv(TDirectionSoundEnv::TYPE_PAIR, one, 1, 0);  // a pair needs two
  frame();
  EXPECT_EQ(TDirection::s_iCount, 0);
}

TEST_F(SoundDirections, TheRollOfTheGameCameraPansThePair) {
  static const __dir_sound_data pair[] = {{0, 0}, {1, 0}};
  auto* d = new TDirectionSoundEnv(TDirectionSoundEnv::TYPE_ROLL, pair, 2, 0);
  struct Row {
    float roll;
    int left, right;
  };
  // The rows fit a gain of 0.25 + 2 x |roll|, capped at 1, and a volume of 60 x log2(gain). A roll
  // of 0.1 gives 0.45 and so -69. A negative roll sounds the first channel, zero or more the
  // second, and the other one is silent.
  const Row rows[] = {
      {-0.2f, -37, -960},  // gain 0.65 on the first channel
      {0.0f, -960, -119},  // 0.25 on the second: -119.99999 in single precision
      {0.1f, -960, -69},   // 0.45
      {0.5f, -960, 0},     // full
  };
  for (const Row& row : rows) {
    const float c = std::cos(row.roll), s = std::sin(row.roll);
    // A plain rotation about z, written straight into the camera's inverse view matrix, which the
    // direction reads in the next frame.
    gameCamera().m_mtxViewInv = {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}}};
    frame();
    EXPECT_EQ(test_get_volume_ch(d->m_pChannel[0]), row.left) << row.roll;
    EXPECT_EQ(test_get_volume_ch(d->m_pChannel[1]), row.right) << row.roll;
  }
  TDirection::AllClear();
}

TEST_F(SoundDirections, TheVehiclesSpeedSetsTheVolume) {
  static const __dir_sound_data one[] = {{0, 0}};
  acpVehicle vehicle;
  g_pVehicle = &vehicle;
  auto* d = new TDirectionSoundEnv(TDirectionSoundEnv::TYPE_SPEED, one, 1, 0);
  struct Row {
    float speed;
    int volume;
  };
  // Speed 30 is full volume and each halving costs 60: 15 gives -60 and 7.5 gives -120. Standing
  // still or rolling back is silent, and speeds above 30 stay at 0.
  const Row rows[] = {{0.0f, -960}, {-4.0f, -960}, {15.0f, -60}, {7.5f, -120}, {30.0f, 0}, {45.0f, 0}};
  for (const Row& row : rows) {
    vehicle.m_fSpeedReading = row.speed;
    frame();
    EXPECT_NEAR(test_get_volume_ch(d->m_pChannel[0]), row.volume, 1) << row.speed;
  }
  // Ends the direction while the vehicle it reads, a local of this test, still exists.
  TDirection::AllClear();
}

TEST_F(SoundDirections, EnvironmentCuesLiveWhileTheirHandlePlays) {
  Rig::loadAll();
  audiotest::RequestLogScope log;
  const int handles = Rig::handleCount();
  auto* loop = new TDirectionAudioEnv(kLoopCue, 0, 0, 3.0f, -4.0f);
  ASSERT_NE(loop->m_iHandle, 0);
  ASSERT_EQ(log.of("vrbAudio_request3d_id_add_base").size(), 1u);
  EXPECT_EQ(log.of("vrbAudio_request3d_id_add_base")[0].position.x, 3.0f);
  EXPECT_EQ(log.of("vrbAudio_request3d_id_add_base")[0].position.z, -4.0f);
  auto* shortCue = new TDirectionAudioEnv(kShortCue, 1, 2, 0.0f, 0.0f);
  // Thirty frames are half a second, ample for a delay of 2 frames and a cue of 10 ms.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(TDirection::s_iCount, 1) << "the short cue has ended, the loop plays on";
  EXPECT_EQ(TDirection::s_pLast, loop);
  (void)shortCue;

  // A stop direction for the loop's cue ends it; the loop's direction goes
  // when it sees its handle silent.
  auto* stop = new TDirectionAudioEnv(kLoopCue, 4, 0, 0.0f, 0.0f);
  // A stop direction starts nothing and so keeps no handle of its own.
  EXPECT_EQ(stop->m_iHandle, 0);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(TDirection::s_iCount, 0);
  EXPECT_EQ(Rig::handleCount(), handles) << "kept handles released";
}

TEST_F(SoundDirections, AWrongCueTypeIsReportedAndRunsAsZero) {
  Rig::loadAll();
  auto* d = new TDirectionAudioEnv(kLoopCue, 7, 0, 1.0f, 2.0f);
  // The bad type 7 is replaced by 0 and the cue still starts, as the handle below shows.
  EXPECT_EQ(d->m_iType, 0);
  EXPECT_NE(d->m_iHandle, 0);
  int said = 0;
  for (const std::string& line : rig.console.lines()) said += line.find("DirectionAudioEnv type error [7]") != std::string::npos;
  EXPECT_EQ(said, 1);
  TDirection::AllClear();
}

TEST_F(SoundDirections, AreaCuesArePlacedByTheCurrentAreaOnTheGround) {
  Rig::loadAll();
  VRBStageManager stage;
  g_pStageManager = &stage;
  // A quarter turn about y, then 100 along x and 7 up.
  stage.m_areaSlot[stage.m_iNowSlot].mtxOffset = {{{0, 0, 1, 100}, {0, 1, 0, 7}, {-1, 0, 0, 0}}};
  audiotest::RequestLogScope log;
  for (int type : {2, 3}) {
    SCOPED_TRACE(type);
    // Clears the log on each pass, so that exactly one request is expected for each type.
    vrbRequestLog_clear();
    auto* d = new TDirectionAudioEnv(kLoopCue, type, 0, 1.0f, 2.0f);
    // The matrix takes (1, 0, 2) to x = 2 + 100 and z = -1. The area's height of 7 is dropped and
    // y is set to 0.
    EXPECT_EQ(d->m_vPos.x, 102.0f);
    EXPECT_EQ(d->m_vPos.y, 0.0f);
    EXPECT_EQ(d->m_vPos.z, -1.0f);
    ASSERT_EQ(log.of("vrbAudio_request3d_id_add_base").size(), 1u);
    EXPECT_EQ(log.of("vrbAudio_request3d_id_add_base")[0].position.x, 102.0f);
    TDirection::AllClear();
  }
  // The stage manager is a local, so the global must not keep pointing at it.
  g_pStageManager = nullptr;
}

}  // namespace

}  // namespace direction_sound_test
