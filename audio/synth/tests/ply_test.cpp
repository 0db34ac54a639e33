// Cue players against the platform library's call log and its WAV sink: the
// first cue on a voice, what reaches the speakers, the routing of mono and
// stereo synths, and every player command.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "audio/platform/vexa_mix.h"
#include "audio/platform/vexa_wav.h"
#include "audio/synth/tests/synth_rig.h"

namespace ply_test {

namespace {

using synthtest::Errors;
using synthtest::Rig;
using synthtest::Warnings;

constexpr u32 kDefaultLevel = 3037003775u;  // 46341 / 65536 x 4294967295, truncated
constexpr u32 kNone = 0xFFFF0001u;           // the platform's "no route"

// A 1 kHz tone of 240 frames recorded at 24 kHz: 10 ms, one shot.
std::vector<s16> Tone() { return csbbuild::tone(1000, 240, 24000, 1); }

csbbuild::Synth Mono(std::vector<s16> samples, u16 rate = 24000) {
  csbbuild::Synth m;
  m.rate = rate;
  m.samples = std::move(samples);
  return m;
}

// Cue 7 the mono tone, cue 8 a looping mono sample, cue 9 a stereo sample,
// cue 10 an interactive-control synth with one part on the looping sample.
csbbuild::Sheet Sheet() {
  csbbuild::Sheet s;
  csbbuild::Synth loop = Mono(csbbuild::tone(500, 96, 48000, 1), 48000);
  loop.loopEnd = 96;
  csbbuild::Synth stereo = Mono(csbbuild::tone(1000, 120, 24000, 2));
  stereo.channels = 2;
  csbbuild::Synth control;
  control.kind = csb::kControlSynth;
  control.parts = {{1, 0, 0xFFFF, 0, {}}};
  s.synths = {Mono(Tone()), loop, stereo, control};
  s.cues = {{7, 0}, {8, 1}, {9, 2}, {10, 3}};
  return s;
}

_orvaumemsynth_obj* FirstSynth() { return orvauwk.activeMemsynths.first; }

std::string On(const _orvauvoice_obj* v, const std::string& call, const std::string& rest) {
  return "VEXAAPI_" + call + "(#" + std::to_string(vexa::BufferNumber(v->buffer)) + rest + ") = 0";
}

TEST(OrvAuPly, AMonoCueStartsOneVoiceWithOnlyTheSettingsThatChange) {
  Rig rig;
  csbbuild::Sheet sheet = Sheet();
  sheet.synths[0].volume = 0x8000;
  sheet.synths[0].paramGroup = 1;
  // A patchbay index other than 0 names no table of the sheet: the player's
  // own patchbay routes the synth.
  sheet.paramGroups = {{0, 1, 3}};
  sheet.envelopes = {csbbuild::Envelope{-12000, -1200, -12000, -6000, 100, -3000}};
  _orvaucuesheet_obj* s = Rig::load(sheet);
  _orvauply_obj* p = orvAuPly_Create(nullptr);
  orvAuPly_SetPitch(p, -1200);
  orvAuPly_PlayCue(p, s, 7);
  EXPECT_EQ(orvAuPly_GetStatus(p), 1);
  EXPECT_TRUE(Rig::texts().empty());
  orvAu_ExecuteMain();
  EXPECT_EQ(orvAuPly_GetStatus(p), 2);
  _orvaumemsynth_obj* m = FirstSynth();
  ASSERT_NE(m, nullptr);
  const _orvauvoice_obj* v = m->voice[0];
  std::string record = std::to_string((s64)(uintptr_t)m);
  EXPECT_EQ(Rig::texts(), (std::vector<std::string>{
                              On(v, "SetUserData", ", " + record),
                              On(v, "SetSendLevel", ", 0, 0, 3037003775"),
                              On(v, "SetSendLevel", ", 0, 1, 3037003775"),
                              On(v, "SetSendRouting", ", 0, 2, 4"),
                              On(v, "SetSendRouting", ", 0, 3, 5"),
                              On(v, "SetSendRouting", ", 0, 4, 2"),
                              On(v, "SetSendRouting", ", 0, 5, 3"),
                              On(v, "SetSendRouting", ", 0, 6, 10"),
                              On(v, "SetSampleRate", ", 24000"),
                              On(v, "SetEndOffset", ", 480"),
                              On(v, "SetEndLoopOffset", ", 480"),
                              On(v, "SetPlaybackPosition", ", 0"),
                              On(v, "SetSynthParamMultiple",
                                 ", 6, {4, -12000, 5, -1200, 6, -12000, 7, -6000, 8, 100, 9, -3000}"),
                              On(v, "SetSynthParam", ", 0, 60"),
                              On(v, "SetSynthParam", ", 1, -1200"),
                              On(v, "Play", ""),
                          }));
  // 240 frames at 24 kHz an octave down last 960 frames of the mix; the
  // frame step that finds the voice stopped frees it, and the next one ends
  // the player.
  Rig::run(1, 959);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 1);
  Rig::run(1, 1);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
  EXPECT_EQ(orvAuPly_GetStatus(p), 2);
  orvAu_ExecuteMain();
  EXPECT_EQ(orvAuPly_GetStatus(p), 3);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_TRUE(Errors().empty());
}

std::vector<s16> ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<s16> samples;
  for (size_t at = vexa::kWavHeaderSize; at + 1 < bytes.size(); at += 2)
    samples.push_back((s16)(bytes[at] | bytes[at + 1] << 8));
  return samples;
}

