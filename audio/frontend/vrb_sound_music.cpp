// The music player and the multi-track player of the sound object, their
// requests and the play-time queries scenes use to follow music and voices.
#include <cstring>

#include "audio/frontend/vrb_audio_local.h"
#include "audio/frontend/vrb_sound.h"
#include "audio/frontend/vrb_request_log.h"
#include "audio/middleware/omqp.h"
#include "audio/middleware/osqcs.h"
#include "audio/middleware/osqt.h"

namespace {

// Both players load from this directory, the .omq files as well as the .osq ones.
constexpr char kOsqDirectory[] = "data/osq/";
// play copies nameLength + 1 bytes of a name that dataPath accepted, so the name sizes of the
// players and of DataPath must stay equal.
static_assert(SoundOSQCS::kNameSize == vrbaudio::DataPath::kNameSize);
static_assert(SoundOMQ::kNameSize == vrbaudio::DataPath::kNameSize);
constexpr s32 kSilent = -960;
// Replaces a negative fade argument in SoundOSQCS::play; a fade of 0 is passed on as given.
constexpr s32 kDefaultFade = 60;
// The work area is passed 64 bytes short: the player aligns inside it.
constexpr s32 kOmqWorkPassed = SoundOMQ::kWorkSize - 64;
constexpr s32 kOmqChannels = 2;

// Requests treat both forms as an order to stop, not as an error.
bool empty(const char* name) { return name == nullptr || name[0] == 0; }

// Speaker numbers of the talk library.
enum : s32 { kFrontLeft = 0, kFrontRight = 1, kRearLeft = 2, kRearRight = 3, kLowFrequency = 5 };

// The multi-track routing: track, source channel, speaker, level.
enum class OmqLevel : u8 { Full, Rear, CentreToFront };
struct OmqSend {
  s8 track;
  s8 source;
  s8 speaker;
  OmqLevel level;
};
// Three stereo tracks make one mix: track 0 is the front pair, track 1 the rear pair, and track 2
// holds the centre and the low frequencies. The centre has no speaker of its own here, so it goes
// to both front speakers at a separate level.
constexpr OmqSend kOmqRouting[] = {
    {0, 0, kFrontLeft, OmqLevel::Full},           {0, 1, kFrontRight, OmqLevel::Full},
    {1, 0, kRearLeft, OmqLevel::Rear},            {1, 1, kRearRight, OmqLevel::Rear},
    {2, 0, kFrontLeft, OmqLevel::CentreToFront},  {2, 0, kFrontRight, OmqLevel::CentreToFront},
    {2, 1, kLowFrequency, OmqLevel::Full},
};

// A talk's frames (60 a second) played or in all; -1 unless it starts or
// plays (talk states 1 to 4) and knows its rate.
int talkFrames(OSQT talk, bool total) {
  if (talk == nullptr) return -1;
  const s32 s = OSQT_GetStat(talk);
  // A range test, which relies on the talk states being numbered in the order a talk passes
  // through them.
  if (s < OSQT_STAT_DECINFO || s > OSQT_STAT_DECEND) return -1;
  if (total) {
    // Samples divided by samples per second are seconds: 96000 at a rate of 48000 is 2 seconds, so
    // 120 frames. The cast drops any fraction.
    const s32 rate = OSQT_GetSfreq(talk);
    if (rate <= 0) return -1;
    return static_cast<int>(static_cast<f32>(OSQT_GetNumSmpl(talk)) / static_cast<f32>(rate) * 60.0f);
  }
  // The played time is count / scale seconds. Starting scale at 0 makes a query that fills in
  // nothing end in -1 and not in a division by zero.
  s32 count = 0;
  s32 scale = 0;
  OSQT_GetTime(talk, &count, &scale);
  if (scale <= 0) return -1;
  return static_cast<int>(static_cast<f32>(count) / static_cast<f32>(scale) * 60.0f);
}

// The players of the sound object, null without it (or without the player).
SoundOSQCS* bgm() { return g_pSound != nullptr && g_pSound->m_bgm.m_hOsqcs != nullptr ? &g_pSound->m_bgm : nullptr; }
// A player returned from here has a handle, so callers can use it without testing it again.
SoundOMQ* omq() { return g_pSound != nullptr && g_pSound->m_omq.m_hOmqp != nullptr ? &g_pSound->m_omq : nullptr; }

// enable picks the switch of the player concerned; the rest of the test is common to both.
// g_pSound is used unchecked, so callers must have tested it.
bool musicGates(u8 VRBSound::*enable) {
  return g_pSound->m_bEnable && g_pSound->*enable && IsAdvertise_Sound();
}

}  // namespace

