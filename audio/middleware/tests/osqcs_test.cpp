// The cue-sheet sound: the fader's table, the cross-fade with the game's
// settings run pass by pass (each framework-1 main step runs the sound's
// server once), the start, stop and pause cases, the voice highlight, OMQ
// mode, work sizes and errors.
#include <functional>
#include <set>

#include "audio/middleware/acs_local.h"
#include "audio/middleware/omqmux/omqmux.h"
#include "audio/middleware/osqt_hn.h"
#include "audio/middleware/owq.h"
#include "audio/middleware/tests/talk_rig.h"

namespace osqcs_test {

using namespace talktest;

namespace {

// The game's parameter.
OSQCS_CPRM GameCprm() { return OSQCS_CPRM{1, 2, 48000, 4, 1, 1, 1, 0, 0, 0}; }

class CsRig : public Rig {
 public:
  CsRig() { EXPECT_EQ(OSQCS_Init(), 1); }
  ~CsRig() { OSQCS_Finish(); }

  OSQCS make(OSQCS_CPRM p = GameCprm()) {
    m_work.emplace_back((size_t)OSQCS_CalcWorkCprm(&p) + 64);
    u8* at = m_work.back().data() + (8 - reinterpret_cast<uintptr_t>(m_work.back().data()) % 8) % 8;
    return OSQCS_Create(&p, at, OSQCS_CalcWorkCprm(&p));
  }
  // The game's fade settings.
  static void GameFades(OSQCS s) {
    OSQCS_SetFadeOutTime(s, 60);
    OSQCS_SetFadeInTime(s, 60);
    OSQCS_SetVolChangeTime(s, 60);
    OSQCS_SetFadeInStartOffset(s, 0);
    OSQCS_SetFadeEndDelay(s, 60);
  }
  // Passes until `done` or `most` passes.
  template <typename F>
  s32 until(F done, s32 most = 2000) {
    s32 n = 0;
    while (n < most && !done()) {
      pass();
      n++;
    }
    return n;
  }

