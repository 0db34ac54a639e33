// The OMQ demultiplexer and multi-track player over files the project's
// writer makes: tracks in lock step, phrase order, loops, phrase control,
// plain OSQ, the header and packet errors, work areas and settings.
#include <cstring>

#include "audio/middleware/omqmux/omqmux.h"
#include "audio/middleware/omqp_local.h"
#include "audio/middleware/osqt_hn.h"
#include "audio/middleware/tests/talk_rig.h"

// None is also a macro of the X11 headers: a plain name here, whatever was
// included before.
#pragma push_macro("None")
#undef None

namespace omq_test {

using namespace talktest;

namespace {

constexpr s32 kTracks = 3;
constexpr s32 kWork = 431404;

// The multi-track player started over the talk rig.
class OmqRig : public Rig {
 public:
  OmqRig() { OMQP_Init(); }
  ~OmqRig() { OMQP_Finish(); }

  OMQP make(s32 tracks = kTracks, s32 nch = 2, s32 size = kWork) {
    m_mem.emplace_back((size_t)size + 64);
    u8* at = m_mem.back().data() + (64 - reinterpret_cast<uintptr_t>(m_mem.back().data()) % 64) % 64;
    return OMQP_Create(tracks, nch, at, size);
  }
  // Passes until the player leaves states 1 and 2 or `most` passes ran.
  s32 runOmq(OMQP h, s32 most = 3000) {
    for (s32 i = 0; i < most && (OMQP_GetStat(h) == OMQP_STAT_PREP || OMQP_GetStat(h) == OMQP_STAT_PLAYING); i++)
      pass();
    return OMQP_GetStat(h);
  }

 private:
  std::vector<std::vector<u8>> m_mem;
};

// A file of phrases x tracks of stereo tones, every (phrase, track) its own
// tone; the decode of each part.
struct Song {
  Bytes file;
  std::vector<std::vector<osq_test::Decoded>> ref;  // [phrase][track]