// The music player -------------------------------------------------------------

const OSQCS_CPRM SoundOSQCS::kCreation = {1, 2, 48000, 4, 1, 1, 1, 0, 0, 0};

// The library says how much memory the settings need, and the player works in that block until
// destroy. After a failure nothing stays allocated and m_hOsqcs is null, which the other methods
// take to mean that there is no player.
bool SoundOSQCS::create() {
  const s32 size = OSQCS_CalcWorkCprm(&kCreation);
  m_pWork = vrbSoundAllocate(64, static_cast<size_t>(size));
  if (m_pWork == nullptr) return false;
  m_hOsqcs = OSQCS_Create(&kCreation, m_pWork, size);
  if (m_hOsqcs == nullptr) {
    destroy();
    return false;
  }
  if (kCreation.owq == 1) OSQCS_AttachOwq(m_hOsqcs);
  OSQCS_SetFadeOutTime(m_hOsqcs, kDefaultFade);
  OSQCS_SetFadeInTime(m_hOsqcs, kDefaultFade);
  OSQCS_SetVolChangeTime(m_hOsqcs, kDefaultFade);
  OSQCS_SetFadeInStartOffset(m_hOsqcs, 0);
  OSQCS_SetFadeEndDelay(m_hOsqcs, kDefaultFade);
  m_szName[0] = 0;
  m_iVolume = 0;
  return true;
}

void SoundOSQCS::destroy() {
  // The player goes before the memory it works in. Clearing the handle keeps a second call from
  // destroying it twice.
  if (m_hOsqcs != nullptr) OSQCS_Destroy(m_hOsqcs);
  m_hOsqcs = nullptr;
  vrbSoundFree(m_pWork);
  m_pWork = nullptr;
}

bool SoundOSQCS::play(const char* name, s32 fadeOut, s32 fadeIn, s32 volume) {
  vrbaudio::DataPath path;
  // Without a player, or with a name dataPath refuses, the current music, its name and its volume
  // stay as they were.
  if (m_hOsqcs == nullptr || !vrbaudio::dataPath(kOsqDirectory, name, path)) return false;
  // The volume change follows the longer of the two fades; the second
  // setting is the one that stays.
  OSQCS_SetFadeOutTime(m_hOsqcs, fadeOut < 0 ? kDefaultFade : fadeOut);
  OSQCS_SetVolChangeTime(m_hOsqcs, fadeOut < 0 ? kDefaultFade : (fadeOut > fadeIn ? fadeOut : kDefaultFade));
  OSQCS_SetFadeInTime(m_hOsqcs, fadeIn < 0 ? kDefaultFade : fadeIn);
  OSQCS_SetVolChangeTime(m_hOsqcs, fadeIn < 0 ? kDefaultFade : (fadeIn > fadeOut ? fadeIn : kDefaultFade));
  // 0 is the highest level let through: 50 becomes 0, while -50 stays.
  const s32 out = volume <= 0 ? volume : 0;
  OSQCS_SetOutVol(m_hOsqcs, out);
  OSQCS_StartFname(m_hOsqcs, path.text);
  // Copied with its terminating zero. The name outlives stop, so vrbGetBGMName can still report
  // what played last.
  std::memcpy(m_szName, name, path.nameLength + 1);
  m_iVolume = out;
  return true;
}

void SoundOSQCS::stop() {
  if (m_hOsqcs != nullptr) OSQCS_Stop(m_hOsqcs);
}

s32 SoundOSQCS::state() const { return m_hOsqcs != nullptr ? OSQCS_GetStat(m_hOsqcs) : OSQCS_STAT_STOP; }

// The multi-track player -------------------------------------------------------

bool SoundOMQ::create(s16 rearLevel, s16 centreToFrontLevel) {
  // As in SoundOSQCS::create, nothing stays allocated after a failure.
  m_pWork = vrbSoundAllocate(64, static_cast<size_t>(kWorkSize));
  if (m_pWork == nullptr) return false;
  m_hOmqp = OMQP_Create(kTracks, kOmqChannels, m_pWork, kOmqWorkPassed);
  if (m_hOmqp == nullptr) {
    destroy();
    return false;
  }
  // The talks are borrowed from the multi-track player, and destroy merely forgets them. The
  // routing set next needs them, so they are fetched first.
  for (int t = 0; t < kTracks; t++) m_pTrack[t] = OMQP_GetOsqt(m_hOmqp, t);
  set_volume_tallforge(rearLevel, centreToFrontLevel);
  m_iFadeCount = 0;
  m_szName[0] = 0;
  m_iVolume = 0;
  return true;
}

