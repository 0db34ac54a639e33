// palvoren::Serializer: the one entry point that saves and loads graphs of
// reflected objects. A path's extension picks the handler (SerializeHandler.h)
// registered for it in the process-wide extension table; the handler builds
// the stream chain and the chunk processor; the serializer runs the processor,
// resolves the file's imports against the reference databases the caller
// appended, and hands back the root object.
//
// Load:
//   Serializer s;
//   s.appendReferenceDatabase(other);          // optional, for imports
//   Object* root = s.deserialize("sky.pvz");   // or deserializeFromMemory
//   ...                                        // root carries one reference
//   root->unlink();                            // for the caller
// A null root with s._pDatabase set means imports are still missing: append
// more reference databases and call resolve() again. The database (and
// through it one reference to every loaded object) lives until the next load
// or the serializer's destruction.
//
// Save: serialize(root, "out.pvo") on a fresh serializer (or one whose
// database was prepared with setDatabase) writes the root and everything it
// reaches.
//
// Errors: an unknown extension, a file that cannot be opened or created, or a
// memory buffer of another kind give null / false without a message (only
// createStreamChain names the extension it does not know); a broken file gives
// null after the processor's own messages. Text that does not fit its
// buffer is refused, never cut: a handler extension over 3 characters (with a
// message), a path part over 255 characters in getExtension and getBody, and
// a path body too long to name a saved database (with a message).
//
// Threads: the extension table may be used from any thread (every access holds
// the platform lock). A handler must stay registered while loads that use it
// run. A Serializer object is used by one thread at a time.
#pragma once

#include "base/reflection/Extensible.h"
#include "base/reflection/ObjectDatabase.h"
#include "base/reflection/SerializeHandler.h"

namespace palvoren {

class Serializer : public NonCopyable {
 public:
  enum BUFFER_TYPE : int {
    // A binary object file when the buffer is longer than 4 bytes and begins
    // with its magic.
    BUFFER_TYPE_DETECT = 0,
    BUFFER_TYPE_BINARY = 1,
  };

  // Longest extension a handler can be registered under.
  static constexpr u32 kMaxHandlerExtension = 3;
  // Size of the working buffer of a path part (extension or body): at most
  // 255 characters and the terminating zero.
  static constexpr u32 kPathPartSize = 256;

  // One row of the extension table; rows are only appended, and unregistering
  // clears the handler of a row.
  struct Handler {
    char extension[kMaxHandlerExtension + 1];
    const SerializeHandler* handler;
  };

  // Start and stop of the extension table (System::initializeSystem and
  // terminateSystem). Terminating deletes every handler still registered,
  // each once, even when it holds several rows.
  static void initializeSerializer();
  static void terminateSerializer();

  // Appends a row for the extension (without the dot). The handler stays the
  // caller's. Refused (false) for a null handler or extension, an extension
  // longer than 3 characters (with a message), before initializeSerializer,
  // or when memory ran out. Duplicates are not checked: the first row wins.
  static bool registerHandler(const SerializeHandler* handler, const char* extension);
  // Clears every row holding the handler, without deleting it. False when no
  // row held it.
  static bool unregisterHandler(const SerializeHandler* handler);
  // The handler of the first row, in registration order, that has one and
  // whose extension equals `extension` byte for byte; null if none.
  static const SerializeHandler* getHandlerByExtension(const char* extension);
  // Rows, unregistered ones included.
  static s32 getNumHandler();
  // The handler (null for an unregistered row) and the extension of a row;
  // null for an index out of range. The text stays valid until the next
  // registration.
  static const SerializeHandler* getHandler(s32 index);
  static const char* getHandlerExtension(s32 index);

  // The path's extension: the text after its last '.', wherever it lies (the
  // scan does not stop at '/' or '\\'); empty without a '.'. False, with an
  // empty result, when it does not fit `size` bytes with its zero.
  static bool getExtension(char* out, u32 size, const char* path);
  template <u32 N>
  static bool getExtension(char (&out)[N], const char* path) {
    return getExtension(out, N, path);
  }
  // The path's body: the text after its last '/' or '\\' up to the first '.'
  // after that, or to the end. False, with an empty result, when it does not
  // fit.
  static bool getBody(char* out, u32 size, const char* path);
  template <u32 N>
  static bool getBody(char (&out)[N], const char* path) {
    return getBody(out, N, path);
  }

  // The chain the handler of the path's extension builds (createStream with
  // the same arguments; see SerializeHandler). Without a handler:
  // "Serializer : Don't know how to handle <.ext>." and null.
  static Stream* createStreamChain(const char* path, bool write, Stream* stream = nullptr);

  Serializer();
  // Drops a pending parse and destroys the database; objects the caller
  // still references stay alive. The reference databases are not touched.
  ~Serializer();

  // Loads a file through the handler of its extension, or from `stream` when
  // given (used unchanged: for a compressed extension build it with
  // createStreamChain). Returns the root object with one reference for the
  // caller, or null. After deserializeHeaderOnly this completes that parse and
  // the arguments are not used.
  Object* deserialize(const char* path, Stream* stream = nullptr);
  // Loads a memory image; the buffer stays the caller's and must outlive the
  // load (a pending one included).
  Object* deserializeFromMemory(const unsigned char* buffer, u32 size, BUFFER_TYPE type);
  // Parse only the header (database name and meta strings) and return the
  // database, or null. The rest stays pending for the next deserialize or
  // deserializeFromMemory; a pending parse is dropped first.
  ObjectDatabase* deserializeHeaderOnly(const char* path, Stream* stream = nullptr);
  ObjectDatabase* deserializeFromMemoryHeaderOnly(const unsigned char* buffer, u32 size, BUFFER_TYPE type);

  // Saves `object` (when given) and everything it reaches into the
  // serializer's database and writes it to `path` (or `stream`). The database
  // is named `name`, or when unnamed after the path's body. The meta strings
  // "rootclass" and "depend" are filled in. True only when the whole file
  // reached the stream. A pending parse is dropped first.
  bool serialize(Object* object, const char* path, const char* name = nullptr, Stream* stream = nullptr);

  // Resolves the database against the reference databases; the root object
  // with one more reference, or null while imports are missing.
  Object* resolve();
  // Appended in order; neither checked nor owned, and must not change while
  // this serializer resolves.
  void appendReferenceDatabase(const ObjectDatabase* database);
  // Forgets every reference database appended so far (a caller whose
  // references may have been destroyed since it appended them).
  void clearReferenceDatabase() { _vecReference.trunc(); }
  // Drops a pending parse, destroys the database and takes ownership of the
  // given one (which may be null).
  void setDatabase(ObjectDatabase* database);

  void preDeserialize(const char* path, Stream* stream);
  void preDeserialize(const unsigned char* buffer, u32 size, BUFFER_TYPE type);
  // Drops a pending parse: deletes the processor and the stream when owned.
  void postDeserialize();

  bool isHeaderPending() const { return _bHeaderPending; }

  // The database of the last operation (owned; null after a failed load).
  ObjectDatabase* _pDatabase = nullptr;

  static Extensible<Handler, 64u>* _pHandlerList;

 private:
  // Parses with the prepared processor and stream, resolves, and ends the
  // operation.
  Object* completeLoad();
  // The handler of the path's extension, or null.
  static const SerializeHandler* handlerOfPath(const char* path);

  bool _bOwnStream = false;
  bool _bHeaderPending = false;
  ChunkProcessor* _pProcessor = nullptr;
  Stream* _pStream = nullptr;
  Extensible<const ObjectDatabase*, 64u> _vecReference;
};

}  // namespace palvoren
