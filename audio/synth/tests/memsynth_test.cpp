// Memory synths on the voice pool: the level units, the voice limit with
// stealing by priority, the assign-group limit, loops, pauses and samples
// that do not fit.
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/synth/csb_fmt.h"
#include "audio/synth/tests/synth_rig.h"

namespace memsynth_test {

namespace {

using synthtest::Cancelled;
using synthtest::Rig;
using synthtest::Warnings;

TEST(OrvAuLevels, PlatformLevelsAndAttenuation) {
  struct Level {
    f32 level;
    u32 platform;
  };
  const Level levels[] = {
      {0.0f, 0},
      {-0.5f, 0},
      {NAN, 0},
      {46341.0f / 65536.0f, 3037003775u},
      {0.5f, 2147483647u},
      {1.0f / 65536.0f, 65535u},
      {1.0f, 0xFFFFFFFFu},
      {1.5f, 0xFFFFFFFFu},
  };
  for (const Level& l : levels) EXPECT_EQ(orvau_PlatformLevel(l.level), l.platform) << l.level;

  struct Attenuation {
    f32 product;
    s32 tenths;
  };
  const Attenuation attenuations[] = {
      {0.0f, 1440}, {-1.0f, 1440}, {NAN, 1440},      {6.3e-8f, 1440},      {0.0002f, 739},
      {0.1875f, 145}, {0.25f, 120}, {0.5f, 60},      {46341.0f / 65536.0f, 30}, {0.999f, 0},
      {1.0f, 0},     {2.0f, 0},     {INFINITY, 0},
  };
  for (const Attenuation& a : attenuations) EXPECT_EQ(orvau_Attenuation(a.product), a.tenths) << a.product;
}

// Looping mono synths of priorities 5, 3 and 9 (cues 0, 1, 2) and a looping
// stereo synth of priority 5 (cue 3).
csbbuild::Sheet PrioritySheet() {
  csbbuild::Sheet s;
  for (u8 priority : {5, 3, 9}) {
    csbbuild::Synth m;
    m.samples = csbbuild::tone(750, 64, 48000, 1);
    m.loopEnd = 64;
    m.priority = priority;
    s.synths.push_back(m);
  }
  csbbuild::Synth stereo = s.synths[0];
  stereo.channels = 2;
  stereo.samples = csbbuild::tone(750, 64, 48000, 2);
  s.synths.push_back(stereo);
  s.cues = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  return s;
}

// n players, each playing the cue that `cueOf` gives its index.
template <typename F>
std::vector<_orvauply_obj*> Fill(_orvaucuesheet_obj* s, int n, F cueOf) {
  std::vector<_orvauply_obj*> players;
  for (int i = 0; i < n; i++) {
    players.push_back(orvAuPly_Create(nullptr));
    orvAuPly_PlayCue(players.back(), s, cueOf(i));
  }
  orvAu_ExecuteMain();
  return players;
}

bool Sounds(const _orvauply_obj* p) {
  for (const _orvaumemsynth_obj* m = orvauwk.activeMemsynths.first; m; m = m->next)
    if (m->player == p) return true;
  return false;
}

TEST(OrvAuMemSynth, TheThirtyThirdStartStealsByPriority) {
  Rig rig;
  _orvaucuesheet_obj* s = Rig::load(PrioritySheet());
  std::vector<_orvauply_obj*> players = Fill(s, 32, [](int i) { return i == 10 || i == 20 ? 1 : 0; });
  ASSERT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 32);
  ASSERT_TRUE(Cancelled().empty());