// The cue through the whole chain into the WAV file equals the plain
// reference mixer fed by hand with the levels the default output, the mono
// patchbay and the level conversion must give.
TEST(OrvAuPly, TheWavHoldsThePlainMixersTableOfTheDefaultOutput) {
  constexpr u32 kFrames = 600;
  vexatest::TempDir dir;
  std::string path = dir.file("cue.wav");
  {
    Rig rig(32, 1 << 20, vexatest::Manual(vexa::SinkKind::Wav, path));
    _orvauply_obj* p = orvAuPly_Create(nullptr);
    orvAuPly_PlayCue(p, Rig::load(Sheet()), 7);
    orvAu_ExecuteMain();
    vexa::RenderFrames(kFrames);
  }
  std::vector<s16> wav = ReadWav(path);
  ASSERT_EQ(wav.size(), (size_t)kFrames * vexa::kPortCount);

  std::vector<s16> tone = Tone();
  vexa::Voice v;
  v.pSamples = tone.data();
  v.ulFrames = v.ulEnd = v.ulLoopEnd = (u32)tone.size();
  v.ulRate = 24000;
  v.status = VEXAAPI_PLAYING;
  vexa::DefaultSends(v);
  // Dry 0 and 1 at the default level to ports 0 and 1; dry 2..5 to ports 4,
  // 5, 2, 3 and wet 0 to effect slot 0, all at level 0.
  const s32 routes[7] = {0, 1, 4, 5, 2, 3, 10};
  for (int slot = 0; slot < 7; slot++) v.sends[0][slot] = {routes[slot], slot < 2 ? kDefaultLevel : 0u};
  vexa::EnvelopeStart(v.env, v.envParams);
  vexa::FxState fx;
  ASSERT_TRUE(vexa::FxInit(fx));
  vexa::Voice* list[] = {&v};
  std::vector<s16> reference((size_t)kFrames * vexa::kPortCount);
  vexa::MixPlain(list, 1, vexa::MixParams{}, fx, kFrames, reference.data());
  vexa::FxFree(fx);
  EXPECT_EQ(wav, reference);

  // The tone at its pitch: ten periods of 1 kHz in the first 10 ms.
  std::vector<s16> left;
  for (u32 i = 0; i < kFrames; i++) left.push_back(wav[(size_t)i * vexa::kPortCount]);
  EXPECT_NEAR(vexatest::ZeroCrossings(std::vector<s16>(left.begin(), left.begin() + 480)), 20, 1);
  EXPECT_NEAR(vexatest::Peak(left), 12000 * 0.70711, 12000 * 0.01);
  EXPECT_EQ(vexatest::Peak(left, 480), 0);
}

const OrvAuPlyOutputParameter_Obj kHalf = {{0.5f, 0.5f}};

struct Send {
  u32 route;
  u32 level;
};

void ExpectSends(const _orvauvoice_obj* v, const std::vector<Send>& sends) {
  for (int slot = 0; slot < 7; slot++) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(v->sendRoute[0][slot], sends[slot].route);
    EXPECT_EQ(v->sendLevel[0][slot], sends[slot].level);
  }
}

// Dry levels 1/8 .. 8/8 of full scale, wet levels 1/16 .. 8/16: each send
// shows which level it took.
OrvAuPlyOutputParameter_Obj Levels(f32 step) {
  OrvAuPlyOutputParameter_Obj o;
  for (int i = 0; i < 8; i++) o.level[i] = step * (f32)(i + 1);
  return o;
}

