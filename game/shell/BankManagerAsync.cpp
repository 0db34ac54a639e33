// The bank manager's asynchronous loads: the request queue worked one file a
// frame, the completion of reads, the background jobs and their records, the
// staged initialisation on the main thread, the busy test and the stop.
#include <atomic>
#include <cstring>
#include <string>

#include "anim/AnimDatabase.h"
#include "base/files/File.h"
#include "base/files/FileManager.h"
#include "base/platform/Platform.h"
#include "base/reflection/Object.h"
#include "base/reflection/Serializer.h"
#include "base/threads/ThreadPool.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/SceneDatabaseLoad.h"
#include "engine/runtime/System.h"
#include "engine/text/Fix.h"
#include "game/shell/BankManager.h"
#include "game/shell/LoadRequest.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"

using ov::_sSerial::_sSceneDatabase;
using vud::Platform;

// One background load: the bytes it reads (owned until the job has finished
// with them), the file it makes and what became of it.
struct vrbBankManager::LoadInfo {
  // The request holds a pointer to its name, while the record copies the name into a string. The
  // record can therefore outlast both the request and the name table entry it came from.
  LoadInfo(LOAD_KIND k, u8* buffer, u32 size, const Request& request)
      : kind(k), pBuffer(buffer), ulSize(size), name(request.name), bank(request.bank), index(request.index) {}
  // Members of a derived record, its job among them, are destroyed before this base destructor
  // runs. A job whose destructor waits for its worker thus has its bytes until the wait is over. A
  // null pBuffer means the bytes were freed earlier or belong to someone else.
  virtual ~LoadInfo() { Platform::raw_free(pBuffer); }
  // A copy would free pBuffer a second time, so records are handled by pointer.
  LoadInfo(const LoadInfo&) = delete;
  LoadInfo& operator=(const LoadInfo&) = delete;

  // The job's record in the pool.
  virtual const lumet::JOB* poolJob() const = 0;
  virtual bool isDone() const = 0;
  // Done, or never to be run (no pool, or the pool dropped it).
  bool finished() const {
    // True does not promise a result: a job that the pool dropped is finished although isDone() is
    // false. Code that takes a result has to test isDone() or the result pointer as well.
    if (isDone()) return true;
    lumet::ThreadPool* pool = ov::_sSystem::pThreadPool;
    return pool == nullptr || !pool->isJobPending(poolJob());
  }

  // Selects the list in m_loadInfo that holds the record, and the derived type that pollList and
  // finishRecord cast it to.
  LOAD_KIND kind;
  // Also serves as a mark: pollList sets it to null once it has dealt with the finished job, and
  // skips the record from then on.
  u8* pBuffer;
  u32 ulSize;
  std::string name;
  int bank;
  int index;
  // The result is to be thrown away. The flag does not interrupt the worker; it is read on the
  // main thread after the job has ended.
  bool cancelled = false;
  // finishRecord has run for this record, whether or not it produced anything.
  bool initialised = false;
};

struct vrbBankManager::EfoLoadInfo : LoadInfo {
  EfoLoadInfo(u8* buffer, u32 size, const Request& request) : LoadInfo(KIND_EFO, buffer, size, request) {
    job.set(buffer, size, 0, 0);
  }
  // The job's destructor waits for its worker and destroys an unclaimed
  // database.
  ~EfoLoadInfo() override = default;
  const lumet::JOB* poolJob() const override { return &job.job; }
  bool isDone() const override { return job.isDone(); }

  _sSceneDatabase::LoadObj job;
};

struct vrbBankManager::IxoLoadInfo : LoadInfo {
  IxoLoadInfo(u8* buffer, u32 size, const Request& request) : LoadInfo(KIND_IXO, buffer, size, request) {
    job.set(buffer, size, 0);
  }
  const lumet::JOB* poolJob() const override { return &job.job; }
  bool isDone() const override { return job.isDone(); }

  ixo::AnimDatabase::LoadObj job;
};

