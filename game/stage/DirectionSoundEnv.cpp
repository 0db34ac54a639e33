// Environment sounds: reserved OSQ channels started from a table or one
// sound and steered every frame by their type, the OMQ stream, a fade-out of
// a playing sound; and environment cues on kept 3D handles. They count
// their start delay in frames and use neither life, delay nor wait mode.
#include <algorithm>
#include <cmath>
#include <new>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "audio/frontend/vrb_sound_data.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/debug/Console.h"
#include "game/stage/Direction.h"
#include "game/stage/StageManager.h"

namespace {

// Sixteen halvings at 60 units each, so it stands for a gain of 1/65536. It is both the floor of
// gainToVolume and the level fades start from or head towards.
constexpr int kSilence = -960;

// A gain of 0..1 in the front end's volume units (60 a halving): silence
// for no gain, never the logarithm of a non-positive number.
int gainToVolume(float gain) {
  // Written as a negated test so that a NaN gain also ends up as silence. For positive gains, 0.5
  // gives about -60 and 0.25 about -120.
  if (!(gain > 0.0f)) return kSilence;
  const float volume = 60.0f / std::log(2.0f) * std::log(gain);
  return std::max(kSilence, static_cast<int>(volume));
}

const acpCamera* gameCamera() {
  acpCameraManager* cameras = acpCameraManager::getMain();
  return cameras != nullptr ? cameras->getCamera(acpCameraManager::CAMERA_GAME) : nullptr;
}

}  // namespace

// TDirectionSoundEnv ----------------------------------------------------------

TDirectionSoundEnv::TDirectionSoundEnv(int sound, int fadeFrames, int startDelay)
    : m_iType(TYPE_FADE_OUT), m_iStartDelay(startDelay), m_iFadeFrames(fadeFrames), m_iSound(sound) {
  // Nothing is reserved: the sound plays on a channel of its own starter.
  m_fVolume = static_cast<f32>(test_get_volume(get_osq_filename(sound), 0));
}

TDirectionSoundEnv::TDirectionSoundEnv(int sound, int speaker, int fadeFrames, int volume)
    : m_iType(TYPE_NONE), m_iStartDelay(0), m_fVolume(static_cast<f32>(volume)), m_iFadeFrames(fadeFrames),
      m_iSound(sound), m_iSpeaker(speaker) {
  // A negative speaker selects the stream. No channel is reserved, so the first step only reaches
  // terminate and the release loop has nothing to do.
  if (speaker < 0) {
    test_request_omq(vrbSoundGetOMQFileName(sound), 0);
    m_iType = TYPE_STREAM;
    return;
  }
  m_pChannel = new (std::nothrow) s32[1]{-1};
  if (m_pChannel == nullptr) return;
  m_iCount = 1;
  // With no channel free the type stays TYPE_NONE, and the first calc ends the object.
  const int channel = test_get_osq_handle();
  if (channel < 0) return;
  m_pChannel[0] = channel;
  // With a fade the sound starts silent and step raises it to m_fVolume; without one it starts at
  // its final volume.
  test_request_osq_locked(channel, get_osq_filename(sound), -1, speaker, fadeFrames != 0 ? kSilence : volume, false);
  m_iType = TYPE_FADE_TO;
}

TDirectionSoundEnv::TDirectionSoundEnv(int type, const __dir_sound_data* table, int count, int startDelay)
    : m_pTable(table), m_iType(type), m_iStartDelay(startDelay), m_iSound(-1) {
  m_clock.life = SDirectionClock::kEndless;
  const bool valid = type >= TYPE_FADE_TO && type <= TYPE_FADE_OUT && table != nullptr && count > 0;
  if (valid) m_pChannel = new (std::nothrow) s32[static_cast<size_t>(count)];
  // Bad arguments and a failed allocation end here alike. The delay is cleared so that the next
  // calc terminates the object at once instead of counting down first.
  if (m_pChannel == nullptr) {
    m_iType = TYPE_NONE;
    m_iStartDelay = 0;
    return;
  }
  m_iCount = count;
  // Entries stay -1 until start reserves a channel for them.
  std::fill(m_pChannel, m_pChannel + count, -1);
  if (m_iStartDelay == 0) start();
}