TEST(OrvAuPly, SendsFollowTheMonoAndStereoPatchbaysAndALevelChangeReroutesSoundingVoices) {
  Rig rig;
  _orvaucuesheet_obj* s = Rig::load(Sheet());
  auto level = [](f32 x) { return orvau_PlatformLevel(x); };
  for (f32 step : {0.125f, 0.0625f}) {
    SCOPED_TRACE(step);
    OrvAuPlyOutputParameter_Obj dry = Levels(step), wet = Levels(step / 2);
    auto d = [&](int i) { return level(dry.level[i]); };
    u32 w0 = level(wet.level[0]);
    std::vector<Send> mono = {{0, d(0)}, {1, d(1)}, {4, d(2)}, {5, d(3)}, {2, d(4)}, {3, d(5)}, {10, w0}};
    std::vector<Send> left = {{0, d(0)}, {1, 0}, {4, d(2)}, {5, 0}, {10, w0}, {10, 0}, {kNone, 0}};
    std::vector<Send> right = {{0, 0}, {1, d(1)}, {4, 0}, {5, d(3)}, {10, 0}, {10, w0}, {kNone, 0}};
    if (step == 0.125f) {
      // Set before the play: the start takes them.
      _orvauply_obj* p = orvAuPly_Create(nullptr);
      _orvauply_obj* q = orvAuPly_Create(nullptr);
      for (_orvauply_obj* x : {p, q}) {
        orvAuPly_SetDrySendLevel(x, &dry);
        orvAuPly_SetWetSendLevel(x, &wet);
      }
      orvAuPly_PlayCue(p, s, 8);
      orvAuPly_PlayCue(q, s, 9);
      orvAu_ExecuteMain();
      EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 3);
    } else {
      // Changed while both sound: every voice is routed again.
      for (_orvauply_obj* x = orvauwk.players.first; x; x = x->next) {
        orvAuPly_SetDrySendLevel(x, &dry);
        orvAuPly_SetWetSendLevel(x, &wet);
      }
      orvAu_ExecuteMain();
    }
    _orvaumemsynth_obj* m = FirstSynth();
    ASSERT_EQ(m->voiceCount, 1);
    ExpectSends(m->voice[0], mono);
    ASSERT_EQ(m->next->voiceCount, 2);
    ExpectSends(m->next->voice[0], left);
    ExpectSends(m->next->voice[1], right);
  }
  EXPECT_EQ(orvAu_GetNumPlayingVoice_PC(), 3);
  EXPECT_TRUE(Warnings().empty());
}

TEST(OrvAuPly, TheSameCueTwicePlaysBothAndAnotherCueNotesOffTheFirst) {
  Rig rig;
  csbbuild::Layout layout;
  _orvaucuesheet_obj* s = Rig::load(Sheet(), &layout);
  _orvauply_obj* p = orvAuPly_Create(nullptr);
  orvAuPly_PlayCue(p, s, 8);
  orvAuPly_PlayCue(p, s, 8);
  orvAu_ExecuteMain();
  ASSERT_EQ(orvauwk.activeMemsynths.count, 2);
  orvAuPly_PlayCue(p, s, 7);
  orvAu_ExecuteMain();
  ASSERT_EQ(orvauwk.activeMemsynths.count, 3);
  _orvaumemsynth_obj* m = FirstSynth();
  for (int i = 0; i < 2; i++, m = m->next) {
    EXPECT_EQ(m->state, 3);
    EXPECT_EQ(m->voice[0]->releaseState, 1);
  }
  EXPECT_EQ(m->state, 2);
  EXPECT_EQ(m->synth, s->data + layout.synthOffsets[0]);
}

TEST(OrvAuPly, StopOnAPreparingPlayerStartsAndNotesOffInOneFrame) {
  Rig rig;
  _orvaucuesheet_obj* s = Rig::load(Sheet());
  _orvauply_obj* p = orvAuPly_Create(nullptr);
  orvAuPly_PlayCue(p, s, 8);
  orvAuPly_Stop(p);
  orvAu_ExecuteMain();
  std::vector<std::string> calls = Rig::texts();
  ASSERT_GE(calls.size(), 2u);
  const _orvauvoice_obj* v = FirstSynth()->voice[0];
  EXPECT_EQ(calls[calls.size() - 2], On(v, "Play", ""));
  EXPECT_EQ(calls.back(), On(v, "SetReleaseState", ", 1"));
  // The release ends within milliseconds; then the voice goes and the player
  // reports stopped, not play end.
  Rig::run(2, 480);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
  EXPECT_EQ(orvAuPly_GetStatus(p), 0);
}

