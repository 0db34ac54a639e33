// Sound objects on the audio front end with its null sink: kept cues that
// follow their body, start after their delay and stop with their object,
// file sounds on a reserved OSQ channel, and the silences of refused
// requests.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "audio/frontend/tests/cue_rig.h"
#include "audio/frontend/vrb_audio.h"
#include "audio/middleware/formats/osqenc/osqenc.h"
#include "engine/task/IdManager.h"
#include "game/object/ObjSound.h"
#include "game/shell/TaskSystem.h"

namespace sound_object_test {

namespace {

using cuetest::Rig;
using M = ov::_sSerial::_sMatrix34;
using V = ov::_sSerial::_sVector3d;

constexpr u32 kLoopCue = 0x0A40;  // a looping cue of sheet 10
constexpr char kFile[] = "obj_tone.osq";

M at(float x, float y, float z) {
  M m = M::unit;
  m.m[0][3] = x;
  m.m[1][3] = y;
  m.m[2][3] = z;
  return m;
}

// Two seconds of a 500 Hz sine in mono, 96 samples to the cycle, encoded as OSQ. The peak of 8000
// stays well inside the range of s16. The encode is checked with EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value.
std::vector<u8> Tone() {
  osqenc::Params p;
  p.sfreq = 48000;
  p.nch = 1;
  const int frames = 48000 * 2;
  std::vector<s16> pcm(static_cast<size_t>(frames));
  for (int i = 0; i < frames; i++)
    pcm[static_cast<size_t>(i)] = static_cast<s16>(std::lround(8000.0 * std::sin(2 * std::numbers::pi * 500.0 * i / 48000)));
  std::vector<u8> out;
  std::string error;
  EXPECT_TRUE(osqenc::encode(p, pcm.data(), frames, out, error)) << error;
  return out;
}

// An object that ends at its next frame once asked to.
class Owner : public TObjBase {
 public:
  void calc() override { alivetimer(); }
};

// TearDown deletes the task manager while the rig and the log still stand, since gtest destroys
// the fixture's members only afterwards.
class SoundObjects : public testing::Test {
 protected:
  void SetUp() override {
    // Static, so the tone is encoded once for the whole run, while each test writes it into its
    // own rig.
    static const std::vector<u8> tone = Tone();
    rig.dir.write(std::string("data/osq/") + kFile, tone);
    Rig::loadAll();
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
  }
  void TearDown() override { delete tasks; }

