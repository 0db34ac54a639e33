// _sFile: the whole contents of one file carried inside a record, as an owned
// byte buffer with its size and a name. The texture image keeps its image
// file in one; the scene database keeps an array of user files.
//
// The buffer comes from vud::Platform::raw_malloc and goes back through
// raw_free, whoever made it (a copy, a stream read, or a caller's attach).
// The name's count includes its NUL: a name set to "" (count 1) differs from
// a name never set (count 0, getFileName() null).
//
// Stream layout: one raw data block, a 32-bit count in the operator's byte
// order and then that many bytes. The name is neither written nor read.
//
// No locking: a blob belongs to the record that holds it.
#pragma once

#include "base/reflection/PrimitiveField.h"
#include "base/reflection/String.h"
#include "engine/serial/Lib_sSerial.h"

namespace ov {

namespace _sSerial {

class _sFile {
 public:
  // Empty, with the name "".
  _sFile() = default;
  // Deep: a non-empty source gives its own copy of the bytes and the name; an
  // empty source gives an empty blob whose name was never set.
  _sFile(const _sFile& other);
  // Releases the bytes held, then copies as the copy constructor does; from
  // an empty source the old name stays.
  _sFile& operator=(const _sFile& other);
  ~_sFile() { destroy(); }

  // Reads the whole file at `path` into a new buffer. False, with the bytes
  // left as they were, when the file cannot be opened or read in full. The
  // name is not changed.
  bool readFile(const char* path);
  // Copies `size` bytes from `source`. False for a null source (or when
  // memory ran out), changing nothing. The name is not changed.
  bool readFileFromMemory(const void* source, vud::ULong size);
  // Releases the bytes held, then owns `buffer` (a raw_malloc block) of
  // `size` bytes. The name is not changed.
  void attach(u8* buffer, vud::ULong size);
  // Releases the bytes; size 0. The name stays.
  void destroy();
  // Does nothing for an empty source; otherwise takes the size, the name and
  // a new copy of the bytes. Does not release bytes held before.
  void copy(const _sFile& other);

  void setFileSize(vud::ULong size) { ulFileSize = size; }
  vud::ULong getFileSize() const { return ulFileSize; }
  void setFileName(const char* name) { strFileName.set(name); }
  // Null when the name was never set.
  const char* getFileName() const { return strFileName.c_str(); }
  // Sets the pointer only: nothing is released and the size stays.
  void setBuffer(u8* buffer) { pBuffer = buffer; }
  u8* getBuffer() const { return pBuffer; }

 private:
  vud::ULong ulFileSize = 0u;
  palvoren::String strFileName;
  u8* pBuffer = nullptr;
};

palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const _sFile& file);
// Reads one raw data block and replaces the bytes held with it (a count of 0
// leaves the blob empty). A block the stream cannot deliver in full is a
// short read on the operator and leaves the blob as it was.
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, _sFile& file);

}  // namespace _sSerial

}  // namespace ov

// Storage size 0: a blob's stream length is its own, so files carry each
// one's size and a reader that lacks the field can skip it.
PALVOREN_VALUE_TYPE(::ov::_sSerial::_sFile, "_sSerial::_sFile", 0, ::ov::_sSerial::Lib_sSerial)