  // Priority 9: the first of the lowest priority below it goes.
  _orvauply_obj* high = Fill(s, 1, [](int) { return 2; })[0];
  EXPECT_EQ(Cancelled(), std::vector<_orvauply_obj*>{players[10]});
  EXPECT_FALSE(Sounds(players[10]));
  EXPECT_TRUE(Sounds(high));
  // Priority 5 with 3 still sounding: that one goes.
  Fill(s, 1, [](int) { return 0; });
  EXPECT_EQ(Cancelled().back(), players[20]);
  // Priority 5 again, mode 0: the oldest of equal priority goes.
  Fill(s, 1, [](int) { return 0; });
  EXPECT_EQ(Cancelled().back(), players[0]);
  EXPECT_TRUE(Warnings().empty());
  // In mode 1 the start is refused and its own player told.
  _orvauply_obj* polite = orvAuPly_Create(nullptr);
  orvAuPly_SetPriorityMode(polite, 1);
  orvAuPly_PlayCue(polite, s, 0);
  orvAu_ExecuteMain();
  EXPECT_EQ(Warnings(), std::vector<s32>{-702});
  EXPECT_EQ(Cancelled().back(), polite);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 32);
  orvAu_ExecuteMain();
  EXPECT_EQ(orvAuPly_GetStatus(polite), 3);
  EXPECT_EQ(orvAuPly_GetStatus(players[1]), 2);
}

TEST(OrvAuMemSynth, AStereoSynthWithOneFreeVoiceSteals) {
  Rig rig;
  _orvaucuesheet_obj* s = Rig::load(PrioritySheet());
  std::vector<_orvauply_obj*> players = Fill(s, 31, [](int) { return 0; });
  _orvauply_obj* wide = Fill(s, 1, [](int) { return 3; })[0];
  EXPECT_EQ(Cancelled(), std::vector<_orvauply_obj*>{players[0]});
  EXPECT_TRUE(Sounds(wide));
  EXPECT_EQ(orvauwk.activeMemsynths.last->voiceCount, 2);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 32);
}

TEST(OrvAuMemSynth, AnAssignGroupOfOneNotesOffItsSynthWhichKeepsItsVoiceUntilTheReleaseEnds) {
  Rig rig;
  csbbuild::Sheet sheet = PrioritySheet();
  sheet.assignGroups = {{0, 1, 0}};
  for (csbbuild::Synth& m : sheet.synths) m.assignGroup = 1;
  _orvaucuesheet_obj* s = Rig::load(sheet);
  _orvauply_obj* first = Fill(s, 1, [](int) { return 0; })[0];
  _orvauply_obj* second = Fill(s, 1, [](int) { return 0; })[0];
  EXPECT_EQ(orvauwk.activeMemsynths.first->state, 3);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 2);
  Rig::run(1, 480);
  EXPECT_FALSE(Sounds(first));
  EXPECT_TRUE(Sounds(second));
  // A higher priority takes the group's place; a lower one is refused
  // without a word.
  _orvauply_obj* high = Fill(s, 1, [](int) { return 2; })[0];
  Rig::run(1, 480);
  EXPECT_FALSE(Sounds(second));
  _orvauply_obj* low = Fill(s, 1, [](int) { return 1; })[0];
  EXPECT_TRUE(Sounds(high));
  EXPECT_FALSE(Sounds(low));
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 1);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_TRUE(Cancelled().empty());
}

// A configuration blob whose hardware voice groups 1, 2, ... have the given
// voice limits.
std::vector<u8> VoiceGroupConfig(const std::vector<u32>& limits) {
  std::vector<u8> blob(16 + 12 + 4 * limits.size() + 8, 0);
  csb::store32(&blob[8], 0x5100);  // version
  csb::store32(&blob[12], (u32)blob.size());  // walk limit
  std::memcpy(&blob[16], "HWVG", 4);
  csb::store32(&blob[20], 4 + 4 * (u32)limits.size());
  csb::store32(&blob[24], (u32)limits.size());
  for (size_t i = 0; i < limits.size(); i++) csb::store32(&blob[28 + 4 * i], limits[i]);
  return blob;
}

