// Synth dispatch: random choices, interactive-control synths with their
// curves and control value, stream synths, and sheets whose records lead
// outside their data or back to themselves.
#include <cstdlib>
#include <functional>

#include "audio/synth/tests/synth_rig.h"

namespace dispatch_test {

namespace {

using csb::load32;
using csb::store32;
using synthtest::Errors;
using synthtest::Rig;
using synthtest::Warnings;

csbbuild::Synth Loop(double hz) {
  csbbuild::Synth m;
  m.samples = csbbuild::tone(hz, 96, 48000, 1);
  m.loopEnd = 96;
  return m;
}

csbbuild::Synth Of(csb::SynthKind kind) {
  csbbuild::Synth s;
  s.kind = kind;
  return s;
}

enum Synths { kPartA, kPartB, kControl, kNested, kStream, kOne, kThree, kThird, kSynthCount };

// Cue n plays synth n. The control synth (volume 0.5) has part A over
// control values 10..180, silenced below 0.01, with a volume curve (1.0
// falling by 1/64 a step up to 50, then 0.125 falling by 1/1024 a step) and a
// pitch curve (rising a cent a step up to 100, then from 100 falling two
// cents a step); part B sounds over 100..300 without curves.
csbbuild::Sheet Sheet() {
  csbbuild::Sheet s;
  s.synths.resize(kSynthCount);
  s.synths[kPartA] = Loop(500);
  s.synths[kPartB] = Loop(700);
  s.synths[kThird] = Loop(900);
  csbbuild::Synth& control = s.synths[kControl] = Of(csb::kControlSynth);
  control.volume = 0x8000;
  csbbuild::Curve volume{1, {{0x10000, 50, -1024}, {0x2000, 200, -64}}};
  csbbuild::Curve pitch{2, {{0, 100, 0x10000}, {100 << 16, 200, -0x20000}}};
  control.parts = {{kPartA, 10, 180, 1, {volume, pitch}}, {kPartB, 100, 300, 0, {}}};
  csbbuild::Synth& nested = s.synths[kNested] = Of(csb::kControlSynth);
  nested.parts = {{kControl, 0, 0xFFFF, 0, {}}};
  s.synths[kStream] = Of(csb::kStreamSynth);
  s.synths[kOne] = Of(csb::kRandomSynth);
  s.synths[kOne].choices = {kPartB};
  s.synths[kThree] = Of(csb::kRandomSynth);
  s.synths[kThree].choices = {kPartA, kPartB, kThird};
  for (u32 i = 0; i < kSynthCount; i++) s.cues.push_back({i, (s32)i});
  return s;
}

// The record sounding for a part of an interactive-control synth (not noted
// off), or null.
const _orvaumemsynth_obj* Part(s32 number) {
  for (const _orvaumemsynth_obj* m = orvauwk.activeMemsynths.first; m; m = m->next)
    if (m->icsId != 0 && m->partNumber == number && m->state != 3) return m;
  return nullptr;
}

TEST(OrvAuDispatch, RandomSynthsChooseWithRand) {
  Rig rig;
  csbbuild::Layout layout;
  _orvaucuesheet_obj* s = Rig::load(Sheet(), &layout);
  _orvauply_obj* p = orvAuPly_Create(nullptr);
  for (int i = 0; i < 4; i++) orvAuPly_PlayCue(p, s, kOne);
  constexpr unsigned kSeed = 11;
  std::srand(kSeed);
  std::vector<u32> expected;
  for (int i = 0; i < 6; i++) expected.push_back(layout.synthOffsets[std::vector<int>{kPartA, kPartB, kThird}[std::rand() % 3]]);
  std::srand(kSeed);
  for (int i = 0; i < 6; i++) orvAuPly_PlayCue(p, s, kThree);
  orvAu_ExecuteMain();
  std::vector<u32> played;
  for (const _orvaumemsynth_obj* m = orvauwk.activeMemsynths.first; m; m = m->next)
    played.push_back((u32)(m->synth - s->data));
  ASSERT_EQ(played.size(), 10u);
  for (int i = 0; i < 4; i++) EXPECT_EQ(played[i], layout.synthOffsets[kPartB]);
  EXPECT_EQ(std::vector<u32>(played.begin() + 4, played.end()), expected);
}

TEST(OrvAuDispatch, InteractiveControlPartsFollowTheControlValue) {
  Rig rig;
  _orvaucuesheet_obj* s = Rig::load(Sheet());
  _orvauply_obj* p = orvAuPly_Create(nullptr);
  struct Row {
    s32 x;
    bool a;  // part A sounds, with this attenuation and pitch
    s32 attenuation;
    s32 pitch;
    bool b;
  };
  const Row rows[] = {
      {10, true, 60, 0, false},    // the volume curve's first point: 1.0 x 0.5
      {50, true, 145, 40, false},  // its upper end: 0.375 x 0.5
      {120, true, 308, 62, true},  // the second points: 0.0576 x 0.5, 100 - 38 cents
      {168, true, 453, -34, true}, // 0.0107: still above the silence
      {169, false, 0, 0, true},    // 0.0098: silenced
      {181, false, 0, 0, true},    // past A's range
      {5, false, 0, 0, false},     // below both
      {50, true, 145, 40, false},  // A starts again
  };
  const _orvaumemsynth_obj* sounding = nullptr;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.x);
    orvAuPly_SetControlIcs(p, r.x);
    if (&r == rows) orvAuPly_PlayCue(p, s, kControl);
    orvAu_ExecuteMain();
    const _orvaumemsynth_obj* a = Part(1);
    EXPECT_EQ(a != nullptr, r.a);
    EXPECT_EQ(Part(2) != nullptr, r.b);
    if (a) {
      EXPECT_EQ(a->voice[0]->synthParam[0], r.attenuation);
      EXPECT_EQ(a->voice[0]->synthParam[1], r.pitch);
      // A part that keeps sounding keeps its voice.
      if (sounding) {
        EXPECT_EQ(a, sounding);
      }
    }
    sounding = a;
    Rig::run(1, 480);
  }
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(orvauwk.icsSynths.count, 1);

