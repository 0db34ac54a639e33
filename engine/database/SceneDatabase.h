// _sSceneDatabase: one loaded 3D content file: the arrays of records models
// are drawn from (shape headers, render states, geometries, display lists,
// textures, skeletons, texture images) and a list of named user files.
//
// On disk a database is an object file whose root object is the database:
// ".efo" and ".efs" uncompressed (either byte order), ".efz" LZW-compressed.
// The records it lists are further objects of the file, or imports from other
// databases of the same bank. An ".efs" file may carry the pixel data of
// texture images after its object part (images with a separate size).
//
// Stored fields, in file order (then the named base's); none is required and
// each starts at 0 or empty:
//   magic, fileSize, version, platform     u32
//   shapeHeader, state, geometry, displayList, texture, skeleton,
//   textureImage                           strong links to the records
//   textureSize, textureImageSize, shapeHeaderSize, geometrySize,
//   displayListSize, skeletonSize          u32 (stored and returned only)
//   userFile                               _sFile array
//   userFileName                           String array
//
// A file is accepted when its version is at most kVersion (unsigned) and its
// platform is kPlatform; magic is not examined (checkAcceptance).
//
// Ownership: the database holds one reference on every element of its seven
// record arrays. setX(i, p) stores without touching any count (the array then
// owns the caller's reference); setXNumber and createX release the old
// elements; addTexture and addTextureImage take one more reference on the
// new element. Element accessors take indices unchecked: callers keep
// 0 <= i < count.
//
// The slot table and loading (SceneDatabaseTable.cpp): every live database
// sits in one of _sScene's 512 slots (its id) and, once initialize has run,
// in the name map under its name. Loaders read a file or a buffer, enter the
// database and set it up; with _sSystem::FLAG_REUSE_DATABASES a database of
// the same name is handed out again with one more reference instead. A
// database read by a loader holds two references: its serializer's object
// graph and the caller's (which the slot table keeps).
//
// The set-up (SceneDatabaseSetup.cpp) makes a database drawable: acceptance,
// a shader for every render state, then GL textures, vertex buffers, index
// buffers and shape headers, in that order; with FLAG_SHARED_TEXTURES the
// databases of one bank first share texture images of the same file name.
//
// Destruction (SceneDatabaseKill.cpp): destroy takes the database out of the
// name map and marks it; after its destroy delay (frames, counted by
// checkKill at the end of every frame) kill releases its GL objects, its
// serializer and its slot, and drops the table's reference.
//
// Background loading (LoadObj) and streamed images (SeparateImageRequest
// and the stream callbacks): SceneDatabaseLoad.h.
//
// Thread rules: a database may be read on a pool worker; every later use on
// the main thread (the loaders, set-up and destruction make GL objects and
// touch the slot table). No locking.
#pragma once

#include "base/reflection/String.h"
#include "base/reflection/Vector.h"
#include "engine/database/DisplayList.h"
#include "engine/database/File.h"
#include "engine/database/Geometry.h"
#include "engine/database/RecordArrays.h"
#include "engine/database/Resource.h"
#include "engine/database/ShapeHeader.h"
#include "engine/database/Skeleton.h"
#include "engine/database/State.h"
#include "engine/database/Texture.h"
#include "engine/database/TextureImage.h"

namespace palvoren {
class ObjectDatabase;
class Serializer;
class Stream;
}  // namespace palvoren

namespace ov {

namespace _sSerial {

// The seven record arrays: accessor name, member, record class, in file order.
#define SSERIAL_SCENE_DATABASE_ARRAYS(X)          \
  X(ShapeHeader, shapeHeader, _sShapeHeader)      \
  X(State, state, _sState)                        \
  X(Geometry, geometry, _sGeometry)               \
  X(DisplayList, displayList, _sDisplayList)      \
  X(Texture, texture, _sTexture)                  \
  X(Skeleton, skeleton, _sSkeleton)               \
  X(TextureImage, textureImage, _sTextureImage)

class _sSceneDatabase : public _sResource {
  PALVOREN_CLASS(_sSceneDatabase, _sResource)
 public:
  // The newest file version accepted, and the one platform.
  static constexpr u32 kVersion = 0x04112904;
  static constexpr u32 kPlatform = 1;