void SoundOMQ::destroy() {
  if (m_hOmqp != nullptr) OMQP_Destroy(m_hOmqp);
  m_hOmqp = nullptr;
  for (OSQT& t : m_pTrack) t = nullptr;
  vrbSoundFree(m_pWork);
  m_pWork = nullptr;
}

void SoundOMQ::set_volume_tallforge(s16 rearLevel, s16 centreToFrontLevel) {
  // Clearing the old sends first means that a later call with other levels leaves nothing of the
  // earlier routing behind.
  for (OSQT t : m_pTrack) OSQT_ResetAllSendSpeakerLevel(t);
  for (const OmqSend& send : kOmqRouting) {
    const s32 level = send.level == OmqLevel::Full ? 0 : send.level == OmqLevel::Rear ? rearLevel : centreToFrontLevel;
    OSQT_SetSendSpeakerLevel(m_pTrack[send.track], send.source, send.speaker, level);
  }
}

bool SoundOMQ::play(const char* name, s32 volume) {
  vrbaudio::DataPath path;
  if (m_hOmqp == nullptr || !vrbaudio::dataPath(kOsqDirectory, name, path)) return false;
  // The tracks need their volume again because a fade may have left them near silence.
  for (OSQT t : m_pTrack) OSQT_SetOutVol(t, volume);
  m_iVolume = volume;
  OMQP_StartFname(m_hOmqp, path.text, 0);
  std::memcpy(m_szName, name, path.nameLength + 1);
  // Cancels a fade still counting down, which would otherwise stop the new stream.
  m_iFadeCount = 0;
  return true;
}

void SoundOMQ::stop() {
  if (m_hOmqp != nullptr) OMQP_Stop(m_hOmqp);
  m_iFadeCount = 0;
}

void SoundOMQ::fade_step() {
  if (m_iFadeCount == 0 || m_hOmqp == nullptr) return;
  // The last count stops the stream, so a count of 1 stops it on the next call without lowering it
  // first.
  if (--m_iFadeCount == 0) {
    OMQP_Stop(m_hOmqp);
    return;
  }
  // This also ends the fade at once when the stream is still preparing or has finished by itself.
  if (OMQP_GetStat(m_hOmqp) != OMQP_STAT_PLAYING) {
    stop();
    return;
  }
  // Each step closes a share of what is left to silence; the share grows as
  // the count runs out.
  for (OSQT t : m_pTrack) {
    const s32 s = OSQT_GetStat(t);
    if (s == OSQT_STAT_PLAYING || s == OSQT_STAT_DECEND) {
      const s32 vol = OSQT_GetOutVol(t);
      // With a count of 3 and a volume of 0, the first call divides -960 by 2 * 5 + 1 = 11 and
      // sets -87, the second divides -873 by 6 and sets -232, and the third stops the stream. The
      // divisor is at least 6 here.
      OSQT_SetOutVol(t, vol + (kSilent - vol) / (m_iFadeCount * 5 + 1));
    } else {
      // A track that is not sounding is silenced outright, so it cannot come in at its old level
      // in the middle of the fade.
      OSQT_SetOutVol(t, kSilent);
    }
  }
}

s32 SoundOMQ::state() const { return m_hOmqp != nullptr ? OMQP_GetStat(m_hOmqp) : OMQP_STAT_STOP; }

// Requests -----------------------------------------------------------------------

int test_request_bgm(const char* name, int fadeOut, int fadeIn, int volume) {
  // Logged before the tests, so refused requests are recorded too.
  vrbRequestLog_args("test_request_bgm", 0, name, static_cast<float>(fadeOut), static_cast<float>(fadeIn),
                     static_cast<float>(volume));
  if (g_pSound == nullptr) return 0;
  // Stopping passes no gates and succeeds even without a player.
  if (empty(name)) {
    if (SoundOSQCS* player = bgm()) player->stop();
    return 1;
  }
  // musicGates reads g_pSound, which the test further up has already found present.
  if (!musicGates(&VRBSound::m_bEnableBGM) || bgm() == nullptr) return 0;
  vrbaudio::echo("BGM:%s\n", name);
  return bgm()->play(name, fadeOut, fadeIn, volume) ? 1 : 0;
}

