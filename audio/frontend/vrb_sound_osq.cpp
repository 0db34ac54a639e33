// The OSQ channels: starts, speaker routing, the 3D pan, and the test_*
// requests that reach them by name, by index and as system sounds.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <iterator>

#include "audio/frontend/vrb_audio_local.h"
#include "audio/frontend/vrb_sound.h"
#include "audio/frontend/vrb_request_log.h"
#include "audio/middleware/osqt.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sVector3d;
using ov::_sSerial::_sVector4d;

namespace {

constexpr char kOsqDirectory[] = "data/osq/";
// play copies a name by the length dataPath reports, so both name sizes must stay equal.
static_assert(SoundOSQ::kNameSize == vrbaudio::DataPath::kNameSize);
constexpr s32 kSilent = -960;
constexpr s32 kCoinVolume = -20;
constexpr s32 kCreditVolume = -20;
constexpr s32 kStartVolume = 0;

// Speaker routing: which source channel feeds which speaker at which level,
// for a mono and a stereo file of each speaker type 0-6. Columns: source
// channel, speaker, level.
enum class Level : u8 { Full, Rear, Voice };
struct Send {
  s8 source;
  s8 speaker;
  Level level;
};
// The counts say how many of the four places are in use. They are needed because an unused place
// is zero-filled and would read as a real send: channel 0 to speaker 0 at full level.
struct Routing {
  Send mono[4];
  int monoCount;
  Send stereo[4];
  int stereoCount;
  bool stereoWarns;  // a voice type plays only the first channel of a stereo file
};
// The speaker type is the index, so the order of the rows matters. A mono file has just channel 0
// to offer, which is why type 5 takes channel 0 for mono but channel 1 for stereo.
constexpr Routing kRouting[] = {
    // 0 front
    {{{0, 0, Level::Full}, {0, 1, Level::Full}}, 2, {{0, 0, Level::Full}, {1, 1, Level::Full}}, 2, false},
    // 1 rear
    {{{0, 2, Level::Rear}, {0, 3, Level::Rear}}, 2, {{0, 2, Level::Rear}, {1, 3, Level::Rear}}, 2, false},
    // 2, 3 voice
    {{{0, 0, Level::Voice}, {0, 1, Level::Voice}}, 2, {{0, 0, Level::Voice}, {0, 1, Level::Voice}}, 2, true},
    {{{0, 0, Level::Voice}, {0, 1, Level::Voice}}, 2, {{0, 0, Level::Voice}, {0, 1, Level::Voice}}, 2, true},
    // 4 left
    {{{0, 0, Level::Full}, {0, 2, Level::Rear}}, 2, {{0, 0, Level::Full}, {0, 2, Level::Rear}}, 2, false},
    // 5 right
    {{{0, 1, Level::Full}, {0, 3, Level::Rear}}, 2, {{1, 1, Level::Full}, {1, 3, Level::Rear}}, 2, false},
    // 6 all
    {{{0, 0, Level::Full}, {0, 1, Level::Full}, {0, 2, Level::Rear}, {0, 3, Level::Rear}},
     4,
     {{0, 0, Level::Full}, {0, 2, Level::Rear}, {1, 1, Level::Full}, {1, 3, Level::Rear}},
     4,
     false},
};
// Ties the table to the types below OSQ_SP_3D. The 3D type has no row because set_pan_3d works out
// its levels.
static_assert(std::size(kRouting) == OSQ_SP_3D);

// Counts a talk as sounding from the moment it reads its header until its decoding has ended,
// relying on the numeric order of the states.
bool talkSounding(s32 state) { return state >= OSQT_STAT_DECINFO && state <= OSQT_STAT_DECEND; }

bool empty(const char* name) { return name == nullptr || name[0] == 0; }

SoundOSQ* channelAt(int index) {
  return g_pSound != nullptr && index >= 0 && index < VRBSound::kOsqChannels ? &g_pSound->m_osq[index] : nullptr;
}

// Requests that take a handle go through here, so an index out of range and a channel that is not
// reserved are refused alike.
SoundOSQ* reservedAt(int index) {
  SoundOSQ* ch = channelAt(index);
  return ch != nullptr && ch->reserved() ? ch : nullptr;
}

using vrbaudio::echo;

bool osqEnabled() { return g_pSound != nullptr && g_pSound->m_bEnable && g_pSound->m_bEnableOSQ; }

// The three gates of a channel request.
bool osqGates(bool force) { return osqEnabled() && IsAdvertise_Sound() && test_check_osq_fnscene(force); }

// The gain of the 3D pan as a send level.
s32 levelOfGain(f32 gain) { return gain != 0.0f ? static_cast<s32>(60.0f * std::log2(gain)) : kSilent; }

// Callers must have passed osqGates, which establishes that g_pSound exists. With no free channel
// the request is dropped with 0; nothing is queued or cut off to make room.
int requestOnLowest(const char* name, int tag, int spType, int volume, const _sVector3d* position) {
  const int index = g_pSound->lowest_free();
  return index >= 0 && g_pSound->m_osq[index].play(name, tag, spType, volume, position) ? 1 : 0;
}

// Serves both locked requests. An empty name stops the channel, any other name starts on it, and
// both need a reserved channel. A null position leaves the channel's stored one alone.
int requestLocked(int index, const char* name, int tag, int spType, int volume, bool force,
                  const _sVector3d* position) {
  SoundOSQ* ch = reservedAt(index);
  if (empty(name)) {
    // Stopping needs no gate: an owner can always silence what it holds.
    if (ch == nullptr) return 0;
    echo("STOP(%2d)\n", index);
    ch->stop();
    return 1;
  }
  // A closed gate refuses the new sound but leaves running whatever the channel is playing.
  if (ch == nullptr || !osqGates(force)) return 0;
  echo("OSQ(%2d):%s\n", index, name);
  return ch->play(name, tag, spType, volume, position) ? 1 : 0;
}

}  // namespace