TEST(OrvAuPly, RefusedPlaysEndAsPlayEnd) {
  Rig rig;
  _orvaucuesheet_obj* s = Rig::load(Sheet());
  _orvauply_obj* p = orvAuPly_Create(nullptr);
  orvAuPly_PlayCue(p, s, 99);
  EXPECT_EQ(Warnings(), std::vector<s32>{-800});
  orvAu_ExecuteMain();
  EXPECT_EQ(orvAuPly_GetStatus(p), 3);
  orvAuPly_Play(nullptr);
  orvAuPly_Play(orvAuPly_Create(nullptr));  // no sheet
  orvAuPly_SetCue(p, nullptr, 7);
  // Without a sheet nothing plays, not even the cue set before.
  orvAuPly_PlayCue(p, nullptr, 7);
  EXPECT_EQ(orvauwk.queue.count, 0);
  EXPECT_EQ(Errors(), (std::vector<s32>{-201, -100, -100, -100}));

  // The 513th command finds the queue full.
  _orvauply_obj* q = orvAuPly_Create(nullptr);
  for (int i = 0; i < 512; i++) orvAuPly_PlayCue(q, s, 7);
  EXPECT_EQ(Warnings(), std::vector<s32>{-800});
  orvAuPly_PlayCue(q, s, 7);
  EXPECT_EQ(Warnings(), (std::vector<s32>{-800, -21}));
}

TEST(OrvAuPly, VolumeAndPitchInAndOutOfRange) {
  Rig rig;
  _orvaucuesheet_obj* s = Rig::load(Sheet());
  _orvauply_obj* p = Rig::play(s, 8);
  const _orvauvoice_obj* v = FirstSynth()->voice[0];
  for (f32 bad : {-0.01f, 1.01f, NAN}) orvAuPly_SetVolume(p, bad);
  for (s32 bad : {-2401, 2401}) orvAuPly_SetPitch(p, bad);
  EXPECT_EQ(Errors(), std::vector<s32>(5, -202));
  orvAuPly_SetVolume(p, 0.5f);
  orvAuPly_SetPitch(p, 2400);
  orvAuPly_SetPitch(p, -1200);
  orvAu_ExecuteMain();
  EXPECT_EQ(v->synthParam[0], 60);
  EXPECT_EQ(v->synthParam[1], -1200);
  EXPECT_EQ(p->volume, 0.5f);
  // A later start takes them too.
  orvAuPly_PlayCue(p, s, 8);
  orvAu_ExecuteMain();
  EXPECT_EQ(FirstSynth()->next->voice[0]->synthParam[0], 60);
  EXPECT_EQ(FirstSynth()->next->voice[0]->synthParam[1], -1200);
}

TEST(OrvAuPly, PauseResumeReleaseAndDestroy) {
  Rig rig;
  _orvaucuesheet_obj* s = Rig::load(Sheet());
  _orvauply_obj* p = Rig::play(s, 8);
  const _orvauvoice_obj* v = FirstSynth()->voice[0];
  orvAuPly_Pause(p, 1);
  orvAuPly_Pause(p, 1);
  EXPECT_EQ(orvAuPly_IsPaused(p), 1);
  EXPECT_EQ(orvauwk.queue.count, 1);
  orvAu_ExecuteMain();
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(v->buffer), VEXAAPI_PAUSED);
  Rig::run(3, 480);
  EXPECT_EQ(orvAuPly_GetStatus(p), 2);
  orvAuPly_Pause(p, 0);
  orvAu_ExecuteMain();
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(v->buffer), VEXAAPI_PLAYING);

  // Release stops the voice at once, without a release.
  orvAuPly_Release(p);
  vexa::TakeCalls();
  orvAu_ExecuteMain();
  EXPECT_EQ(Rig::calls(vexa::CallId::Stop).size(), 1u);
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(v->buffer), VEXAAPI_STOPPED);
  orvAu_ExecuteMain();
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
  orvAu_ExecuteMain();
  EXPECT_EQ(orvAuPly_GetStatus(p), 0);

  // Destroying a playing player stops its voices and gives its blocks back.
  u32 before = orvHeap_DebugGetTotalAllocSize(rig.heap());
  _orvauply_obj* q = orvAuPly_Create(nullptr);
  orvAuPly_PlayCue(q, s, 8);
  orvAuPly_PlayCue(q, s, 9);
  orvAu_ExecuteMain();
  orvAuPly_PlayCue(q, s, 9);
  ASSERT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 3);
  orvAuPly_Destroy(q);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
  EXPECT_EQ(orvauwk.players.count, 1);
  EXPECT_EQ(orvauwk.queue.count, 0);
  EXPECT_EQ(orvHeap_DebugGetTotalAllocSize(rig.heap()), before);
  orvAuPly_Destroy(nullptr);
  EXPECT_EQ(Errors(), std::vector<s32>{-201});
}

