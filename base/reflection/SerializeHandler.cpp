/*
 * Builds the stream chain for a path: the given stream or a newly opened file, used directly or
 * placed under a compressing adapter. A chain that cannot be completed gives null, and a file
 * stream opened for it is deleted.
 */
#include "base/reflection/SerializeHandler.h"

#include "base/reflection/FileStream.h"
#include "base/reflection/StreamAdapterLZSS.h"
#include "base/reflection/StreamAdapterLZW.h"

namespace palvoren {

namespace {

// A file stream opened on the path, or null (nothing is left behind).
Stream* openFile(const char* path, bool write) {
  auto* file = new (std::nothrow) FileStream();
  if (file == nullptr) return nullptr;
  if (!file->open(path, write ? Stream::MODE_WRITE : Stream::MODE_READ)) {
    delete file;
    return nullptr;
  }
  return file;
}

}  // namespace

Stream* SerializeHandlerRaw::createStream(const char* path, bool write, Stream* stream) const {
  return stream != nullptr ? stream : openFile(path, write);
}

template <class Adapter>
Stream* SerializeHandlerRawCompressed<Adapter>::createStream(const char* path, bool write, Stream* stream) const {
  Stream* inner = stream != nullptr ? stream : openFile(path, write);
  if (inner == nullptr) return nullptr;
  auto* adapter = new (std::nothrow) Adapter();
  if (adapter == nullptr) {
    // Only the file stream opened here is deleted; a given stream stays with the caller on
    // failure.
    if (inner != stream) delete inner;
    return nullptr;
  }
  adapter->initialize(Stream::MODE_NONE);
  // attach hands over inner, so it comes after the last failure return.
  adapter->attach(inner, true);
  if (write) {
    adapter->initializeWrite();
  } else {
    adapter->initializeRead();
  }
  return adapter;
}

template class SerializeHandlerRawCompressed<StreamAdapterLZSS>;
template class SerializeHandlerRawCompressed<StreamAdapterLZW>;

}  // namespace palvoren
