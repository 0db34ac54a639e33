// Error reporting of the audio kit.
//
// Every layer of the kit reports a problem as one line of text, and every text
// ends in one callback, ORVERR, which the application installs. Reports are a
// side channel: the call that reports also returns its own failure value, and
// nothing stops or retries because of a report.
//
// Thread rules: reports may come from any of the kit's threads at the same
// time; the installed callback must be safe for that. Each report is formatted
// in its own buffer, so two reports never mix their texts.
#pragma once

#include "base/platform/Types.h"

// The application's error callback: (its object, one line of text).
using ORVERR_CBFN = void (*)(void* obj, const char* text);

// Installs the callback; a null function installs the empty default. The
// object is stored either way.
void ORVERR_SetCbErr(ORVERR_CBFN fn, void* obj);
// Passes the text to the callback unless the notification level is -1.
void ORVERR_CallErr(const char* text);
// -1 switches every report off; the level starts at 0.
void ORVERR_SetErrNotifLevel(s32 level);
s32 ORVERR_GetErrNotifLevel();

// The server manager's error path, used by most layers on the way to ORVERR.
// Texts are cut to SVM_ERR_MAXLEN characters.
constexpr s32 SVM_ERR_MAXLEN = 127;
// printf-style report.
void SVM_CallErr(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One text; a null text reports nothing.
void SVM_CallErr1(const char* text);
// Two texts joined; a null text counts as empty.
void SVM_CallErr2(const char* text1, const char* text2);
// Same as ORVERR_SetCbErr.
void SVM_SetCbErr(ORVERR_CBFN fn, void* obj);

// The stream joints' error entry (same as SVM_CallErr1).
void SJERR_CallErr(const char* text);