// Unlike the other two kinds, this one posts a plain pool job with its own callback, so it has to
// carry its result and its done flag itself.
struct vrbBankManager::PvoLoadInfo : LoadInfo {
  PvoLoadInfo(u8* buffer, u32 size, const Request& request) : LoadInfo(KIND_PVO, buffer, size, request) {
    job.callback = &vrbBankManager::procPvoDeserialize;
    // The void pointer is made from a PvoLoadInfo, and procPvoDeserialize must cast it back to
    // exactly that type, not to the base.
    job.user = this;
  }
  const lumet::JOB* poolJob() const override { return &job; }
  // The acquire load pairs with the worker's release store: a reader that sees done set also sees
  // the final pResult.
  bool isDone() const override { return done.load(std::memory_order_acquire) != 0; }

  lumet::JOB job;
  // The worker writes pResult, then done (release order).
  palvoren::Object* pResult = nullptr;
  std::atomic<u8> done{0};
  // The main thread put the result in an object slot.
  bool registered = false;
};

namespace {

// Compares the last four characters whatever the suffix, so the suffix must be four characters
// long. For "a.efo" the length is 5 and the comparison starts at offset 1. Case matters.
bool hasSuffix(const char* name, const char* suffix) {
  const size_t length = std::strlen(name);
  return length >= 4 && std::strcmp(name + length - 4, suffix) == 0;
}

// Takes a tail of any length. The length test comes first so that a short name cannot make the
// pointer start before the string.
bool endsWithText(const char* name, const char* tail) {
  const size_t length = std::strlen(name);
  const size_t tailLength = std::strlen(tail);
  return length >= tailLength && std::strcmp(name + length - tailLength, tail) == 0;
}

// The indices of -1 must not reach m_iState, so code that may meet an empty request tests its name
// for null first.
constexpr vrbBankManager::Request kNoRequest = {nullptr, -1, -1};

}  // namespace

// ---------------------------------------------------------------------------
// Requests

bool vrbBankManager::appendRequest(const char* name, int bank, int index) {
  // The file's state is left untouched when the queue is full, so it can be requested again later.
  if (m_iRequestNum >= kRequestNum) {
    g_dbgConsole.errPrintf("BANK:request queue full, not queued [ %s ]\n", name);
    return false;
  }
  // The state changes together with the queue entry. The callers append only files at FILE_NONE,
  // which keeps a file from being queued twice.
  m_iState[bank][index] = FILE_QUEUED;
  // Only the pointer to the name is stored, so the text must stay valid until the request has left
  // the queue.
  m_request[m_iRequestNum++] = {name, bank, index};
  return true;
}

void vrbBankManager::loadRequest(const char* path, bool irregular) {
  if (path == nullptr) return;
  if (irregular) g_dbgConsole.printf("irregular load [ %s ]\n", path);
  forEachContaining(path, true, [this](int bank, int i) {
    // The walk ends at the first name in every case.
    if (m_iState[bank][i] == FILE_NONE) appendRequest(m_name[bank][i], bank, i);
    return false;
  });
}

void vrbBankManager::loadRequest(const char* name, int bank, int index) {
  // validFile must come first, as it guards the index into m_iState. A file that is queued, being
  // read, being deserialized or loaded is passed over.
  if (!validFile(bank, index) || m_iState[bank][index] != FILE_NONE) return;
  appendRequest(name != nullptr ? name : m_name[bank][index], bank, index);
}

void vrbBankManager::loadRequestFileXaf(int bank) {
  if (!validBank(bank) || m_bOpen[bank] == 0 || m_pVolume[bank] == nullptr) return;
  for (int i = 0; i < m_iFileNum[bank]; ++i) {
    if (m_name[bank][i][0] == '\0' || m_iState[bank][i] != FILE_NONE) continue;
    // A full queue ends the walk. The files not reached keep FILE_NONE, so a later call picks them
    // up.
    if (!appendRequest(m_name[bank][i], bank, i)) return;
  }
}

void vrbBankManager::loadRequestFileXaf(int bank, const char* archivePath) {
  // The result of opening is not looked at here: the call below tests the open flag and the volume
  // itself and does nothing if either is missing.
  if (validBank(bank) && m_bOpen[bank] == 0) openFileXaf(bank, archivePath);
  loadRequestFileXaf(bank);
}

// ---------------------------------------------------------------------------
// The per-frame step

