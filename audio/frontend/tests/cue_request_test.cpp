// Cue requests: admission by frame scripts (budget, same-cue lock, handle
// limit, restart bit, bad sheets), the three gates, random groups, gunshots,
// the stops, the sound restart, the reverb send and the continue pause.
#include <functional>
#include <string>
#include <vector>

#include "audio/frontend/tests/cue_rig.h"
#include "audio/synth/orvau_local.h"
#include "engine/math/Random.h"

namespace cue_request_test {

namespace {

using cuetest::Rig;
using ov::_sRandom;
using ov::_sSerial::_sVector3d;

constexpr u32 kSheet10 = 0x0A00;  // cue 0 of sheet 10 (no groups, default pan)
constexpr u32 kLoop10 = 0x0A40;   // its first looping cue

// One step of a frame script.
struct Step {
  enum Op { Request, Pass, Render, Voices, Handles, Message, Fill } op;
  u32 id = 0;                  // Request: the cue id
  int value = 0;               // Request: 1 admitted, 0 refused; Voices, Handles: the count; Fill: loops to start
  const char* text = nullptr;  // Message: a console line that must appear
};

Step Req(u32 id, bool admitted) { return {Step::Request, id, admitted ? 1 : 0}; }
Step Pass() { return {Step::Pass}; }
Step Render() { return {Step::Render}; }
Step VoicesAfterSettling(int n) { return {Step::Voices, 0, n}; }
Step HandlesNow(int n) { return {Step::Handles, 0, n}; }
Step Says(const char* text) { return {Step::Message, 0, 0, text}; }

// n different cues of sheet 10 from cue `first`, the first `admitted` of them
// admitted.
std::vector<Step> Burst(u32 first, int n, int admitted) {
  std::vector<Step> steps;
  for (int i = 0; i < n; i++) steps.push_back(Req(kSheet10 + first + static_cast<u32>(i), i < admitted));
  steps.push_back(Pass());
  return steps;
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const std::vector<Step>& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// 32 looping cues, five a frame (below the budget): sheets 10 to 13.
std::vector<Step> ThirtyTwoLoops() {
  std::vector<Step> steps;
  for (int i = 0; i < 32; i++) {
    steps.push_back(Req(static_cast<u32>((10 + i / 8) << 8) + cuetest::kLoopCue + static_cast<u32>(i % 8), true));
    if (i % 5 == 4) steps.push_back(Pass());
  }
  steps.push_back(Pass());
  return steps;
}

struct Script {
  const char* name;
  std::vector<Step> steps;
};

TEST(CueRequests, AdmissionFrameScripts) {
  const u32 a = kSheet10 + 5;
  const u32 restart = kCueRestartBit | kLoop10;
  const std::vector<Script> scripts = {
      // Six of seven in a frame; three the next; the budget then grows by one
      // a frame (4, 5, 6) while frames stay below it.
      {"budget",
       Join({Burst(0, 7, 6), Burst(7, 4, 3), Burst(11, 2, 2), Burst(13, 3, 3), Burst(16, 4, 4), Burst(20, 7, 6)})},
      // The same id is refused in the four frames after its start.
      {"same id",
       {Req(a, true), Req(a, false), Pass(), Req(a, false), Pass(), Req(a, false), Pass(), Req(a, false), Pass(),
        Req(a, false), Pass(), Req(a, true)}},
      // ... or until its player has ended (its end shows in the status one
      // synthesiser step after the voice has played out).
      {"same id ended", {Req(a, true), Pass(), Render(), Pass(), Pass(), Req(a, false), Pass(), Req(a, true)}},
      // The 33rd handle is refused; none of the 32 goes for it.
      {"handle limit",
       Join({ThirtyTwoLoops(),
             {HandlesNow(32), Req(kSheet10 + 1, false), Pass(), HandlesNow(32), Render(), Pass(), HandlesNow(32)}})},
      // Bit 31 stops the earlier player of the id even when the lock then
      // refuses the new one: nothing is left sounding.
      {"restart bit",
       {Req(restart, true), Pass(), Req(restart, false), Pass(), VoicesAfterSettling(0), Pass(), Pass(),
        HandlesNow(0)}},
      {"restart bit, free", {Req(restart, true), Pass(), VoicesAfterSettling(1), Req(kLoop10, true), Pass()}},
      {"sheet above 90",
       {Req(0x00005B00, false), Says("no match [cuesheet_no: 91]"), Req(0x8000FF00, false),
        Says("no match [cuesheet_no:255]"), HandlesNow(0)}},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    Rig rig;
    Rig::loadAll();
    int index = 0;
    for (const Step& step : script.steps) {
      SCOPED_TRACE(index++);
      switch (step.op) {
        case Step::Request: {
          SCOPED_TRACE(step.id);
          EXPECT_EQ(vrbAudio_request_add_base(step.id, 0, false), step.value == 1);
          break;
        }
        case Step::Pass: Rig::frame(); break;
        case Step::Render: rig.render(1000); break;
        case Step::Voices:
          rig.settle();
          EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), step.value);
          break;
        case Step::Handles: EXPECT_EQ(Rig::handleCount(), step.value); break;
        case Step::Message: EXPECT_TRUE(rig.console.contains(step.text)); break;
        case Step::Fill: break;
      }
    }
    EXPECT_TRUE(Rig::SynthErrors().empty());
  }
}

// Each gate alone closes the way; the force flag opens only the scene gate.
TEST(CueRequests, Gates) {
  struct Row {
    const char* name;
    std::function<void(Rig&)> set;
    bool plain, forced;
  };
  const std::vector<Row> rows = {
      {"all open", [](Rig&) {}, true, true},
      {"no sound object", [](Rig&) { g_pSound = nullptr; }, false, false},
      {"effects off", [](Rig& r) { r.sound->m_bEnableSE = 0; }, false, false},
      {"master off", [](Rig& r) { r.sound->m_bEnable = 0; }, false, false},
      {"bEvasin", [](Rig&) { bEvasin = true; }, false, false},
      {"attract sound off", [](Rig& r) { r.adv.m_bPreparing = false; }, false, false},
      {"no attract loop, no settings", [](Rig&) { pAdvLoop = nullptr; }, false, false},
      {"story scene busy", [](Rig& r) { r.scene.m_bIdle = false; }, false, true},
      {"no story-scene player", [](Rig&) { g_pFNScene = nullptr; }, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Rig rig;
    Rig::loadAll();
    row.set(rig);
    const _sVector3d ahead = {0, 0, -10};
    EXPECT_EQ(vrbAudio_request_add_base(kSheet10 + 1, 0, false), row.plain);
    EXPECT_EQ(vrbAudio_request_add_base(kSheet10 + 2, 0, true), row.forced);
    EXPECT_EQ(vrbAudio_request3d_add_base(kSheet10 + 3, 0, ahead, false, false), row.plain);
    EXPECT_EQ(vrbAudio_request3d_add_base(kSheet10 + 4, 0, ahead, true, false), row.forced);
    EXPECT_EQ(Rig::handleCount(), (row.plain ? 2 : 0) + (row.forced ? 2 : 0));
    bEvasin = false;
  }
}

// The first `draws` numbers of the shared generator from a seed.
std::vector<u32> Draws(u32 seed, int draws) {
  _sRandom::initRandMT(seed);
  std::vector<u32> out;
  for (int i = 0; i < draws; i++) out.push_back(_sRandom::getRandMT_U32());
  _sRandom::initRandMT(seed);
  return out;
}

TEST(CueRequests, RandomGroupsDrawOnceAndResolveToAMember) {
  Rig rig;
  Rig::loadAll();
  struct Row {
    u32 id;
    std::vector<u32> members;  // empty: not a group of its sheet
  };
  const Row rows[] = {
      {0x00FF0902, {0x000E0905, 0x000E0906, 0x000E0907, 0x000E0904}},
      {0x00FF3500,
       {0x02023503, 0x02023504, 0x02023505, 0x02023506, 0x02023507, 0x02023508, 0x02023509, 0x0202350A, 0x0202350B}},
      {0x00FF4E03, {0x025C4E00}},
      {0x00FF0905, {}},  // sheet 9 has groups, none with this id
      {0x00FF0A07, {}},  // sheet 10 has none
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    for (u32 seed : {1u, 2u, 3u}) {
      const std::vector<u32> draws = Draws(seed, 2);
      ASSERT_TRUE(vrbAudio_request_add_base(row.id, 0, false));
      const AUPlayer& p = Rig::newest();
      const u32 expected = row.members.empty() ? row.id : row.members[draws[0] % row.members.size()];
      EXPECT_EQ(p.m_uCueId, expected);
      EXPECT_EQ(p.m_pPlayer->cueId, cueNumberOf(expected));
      EXPECT_EQ(_sRandom::getRandMT_U32(), draws[row.members.empty() ? 0 : 1]);  // one draw, or none
      vrbAudio_sound_restart();
      Rig::frame();
    }
  }

  // Members of one group do not lock each other out: only resolved ids are
  // compared. A seed whose first two draws pick different members.
  u32 seed = 1;
  while (Draws(seed, 2)[0] % 4 == Draws(seed, 2)[1] % 4) seed++;
  Draws(seed, 2);
  EXPECT_TRUE(vrbAudio_request_add_base(0x00FF0902, 0, false));
  EXPECT_TRUE(vrbAudio_request_add_base(0x00FF0902, 0, false));
  EXPECT_EQ(Rig::handleCount(), 2);
}

TEST(CueRequests, GunshotsByAimBand) {
  Rig rig;
  Rig::loadAll();
  // Seeds whose first draw has its lowest bit 0 and 1.
  u32 seeds[2] = {0, 0};
  for (u32 s = 1; seeds[0] == 0 || seeds[1] == 0; s++) seeds[Draws(s, 1)[0] & 1] = s;
  struct Band {
    int aim;
    u32 cue;
    bool drawn;
  };
  const Band bands[] = {
      {-5, 0, false},  {49, 0, false},   {50, 0, true},          {149, 0, true}, {150, 1, true},  {199, 1, true},
      {200, 2, true},  {249, 2, true},   {250, 3, true},         {449, 3, true}, {450, 4, false}, {549, 4, false},
      {550, 4, true},  {749, 4, true},   {750, 5, true},         {849, 5, true}, {850, 6, true},  {949, 6, true},
      {950, 7, false}, {1000, 7, false}, {2147483647, 7, false},
  };
  for (const Band& band : bands) {
    for (int player : {0, 1, 5}) {
      for (u32 bit : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "aim " << band.aim << " player " << player << " bit " << bit);
        const std::vector<u32> draws = Draws(seeds[bit], 2);
        vrbAudio_request_add_gun_ics(band.aim, player);
        EXPECT_EQ(_sRandom::getRandMT_U32(), draws[1]);  // exactly one draw
        ASSERT_EQ(Rig::handleCount(), 1);
        const u32 base = player == 0 ? 0x020A0600u : 0x020B1200u;
        EXPECT_EQ(Rig::newest().m_uCueId, base + band.cue + (band.drawn ? bit : 0));
        vrbAudio_sound_restart();
        Rig::frame();
      }
    }
  }
  // The first player's shot asks the attract gate before anything else; the
  // draw is made all the same.
  bEvasin = true;
  const std::vector<u32> draws = Draws(seeds[0], 2);
  vrbAudio_request_add_gun_ics(500, 0);
  EXPECT_EQ(_sRandom::getRandMT_U32(), draws[1]);
  EXPECT_EQ(Rig::handleCount(), 0);
  bEvasin = false;
}

// The players of a handle list, by cue id, that still sound after the stop
// has been carried out and the voices have ended.
std::vector<u32> Sounding() {
  std::vector<u32> ids;
  for (AudioHandle* h = test_sound->m_pHandleList; h != nullptr; h = h->m_pNext)
    if (orvAuPly_GetStatus(h->m_pPlayer[0].m_pPlayer) == 2) ids.insert(ids.begin(), h->m_pPlayer[0].m_uCueId);
  return ids;
}

TEST(CueRequests, Stops) {
  struct Row {
    const char* name;
    std::function<void()> stop;
    std::vector<u32> left;  // the ids still sounding, oldest first
    int handles;            // handles after the next pass
  };
  // One-shots 0x1F430A40, 0x00000A41 and 0x00000B40, and a kept 0x00770A40.
  const std::vector<Row> rows = {
      {"stop all", [] { vrbAudio_stop_all(); }, {}, 1},
      {"cue id", [] { test_audio_stop_cue_id(0x00000A40, false); }, {0x00000A41, 0x00000B40, 0x00770A40}, 3},
      {"cue id, kept too", [] { test_audio_stop_cue_id(0x12340A40, true); }, {0x00000A41, 0x00000B40}, 3},
      {"cue sheet", [] { test_audio_stop_cuesheet(10); }, {0x00000B40}, 2},
      {"cue sheet 91", [] { test_audio_stop_cuesheet(91); }, {0x1F430A40, 0x00000A41, 0x00000B40, 0x00770A40}, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Rig rig;
    Rig::loadAll();
    for (u32 id : {0x1F430A40u, 0x00000A41u, 0x00000B40u}) ASSERT_TRUE(vrbAudio_request_add_base(id, 0, false));
    ASSERT_NE(test_sound->request3d_add_base(0x00770A40, {0, 0, -10}, true, AU_PAN_3D, false), 0);
    Rig::frame();
    row.stop();
    for (AudioHandle* h = test_sound->m_pHandleList; h != nullptr; h = h->m_pNext)
      EXPECT_EQ(h->m_iFlags, h->m_pPlayer[0].m_uCueId == 0x00770A40 ? AU_HANDLE_KEEP : AU_HANDLE_ONESHOT);
    for (int i = 0; i < 20; i++) {
      rig.render(480);
      Rig::frame();
    }
    EXPECT_EQ(Sounding(), row.left);
    EXPECT_EQ(Rig::handleCount(), row.handles);
  }
}

TEST(CueRequests, TheSoundRestartKeepsOnlyTheThreeReservedCues) {
  Rig rig;
  Rig::loadAll();
  ASSERT_TRUE(vrbAudio_request_add_base(0x1F010F02, 0, false));  // ends before the restart
  Rig::frame();
  rig.render(1000);
  Rig::frame();
  ASSERT_TRUE(vrbAudio_request_add_base(0x1F010F00, 0, false));
  const s32 kept = test_sound->request3d_add_base(0x1F010F01, {0, 0, -10}, true, AU_PAN_3D, false);
  const s32 other = test_sound->request3d_add_base(0x00000A40, {0, 0, -10}, true, AU_PAN_3D, false);
  ASSERT_TRUE(vrbAudio_request_add_base(0x1F010F03, 0, false));
  Rig::frame();
  ASSERT_EQ(Rig::handleCount(), 5);

  vrbAudio_sound_restart();
  std::vector<u32> left;
  for (AudioHandle* h = test_sound->m_pHandleList; h != nullptr; h = h->m_pNext)
    left.push_back(h->m_pPlayer[0].m_uCueId);
  EXPECT_EQ(left, (std::vector<u32>{0x1F010F01, 0x1F010F00}));
  EXPECT_NE(test_sound->find_handle(kept), nullptr);
  EXPECT_EQ(test_sound->find_handle(other), nullptr);  // a kept handle's id stops working
  rig.settle();
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
}

TEST(CueRequests, TheReverbSendOfPositionalRequests) {
  Rig rig;
  Rig::loadAll();
  struct Row {
    long preset;
    float level;
    int result;
    float send;  // the first wet send after the call
  };
  const Row rows[] = {
      {26, 0.5f, 0, 0.0f}, {25, 0.5f, 1, 0.5f}, {-1, -1.0f, 1, 0.5f}, {0, 0.25f, 1, 0.25f}, {-1, 0.0f, 1, 0.0f}};
  u32 cue = kSheet10;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.preset);
    EXPECT_EQ(setSoundEffectPriset(static_cast<s32>(row.preset), row.level), row.result);
    ASSERT_TRUE(vrbAudio_request3d_add_base(cue++, 0, {0, 0, -10}, false, false));
    EXPECT_EQ(Rig::newest().m_pPlayer->settings.level[8], row.send);
    ASSERT_TRUE(vrbAudio_request_add_base(cue++, 0, false));
    EXPECT_EQ(Rig::newest().m_pPlayer->settings.wetOverride, 0);  // one-shots keep the sheet's sends
    Rig::frame();
  }
}

