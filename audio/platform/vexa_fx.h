// The effect ids of the platform audio library: one list of the twelve
// effects a slot can load, and the lookups from a 16-byte id to a slot or an
// effect.
#pragma once

#include "audio/platform/vexaapi.h"

// X(name, index): the effects in the order of their index; 0 is the reverb.
#define VEXA_EFFECTS(X)                 \
  X(EAX_REVERB_EFFECT, 0)               \
  X(EAX_AGCCOMPRESSOR_EFFECT, 1)        \
  X(EAX_AUTOWAH_EFFECT, 2)              \
  X(EAX_CHORUS_EFFECT, 3)               \
  X(EAX_DISTORTION_EFFECT, 4)           \
  X(EAX_ECHO_EFFECT, 5)                 \
  X(EAX_EQUALIZER_EFFECT, 6)            \
  X(EAX_FLANGER_EFFECT, 7)              \
  X(EAX_FREQUENCYSHIFTER_EFFECT, 8)     \
  X(EAX_VOCALMORPHER_EFFECT, 9)         \
  X(EAX_PITCHSHIFTER_EFFECT, 10)        \
  X(EAX_RINGMODULATOR_EFFECT, 11)

namespace vexa {

constexpr int kEffectCount = 12;

// The slot (0..3) or effect (0..11) a 16-byte id names, or -1.
int FxSlotOfId(const void* id);
int FxEffectOfId(const void* id);

}  // namespace vexa
