// SKG: the key generator of scrambled OSQ and OWQ streams, shared by the
// decoders and the encoder.
//
// A key is three 16-bit values: the start value k0, a multiplier km and an
// increment ka. A scrambled stream runs a 16-bit key state that starts at k0
// and takes one step per channel block:
//
//   state' = (state x km + ka) mod 65536             (SKG_GetNextKey)
//
// The zero key (0, 0, 0) keeps the state at 0, which leaves a stream
// unchanged.
//
// A key string becomes a key through the 64-bit FNV-1a hash h of its bytes
// (offset basis 0xCBF29CE484222325, prime 0x100000001B3):
//
//   k0 = bits 0-15 of h
//   km = (bits 16-31 of h AND 0xFFFC) OR 1           (km = 1 mod 4)
//   ka = bits 32-47 of h OR 1                        (odd)
//
// so every non-empty string gives a key whose state runs through all 65,536
// values before it repeats. A null or empty string gives the zero key.
//
// The built-in default key is the key of SKG_DEFAULT_KEY_STRING.
//
// The generator keeps no state of its own beyond an error callback;
// SKG_Init and SKG_Finish only count.
#pragma once

#include "base/platform/Types.h"

constexpr const char* SKG_DEFAULT_KEY_STRING = "vrride/osq/default-key";

using SKG_ERRFN = void (*)(void* obj, const char* text);

// Counted; the first init and the last finish install SKG_NopFunc as the
// error callback.
void SKG_Init();
void SKG_Finish();
void SKG_EntryErrFunc(SKG_ERRFN fn, void* obj);
void SKG_CallErrFunc(const char* text);
// The error callback that does nothing.
void SKG_NopFunc(void* obj, const char* text);

// 0, or -1 with a report ("SKG_GenerateKey : NULL pointer is passed.") when
// an output is null.
s32 SKG_GenerateKey(const char* str, u16* k0, u16* km, u16* ka);
// The key of SKG_DEFAULT_KEY_STRING.
s32 SKG_GetDefKey(u16* k0, u16* km, u16* ka);
constexpr u16 SKG_GetNextKey(u16 state, u16 km, u16 ka) { return (u16)((u32)state * km + ka); }
