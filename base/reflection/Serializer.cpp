/*
 * Loads and saves object databases, choosing the file format by the path's extension. A shared
 * table, guarded by the platform lock, maps extensions to handlers, and a handler supplies the
 * stream and the chunk processor. Loading runs preDeserialize, then completeLoad, which parses,
 * resolves references and lets go of stream and processor; a header-only call stops halfway and
 * leaves both waiting for the next deserialize call. Saving adds the objects to the database,
 * fills in its metadata and has the processor write it. The table must be initialised before
 * handlers are registered.
 */
#include "base/reflection/Serializer.h"

#include <cstring>

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/Object.h"

namespace palvoren {

Extensible<Serializer::Handler, 64u>* Serializer::_pHandlerList = nullptr;

namespace {

// Holds the platform lock for a scope: every access to the extension table.
class TableLock {
 public:
  TableLock() { Platform::lock(); }
  ~TableLock() { Platform::unlock(); }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;
};

// The extension inside the path itself: after the last '.', or the empty text.
const char* extensionOf(const char* path) {
  if (path == nullptr) return "";
  const char* dot = std::strrchr(path, '.');
  return dot != nullptr ? dot + 1 : "";
}

// Copies [begin, end) with its zero into out; false (and an empty out) when it
// does not fit.
bool copyPart(char* out, u32 size, const char* begin, const char* end) {
  if (out == nullptr || size == 0) return false;
  size_t length = static_cast<size_t>(end - begin);
  // length leaves out the closing zero, so a length equal to size is refused: 7 characters fit
  // into a buffer of 8, but 8 do not.
  if (length >= size) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, begin, length);
  out[length] = '\0';
  return true;
}

}  // namespace

void Serializer::initializeSerializer() {
  TableLock lock;
  // A repeated call keeps the existing table and its rows.
  if (_pHandlerList == nullptr) _pHandlerList = new (std::nothrow) Extensible<Handler, 64u>();
}

void Serializer::terminateSerializer() {
  TableLock lock;
  Extensible<Handler, 64u>* table = _pHandlerList;
  if (table == nullptr) return;
  for (u32 i = 0; i < table->getSize(); ++i) {
    const SerializeHandler* handler = (*table)[i].handler;
    // Rows cleared by unregisterHandler or by an earlier round of this loop are skipped.
    if (handler == nullptr) continue;
    // A handler registered under several extensions is deleted once.
    for (u32 j = i; j < table->getSize(); ++j) {
      if ((*table)[j].handler == handler) (*table)[j].handler = nullptr;
    }
    delete handler;
  }
  delete table;
  _pHandlerList = nullptr;
}

bool Serializer::registerHandler(const SerializeHandler* handler, const char* extension) {
  if (handler == nullptr || extension == nullptr) return false;
  size_t length = std::strlen(extension);
  if (length > kMaxHandlerExtension) {
    diagnosis(vud::EL_ERROR, "Serializer : extension <%s> is longer than %u characters.\n", extension,
              kMaxHandlerExtension);
    return false;
  }
  Handler row{};
  // memcpy copies no terminator here; the zeros after the text come from the value-initialised
  // row.
  std::memcpy(row.extension, extension, length);
  row.handler = handler;
  TableLock lock;
  return _pHandlerList != nullptr && _pHandlerList->append(row);
}

bool Serializer::unregisterHandler(const SerializeHandler* handler) {
  TableLock lock;
  bool found = false;
  if (_pHandlerList == nullptr || handler == nullptr) return false;
  for (u32 i = 0; i < _pHandlerList->getSize(); ++i) {
    Handler& row = (*_pHandlerList)[i];
    if (row.handler == handler) {
      // The row stays in the table with a null handler, so the indexes of other rows do not shift
      // and getNumHandler still counts it. The handler is not deleted here, and
      // terminateSerializer no longer finds it, so deleting it falls to the caller.
      row.handler = nullptr;
      found = true;
    }
  }
  return found;
}

const SerializeHandler* Serializer::getHandlerByExtension(const char* extension) {
  if (extension == nullptr) return nullptr;
  TableLock lock;
  if (_pHandlerList == nullptr) return nullptr;
  for (u32 i = 0; i < _pHandlerList->getSize(); ++i) {
    const Handler& row = (*_pHandlerList)[i];
    // The comparison is case-sensitive, and the first matching row wins when an extension was
    // registered twice.
    if (row.handler != nullptr && std::strcmp(row.extension, extension) == 0) return row.handler;
  }
  return nullptr;
}

s32 Serializer::getNumHandler() {
  TableLock lock;
  return _pHandlerList != nullptr ? static_cast<s32>(_pHandlerList->getSize()) : 0;
}

