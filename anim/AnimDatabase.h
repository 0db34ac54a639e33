// ixo::AnimDatabase: one loaded animation file, and the process-wide
// registry of them: slots addressed by a 1-based id (1 to 1024) and a map
// from animation name to database. A slot is empty (null), loading (the
// reserved mark kLoadingMark, written by a load request that has not
// finished) or filled. The slot table is public: the game's bank manager
// scans ids 1 to 1023 of it and treats empty and loading slots alike.
//
// LoadObj reads a database from memory on the engine's worker pool
// (_sSystem::pThreadPool):
//
//   ixo::AnimDatabase::LoadObj* job = ...;
//   job->set(image, length, 0);         // reserves the first empty id
//   if (!job->create()) { ... no pool: nothing was posted }
//   ... every frame: if (job->isDone()) take job->getResult() (null: failed)
//
// Stand-in: what it leaves out. The animation file format does not exist
// yet: createFromMemory reads nothing and answers null (or the database a
// filled slot holds), createFromFile answers null, so a bank load of an
// ".ixo" file takes its miss path. A database here is a plain object with
// its scene header's name and length, not the reflected root object of a
// file; registAnimDatabase enters one made by hand. A load request whose
// read produced nothing frees the id it reserved (the loading mark would
// otherwise keep the slot from every later search).
//
// Thread rules: the registry is guarded by one lock, so a worker's load and
// the main thread's lookups may overlap; slots are read atomically. A load
// request is set, posted and polled on one thread; its job runs on a worker;
// the result is read only once isDone() answered true.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/platform/Types.h"
#include "base/reflection/String.h"
#include "base/threads/ThreadPool.h"

namespace ixo {

// The header of an animation file: its name and its length in frames.
struct SceneProperty {
  palvoren::String _animationName;
  u32 _frameNumber = 0;
};

class AnimDatabase {
 public:
  static constexpr u32 kDefaultSlots = 1024;

  class LoadObj;

  // A database with an empty header, registered nowhere.
  AnimDatabase() : _pSceneProperty(new SceneProperty) {}
  virtual ~AnimDatabase() { delete _pSceneProperty; }
  AnimDatabase(const AnimDatabase&) = delete;
  AnimDatabase& operator=(const AnimDatabase&) = delete;

  // The mark of a slot reserved by a load request.
  static AnimDatabase* loadingMark() { return reinterpret_cast<AnimDatabase*>(~std::uintptr_t{0}); }

  // Builds the registry with n empty slots (callers use 1024).
  static void initialize(u32 n);
  // The smallest id whose slot is empty; 0 when none is (loading slots count
  // as occupied) or there is no registry.
  static u32 searchEmptyID();
  // The database of a filled slot `id`, else null; id 0 takes the first
  // empty slot, and with none left reports "全ての領域を使い果たしました" on
  // the console.
  static AnimDatabase* createFromMemory(const unsigned char* image, u32 length, u32 id);
  // Null: "すでに登録されています" on the console for an occupied or loading
  // slot, else "[AnimDatabase] err: failed to deserialize.'%s'".
  static AnimDatabase* createFromFile(const char* path, u32 id);
  // Enters the database under id (1 to the slot count; others are refused
  // with a console line) and its animation name into the name map, where an
  // existing entry of that name stays. Null does nothing.
  static void registAnimDatabase(AnimDatabase* database, u32 id);
  // The database registered under the name, or null.
  static AnimDatabase* get(const char* name);
  // Releases every registered database and the registry.
  static void terminate();
  // The slot of an id (1-based), null outside the table.
  static AnimDatabase* getSlot(u32 id);

  // Empties the database's slot, erases the entry of its current name and
  // deletes it.
  void destroy();
  u32 getID() const { return _id; }

  SceneProperty* _pSceneProperty;

  static bool _initializeFlag;
  static u32 _maxNum;
  static std::atomic<AnimDatabase*>* _pAnimDatabaseArray;  // slot of id i is element i - 1

 private:
  u32 _id = 0;
};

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
  // Stores image and length and reserves the slot with the loading mark:
  // id 0 the first empty one (none left: nothing is marked and the id stays
  // 0), another id whatever it held. Result and done cleared.
  void set(const void* image, u32 length, u32 id);
  // Posts the job on the engine's pool; false, posting nothing, without a
  // pool (the slot stays marked) or while the job is still pending.
  bool create();
  // The job, on a worker: createFromMemory into the reserved id; a read that
  // produced nothing frees the id if it still holds the mark. Then done.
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
  lumet::ThreadPool* m_pPool = nullptr;  // the pool the job was posted on
};

}  // namespace ixo
