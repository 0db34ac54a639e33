// Cue players: their commands, the play parameter blocks they hand down the
// synth tree, and the messages through which every command reaches the
// synths at the next frame step.
#include <cstring>

#include "audio/synth/orvau_local.h"

namespace {

// Bound in cents, either way, for orvAuPly_SetPitch: -2400 and 2400 are accepted, 2401 is an
// error.
constexpr s32 kMaxPitch = 2400;
// Frame steps a destroyed player waits for its voices to stop: enough to
// carry out a full queue at one message a frame.
constexpr s32 kDestroyFrames = ORVAU_MESSAGE_COUNT + 4;
// Effect slots map to the table below by subtraction: slot 12 gives index 2, orvauPatchbay_Fx2.
constexpr s32 kPlyFirstFxSlot = 10;
const OrvAuPatchbay* const kEffectPatchbays[] = {&orvauDefaultPatchbay, &orvauPatchbay_Fx1, &orvauPatchbay_Fx2,
                                                 &orvauPatchbay_Fx3};

bool checked(const _orvauply_obj* p) {
  if (!p) orvau_Error(ORVAU_ERR_NULL_PLAYER);
  return p != nullptr;
}

// A cleared "handle" block; null after the warning -12.
void* newHandle(_orvheap_obj* heap) {
  void* mem = heap ? orvHeap_AllocFix(heap, ORVAU_HANDLE_SIZE, ORVAU_HANDLE_NAME, ORVAU_HANDLE_ALIGN) : nullptr;
  if (!mem) {
    orvau_Warning(ORVAU_WARN_NO_HEAP);
    return nullptr;
  }
  // Callers set only the fields that start non-zero, so null pointers, status 0 and cleared
  // overrides all rest on this.
  std::memset(mem, 0, ORVAU_HANDLE_SIZE);
  return mem;
}

// The block remembers its heap, since orvauParam_Release frees it from there. Its player stays
// null until a caller sets it.
_orvauparam_obj* newBlock(_orvheap_obj* heap) {
  auto* b = static_cast<_orvauparam_obj*>(newHandle(heap));
  if (!b) return nullptr;
  b->alive = 1;
  b->gain = 1.0f;
  b->heap = heap;
  return b;
}

// Null when no message could be pushed; callers that store a value in the message must test for
// that.
_orvaumessage_obj* command(u8 kind, _orvauply_obj* p) {
  _orvaumessage_obj* m = orvauMsg_Push(kind);
  if (m) m->player = p;
  return m;
}

// The synths in use that match; `f` must not free them.
template <typename Match, typename F>
void forSynths(Match match, F f) {
  for (_orvaumemsynth_obj* m = orvauwk.activeMemsynths.first; m; m = m->next)
    if (match(m)) f(m);
}

// Synths are matched by the id copied at their start, not by pointer. A null player matches
// nothing.
template <typename F>
void forSynthsOf(const _orvauply_obj* p, F f) {
  if (p) forSynths([&](const _orvaumemsynth_obj* m) { return m->playerId == p->id; }, f);
}

// New send levels: the player's patchbay results go to the work area
// (messages 7 and 8), then onto the player's synths (message 6).
void sendLevelChange(_orvauply_obj* p) {
  // Checked for all three messages at once, so the results of command() below are used without a
  // null test and no partial set is queued.
  if (orvauwk.freeMessages.count < 3) {
    orvau_Warning(ORVAU_WARN_NO_MESSAGE);
    return;
  }
  _orvauparam_obj* mono = newBlock(p->heap);
  if (!mono) return;
  _orvauparam_obj* stereo = newBlock(p->heap);
  if (!stereo) {
    orvauParam_Release(mono);
    return;
  }
  orvau_RouteMono(p->patchbay, p->settings.level, &mono->routing);
  orvau_RouteStereo(p->patchbay, p->settings.level, &stereo->routing);
  // All three name the player, so that a destroyed player takes its blocks
  // out of the queue.
  command(ORVAU_MSG_MONO_ROUTING, p)->param = mono;
  command(ORVAU_MSG_STEREO_ROUTING, p)->param = stereo;
  // Must be queued after the two routings: its handler reads the work-area values they store, and
  // would otherwise apply older ones.
  command(ORVAU_MSG_REROUTE, p);
}

// Writes one part of the player's levels, starting at `first`. Null only clears the override flag:
// later plays use the sheet's or default levels again, and nothing is queued for synths already
// sounding.
void setLevels(_orvauply_obj* p, const OrvAuPlyOutputParameter_Obj* levels, s32 first,
               u8 OrvAuPlaySettings::*override) {
  if (!checked(p)) return;
  if (!levels) {
    p->settings.*override = 0;
    return;
  }
  p->settings.*override = 1;
  std::memcpy(p->settings.level + first, levels->level, sizeof(levels->level));
  sendLevelChange(p);
}

// A player with status 0 has nothing to stop. Otherwise the request is only queued, and the voices
// change when orvauMsg_Execute handles it.
void stopWith(_orvauply_obj* p, u8 kind) {
  if (!checked(p) || p->status == 0) return;
  p->stopRequested = 1;
  command(kind, p);
}

}  // namespace