  // Bits of the flag word.
  enum : u32 {
    FLAG_INITIALIZED = 0x2,      // the set-up completed; GL objects exist
    FLAG_DEATH = 0x4,            // destroy was called
    FLAG_PLACEHOLDER = 0x8,      // the "dummySDB" of a background load
    FLAG_USER_SERIALIZER = 0x10  // the serializer is the caller's
  };

#define SSERIAL_DATABASE_ARRAY_MEMBER(Name, member, Type) palvoren::ObjectVector<Type, true> member;
  SSERIAL_SCENE_DATABASE_ARRAYS(SSERIAL_DATABASE_ARRAY_MEMBER)
#undef SSERIAL_DATABASE_ARRAY_MEMBER
  palvoren::Vector<_sFile> userFile;
  palvoren::Vector<palvoren::String> userFileName;
  u32 magic;
  u32 fileSize;
  u32 version;
  u32 platform;
  u32 textureSize;
  u32 textureImageSize;
  u32 shapeHeaderSize;
  u32 geometrySize;
  u32 displayListSize;
  u32 skeletonSize;

  // No flags, no destroy delay, no serializer.
  void postCreate() override;

  // Per record array X (ShapeHeader, State, Geometry, DisplayList, Texture,
  // Skeleton, TextureImage):
  //   getXNumber()       the count as a signed 16-bit value (its low 16 bits)
  //   getX(i)            element i
  //   setX(i, p)         stores p, no reference count changes
  //   setXNumber(n)      releases every element, then n null entries
  //   createX(n)         as setXNumber, then n new records of the class
  //   destroyX()         nothing
  //   getXByName(text), getXByFullName(text)
  //                      the first element whose name (full name) equals the
  //                      text; a name holding nothing compares as ""; null
  //                      when none does or the text is null
#define SSERIAL_DATABASE_ARRAY_OPS(Name, member, Type)                             \
  s16 get##Name##Number() const { return static_cast<s16>(member.getSize()); }     \
  Type* get##Name(s32 i) const { return member[i]; }                               \
  void set##Name(s32 i, Type* p) { *member.slot(i) = p; }                          \
  void set##Name##Number(s32 n) { member.setSize(n); }                             \
  void create##Name(s32 n) { createRecords(member, n); }                           \
  void destroy##Name() {}                                                          \
  Type* get##Name##ByName(const char* text) const { return byName(member, text, &_sResource::name); } \
  Type* get##Name##ByFullName(const char* text) const {                            \
    return byName(member, text, &_sResource::fullName);                            \
  }
  SSERIAL_SCENE_DATABASE_ARRAYS(SSERIAL_DATABASE_ARRAY_OPS)
#undef SSERIAL_DATABASE_ARRAY_OPS

  // Appends one element, which gains one reference; the others keep theirs.
  void addTexture(_sTexture* t) { appendRecord(texture, t); }
  void addTextureImage(_sTextureImage* image) { appendRecord(textureImage, image); }

  // The first bone of that name (full name) in the skeletons, in order.
  _sBone* getBoneByName(const char* text) const;
  _sBone* getBoneByFullName(const char* text) const;

  // Scalars; each setter returns the database.
#define SSERIAL_DATABASE_SCALAR(Name, member)                     \
  u32 get##Name() const { return member; }                        \
  _sSceneDatabase* set##Name(u32 value) {                         \
    member = value;                                               \
    return this;                                                  \
  }
  SSERIAL_DATABASE_SCALAR(Magic, magic)
  SSERIAL_DATABASE_SCALAR(FileSize, fileSize)
  SSERIAL_DATABASE_SCALAR(Version, version)
  SSERIAL_DATABASE_SCALAR(Platform, platform)
  SSERIAL_DATABASE_SCALAR(TextureSize, textureSize)
  SSERIAL_DATABASE_SCALAR(TextureImageSize, textureImageSize)
  SSERIAL_DATABASE_SCALAR(ShapeHeaderSize, shapeHeaderSize)
  SSERIAL_DATABASE_SCALAR(GeometrySize, geometrySize)
  SSERIAL_DATABASE_SCALAR(DisplayListSize, displayListSize)
  SSERIAL_DATABASE_SCALAR(SkeletonSize, skeletonSize)
  SSERIAL_DATABASE_SCALAR(ID, ulID)
  SSERIAL_DATABASE_SCALAR(BankNumber, ulBankNumber)
#undef SSERIAL_DATABASE_SCALAR

