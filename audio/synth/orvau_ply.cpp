// The players' side of the frame: what the frame step and the cue sheets ask
// of players and messages.
#include "audio/synth/orvau_local.h"

void orvauMsg_Execute(_orvaumessage_obj*) {}

void orvauPly_ReleaseForSheet(_orvaucuesheet_obj* sheet) {
  for (_orvauply_obj* p = orvauwk.players.first; p; p = p->next) {
    if (p->sheet != sheet) continue;
    p->stopRequested = true;
    for (_orvaumemsynth_obj* m = orvauwk.activeMemsynths.first; m; m = m->next)
      if (m->player == p)
        for (s32 i = 0; i < m->voiceCount; i++) orvauVoice_NoteOff(m->voice[i]);
  }
}

void orvauPly_Destroy(_orvauply_obj* p) {
  orvauMemSynth_StopMatching(nullptr, p);
  orvauList_Remove(orvauwk.players, p);
  orvHeap_Free(OrvAu_iprm.heap, p);
}
