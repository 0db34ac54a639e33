/*
 * Forwards the stream-joint lock to one shared OrvModuleCrs, with enter and leave each passing a
 * separate message for use outside init and finish.
 */
#include "audio/middleware/orv_crs.h"
#include "audio/middleware/orv_err.h"
#include "audio/middleware/sj.h"

namespace {

OrvModuleCrs sjcrs;

}  // namespace

void SJCRS_Init() { sjcrs.init(); }

void SJCRS_Finish() { sjcrs.finish(); }

void SJCRS_Lock() {
  sjcrs.enter("E2006022403 : The function has been executed before initialization (or after finalization).");
}

void SJCRS_Unlock() {
  sjcrs.leave("E2006022404 : The function has been executed before initialization (or after finalization).");
}
