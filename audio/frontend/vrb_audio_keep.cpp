// Kept, footstep and channel handles: sounds whose owner holds the handle id
// to move them, play further cues on them, stop and release them. The
// footstep replays themselves run in the frame pass (vrb_audio.cpp).
#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_audio_local.h"
#include "audio/frontend/vrb_request_log.h"

using ov::_sSerial::_sVector3d;
using vrbaudio::gates;
using vrbaudio::sheetMismatch;

namespace {

// Null both when there is no sound object and when find_handle knows no such id. Attract sound is
// not looked at, so the pan type change and the playing check still work while moves and stops
// wait.
AudioHandle* liveHandle(int id) { return test_sound != nullptr ? test_sound->find_handle(id) : nullptr; }

// Moves, stops and releases wait while attract sound is off: the handle
// stays as it was.
AudioHandle* ownedHandle(int id) { return IsAdvertise_Sound() ? liveHandle(id) : nullptr; }

// Goes over every player of the handle, although the rest of these functions work on player 0
// alone. Flags and id stay, so a stopped handle can be played again.
void stopPlayers(AudioHandle* h) {
  for (int i = 0; i < h->m_iPlayerNum; i++) orvAuPly_Stop(h->m_pPlayer[i].m_pPlayer);
}

}  // namespace

// All checks come before create_handle, so a refused request leaves no handle behind that nobody
// would release. 0 means no handle.
s32 testSound::request_keep_add_base(u32 id) {
  const int sheet = cueSheetOf(id);
  // The sheet byte can reach 255, so it is checked before it indexes m_cuesheet: id 0x5A02 gives
  // sheet 90 and passes, 0x5B02 gives 91 and is refused.
  if (sheet > kCueSheetLast) {
    sheetMismatch(sheet);
    return 0;
  }
  if (m_cuesheet[sheet].m_pSheet == nullptr) return 0;
  AudioHandle* h = create_handle(1);
  if (h == nullptr) return 0;
  AUPlayer& p = h->m_pPlayer[0];
  orvAuPly_PlayCue(p.m_pPlayer, m_cuesheet[sheet].m_pSheet, cueNumberOf(id));
  // Read after the play call, so the stored status belongs to the new cue.
  p.m_iStatus = orvAuPly_GetStatus(p.m_pPlayer);
  p.m_iSheet = sheet;
  p.m_uCueId = id;
  p.m_iSameCueFrames = 0;
  h->m_iFlags = AU_HANDLE_KEEP;
  return h->m_iId;
}

// Nothing plays yet: the owner gives the handle its cue later through request3d_id_add_base or
// request_channel_add_base.
s32 testSound::keep_empty(s32 panMode) {
  AudioHandle* h = create_handle(1);
  if (h == nullptr) return 0;
  h->m_pPlayer[0].m_iPanMode = panMode;
  h->m_iFlags = AU_HANDLE_KEEP;
  return h->m_iId;
}

// Plays nothing itself. A step of 0 gives a plain empty 3D handle, even if the sheet is not
// loaded; any other step needs the sheet and stores the cue for the footstep replays.
s32 testSound::get3d_keep_with_cue(f32 step, u32 id) {
  if (cueSheetOf(id) > kCueSheetLast) return 0;
  // Every step plays the same member of a group.
  const u32 cue = get_random_cue(id);
  // The range check on id covers cue as well, because a group's members belong to the group's own
  // sheet.
  const int sheet = cueSheetOf(cue);
  if (step != 0.0f && m_cuesheet[sheet].m_pSheet == nullptr) return 0;
  const s32 handle = keep_empty(AU_PAN_3D);
  if (handle == 0 || step == 0.0f) return handle;
  AUPlayer& p = find_handle(handle)->m_pPlayer[0];
  p.m_uCueId = cue;
  p.m_iSheet = sheet;
  p.m_fFootStep = step;
  p.m_fFootAccum = 0.0f;
  p.m_fFootMove = 0.0f;
  return handle;
}

bool testSound::request3d_id_add_base(s32 handle, u32 id, const _sVector3d& position, bool track) {
  u32 cue = id;
  if (!resolve_and_admit(id, &cue)) return false;
  AudioHandle* h = find_handle(handle);
  const int sheet = cueSheetOf(cue);
  if (h == nullptr || m_cuesheet[sheet].m_pSheet == nullptr) return false;
  AUPlayer& p = h->m_pPlayer[0];
  p.m_uCueId = cue;
  p.m_iSheet = sheet;
  p.m_vPos = position;
  // Cue, sheet and position are stored first because pan_by_mode is handed only the player. It
  // runs before the play call so that the cue starts with the pan of its new position.
  pan_by_mode(&p);
  p.m_iFrameCount = -1;
  p.m_bTrack = track;
  // The new cue replaces what the player was sounding; request_channel_add_base plays without this
  // stop.
  orvAuPly_Stop(p.m_pPlayer);
  orvAuPly_PlayCue(p.m_pPlayer, m_cuesheet[sheet].m_pSheet, cueNumberOf(cue));
  p.m_iStatus = orvAuPly_GetStatus(p.m_pPlayer);
  p.m_iSameCueFrames = 0;
  return true;
}

// Position and pan mode stay as the handle had them.
bool testSound::request_channel_add_base(s32 handle, u32 id) {
  const int sheet = cueSheetOf(id);
  if (sheet > kCueSheetLast) {
    sheetMismatch(sheet);
    return false;
  }
  AudioHandle* h = find_handle(handle);
  if (h == nullptr || m_cuesheet[sheet].m_pSheet == nullptr) return false;
  AUPlayer& p = h->m_pPlayer[0];
  orvAuPly_PlayCue(p.m_pPlayer, m_cuesheet[sheet].m_pSheet, cueNumberOf(id));
  p.m_iStatus = orvAuPly_GetStatus(p.m_pPlayer);
  p.m_uCueId = id;
  p.m_iSameCueFrames = 0;
  return true;
}