 private:
  std::vector<std::vector<u8>> m_work;
};

std::vector<s32> g_events;
void Record(OSQCS, s32 event) { g_events.push_back(event); }

Bytes Long(double hz) { return Encode(Osq(2), Tone(2, 48000 * 6, hz)); }

s32 Vol(OSQT t) { return OSQT_GetOutVol(t); }

}  // namespace

// Speeds, conversions, delays, cancel, complete and the callbacks, by table.
TEST(CueSheetFader, Table) {
  struct {
    s32 vol;
    s32 linear;
  } conv[] = {{0, 3238200}, {-960, 0}, {-200, 323820}, {-1200, 0}, {50, 3238200}};
  for (const auto& c : conv) EXPECT_EQ(acsfdr_ToLinear(c.vol, 0), c.linear) << c.vol;
  struct {
    s32 linear;
    s32 vol;
  } back[] = {{3238200, 0}, {0, -960}, {323820, -200}, {-5, -960}};
  for (const auto& c : back) EXPECT_EQ(acsfdr_ToVolume(c.linear, 0), c.vol) << c.linear;
  EXPECT_NE(acsfdr_ToVolume(acsfdr_ToLinear(-100, 1), 1), -100) << "mode 1's formulas are not each other's inverse";

  struct Row {
    s32 from, target, time, delay;
    s32 speed;
    u8 state;  // right after FadeVol
    s32 vol;
  } rows[] = {
      {-960, 0, 60, 0, 53970, ACSFDR_STAT_WAIT, -960},
      {0, -960, 60, 0, -53970, ACSFDR_STAT_WAIT, 0},
      {-960, -200, 7, 0, 323820 / 7, ACSFDR_STAT_WAIT, -960},
      {-960, 0, 0, 0, 3238200, ACSFDR_STAT_MOVE, 0},
      {0, -960, -5, 0, 3238200, ACSFDR_STAT_MOVE, -960},
      {-960, 0, 0, 3, 3238200, ACSFDR_STAT_WAIT, -960},
  };
  for (const Row& r : rows) {
    ACSFDR_OBJ f;
    ACSFDR_Init(&f);
    ACSFDR_SetVolume(&f, r.from);
    ACSFDR_FadeVol(&f, r.target, r.time, r.delay, 0);
    EXPECT_EQ(f.speed, r.speed) << r.from << " to " << r.target << " in " << r.time;
    EXPECT_EQ(f.state, r.state) << r.from << " to " << r.target;
    EXPECT_EQ(f.vol, r.vol) << r.from << " to " << r.target;
  }

  // Start delay 5, 10 ticks, end delay 3: the callbacks at ticks 5 and 17.
  std::vector<std::pair<s32, s32>> calls;
  s32 tick = 0;
  auto cb = [](void* obj, s32 event) {
    auto* c = static_cast<std::pair<std::vector<std::pair<s32, s32>>*, s32*>*>(obj);
    c->first->emplace_back(*c->second, event);
  };
  std::pair<std::vector<std::pair<s32, s32>>*, s32*> ctx{&calls, &tick};
  ACSFDR_OBJ f;
  ACSFDR_Init(&f);
  ACSFDR_SetCallbacks(&f, cb, &ctx, 1, cb, &ctx, 4);
  ACSFDR_FadeVol(&f, 0, 10, 5, 3);
  for (tick = 1; tick <= 30 && f.state != ACSFDR_STAT_IDLE; tick++) ACSFDR_Process(&f);
  EXPECT_EQ(calls, (std::vector<std::pair<s32, s32>>{{5, 1}, {17, 4}}));
  EXPECT_EQ(f.vol, 0);

  // Cancel turns the fade around from where it is; complete ends it now.
  calls.clear();
  ACSFDR_FadeVol(&f, -960, 10, 0, 0);
  for (s32 i = 0; i < 4; i++) ACSFDR_Process(&f);
  const s32 mid = f.vol;
  ACSFDR_CancelFading(&f);
  EXPECT_EQ(f.target, 0);
  EXPECT_EQ(f.prev_target, -960);
  EXPECT_GT(f.speed, 0);
  ACSFDR_Process(&f);
  EXPECT_GT(f.vol, mid);
  ACSFDR_CompleteFadingNow(&f);
  EXPECT_EQ(f.vol, 0);
  EXPECT_EQ(f.state, ACSFDR_STAT_IDLE);
  EXPECT_EQ(calls.size(), 2u) << "the start, then the end of the completed fade";
}

// The game's settings: B starts while A plays, waits paused at -960 until
// its talk plays, then over 60 runs A falls to -960 while B rises; 60 runs
// later A's talk is stopped; the events reach the callback.
TEST(CueSheetSound, CrossFadeWithTheGamesSettings) {
  CsRig rig;
  rig.file("a.osq", Long(300));
  rig.file("b.osq", Long(700));
  OSQCS s = rig.make();
  ASSERT_NE(s, nullptr);
  CsRig::GameFades(s);
  OSQCS_SetCbFunc(s, Record);
  OSQCS_StartFname(s, "a.osq");
  OSQT a = OSQCS_GetActiveOsqt(s);
  rig.until([&] { return OSQCS_GetFadeStat(s) == 0; });
  EXPECT_EQ(Vol(a), 0);
  EXPECT_EQ(OSQCS_GetStat(s), OSQCS_STAT_PLAYING);

  g_events.clear();
  OSQCS_StartFname(s, "b.osq");
  OSQT b = OSQCS_GetActiveOsqt(s);
  ASSERT_NE(a, b);
  EXPECT_EQ(OSQCS_GetNextOsqt(s), a);
  s32 held = 0;
  while (held < 100 && OSQT_GetStat(b) != OSQT_STAT_PLAYING) {
    EXPECT_EQ(Vol(b), -960);
    EXPECT_EQ(Vol(a), 0);
    EXPECT_EQ(OSQT_GetStatPause(b), 1) << "held paused";
    rig.pass();
    held++;
  }
  rig.until([&] { return Vol(b) > -960; }, 10);
  EXPECT_EQ(OSQT_GetStatPause(b), 0);
  EXPECT_LT(Vol(a), 0);
  for (s32 run = 1; run < 60; run++) {
    EXPECT_GT(Vol(a), -960) << run;
    EXPECT_LT(Vol(b), 0) << run;
    rig.pass();
  }
  EXPECT_EQ(Vol(a), -960);
  EXPECT_EQ(Vol(b), 0);
  for (s32 run = 0; run < 59; run++) rig.pass();
  EXPECT_NE(OSQT_GetStat(a), OSQT_STAT_STOP) << "the end delay";
  rig.pass();
  EXPECT_EQ(OSQT_GetStat(a), OSQT_STAT_STOP);
  EXPECT_EQ(OSQCS_GetFadeStat(s), 0);
  ASSERT_EQ(g_events.size(), 5u);
  EXPECT_EQ(std::set<s32>(g_events.begin(), g_events.begin() + 2), (std::set<s32>{OSQCS_EVENT_FADEOUT_START,
                                                                                    OSQCS_EVENT_FADEIN_START}));
  EXPECT_EQ(std::set<s32>(g_events.begin() + 2, g_events.begin() + 4), (std::set<s32>{OSQCS_EVENT_FADEOUT_END,
                                                                                        OSQCS_EVENT_FADEIN_END}));
  EXPECT_EQ(g_events.back(), OSQCS_EVENT_ALL_END);
}

// The cross-fade in the mix: per 10 ms window, the energy of A's tone
// falls while B's rises (what the WAV sink is written).
TEST(CueSheetSound, CrossFadeInTheMix) {
  CsRig rig;
  OSQCS s = rig.make();
  const Bytes a = Long(300), b = Long(1200);
  OSQCS_SetFadeOutTime(s, 30);
  OSQCS_SetFadeInTime(s, 30);
  OSQCS_SetFadeEndDelay(s, 0);
  OSQCS_StartMem(s, a.data(), (s32)a.size());
  rig.until([&] { return OSQCS_GetFadeStat(s) == 0; });
  rig.mix.clear();
  OSQCS_StartMem(s, b.data(), (s32)b.size());
  rig.until([&] { return OSQCS_GetFadeStat(s) == 0; });
  for (s32 i = 0; i < 10; i++) rig.pass();
  // Goertzel energy of a frequency in 480-sample windows of front left.
  const std::vector<s16> left = rig.port(0);
  auto energy = [&](double hz, size_t w) {
    const double k = 2 * std::cos(2 * M_PI * hz / 48000);
    double s1 = 0, s2 = 0;
    for (size_t i = w * 480; i < (w + 1) * 480 && i < left.size(); i++) {
      const double s0 = left[i] + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
  };
  const size_t windows = left.size() / 480;
  ASSERT_GT(windows, 40u);
  EXPECT_GT(energy(300, 0), 100 * energy(1200, 0)) << "A alone at first";
  EXPECT_GT(energy(1200, windows - 1), 100 * energy(300, windows - 1)) << "B alone at the end";
  size_t cross = 0;
  for (size_t w = 0; w < windows && cross == 0; w++)
    if (energy(1200, w) > energy(300, w)) cross = w;
  EXPECT_GT(cross, 0u);
  EXPECT_LT(energy(300, cross + 10), energy(300, cross > 10 ? cross - 10 : 0)) << "A falls";
}

// Starts over a playing or fading piece, offsets, stops and pauses, each from
// a fresh sound.
TEST(CueSheetSound, Cases) {
  CsRig rig;
  const Bytes a = Long(300), b = Long(700), c = Long(900);
  auto start = [](OSQCS s, const Bytes& f) { OSQCS_StartMem(s, f.data(), (s32)f.size()); };
  auto playing = [](OSQT t) { return OSQT_GetStat(t) == OSQT_STAT_PLAYING; };

  {  // The server run by hand: each call is one run.
    OSQCS s = rig.make();
    OSQCS_SetVolChangeTime(s, 10);
    OSQCS_SetFadeEndDelay(s, 0);
    OSQCS_SetOutVol(s, -200);
    OSQT t = OSQCS_GetActiveOsqt(s);
    for (s32 i = 0; i < 8; i++) OSQCS_ExecServer();
    OSQCS_ExecHndl(s);
    EXPECT_LT(Vol(t), -200);
    EXPECT_GT(Vol(t), -960);
    OSQCS_ExecServer();
    EXPECT_EQ(Vol(t), -200);
    OSQCS_Destroy(s);
  }
  {  // From nothing: a fade-in from -960; with fade-in 0 the volume at once.
    OSQCS s = rig.make();
    OSQCS_SetFadeInTime(s, 60);
    start(s, a);
    OSQT t = OSQCS_GetActiveOsqt(s);
    EXPECT_EQ(Vol(t), -960);
    rig.until([&] { return Vol(t) > -960; });
    EXPECT_LT(Vol(t), -300);
    OSQCS_Stop(s);
    rig.until([&] { return OSQCS_GetFadeStat(s) == 0; });
    OSQCS_SetFadeInTime(s, 0);
    start(s, b);
    OSQT u = OSQCS_GetActiveOsqt(s);
    EXPECT_EQ(Vol(u), 0) << "fade-in 0 sets the volume at once";
    OSQCS_Destroy(s);
  }
  {  // A start while the previous piece still fades in fades it out from
     // where it is.
    OSQCS s = rig.make();
    CsRig::GameFades(s);
    start(s, a);
    OSQT t = OSQCS_GetActiveOsqt(s);
    rig.until([&] { return Vol(t) > -300; });
    const s32 reached = Vol(t);
    ASSERT_LT(reached, 0);
    start(s, b);
    rig.until([&] { return playing(OSQCS_GetActiveOsqt(s)); });
    rig.pass();
    rig.pass();
    EXPECT_LT(Vol(t), reached);
    EXPECT_GT(Vol(t), -300) << "from where it was, not from full";
    OSQCS_Destroy(s);
  }
  {  // A negative start offset delays the old piece's fade-out, not the new
     // piece's fade-in.
    OSQCS s = rig.make();
    CsRig::GameFades(s);
    OSQCS_SetFadeInStartOffset(s, -20);
    start(s, a);
    OSQT t = OSQCS_GetActiveOsqt(s);
    rig.until([&] { return OSQCS_GetFadeStat(s) == 0; });
    start(s, b);
    OSQT u = OSQCS_GetActiveOsqt(s);
    rig.until([&] { return Vol(u) > -960; });
    for (s32 i = 0; i < 15; i++) rig.pass();
    EXPECT_EQ(Vol(t), 0) << "the old piece still waits";
    EXPECT_GT(Vol(u), -300) << "the new one rises";
    for (s32 i = 0; i < 10; i++) rig.pass();
    EXPECT_LT(Vol(t), 0);
    OSQCS_Destroy(s);
  }
  {  // Stop while paused stops at once.
    OSQCS s = rig.make();
    start(s, a);
    OSQT t = OSQCS_GetActiveOsqt(s);
    rig.until([&] { return OSQCS_GetFadeStat(s) == 0; });
    OSQCS_Pause(s, 1);
    EXPECT_EQ(OSQCS_GetStatPause(s), 1);
    OSQCS_Stop(s);
    EXPECT_EQ(OSQT_GetStat(t), OSQT_STAT_STOP);
    OSQCS_Destroy(s);
  }
  {  // Cancel during a cross-fade brings the old piece back up and the new
     // one down.
    OSQCS s = rig.make();
    CsRig::GameFades(s);
    start(s, a);
    OSQT t = OSQCS_GetActiveOsqt(s);
    rig.until([&] { return OSQCS_GetFadeStat(s) == 0; });
    start(s, b);
    OSQT u = OSQCS_GetActiveOsqt(s);
    rig.until([&] { return Vol(u) > -400; });
    const s32 old_mid = Vol(t), new_mid = Vol(u);
    OSQCS_CancelFading(s);
    EXPECT_EQ(OSQCS_GetActiveOsqt(s), t);
    for (s32 i = 0; i < 5; i++) rig.pass();
    EXPECT_GT(Vol(t), old_mid);
    EXPECT_LT(Vol(u), new_mid);
    rig.until([&] { return OSQCS_GetFadeStat(s) == 0; });
    EXPECT_EQ(Vol(t), 0);
    EXPECT_EQ(OSQT_GetStat(u), OSQT_STAT_STOP);
    OSQCS_Destroy(s);
  }
  {  // A volume change during a fade-out is ignored; the next-playback
     // volume applies at the next start.
    OSQCS s = rig.make();
    CsRig::GameFades(s);
    start(s, a);
    OSQT t = OSQCS_GetActiveOsqt(s);
    rig.until([&] { return OSQCS_GetFadeStat(s) == 0; });
    OSQCS_Stop(s);
    rig.until([&] { return Vol(t) < -100; });
    const s32 falling = Vol(t);
    OSQCS_SetOutVol(s, 0);
    rig.pass();
    EXPECT_LT(Vol(t), falling);
    rig.until([&] { return OSQCS_GetFadeStat(s) == 0; });
    OSQCS_SetFadeInTime(s, 0);
    OSQCS_SetOutVolNextPlayback(s, -150);
    EXPECT_EQ(OSQCS_GetOutVol(s), 0);
    start(s, c);
    EXPECT_EQ(OSQCS_GetOutVol(s), -150);
    EXPECT_EQ(Vol(OSQCS_GetActiveOsqt(s)), -150);
    OSQCS_Destroy(s);
  }
  {  // One handle: the playing piece fades out before the stored request
     // starts.
    OSQCS_CPRM p = GameCprm();
    p.cross = 0;
    OSQCS s = rig.make(p);
    EXPECT_EQ(OSQCS_GetNumOsqt(s), 1);
    OSQCS_SetFadeOutTime(s, 20);
    OSQCS_SetFadeEndDelay(s, 0);
    start(s, a);
    OSQT t = OSQCS_GetActiveOsqt(s);
    rig.until([&] { return OSQCS_GetFadeStat(s) == 0; });
    start(s, b);
    s32 lowest = 0;
    const s32 runs = rig.until([&] {
      const s32 st = OSQT_GetStat(t);
      if (st == OSQT_STAT_DECINFO || st == OSQT_STAT_PREP) return true;
      lowest = std::min(lowest, Vol(t));
      return false;
    }, 100);
    EXPECT_GE(runs, 19) << "the fade-out's 20 runs come first";
    EXPECT_LT(runs, 100) << "then the stored request starts on the same handle";
    EXPECT_LT(lowest, -200) << "down to a twentieth of the scale";
    OSQCS_Destroy(s);
  }
}

// The voice highlight: while a type-2 sound plays, type-1 sounds go down by
// 120 over 30 runs and come back over 60; its states 0, 1, 2, 3, 0; a voice
// that starts again while the music rises.
TEST(CueSheetSound, VoiceHighlight) {
  CsRig rig;
  OSQCS_SetVhlDecTime(30);
  OSQCS_SetVhlIncTime(60);
  OSQCS_SetVhlDecVol(120);
  OSQCS_EnableVhl();
  OSQCS music = rig.make();
  OSQCS_CPRM vp = GameCprm();
  vp.type = 2;
  vp.cross = 0;
  OSQCS voice = rig.make(vp);
  OSQCS_SetFadeOutTime(voice, 0);
  OSQCS_SetFadeEndDelay(voice, 0);
  const Bytes m = Long(300), v = Encode(Osq(2), Tone(2, 48000, 900));
  OSQCS_StartMem(music, m.data(), (s32)m.size());
  OSQT mt = OSQCS_GetActiveOsqt(music);
  rig.until([&] { return OSQCS_GetFadeStat(music) == 0; });
  ACSVHL_OBJ* vhl = ACSSVR_GetVhl();
  std::vector<s32> states{vhl->state};
  auto track = [&] {
    if (states.back() != vhl->state) states.push_back(vhl->state);
  };
  OSQCS_StartMem(voice, v.data(), (s32)v.size());
  s32 runs = rig.until([&] {
    track();
    return vhl->state == 2;
  });
  EXPECT_EQ(Vol(mt), -120);
  EXPECT_GE(runs, 30);
  EXPECT_LE(runs, 34) << "30 runs down, and the voice's start";
  OSQCS_Stop(voice);
  runs = rig.until([&] {
    track();
    return vhl->state == 0;
  });
  EXPECT_EQ(Vol(mt), 0);
  EXPECT_GE(runs, 60);
  EXPECT_LE(runs, 64);
  EXPECT_EQ(states, (std::vector<s32>{0, 1, 2, 3, 0}));
  // Again, and the voice returns while the music rises.
  OSQCS_StartMem(voice, v.data(), (s32)v.size());
  rig.until([&] { return vhl->state == 2; });
  OSQCS_Stop(voice);
  rig.until([&] { return vhl->state == 3 && Vol(mt) > -90; });
  const s32 rising = Vol(mt);
  OSQCS_StartMem(voice, v.data(), (s32)v.size());
  rig.until([&] { return vhl->state == 1; });
  rig.until([&] { return vhl->state == 2; });
  EXPECT_EQ(Vol(mt), -120);
  EXPECT_GT(rising, -120);
  OSQCS_DisableVhl();
}

// OMQ mode: track volumes add to the fader's volume per track; memory by
// index is not supported; OWQ on every handle, or refused without the OWQ
// word.
TEST(CueSheetSound, OmqModeAndOwq) {
  CsRig rig;
  OSQCS_CPRM p = GameCprm();
  p.omq = 1;
  p.ntrack = 3;
  p.owq = 1;
  OSQCS s = rig.make(p);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(OSQCS_GetNumOmqp(s), 2);
  EXPECT_EQ(OSQCS_GetNumOsqt(s), 0);
  EXPECT_EQ(OSQCS_GetActiveOsqt(s), nullptr);
  std::vector<omqmux::Phrase> phrases(1);
  for (s32 t = 0; t < 3; t++) phrases[0].tracks.push_back(Encode(Osq(2), Tone(2, 48000 * 2, 200 + 100 * t)));
  Bytes file;
  std::string error;
  ASSERT_TRUE(omqmux::write(phrases, {}, file, error)) << error;
  OSQCS_SetFadeInTime(s, 0);
  OSQCS_SetTrackVol(s, 1, -100);
  OSQCS_SetTrackVol(s, 2, -30);
  OSQCS_SetOutVol(s, -50);
  rig.until([&] { return OSQCS_GetFadeStat(s) == 0; });
  OSQCS_StartMem(s, file.data(), (s32)file.size());
  OMQP player = OSQCS_GetActiveOmqp(s);
  rig.until([&] { return OMQP_GetStat(player) == OMQP_STAT_PLAYING; });
  rig.pass();
  EXPECT_EQ(OMQP_GetTrackVol(player, 0), -50);
  EXPECT_EQ(OMQP_GetTrackVol(player, 1), -150);
  EXPECT_EQ(OMQP_GetTrackVol(player, 2), -80);
  EXPECT_EQ(OSQCS_GetTrackVol(s, 1), -100);
  rig.errors.clear();
  OSQCS_StartMemIdx(s, file.data(), 0);
  EXPECT_EQ(rig.errors.last(), "E2003060601 ACSSBOMQ_StartMemIdx : Not supported.");

  rig.errors.clear();
  OSQCS_AttachOwq(s);
  EXPECT_EQ(rig.errors.count(), 0u) << rig.errors.last();
  for (s32 i = 0; i < 2; i++)
    EXPECT_NE(OSQB_GetOwqHn(OSQSJD_GetOsqb(OMQP_GetOsqt(OSQCS_GetOmqp(s, i), 0)->sjd)), nullptr) << i;
  OSQCS_DetachOwq(s);
  OSQCS plain = rig.make();
  OSQCS_AttachOwq(plain);
  EXPECT_EQ(rig.errors.last(), "E2003052912 ACSSND_AttachOwq : Can't use OWQ.");
}

// The work-size rule with this machine's object sizes, and the buffer parts
// of the game's parameter as numbers.
TEST(CueSheetSound, WorkSizes) {
  const OSQCS_CPRM p = GameCprm();
  EXPECT_EQ(acssnd_HandleWork(p), 143844) << "input 110592 bytes: 2 x 16576 + (110592 + 36) + 64";
  // Each object's size on this machine, with room to align it.
  auto slot = [](size_t n) { return (s32)((n + 7) / 8 * 8 + 8); };
  const s32 per = 143844 + slot(sizeof(ACSSB_OBJ)) + slot(sizeof(ACSFDR_OBJ));
  EXPECT_EQ(OSQCS_CalcWorkCprm(&p), 2 * per + slot(sizeof(ACSSND_OBJ)) + 256);
  OSQCS_CPRM one = p;
  one.cross = 0;
  one.owq = 1;
  EXPECT_EQ(OSQCS_CalcWorkCprm(&one), per + OWQ_WORK_SIZE + slot(sizeof(ACSSND_OBJ)) + 256);
  OSQCS_CPRM omq = p;
  omq.omq = 1;
  omq.ntrack = 4;
  EXPECT_EQ(acssnd_HandleWork(omq), (2 * 16576 + 110592 + 36) * 4 + 64);
  EXPECT_EQ(OSQCS_CalcWorkCprm(&omq) % 4, 0);
}

TEST(CueSheetSound, Errors) {
  CsRig rig;
  EXPECT_EQ(OSQCS_Init(), 1) << "a second init only counts";
  OSQCS_Finish();
  rig.errors.clear();
  OSQCS ghost = reinterpret_cast<OSQCS>(&rig);
  EXPECT_EQ(OSQCS_GetStat(ghost), 4);
  EXPECT_EQ(rig.errors.last(), "E2003052817 ACSSND_GetStat : Not initialized.");
  OSQCS_StartFname(nullptr, "x.osq");
  EXPECT_EQ(rig.errors.last(), "E2003052810 ACSSND_StartFname : Not initialized.");
  EXPECT_EQ(OSQCS_GetStatPause(nullptr), 4);

  std::vector<u8> small(sizeof(ACSSND_OBJ) - 1);
  const OSQCS_CPRM p = GameCprm();
  EXPECT_EQ(OSQCS_Create(&p, small.data(), (s32)small.size()), nullptr);
  OSQCS_CPRM light = p;
  light.cross = 0;
  light.input_factor = 0;
  std::vector<OSQCS> all;
  for (s32 i = 0; i < OSQCS_MAX_SOUND; i++) all.push_back(rig.make(light));
  for (OSQCS s : all) EXPECT_NE(s, nullptr);
  rig.errors.clear();
  EXPECT_EQ(rig.make(light), nullptr);
  EXPECT_EQ(rig.errors.last(), "E2003053003 ACSSVR_CreatSnd : Can't create sound any more.");
  for (OSQCS s : all) OSQCS_Destroy(s);

  OSQCS s = rig.make();
  rig.errors.clear();
  const std::string name(256, 'n');
  OSQCS_StartFname(s, name.c_str());
  EXPECT_EQ(rig.errors.last(), "E2003052826 ACSSND_StartFname : Illegal file name.");
  EXPECT_EQ(OSQCS_GetStat(s), OSQCS_STAT_STOP);
}

TEST(CueSheetLibrary, TooManyFinishes) {
  ErrCapture errors;
  OSQCS_Finish();
  EXPECT_EQ(errors.last(), "E2003090800 ACSSVR_Finish : Too many Finish was called.");
}

}  // namespace osqcs_test
