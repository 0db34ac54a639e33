// Kept, footstep and channel handles through the owners' calls: the gates of
// every call, a kept cue's life until its release, empty handles and cues on
// a handle's player, positional cues on kept handles, footsteps.
#include <functional>
#include <string>
#include <vector>

#include "audio/frontend/tests/cue_rig.h"
#include "audio/synth/orvau_local.h"
#include "engine/math/Random.h"

namespace keep_test {

namespace {

using cuetest::Rig;
using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr u32 kSheet10 = 0x0A00;  // cue 0 of sheet 10, a 10 ms tone
constexpr u32 kLoop10 = 0x0A40;   // its first looping cue
constexpr u32 kGroup9 = 0x00FF0902;
const u32 kGroup9Members[] = {0x000E0905, 0x000E0906, 0x000E0907, 0x000E0904};
const _sVector3d kAhead = {0, 0, -10};
const _sVector3d kLeft = {-10, 0, 0};

AudioHandle* H(int id) { return test_sound->find_handle(id); }
AUPlayer& P(int id) { return H(id)->m_pPlayer[0]; }
bool Sounding(int id) {
  const s32 s = orvAuPly_GetStatus(P(id).m_pPlayer);
  return s == 1 || s == 2;
}
void ExpectDry(const AUPlayer& p, std::vector<float> want) {
  for (int i = 0; i < 6; i++) EXPECT_NEAR(p.m_dry.level[i], want[static_cast<size_t>(i)], 1e-5f) << i;
}

enum Gate : unsigned { kCue = 1, kAttract = 2, kScene = 4, kAll = 7 };

// Each call once on a kept handle playing a loop. Columns: name, the gates
// that refuse it, whether it takes a handle id, the call.
struct Call {
  const char* name;
  unsigned gates;
  bool takesId;
  std::function<int(int id)> call;
};

const std::vector<Call>& Calls() {
  static const std::vector<Call> calls = {
      {"request3d_keep", kAll, false,
       [](int) { return vrbAudio_request3d_keep_add_base(kLoop10 + 1, 0, kAhead, false, false); }},
      {"request_keep", kAll, false, [](int) { return vrbAudio_request_keep_add_base(kLoop10 + 2, 0, false, false); }},
      {"request_keep, reserve", kAll, false, [](int) { return vrbAudio_request_keep_add_base(0, 0, true, false); }},
      {"get3d_keep", kAttract, false, [](int) { return vrbAudio_get3d_keep_add_base(); }},
      {"get3d_keep_with_cue", kAttract, false,
       [](int) { return vrbAudio_get3d_keep_with_cue_add_base(10.0f, kSheet10); }},
      {"request3d_id", kAll, true,
       [](int id) { return static_cast<int>(vrbAudio_request3d_id_add_base(id, kLoop10 + 3, 0, kLeft, false, false)); }},
      {"request_channel", kAll, true, [](int id) { return vrbAudio_request_channel_add_base(id, kLoop10 + 4, 0, false); }},
      {"update3d_keep", kAttract, true, [](int id) { return vrbAudio_update3d_keep_add_base(id, kLeft); }},
      {"update3d_foot", kAttract, true, [](int id) { return vrbAudio_update3d_foot_add_base(id, kLeft, 5.0f); }},
      {"stop_keep", kAttract, true, [](int id) { return vrbAudio_stop_keep_add_base(id); }},
      {"release3d_keep", kAttract, true, [](int id) { return vrbAudio_release3d_keep_add_base(id, false); }},
      {"release_keep", kAttract, true, [](int id) { return vrbAudio_release_keep_add_base(id, true); }},
      {"pan local", 0, true, [](int id) { return vrbAudio_change3d_id_type_3d_pan_local(id); }},
      {"check playing", 0, true, [](int id) { return static_cast<int>(vrbAudio_check_playing_handle(id)); }},
  };
  return calls;
}

TEST(KeptHandles, EveryCallBehindItsGates) {
  Rig rig;
  Rig::loadAll();
  const int stale = vrbAudio_get3d_keep_add_base();
  vrbAudio_sound_restart();  // ids stop working after a restart
  struct Closed {
    const char* name;
    unsigned gate;
    std::function<void(Rig&, bool)> close;
  };
  const Closed closings[] = {
      {"all open", 0, [](Rig&, bool) {}},
      {"effects off", kCue, [](Rig& r, bool on) { r.sound->m_bEnableSE = on ? 0 : 1; }},
      {"attract sound off", kAttract, [](Rig&, bool on) { bEvasin = on; }},
      {"story scene busy", kScene, [](Rig& r, bool on) { r.scene.m_bIdle = !on; }},
  };
  for (const Closed& closed : closings) {
    for (const Call& c : Calls()) {
      SCOPED_TRACE(std::string(closed.name) + ", " + c.name);
      const int kept = vrbAudio_request3d_keep_add_base(kLoop10, 0, kAhead, false, false);
      ASSERT_NE(kept, 0);
      Rig::frame();
      closed.close(rig, true);
      const int result = c.call(kept);
      closed.close(rig, false);
      const bool passes = (c.gates & closed.gate) == 0;
      EXPECT_EQ(result != 0, passes);
      if (!passes && c.takesId) {
        // Nothing moved, stopped or released: the handle stays kept.
        ASSERT_NE(H(kept), nullptr);
        EXPECT_EQ(H(kept)->m_iFlags, AU_HANDLE_KEEP);
        EXPECT_EQ(P(kept).m_vPos.x, kAhead.x);
        EXPECT_EQ(P(kept).m_fFootMove, 0.0f);
        EXPECT_EQ(P(kept).m_uCueId, kLoop10);
        EXPECT_TRUE(Sounding(kept));
      }
      if (c.takesId && closed.gate == 0) {
        for (int bad : {0, -kept, stale}) EXPECT_EQ(c.call(bad), 0) << bad;
      }
      vrbAudio_sound_restart();
      Rig::frame();
    }
  }
}

TEST(KeptHandles, AKeptCueLivesUntilItsOwnerReleasesIt) {
  Rig rig;
  Rig::loadAll();
  // A kept one-shot cue outlives its sound; its id plays the next cue.
  const int kept = vrbAudio_request3d_keep_add_base(kSheet10 + 1, 0, kAhead, false, false);
  ASSERT_NE(kept, 0);
  Rig::frame();
  rig.settle();
  Rig::frames(3);
  ASSERT_NE(H(kept), nullptr);
  EXPECT_FALSE(vrbAudio_check_playing_handle(kept));
  ASSERT_TRUE(vrbAudio_request3d_id_add_base(kept, kSheet10 + 2, 0, kAhead, false, false));
  EXPECT_TRUE(vrbAudio_check_playing_handle(kept));

  // Released to let it finish: it lives while it sounds, and the frame pass
  // that finds it ended frees it.
  ASSERT_EQ(vrbAudio_release3d_keep_add_base(kept, true), 1);
  EXPECT_EQ(H(kept)->m_iFlags, AU_HANDLE_RELEASED | AU_HANDLE_ONESHOT);
  EXPECT_EQ(P(kept).m_pPlayer->stopRequested, 0);
  // Frame passes while the handle's player sounds; the handle must live
  // through them.
  auto passesWhileSounding = [&](int id) {
    _orvauply_obj* player = P(id).m_pPlayer;
    int passes = 0;
    for (; orvAuPly_GetStatus(player) == 1 || orvAuPly_GetStatus(player) == 2; passes++) {
      if (passes == 100) break;
      rig.render(480);
      Rig::frame();
      if (H(id) == nullptr) return -1;
    }
    return passes;
  };
  EXPECT_GT(passesWhileSounding(kept), 0);
  Rig::frame();
  EXPECT_EQ(H(kept), nullptr);

  // Released without: stopped at once, freed once silent.
  const int loop = vrbAudio_request3d_keep_add_base(kLoop10, 0, kAhead, false, false);
  Rig::frame();
  ASSERT_TRUE(vrbAudio_check_playing_handle(loop));
  ASSERT_EQ(vrbAudio_release_keep_add_base(loop, false), 1);
  EXPECT_EQ(P(loop).m_pPlayer->stopRequested, 1);
  const int passes = passesWhileSounding(loop);
  EXPECT_GT(passes, 0);
  EXPECT_LT(passes, 5);  // a loop: only the stop ends it
  Rig::frame();
  EXPECT_EQ(H(loop), nullptr);
  EXPECT_EQ(vrbAudio_update3d_keep_add_base(loop, kAhead), 0);
  EXPECT_EQ(vrbAudio_release_keep_add_base(loop, false), 0);
}

TEST(KeptHandles, EmptyHandlesAndCuesOnAHandlesPlayer) {
  Rig rig;
  // Before the sheets load: a cue on a kept handle needs its sheet, an empty
  // handle or a footstep handle without a step does not.
  EXPECT_EQ(vrbAudio_request_keep_add_base(kLoop10, 0, false, false), 0);
  EXPECT_EQ(vrbAudio_get3d_keep_with_cue_add_base(10.0f, kSheet10), 0);
  const int stepless = vrbAudio_get3d_keep_with_cue_add_base(0.0f, kSheet10);
  ASSERT_NE(stepless, 0);
  EXPECT_EQ(P(stepless).m_fFootStep, 0.0f);
  EXPECT_EQ(P(stepless).m_uCueId, kCueNone);
  const int reserve = vrbAudio_request_keep_add_base(kLoop10, 0, true, false);
  ASSERT_NE(reserve, 0);
  const int empty3d = vrbAudio_get3d_keep_add_base();
  ASSERT_NE(empty3d, 0);
  Rig::loadAll();
  for (int id : {stepless, reserve, empty3d}) {
    ASSERT_NE(H(id), nullptr);
    EXPECT_EQ(H(id)->m_iFlags, AU_HANDLE_KEEP);
    EXPECT_EQ(P(id).m_pPlayer->status, 0);
  }
  EXPECT_EQ(P(reserve).m_iPanMode, AU_PAN_NONE);
  EXPECT_EQ(P(empty3d).m_iPanMode, AU_PAN_3D);

  // A cue on the handle's player: the id's low byte of its sheet, with no
  // random draw, no pan, no budget count and no same-cue entry.
  _sRandom::initRandMT(7);
  const u32 nextDraw = _sRandom::getRandMT_U32();
  _sRandom::initRandMT(7);
  const int sameCue = test_sound->m_iSameCueNum;
  for (int twice = 0; twice < 2; twice++) {
    ASSERT_EQ(vrbAudio_request_channel_add_base(reserve, kGroup9, 0, false), 1);
    EXPECT_EQ(P(reserve).m_uCueId, kGroup9);
    EXPECT_EQ(P(reserve).m_pPlayer->cueId, 2);
    EXPECT_EQ(P(reserve).m_pPlayer->sheet, test_sound->m_cuesheet[9].m_pSheet);
    EXPECT_EQ(P(reserve).m_iSameCueFrames, 0);
  }
  EXPECT_EQ(P(reserve).m_iPanMode, AU_PAN_NONE);
  EXPECT_EQ(P(reserve).m_pPlayer->settings.dryOverride, 0);

  // A kept cue without position follows the same rules.
  const int plain = vrbAudio_request_keep_add_base(kGroup9, 0, false, false);
  ASSERT_NE(plain, 0);
  EXPECT_EQ(P(plain).m_uCueId, kGroup9);
  EXPECT_EQ(P(plain).m_pPlayer->cueId, 2);
  EXPECT_EQ(P(plain).m_pPlayer->settings.dryOverride, 0);
  EXPECT_EQ(_sRandom::getRandMT_U32(), nextDraw);
  EXPECT_EQ(test_sound->m_iRequestCount, 0);
  EXPECT_EQ(test_sound->m_iSameCueNum, sameCue);

  // Sheets above 90 say so; a positional cue on a handle without pan gets
  // no sends.
  rig.console.clear();
  EXPECT_EQ(vrbAudio_request_keep_add_base(0x5B00, 0, false, false), 0);
  EXPECT_EQ(vrbAudio_request_channel_add_base(reserve, 0x5B00, 0, false), 0);
  EXPECT_EQ(vrbAudio_request3d_id_add_base(reserve, 0x5B00, 0, kAhead, false, false), false);
  int said = 0;
  for (const std::string& line : rig.console.lines()) said += line.find("no match [cuesheet_no: 91]") != std::string::npos;
  EXPECT_EQ(said, 3);
  ASSERT_TRUE(vrbAudio_request3d_id_add_base(reserve, kLoop10, 0, kAhead, false, false));
  EXPECT_EQ(P(reserve).m_pPlayer->settings.dryOverride, 0);
  Rig::frames(5);
  EXPECT_NE(H(reserve), nullptr);
}

TEST(KeptHandles, PositionalCuesOnAKeptHandle) {
  Rig rig;
  Rig::loadAll();
  const int kept = vrbAudio_request3d_keep_add_base(kLoop10, 0, kAhead, false, false);
  ASSERT_NE(kept, 0);
  Rig::frame();
  ASSERT_TRUE(Sounding(kept));

  // The sounding cue stops and the new one starts in the same call, panned
  // at once; admitted, but neither counted nor locked.
  const int requests = test_sound->m_iRequestCount;
  const int sameCue = test_sound->m_iSameCueNum;
  ASSERT_TRUE(vrbAudio_request3d_id_add_base(kept, kLoop10 + 1, 0, kLeft, false, true));
  AUPlayer& p = P(kept);
  EXPECT_EQ(p.m_uCueId, kLoop10 + 1);
  EXPECT_EQ(p.m_pPlayer->cueId, 0x41);
  EXPECT_EQ(p.m_pPlayer->status, 1);
  EXPECT_TRUE(p.m_bTrack);
  EXPECT_EQ(p.m_iFrameCount, -1);
  EXPECT_EQ(p.m_iSameCueFrames, 0);
  ExpectDry(p, {0.5f, 0, 0.15f, 0, 0, 1});
  EXPECT_EQ(test_sound->m_iRequestCount, requests);
  EXPECT_EQ(test_sound->m_iSameCueNum, sameCue);
  for (int i = 0; i < 10; i++) {
    rig.render(480);
    Rig::frame();
  }
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 1);