  // User files: n empty files and n empty names (none for n <= 0), every
  // earlier file and name destroyed.
  void createUserFile(s32 n);
  s32 getUserFileNumber() const { return userFile.getSize(); }
  _sFile* getUserFile(s32 i) { return &userFile[i]; }
  // Null when the name is empty or i is outside the name list.
  const char* getUserFileName(s32 i) const;
  void setUserFileName(s32 i, const char* text) { userFileName[i].set(text); }

  // The file's acceptance: false, with the console message, for a version
  // above kVersion ("this file is old version.") or a platform other than
  // kPlatform ("platform don't match."). Magic is not examined.
  bool checkAcceptance() const;

  // Life cycle (the slot table, set-up and destruction use these).
  u32 getFlags() const { return ulFlags; }
  bool isInitialized() const { return (ulFlags & FLAG_INITIALIZED) != 0; }
  // Stores the serializer and marks it the caller's.
  void setUserSerializer(palvoren::Serializer* serializer);
  palvoren::Serializer* getSerializer() const { return pSerializer; }
  // True when the serializer's object database has every import resolved
  // (also without a serializer).
  bool isDependencyComplete() const;
  void setDestroyCount(u8 frames) { usDestroyCount = frames; }
  u16 getDestroyCount() const { return usDestroyCount; }
  void decDestroyCount() { --usDestroyCount; }
  bool isDeath() const { return (ulFlags & FLAG_DEATH) != 0; }

  // Writes the database (and everything it reaches) to path through the
  // handler of the path's extension; the file's base name becomes the
  // database name of its header. `symbols`, when given, is the object
  // database to write with: its export symbols (records other files may
  // import) and import symbols (records of other files this one links to);
  // it is taken over. With `stream` the bytes go there instead of the file
  // (the caller builds the chain the extension needs and flushes it). False,
  // with "[_sSceneDatabase] err: can not write file[<path>]" on the console,
  // when the file cannot be written whole.
  static bool write(_sSceneDatabase* db, const char* path, palvoren::ObjectDatabase* symbols = nullptr,
                    palvoren::Stream* stream = nullptr);

  // Results of deserialization, initialize and a background job.
  enum Result : s32 {
    RESULT_DONE = 0,              // a scene database was read; initialize ran to its end
    RESULT_QUEUED = 1,            // a background job is queued or running
    RESULT_NOTHING = 2,           // nothing read
    RESULT_UNRESOLVED = 3,        // read with imports still unresolved
    RESULT_IMPORTS_MISSING = 4,   // initialize: the bank cannot resolve the imports
    RESULT_NOT_A_DATABASE = 5,    // the file's root is another class; released
    RESULT_NOT_POSTED = 6,        // a background job is made and not posted yet
  };

  // Loading (main thread). `bank` groups databases that resolve each
  // other's imports and share images; `id` is the slot, 0 for the first
  // empty one from 1 up. The result is the database (entered in its slot
  // and, once its imports resolve, in the name map and set up), or null: for
  // bytes that are not an object file whose root (or, with imports pending,
  // first object) is a scene database, a missing file, an id of 512 or more
  // or no empty slot (both reported on the console); null leaves nothing
  // behind. A database whose imports or set-up failed is still returned
  // (see initialize). A buffer must hold an uncompressed object file, is
  // only read during the call, and its size becomes the fileSize.
  static _sSceneDatabase* createFromMemory(const void* data, u32 size, u32 bank, u32 id);
  static _sSceneDatabase* createFromFile(const char* path, u32 bank, u32 id);
  // Reads with the given serializer into *out (null unless RESULT_DONE or
  // RESULT_UNRESOLVED). On success the database owns the serializer and
  // carries the id and bank; from memory also fileSize = size. May run on a
  // pool worker: touches neither the slot table nor the name map.
  static s32 deserializeFromMemory(_sSceneDatabase** out, palvoren::Serializer* serializer, const void* data,
                                   u32 size, u32 bank, u32 id);
  static s32 deserializeFromFile(_sSceneDatabase** out, palvoren::Serializer* serializer, const char* path,
                                 u32 bank, u32 id);
  // The database the name map holds under the database name of the file's
  // header, or null; no reference is added.
  static _sSceneDatabase* existCheckFromMemory(const void* data, u32 size);
  static _sSceneDatabase* existCheckFromFile(const char* path);