void vrbaudio::echo(const char* format, ...) {
  // Tests the switch before touching the arguments, so callers can echo freely without a check of
  // their own.
  if (g_pSound == nullptr || !g_pSound->m_bEcho) return;
  va_list args;
  va_start(args, format);
  g_dbgConsole.vprintf(format, args);
  va_end(args);
}

// The channel ----------------------------------------------------------------

SoundOSQ::SoundOSQ() {
  // The talk works inside the object's own m_work, so the channel must stay where it is in memory
  // while the talk exists. If creation fails, m_pTalk stays null: is_free then answers no and play
  // refuses.
  m_pTalk = OSQT_Create(OSQT_MAX_NCH, m_work, kWorkSize);
  if (m_pTalk == nullptr) return;
  OSQTALLFORGE_SetSendFxLevel(m_pTalk, 0, 0, kSilent);
  OSQT_Stop(m_pTalk);
}

SoundOSQ::~SoundOSQ() {
  if (m_pTalk != nullptr) OSQT_Destroy(m_pTalk);
}

bool SoundOSQ::play(const char* name, s32 tag, s32 spType, s32 volume, const _sVector3d* position) {
  vrbaudio::DataPath path;
  // These tests come before any change, so a refused start leaves the old sound and its data
  // untouched.
  if (m_pTalk == nullptr || name == nullptr || !vrbaudio::dataPath(kOsqDirectory, name, path)) return false;
  // A start clears the continue pause's mark, so it lifts the pause too: the
  // next frame step pauses the new start again while the pause lasts.
  if (m_bPaused) OSQT_Pause(m_pTalk, 0);
  OSQT_StartFname(m_pTalk, path.text);
  OSQT_SetOutVol(m_pTalk, volume);
  // Kept after the sound ends. The requests that stop a sound or set its volume by name search for
  // this copy.
  std::memcpy(m_szName, name, path.nameLength + 1);
  m_iTag = tag;
  m_iSpType = spType;
  // Without a position the old one stays, which does no harm as the other speaker types do not use
  // it.
  if (position != nullptr) m_vPos = *position;
  m_bPaused = 0;
  // The new file may have another channel count, and it is not known yet. 0 makes set_sp_routing
  // ask for it once the talk has got far enough.
  m_iChNum = 0;
  m_bRouted = 0;
  return true;
}

