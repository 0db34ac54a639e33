// Background database loading: a job reserves its slot with a placeholder,
// a worker of the engine's pool reads the buffer, and the main thread claims
// the database, sets it up and swaps it in for the placeholder.
#include "engine/database/SceneDatabaseLoad.h"

#include <new>

#include "engine/core/Debug.h"
#include "engine/database/SceneDatabaseLocal.h"
#include "engine/runtime/System.h"

namespace ov::_sSerial {

using namespace sceneTable;

namespace {

constexpr const char* kPlaceholderName = "dummySDB";

}  // namespace

_sSceneDatabase::LoadObj::LoadObj(const void* buffer, u32 size, u32 bank, u32 id)
    : job{},
      pBuffer(buffer),
      ulSize(size),
      ulBankNumber(bank),
      ulID(id),
      pSerializer(nullptr),
      pDatabase(nullptr),
      slResult(RESULT_NOT_POSTED),
      done(0),
      bPosted(false),
      pPlaceholder(nullptr) {}

_sSceneDatabase::LoadObj::~LoadObj() {
  // The worker writes into the job until it has set the done flag. A pool
  // that is gone has run or dropped every job: nothing is left to wait for.
  if (bPosted && !isDone() && _sSystem::pThreadPool != nullptr) _sSystem::pThreadPool->waitJob(&job);
  if (bPosted && isDone() && pDatabase != nullptr) {
    _sSceneDatabase* db = handOver();
    db->destroy();
  }
  if (pPlaceholder != nullptr) pPlaceholder->unlink();
}

void _sSceneDatabase::LoadObj::set(const void* buffer, u32 size, u32 bank, u32 id) {
  if (bPosted) {
    _sDebug::putConsole("[_sSceneDatabase::LoadObj] err: the job of slot %u is posted; its values stay.", ulID);
    return;
  }
  pBuffer = buffer;
  ulSize = size;
  ulBankNumber = bank;
  ulID = id;
}

bool _sSceneDatabase::LoadObj::create() {
  lumet::ThreadPool* pool = _sSystem::pThreadPool;
  if (pool == nullptr) return false;
  if (bPosted) {
    _sDebug::putConsole("[_sSceneDatabase::LoadObj] err: the job of slot %u is posted already.", ulID);
    return false;
  }
  // The placeholder takes the slot as it is: an explicit slot must be empty,
  // or what it holds would be overwritten without being released.
  u32 id = ulID;
  if (id >= kSlots) {
    _sDebug::putConsole("[_sSceneDatabase::LoadObj] err: slot %u is outside the table of %u slots.", id, kSlots);
    return false;
  }
  if (id == 0) {
    id = getEntryID();
    if (id == 0) {
      _sDebug::putConsole("[_sSceneDatabase::LoadObj] err: no empty slot: slots 1 to %u are all taken.", kSlots - 1);
      return false;
    }
  } else if (get(id) != nullptr) {
    _sDebug::putConsole("[_sSceneDatabase::LoadObj] err: slot %u is taken; the job is not posted.", id);
    return false;
  }
  palvoren::ClassObject* cls = getClassObject();
  palvoren::Object* made = cls != nullptr ? cls->_create() : nullptr;
  _sSceneDatabase* placeholder = dynamicCast(made);
  if (placeholder == nullptr) {
    if (made != nullptr) made->unlink();
    _sDebug::putConsole("[_sSceneDatabase::LoadObj] err: no memory for the placeholder of slot %u.", id);
    return false;
  }
  placeholder->name.set(kPlaceholderName);
  placeholder->fullName.set(kPlaceholderName);
  placeholder->ulFlags |= FLAG_PLACEHOLDER;
  placeholder->ulID = id;

  ulID = id;
  pDatabase = nullptr;
  pSerializer = nullptr;
  slResult = RESULT_QUEUED;
  done.store(0, std::memory_order_relaxed);
  job.callback = &LoadObj::run;
  job.user = this;
  job.next = nullptr;
  _sScene::setSceneDatabase(id, placeholder);  // the slot's reference
  pPlaceholder = static_cast<_sSceneDatabase*>(placeholder->link());
  // Posting takes the pool's lock: the worker sees every write above.
  if (!pool->postJob(&job)) {
    _sScene::setSceneDatabase(id, nullptr);
    placeholder->unlink();
    pPlaceholder->unlink();
    pPlaceholder = nullptr;
    slResult = RESULT_NOT_POSTED;
    _sDebug::putConsole("[_sSceneDatabase::LoadObj] err: the pool refused the job of slot %u.", id);
    return false;
  }
  bPosted = true;
  return true;
}

void _sSceneDatabase::LoadObj::run(void* job, lumet::WorkerThread* worker) {
  procDeserialize(static_cast<LoadObj*>(job), worker);
}

s32 _sSceneDatabase::LoadObj::procDeserialize(LoadObj* job, lumet::WorkerThread*) {
  if (job == nullptr) return RESULT_NOTHING;
  auto* serializer = job->pBuffer != nullptr ? new (std::nothrow) palvoren::Serializer : nullptr;
  job->pSerializer = serializer;
  _sSceneDatabase* db = nullptr;
  const s32 result =
      serializer != nullptr
          ? deserializeFromMemory(&db, serializer, job->pBuffer, job->ulSize, job->ulBankNumber, job->ulID)
          : RESULT_NOTHING;
  if (db == nullptr) {
    delete serializer;
    job->pSerializer = nullptr;
  }
  job->pDatabase = db;
  job->slResult = result;
  // Last: the main thread may delete the job as soon as it sees the flag.
  job->done.store(1, std::memory_order_release);
  return result;
}

bool _sSceneDatabase::LoadObj::isPending() const {
  lumet::ThreadPool* pool = _sSystem::pThreadPool;
  return bPosted && !isDone() && pool != nullptr && pool->isJobPending(&job);
}

_sSceneDatabase* _sSceneDatabase::LoadObj::handOver() {
  _sSceneDatabase* db = pDatabase;
  pDatabase = nullptr;
  _sSceneDatabase* held = get(ulID);
  if (held != nullptr && held == pPlaceholder) {
    pPlaceholder->unlink();  // the slot's reference
    _sScene::setSceneDatabase(ulID, db);
  } else if (held == nullptr || held == db) {
    // The placeholder was killed meanwhile (the scene's shutdown, a destroy);
    // the set-up may have entered the database in the empty slot itself.
    _sScene::setSceneDatabase(ulID, db);
  } else {
    _sDebug::putConsole("[_sSceneDatabase::LoadObj] err: slot %u holds another database; <%s> stays out of the table.",
                        ulID, db->name.c_str() != nullptr ? db->name.c_str() : "");
  }
  if (pPlaceholder != nullptr) {
    pPlaceholder->unlink();  // the job's own: the placeholder goes
    pPlaceholder = nullptr;
  }
  return db;
}

_sSceneDatabase* _sSceneDatabase::LoadObj::initialize(bool noSetUp) {
  if (!bPosted || !isDone()) {
    _sDebug::putConsole("[_sSceneDatabase::LoadObj] err: the job of slot %u is not done; nothing is claimed.", ulID);
    return nullptr;
  }
  if (pDatabase == nullptr) return nullptr;
  // The slot still holds the placeholder: the set-up leaves it alone.
  if (!noSetUp) pDatabase->initialize();
  return handOver();
}

}  // namespace ov::_sSerial