TEST(OrvAuMemSynth, AHardwareVoiceGroupSoundsUpToItsConfiguredLimit) {
  // Twelve starts of equal priority into hardware voice group 2 with eight
  // voices: past the group's limit, or with no voice free, each start takes
  // the voices of the oldest synth sounding. Group 1's limit, the entry
  // before group 2's, plays no part.
  constexpr int kStarts = 12;
  struct Row {
    u32 limit;
    int sounding;
  };
  const Row rows[] = {{1, 1}, {3, 3}, {7, 7}, {8, 8}, {0x102, 8}, {64, 8}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.limit);
    Rig rig(8);
    const std::vector<u8> config = VoiceGroupConfig({5, row.limit});
    ASSERT_EQ(orvAu_BeginConfig(config.data()), 0);
    csbbuild::Sheet sheet = PrioritySheet();
    sheet.assignGroups = {{2, 0, 0}};
    for (csbbuild::Synth& m : sheet.synths) m.assignGroup = 1;
    _orvaucuesheet_obj* s = Rig::load(sheet);
    std::vector<_orvauply_obj*> players = Fill(s, kStarts, [](int) { return 0; });
    EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), row.sounding);
    EXPECT_EQ(Cancelled().size(), (size_t)(kStarts - row.sounding));
    for (int i = 0; i < kStarts; i++) EXPECT_EQ(Sounds(players[i]), i >= kStarts - row.sounding) << i;
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(orvAu_EndConfig(), 0);
  }
}

TEST(OrvAuMemSynth, ALoopKeepsItsVoiceUntilStopAndRelease) {
  Rig rig;
  _orvaucuesheet_obj* s = Rig::load(PrioritySheet());
  _orvauply_obj* p = Fill(s, 1, [](int) { return 0; })[0];
  const _orvauvoice_obj* v = orvauwk.activeMemsynths.first->voice[0];
  EXPECT_EQ(v->loopState, 1);
  EXPECT_EQ(v->loopEnd, 128u);
  EXPECT_EQ(v->endOffset, 0x180000u);
  Rig::run(10, 4800);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 1);
  EXPECT_EQ(orvAuPly_GetStatus(p), 2);
  orvAuPly_Stop(p);
  orvAu_ExecuteMain();
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 1);
  Rig::run(1, 480);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
  orvAu_ExecuteMain();
  EXPECT_EQ(orvAuPly_GetStatus(p), 0);
}

TEST(OrvAuMemSynth, APausedPlayersNewSynthStaysSilentUntilResumed) {
  Rig rig;
  _orvaucuesheet_obj* s = Rig::load(PrioritySheet());
  _orvauply_obj* p = orvAuPly_Create(nullptr);
  orvAuPly_Pause(p, 1);
  orvAuPly_PlayCue(p, s, 0);
  for (int frame = 0; frame < 4; frame++) {
    orvAu_ExecuteMain();
    EXPECT_EQ(vexatest::Peak(vexatest::Rig::render(480)), 0) << frame;
  }
  ASSERT_TRUE(Sounds(p));
  EXPECT_EQ(orvauwk.activeMemsynths.first->playState, 3);
  EXPECT_EQ(orvAuPly_GetStatus(p), 2);
  orvAuPly_Pause(p, 0);
  orvAu_ExecuteMain();
  EXPECT_GT(vexatest::Peak(vexatest::Rig::render(480)), 1000);

  // Stopped while paused, the synth stops at once and goes.
  orvAuPly_Pause(p, 1);
  orvAuPly_Stop(p);
  Rig::run(2);
  EXPECT_FALSE(Sounds(p));
}

TEST(OrvAuMemSynth, ASampleLongerThanTheVoiceBufferIsRefusedSilently) {
  Rig rig(32, 8 << 20);
  constexpr u32 kBufferFrames = 0x180000 / 2;
  csbbuild::Sheet sheet;
  for (u32 frames : {kBufferFrames, kBufferFrames + 1}) {
    csbbuild::Synth m;
    m.samples.assign(frames, 100);
    sheet.synths.push_back(m);
  }
  sheet.cues = {{0, 0}, {1, 1}};
  _orvaucuesheet_obj* s = Rig::load(sheet);
  _orvauply_obj* fits = Fill(s, 1, [](int) { return 0; })[0];
  _orvauply_obj* long_ = Fill(s, 1, [](int) { return 1; })[0];
  EXPECT_TRUE(Sounds(fits));
  EXPECT_FALSE(Sounds(long_));
  EXPECT_TRUE(Warnings().empty());
  EXPECT_TRUE(Cancelled().empty());
  orvAu_ExecuteMain();
  EXPECT_EQ(orvAuPly_GetStatus(long_), 3);
}

