// ixo::AnimDatabase: one loaded animation file (".ixo"), the root object of
// the file, and the process-wide registry of them.
//
// A file is a binary object file (uncompressed) holding:
//
//   AnimDatabase     the header link and six collections:
//     editor form    _cameraPropertyVector, _sceneNodePropertyVector (scene or
//                    model node tracks), _customParameterSetVector
//     compact form   _sceneNodePrimitiveVector, _materialColorPrimitiveVector,
//                    _texturePrimitiveVector (values inside the database)
//   SceneProperty    the header: length in frames, name, counts and flags
//
// A file may carry either form, both or neither. The reader matches fields by
// name: a field the file lacks keeps its value of a new object, so a file
// without the compact fields loads with them empty.
//
// The registry: slots addressed by a 1-based id (1 to 1024) and a map from
// animation name to database. A slot is empty (null), loading (loadingMark(),
// written by a load request that has not finished) or filled. The bank
// manager scans the slots with getSlot (ids 1 to 1023) and treats empty and
// loading slots alike.
//
//   AnimDatabase* walk = AnimDatabase::createFromFile("walk.ixo", 0);  // first empty id
//   AnimDatabase::get("walk") == walk;
//   walk->destroy();                                                     // slot and name go
//
// LoadObj reads a database from memory on the engine's worker pool
// (_sSystem::pThreadPool):
//
//   request.set(image, length, 0);       // reserves the first empty id
//   if (!request.create()) { ... no pool: nothing was posted, the id is free again }
//   ... every frame: if (request.isDone()) take request.getResult() (null: failed)
//
// Failures are null results; the loaders say why on the engine console
// (_sDebug::putConsole): "全ての領域を使い果たしました" (no empty slot),
// "すでに登録されています" (createFromFile into a slot that is not empty),
// "[AnimDatabase] err: failed to deserialize.'<path>'" (a file that holds no
// animation database). A file whose root is not an AnimDatabase, or whose
// database has no header, holds no animation database.
//
// Thread rules: one lock of the thread library guards the registry (slots,
// name map, flag), so a worker's load may overlap the main thread's lookups,
// loads and destructions; parsing runs outside the lock. Slots are atomic,
// and getSlot reads them without the lock. A loaded database is only read
// afterwards; destroy and terminate run on the main thread. A load request
// is set, posted, polled and destroyed on one thread; its job runs on a
// worker; the result is read only once isDone() answered true.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "anim/CustomParameter.h"
#include "anim/PropertyPrimitive.h"
#include "anim/SceneElementProperty.h"
#include "base/threads/ThreadPool.h"

namespace ixo {

// The header of an animation file. Only _frameNumber and _animationName mean
// anything to the system; the counts and flags are kept as the writer put
// them.
class SceneProperty : public palvoren::Object {
  PALVOREN_CLASS(SceneProperty, palvoren::Object)
 public:
  // The tag of a new header: "0AMH" little-endian. Never compared.
  static constexpr s32 kMagicWord = 0x484D4130;

  s32 _magicWord;
  s32 _frameNumber;  // length: playback runs frames 0 to _frameNumber - 1
  bool _bQuaternion;
  bool _bIgnoreParentScale;
  s32 _cameraNumber;
  s32 _cameraAnimationNumber;
  s32 _sceneNodeNumber;
  s32 _transformAnimationNumber;
  u16 _customParameterSetNumber;
  palvoren::String _animationName;  // the registry's key; the bank manager renames it
};

class AnimDatabase : public palvoren::Object {
  PALVOREN_CLASS(AnimDatabase, palvoren::Object)
 public:
  static constexpr u32 kDefaultSlots = 1024;

  class LoadObj;

  SceneProperty* _pSceneProperty;
  palvoren::ObjectVector<CameraProperty, true> _cameraPropertyVector;
  palvoren::ObjectVector<SceneNodeProperty, true> _sceneNodePropertyVector;
  palvoren::ObjectVector<CustomParameterSetProperty, true> _customParameterSetVector;
  palvoren::Vector<SceneNodePropertyPrimitive> _sceneNodePrimitiveVector;
  palvoren::Vector<MaterialColorPropertyPrimitive> _materialColorPrimitiveVector;
  palvoren::Vector<TexturePropertyPrimitive> _texturePrimitiveVector;

  void preDestroy() override {}

