/*
 * Encodes and decodes scalars, strings and raw blocks. The typed operators go through put and get,
 * which swap bytes for the big-endian variant and end in appendBytes or readBytes; strings and raw
 * blocks add a count in front. The little-endian variant copies memory as it is, which relies on a
 * little-endian host. Failures are not returned but collected in slError for writes and bShortRead
 * for reads, so callers check these afterwards.
 */
#include "base/reflection/PrimitiveOperator.h"

#include <cstring>

namespace palvoren {

void PrimitiveOperator::readBytes(void* to, u32 n) {
  // No stream counts as 0 bytes delivered. Bytes that did arrive are cleared too: 3 of 4 bytes
  // give 0, not a partial value.
  u32 got = pStream != nullptr ? pStream->read(static_cast<unsigned char*>(to), n) : 0;
  if (got < n) {
    std::memset(to, 0, n);
    bShortRead = true;
  }
}

void PrimitiveOperatorBinary::writeRawData(const void* data, unsigned size) {
  *this << static_cast<int>(size);
  if (size != 0) appendBytes(data, size);
}

void* PrimitiveOperatorBinary::readRawData(unsigned& size) {
  // The flag is cleared so that a missing count can be told from an earlier short read, then
  // merged back so the earlier mark is not lost.
  bool shortBefore = bShortRead;
  bShortRead = false;
  int count = 0;
  *this >> count;
  bool countMissing = bShortRead;
  bShortRead = shortBefore || countMissing;
  size = 0;
  if (count == 0 || countMissing) return nullptr;
  // A negative count turns into a huge one, -1 into 4294967295, and takes the same stepwise path.
  u32 wanted = static_cast<u32>(count);
  // The count comes from the file: grow the block only as the data arrives,
  // so a hostile count cannot make us allocate more than the stream holds.
  constexpr u32 kStep = 1u << 20;
  u32 capacity = wanted < kStep ? wanted : kStep;
  auto* block = static_cast<unsigned char*>(raw_malloc(capacity));
  u32 have = 0;
  while (block != nullptr) {
    u32 chunk = capacity - have;
    u32 got = pStream != nullptr ? pStream->read(block + have, chunk) : 0;
    have += got;
    // The stream ended early: the code after the loop frees the block and reports the short read,
    // with size still 0.
    if (got < chunk) break;
    if (have == wanted) {
      size = wanted;
      return block;
    }
    // Comparing the remainder avoids overflow in the doubling and never exceeds wanted. For 2.5
    // MiB the capacity goes 1, 2, 2.5 MiB.
    u32 next = (wanted - capacity) < capacity ? wanted : capacity * 2;
    auto* grown = static_cast<unsigned char*>(raw_malloc(next));
    // If this allocation fails, the old block is still freed and the null pointer ends the loop.
    if (grown != nullptr) fastMemCopy(grown, block, have);
    raw_free(block);
    block = grown;
    capacity = next;
  }
  raw_free(block);
  bShortRead = true;
  return nullptr;
}

void PrimitiveOperatorBinary::writeRawString(const char* text, bool shortCount) {
  // The count includes the NUL, so "" gives 1 and stays distinct from null, which gives 0. The
  // longest text is 126 characters with a short count, 32766 otherwise.
  size_t n = text != nullptr ? std::strlen(text) + 1 : 0;
  if (n > (shortCount ? 0x7Fu : 0x7FFFu)) {
    // The count would not fit: mark the output as wrong rather than write a
    // count that reads back as something else.
    slError = 1;
    n = 0;
  }
  if (shortCount) {
    *this << static_cast<signed char>(n);
  } else {
    *this << static_cast<short>(n);
  }
  if (n != 0) appendBytes(text, static_cast<u32>(n));
}

void PrimitiveOperatorBinary::readStringBytes(String& text, int n) {
  // A failed resize is reported as a short read, and the n body bytes remain unread in the stream.
  if (!text.resizeRaw(static_cast<u32>(n))) {
    text.set("");
    bShortRead = true;
    return;
  }
  // Isolates this read, so a short read from before does not throw away a text that arrived whole.
  bool shortBefore = bShortRead;
  bShortRead = false;
  readBytes(text.rawData(), static_cast<u32>(n));
  if (bShortRead) {
    text.set("");
    return;
  }
  bShortRead = shortBefore;
  // A stored text must end with its NUL; a damaged one is cut rather than
  // left unterminated.
  text.rawData()[n - 1] = '\0';
}

int PrimitiveOperatorBinary::readRawString(String& text, bool shortCount) {
  int n;
  if (shortCount) {
    signed char c = 0;
    *this >> c;
    n = c;
  } else {
    short s = 0;
    *this >> s;
    n = s;
  }
  if (n > 0) {
    readStringBytes(text, n);
  } else if (n == 0) {
    text.resizeRaw(0);
  } else {
    text.set("");
    bShortRead = true;
  }
  return n;
}

namespace {

// Goes through an integer of the same size, so floats are swapped as bits: 0x1234 becomes 0x3412.
// One-byte types pass unchanged.
template <typename T>
T byteSwap(T v) {
  if constexpr (sizeof(T) == 2) {
    u16 x;
    std::memcpy(&x, &v, 2);
    x = static_cast<u16>((x >> 8) | (x << 8));
    std::memcpy(&v, &x, 2);
  } else if constexpr (sizeof(T) == 4) {
    u32 x;
    std::memcpy(&x, &v, 4);
    x = __builtin_bswap32(x);
    std::memcpy(&v, &x, 4);
  }
  return v;
}

}  // namespace

template <bool kBigEndian>
template <typename T>
void PrimitiveOperatorOrdered<kBigEndian>::put(T v) {
  if constexpr (kBigEndian) v = byteSwap(v);
  appendBytes(&v, sizeof(T));
}

template <bool kBigEndian>
template <typename T>
T PrimitiveOperatorOrdered<kBigEndian>::get() {
  T v;
  readBytes(&v, sizeof(T));
  // After a short read v is 0, which swapping leaves at 0.
  if constexpr (kBigEndian) v = byteSwap(v);
  return v;
}

template <bool B>
void PrimitiveOperatorOrdered<B>::writeEnum(const EnumTag*, int value) {
  *this << value;
}
template <bool B>
void PrimitiveOperatorOrdered<B>::readEnum(const EnumTag*, int& value) {
  *this >> value;
}

// Defines both operators for one type; the stored size is sizeof(T).
#define PALVOREN_PLAIN_OPERATORS(T)                                  \
  template <bool B>                                                  \
  PrimitiveOperator& PrimitiveOperatorOrdered<B>::operator<<(const T& v) { \
    put<T>(v);                                                       \
    return *this;                                                    \
  }                                                                  \
  template <bool B>                                                  \
  PrimitiveOperator& PrimitiveOperatorOrdered<B>::operator>>(T& v) { \
    v = get<T>();                                                    \
    return *this;                                                    \
  }
PALVOREN_PLAIN_OPERATORS(int)
PALVOREN_PLAIN_OPERATORS(unsigned int)
PALVOREN_PLAIN_OPERATORS(short)
PALVOREN_PLAIN_OPERATORS(unsigned short)
PALVOREN_PLAIN_OPERATORS(signed char)
PALVOREN_PLAIN_OPERATORS(unsigned char)
PALVOREN_PLAIN_OPERATORS(float)
#undef PALVOREN_PLAIN_OPERATORS

template <bool B>
PrimitiveOperator& PrimitiveOperatorOrdered<B>::operator<<(const bool& v) {
  // True is written as 0xFF, but reading accepts any nonzero byte as true.
  put<u8>(v ? 0xFF : 0x00);
  return *this;
}

template <bool B>
PrimitiveOperator& PrimitiveOperatorOrdered<B>::operator>>(bool& v) {
  v = get<u8>() != 0;
  return *this;
}

template <bool B>
PrimitiveOperator& PrimitiveOperatorOrdered<B>::operator<<(const String& v) {
  // A size of 0x8000 would become -32768 as a short. A count of 0 is written in its place, so the
  // field still has a valid count.
  if (v.getSize() > 0x7FFFu) {
    slError = 1;  // too long for its 16-bit count
    put<short>(0);
    return *this;
  }
  put<short>(static_cast<short>(v.getSize()));
  if (v.getSize() != 0) appendBytes(v.c_str(), v.getSize());
  return *this;
}

template <bool B>
PrimitiveOperator& PrimitiveOperatorOrdered<B>::operator>>(String& v) {
  // If the count itself is missing, get returns 0 and the string is emptied; only the short-read
  // mark tells this from a stored 0.
  int n = get<short>();
  if (n > 0) {
    readStringBytes(v, n);
  } else if (n == 0) {
    v.resizeRaw(0);
  } else {
    v.set("");
    bShortRead = true;
  }
  return *this;
}

// The member bodies exist only in this source file, so both byte orders are instantiated here to
// match the extern declarations in the header.
template class PrimitiveOperatorOrdered<false>;
template class PrimitiveOperatorOrdered<true>;

}  // namespace palvoren