  // Stopped, the player plays again when the control value moves.
  orvAuPly_Stop(p);
  Rig::run(3, 480);
  ASSERT_EQ(orvAuPly_GetStatus(p), 0);
  // The parts' starts are queued at once, so the player is playing before
  // the frame step carries them out.
  orvAuPly_SetControlIcs(p, 120);
  EXPECT_EQ(orvAuPly_GetStatus(p), 2);
  EXPECT_EQ(orvauwk.queue.count, 2);
  orvAu_ExecuteMain();
  EXPECT_NE(Part(1), nullptr);
  EXPECT_NE(Part(2), nullptr);
  EXPECT_EQ(orvAuPly_GetStatus(p), 2);

  // Another cue destroys the synth and notes off its parts.
  orvAuPly_PlayCue(p, s, kPartA);
  orvAu_ExecuteMain();
  EXPECT_EQ(orvauwk.icsSynths.count, 0);
  EXPECT_EQ(Part(1), nullptr);
  EXPECT_EQ(Part(2), nullptr);
}

// A live update of a sounding part is not a start: its assign group's limit
// is not applied again, so a group of one never steals the part from itself.
TEST(OrvAuDispatch, ALiveUpdateKeepsAPartInAFullAssignGroup) {
  Rig rig;
  csbbuild::Sheet sheet = Sheet();
  sheet.assignGroups = {{0, 1, 0}};
  sheet.synths[kPartA].assignGroup = 1;
  _orvaucuesheet_obj* s = Rig::load(sheet);
  _orvauply_obj* p = orvAuPly_Create(nullptr);
  orvAuPly_SetControlIcs(p, 10);
  orvAuPly_PlayCue(p, s, kControl);
  orvAu_ExecuteMain();
  const _orvaumemsynth_obj* a = Part(1);
  ASSERT_NE(a, nullptr);
  const void* voice = a->voice[0];
  Rig::run(1, 480);
  orvAuPly_SetControlIcs(p, 50);
  orvAu_ExecuteMain();
  EXPECT_EQ(Part(1), a);
  EXPECT_EQ(a->voice[0], voice);
  EXPECT_EQ(a->voice[0]->synthParam[0], 145) << "the new value is followed";
  EXPECT_EQ(orvauwk.activeMemsynths.count, 1);
  EXPECT_TRUE(Warnings().empty());
}

TEST(OrvAuDispatch, RefusedKinds) {
  Rig rig;
  _orvaucuesheet_obj* s = Rig::load(Sheet());
  _orvauply_obj* nested = orvAuPly_Create(nullptr);
  _orvauply_obj* stream = orvAuPly_Create(nullptr);
  orvAuPly_PlayCue(nested, s, kNested);
  EXPECT_EQ(Warnings(), std::vector<s32>{-602});
  orvAuPly_PlayCue(stream, s, kStream);
  EXPECT_EQ(Errors(), std::vector<s32>{-501});
  Rig::run(2);
  EXPECT_EQ(orvAuPly_GetStatus(nested), 3);
  EXPECT_EQ(orvAuPly_GetStatus(stream), 3);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
}