bool SoundOSQ::play_system(const char* name, s32 volume) {
  if (!play(name, -1, OSQ_SP_FRONT, volume, nullptr)) return false;
  // Locked after a successful start, so a refused one leaves the channel free. The lock makes
  // is_free answer no, and m_bSystem exempts the channel from test_stop_osq_all.
  m_bLock = 1;
  m_bSystem = 1;
  return true;
}

void SoundOSQ::stop() {
  if (m_pTalk != nullptr) OSQT_Stop(m_pTalk);
}

s32 SoundOSQ::state() const { return m_pTalk != nullptr ? OSQT_GetStat(m_pTalk) : OSQT_STAT_STOP; }

bool SoundOSQ::sounding() const { return talkSounding(state()); }

bool SoundOSQ::is_free() const {
  if (m_pTalk == nullptr || m_bLock) return false;
  // Any other state, an error included, keeps the channel from being handed out.
  const s32 s = state();
  return s == OSQT_STAT_STOP || s == OSQT_STAT_PLAYEND;
}

// With n = 0 the whole name must match; otherwise the first n characters do. "boat_run.osq" with n
// = 8 also matches "boat_run_stop.osq".
bool SoundOSQ::name_matches(const char* name, unsigned n) const {
  if (n == 0) return std::strcmp(m_szName, name) == 0;
  // Capping n at the length of name keeps the terminating zero out of the comparison: "boat_" with
  // n = 100 compares 5 characters and matches the names that begin with it.
  return std::strncmp(m_szName, name, std::min<size_t>(n, std::strlen(name))) == 0;
}

void SoundOSQ::set_sp_routing(const VRBSound& sound) {
  const s32 s = state();
  // Before these states the routing is left for a later call, and m_bRouted stays as play set it.
  if (s != OSQT_STAT_PREP && s != OSQT_STAT_PLAYING && s != OSQT_STAT_DECEND) return;
  if (m_iChNum == 0) {
    m_iChNum = OSQT_GetNumChan(m_pTalk);
    echo("OSQT ChannelNum : %d\n", m_iChNum);
  }
  OSQT_ResetAllSendSpeakerLevel(m_pTalk);
  m_bRouted = 1;
  // The sends stay reset here until set_pan_3d fills them in, yet the channel already counts as
  // routed.
  if (m_iSpType == OSQ_SP_3D) return;
  // An unknown type is reported and gets no sends; without this test it would index past the
  // table.
  if (m_iSpType < 0 || m_iSpType >= static_cast<s32>(std::size(kRouting))) {
    g_dbgConsole.errPrintf("no sp_type. sorry.(%d:%s)\n", m_iSpType, m_szName);
    return;
  }
  const Routing& r = kRouting[m_iSpType];
  const bool stereo = m_iChNum >= 2;
  if (stereo && r.stereoWarns) g_dbgConsole.errPrintf("no mono. -- (%d:%s)\n", m_iChNum, m_szName);
  const Send* sends = stereo ? r.stereo : r.mono;
  for (int i = 0; i < (stereo ? r.stereoCount : r.monoCount); i++) {
    const Send& send = sends[i];
    // Full is level 0, while the rear and voice levels come from the sound object. A stereo file
    // of type 5 thus sends channel 1 to speaker 1 at 0 and to speaker 3 at m_sVolOSQRear.
    const s32 level = send.level == Level::Full  ? 0
                      : send.level == Level::Rear ? sound.m_sVolOSQRear
                                                  : sound.m_sVolOSQVoice;
    OSQT_SetSendSpeakerLevel(m_pTalk, send.source, send.speaker, level);
  }
}

