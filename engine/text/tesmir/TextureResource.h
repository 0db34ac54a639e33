// tesmir::FilePrimitive, the bytes of one whole file carried as a value, and
// tesmir::TextureResource, the record that holds one. A font's first texture
// resource carries the scene database file with the font's texture pages.
//
// FilePrimitive in a file is one raw data block: a 32-bit length in the
// stream's byte order, then that many bytes (0: an empty value, no bytes).
// Its field records the fixed storage size 24, so the block is written bare,
// without the byte count that precedes values of storage size 0; a reader
// that lacks the field skips 24 bytes, so fonts need this class to be read.
// The name is neither written nor read.
//
// The bytes come from vud::Platform::raw_malloc and go back through raw_free,
// whoever made them (a copy, a stream read, or a caller's attach).
//
// No locking: a value belongs to the record that holds it.
#pragma once

#include "base/reflection/ReflectionKit.h"
#include "base/reflection/String.h"
#include "engine/text/tesmir/Libtesmir.h"

namespace tesmir {

class FilePrimitive {
 public:
  // An empty value named "".
  FilePrimitive() { initialize(); }
  // Starts empty, then copy(source).
  FilePrimitive(const FilePrimitive& source) : FilePrimitive() { copy(source); }
  // Frees the bytes held, then copy(source): from an empty source the value
  // ends empty and keeps its name. Assigning a value to itself changes
  // nothing.
  FilePrimitive& operator=(const FilePrimitive& source);
  ~FilePrimitive() { destroy(); }

  // size 0, name "", no bytes; frees nothing (for raw storage).
  void initialize();
  // Nothing for an empty source; otherwise takes the size, the name and a
  // new copy of the bytes (memory exhausted: nothing changes). Frees nothing
  // held before: callers empty the value first.
  void copy(const FilePrimitive& source);
  // Frees the bytes; size 0. The name stays.
  void destroy();
  // Frees the bytes held and owns `buffer` (a raw_malloc block) of `bytes`
  // bytes instead. The name stays.
  void attach(u8* buffer, vud::ULong bytes);
  // Reading a file from disk into the value is not part of this system: 0,
  // and nothing changes.
  int readFile(const char* path);

  vud::ULong size{0u};        // bytes held
  palvoren::String fileName;  // set only by copying another value
  u8* data = nullptr;         // null when empty
};

palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const FilePrimitive& value);
// Reads one raw data block in place of the bytes held (the name stays). A
// block the stream cannot deliver in full is a short read on the operator
// and leaves the value as it was.
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, FilePrimitive& value);

class TextureResource : public palvoren::Object {
  PALVOREN_CLASS(TextureResource, palvoren::Object)
 public:
  FilePrimitive file;  // the embedded file

 private:
  TextureResource() = default;
};

using TextureResourceRegister = palvoren::ClassRegister<TextureResource>;

}  // namespace tesmir

PALVOREN_VALUE_TYPE(::tesmir::FilePrimitive, "tesmir::FilePrimitive", 24, ::tesmir::Libtesmir)