  // The first phrase lasts a second: long enough for the tracks to run a
  // full buffer ahead of the mix before a phrase ends.
  Song(s32 phrases, s32 tracks, s32 frames, omqmux::Fault fault = omqmux::Fault::None, s32 first = 48000) {
    std::vector<omqmux::Phrase> in((size_t)phrases);
    for (s32 p = 0; p < phrases; p++) {
      ref.emplace_back();
      for (s32 t = 0; t < tracks; t++) {
        in[(size_t)p].tracks.push_back(Encode(Osq(2), Tone(2, p == 0 ? first : frames, 200.0 + 150 * p + 37 * t, 6000)));
        ref.back().push_back(Decode(in[(size_t)p].tracks.back(), 2));
      }
    }
    omqmux::Options options;
    options.fault = fault;
    std::string error;
    EXPECT_TRUE(omqmux::write(in, options, file, error)) << error;
  }
  // Channel c of track t over the given phrases, back to back.
  std::vector<s16> track(s32 t, s32 c, std::initializer_list<s32> phrases) const {
    std::vector<s16> out;
    for (s32 p : phrases) out.insert(out.end(), ref[(size_t)p][(size_t)t].ch[c].begin(), ref[(size_t)p][(size_t)t].ch[c].end());
    return out;
  }
};

// Track t's two channels to its own speaker pair: speakers 2t and 2t + 1
// (ports 0/1, 4/5, 2/3).
constexpr s32 kPorts[kTracks][2] = {{0, 1}, {4, 5}, {2, 3}};
void Route(OMQP h) {
  for (s32 t = 0; t < kTracks; t++)
    for (s32 c = 0; c < 2; c++) OSQT_SetSendSpeakerLevel(OMQP_GetOsqt(h, t), c, 2 * t + c, 0);
}

}  // namespace

// Three two-channel tracks, each on its own talk and speaker pair: every
// track equals its decode, all in step, through both phrases.
TEST(OmqPlayer, TracksPlayInLockStep) {
  OmqRig rig;
  const Song song(2, kTracks, 24000);
  rig.file("song.omq", song.file);
  OMQP h = rig.make();
  ASSERT_NE(h, nullptr);
  Route(h);
  OMQP_StartFname(h, "song.omq", 0);
  EXPECT_EQ(rig.runOmq(h), OMQP_STAT_PLAYEND);
  EXPECT_EQ(OMQP_GetNumTrack(h), kTracks);
  EXPECT_EQ(OMQP_GetNumPhrase(h), 2);
  EXPECT_EQ(OMQP_GetTotalNumSmpl(h), 72000);
  long at = -1;
  for (s32 t = 0; t < kTracks; t++)
    for (s32 c = 0; c < 2; c++) {
      const long found = Find(rig.port(kPorts[t][c]), song.track(t, c, {0, 1}));
      EXPECT_GE(found, 0) << "track " << t << " channel " << c;
      if (at < 0) at = found;
      EXPECT_EQ(found, at) << "track " << t << " channel " << c << " in step";
    }
  EXPECT_EQ(rig.errors.count(), 0u) << rig.errors.last();
}

// Loop start 2, count 3: phrases 0, 1, 2, 3, 4, 2, 3, 4, ...
TEST(OmqPlayer, LoopRange) {
  OmqRig rig;
  const Song song(5, 1, 9600);
  rig.file("song.omq", song.file);
  OMQP h = rig.make(1);
  OMQP_SetLpInfo(h, 2, 3);
  OMQP_SetLpSw(h, 1);
  s32 start = 0, count = 0;
  OMQP_GetLpInfo(h, &start, &count);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(count, 3);
  OMQP_StartFname(h, "song.omq", 0);
  for (s32 i = 0; i < 120; i++) rig.pass();
  EXPECT_EQ(OMQP_GetStat(h), OMQP_STAT_PLAYING);
  EXPECT_GE(Find(rig.port(0), song.track(0, 0, {0, 1, 2, 3, 4, 2, 3, 4, 2})), 0);
}

// A phrase-control callback returning -1 lets the current phrase play out
// and ends; a start phrase equal to the phrase count ends at once.
TEST(OmqPlayer, PhraseControlAndStartPhrase) {
  OmqRig rig;
  const Song song(3, 1, 9600);
  rig.file("song.omq", song.file);
  OMQP h = rig.make(1);
  struct Calls {
    std::vector<std::pair<s32, s32>> seen;
  } calls;
  OMQP_SetCbPhraseControl(
      h,
      [](void* obj, s32 cur, s32 last) {
        static_cast<Calls*>(obj)->seen.emplace_back(cur, last);
        return cur == 0 ? 2 : -1;
      },
      &calls);
  OMQP_StartFname(h, "song.omq", 0);
  EXPECT_EQ(rig.runOmq(h), OMQP_STAT_PLAYEND);
  EXPECT_EQ(calls.seen, (std::vector<std::pair<s32, s32>>{{0, 2}, {2, 2}}));
  EXPECT_GE(Find(rig.port(0), song.track(0, 0, {0, 2})), 0);
  EXPECT_LT(Find(rig.port(0), song.track(0, 0, {1})), 0) << "phrase 1 was skipped";

  OMQP_SetStartPh(h, 3);
  EXPECT_EQ(OMQP_GetStartPh(h), 3);
  OMQP_StartFname(h, "song.omq", 0);
  EXPECT_EQ(rig.runOmq(h, 20), OMQP_STAT_PLAYEND);
}

// A plain OSQ file plays as track 0; one shorter than an OMQ header never
// leaves the header step.
TEST(OmqPlayer, PlainOsqFiles) {
  OmqRig rig;
  const Bytes plain = Encode(Osq(2), Tone(2, 12000));
  const Bytes tiny = Encode(Osq(2), Tone(2, 1000));
  ASSERT_LT(tiny.size(), (size_t)OMQ_HDR_SIZE);
  rig.file("plain.osq", plain);
  rig.file("tiny.osq", tiny);
  const osq_test::Decoded ref = Decode(plain, 2);
  OMQP h = rig.make(1);
  OMQP_StartFname(h, "plain.osq", 0);
  EXPECT_EQ(rig.runOmq(h), OMQP_STAT_PLAYEND);
  EXPECT_EQ(OMQP_GetNumTrack(h), 1);
  EXPECT_EQ(OMQP_GetTotalNumSmpl(h), 12000);
  EXPECT_GE(Find(rig.port(0), ref.ch[0]), 0);
  OMQP_StartFname(h, "tiny.osq", 0);
  EXPECT_EQ(rig.runOmq(h, 30), OMQP_STAT_PREP);
  EXPECT_EQ(OMQSJD_GetStat(h->demux), OMQSJD_STAT_HEADER);
}

// The writer's broken files: each error is reported once and the player
// goes to state 4; garbage between packets is skipped.
TEST(OmqPlayer, BrokenFiles) {
  OmqRig rig;
  struct Row {
    const char* name;
    omqmux::Fault fault;
    const char* text;  // null: plays
  } rows[] = {
      {"wrong S", omqmux::Fault::WrongHeaderSize, "E2003043002 : Illegal header size."},
      {"OWQ header", omqmux::Fault::OwqHeader, "E2006022301 : Illegal file header."},
      {"bad track", omqmux::Fault::BadTrackNumber, "E2003043003 : Illegal track number."},
      {"short packet", omqmux::Fault::ShortPacket, "E2003043004 : Illegal track length."},
      {"garbage", omqmux::Fault::Garbage, nullptr},
  };
  OMQP h = rig.make(2);
  for (const Row& r : rows) {
    const Song song(2, 2, 3000, r.fault, 3000);
    rig.file("broken.omq", song.file);
    rig.errors.clear();
    rig.mix.clear();
    OMQP_StartFname(h, "broken.omq", 0);
    const s32 stat = rig.runOmq(h, 200);
    if (r.text == nullptr) {
      EXPECT_EQ(stat, OMQP_STAT_PLAYEND) << r.name;
      EXPECT_EQ(rig.errors.count(), 0u) << r.name << ": " << rig.errors.last();
      const std::vector<s16> mixed = rig.port(0);
      EXPECT_GT(Rms(mixed, 0, mixed.size()), 100.0) << r.name;
    } else {
      EXPECT_EQ(stat, OMQP_STAT_ERROR) << r.name;
      EXPECT_EQ(rig.errors.texts(), std::vector<std::string>{r.text}) << r.name;
    }
  }
}

// 431404 bytes for three two-channel tracks: talk areas 3 x 33216, track
// rings 3 x 8256, an input ring of 145 sectors; the byte rate; the start's
// parameter checks; volumes; pause.
TEST(OmqPlayer, WorkAreaAndSettings) {
  OmqRig rig;
  OMQP h = rig.make();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(OMQP_CalcTalkWork(2), 33216);
  for (s32 t = 1; t < kTracks; t++) EXPECT_EQ(h->trbuf[t] - h->trbuf[t - 1], 8256);
  EXPECT_EQ(h->trbuf[0] - reinterpret_cast<u8*>(h->talk[0]->obuf), kTracks * 33216);
  EXPECT_EQ(h->ibuf_size, 145 * 2048);
  EXPECT_EQ(SJRBF_GetXtrSize(OMQP_GetInputSj(h)), 8192);
  EXPECT_EQ(rig.make(kTracks, 2, kWork - 300000), nullptr) << "no room for the input ring";

  const Song song(1, kTracks, 40000, omqmux::Fault::None, 40000);
  rig.file("song.omq", song.file);
  EXPECT_EQ(OMQP_GetByteRate(h), 0) << "no header yet";
  OMQP_SetOutVol(h, -30);
  OMQP_SetTrackVol(h, 1, -50);
  EXPECT_EQ(OSQT_GetOutVol(OMQP_GetOsqt(h, 1)), -80);
  EXPECT_EQ(OSQT_GetOutVol(OMQP_GetOsqt(h, 2)), -30);
  EXPECT_EQ(OMQP_GetTrackVol(h, 1), -50);
  OMQP_StartFname(h, "song.omq", 0);
  for (s32 i = 0; i < 200 && OMQP_GetStat(h) != OMQP_STAT_PLAYING; i++) rig.pass();
  ASSERT_EQ(OMQP_GetStat(h), OMQP_STAT_PLAYING);
  EXPECT_EQ(OMQP_GetByteRate(h), 162000);
  OMQP_Pause(h, 1);
  EXPECT_EQ(OMQP_GetStatPause(h), 1);
  for (s32 t = 0; t < kTracks; t++) EXPECT_EQ(OSQT_GetStatPause(OMQP_GetOsqt(h, t)), 1) << t;
  OMQP_Pause(h, 0);
  for (s32 t = 0; t < kTracks; t++) EXPECT_EQ(OSQT_GetStatPause(OMQP_GetOsqt(h, t)), 0) << t;

  rig.errors.clear();
  OMQP_StartFnameRange(h, "song.omq", 0, 0, 0);
  EXPECT_EQ(rig.errors.last(), "E2004111002 : Illigal parameter 'nsct<=0'.");
  OMQP_StartFnameRange(h, "song.omq", 0, -1, 5);
  EXPECT_EQ(rig.errors.last(), "E2004111001 : Illigal parameter 'ofst<0'.");
  OMQP_SetTrackVol(h, 32, 0);
  EXPECT_EQ(rig.errors.last(), "E2003052113 : The parameter 'trno' is out of range.");
  EXPECT_EQ(OMQP_GetStat(nullptr), -1);
  EXPECT_EQ(rig.errors.last(), "E2003050209 : NULL pointer is passed.");
}

// A memory start plays the same as the file.
TEST(OmqPlayer, MemoryStart) {
  OmqRig rig;
  const Song song(2, 1, 3000);
  OMQP h = rig.make(1);
  OMQP_StartMem(h, song.file.data(), (s32)song.file.size());
  EXPECT_EQ(rig.runOmq(h), OMQP_STAT_PLAYEND);
  EXPECT_GE(Find(rig.port(0), song.track(0, 0, {0, 1})), 0);
}

}  // namespace omq_test

#pragma pop_macro("None")
