// ORVCFG: the kit's small name/value configuration table.
//
// 16 entries, each a name of up to ORVCFG_NAME_LEN characters and a signed
// 32-bit value. Names are compared on their first ORVCFG_NAME_LEN characters
// only. No lock: set it up before the kit's threads read it.
#pragma once

#include "base/platform/Types.h"

constexpr s32 ORVCFG_NUM_ENTRY = 16;
constexpr s32 ORVCFG_NAME_LEN = 12;

// Clears the table and makes it available.
void ORVCFG_Init();
// Forgets the table; later reads and writes answer -1.
void ORVCFG_Finish();
// 0; -1 without a table; -2 when all entries hold other names. A name that is
// already in the table gets the new value.
s32 ORVCFG_Write(const char* name, s32 value);
// 0 and the value; -1 without a table (value untouched); -3 when no entry
// matches (an empty or null name never matches).
s32 ORVCFG_Read(const char* name, s32* value);