void SoundOSQ::set_pan_3d(f32 rearFactor) {
  _sVector4d gains;
  calcSpeakerVolumeForOSQ(calc_game_camera_position(m_vPos), gains);
  // levelOfGain takes off 60 for each halving: gain 1 gives 0, 0.5 gives -60, and 0 gives -960
  // because it has no logarithm. A rear gain of 0.5 with a rearFactor of 0.5 is 0.25, so -120.
  const s32 level[4] = {levelOfGain(gains.x), levelOfGain(gains.y), levelOfGain(gains.z * rearFactor),
                        levelOfGain(gains.w * rearFactor)};
  // Left speakers from the first channel, right ones from the second; a
  // mono file feeds all four from its only channel.
  const s32 right = m_iChNum >= 2 ? 1 : 0;
  // The channel count used here is the one set_sp_routing fetched, so routing has to come first; a
  // count still at 0 is treated as mono.
  OSQT_ResetAllSendSpeakerLevel(m_pTalk);
  OSQT_SetSendSpeakerLevel(m_pTalk, 0, 0, level[0]);
  OSQT_SetSendSpeakerLevel(m_pTalk, 0, 2, level[2]);
  OSQT_SetSendSpeakerLevel(m_pTalk, right, 1, level[1]);
  OSQT_SetSendSpeakerLevel(m_pTalk, right, 3, level[3]);
}

// Requests ----------------------------------------------------------------------

int test_request_osq(const char* name, int tag, int spType, int volume, bool force) {
  // Logged before the gates, so the log also shows requests that were refused.
  vrbRequestLog_file("test_request_osq", name);
  if (!osqGates(force) || empty(name)) return 0;
  echo("OSQ:%s\n", name);
  return requestOnLowest(name, tag, spType, volume, nullptr);
}

// The voice switch gates this request whatever the name is. The prefix then decides the routing:
// "RIK_000.osq" goes out as OSQ_SP_VOICE2, while "cup_fall.osq" keeps the caller's spType.
int test_request_osq_check_voice(const char* name, int tag, int spType, int volume, bool force) {
  vrbRequestLog_file("test_request_osq_check_voice", name);
  if (g_pSound == nullptr || !g_pSound->m_bEnable || !g_pSound->m_bEnableVoice) return 0;
  if (!osqGates(force) || empty(name)) return 0;
  echo("OSQ:%s\n", name);
  return requestOnLowest(name, tag, check_voice_osq(name) ? OSQ_SP_VOICE2 : spType, volume, nullptr);
}

int test_request3d_osq(const char* name, int tag, int volume, bool force, const _sVector3d& position) {
  vrbRequestLog_file("test_request3d_osq", name, &position);
  if (!osqGates(force) || empty(name)) return 0;
  echo("OSQ(3D):%s\n", name);
  // play copies the position into the channel, so the caller's vector need not outlive the call.
  return requestOnLowest(name, tag, OSQ_SP_3D, volume, &position);
}

char debug_osq_file_name[64] = "";

// Locks the channel before returning its index, which keeps other requests from being given it.
// The holder has to hand it back with test_release_osq_handle; -1 means that none was free.
int test_get_osq_handle() {
  if (g_pSound == nullptr) return -1;
  const int index = g_pSound->highest_free();
  if (index >= 0) g_pSound->m_osq[index].m_bLock = 1;
  return index;
}

int test_release_osq_handle(int index) {
  SoundOSQ* ch = reservedAt(index);
  if (ch == nullptr) return 0;
  // Stopped before it is unlocked, so the holder's sound does not play on in a channel nobody
  // holds.
  ch->stop();
  ch->m_bLock = 0;
  return 1;
}

int test_request_osq_locked(int index, const char* name, int tag, int spType, int volume, bool force) {
  vrbRequestLog_file("test_request_osq_locked", name);
  return requestLocked(index, name, tag, spType, volume, force, nullptr);
}

