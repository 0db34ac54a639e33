// Talk handles: what happens at the end of a stream, set up when its header
// is decoded. Everything rests on the decoder's trap (osqsjd.h): a callback
// once the samples decoded since the trap was set reach its number.
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osqt_hn.h"

namespace {

constexpr s32 kReadToEnd = 0x7fffffff;

// The decoder has produced the stream's total samples.
void EndTrap(void*) {}

}  // namespace

void osqt_SetupLoop(OSQT h) {
  OSQSTM_SetEos(h->stm, kReadToEnd);
  OSQSJD_EntryTrapFunc(h->sjd, EndTrap, h);
  OSQSJD_SetTrapCnt(h->sjd, 0);
  OSQSJD_SetTrapDtLen(h->sjd, 0);
  OSQSJD_SetTrapNumSmpl(h->sjd, OSQSJD_GetTotalNumSmpl(h->sjd));
}

void osqt_EosCb(void*) {}