int test_stop_bgm() {
  vrbRequestLog_file("test_stop_bgm", "");
  if (g_pSound == nullptr) return 0;
  if (SoundOSQCS* player = bgm()) player->stop();
  return 1;
}

// out needs room for one character more than m_szName. While music prepares or plays it gets the
// plain name and the result is 1; otherwise it gets an underscore and the last name, such as
// "_s01_bgm01_m.osq", and the result is 0.
int vrbGetBGMName(char* out) {
  if (out == nullptr) return 0;
  const SoundOSQCS* player = bgm();
  if (player == nullptr) {
    std::strcpy(out, "_");
    return 0;
  }
  const s32 s = player->state();
  if (s == OSQCS_STAT_PREP || s == OSQCS_STAT_PLAYING) {
    std::strcpy(out, player->m_szName);
    return 1;
  }
  out[0] = '_';
  std::strcpy(out + 1, player->m_szName);
  return 0;
}

int test_get_playtime_osqcs(bool total) {
  const SoundOSQCS* player = bgm();
  return player != nullptr ? talkFrames(OSQCS_GetActiveOsqt(player->m_hOsqcs), total) : -1;
}

int test_request_omq(const char* name, int volume) {
  vrbRequestLog_args("test_request_omq", 0, name, static_cast<float>(volume));
  if (g_pSound == nullptr) return 0;
  if (empty(name)) {
    if (SoundOMQ* player = omq()) player->stop();
    return 1;
  }
  if (!musicGates(&VRBSound::m_bEnableOMQ) || omq() == nullptr) return 0;
  vrbaudio::echo("OMQ:%s\n", name);
  return omq()->play(name, volume) ? 1 : 0;
}

int test_stop_omq(int frames) {
  vrbRequestLog_args("test_stop_omq", 0, nullptr, static_cast<float>(frames));
  if (g_pSound == nullptr) return 0;
  SoundOMQ* player = omq();
  if (player == nullptr) return 1;
  // A positive count merely arms the fade; fade_step then lowers the tracks and does the stopping.
  if (frames <= 0)
    player->stop();
  else
    player->m_iFadeCount = frames;
  return 1;
}

int test_set_volume_omq(int volume) {
  if (g_pSound == nullptr) return 0;
  // The volume goes straight to the tracks. A running fade carries on from it, since fade_step
  // reads each track's current volume.
  if (SoundOMQ* player = omq())
    for (OSQT t : player->m_pTrack) OSQT_SetOutVol(t, volume);
  return 1;
}

int test_get_playtime(const char* name, bool total) {
  if (g_pSound == nullptr || name == nullptr) return -1;
  const size_t length = std::strlen(name);
  // Asks for at least one character before a four-character extension, which also keeps the index
  // below within the name.
  if (length <= 4) return -1;
  // The extension's middle letter tells ".osq" from ".omq".
  const char kind = name[length - 2];
  if (kind == 'S' || kind == 's') {
    // The music player is asked before the channels, and the first match decides, even if its
    // answer is -1.
    if (const SoundOSQCS* player = bgm(); player != nullptr && std::strcmp(name, player->m_szName) == 0)
      return talkFrames(OSQCS_GetActiveOsqt(player->m_hOsqcs), total);
    // Goes from the highest channel down, so the highest one answers when several hold the same
    // name.
    for (int i = VRBSound::kOsqChannels - 1; i >= 0; i--) {
      const SoundOSQ& ch = g_pSound->m_osq[i];
      if (ch.m_pTalk != nullptr && std::strcmp(name, ch.m_szName) == 0) return talkFrames(ch.m_pTalk, total);
    }
    return -1;
  }
  if (kind == 'M' || kind == 'm') {
    const SoundOMQ* player = omq();
    if (player == nullptr || std::strcmp(name, player->m_szName) != 0) return -1;
    const s32 s = player->state();
    // Track 0 speaks for the whole stream. The state has to be tested because the name stays in
    // place after a stop.
    return s == OMQP_STAT_PREP || s == OMQP_STAT_PLAYING ? talkFrames(player->m_pTrack[0], total) : -1;
  }
  return -1;
}