void vrbBankManager::calc() {
  // One step of the head request per call: idle opens the file, reading waits for procLoadEnd,
  // deserializing waits for pollList, and loaded drops the head. The next file is opened in a
  // later call, after the status is idle again.
  if (m_iRequestNum > 0) {
    m_iLingerCount = 5;
    switch (m_eStatus) {
      case STATUS_IDLE:
        // With a wait of 5, five calls count down to 0 and the sixth opens the file.
        if (m_iWaitCount > 0) {
          --m_iWaitCount;
        } else {
          startHead();
        }
        break;
      case STATUS_LOADED:
        if (m_iWaitCount > 0) {
          --m_iWaitCount;
          break;
        }
        if (m_iInitSetFlag == 1) {
          // One scene database's graphics set-up a frame.
          if (isSetInitEfo()) break;
          setInitEfo();
          setInitIxo();
          setInitPvo();
          setStateShadow_EffectModel();
        }
        // Reached in the same call as the set-up above, once isSetInitEfo has nothing more to
        // report; until then the head stays and holds the queue.
        setNextRequest();
        break;
      case STATUS_READING:
        // A read that failed or was stopped never calls back.
        if (m_pFile != nullptr && (m_pFile->getState() == brevo::File::STATE_FAILED ||
                                   m_pFile->getState() == brevo::File::STATE_STOPPED)) {
          failHead("cannot read");
        }
        break;
      case STATUS_OPEN_FAILED:
        ov::_sFix::put(4, 10, static_cast<ov::_sFix::FIX_COLOR_TYPE>(10), "ERROR: cannot open %s.",
                       m_current.name != nullptr ? m_current.name : "");
        break;
      case STATUS_DESERIALIZING:
        break;
    }
  }
  if (g_bBankModeDeserialize) getInitData();
  if (brevo::FileManager* files = brevo::FileManager::getInstance()) files->execute();
  // Outside the request test, so that the message still shows when the failed file was the last
  // one queued.
  if (m_iErrorFrames > 0) {
    --m_iErrorFrames;
    ov::_sFix::put(4, 10, static_cast<ov::_sFix::FIX_COLOR_TYPE>(10), "ERROR: cannot open %s.", m_errorName);
  }
  if (g_pLoadRequest != nullptr) g_pLoadRequest->calc();
}

void vrbBankManager::startHead() {
  // The head is copied but stays in m_request[0] until dropHead, so m_iRequestNum counts the file
  // in progress too.
  if (m_current.name == nullptr) m_current = m_request[0];
  if (m_pFile == nullptr || !m_pFile->open(m_current.name, true)) {
    failHead("cannot open");
    return;
  }
  const s32 size = m_pFile->getSize();
  // A size of zero or less leaves the buffer null, which takes the same path as failed memory or a
  // refused read.
  u8* buffer = size > 0 ? static_cast<u8*>(Platform::raw_malloc(static_cast<size_t>(size))) : nullptr;
  if (buffer == nullptr || !m_pFile->loadRequest(buffer, &vrbBankManager::procLoadEnd, this, 50)) {
    // m_pReadBuffer has not been set yet, so failHead, which frees that member, does not free this
    // buffer again.
    Platform::raw_free(buffer);
    m_pFile->close();
    failHead("cannot read");
    return;
  }
  // From here the manager owns the bytes until procLoadEnd takes them over; failHead and stopLoad
  // free them through this member.
  m_pReadBuffer = buffer;
  m_eStatus = STATUS_READING;
  m_iState[m_current.bank][m_current.index] = FILE_READING;
}

void vrbBankManager::failHead(const char* what) {
  // A head that stayed would stop the queue for good, and with it every
  // stop and synchronous load: it is said, shown and dropped.
  const char* name = m_current.name != nullptr ? m_current.name : "";
  if (!sayIfChanged(name)) g_dbgConsole.errPrintf("ERROR: %s %s.\n", what, name);
  // The text is copied because it is shown for kErrorFrames frames, long after the request is
  // gone. strncpy does not terminate a name that fills the buffer, hence the line that follows.
  std::strncpy(m_errorName, name, kNameSize - 1);
  m_errorName[kNameSize - 1] = '\0';
  m_iErrorFrames = kErrorFrames;
  if (m_pFile != nullptr && m_pFile->getState() != brevo::File::STATE_CLOSED) m_pFile->close();
  Platform::raw_free(m_pReadBuffer);
  m_pReadBuffer = nullptr;
  // Must come before dropHead, which clears m_current and with it the bank and index.
  if (m_current.name != nullptr) m_iState[m_current.bank][m_current.index] = FILE_NONE;
  dropHead(5);
}