// Without pre-created buffers, each start makes buffers of the sample's
// length and each end destroys them.
TEST(OrvAuMemSynth, VoicesWithoutPrecreatedBuffers) {
  Rig rig(0);
  _orvaucuesheet_obj* s = Rig::load(PrioritySheet());
  _orvauply_obj* p = Fill(s, 1, [](int) { return 3; })[0];
  std::vector<vexa::Call> made = Rig::calls(vexa::CallId::CreateBuffer);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].args, (std::vector<s64>{48000, 32, 1, 128, 0, 1}));
  EXPECT_EQ(orvauwk.activeMemsynths.first->voice[1]->loopEnd, 128u);
  orvAuPly_Release(p);
  Rig::run(2);
  EXPECT_EQ(Rig::calls(vexa::CallId::DestroyBuffer).size(), 2u);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
}

// Pool mode: a sheet whose data lies in the PCM pool plays where it lies;
// one outside it plays from a copy in the temporary area, given back at the
// end.
TEST(OrvAuMemSynth, PoolModePlaysPoolDataInPlaceAndOtherDataFromACopy) {
  Rig rig(OrvAuInitParameter{nullptr, 0, 2, 0x1000, 0x10000, 0x4000}, 1 << 20);
  ASSERT_EQ(rig.started(), 0);
  csbbuild::Sheet sheet;
  csbbuild::Synth m;
  m.samples = csbbuild::tone(1000, 200, 48000, 1);
  sheet.synths = {m};
  sheet.cues = {{0, 0}};
  csbbuild::Layout layout;
  std::vector<u8> bytes = Rig::build(sheet, &layout);
  _orvaucuesheet_obj* inPool = Rig::load(bytes);
  synthtest::Heap own(1 << 16);
  _orvaucuesheet_obj* outside = orvAuCueSheet_Create(own.get());
  orvAuCueSheet_StartLoadMemory(outside, bytes.data(), (s32)bytes.size());
  EXPECT_EQ(inPool->flags, 0x81);
  EXPECT_EQ(outside->flags, 0);
  for (_orvaucuesheet_obj* s : {inPool, outside}) orvAuPly_PlayCue(orvAuPly_Create(nullptr), s, 0);
  orvAu_ExecuteMain();
  ASSERT_EQ(orvauwk.activeMemsynths.count, 2);
  const u8* pool = static_cast<const u8*>(orvauwk.pcmPool);
  u32 data = csb::load32(bytes.data() + layout.synthOffsets[0] + csb::kMemData);
  const _orvauvoice_obj* direct = orvauwk.activeMemsynths.first->voice[0];
  const _orvauvoice_obj* copied = orvauwk.activeMemsynths.last->voice[0];
  EXPECT_EQ(direct->tmpCopy, nullptr);
  ASSERT_NE(copied->tmpCopy, nullptr);
  EXPECT_EQ(std::memcmp(copied->tmpCopy, bytes.data() + data, 400), 0);
  u32 bases[] = {(u32)(inPool->data + data - pool), (u32)(static_cast<const u8*>(copied->tmpCopy) - pool)};
  const _orvauvoice_obj* voices[] = {direct, copied};
  vexa::RenderFrames(100);
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(voices[i]->endOffset, bases[i] + 400);
    EXPECT_EQ(voices[i]->loopStart, bases[i]);
    EXPECT_EQ(VEXAAPI_GetPlaybackPosition(voices[i]->buffer), bases[i] + 200);
  }
  EXPECT_GT(vexatest::Peak(vexatest::Rig::port(100, 0)), 1000);
  Rig::run(2, 480);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
  EXPECT_EQ(orvHeap_DebugGetTotalAllocSize(orvauwk.tmpPcmHeap), ORVHEAP_OBJ_SIZE);
  orvAuCueSheet_Destroy(outside);
}

}  // namespace

}  // namespace memsynth_test
