// Loading a scene database in the background, and streaming the separately
// stored texture images of a database file.
//
// _sSceneDatabase::LoadObj reads a database from a buffer on a worker of the
// engine's pool (_sSystem::pThreadPool) while the main thread keeps running
// frames:
//
//   auto* job = new _sSceneDatabase::LoadObj(bytes, size, bank, 0);
//   if (!job->create()) { ... no pool, or no slot: nothing was posted }
//   ... every frame: if (job->isDone()) {
//         _sSceneDatabase* db = job->initialize(false);  // null: nothing read
//         delete job;
//       }
//
// create reserves the slot at once with a placeholder database ("dummySDB",
// no records, FLAG_PLACEHOLDER), which get(id) returns until the job is
// claimed; initialize then sets the database up (GL objects, so main thread)
// and puts it in the slot in place of the placeholder. A job that read
// nothing (result RESULT_NOTHING or RESULT_NOT_A_DATABASE) leaves the
// placeholder in its slot until the scene shuts down.
//
// SeparateImageRequest and the four stream callbacks drive one streamed load
// of a database file whose images are stored after its object part (".efs"):
// the header callback finds the object part's length, the normal callback
// loads the object part through a LoadObj, the stream callback feeds the image
// data, the cancel callback abandons the load. They have the form of the file
// library's streaming callbacks (brevo::StreamCallback); nothing in the engine
// starts such a load by itself.
#pragma once

#include <atomic>

#include "base/threads/ThreadPool.h"
#include "engine/database/SceneDatabase.h"

namespace ov::_sSerial {

// A background read of one database buffer. Callers may derive their own job
// records from it and delete them through it.
//
// Thread rules: the constructor, set, create, initialize and the destructor
// run on the main thread; procDeserialize on one worker of the pool. The
// worker writes pSerializer, pDatabase and slResult and then `done` (release
// order); read them only once isDone() (acquire order) has answered true.
class _sSceneDatabase::LoadObj {
 public:
  // Stores the four values; result RESULT_NOT_POSTED, not done. The buffer
  // stays the caller's: it must stay alive and unchanged until the job is
  // done.
  LoadObj(const void* buffer = nullptr, u32 size = 0, u32 bank = 0, u32 id = 0);
  // A job whose worker still runs is waited for (its worker writes into it).
  // A finished job holding an unclaimed database puts it in its slot in place
  // of the placeholder and destroys it (with destroy delay 0 the slot is
  // empty afterwards).
  virtual ~LoadObj();
  LoadObj(const LoadObj&) = delete;
  LoadObj& operator=(const LoadObj&) = delete;

  // Replaces the four values of a job not posted yet; a posted job keeps
  // its values (a console message says so).
  void set(const void* buffer, u32 size, u32 bank, u32 id);
  // Reserves the slot with the placeholder and posts the job. False, and
  // nothing happens, without a thread pool; false with a console message
  // for a job posted before, an id of 512 or more, an explicit id whose slot
  // is taken, or no empty slot for id 0. An id of 0 becomes the first empty
  // slot from 1 up.
  bool create();
  // The job's procedure, on a worker: reads the buffer with a new
  // serializer (deserializeFromMemory); a failed read frees the serializer.
  // Returns the result code.
  static s32 procDeserialize(LoadObj* job, lumet::WorkerThread* worker);
  // Claims the read database once the job is done: sets it up unless
  // noSetUp (initialize() of the database, whose result is not looked at),
  // puts it in its slot in place of the placeholder (which is released) and
  // returns it. Null when the read produced none (the placeholder then stays)
  // or it was claimed already; null with a console message while the job is
  // not done.
  _sSceneDatabase* initialize(bool noSetUp = false);

  // The done flag, read with acquire order.
  bool isDone() const { return done.load(std::memory_order_acquire) != 0; }
  // True while the worker has still to finish the job: posted, not done, and
  // queued or running in the pool. False for a job the pool dropped
  // (_sSystem::destroyThreadPool cancels what is queued): it never ends.
  bool isPending() const;

  lumet::JOB job;              // the pool's record: procedure, argument (this), link
  const void* pBuffer;         // an uncompressed object file, the caller's
  u32 ulSize;                  // bytes in the buffer
  u32 ulBankNumber;
  u32 ulID;                    // the slot; 0 until create chooses one
  palvoren::Serializer* pSerializer;  // the worker's; the database's on success
  _sSceneDatabase* pDatabase;  // the read database until it is claimed
  s32 slResult;                // RESULT_NOT_POSTED, RESULT_QUEUED, then the read's code
  std::atomic<u8> done;        // 1 once the worker has written everything else

 private:
  static void run(void* job, lumet::WorkerThread* worker);
  // Puts the unclaimed database in the slot in place of the placeholder.
  _sSceneDatabase* handOver();

  bool bPosted;  // create posted the job (main thread only)
  // The job's own reference on its placeholder, so that the placeholder it
  // compares the slot with can never be a freed one (the scene's shutdown
  // may kill it while the job lives).
  _sSceneDatabase* pPlaceholder;
};

// The context of one streamed load, passed to every stream callback; owned by
// whoever starts the load, who sets it to STATE_STARTED. Main thread only.
struct _sSceneDatabase::SeparateImageRequest {
  enum State : u32 {
    STATE_STARTED = 2,    // nothing loaded
    STATE_HEADER = 4,     // the object part's length is known
    STATE_STREAMING = 8,  // the database is loaded and set up; image data streams
    STATE_COMPLETE = 16,  // every separately stored image is complete, or there was none
    STATE_CLOSED = 32,    // the job is gone and nothing more will be loaded
  };

  SeparateImageRequest() = default;
  // A job still held is deleted (its destructor waits for its worker and
  // destroys an unclaimed database). The database stays in its slot.
  ~SeparateImageRequest();
  SeparateImageRequest(const SeparateImageRequest&) = delete;
  SeparateImageRequest& operator=(const SeparateImageRequest&) = delete;

  _sSceneDatabase* pDatabase = nullptr;  // null until the object part is loaded, and after a cancel
  LoadObj* pJob = nullptr;               // the background read of the object part, while it runs
  u32 ulState = STATE_STARTED;
};

}  // namespace ov::_sSerial