// A snapshot of the player's values: later setters do not alter the block, and reach sounding
// synths by messages instead. Because the block names the player, releasing it sets that player's
// status to 2.
_orvauparam_obj* orvauParam_FromPlayer(_orvauply_obj* p) {
  _orvauparam_obj* b = newBlock(p->heap);
  if (!b) return nullptr;
  b->player = p;
  b->priorityMode = p->priorityMode;
  b->playerVolume = p->volume;
  b->pitch = p->pitch;
  b->settings = p->settings;
  return b;
}

// The copy comes from the same heap and keeps the same player, so each block needs its own
// release.
_orvauparam_obj* orvauParam_Copy(const _orvauparam_obj* b) {
  _orvauparam_obj* copy = newBlock(b->heap);
  if (copy) *copy = *b;
  return copy;
}

// Sets the status of the block's player to 2, so that player must still exist or the pointer be
// cleared first, as orvauMsg_Drop does. Null is accepted because many messages carry no block.
void orvauParam_Release(_orvauparam_obj* b) {
  if (!b) return;
  if (b->player) b->player->status = 2;
  b->alive = 0;
  orvHeap_Free(b->heap, b);
}

// Applies one message to the synths in use, then releases its block whatever the kind. Handlers
// must therefore copy what they keep, as the routing cases do.
void orvauMsg_Execute(_orvaumessage_obj* msg) {
  OrvAuWork& w = orvauwk;
  _orvauply_obj* p = msg->player;
  switch (msg->kind) {
    case ORVAU_MSG_START: orvauMemSynth_Start(msg->sheet, p, msg->synth, msg->param); break;
    case ORVAU_MSG_NOTE_OFF: forSynthsOf(p, orvauMemSynth_NoteOff); break;
    case ORVAU_MSG_PAUSE: forSynthsOf(p, [&](_orvaumemsynth_obj* m) { orvauMemSynth_Pause(m, msg->intValue != 0); }); break;
    case ORVAU_MSG_VOLUME:
      forSynthsOf(p, [&](_orvaumemsynth_obj* m) { orvauMemSynth_SetPlayerVolume(m, msg->floatValue); });
      break;
    case ORVAU_MSG_PITCH: forSynthsOf(p, [&](_orvaumemsynth_obj* m) { orvauMemSynth_ShiftPitch(m, msg->intValue); }); break;
    case ORVAU_MSG_REROUTE:
      forSynthsOf(p, [&](_orvaumemsynth_obj* m) {
        orvauMemSynth_Reroute(m, m->voiceCount == 2 ? w.stereoRouting : w.monoRouting);
      });
      break;
    case ORVAU_MSG_MONO_ROUTING:
      if (msg->param) w.monoRouting = msg->param->routing;
      break;
    case ORVAU_MSG_STEREO_ROUTING:
      if (msg->param) w.stereoRouting = msg->param->routing;
      break;
    // Stops the voices but leaves the records listed: orvauMemSynth_Release would move a record to
    // the free list in the middle of the walk.
    case ORVAU_MSG_RELEASE: forSynthsOf(p, orvauMemSynth_StopVoices); break;
    case ORVAU_MSG_ICS_NOTE_OFF:
      // Matched by icsId alone, whichever player the synth belongs to.
      forSynths([&](const _orvaumemsynth_obj* m) { return m->icsId == msg->intValue; }, orvauMemSynth_NoteOff);
      break;
    case ORVAU_MSG_PART_NOTE_OFF:
      forSynths([&](const _orvaumemsynth_obj* m) { return m->icsId == msg->intValue && m->partNumber == msg->partNumber; },
                orvauMemSynth_NoteOff);
      break;
    default: break;
  }
  orvauParam_Release(msg->param);
  // Cleared so that a reused message cannot release the same block twice.
  msg->param = nullptr;
}

