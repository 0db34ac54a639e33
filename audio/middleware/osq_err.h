// Error calls of the OSQ layer (OSQERR, and OMQERR for the OMQ layer). A
// report goes to the OSQ error callback when one is installed, then through
// the server manager's error path to ORVERR (orv_err.h). Texts are cut to
// OSQERR_MAXLEN characters here and to SVM_ERR_MAXLEN on the way to ORVERR.
// Each report is formatted in its own buffer.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/orv_err.h"

constexpr s32 OSQERR_MAXLEN = 255;

// Clear the OSQ error callback.
void OSQERR_Init();
void OSQERR_Finish();
// Installs the OSQ error callback and gives it to the server manager too.
void OSQERR_EntryErrFunc(ORVERR_CBFN fn, void* obj);
// One text (null: "Error").
void OSQERR_CallErrFunc1_(const char* text);
// Two texts joined (either null: "Error").
void OSQERR_CallErrFunc2_(const char* text1, const char* text2);
// a and b in decimal separated by one blank, cut to fit size bytes with the
// terminating zero.
void OSQERR_ItoA2(s32 a, s32 b, char* buf, s32 size);
void OSQERR_ItoA(s32 value, char* buf, s32 size);

void OMQERR_CallErr(const char* text);