void vrbBankManager::dropHead(int waitFrames) {
  if (m_iRequestNum > 0) {
    // With three requests, two entries move down, slot 2 is emptied and the count becomes 2.
    std::memmove(&m_request[0], &m_request[1], sizeof(Request) * static_cast<size_t>(m_iRequestNum - 1));
    m_request[--m_iRequestNum] = kNoRequest;
  }
  m_current = kNoRequest;
  m_eStatus = STATUS_IDLE;
  // A longer wait already running is kept, so dropHead(0) does not shorten it.
  if (waitFrames > m_iWaitCount) m_iWaitCount = waitFrames;
}

void vrbBankManager::setNextRequest() { dropHead(0); }

// ---------------------------------------------------------------------------
// Completion of a read

void vrbBankManager::procLoadEnd(void* buffer, vud::Long size, void* manager) {
  auto* self = static_cast<vrbBankManager*>(manager);
  if (self->m_pFile != nullptr) self->m_pFile->close();
  // Ownership of the bytes passes to this callback. Leaving the member set would let a later
  // failHead or stopLoad free them again.
  if (buffer == self->m_pReadBuffer) self->m_pReadBuffer = nullptr;
  if (self->m_iRequestNum == 0 || self->m_current.name == nullptr) {
    // The queue was emptied meanwhile: nothing is kept.
    if (self->m_current.name != nullptr) self->m_iState[self->m_current.bank][self->m_current.index] = FILE_NONE;
    self->m_current = kNoRequest;
    self->m_eStatus = STATUS_IDLE;
    self->m_iWaitCount = 5;
    Platform::raw_free(buffer);
    return;
  }
  // completeRead takes the buffer over on every path: it frees it, gives it to a record or hands
  // it to storeLayout. It must not be touched after this call.
  const int state = self->completeRead(static_cast<u8*>(buffer), size > 0 ? static_cast<u32>(size) : 0);
  const Request& current = self->m_current;
  self->m_iState[current.bank][current.index] = state;
  if (state == FILE_LOADED) {
    self->m_eStatus = STATUS_LOADED;
  } else if (state == FILE_DESERIALIZING) {
    self->m_eStatus = STATUS_DESERIALIZING;
  } else {
    // Reading it again would give the same: said once, and the queue goes on.
    g_dbgConsole.errPrintf("ProcLoadEnd reset %s \n", current.name);
    // State and message both come before dropHead, because current refers to m_current, which
    // dropHead clears.
    self->m_iState[current.bank][current.index] = FILE_NONE;
    self->dropHead(5);
  }
}

int vrbBankManager::completeRead(u8* buffer, u32 size) {
  const int bank = m_current.bank;
  const int index = m_current.index;
  const char* name = m_current.name;
  // Such a file is read but not kept. FILE_NONE makes procLoadEnd report it and drop it from the
  // queue.
  if (endsWithText(name, "$img$")) {
    Platform::raw_free(buffer);
    return FILE_NONE;
  }
  static const struct {
    const char* suffix;
    LOAD_KIND kind;
  } kJobs[] = {{".efo", KIND_EFO}, {".ixo", KIND_IXO}, {".pvo", KIND_PVO}};
  for (const auto& row : kJobs) {
    if (!hasSuffix(name, row.suffix)) continue;
    // On success the record owns the bytes. On failure they are still ours, and the code below
    // makes the object from them on this thread.
    if (g_bBankModeDeserialize && startJob(row.kind, buffer, size)) return FILE_DESERIALIZING;
    // Direct mode, or no pool to run the job: made at once.
    int state = FILE_NONE;
    switch (row.kind) {
      case KIND_EFO:
        state = makeSceneDatabase(name, buffer, size);
        break;
      case KIND_IXO:
        state = makeAnimDatabase(name, buffer, size);
        break;
      default:
        state = makeObject(name, buffer, size);
        break;
    }
    Platform::raw_free(buffer);
    return state;
  }
  // The bytes are not freed here: storeLayout receives them along with the task of returning the
  // new state.
  if (hasSuffix(name, ".fnd")) return storeLayout(bank, index, false, buffer, size);
  if (hasSuffix(name, ".fnr")) return storeLayout(bank, index, true, buffer, size);
  g_dbgConsole.errPrintf("ProcLoadEnd nop %s \n", name);
  Platform::raw_free(buffer);
  return FILE_NONE;
}