int test_request3d_osq_locked(int index, const char* name, int tag, int volume, bool force,
                              const _sVector3d& position) {
  vrbRequestLog_file("test_request3d_osq_locked", name, &position);
  return requestLocked(index, name, tag, OSQ_SP_3D, volume, force, &position);
}

// Takes any valid channel, reserved or not. The new position is heard when set_pan_3d next runs.
int test_update3d_pos(int index, const _sVector3d& position) {
  SoundOSQ* ch = channelAt(index);
  if (ch == nullptr) return 0;
  ch->m_vPos = position;
  return 1;
}

bool test_osq_check_play(int index) {
  const SoundOSQ* ch = reservedAt(index);
  return ch != nullptr && ch->sounding();
}

int test_set_volume_ch(int index, int volume) {
  SoundOSQ* ch = reservedAt(index);
  if (ch == nullptr) return 0;
  OSQT_SetOutVol(ch->m_pTalk, volume);
  return 1;
}

// 1 is the answer when there is no reserved channel at index.
int test_get_volume_ch(int index) {
  const SoundOSQ* ch = reservedAt(index);
  return ch != nullptr ? OSQT_GetOutVol(ch->m_pTalk) : 1;
}

// Stops each channel whose name matches, locked and system ones included. The result says that a
// name was found, not that it was sounding, because names stay after a sound ends.
int test_stop_se(const char* name, unsigned n) {
  vrbRequestLog_file("test_stop_se", name);
  if (g_pSound == nullptr || empty(name)) return 0;
  echo("STOP:%s\n", name);
  int any = 0;
  for (SoundOSQ& ch : g_pSound->m_osq) {
    if (ch.m_pTalk == nullptr || !ch.name_matches(name, n)) continue;
    ch.stop();
    any = 1;
  }
  return any;
}

// Sets every matching channel, whereas test_get_volume reports just the first match, counting from
// channel 0.
int test_set_volume(const char* name, int volume, unsigned n) {
  if (g_pSound == nullptr || empty(name)) return 0;
  echo("VOL:%s\n", name);
  int any = 0;
  for (SoundOSQ& ch : g_pSound->m_osq) {
    if (ch.m_pTalk == nullptr || !ch.name_matches(name, n)) continue;
    OSQT_SetOutVol(ch.m_pTalk, volume);
    any = 1;
  }
  return any;
}

int test_get_volume(const char* name, unsigned n) {
  if (g_pSound == nullptr || empty(name)) return 1;
  for (const SoundOSQ& ch : g_pSound->m_osq)
    if (ch.m_pTalk != nullptr && ch.name_matches(name, n)) return OSQT_GetOutVol(ch.m_pTalk);
  return 1;
}

// System sounds play on. Locked channels are stopped but stay locked for their holders.
void test_stop_osq_all() {
  if (g_pSound == nullptr) return;
  for (SoundOSQ& ch : g_pSound->m_osq)
    if (!ch.m_bSystem) ch.stop();
}

// Needs just the general and the OSQ switch: the advertise and scene gates are not asked, so they
// cannot hold back a coin or start sound.
int test_request_osq_system(const char* name, int volume) {
  vrbRequestLog_file("test_request_osq_system", name);
  if (!osqEnabled() || empty(name)) return 0;
  echo("OSQ:%s\n", name);
  const int index = g_pSound->highest_free();
  return index >= 0 && g_pSound->m_osq[index].play_system(name, volume) ? 1 : 0;
}

// The number is resolved through osq_table, whose build-time checks pin the coin, credit and start
// names to 205, 206 and 207.
void request_system_sound_coin() { test_request_osq_system(get_osq_filename(kOsqCoin), kCoinVolume); }

void request_system_sound_credit() { test_request_osq_system(get_osq_filename(kOsqCredit), kCreditVolume); }

void request_system_sound_start() { test_request_osq_system(get_osq_filename(kOsqStart), kStartVolume); }
