// Plain twins of the compressing adapters' coders (StreamAdapterLZW,
// StreamAdapterLZSS): the coded formats written out directly, a bit, a byte or
// a code at a time, without the adapters' hash table, output window, batching
// or chunked copies. They work on whole buffers of coded data without the
// header, and are there so that tests and fuzz targets can hold the adapters'
// fast paths against them.
#pragma once

#include "base/reflection/Extensible.h"

namespace palvoren {

struct CompressedStreamPlain {
  using Bytes = Extensible<unsigned char, 64u>;

  // Appends the coded data of `size` bytes to `coded`.
  static void compressLZW(const unsigned char* data, u32 size, Bytes& coded);
  static void compressLZSS(const unsigned char* data, u32 size, Bytes& coded);
  // Appends the expanded bytes to `data`, up to where the adapter stops: the end
  // of the whole codes or tokens, or a corrupt LZW code. Stops early once
  // `data` holds `limit` bytes or more.
  static void expandLZW(const unsigned char* coded, u32 size, Bytes& data, u32 limit = 0xFFFFFFFFu);
  static void expandLZSS(const unsigned char* coded, u32 size, Bytes& data, u32 limit = 0xFFFFFFFFu);
};

}  // namespace palvoren