// Null for either argument means no restriction by it. A message also counts as the player's when
// only its block names that player.
void orvauMsg_Drop(const _orvaucuesheet_obj* sheet, const _orvauply_obj* player) {
  OrvAuWork& w = orvauwk;
  for (_orvaumessage_obj* m = w.queue.first; m;) {
    // Read before the message moves to the free list, which changes its links.
    _orvaumessage_obj* next = m->next;
    bool ofPlayer = !player || m->player == player || (m->param && m->param->player == player);
    if ((!sheet || m->sheet == sheet) && ofPlayer) {
      orvauList_Remove(w.queue, m);
      // Keeps the release below from writing status 2 into the player being dropped.
      if (m->param && player && m->param->player == player) m->param->player = nullptr;
      orvauParam_Release(m->param);
      m->param = nullptr;
      orvauList_Append(w.freeMessages, m);
    }
    m = next;
  }
}

_orvauply_obj* orvAuPly_Create(_orvheap_obj* heap) {
  // The heap actually chosen is stored in the player, because orvAuPly_Destroy frees from it.
  _orvheap_obj* h = heap ? heap : OrvAu_iprm.heap;
  auto* p = static_cast<_orvauply_obj*>(newHandle(h));
  if (!p) return nullptr;
  p->heap = h;
  p->id = orvauwk.nextPlayerId++;
  p->volume = 1.0f;
  p->patchbay = orvauDefaultPatchbay;
  orvauList_Append(orvauwk.players, p);
  p->created = 1;
  return p;
}

void orvAuPly_Destroy(_orvauply_obj* p) {
  if (!checked(p)) return;
  if (p->status == 1 || p->status == 2) {
    orvAuPly_Release(p);
    // Runs frame steps itself until the status reaches 0; the bound and the shutdown tests keep it
    // from waiting forever.
    for (s32 i = 0; i < kDestroyFrames && p->status != 0 && !OrvAuFinishFlag && OrvAuInitCounter > 0; i++)
      orvAu_ExecuteMain();
  }
  // What a full queue or the shutdown left behind: the player's commands are
  // dropped and its voices stopped, so that nothing names it once freed.
  orvauMsg_Drop(nullptr, p);
  orvauMemSynth_StopMatching(nullptr, p);
  if (_orvauicssynth_obj* ics = orvauIcs_OfPlayer(p)) orvauIcs_Destroy(ics);
  orvauList_Remove(orvauwk.players, p);
  p->created = 0;
  orvHeap_Free(p->heap, p);
}

void orvAuPly_SetCue(_orvauply_obj* p, _orvaucuesheet_obj* sheet, s32 cueId) {
  if (!checked(p)) return;
  if (!sheet) {
    orvau_Error(ORVAU_ERR_NO_SHEET);
    return;
  }
  // Setting the same cue and sheet again leaves the current sound playing; a change of either
  // stops it.
  if (cueId != p->lastCueId || sheet != p->sheet) {
    orvAuPly_Stop(p);
    if (_orvauicssynth_obj* ics = orvauIcs_OfPlayer(p)) orvauIcs_Destroy(ics);
  }
  p->lastCueId = cueId;
  p->cueId = cueId;
  p->sheet = sheet;
}

void orvAuPly_Play(_orvauply_obj* p) {
  if (!checked(p)) return;
  if (!p->sheet) {
    orvau_Error(ORVAU_ERR_NO_SHEET);
    return;
  }
  // Made before the status changes, so a failed allocation leaves the player as it was.
  _orvauparam_obj* b = orvauParam_FromPlayer(p);
  if (!b) return;
  p->status = 1;
  p->stopRequested = 0;
  orvauCue_Dispatch(p, b);
}

void orvAuPly_PlayCue(_orvauply_obj* p, _orvaucuesheet_obj* sheet, s32 cueId) {
  orvAuPly_SetCue(p, sheet, cueId);
  // orvAuPly_SetCue has already reported a null player or sheet, so the error is not raised twice.
  if (p && sheet) orvAuPly_Play(p);
}