const SerializeHandler* Serializer::getHandler(s32 index) {
  TableLock lock;
  if (_pHandlerList == nullptr || index < 0 || static_cast<u32>(index) >= _pHandlerList->getSize()) return nullptr;
  return (*_pHandlerList)[static_cast<u32>(index)].handler;
}

const char* Serializer::getHandlerExtension(s32 index) {
  TableLock lock;
  if (_pHandlerList == nullptr || index < 0 || static_cast<u32>(index) >= _pHandlerList->getSize()) return nullptr;
  return (*_pHandlerList)[static_cast<u32>(index)].extension;
}

bool Serializer::getExtension(char* out, u32 size, const char* path) {
  const char* extension = extensionOf(path);
  return copyPart(out, size, extension, extension + std::strlen(extension));
}

bool Serializer::getBody(char* out, u32 size, const char* path) {
  if (path == nullptr) return copyPart(out, size, "", "");
  const char* begin = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') begin = p + 1;
  }
  // The body ends at the first dot of the last path part, while getExtension starts after the last
  // dot: data/level.obj.bin gives the body level and the extension bin.
  const char* end = std::strchr(begin, '.');
  return copyPart(out, size, begin, end != nullptr ? end : begin + std::strlen(begin));
}

const SerializeHandler* Serializer::handlerOfPath(const char* path) {
  return getHandlerByExtension(extensionOf(path));
}

Stream* Serializer::createStreamChain(const char* path, bool write, Stream* stream) {
  // The table lock is already released when the handler is used, so the handler must not be
  // deleted in the meantime.
  const SerializeHandler* handler = handlerOfPath(path);
  if (handler == nullptr) {
    diagnosis(vud::EL_ERROR, "Serializer : Don't know how to handle <.%s>.\n", extensionOf(path));
    return nullptr;
  }
  return handler->createStream(path, write, stream);
}

Serializer::Serializer() : _pDatabase(new (std::nothrow) ObjectDatabase()) {}

Serializer::~Serializer() {
  postDeserialize();
  delete _pDatabase;
}

void Serializer::postDeserialize() {
  // The processor may still read through the stream while it lets go.
  delete _pProcessor;
  _pProcessor = nullptr;
  // A stream passed in by the caller is only forgotten, not deleted.
  if (_bOwnStream) delete _pStream;
  _pStream = nullptr;
  _bOwnStream = false;
  _bHeaderPending = false;
}

void Serializer::preDeserialize(const char* path, Stream* stream) {
  delete _pDatabase;
  _pDatabase = nullptr;
  _bOwnStream = false;
  _pStream = stream;
  _pProcessor = nullptr;
  const SerializeHandler* handler = handlerOfPath(path);
  // Without a handler there is no processor, and completeLoad then returns null.
  if (handler == nullptr) return;
  if (stream == nullptr) {
    _pStream = handler->createStream(path, false, nullptr);
    _bOwnStream = true;
  }
  _pProcessor = handler->createChunkProcessor();
  if (_pStream != nullptr && _pProcessor != nullptr) _pProcessor->hintStreamSize(_pStream->getStreamSize());
}

void Serializer::preDeserialize(const unsigned char* buffer, u32 size, BUFFER_TYPE type) {
  delete _pDatabase;
  _pDatabase = nullptr;
  _pProcessor = nullptr;
  auto* memory = new (std::nothrow) MemoryStream();
  _pStream = memory;
  _bOwnStream = true;
  if (memory == nullptr) return;
  memory->initializeReadBuffer(buffer, size);
  bool binary = type == BUFFER_TYPE_BINARY;
  // Detection needs more than four bytes. A buffer that is not recognised as binary gets no
  // processor, so its load returns null. Copying the bytes into magic avoids an unaligned read.
  if (type == BUFFER_TYPE_DETECT && buffer != nullptr && size > 4) {
    u32 magic = 0;
    std::memcpy(&magic, buffer, 4);
    binary = ChunkProcessorBinary::isMagicNumber(magic);
  }
  if (binary) _pProcessor = new (std::nothrow) ChunkProcessorBinary(ChunkProcessorBinary::ENDIAN_DEFAULT);
  if (_pProcessor != nullptr) _pProcessor->hintStreamSize(memory->getStreamSize());
}

Object* Serializer::completeLoad() {
  Object* root = nullptr;
  if (_pStream != nullptr && _pProcessor != nullptr) {
    _pDatabase = _pProcessor->parse(_pStream);
    if (_pDatabase != nullptr) root = resolve();
  }
  // Stream and processor are let go even when parsing failed; the database stays with the
  // serializer.
  postDeserialize();
  return root;
}

