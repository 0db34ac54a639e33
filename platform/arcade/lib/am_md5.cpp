// MD5 as RFC 1321 defines it.
#include <algorithm>
#include <cstring>

#include "platform/arcade/lib/am_lib.h"

namespace {

// Per-step shift amounts and the sine-derived constants of RFC 1321.
constexpr u8 kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                           5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                           4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                           6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr u32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

// n must be 1 to 31, since shifting a 32-bit value by 32 is undefined; the kShift entries are 4 to
// 23.
u32 rotl(u32 x, u32 n) { return (x << n) | (x >> (32 - n)); }

void amMd5Compress(u32 state[4], const u8 block[64]) {
  u32 m[16];
  for (int i = 0; i < 16; ++i) {
    // Words are built low byte first whatever the host's byte order: 01 02 03 04 becomes
    // 0x04030201.
    m[i] = u32{block[i * 4]} | (u32{block[i * 4 + 1]} << 8) | (u32{block[i * 4 + 2]} << 16) |
           (u32{block[i * 4 + 3]} << 24);
  }
  u32 a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    u32 f;
    int g;
    // Each group of 16 steps uses its own mixing function and reads all 16 words once in its own
    // order. Step 16 reads word (5 * 16 + 1) % 16 = 1, step 17 word 6.
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    u32 next = b + rotl(a + f + kSine[i] + m[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // Added to the old state, not stored over it, so each block's result depends on all blocks
  // before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void amMd5Count(AM_MD5_CONTEXT* context, u32 length) {
  u32 low = context->count[0] + length;
  // An unsigned sum smaller than before has wrapped: 0xFFFFFFC0 + 64 gives 0, and the high word
  // takes the carry.
  if (low < context->count[0]) ++context->count[1];
  context->count[0] = low;
}

}  // namespace

// Needed before the first amMd5SumGet and again for each new message, as amMd5SumResult does not
// restore the starting state.
void amMd5SumCreate(AM_MD5_CONTEXT* context) {
  std::memset(context, 0, sizeof *context);
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void amMd5SumGet(AM_MD5_CONTEXT* context, unsigned length, const u8* data) {
  // Bytes waiting from an earlier call that did not end on a block are
  // completed first, so any split of the input gives the same digest.
  if (context->waiting > 0) {
    // With 60 bytes waiting and 10 new ones, 4 complete the block and the other 6 go on to the
    // code below.
    u32 take = std::min<u32>(64 - context->waiting, length);
    std::memcpy(context->buffer + context->waiting, data, take);
    context->waiting += take;
    data += take;
    length -= take;
    if (context->waiting < 64) return;
    amMd5Compress(context->state, context->buffer);
    amMd5Count(context, 64);
    context->waiting = 0;
  }
  for (; length >= 64; length -= 64, data += 64) {
    amMd5Compress(context->state, data);
    amMd5Count(context, 64);
  }
  // Nothing is waiting at this point and fewer than 64 bytes are left, so they go to the start of
  // the buffer. They are counted later, once their block is complete or in amMd5SumResult.
  std::memcpy(context->buffer, data, length);
  context->waiting = length;
}

void amMd5SumResult(AM_MD5_CONTEXT* context) {
  u32 n = context->waiting % 64;
  // The waiting bytes are counted before the bit length is taken; the padding is not part of it.
  amMd5Count(context, n);
  u64 bits = ((u64{context->count[1]} << 32) | context->count[0]) << 3;
  // The 0x80 byte and the 8-byte length need 9 places. With n = 55 they just fill 64 bytes; n = 56
  // needs a second block, which is why the buffer holds 128.
  u32 padded = n < 56 ? 64 : 128;
  context->buffer[n] = 0x80;
  std::memset(context->buffer + n + 1, 0, padded - n - 1);
  for (int i = 0; i < 8; ++i) context->buffer[padded - 8 + i] = static_cast<u8>(bits >> (8 * i));
  amMd5Compress(context->state, context->buffer);
  if (padded == 128) amMd5Compress(context->state, context->buffer + 64);
  context->waiting = 0;
  for (int i = 0; i < 16; ++i) context->digest[i] = static_cast<u8>(context->state[i / 4] >> (8 * (i % 4)));
}