TEST(CueRequests, TheContinuePausePausesKeptPlayersOnly) {
  Rig rig;
  Rig::loadAll();
  ASSERT_TRUE(vrbAudio_request_add_base(kLoop10, 0, false));
  const s32 kept = test_sound->request3d_add_base(kLoop10 + 1, {0, 0, -10}, true, AU_PAN_3D, false);
  Rig::frame();
  _orvauply_obj* oneShot = test_sound->m_pHandleList->m_pNext->m_pPlayer[0].m_pPlayer;
  _orvauply_obj* keptPlayer = test_sound->find_handle(kept)->m_pPlayer[0].m_pPlayer;
  g_bContinuePause = true;
  Rig::frame();
  EXPECT_EQ(orvAuPly_IsPaused(keptPlayer), 1);
  EXPECT_EQ(orvAuPly_IsPaused(oneShot), 0);
  g_bContinuePause = false;
  Rig::frame();
  EXPECT_EQ(orvAuPly_IsPaused(keptPlayer), 0);
}

TEST(CueRequests, HandleIdsNameLiveHandlesOnly) {
  Rig rig;
  EXPECT_EQ(test_sound->find_handle(0), nullptr);
  EXPECT_EQ(test_sound->find_handle(-5), nullptr);
  AudioHandle* first = test_sound->create_handle(1);
  ASSERT_NE(first, nullptr);
  const s32 id = first->m_iId;
  EXPECT_GT(id, 0);
  EXPECT_EQ(test_sound->find_handle(id), first);
  test_sound->free_handle(first);
  EXPECT_EQ(test_sound->find_handle(id), nullptr);
  AudioHandle* second = test_sound->create_handle(1);  // the same slot, another generation
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->m_iId, id);
  EXPECT_EQ(test_sound->find_handle(id), nullptr);
  EXPECT_EQ(test_sound->find_handle(second->m_iId), second);
  // A slot's generations wrap without ever giving 0 or a negative id.
  test_sound->m_uGeneration[0] = 0x03FFFFFF;
  test_sound->m_uGeneration[1] = 0x03FFFFFF;
  AudioHandle* wrapped = test_sound->create_handle(1);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_GT(wrapped->m_iId, 0);
}