Object* Serializer::deserialize(const char* path, Stream* stream) {
  // After a header-only call the waiting stream and processor are used, and path and stream are
  // ignored.
  if (!_bHeaderPending) preDeserialize(path, stream);
  return completeLoad();
}

Object* Serializer::deserializeFromMemory(const unsigned char* buffer, u32 size, BUFFER_TYPE type) {
  if (!_bHeaderPending) preDeserialize(buffer, size, type);
  return completeLoad();
}

ObjectDatabase* Serializer::deserializeHeaderOnly(const char* path, Stream* stream) {
  // Lets go of the stream and processor of an earlier header-only call, which preDeserialize would
  // overwrite without deleting.
  postDeserialize();
  preDeserialize(path, stream);
  // Set even when nothing could be opened, so the next deserialize call finishes this attempt and
  // does not start a new one.
  _bHeaderPending = true;
  if (_pStream != nullptr && _pProcessor != nullptr) _pDatabase = _pProcessor->parseHeaderOnly(_pStream);
  return _pDatabase;
}

ObjectDatabase* Serializer::deserializeFromMemoryHeaderOnly(const unsigned char* buffer, u32 size,
                                                            BUFFER_TYPE type) {
  postDeserialize();
  preDeserialize(buffer, size, type);
  _bHeaderPending = true;
  if (_pStream != nullptr && _pProcessor != nullptr) _pDatabase = _pProcessor->parseHeaderOnly(_pStream);
  return _pDatabase;
}

Object* Serializer::resolve() {
  if (_pDatabase == nullptr) return nullptr;
  if (_vecReference.getSize() != 0) {
    _pDatabase->resolve(_vecReference.data(), static_cast<s32>(_vecReference.getSize()));
  }
  Object* root = _pDatabase->getRootObject();
  // The caller receives a reference of its own, so the root can outlive the database it was loaded
  // into, and the caller has to unlink it when done.
  return root != nullptr ? root->link() : nullptr;
}

void Serializer::appendReferenceDatabase(const ObjectDatabase* database) { _vecReference.append(database); }

void Serializer::setDatabase(ObjectDatabase* database) {
  // A pending parse fills the current database: it cannot outlive it.
  postDeserialize();
  // Passing the current database again keeps it. Any other one replaces it and belongs to the
  // serializer from then on, which deletes it later.
  if (database != _pDatabase) delete _pDatabase;
  _pDatabase = database;
}

bool Serializer::serialize(Object* object, const char* path, const char* name, Stream* stream) {
  postDeserialize();
  // An earlier load may have left no database, for instance when no handler matched its path.
  if (_pDatabase == nullptr) {
    _pDatabase = new (std::nothrow) ObjectDatabase();
    if (_pDatabase == nullptr) return false;
  }
  const SerializeHandler* handler = handlerOfPath(path);
  // A given name wins, then a name the database already has; only then is one taken from the path,
  // such as track from data/track.bin.
  if (name != nullptr) {
    _pDatabase->_strName = name;
  } else if (_pDatabase->_strName.isEmpty()) {
    char body[kPathPartSize];
    if (!getBody(body, path)) {
      diagnosis(vud::EL_ERROR, "Serializer : the name of <%s> is longer than %u characters.\n", path,
                kPathPartSize - 1);
      return false;
    }
    _pDatabase->_strName = body;
  }
  if (handler == nullptr) return false;
  bool ownStream = stream == nullptr;
  if (ownStream) stream = handler->createStream(path, true, nullptr);
  ChunkProcessor* processor = handler->createChunkProcessor();
  bool written = false;
  if (stream != nullptr && processor != nullptr) {
    // With a null object the database is written with the objects it already holds.
    if (object != nullptr) _pDatabase->addObjectRecursive(object);
    Object* root = _pDatabase->getRootObject();
    // The metadata is derived after the objects are added, so that root class and dependencies
    // describe what is about to be written.
    if (root != nullptr) {
      _pDatabase->_strMetaInfo[ObjectDatabase::METAINFO_ROOTCLASS] = root->getClass()->getClassName();
    }
    String depend = _pDatabase->generateDependMetaString();
    if (!depend.isEmpty()) {
      _pDatabase->_strMetaInfo[ObjectDatabase::METAINFO_DEPEND] = depend;
    }
    written = processor->write(stream, _pDatabase);
    // Our own chain is ended here, so that a failure to complete the file
    // shows in the result; a caller's stream is only checked. A stream that
    // failed to take bytes is no longer available.
    if (ownStream) stream->flush();
    written = written && stream->isAvailable();
  }
  delete processor;
  if (ownStream) delete stream;
  return written;
}

}  // namespace palvoren