  // Enters the database in its slot (only when the slot is empty), resolves
  // its imports against the bank, enters it in the name map, shares images
  // (FLAG_SHARED_TEXTURES) and sets it up. RESULT_DONE, also when the set-up
  // failed (its console message says why) or had run before;
  // RESULT_IMPORTS_MISSING when imports stay unresolved: the database then
  // sits in its slot, in no map, not set up, and initialize may be called
  // again once the databases it imports from are loaded.
  s32 initialize();

  // The slot table. get gives null for an empty slot or an id of 512 or
  // more; getEntryID gives the first empty slot from 1 up, 0 when slots 1 to
  // 511 are all taken; getByName null for an unknown or destroyed name.
  // entrySceneDatabase refuses an id of 512 or more; eraseSceneDatabase
  // empties the slot and returns the id.
  static _sSceneDatabase* get(u32 id);
  static u32 getEntryID();
  static _sSceneDatabase* getByName(const char* name);
  static void entrySceneDatabase(u32 id, _sSceneDatabase* db);
  static u32 eraseSceneDatabase(u32 id);

  // Resolves the serializer's imports against the object databases of every
  // database of the bank in the table (placeholders excepted). The file's
  // root with one reference for the caller when it is a scene database and
  // nothing stays unresolved, else null.
  static _sSceneDatabase* searchDependencyTexture(palvoren::Serializer* serializer, u32 bank);
  // RESULT_DONE when db has no unresolved imports or the bank now resolves
  // them, else RESULT_IMPORTS_MISSING.
  static s32 resolveReference(_sSceneDatabase* db, u32 bank);

  // The set-up (bank and id are not used). True once the database is
  // initialised; false at the first failing step, with a console message
  // naming it, everything made so far left in place. Main thread, GL
  // context current.
  bool updateDatabase(u32 bank, u32 id);
  // Binds a shader to every render state: by shaderName, else by
  // shaderDesc, else the manager's replacement for the descriptor, each
  // miss warned about on the console (a name of two double quotes means
  // none, silently). Without a shader manager the states stay without one.
  // True.
  bool attachShader();
  // Points this database's textures at the images of the same file name in
  // the first other database of its bank (in slot order) that has any, and
  // holds those images in place of its own. Records with an empty file name
  // take no part.
  void searchSharedTexture();
  // Releases the texture images' file bytes and the geometries' vertex
  // arrays: after the set-up the GL objects hold the only copies.
  void deleteTextureFile();
  void deleteVertexArray();

  // Destruction. destroy: with FLAG_REUSE_DATABASES and more than two
  // references, only one reference is released; otherwise the name-map
  // entry of the name goes, _fpPreDestroy runs, and (once) the database is
  // marked and killed at once for delay 0, else left to checkKill.
  void destroy();
  // Once per frame: every marked database in the table is killed when its
  // delay is 0, else its delay is lowered by one.
  static void checkKill();
  // Releases the GL objects of an initialised database, its serializer
  // (unless it is the caller's), its slot (when the slot holds it) and any
  // name-map entry still pointing to it, then drops one reference (which
  // normally frees it: do not use the pointer afterwards).
  void kill();
  // Kills every marked database in the table at once.
  static void killAll();
  // The scene shutdown's step: every occupant of the table, marked or not,
  // is brought down to two references and killed, without hooks or delay.
  static void killOccupants();

  // Background loading and streamed images (SceneDatabaseLoad.h).
  class LoadObj;
  struct SeparateImageRequest;