  // The admission refuses a used-up budget and a cue locked this frame.
  for (u32 i = 0; i < 6; i++) ASSERT_TRUE(vrbAudio_request_add_base(kSheet10 + i, 0, false));
  EXPECT_FALSE(vrbAudio_request3d_id_add_base(kept, kLoop10 + 2, 0, kAhead, false, false));
  Rig::frame();
  ASSERT_TRUE(vrbAudio_request_add_base(kSheet10 + 7, 0, false));
  EXPECT_FALSE(vrbAudio_request3d_id_add_base(kept, kSheet10 + 7, 0, kAhead, false, false));
  EXPECT_EQ(p.m_uCueId, kLoop10 + 1);
  EXPECT_TRUE(vrbAudio_request3d_id_add_base(kept, kLoop10 + 2, 0, kAhead, false, false));

  // Pan mode 2 takes the position as listener coordinates: with the camera
  // turned left, a source at -x is ahead for a positional handle and to the
  // left for a local one.
  rig.main.m_pCameraManager->getCamera(acpCameraManager::CAMERA_GAME)->mtxView = {
      {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}};
  const int local = vrbAudio_get3d_keep_add_base();
  ASSERT_EQ(vrbAudio_change3d_id_type_3d_pan_local(local), 1);
  EXPECT_EQ(P(local).m_iPanMode, AU_PAN_LOCAL);
  ASSERT_TRUE(vrbAudio_request3d_id_add_base(local, kLoop10 + 3, 0, kLeft, false, false));
  ExpectDry(P(local), {0.5f, 0, 0.15f, 0, 0, 1});
  ASSERT_TRUE(vrbAudio_request3d_id_add_base(kept, kLoop10 + 4, 0, kLeft, false, false));
  ExpectDry(P(kept), {0.5f, 0.5f, 0, 0, 0, 1});
}

TEST(KeptHandles, FootstepsThroughTheOwnersCalls) {
  Rig rig;
  Rig::loadAll();
  // The group resolves once, now: every step plays the same member.
  _sRandom::initRandMT(5);
  const u32 firstDraw = _sRandom::getRandMT_U32();
  const u32 secondDraw = _sRandom::getRandMT_U32();
  _sRandom::initRandMT(5);
  const int foot = vrbAudio_get3d_keep_with_cue_add_base(10.0f, kGroup9);
  ASSERT_NE(foot, 0);
  const u32 member = kGroup9Members[firstDraw % 4];
  EXPECT_EQ(P(foot).m_uCueId, member);
  EXPECT_EQ(P(foot).m_iPanMode, AU_PAN_3D);
  EXPECT_EQ(P(foot).m_pPlayer->status, 0);  // nothing sounds before the first step

  // The owner sets 4 a frame once; it counts every frame against a step of
  // 10, the remainder carried.
  ASSERT_EQ(vrbAudio_update3d_foot_add_base(foot, kAhead, 4.0f), 1);
  std::vector<int> replays;
  auto run = [&](int from, int to) {
    for (int frame = from; frame <= to; frame++) {
      Rig::frame();
      rig.render(800);
      if (P(foot).m_iFrameCount == -1 && Sounding(foot)) {
        replays.push_back(frame);
        EXPECT_EQ(P(foot).m_pPlayer->cueId, cueNumberOf(member));
      }
    }
  };
  run(1, 12);
  EXPECT_EQ(replays, (std::vector<int>{3, 5, 8, 10}));
  EXPECT_EQ(P(foot).m_uCueId, member);
  EXPECT_EQ(_sRandom::getRandMT_U32(), secondDraw);

  // A replay asks for no admission: it plays with the budget used up.
  for (u32 i = 0; i < 6; i++) ASSERT_TRUE(vrbAudio_request_add_base(kSheet10 + i, 0, false));
  run(13, 13);
  EXPECT_EQ(replays.back(), 13);
  // It counts against the budget (3 requests and the replay use up the 4 of
  // this frame) and locks its cue (the last entry of the same-cue list).
  Rig::frame();
  rig.render(800);
  ASSERT_EQ(test_sound->m_iRequestLimit, 4);
  for (u32 i = 6; i < 9; i++) ASSERT_TRUE(vrbAudio_request_add_base(kSheet10 + i, 0, false));
  run(15, 15);
  EXPECT_EQ(replays.back(), 15);
  EXPECT_EQ(test_sound->m_iRequestLimit, testSound::kRequestBudgetAfterLimit);
  ASSERT_GT(test_sound->m_iSameCueNum, 0);
  EXPECT_EQ(test_sound->m_sameCue[test_sound->m_iSameCueNum - 1].id, member);
  EXPECT_EQ(test_sound->m_sameCue[test_sound->m_iSameCueNum - 1].frames, debug_limit_same_cue);

  // A new distance of 0 stops the steps.
  ASSERT_EQ(vrbAudio_update3d_foot_add_base(foot, kAhead, 0.0f), 1);
  run(16, 22);
  EXPECT_EQ(replays.back(), 15);

  // Nothing gathers once the handle is released. A step first, so that the
  // player sounds (no mix is rendered, so it goes on sounding).
  ASSERT_EQ(vrbAudio_update3d_foot_add_base(foot, kAhead, 12.0f), 1);
  Rig::frame();
  ASSERT_EQ(P(foot).m_iFrameCount, -1);
  ASSERT_EQ(P(foot).m_fFootAccum, 2.0f);
  ASSERT_EQ(vrbAudio_release3d_keep_add_base(foot, true), 1);
  Rig::frame();
  ASSERT_NE(H(foot), nullptr);
  EXPECT_EQ(P(foot).m_fFootAccum, 2.0f);
}

}  // namespace

}  // namespace keep_test