TEST(OrvAuPly, TheEffectPatchChangesOnlyTheEffectRoute) {
  Rig rig;
  _orvauply_obj* p = orvAuPly_Create(nullptr);
  const OrvAuPatchbay start = p->patchbay;
  EXPECT_EQ(std::memcmp(&start, &orvauDefaultPatchbay, sizeof start), 0);
  for (s32 slot : {11, 12, 13, 10}) {
    SCOPED_TRACE(slot);
    orvAuPly_SetEffectPatch_TALLFORGE(p, slot);
    const u8* now = reinterpret_cast<const u8*>(&p->patchbay);
    const u8* was = reinterpret_cast<const u8*>(&start);
    // The routes of mono pair 6 and stereo pairs 4 and 5.
    for (size_t i = 0; i < sizeof start; i++)
      EXPECT_EQ(now[i], i == 13 || i == 25 || i == 27 ? (u8)slot : was[i]) << i;
  }
  orvAuPly_SetEffectPatch_TALLFORGE(p, 14);
  EXPECT_EQ(std::memcmp(&p->patchbay, &orvauDefaultPatchbay, sizeof start), 0);
}

// Nothing may read a sheet's data once it goes: a reload drops the starts
// still queued and destroys the interactive-control synths over the old data;
// a destroy carries out what is queued and waits for the voices; a shutdown
// with starts queued stops what sounds and gives every block back.
TEST(OrvAuPly, AReloadedOrDestroyedSheetLeavesNothingOverItsData) {
  Rig rig;
  std::vector<u8> bytes = Rig::build(Sheet());
  _orvaucuesheet_obj* s = Rig::load(bytes);
  _orvauply_obj* p = orvAuPly_Create(nullptr);
  _orvauply_obj* q = orvAuPly_Create(nullptr);
  orvAuPly_PlayCue(p, s, 10);
  orvAu_ExecuteMain();
  ASSERT_EQ(orvauwk.icsSynths.count, 1);
  orvAuPly_PlayCue(q, s, 7);
  orvAuCueSheet_StartLoadMemory(s, bytes.data(), (s32)bytes.size());
  EXPECT_EQ(orvauwk.icsSynths.count, 0);
  for (const _orvaumessage_obj* m = orvauwk.queue.first; m; m = m->next) EXPECT_NE(m->kind, ORVAU_MSG_START);
  Rig::run(2);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
  EXPECT_EQ(orvAuPly_GetStatus(p), 0);
  EXPECT_EQ(orvAuPly_GetStatus(q), 0);
  orvAuPly_SetControlIcs(p, 3);
  EXPECT_EQ(orvauwk.queue.count, 0);

  orvAuPly_PlayCue(q, s, 8);
  orvAuCueSheet_Destroy(s);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
  EXPECT_EQ(orvauwk.sheets.count, 0);
  orvAuPly_Play(q);
  EXPECT_EQ(Errors(), std::vector<s32>{-100});

  s = Rig::load(bytes);
  orvAuPly_PlayCue(p, s, 10);
  orvAu_ExecuteMain();
  orvAuPly_PlayCue(q, s, 8);
  orvAuPly_SetDrySendLevel(q, &kHalf);
  // p moves to another sheet; its note-off is never carried out, and its
  // looping part of the first sheet must not hold the shutdown.
  orvAuPly_SetCue(p, Rig::load(bytes), 7);
  orvAu_Finalize();
  EXPECT_EQ(orvauwk.players.count, 0);
  EXPECT_EQ(orvHeap_DebugGetTotalAllocSize(rig.heap()), ORVHEAP_OBJ_SIZE);
}

}  // namespace

}  // namespace ply_test
