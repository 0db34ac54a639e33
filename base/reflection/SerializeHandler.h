// Serialize handlers: what the serializer (Serializer.h) needs to know about
// one file extension. A handler builds the stream chain for a path (a file
// stream, optionally under a compressing adapter) and the chunk processor of
// the file format. Handlers hold no data; a library makes one handler object
// per extension it binds and registers it with Serializer::registerHandler.
//
//   handler                      stream chain                  processor
//   SerializeHandlerBinary       file                          binary, default order
//   SerializeHandlerBinaryLE     file                          binary, little-endian
//   SerializeHandlerBinaryBE     file                          binary, big-endian
//   SerializeHandlerBinaryLZSS   LZSS adapter over the file    binary, default order
//   SerializeHandlerBinaryLZW    LZW adapter over the file     binary, default order
//
// The byte order matters only for writing: a reader takes it from the file.
// Handlers are used from any thread; they are const and keep no state.
#pragma once

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/Stream.h"

namespace palvoren {

class StreamAdapterLZSS;
class StreamAdapterLZW;

class SerializeHandler : public NonCopyable {
 public:
  // A new processor of the handler's format, owned by the caller; null when
  // memory ran out.
  virtual ChunkProcessor* createChunkProcessor() const = 0;
  // The stream chain for `path`, owned by the caller, or null. With `stream`
  // given, the chain is built over it instead of a file (the path is then not
  // opened); a chain that wraps the given stream owns it from then on, and on
  // a null result the caller keeps it. Without `stream`, the file is opened
  // for writing (`write`) or reading; null when it cannot be opened.
  virtual Stream* createStream(const char* path, bool write, Stream* stream) const = 0;
  virtual ~SerializeHandler() = default;
};

// Plain files: the given stream itself, or a new file stream.
class SerializeHandlerRaw : public SerializeHandler {
 public:
  Stream* createStream(const char* path, bool write, Stream* stream) const override;
};

// Compressed files: a new adapter owning the given stream or a new file
// stream, its header written (writing) or checked (reading). A file whose
// header is wrong gives a failed adapter, which reads nothing; the processor
// then reports the missing magic.
template <class Adapter>
class SerializeHandlerRawCompressed : public SerializeHandler {
 public:
  Stream* createStream(const char* path, bool write, Stream* stream) const override;
};
extern template class SerializeHandlerRawCompressed<StreamAdapterLZSS>;
extern template class SerializeHandlerRawCompressed<StreamAdapterLZW>;
using SerializeHandlerRawLZSS = SerializeHandlerRawCompressed<StreamAdapterLZSS>;
using SerializeHandlerRawLZW = SerializeHandlerRawCompressed<StreamAdapterLZW>;

// The binary object file over a raw handler's chain.
template <class Raw, ChunkProcessorBinary::ENDIAN kEndian>
class SerializeHandlerBinaryOf final : public Raw {
 public:
  ChunkProcessor* createChunkProcessor() const override { return new (std::nothrow) ChunkProcessorBinary(kEndian); }
};
using SerializeHandlerBinary = SerializeHandlerBinaryOf<SerializeHandlerRaw, ChunkProcessorBinary::ENDIAN_DEFAULT>;
using SerializeHandlerBinaryLE = SerializeHandlerBinaryOf<SerializeHandlerRaw, ChunkProcessorBinary::ENDIAN_LITTLE>;
using SerializeHandlerBinaryBE = SerializeHandlerBinaryOf<SerializeHandlerRaw, ChunkProcessorBinary::ENDIAN_BIG>;
using SerializeHandlerBinaryLZSS =
    SerializeHandlerBinaryOf<SerializeHandlerRawLZSS, ChunkProcessorBinary::ENDIAN_DEFAULT>;
using SerializeHandlerBinaryLZW =
    SerializeHandlerBinaryOf<SerializeHandlerRawLZW, ChunkProcessorBinary::ENDIAN_DEFAULT>;

}  // namespace palvoren
