// Primitive operators turn typed values into the bytes of a binary object file
// and back, in one fixed byte order. Writes append to the operator's own output
// buffer (the owner drains it into its stream); reads take bytes straight from
// the attached stream.
//
// A read never hands back an uninitialised value: when the stream runs out in
// the middle of a value, the value is stored as 0 and the operator remembers
// that the data ran short (hasShortRead) until clearShortRead. Readers built
// on top check it and fail with a message instead of using the zeros.
#pragma once

#include "base/reflection/Extensible.h"
#include "base/reflection/Stream.h"
#include "base/reflection/String.h"

namespace palvoren {

// Description of an enumeration passed along by enum-typed fields; the binary
// operators ignore it.
struct EnumTag;

class PrimitiveOperator : public NonCopyable {
 public:
  PrimitiveOperator() = default;
  virtual ~PrimitiveOperator() = default;

  // The slot order of these operations is part of the contract.
  virtual void writeEnum(const EnumTag* tag, int value) = 0;
  virtual void readEnum(const EnumTag* tag, int& value) = 0;
  virtual void writeRawData(const void* data, unsigned size) = 0;
  virtual void* readRawData(unsigned& size) = 0;
  virtual PrimitiveOperator& operator<<(const int& v) = 0;
  virtual PrimitiveOperator& operator>>(int& v) = 0;
  virtual PrimitiveOperator& operator<<(const unsigned int& v) = 0;
  virtual PrimitiveOperator& operator>>(unsigned int& v) = 0;
  virtual PrimitiveOperator& operator<<(const short& v) = 0;
  virtual PrimitiveOperator& operator>>(short& v) = 0;
  virtual PrimitiveOperator& operator<<(const unsigned short& v) = 0;
  virtual PrimitiveOperator& operator>>(unsigned short& v) = 0;
  virtual PrimitiveOperator& operator<<(const signed char& v) = 0;
  virtual PrimitiveOperator& operator>>(signed char& v) = 0;
  virtual PrimitiveOperator& operator<<(const unsigned char& v) = 0;
  virtual PrimitiveOperator& operator>>(unsigned char& v) = 0;
  virtual PrimitiveOperator& operator<<(const float& v) = 0;
  virtual PrimitiveOperator& operator>>(float& v) = 0;
  virtual PrimitiveOperator& operator<<(const bool& v) = 0;
  virtual PrimitiveOperator& operator>>(bool& v) = 0;
  virtual PrimitiveOperator& operator<<(const String& v) = 0;
  virtual PrimitiveOperator& operator>>(String& v) = 0;

  // The data model's long types are 4 bytes and go through the int ones.
  PrimitiveOperator& operator<<(const vud::Long& v) { return *this << static_cast<int>(v.get()); }
  PrimitiveOperator& operator>>(vud::Long& v) { return *this >> *v.ptr(); }
  PrimitiveOperator& operator<<(const vud::ULong& v) { return *this << static_cast<unsigned>(v.get()); }
  PrimitiveOperator& operator>>(vud::ULong& v) { return *this >> *v.ptr(); }

  // The error flag: field transfers count as successful only while it is 0.
  // Writing a text whose count does not fit its 8- or 16-bit field sets it.
  s32 getError() const { return slError; }
  void setError(s32 error) { slError = error; }

  // The stream reads come from; not owned.
  Stream* getStream() const { return pStream; }
  void setStream(Stream* stream) { pStream = stream; }

  // The bytes written so far; the owner may patch them and set the count back.
  Extensible<unsigned char, 64u>& getBuffer() { return buffer; }
  const Extensible<unsigned char, 64u>& getBuffer() const { return buffer; }

  // True once a read ran out of data (the value read was stored as 0), or a
  // read count was negative or impossible.
  bool hasShortRead() const { return bShortRead; }
  void clearShortRead() { bShortRead = false; }

 protected:
  // Reads exactly n bytes or zero-fills them and marks the short read.
  void readBytes(void* to, u32 n);
  void appendBytes(const void* from, u32 n) { buffer.append(static_cast<const unsigned char*>(from), n); }
  void markShortRead() { bShortRead = true; }

  s32 slError = 0;
  Stream* pStream = nullptr;
  Extensible<unsigned char, 64u> buffer;
  bool bShortRead = false;
};

class PrimitiveOperatorBinary : public PrimitiveOperator {
 public:
  void writeRawData(const void* data, unsigned size) override;
  // Returns a raw_malloc block of `size` bytes owned by the caller, or null
  // for a zero count. A count the stream cannot deliver gives null, size 0 and
  // a short read; nothing larger than the data present is ever allocated.
  void* readRawData(unsigned& size) override;

  // Count (text length + 1, or 0 for null) as a signed char when shortCount,
  // else as a short; then the text and its NUL.
  void writeRawString(const char* text, bool shortCount);
  // Returns the count read. A count of 0 leaves the string holding nothing; a
  // negative count leaves it empty.
  int readRawString(String& text, bool shortCount);

 protected:
  // Reads a string body of n stored bytes (n > 0) and keeps it NUL-terminated.
  void readStringBytes(String& text, int n);
};

// The byte orders: one template, two instances.
template <bool kBigEndian>
class PrimitiveOperatorOrdered : public PrimitiveOperatorBinary {
 public:
  void writeEnum(const EnumTag* tag, int value) override;
  void readEnum(const EnumTag* tag, int& value) override;
  PrimitiveOperator& operator<<(const int& v) override;
  PrimitiveOperator& operator>>(int& v) override;
  PrimitiveOperator& operator<<(const unsigned int& v) override;
  PrimitiveOperator& operator>>(unsigned int& v) override;
  PrimitiveOperator& operator<<(const short& v) override;
  PrimitiveOperator& operator>>(short& v) override;
  PrimitiveOperator& operator<<(const unsigned short& v) override;
  PrimitiveOperator& operator>>(unsigned short& v) override;
  PrimitiveOperator& operator<<(const signed char& v) override;
  PrimitiveOperator& operator>>(signed char& v) override;
  PrimitiveOperator& operator<<(const unsigned char& v) override;
  PrimitiveOperator& operator>>(unsigned char& v) override;
  PrimitiveOperator& operator<<(const float& v) override;
  PrimitiveOperator& operator>>(float& v) override;
  PrimitiveOperator& operator<<(const bool& v) override;
  PrimitiveOperator& operator>>(bool& v) override;
  PrimitiveOperator& operator<<(const String& v) override;
  PrimitiveOperator& operator>>(String& v) override;
  using PrimitiveOperator::operator<<;
  using PrimitiveOperator::operator>>;

 private:
  template <typename T>
  void put(T v);
  template <typename T>
  T get();
};

using PrimitiveOperatorLE = PrimitiveOperatorOrdered<false>;
using PrimitiveOperatorBE = PrimitiveOperatorOrdered<true>;

extern template class PrimitiveOperatorOrdered<false>;
extern template class PrimitiveOperatorOrdered<true>;

}  // namespace palvoren
