// The layout of the WAV sink's file: a 68-byte extensible header, then
// frames of six little-endian 16-bit channels in port order.
//
//   0 "RIFF", 4 file size - 8, 8 "WAVE", 12 "fmt ", 16 40 (format size),
//   20 0xFFFE (extensible), 22 channels 6, 24 rate 48000, 28 bytes per second,
//   32 block align 12, 34 bits 16, 36 extension size 22, 38 valid bits 16,
//   40 channel mask 0x3F, 44 sub-format (PCM), 60 "data", 64 data size.
#pragma once

#include "base/platform/Types.h"

namespace vexa {

constexpr u32 kWavHeaderSize = 68;
constexpr u16 kWavChannels = 6;
constexpr u32 kWavRate = 48000;
constexpr u16 kWavBlockAlign = kWavChannels * 2;
constexpr u32 kWavChannelMask = 0x3F;
constexpr u64 kWavMaxData = 0xFFFFFFFFull - kWavHeaderSize;

void PutLe16(u8* p, u16 v);
void PutLe32(u8* p, u32 v);
// Fills the header for a data chunk of the given size.
void WavHeader(u8* out, u32 dataBytes);

}  // namespace vexa