bool testSound::release_keep(s32 handle, bool letFinish) {
  AudioHandle* h = find_handle(handle);
  if (h == nullptr) return false;
  // The handle is not destroyed here; only its flags change, and bits other than these three are
  // kept.
  h->m_iFlags = (h->m_iFlags & ~AU_HANDLE_KEEP) | AU_HANDLE_RELEASED | AU_HANDLE_ONESHOT;
  if (!letFinish) stopPlayers(h);
  return true;
}

int vrbAudio_request3d_keep_add_base(vud::ULong id, vud::ULong, const _sVector3d& position, bool force,
                                     bool track) {
  // Logged before the gates, so refused requests show up too.
  vrbRequestLog_cue("vrbAudio_request3d_keep_add_base", static_cast<u32>(id), &position);
  if (!gates(force)) return 0;
  return test_sound->request3d_add_base(static_cast<u32>(id), position, true, AU_PAN_3D, track);
}

int vrbAudio_request_keep_add_base(vud::ULong id, vud::ULong, bool reserve, bool force) {
  vrbRequestLog_cue("vrbAudio_request_keep_add_base", static_cast<u32>(id));
  if (!gates(force)) return 0;
  // With reserve the id is only logged: the handle comes back empty, whether or not the sheet is
  // loaded.
  return reserve ? test_sound->keep_empty(AU_PAN_NONE) : test_sound->request_keep_add_base(static_cast<u32>(id));
}

int vrbAudio_get3d_keep_add_base() {
  // Only attract sound is asked, not the full gates, since nothing sounds yet; a later play
  // request on the handle passes the gates itself.
  if (test_sound == nullptr || !IsAdvertise_Sound()) return 0;
  return test_sound->keep_empty(AU_PAN_3D);
}

int vrbAudio_get3d_keep_with_cue_add_base(float step, vud::ULong id) {
  vrbRequestLog_args("vrbAudio_get3d_keep_with_cue_add_base", static_cast<u32>(id), nullptr, step);
  if (test_sound == nullptr || !IsAdvertise_Sound()) return 0;
  return test_sound->get3d_keep_with_cue(step, static_cast<u32>(id));
}

bool vrbAudio_request3d_id_add_base(int handle, vud::ULong id, vud::ULong, const _sVector3d& position, bool force,
                                    bool track) {
  vrbRequestLog_cue("vrbAudio_request3d_id_add_base", static_cast<u32>(id), &position);
  // 0 is what a failed creation returns, so an owner may pass that result on unchecked.
  if (handle <= 0 || !gates(force)) return false;
  return test_sound->request3d_id_add_base(handle, static_cast<u32>(id), position, track);
}

int vrbAudio_request_channel_add_base(int handle, vud::ULong id, vud::ULong, bool force) {
  vrbRequestLog_cue("vrbAudio_request_channel_add_base", static_cast<u32>(id));
  if (handle <= 0 || !gates(force)) return 0;
  return test_sound->request_channel_add_base(handle, static_cast<u32>(id)) ? 1 : 0;
}

// 0 can also mean that attract sound is off, so it does not prove the handle is gone.
int vrbAudio_update3d_keep_add_base(int handle, const _sVector3d& position) {
  AudioHandle* h = ownedHandle(handle);
  if (h == nullptr) return 0;
  h->m_pPlayer[0].m_vPos = position;
  return 1;
}

int vrbAudio_update3d_foot_add_base(int handle, const _sVector3d& position, float distance) {
  AudioHandle* h = ownedHandle(handle);
  if (h == nullptr) return 0;
  h->m_pPlayer[0].m_vPos = position;
  // The distance overwrites and does not add up: calls with 0.5 and then 0.3 leave 0.3, not 0.8.
  h->m_pPlayer[0].m_fFootMove = distance;
  return 1;
}

// Stopping does not release: the handle stays kept until its owner releases it.
int vrbAudio_stop_keep_add_base(int handle) {
  AudioHandle* h = ownedHandle(handle);
  if (h == nullptr) return 0;
  stopPlayers(h);
  return 1;
}

int vrbAudio_release3d_keep_add_base(int handle, bool letFinish) {
  // ownedHandle comes first because a non-null result also proves test_sound exists. On 0 with
  // attract sound off the handle is still kept, and the release has to be asked again.
  return ownedHandle(handle) != nullptr && test_sound->release_keep(handle, letFinish) ? 1 : 0;
}

int vrbAudio_release_keep_add_base(int handle, bool letFinish) {
  return vrbAudio_release3d_keep_add_base(handle, letFinish);
}

int vrbAudio_change3d_id_type_3d_pan_local(int handle) {
  AudioHandle* h = liveHandle(handle);
  if (h == nullptr) return 0;
  h->m_pPlayer[0].m_iPanMode = AU_PAN_LOCAL;
  return 1;
}

bool vrbAudio_check_playing_handle(int handle) {
  AudioHandle* h = liveHandle(handle);
  if (h == nullptr) return false;
  AUPlayer& p = h->m_pPlayer[0];
  // Asks the player afresh and stores the answer, so a check also updates the status the handle
  // carries.
  p.m_iStatus = orvAuPly_GetStatus(p.m_pPlayer);
  // Narrower than vrbaudio::sounding, which accepts anything but 0 and 3: a status of 4 would
  // count there but not here.
  return p.m_iStatus == 1 || p.m_iStatus == 2;
}