  // Separately stored texture images (SceneDatabaseStream.cpp): their data
  // follows the object part of the file, image after image in the order of
  // the texture-image array, each in a block of its separate image size (a
  // 128-byte DDS header, its levels, then padding).
  //
  // True when some image has a separate image offset other than 0.
  bool isSeparateImage() const;
  // The first separate image offset other than 0, in image order, or 0.
  u32 getSeparateImageOffset() const;
  // The sum of the images' separate image sizes.
  u32 getSeparateImageSize() const;
  // True when every image is complete (also without separately stored ones).
  bool isSeparateImageLoadFinish() const;
  // Consumes image data from the next block: each image not yet complete
  // takes what it can; after an image's last level the rest of its block is
  // skipped, and a skip reaching past the block goes on at the start of the
  // next call, so every image starts at its own block. Returns the bytes
  // consumed (fewer than size when an image needs more bytes than the block
  // holds, such as a header cut by the block's end: offer the rest again
  // with the next bytes behind it), or -1 when an image fails (its console
  // message says why). The call that completes the last image gives every
  // texture its GL name. Main thread, GL context current.
  s32 readSeparateImage(const void* data, u32 size);

  // The callbacks of one streamed load of a file; `context` is its
  // SeparateImageRequest. Main thread (they set up GL objects).
  //
  // Header: the first bytes of the file (at least 16). State becomes
  // STATE_HEADER; returns the object part's length (the header's size word,
  // byte-swapped in a big-endian file, plus 16), or -1 with a console
  // message for bytes that are no object file's header.
  static vud::Long readSeparateImageHeaderCallback(void* context, void* data, vud::Long size);
  // Normal: the whole object part, offered again while this returns 0. The
  // first call posts its background read (bank 0, the first empty slot); the
  // call after the read is done claims and sets up the database (state
  // STATE_STREAMING) and returns the total size of the separately stored
  // data, or -1 when the read gave no database or the database stores no
  // image separately. -1 also when the read cannot be posted (no thread
  // pool, no slot) or was dropped by the pool.
  static vud::Long readSeparateImageNormalCallback(void* context, void* data, vud::Long size);
  // Stream: the next block of image data; returns the bytes consumed
  // (readSeparateImage), or -1 to stop: after the block that completes the
  // last image (state STATE_COMPLETE), for a database without separately
  // stored images, when an image fails, or without a database.
  static vud::Long readSeparateImageStreamCallback(void* context, void* data, vud::Long size);
  // Cancel: abandons the load; 0 means call again later, -1 done. While the
  // header is read (STATE_STARTED) nothing happens (0); while the background
  // read runs, 0; once it is done (or there is none) the job is deleted
  // (destroying a database it did not hand over) and the state becomes
  // STATE_CLOSED (-1). With the database handed over (STATE_STREAMING,
  // STATE_COMPLETE) it is destroyed and forgotten (0), and a later cancel
  // closes the load (-1). Any other state closes at once (-1).
  static vud::Long readSeparateImageCancelCallback(void* context, void* data, vud::Long size);

  // Watchers, null unless set: before the GL set-up, after a successful
  // set-up, and in destroy.
  using Hook = void (*)(_sSceneDatabase* db);
  static Hook _fpPreCreate;
  static Hook _fpPostCreate;
  static Hook _fpPreDestroy;
  // The renderer's warm-up, run after a successful set-up and before
  // _fpPostCreate: drivers finish a program for the state it draws with only
  // at its first draw, so the renderer draws the database's materials once,
  // hidden, while it loads (_sRenderModel::prepareDatabase). Null leaves the
  // work to the first frame that shows them; the engine's start sets it.
  static Hook fpPrepareDraw;

 private:
  // A new serializer's deserialization as the loaders run it; RESULT_* as
  // deserializeFromMemory. `path` null reads the buffer.
  static s32 deserialize(_sSceneDatabase** out, palvoren::Serializer* serializer, const char* path,
                         const void* data, u32 size, u32 bank, u32 id);
  // The loaders' common body.
  static _sSceneDatabase* create(const char* path, const void* data, u32 size, u32 bank, u32 id);

  template <typename T>
  static T* byName(const palvoren::ObjectVector<T, true>& array, const char* text,
                   palvoren::String _sResource::*member);

  u32 ulID = 0;
  u32 ulBankNumber = 0;
  u32 ulFlags = 0;
  u16 usDestroyCount = 0;
  palvoren::Serializer* pSerializer = nullptr;
};

}  // namespace _sSerial

}  // namespace ov
