/*
 * Wraps one module lock for the OSQ and OMQ layers; both names enter the same lock, and the texts
 * passed along tell a misplaced enter from a misplaced leave.
 */
#include "audio/middleware/osq_crs.h"

#include "audio/middleware/orv_crs.h"
#include "audio/middleware/orv_err.h"

namespace {

OrvModuleCrs osqcrs;

}  // namespace

void OSQCRS_Init() { osqcrs.init(); }

void OSQCRS_Finish() { osqcrs.finish(); }

void OSQCRS_Enter() {
  osqcrs.enter("E2006022401 : The function has been executed before initialization (or after finalization).");
}

void OSQCRS_Leave() {
  osqcrs.leave("E2006022402 : The function has been executed before initialization (or after finalization).");
}

void OSQCRS_Lock() {}
void OSQCRS_Unlock() {}

void OMQCRS_Enter() { OSQCRS_Enter(); }
void OMQCRS_Leave() { OSQCRS_Leave(); }
void OMQCRS_Lock() {}
void OMQCRS_Unlock() {}