// Returns true when a worker has the job and the record is in its list. On false nothing of the
// attempt remains, and the caller may use the buffer as before.
bool vrbBankManager::startJob(LOAD_KIND kind, u8* buffer, u32 size) {
  LoadInfo* info = nullptr;
  bool posted = false;
  switch (kind) {
    case KIND_EFO: {
      auto* efo = new EfoLoadInfo(buffer, size, m_current);
      posted = efo->job.create();
      info = efo;
      break;
    }
    case KIND_IXO: {
      auto* ixo = new IxoLoadInfo(buffer, size, m_current);
      posted = ixo->job.create();
      info = ixo;
      break;
    }
    default: {
      auto* pvo = new PvoLoadInfo(buffer, size, m_current);
      posted = ov::_sSystem::pThreadPool != nullptr && ov::_sSystem::pThreadPool->postJob(&pvo->job);
      info = pvo;
      break;
    }
  }
  if (!posted) {
    // The caller makes it at once; the bytes stay the caller's.
    info->pBuffer = nullptr;
    delete info;
    return false;
  }
  m_loadInfo[kind].push_back(info);
  return true;
}

void vrbBankManager::procPvoDeserialize(void* record, lumet::WorkerThread*) {
  auto* info = static_cast<PvoLoadInfo*>(record);
  {
    // The inner block destroys the serializer before done is set. Once done is visible the main
    // thread may free pBuffer, so nothing on the worker may use the bytes after that.
    palvoren::Serializer serializer;
    info->pResult = serializer.deserializeFromMemory(info->pBuffer, info->ulSize,
                                                     palvoren::Serializer::BUFFER_TYPE_BINARY);
  }
  // The object slots are the main thread's: it registers the result when it
  // polls the record.
  info->done.store(1, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// The records

int vrbBankManager::pollList(LOAD_KIND kind) {
  // Returns how many jobs of this kind still run. For those that have ended it does the follow-up
  // work once: frees the bytes, registers a pvo result and moves the queue's head on.
  if (!g_bBankModeDeserialize) return 0;
  std::vector<LoadInfo*>& list = m_loadInfo[kind];
  // This only reports; the vector goes on growing beyond the reserve.
  if (list.size() > static_cast<size_t>(kLoadInfoReserve)) g_dbgConsole.errPrintf("OVER IXO LOAD LIST\n");
  int running = 0;
  for (LoadInfo* info : list) {
    if (!info->finished()) {
      ++running;
      continue;
    }
    if (info->pBuffer == nullptr) continue;
    Platform::raw_free(info->pBuffer);
    info->pBuffer = nullptr;
    if (kind == KIND_PVO && !info->cancelled) {
      auto* pvo = static_cast<PvoLoadInfo*>(info);
      // A negative return means no slot took the object. It is then unlinked here, and
      // finishRecord, finding registered false, puts the file back to FILE_NONE.
      if (setPVOData(pvo->pResult, pvo->name.c_str()) >= 0) {
        pvo->registered = true;
      } else {
        if (pvo->pResult != nullptr) pvo->pResult->unlink();
        pvo->pResult = nullptr;
        g_dbgConsole.errPrintf("BANK:no free object slot for [ %s ]\n", pvo->name.c_str());
      }
    }
    // Only the head's own job moves the head on: a cancelled job ending
    // later must not drop a file that was never read.
    if (info->bank == m_current.bank && info->index == m_current.index && m_eStatus == STATUS_DESERIALIZING) {
      // This applies to a cancelled head as well. calc does nothing while the status is
      // STATUS_DESERIALIZING, so without this step the queue would stand still after a stop.
      m_eStatus = STATUS_LOADED;
    }
  }
  return running;
}

// Counts over all kinds without the side effects of pollList, which lets stopLoad ask before it
// sets anything up.
int vrbBankManager::runningJobs() const {
  int running = 0;
  for (const std::vector<LoadInfo*>& list : m_loadInfo) {
    for (const LoadInfo* info : list) running += info->finished() ? 0 : 1;
  }
  return running;
}

void vrbBankManager::finishRecord(LoadInfo* info) {
  // Set before the outcome is known, so a record whose set-up fails is not tried again by
  // initFirst, initAll or releaseRecords.
  info->initialised = true;
  int& state = m_iState[info->bank][info->index];
  // A file whose record was cancelled may be queued again meanwhile only
  // once its state is back to 0; the record touches it only while it is 3.
  const bool owns = state == FILE_DESERIALIZING;
  int next = FILE_NONE;
  switch (info->kind) {
    case KIND_EFO: {
      auto* efo = static_cast<EfoLoadInfo*>(info);
      // Leaving early keeps next at FILE_NONE, which allows the file to be requested again.
      if (info->cancelled || !efo->job.isDone()) break;  // the job's destructor destroys what it read
      if (_sSceneDatabase* db = efo->job.initialize(false)) {
        db->deleteTextureFile();
        db->deleteVertexArray();
        db->name.set(info->name.c_str());
        vrb_setupTexture(db);
        next = FILE_LOADED;
      }
      break;
    }
    case KIND_IXO: {
      auto* ixo = static_cast<IxoLoadInfo*>(info);
      ixo::AnimDatabase* db = ixo->job.isDone() ? ixo->job.getResult() : nullptr;
      if (db == nullptr) break;
      if (info->cancelled) {
        // A finished animation database that nobody wants is destroyed explicitly here, unlike the
        // efo case, where the job's destructor does it.
        db->destroy();
        break;
      }
      if (db->_pSceneProperty != nullptr) db->_pSceneProperty->_animationName.set(info->name.c_str());
      next = FILE_LOADED;
      break;
    }
    default: {
      auto* pvo = static_cast<PvoLoadInfo*>(info);
      if (info->cancelled) {
        if (pvo->registered && owns) {
          // The object already sits in a slot, so it is removed by name through del. The
          // FILE_LOADED written here is temporary: the last line of the method replaces it.
          state = FILE_LOADED;
          del(info->name.c_str());
        } else if (!pvo->registered && pvo->pResult != nullptr) {
          pvo->pResult->unlink();
        }
        pvo->pResult = nullptr;
        break;
      }
      next = pvo->registered ? FILE_LOADED : FILE_NONE;
      break;
    }
  }
  // owns was read before the switch, so the pvo branch's change to state does not affect it. If
  // the file had moved on to another state, this record leaves that state alone.
  if (owns) state = info->cancelled ? FILE_NONE : next;
}

// Sets up at most one live record per call and returns true if it did, so the work can be spread
// over frames. Cancelled records met on the way are finished without counting. Records stay in the
// list; initAll deletes them.
bool vrbBankManager::initFirst(LOAD_KIND kind) {
  if (!g_bBankModeDeserialize) return false;
  for (LoadInfo* info : m_loadInfo[kind]) {
    if (info->initialised || !info->finished()) continue;
    if (info->cancelled) {
      finishRecord(info);
      continue;
    }
    // Its bytes are freed and its object registered first.
    if (info->pBuffer != nullptr) pollList(kind);
    finishRecord(info);
    return true;
  }
  return false;
}

void vrbBankManager::initAll(LOAD_KIND kind) {
  if (!g_bBankModeDeserialize) return;
  // Frees the bytes and registers pvo objects first, since finishRecord decides a pvo file's state
  // by the registered flag.
  pollList(kind);
  std::vector<LoadInfo*>& list = m_loadInfo[kind];
  size_t kept = 0;
  for (LoadInfo* info : list) {
    if (!info->finished()) {
      // Its worker still writes into it: it stays, and is dropped once done.
      info->cancelled = true;
      // Records still running are packed to the front. If the second of three is running, it moves
      // to slot 0 and the list shrinks to one; the other two have been deleted.
      list[kept++] = info;
      continue;
    }
    if (!info->initialised) finishRecord(info);
    delete info;
  }
  list.resize(kept);
}

void vrbBankManager::cancelRecords() {
  for (std::vector<LoadInfo*>& list : m_loadInfo) {
    for (LoadInfo* info : list) info->cancelled = true;
  }
}

void vrbBankManager::releaseRecords() {
  lumet::ThreadPool* pool = ov::_sSystem::pThreadPool;
  for (std::vector<LoadInfo*>& list : m_loadInfo) {
    for (LoadInfo* info : list) {
      // Blocks until the worker is done with the record, so that finishRecord and delete do not
      // pull it away from under a running job. initAll keeps such records instead of waiting.
      if (pool != nullptr) pool->waitJob(info->poolJob());
      info->cancelled = true;
      if (!info->initialised) finishRecord(info);
      delete info;
    }
    list.clear();
  }
}

void vrbBankManager::setInitData() {
  setInitEfo();
  setInitIxo();
  setInitPvo();
  setStateShadow_EffectModel();
}

// True means a scene database took this call and more may follow. On false the remaining records
// of all kinds have been gone through, and those whose jobs had ended are deleted.
bool vrbBankManager::isSetInitData() {
  if (isSetInitEfo()) return true;
  setInitData();
  return false;
}

// ---------------------------------------------------------------------------
// Busy test and stop

bool vrbBankManager::isLoading() {
  // getInitData is called only when the queue is empty, because the test stops at the first true
  // part.
  if (m_iRequestNum > 0 || getInitData() != 0) {
    m_iLingerCount = 5;
    return true;
  }
  if (m_iStopHoldCount > 0) {
    --m_iStopHoldCount;
    return false;
  }
  if (m_iLingerCount > 0) {
    // The answer stays true for a while after the work ends, which bridges short gaps between
    // loads. With a linger of 5 and no hold, five calls return true and the sixth false. Asking
    // changes the counters, so the number of calls matters.
    --m_iLingerCount;
    return true;
  }
  return false;
}

bool vrbBankManager::stopLoad() {
  // Jobs already posted run to their end; the flag makes finishRecord discard what they made.
  cancelRecords();
  // Starts at 1 because the head may be in the middle of a read or a job and needs the separate
  // handling below.
  for (int i = 1; i < m_iRequestNum; ++i) {
    Request& request = m_request[i];
    if (request.name != nullptr && m_iState[request.bank][request.index] == FILE_QUEUED) {
      m_iState[request.bank][request.index] = FILE_NONE;
    }
    request = kNoRequest;
  }
  if (m_iRequestNum > 0) {
    m_iStopHoldCount = 5;
    m_iRequestNum = 1;
    Request& head = m_request[0];
    // Only a head being read can be cut off here. If its job is running, the worker still uses the
    // bytes, so the head stays as the single request until pollList sees the job end and calc
    // drops it.
    if (m_iState[head.bank][head.index] == FILE_READING) {
      brevo::FileManager* files = brevo::FileManager::getInstance();
      if (files != nullptr) files->stopAll();
      if (m_pFile != nullptr && m_pFile->getState() != brevo::File::STATE_CLOSED) m_pFile->close();
      m_iState[head.bank][head.index] = FILE_NONE;
      head = kNoRequest;
      m_current = kNoRequest;
      m_iRequestNum = 0;
      m_iWaitCount = 5;
      m_eStatus = STATUS_IDLE;
      // Freed after stopAll and close, since the read was given this buffer as its target.
      Platform::raw_free(m_pReadBuffer);
      m_pReadBuffer = nullptr;
      if (files != nullptr) files->execute();
    }
  }
  bool result;
  // While anything is still under way the hold starts again at 5, so the countdown measures calls
  // since the last activity.
  if (runningJobs() > 0 || m_iRequestNum > 0) {
    m_iStopHoldCount = 5;
    result = false;
  } else {
    setInitData();
    // When a read has just been dropped, no job runs and the linger is 5, this call takes the hold
    // from 5 to 4 and returns false. If nothing else touches the counters, the fifth call reaches
    // 0 and returns true.
    if (m_iStopHoldCount > 0) --m_iStopHoldCount;
    result = m_iStopHoldCount == 0;
  }
  if (m_iLingerCount > 0) {
    --m_iLingerCount;
    return result;
  }
  return true;
}