  // The mark of a slot reserved by a load request.
  static AnimDatabase* loadingMark() { return reinterpret_cast<AnimDatabase*>(~std::uintptr_t{0}); }

  // Builds the registry with n empty slots (the loaders use 1024), binds the
  // extension "ixo" to the uncompressed binary object file (once per
  // process) and registers the curve and model-node classes.
  static void initialize(u32 n);
  // Binds the extension "ixo" to the uncompressed binary object file when no
  // handler holds it (once per process; initialize does it, and writers).
  static void bindExtension();
  // The smallest id whose slot is empty; 0 when none is (loading slots count
  // as occupied) or there is no registry.
  static u32 searchEmptyID();
  // Loads a database from a memory image (the caller's, read only during the
  // call) into slot id; 0 takes the first empty slot. A filled slot answers
  // its own database without reading the image. Null when no slot is empty
  // (said) or the image holds no animation database (not said).
  static AnimDatabase* createFromMemory(const unsigned char* image, u32 length, u32 id);
  // Loads a database from a file into slot id; 0 takes the first empty slot.
  // Null, said on the console, for a slot that is not empty, no empty slot
  // or a file that holds no animation database.
  static AnimDatabase* createFromFile(const char* path, u32 id);
  // Enters the database under id (1 to the slot count; others are refused
  // with a console line) and its animation name into the name map, where an
  // existing entry of that name stays; numbers the editor node tracks that
  // share a name (0, 1, ...). Null does nothing.
  static void registAnimDatabase(AnimDatabase* database, u32 id);
  // The database registered under the name, or null.
  static AnimDatabase* get(const char* name);
  // Releases every registered database and the registry; loading slots hold
  // nothing to release. The next loader call builds a new registry.
  static void terminate();
  // The slot of an id (1-based): a database, loadingMark() or null (also
  // outside the table). Reads without the lock.
  static AnimDatabase* getSlot(u32 id);

  // Empties the database's slot, erases the name entry it was registered
  // under and releases it.
  void destroy();
  u32 getID() const { return _id; }

  static std::atomic<bool> _initializeFlag;
  static std::atomic<u32> _maxNum;
  // The slot of id i is element i - 1; published before _maxNum.
  static std::atomic<std::atomic<AnimDatabase*>*> _pAnimDatabaseArray;
  // Animation name to database; guarded by the registry's lock.
  static std::map<std::string, AnimDatabase*>* _pName2ObjMap;

 private:
  // Not stored: the registry id and the name the database was registered
  // under (its header may be renamed afterwards).
  u32 _id = 0;
  bool _bRegistered = false;
  std::string _registeredName;
};

using AnimDatabaseRegister = palvoren::ClassRegister<AnimDatabase>;
using ScenePropertyRegister = palvoren::ClassRegister<SceneProperty>;

// One asynchronous load. It must stay alive from create until done; the
// destructor waits for a job still queued or running.
class AnimDatabase::LoadObj {
 public:
  // The arguments are not used: an idle request.
  LoadObj(const void* image = nullptr, u32 length = 0, u32 id = 0);
  ~LoadObj();
  LoadObj(const LoadObj&) = delete;
  LoadObj& operator=(const LoadObj&) = delete;

  // Clears image, length, id, result and done.
  void initialize();
  // Stores image and length and reserves the slot: id 0 the first empty one
  // (none left: nothing is marked and the id stays 0), another id as given.
  // An empty slot is marked loading; a filled one is left as it is, and the
  // job then answers its database. Result and done cleared.
  void set(const void* image, u32 length, u32 id);
  // Posts the job on the engine's pool. False, posting nothing, without a
  // pool or when the pool refuses it (the reserved mark is cleared then), or
  // while the job is still pending.
  bool create();
  // The job, on a worker: createFromMemory into the reserved id; a read that
  // produced nothing clears the mark if the slot still holds it. Then done.
  static void procDeserialize(void* argument, lumet::WorkerThread* worker);

  bool isDone() const { return done.load(std::memory_order_acquire) != 0; }
  AnimDatabase* getResult() const { return result; }
  u32 getID() const { return id; }

  std::atomic<u8> done{0};
  AnimDatabase* result = nullptr;
  lumet::JOB job;
  const void* image = nullptr;
  u32 length = 0;
  u32 id = 0;

 private:
  // Empties the reserved slot if it still holds the loading mark.
  void releaseMark() const;

  bool m_bPosted = false;  // create posted the job (the owner's thread only)
};

}  // namespace ixo
