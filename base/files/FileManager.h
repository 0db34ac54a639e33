// brevo::FileManager: the file library's singleton. It holds the table of up
// to 16 named volumes, splits volume paths ("volume:local/path"; a path
// without a volume part goes to the default volume), opens and closes files
// on their volumes, serves asynchronous requests once per frame (execute)
// and owns the request queue, the callback wait list and, when it was not
// given one, its own thread pool for decode jobs.
//
// Volumes other than "ISO" are made, opened and deleted by their owners and
// must stay alive while registered. The "ISO" volume (plain host files) is
// made by the manager, lives in slot 0 and is the default at start.
//
// Thread rules: main thread only; nothing here takes a lock. Completion
// callbacks run inside execute, on the main thread.
#pragma once

#include "base/platform/Types.h"
#include "base/reflection/Core.h"

struct _osq_talk;

namespace lumet {
class ThreadPool;
}

namespace brevo {

class File;
class Volume;
class RequestQueue;
class CallbackWaitList;

namespace platform {
// Platform parameters handed to FileManager::create; nothing reads them.
struct InitParameter {
  u32 reserved;
};
}  // namespace platform

class FileManager : public palvoren::NonCopyable {
 public:
  static constexpr u32 kVolumeCount = 16;
  static constexpr u32 kVolumeNameSize = 16;  // terminator included
  // splitPath's limits as the manager uses them.
  static constexpr s32 kVolumeNameLimit = 15;
  static constexpr s32 kLocalPathLimit = 255;

  struct VOLUME_SLOT {
    char name[kVolumeNameSize];
    Volume* pVolume;
    u8 used;
  };

  // Makes the manager when none exists and a pool or a worker count is
  // given; returns the manager (null when none exists). `pool` is used, not
  // owned; without one the manager starts its own with `workerCount`
  // workers.
  static FileManager* create(lumet::ThreadPool* pool, vud::ULong workerCount,
                             platform::InitParameter* parameters);
  static void destroy();
  static FileManager* getInstance() { return _pInstance; }

  void initialize(lumet::ThreadPool* pool, vud::ULong workerCount, platform::InitParameter* parameters);
  void terminate();

  // False for a null volume, an empty or over-long name, a duplicate name or
  // a full table. The volume is not owned.
  bool registerVolume(Volume* volume, const char* name);
  // The volume that was registered (not closed or deleted), or null; "ISO"
  // can't be unregistered.
  Volume* unregisterVolume(const char* name);
  bool setDefaultVolume(const char* name);
  VOLUME_SLOT* searchVolume(const char* name);

  bool open(File* file, const char* path);
  bool close(File* file);
  // Splits `path` into a volume name of at most volumeLength - 1 characters
  // and a local path of at most localLength - 1 characters. True when the
  // path names a volume. False without a volume part (drive letters and
  // "MFS:" count as none); the local path is then the whole path. Both
  // outputs are emptied first. Paths whose local part does not fit are cut.
  static bool splitPath(const char* path, char* volumeName, char* localPath, vud::Long volumeLength,
                        vud::Long localLength);
  // A hook for archive paths; leaves the path unchanged.
  static void fixFilePath(char* path, vud::Long length);

  // Asynchronous requests.
  bool loadRequest(File* file);
  // Once per frame: advances the running read, runs due callbacks, then one
  // pass of the audio middleware's servers.
  void execute();
  void executeRead();
  void executeCallbackWaitList();
  void cancelAll();
  void stopAll();
  bool isStoppedAll();

  // Starts the audio middleware's talk handle on the file a volume path
  // names: a plain volume's file by its local path, an archive entry as the
  // sector range of the host file that holds it. False when the volume or
  // the entry is unknown.
  bool OSQT_StartFname(_osq_talk* talk, const char* path);
  // The same as a seamless loop. The middleware keeps reading the name from
  // the caller's buffer while the loop plays: for a plain volume the buffer
  // is rewritten ("volume:local path" when the path names a volume, else the
  // local path) and the local part inside it is passed on, so it must hold
  // the path's length + 1 bytes and stay valid.
  bool OSQT_StartFnameLp(_osq_talk* talk, char* path);

  lumet::ThreadPool* getThreadPool() const { return m_pThreadPool; }
  RequestQueue* getRequestQueue() const { return m_pRequestQueue; }
  CallbackWaitList* getCallbackWaitList() const { return m_pCallbackWaitList; }
  u32 getVolumeCount() const { return m_nVolumeCount; }

 private:
  FileManager(lumet::ThreadPool* pool, vud::ULong workerCount, platform::InitParameter* parameters);
  ~FileManager();

  // The volume a path goes to and the local path in `localPath`
  // (kLocalPathLimit bytes); null when there is none or the path does not
  // fit.
  VOLUME_SLOT* resolve(const char* path, char* volumeName, char* localPath);
  // Starting or checking the head of the queue; false when executeRead
  // returns.
  bool startHead(File* head);
  bool checkHead(File* head);
  // Streaming steps after a completed read.
  void continueStream(File* head);
  void continueStreamInfo(File* head);
  // Calls the completion callback of a finished request, then the file is
  // loaded (an auto-buffer request closes it) unless the callback took it
  // out of `busyState`.
  void deliver(File* file, s32 busyState);
  // Ends a request that failed before or while reading.
  void failHead(File* head);
  // Takes the head off the queue and closes its file.
  void finishAndClose(File* head);

  static FileManager* _pInstance;

  u32 m_nVolumeCount;
  VOLUME_SLOT m_volumes[kVolumeCount];
  VOLUME_SLOT* m_pDefaultVolume;
  RequestQueue* m_pRequestQueue;
  CallbackWaitList* m_pCallbackWaitList;
  lumet::ThreadPool* m_pThreadPool;
  bool m_bOwnThreadPool;
};

}  // namespace brevo