void orvAuPly_Stop(_orvauply_obj* p) { stopWith(p, ORVAU_MSG_NOTE_OFF); }
void orvAuPly_Release(_orvauply_obj* p) { stopWith(p, ORVAU_MSG_RELEASE); }

void orvAuPly_Pause(_orvauply_obj* p, s32 on) {
  if (!checked(p)) return;
  u8 paused = on ? 1 : 0;
  // No message for an unchanged state. The flag itself also matters later: a synth started while
  // it is set begins paused.
  if (paused == p->settings.paused) return;
  p->settings.paused = paused;
  if (_orvaumessage_obj* m = command(ORVAU_MSG_PAUSE, p)) m->intValue = paused;
}

s32 orvAuPly_IsPaused(_orvauply_obj* p) { return checked(p) ? p->settings.paused : 0; }

void orvAuPly_SetVolume(_orvauply_obj* p, f32 volume) {
  if (!checked(p)) return;
  // Written as a negated range test so that not-a-number is refused too.
  if (!(volume >= 0.0f && volume <= 1.0f)) {
    orvau_Error(ORVAU_ERR_RANGE);
    return;
  }
  p->volume = volume;
  if (_orvaumessage_obj* m = command(ORVAU_MSG_VOLUME, p)) m->floatValue = volume;
}

void orvAuPly_SetPitch(_orvauply_obj* p, s32 cents) {
  if (!checked(p)) return;
  if (cents < -kMaxPitch || cents > kMaxPitch) {
    orvau_Error(ORVAU_ERR_RANGE);
    return;
  }
  // The message carries the difference, because synths add it to their own pitch: going from 100
  // to 300 sends 200, and a synth at 150 moves to 350.
  s32 change = cents - p->pitch;
  p->pitch = cents;
  if (_orvaumessage_obj* m = command(ORVAU_MSG_PITCH, p)) m->intValue = change;
}

void orvAuPly_SetDrySendLevel(_orvauply_obj* p, const OrvAuPlyOutputParameter_Obj* levels) {
  setLevels(p, levels, 0, &OrvAuPlaySettings::dryOverride);
}

void orvAuPly_SetWetSendLevel(_orvauply_obj* p, const OrvAuPlyOutputParameter_Obj* levels) {
  setLevels(p, levels, ORVAU_DRY_COUNT, &OrvAuPlaySettings::wetOverride);
}

// Mode 0 lets a new synth displace one of equal priority; with other modes only lower priorities
// give way. It is copied at play time, so sounding synths are unaffected.
void orvAuPly_SetPriorityMode(_orvauply_obj* p, u8 mode) {
  if (checked(p)) p->priorityMode = mode;
}

void orvAuPly_SetControlIcs(_orvauply_obj* p, s32 value) {
  if (!checked(p)) return;
  // Stored even without a control synth, so that the next play's block carries it.
  p->settings.controlValue = value;
  _orvauicssynth_obj* ics = orvauIcs_OfPlayer(p);
  if (!ics) return;
  _orvauparam_obj* b = orvauParam_FromPlayer(p);
  if (!b) return;
  // A stopped player plays again: its parts start anew.
  if (p->status == 0) {
    p->status = 1;
    p->stopRequested = 0;
  }
  orvauIcs_PlayParts(ics, b);
  orvauParam_Release(b);
}

void orvAuPly_SetEffectPatch_TALLFORGE(_orvauply_obj* p, s32 slot) {
  if (!checked(p) || slot < kPlyFirstFxSlot || slot > kPlyFirstFxSlot + 3) return;
  // Copied by value and used by later plays and level changes; nothing is queued for synths
  // already sounding.
  p->patchbay = *kEffectPatchbays[slot - kPlyFirstFxSlot];
}

s32 orvAuPly_GetStatus(_orvauply_obj* p) { return checked(p) ? p->status : 0; }

void orvauPly_ReleaseForSheet(_orvaucuesheet_obj* sheet) {
  // orvAuPly_Release only queues a command and leaves the player list intact, so the walk can go
  // on.
  for (_orvauply_obj* p = orvauwk.players.first; p; p = p->next)
    if (p->sheet == sheet) orvAuPly_Release(p);
  // While shutting down no message is carried out: the sheet's voices stop
  // here, whichever player started them, so that nothing is waited for that
  // nothing would stop.
  if (OrvAuFinishFlag) orvauMemSynth_StopMatching(sheet, nullptr);
}
