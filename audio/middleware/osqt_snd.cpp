// The talk handle's speaker-send entry points: checked, locked, and passed
// to the handle's PCM output channel.
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/osqt_hn.h"

namespace {

// Routes speaker-send levels to the renderer channel in h->rna and keeps no copy in the handle.
// Each entry point takes the guard first, so the used flag is tested and the channel reached under
// one lock. The check gets its texts from the caller because every entry point reports its own
// codes for a null and an unused handle.
bool CheckSendHn(OSQT h, const char* null_text, const char* invalid_text) {
  if (h == nullptr) {
    OSQERR_CallErrFunc1_(null_text);
    return false;
  }
  if (!h->used) {
    OSQERR_CallErrFunc1_(invalid_text);
    return false;
  }
  return true;
}

}  // namespace

void OSQT_SetSendSpeakerLevel(OSQT h, s32 input, s32 speaker, s32 level) {
  OsqCrsGuard g;
  if (!CheckSendHn(h, "E2005061604 : NULL pointer is passed.", "E2005061608 : Invalid handle is passed.")) return;
  OSQRNA_SetSendSpeakerLevel(h->rna, input, speaker, level);
}

s32 OSQT_GetSendSpeakerLevel(OSQT h, s32 input, s32 speaker) {
  OsqCrsGuard g;
  // A rejected handle reads as level 0, which callers cannot tell from a real 0.
  if (!CheckSendHn(h, "E2005061603 : NULL pointer is passed.", "E2005061607 : Invalid handle is passed.")) return 0;
  return OSQRNA_GetSendSpeakerLevel(h->rna, input, speaker);
}

void OSQT_ResetAllSendSpeakerLevel(OSQT h) {
  OsqCrsGuard g;
  if (!CheckSendHn(h, "E2005102601 : NULL pointer is passed.", "E2005102602 : Invalid handle is passed.")) return;
  OSQRNA_ResetAllSendSpeakerLevel(h->rna);
}
