/*
 * Ties an audio handle to a physics body, so that a sound follows the body's position. init leaves
 * the object unrequested; calc then steps the body, waits out the delay, makes one request and
 * afterwards passes on the position each frame. m_iHandle is -1 while nothing is held, and m_iKind
 * decides which audio calls may use it, since cue handles and OSQ channels are released
 * differently. The g_NewObjSound functions check for room before they construct.
 */
#include "game/object/ObjSound.h"

#include <cstdio>
#include <cstring>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "game/shell/debug/Console.h"

int g_iVrbObjSoundMode = 1;

namespace {

// The cues that re-pan while they sound.
constexpr int kTrackedCues[] = {0x1F531C10, 0x3F005600, 0x00774700};

bool tracked(int cue) {
  for (int c : kTrackedCues) {
    if (c == cue) return true;
  }
  return false;
}

// The fourth column of the matrix holds the translation.
ov::_sSerial::_sVector3d positionOfObjSound(const ov::_sSerial::_sMatrix34& m) {
  return {m.m[0][3], m.m[1][3], m.m[2][3]};
}

}  // namespace

TObjSound::TObjSound(int ownerId, ov::_sSerial::_sMatrix34* m, int cue) { init(ownerId, m, cue); }

TObjSound::TObjSound(int ownerId, ov::_sSerial::_sMatrix34* m, const char* file) { init(ownerId, m, file); }

TObjSound::~TObjSound() { finish(); }

// m_iHandle is overwritten without a release, so init expects that no sound is held.
void TObjSound::setUp(int ownerId, ov::_sSerial::_sMatrix34* m) {
  m_core.init();
  m_core.m_bSlopeSlip = false;
  m_core.m_iCollisionMode = 1;
  m_core.m_vGravity = ov::_sSerial::_sVector3d::zero;
  m_core.setAttach(m, ownerId);
  m_iHandle = -1;
  m_fDelay = 0.0f;
  m_bRequested = false;
  m_eAttachMode = ATTACHMODE_END;
  m_iID = static_cast<int>(ulHandle);
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

void TObjSound::init(int ownerId, ov::_sSerial::_sMatrix34* m, int cue) {
  setUp(ownerId, m);
  m_iKind = KIND_CUE;
  m_iCue = cue;
  m_szFile[0] = '\0';
}

void TObjSound::init(int ownerId, ov::_sSerial::_sMatrix34* m, const char* file) {
  setUp(ownerId, m);
  m_iKind = KIND_FILE;
  m_iCue = -1;
  m_szFile[0] = '\0';
  if (file == nullptr) return;
  // The terminating zero needs a place too: 255 characters fit, 256 are refused. The empty name
  // left behind makes request give up.
  if (std::strlen(file) >= sizeof m_szFile) {
    g_dbgConsole.errPrintf("TObjSound: file name too long, the sound stays silent: %.32s...\n", file);
    return;
  }
  std::strcpy(m_szFile, file);
}

// Clearing the handle makes a second call do nothing, so the destructor may follow an explicit
// finish.
void TObjSound::finish() {
  if (m_iHandle == -1) return;
  if (m_iKind == KIND_CUE) {
    vrbAudio_release3d_keep_add_base(m_iHandle, false);
  } else {
    test_release_osq_handle(m_iHandle);
  }
  m_iHandle = -1;
}

void TObjSound::request(const ov::_sSerial::_sVector3d& at) {
  // Set before the outcome is known, so that a failure is not tried again every frame.
  m_bRequested = true;
  if (m_iKind == KIND_CUE) {
    const int handle = vrbAudio_request3d_keep_add_base(static_cast<vud::ULong>(m_iCue), 0, at, false, tracked(m_iCue));
    // A cue handle has to be above 0, while channel 0 of a file sound is valid.
    if (handle > 0) m_iHandle = handle;
    return;
  }
  // The file plays on a channel of its own, so that its position can follow
  // the body and the object's end can stop it.
  if (m_szFile[0] == '\0') return;
  const int channel = test_get_osq_handle();
  if (channel < 0) return;
  if (test_request3d_osq_locked(channel, m_szFile, -1, 0, false, at) == 1) {
    m_iHandle = channel;
  } else {
    // The channel was reserved above, so a refused file must give it back here; m_iHandle stays -1
    // and finish would not.
    test_release_osq_handle(channel);
  }
}

void TObjSound::calc() {
  if (!alivetimer()) return;
  // Read before the body's step, so a loss found in that step reaches the object one frame later.
  m_bAttachLost = m_core.m_bAttachLost;
  m_core.calc();
  // The body has already moved, so it keeps following during the wait. The frame that uses up the
  // delay still returns: 0.02 at 1/60 per frame falls to 0.003, then below 0, and the third frame
  // requests.
  if (m_fDelay > 0.0f) {
    m_fDelay -= kStep;
    return;
  }
  const ov::_sSerial::_sVector3d at = positionOfObjSound(m_core.m_matWorld);
  if (!m_bRequested) {
    request(at);
  } else if (m_iHandle != -1) {
    if (m_iKind == KIND_CUE) {
      vrbAudio_update3d_keep_add_base(m_iHandle, at);
    } else {
      test_update3d_pos(m_iHandle, at);
    }
  }
}

namespace {

// The type of sound, int or const char*, selects the constructor. The life is set afterwards,
// replacing what construction left.
template <typename Sound>
TObjSound* make(int ownerId, ov::_sSerial::_sMatrix34* m, Sound sound, float life) {
  if (!TObjBase::canCreate("g_NewObjSound")) return nullptr;
  auto* made = new TObjSound(ownerId, m, sound);
  made->m_fAliveTime = life;
  return made;
}

}  // namespace

TObjSound* g_NewObjSound(int ownerId, ov::_sSerial::_sMatrix34* m, int cue, float life) {
  return make(ownerId, m, cue, life);
}

TObjSound* g_NewObjSound(int ownerId, ov::_sSerial::_sMatrix34* m, const char* file, float life) {
  if (file == nullptr) {
    g_dbgConsole.errPrintf("g_NewObjSound: no file\n");
    return nullptr;
  }
  return make(ownerId, m, file, life);
}

// With owner -1 and no matrix to follow, the body's world matrix is written directly, after the
// constructor has set the body up.
TObjSound* g_NewObjSound(ov::_sSerial::_sMatrix34 m, int cue, float life) {
  TObjSound* made = make(-1, nullptr, cue, life);
  if (made != nullptr) made->m_core.m_matWorld = m;
  return made;
}

TObjSound* g_NewObjSound(ov::_sSerial::_sMatrix34 m, const char* file, float life) {
  if (file == nullptr) {
    g_dbgConsole.errPrintf("g_NewObjSound: no file\n");
    return nullptr;
  }
  TObjSound* made = make(-1, nullptr, file, life);
  if (made != nullptr) made->m_core.m_matWorld = m;
  return made;
}

TObjSound* g_NewObjSound(void*) { return nullptr; }