TDirectionSoundEnv::~TDirectionSoundEnv() { finish(); }

void TDirectionSoundEnv::finish() { releaseChannels(); }

// Clearing the count and the pointer makes a second call harmless, so the destructor may follow an
// earlier finish.
void TDirectionSoundEnv::releaseChannels() {
  for (int i = 0; i < m_iCount; ++i) test_release_osq_handle(m_pChannel[i]);
  delete[] m_pChannel;
  m_pChannel = nullptr;
  m_iCount = 0;
}

// Runs once: from the table constructor when the delay is 0, otherwise from the calc in which the
// delay runs out.
void TDirectionSoundEnv::start() {
  switch (m_iType) {
    case TYPE_FADE_TO:  // the table form starts its entries as types 2 to 4 do
    case TYPE_ROLL:
    case TYPE_PAIR:
    case TYPE_SPEED:
      if (m_pTable == nullptr) break;
      for (int i = 0; i < m_iCount; ++i) {
        const int channel = test_get_osq_handle();
        // A table entry that gets no channel is skipped, and the others still start.
        if (channel < 0) continue;
        m_pChannel[i] = channel;
        test_request_osq_locked(channel, get_osq_filename(m_pTable[i].sound), -1, m_pTable[i].speaker, 0, false);
      }
      // Each of the two sounds plays at half gain, and step leaves these volumes alone.
      if (m_iType == TYPE_PAIR && m_iCount == 2) {
        test_set_volume_ch(m_pChannel[0], -60);
        test_set_volume_ch(m_pChannel[1], -60);
      }
      break;
    case TYPE_FADE_OUT:
      // A table names no sound to fade: read as not playing.
      m_fVolume = m_iSound >= 0 ? static_cast<f32>(test_get_volume(get_osq_filename(m_iSound), 0)) : 1.0f;
      break;
    default:
      break;
  }
}

bool TDirectionSoundEnv::anyPlaying() const {
  for (int i = 0; i < m_iCount; ++i) {
    if (test_osq_check_play(m_pChannel[i])) return true;
  }
  return false;
}

// The frame that brings the delay to 0 also starts and steps: a delay of 3 waits through two calls
// and starts in the third.
void TDirectionSoundEnv::calc() {
  if (m_iStartDelay != 0) {
    if (--m_iStartDelay != 0) return;
    start();
  }
  step();
}

// A case that returns keeps the object alive; one that breaks falls through to terminate.
void TDirectionSoundEnv::step() {
  switch (m_iType) {
    case TYPE_FADE_TO: {
      if (m_iCount < 1 || !test_osq_check_play(m_pChannel[0])) break;
      if (m_iFadeFrames > 0) {
        --m_iFadeFrames;
        const int v = test_get_volume_ch(m_pChannel[0]);
        // The divisor shrinks to 1 on the last fade frame, so that move covers whatever is left,
        // including earlier truncation. With 60 frames from -960 to -30, the first move is 930 /
        // 12.8, cut to 72.
        const int move = static_cast<int>((m_fVolume - static_cast<f32>(v)) /
                                          (static_cast<f32>(m_iFadeFrames) * 0.2f + 1.0f));
        test_set_volume_ch(m_pChannel[0], v + move);
      }
      return;
    }
    case TYPE_ROLL: {
      if (!anyPlaying() || m_iCount != 2) break;
      ov::_sSerial::_sVector3d angle = ov::_sSerial::_sVector3d::zero;
      if (const acpCamera* game = gameCamera()) {
        ov::_sSerial::_sMatrix34 m = game->m_mtxViewInv;
        calc_max2ang(m, angle);
      }
      const float z = angle.z;
      // The sign of z picks the one channel that is heard. Its gain begins at 0.25 and is full
      // from 0.375 on either side: z = -0.25 gives channel 0 a gain of 0.75 and silences channel
      // 1.
      const float gain0 = z < 0.0f ? std::min(1.0f, 0.25f - 2.0f * z) : 0.0f;
      const float gain1 = z < 0.0f ? 0.0f : std::min(1.0f, 0.25f + 2.0f * z);
      test_set_volume_ch(m_pChannel[0], gainToVolume(gain0));
      test_set_volume_ch(m_pChannel[1], gainToVolume(gain1));
      return;
    }
    case TYPE_PAIR:
      if (!anyPlaying() || m_iCount != 2) break;
      return;
    case TYPE_SPEED: {
      if (!anyPlaying()) break;
      const float speed = g_pVehicle != nullptr ? g_pVehicle->m_fSpeedReading : 0.0f;
      // Only the first channel follows the speed: 15 gives half gain, 30 or more full gain, and no
      // vehicle silence.
      test_set_volume_ch(m_pChannel[0], gainToVolume(std::min(1.0f, speed / 30.0f)));
      return;
    }
    case TYPE_FADE_OUT: {
      // Above 0: the sound was not playing when the fade began.
      if (m_fVolume > 0.0f || m_iFadeFrames <= 0) break;
      const char* name = get_osq_filename(m_iSound);
      if (--m_iFadeFrames > 0) {
        // The volume is kept as a float so fractions carry over between frames. From 0 with 3
        // frames it goes to about -87, then -233, and the third frame stops the sound.
        m_fVolume += (static_cast<f32>(kSilence) - m_fVolume) / (static_cast<f32>(m_iFadeFrames) * 5.0f + 1.0f);
        test_set_volume(name, static_cast<int>(m_fVolume), 0);
        return;
      }
      test_stop_se(name, 0);
      break;
    }
    default:  // the stream plays on by itself; no sound started
      break;
  }
  terminate();
}