  // A game frame: the objects, then the sound's step.
  void frame() {
    // Objects go first, so a matrix changed before the call reaches the player within the same
    // frame, as the follow tests expect.
    tasks->execute();
    g_pSound->exec();
    Rig::frame();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Null once the front end no longer knows the handle. It is looked up afresh on each call, so no
  // test holds a player across frames.
  static AUPlayer* player(int handle) {
    AudioHandle* h = test_sound->find_handle(handle);
    return h != nullptr ? &h->m_pPlayer[0] : nullptr;
  }
  // Asks by id, because a pointer to an object that has ended may not be read.
  static bool alive(int id) { return ov::_sIdManager::get(static_cast<u32>(id)) != nullptr; }
  // Takes channels until a negative index says there are none left, then gives them all back, so
  // counting leaves the pool as it was.
  static int freeChannels() {
    std::vector<int> taken;
    for (int c = test_get_osq_handle(); c >= 0; c = test_get_osq_handle()) taken.push_back(c);
    for (int c : taken) test_release_osq_handle(c);
    return static_cast<int>(taken.size());
  }

  Rig rig;
  audiotest::RequestLogScope log;
  _acpTaskManager* tasks = nullptr;
};

TEST_F(SoundObjects, ACueFollowsItsMatrixAndStopsWithItsObject) {
  M m = at(1, 2, 3);
  TObjSound* s = g_NewObjSound(-1, &m, static_cast<int>(kLoopCue), 10.0f / 60.0f);
  ASSERT_NE(s, nullptr);
  // The factory only builds the object; the request goes out in its first frame.
  EXPECT_EQ(s->m_iHandle, -1);
  frame();
  const auto requests = log.of("vrbAudio_request3d_keep_add_base");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].id, kLoopCue);
  EXPECT_EQ(requests[0].position, (V{1, 2, 3}));
  // Copied out, since s is gone once its life has run out and the handle is still needed after
  // that.
  const int handle = s->m_iHandle;
  ASSERT_GT(handle, 0);
  ASSERT_NE(player(handle), nullptr);
  EXPECT_FALSE(player(handle)->m_bTrack);
  EXPECT_TRUE(vrbAudio_check_playing_handle(handle));
  for (int f = 1; f <= 5; ++f) {
    m = at(1.0f + f, 2, 3);
    frame();
    EXPECT_EQ(player(handle)->m_vPos, (V{1.0f + f, 2, 3})) << f;
  }
  // Still one request after six frames: moving goes through the handle and does not ask for the
  // cue again.
  EXPECT_EQ(log.of("vrbAudio_request3d_keep_add_base").size(), 1u);
  frames(10);  // the life runs out
  EXPECT_EQ(TObjSound::s_iCount, 0);
  // The cue loops: only a stop lets the front end free its handle.
  for (int f = 0; f < 10 && test_sound->find_handle(handle) != nullptr; ++f) {
    rig.render(800);
    Rig::frame();
  }
  EXPECT_EQ(test_sound->find_handle(handle), nullptr) << "stopped, not left to finish";
}

TEST_F(SoundObjects, OnlyTheThreeTrackedCuesAreRequestedWithTracking) {
  struct Row {
    u32 cue;
    bool track;
  };
  // The last row is one above the first, so a match on a range or on the upper digits would fail
  // here.
  for (const Row row : {Row{0x1F531C10, true}, Row{0x3F005600, true}, Row{0x00774700, true}, Row{0x0A10, false},
                        Row{0x1F531C11, false}}) {
    TObjSound* s = g_NewObjSound(at(0, 0, 0), static_cast<int>(row.cue), 1.0f);
    frame();
    ASSERT_NE(player(s->m_iHandle), nullptr) << std::hex << row.cue;
    EXPECT_EQ(player(s->m_iHandle)->m_bTrack, row.track) << std::hex << row.cue;
  }
  EXPECT_EQ(log.of("vrbAudio_request3d_keep_add_base").size(), 5u);
}

TEST_F(SoundObjects, TheDelayCountsDownInSinglePrecision) {
  struct Row {
    float delay;
    int requestFrame;
  };
  // Counted in steps of 1/60, three float subtractions take 0.05f just below zero, so the request
  // falls on frame 4. The next float up, 0.050000004f, keeps a tiny remainder and waits for frame
  // 5. In double precision 0.05f, which is slightly more than 0.05, would wait for frame 5 as
  // well.
  for (const Row row : {Row{0.050000004f, 5}, Row{0.05f, 4}, Row{0.0f, 1}}) {
    // Destroyed and rebuilt in place, so each row starts with an empty log and the fixture still
    // has one live object to destroy at the end.
    log.~RequestLogScope();
    new (&log) audiotest::RequestLogScope;
    M m = at(0, 0, 0);
    TObjSound* s = g_NewObjSound(-1, &m, static_cast<int>(kLoopCue), 1.0f);
    s->m_fDelay = row.delay;
    // Stays 0 if no request comes within eight frames, which matches no row.
    int requested = 0;
    for (int f = 1; f <= 8 && requested == 0; ++f) {
      frame();
      if (!log.of("vrbAudio_request3d_keep_add_base").empty()) requested = f;
    }
    EXPECT_EQ(requested, row.requestFrame) << row.delay;
    // The sound holds the address of m, which goes out of scope with this row, so it is told to
    // end first.
    s->setTerminate(true);
    frame();
  }
}

TEST_F(SoundObjects, ARefusedRequestLeavesTheObjectSilentForGood) {
  M m = at(0, 0, 0);
  TObjSound* s = g_NewObjSound(-1, &m, 0x5B00, 1.0f);  // sheet 91: none
  frames(10);
  EXPECT_EQ(s->m_iHandle, -1);
  // The log counts the attempt even though it was refused; a retry in the nine later frames would
  // make it more than one.
  EXPECT_EQ(log.of("vrbAudio_request3d_keep_add_base").size(), 1u);
}

TEST_F(SoundObjects, AFixedSoundNeverMoves) {
  TObjSound* s = g_NewObjSound(at(4, 5, 6), static_cast<int>(kLoopCue), -1.0f);
  // A copy, not a reference, so the comparison below is against the starting pose.
  const M still = s->m_core.m_matWorld;
  for (int mode : {1, 0, 2, 9}) {
    s->m_core.m_iCollisionMode = mode;
    frames(10);
    EXPECT_EQ(s->m_core.m_matWorld, still) << mode;
  }
  ASSERT_GT(s->m_iHandle, 0);
  EXPECT_EQ(player(s->m_iHandle)->m_vPos, (V{4, 5, 6}));
}

TEST_F(SoundObjects, AnOwnersDeathStopsTheSoundTwoFramesAfterTheBodyLetsGo) {
  auto* owner = new Owner;
  M m = at(0, 0, 0);
  TObjSound* s = g_NewObjSound(owner->m_iID, &m, static_cast<int>(kLoopCue), -1.0f);
  // Taken while s is valid, for the checks after the object has ended.
  const int id = s->m_iID;
  frames(3);
  const int handle = s->m_iHandle;
  ASSERT_GT(handle, 0);
  owner->setTerminate(true);
  frame();  // the owner ends after the sound's step
  frame();  // the body lets go
  ASSERT_TRUE(alive(id));
  // The body and the object each have a flag of this name, and the object's follows the body's one
  // frame later.
  EXPECT_TRUE(s->m_core.m_bAttachLost);
  EXPECT_FALSE(s->m_bAttachLost);
  frame();  // the object sees it
  ASSERT_TRUE(alive(id));
  EXPECT_TRUE(s->m_bAttachLost);
  frame();  // and ends
  EXPECT_FALSE(alive(id));
  const AudioHandle* h = test_sound->find_handle(handle);
  // The front end may have freed the handle already or may still be winding it down; either will
  // do, as long as a remaining one is marked released.
  if (h != nullptr) {
    EXPECT_NE(h->m_iFlags & AU_HANDLE_RELEASED, 0);
  }
}

TEST_F(SoundObjects, AFileSoundPlaysOnAChannelOfItsOwnAndFreesIt) {
  const int channels = freeChannels();
  M m = at(7, 0, 0);
  TObjSound* s = g_NewObjSound(-1, &m, kFile, 3.0f / 60.0f);
  ASSERT_NE(s, nullptr);
  frame();
  const auto requests = log.of("test_request3d_osq_locked");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].file, kFile);
  EXPECT_EQ(requests[0].position, (V{7, 0, 0}));
  const int channel = s->m_iHandle;
  // For a file sound the handle is an index into m_osq, so 0 is valid here, unlike the cue handles
  // above.
  ASSERT_GE(channel, 0);
  EXPECT_TRUE(g_pSound->m_osq[channel].reserved());
  EXPECT_EQ(freeChannels(), channels - 1);
  m = at(8, 0, 0);
  frame();
  EXPECT_EQ(g_pSound->m_osq[channel].m_vPos, (V{8, 0, 0}));
  // With the two frames before, this makes five, past the life of three.
  frames(3);
  EXPECT_EQ(TObjSound::s_iCount, 0);
  EXPECT_FALSE(g_pSound->m_osq[channel].reserved());
  EXPECT_EQ(freeChannels(), channels);

  // No free channel: silent, no channel touched.
  std::vector<int> taken;
  // Holds every free channel, so the next object finds none.
  for (int c = test_get_osq_handle(); c >= 0; c = test_get_osq_handle()) taken.push_back(c);
  TObjSound* mute = g_NewObjSound(-1, &m, kFile, 1.0f);
  frames(3);
  EXPECT_EQ(mute->m_iHandle, -1);
  EXPECT_EQ(log.of("test_request3d_osq_locked").size(), 1u);
  // Given back before the next case, so that its silence comes from the name and not from a lack
  // of channels.
  for (int c : taken) test_release_osq_handle(c);

  // A name that does not fit is refused and never requested.
  const std::string longName(300, 'a');
  TObjSound* refused = g_NewObjSound(-1, &m, longName.c_str(), 1.0f);
  frames(2);
  // The name is left empty rather than cut short, which could have named another file.
  EXPECT_EQ(refused->m_szFile[0], '\0');
  EXPECT_EQ(refused->m_iHandle, -1);
  // The one request is still the first sound's, so the mute object did not ask late either, once
  // channels were free again.
  EXPECT_EQ(log.of("test_request3d_osq_locked").size(), 1u);
}

}  // namespace

}  // namespace sound_object_test