// The frame pass's footstep test on a kept player: a replay each time the
// gathered distance reaches the step, the rest carried (at most one step);
// nothing gathers during the continue pause.
TEST(CueRequests, FootstepsReplayOncePerStepAndWaitDuringTheContinuePause) {
  Rig rig;
  Rig::loadAll();
  const s32 id = test_sound->request3d_add_base(kLoop10, {0, 0, -10}, true, AU_PAN_3D, false);
  ASSERT_NE(id, 0);
  AUPlayer& p = test_sound->find_handle(id)->m_pPlayer[0];
  p.m_fFootStep = 10;
  p.m_fFootMove = 4;
  const struct {
    bool pause;
    float accum;  // after the pass
    bool replayed;
  } passes[] = {{false, 4, false}, {false, 8, false}, {false, 2, true}, {true, 2, false},
                {true, 2, false},  {false, 6, false}, {false, 0, true}, {false, 4, false}};
  int index = 0;
  for (const auto& pass : passes) {
    SCOPED_TRACE(index++);
    g_bContinuePause = pass.pause;
    Rig::frame();
    EXPECT_EQ(p.m_fFootAccum, pass.accum);
    EXPECT_EQ(p.m_iFrameCount == -1, pass.replayed);  // a replay starts the count again
  }
  // A step of 25 in one frame replays once and carries one step, not more.
  p.m_fFootMove = 25;
  Rig::frame();
  EXPECT_EQ(p.m_fFootAccum, 10);

  // Once the sheets are gone a step has nothing to play, and asks nothing
  // of the synthesiser.
  p.m_fFootMove = p.m_fFootAccum = 0;
  vrbAudio_delete_csb_data();
  rig.settle();
  ASSERT_EQ(vrbAudio_delete_csb_data(), 1);
  p.m_fFootMove = 25;
  Rig::frame();
  EXPECT_EQ(p.m_iFrameCount, -1);
  EXPECT_EQ(orvAuPly_GetStatus(p.m_pPlayer), 0);
  EXPECT_TRUE(Rig::SynthErrors().empty());
}

}  // namespace

}  // namespace cue_request_test