// TDirectionAudioEnv ----------------------------------------------------------

TDirectionAudioEnv::TDirectionAudioEnv(unsigned long cue, int type, int startDelay, float x, float z) {
  if (type < 0 || type > 4) {
    g_dbgConsole.errPrintf("DirectionAudioEnv type error [%d]\n", type);
    type = 0;
  }
  m_ulCue = static_cast<u32>(cue);
  m_iType = type;
  m_iStartDelay = startDelay;
  m_iHandle = 0;
  // Type 4 only stops a cue, so it takes no handle, and the 0 left in m_iHandle tells finish there
  // is nothing to release.
  if (type != 4) {
    m_iHandle = vrbAudio_get3d_keep_add_base();
    m_vPos = {x, 0.0f, z};
    if (type == 1) vrbAudio_change3d_id_type_3d_pan_local(m_iHandle);
    if ((type == 2 || type == 3) && g_pStageManager != nullptr) {
      const auto& m = g_pStageManager->getNowOffsetMatrix().m;
      // Types 2 and 3 take x and z relative to the current area: with an unrotated area at (100,
      // 0, 50), the point (5, 10) becomes (105, 0, 60). Height is dropped, and without a stage
      // manager the point stays as given.
      m_vPos = {m[0][0] * x + m[0][2] * z + m[0][3], 0.0f, m[2][0] * x + m[2][2] * z + m[2][3]};
    }
  }
  if (m_iStartDelay == 0) start();
}

TDirectionAudioEnv::~TDirectionAudioEnv() { finish(); }

void TDirectionAudioEnv::finish() {
  if (m_iHandle == 0) return;
  vrbAudio_release3d_keep_add_base(m_iHandle, false);
  m_iHandle = 0;
}

// Type 4 stops its cue by id, while the others request theirs on the kept handle. Type 3 differs
// from type 2 only in the last flag.
void TDirectionAudioEnv::start() {
  if (m_iType == 4) {
    test_audio_stop_cue_id(m_ulCue, true);
  } else if (m_iHandle != 0) {
    vrbAudio_request3d_id_add_base(m_iHandle, m_ulCue, 0, m_vPos, false, m_iType == 3);
  }
}

void TDirectionAudioEnv::calc() {
  if (m_iStartDelay != 0) {
    if (--m_iStartDelay != 0) return;
    start();
  }
  // Type 4 is finished as soon as its stop is sent; the other types last until their handle no
  // longer plays.
  if (m_iType != 4 && vrbAudio_check_playing_handle(m_iHandle)) return;
  terminate();
}