// Sheets whose records the dispatch must not follow: each play is refused
// with -800 and ends as play end, with nothing sounding.
TEST(OrvAuDispatch, RecordsThatLeaveTheDataOrLoopAreRefused) {
  using Bytes = std::vector<u8>;
  using Offsets = std::vector<u32>;
  auto at = [](Bytes& b, u32 offset) { return &b[offset]; };
  struct Case {
    const char* name;
    Synths cue;
    std::function<void(csbbuild::Sheet&)> sheet;
    std::function<void(Bytes&, const Offsets&)> bytes;
  };
  const Case cases[] = {
      {"sample data past the data", kPartA, nullptr,
       [&](Bytes& b, const Offsets& o) { store32(at(b, o[kPartA] + csb::kMemData), (u32)b.size() - 100); }},
      {"three channels", kPartA, nullptr, [&](Bytes& b, const Offsets& o) { b[o[kPartA] + csb::kMemChannels] = 3; }},
      {"a synth record past the data", kPartA, nullptr,
       [&](Bytes& b, const Offsets&) {
         store32(at(b, 48 + csb::kChunkHead + csb::kCueSynth), (u32)b.size() - 8);
         b[b.size() - 8] = csb::kMemorySynth;
       }},
      {"an assign group past its chunk", kPartA,
       [](csbbuild::Sheet& s) { s.assignGroups = {{}}, s.synths[kPartA].assignGroup = 2; }, nullptr},
      {"a parameter group without its chunk", kPartA, [](csbbuild::Sheet& s) { s.synths[kPartA].paramGroup = 1; },
       nullptr},
      {"an output past its chunk", kPartA,
       [](csbbuild::Sheet& s) { s.paramGroups = {{2, 0, 0}}, s.outputs = {{}}, s.synths[kPartA].paramGroup = 1; },
       nullptr},
      {"an envelope without its chunk", kPartA,
       [](csbbuild::Sheet& s) { s.paramGroups = {{0, 1, 0}}, s.synths[kPartA].paramGroup = 1; }, nullptr},
      {"a random synth of no entries", kOne, [](csbbuild::Sheet& s) { s.synths[kOne].choices = {}; }, nullptr},
      {"a random synth leading back to itself", kOne, [](csbbuild::Sheet& s) { s.synths[kOne].choices = {kOne}; },
       nullptr},
      {"a random entry past the data", kOne,
       nullptr, [&](Bytes& b, const Offsets& o) { store32(at(b, o[kOne] + csb::kRandomList), 0x7FFFFFF0); }},
      {"a part past the data", kControl, nullptr,
       [&](Bytes& b, const Offsets& o) { store32(at(b, o[kControl] + csb::kControlList + 4), (u32)b.size() - 4); }},
      {"a curve point past the data", kControl, nullptr,
       [&](Bytes& b, const Offsets& o) {
         u32 part = load32(at(b, o[kControl] + csb::kControlList));
         u32 curve = load32(at(b, part + csb::kPartCurves + 4));
         store32(at(b, curve + csb::kCurvePoints + 4), (u32)b.size() - 11);
       }},
  };
  Rig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Warnings().clear();
    csbbuild::Sheet sheet = Sheet();
    if (c.sheet) c.sheet(sheet);
    csbbuild::Layout layout;
    Bytes bytes = Rig::build(sheet, &layout);
    if (c.bytes) c.bytes(bytes, layout.synthOffsets);
    _orvaucuesheet_obj* s = Rig::load(bytes);
    _orvauply_obj* p = orvAuPly_Create(nullptr);
    orvAuPly_PlayCue(p, s, c.cue);
    EXPECT_EQ(Warnings(), std::vector<s32>{-800});
    Rig::run(1);
    EXPECT_EQ(orvAuPly_GetStatus(p), 3);
    EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
    orvAuPly_Destroy(p);
    orvAuCueSheet_Destroy(s);
  }
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(orvHeap_DebugGetTotalAllocSize(rig.heap()), ORVHEAP_OBJ_SIZE);
}

}  // namespace

}  // namespace dispatch_test
