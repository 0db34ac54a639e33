// The horsefly swarm manager and its tail task.
#include <algorithm>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "audio/frontend/vrb_sound_data.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyHorsefly.h"
#include "game/player/AutoCamera.h"
#include "game/shell/BankManager.h"
#include "game/stage/VehicleAlly.h"

using ov::_sSerial::_sVector3d;

namespace {
constexpr int kOmqFlyAppear = 3;  // "OMQ_fly_mv_appear.omq"
constexpr const char* kModel = "ny_horsefly.efo";

// Takes out the first match and ignores an item that is not there, so a second delFly or delGroup
// for the same object has no effect.
template <class T>
void eraseOne(std::vector<T*>& list, const T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

_sVector3d cameraPosHorseflyManager() {
  const _sVector3d* camera = gEnemyManager_getCamPos();
  return camera != nullptr ? *camera : _sVector3d::zero;
}
}  // namespace

// The new object is not kept here because the constructor registers it through init.
void new_EnemyHorseflyGroupManager() {
  if (TEnemyHorseflyGroupManager::s_pEnemyHorseflyGroupManager == nullptr) new TEnemyHorseflyGroupManager;
}

TEnemyHorseflyGroupManager::TEnemyHorseflyGroupManager() : _acpTask(LINK_GROUP_HEAD, nullptr) { init(); }

TEnemyHorseflyGroupManager::~TEnemyHorseflyGroupManager() {
  soundOff();
  // Passes this manager along, since a newer one may have registered between calc giving up the
  // pointer and this destructor.
  s_pEnemyHorseflyGroupManager.clear(this);
  m_ptnInst.terminate();
}

void TEnemyHorseflyGroupManager::init() {
  attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyHorseflyGroupManager::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyHorseflyGroupManager::draw);
  m_iSound = -1;
  // The fly-away direction and the two flags below are static and outlive a manager, so they are
  // set back here; otherwise a new swarm would start with the last one's orders.
  s_vecFlyAway = {0, 1, 0};
  s_pEnemyHorseflyGroupManager.set(this);
  s_bCreateGroupEnable = false;
  s_bFlyAway = false;
  test_request_omq(vrbSoundGetOMQFileName(kOmqFlyAppear), 0);
  initCamTarget();
  initTrace();
  ov::_sSerial::_sSceneDatabase* db = g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(kModel, 0) : nullptr;
  m_ptnInst.init(db, 0, kBatchVariants, kBatchInstances);
  // A second task is needed because the batch is emptied by one draw step and sent out by another.
  new TEnemyHorseflyGroupManagerTail(this);
}

void TEnemyHorseflyGroupManager::terminate() { s_pEnemyHorseflyGroupManager.set(nullptr); }

void TEnemyHorseflyGroupManager::calc() {
  // The manager outlives its horseflies while a group is still listed and ends when both lists are
  // empty.
  if (m_listFly.empty()) {
    soundOff();
    if (m_listGroup.empty()) {
      // Given up here, not in the destructor after the walk: a horsefly
      // made later in this frame must find no manager and make a new one
      // rather than join this one as it goes.
      s_pEnemyHorseflyGroupManager.clear(this);
      _sTask::terminate();
    }
    return;
  }

  _sVector3d centre = _sVector3d::zero;
  int free = 0;
  // Just the free horseflies count toward the centre, because groups play a sound of their own.
  // With none free the sound stops, which also avoids dividing by zero.
  for (const TEnemyHorsefly* fly : m_listFly) {
    if (fly->getGroupPtr() != nullptr) continue;
    centre += fly->getPos();
    ++free;
  }
  if (free > 0) {
    soundOn(centre / static_cast<float>(free));
  } else {
    soundOff();
  }

  calcCamTarget();
  updateTrace();
  // Makes at most one group at a time this way. With a wait of 0 the group adds itself to the list
  // before the call returns.
  if (s_bCreateGroupEnable && m_listGroup.empty()) EnemyHorsefly_createGroup(0);
}

// Empties the batch for the new frame. Instances must be added after this and before the tail's
// draw.
void TEnemyHorseflyGroupManager::draw() { m_ptnInst.clearInstance(); }

// The newest goes to the front, and catchHorsefly walks from the front, so the latest arrivals are
// caught first.
void TEnemyHorseflyGroupManager::addFly(TEnemyHorsefly* fly) { m_listFly.insert(m_listFly.begin(), fly); }
void TEnemyHorseflyGroupManager::delFly(TEnemyHorsefly* fly) { eraseOne(m_listFly, fly); }
void TEnemyHorseflyGroupManager::addGroup(TEnemyHorseflyGroup* group) {
  m_listGroup.insert(m_listGroup.begin(), group);
}
void TEnemyHorseflyGroupManager::delGroup(TEnemyHorseflyGroup* group) { eraseOne(m_listGroup, group); }

// Groups are added at the front, so the back is the oldest one. Without groups the manager itself
// is returned, and null if there is no manager.
ov::_sTask* TEnemyHorseflyGroupManager::getLastGroupPtr() {
  TEnemyHorseflyGroupManager* manager = s_pEnemyHorseflyGroupManager;
  if (manager == nullptr) return nullptr;
  if (manager->m_listGroup.empty()) return manager;
  return manager->m_listGroup.back();
}

void TEnemyHorseflyGroupManager::initCamTarget() {
  m_bCamTarget = false;
  m_iCamTargetMode = 0;
  m_iCamTargetPriority = 3;
  m_vecCamTargetOffset = _sVector3d::zero;
  m_fCamTargetRadius = 10.0f;
  m_iCamTargetType = 1;
}

// Leaves m_vecCamTargetOffset as it is. calcCamTarget acts in mode 1 alone, so enabling with
// another mode sets no target.
void TEnemyHorseflyGroupManager::setCamTarget(bool enabled, int mode, float radius, int type, int priority) {
  m_bCamTarget = enabled;
  m_iCamTargetMode = mode;
  m_fCamTargetRadius = radius;
  m_iCamTargetType = type;
  m_iCamTargetPriority = priority;
}

void TEnemyHorseflyGroupManager::calcCamTarget() {
  if (!m_bCamTarget || m_iCamTargetMode != 1) return;
  vrbSetAutoCamTarget(TVehicleAlly::getVecPos() + m_vecCamTargetOffset, m_fCamTargetRadius, m_iCamTargetType,
                      m_iCamTargetPriority);
}

// Records the camera position in a ring. m_iTracePos is the next slot to write, so the newest
// entry lies one before it, and the oldest are overwritten once the ring has gone round.
void TEnemyHorseflyGroupManager::updateTrace() {
  m_vecTrace[m_iTracePos] = cameraPosHorseflyManager();
  m_iTracePos = (m_iTracePos + 1) % kTraceSize;
  if (m_iTraceNum < kTraceMax) ++m_iTraceNum;
}

// k is an age: 0 is the newest entry. Adding the size before the second remainder is needed
// because the first can be negative. In a ring of 8 with the next slot at 2, age 4 gives -3, then
// 5. On false, out is not written.
bool TEnemyHorseflyGroupManager::getTracePos(int k, _sVector3d* out) const {
  if (k < 0 || k >= m_iTraceNum || out == nullptr) return false;
  *out = m_vecTrace[((m_iTracePos - 1 - k) % kTraceSize + kTraceSize) % kTraceSize];
  return true;
}

// Finds the recorded age nearest to the point and returns it, writing either that position or the
// speed there to out. A centre of -1 searches the whole record. A return of -1 means out was left
// alone.
int TEnemyHorseflyGroupManager::getNearestTracePosAndSpd(_sVector3d* out, const _sVector3d* point, int centre,
                                                         int range, bool wantPos) const {
  int low = 0;
  // The window's high end stops at the oldest recorded age: beyond it the
  // ring holds nothing yet (or positions overwritten long ago).
  int high = m_iTraceNum - 1;
  if (centre != -1) {
    // Centre 10 with range 1 searches ages 9 to 11, or 9 to 10 when just 11 entries are recorded.
    low = std::max(0, centre - range);
    high = std::min(m_iTraceNum - 1, centre + range);
  }
  if (out == nullptr || point == nullptr || low > high || low >= m_iTraceNum) return -1;

  int best = -1;
  float bestDist = 0;
  for (int age = low; age <= high; ++age) {
    _sVector3d entry;
    if (!getTracePos(age, &entry)) continue;
    const float d = lengthSq(entry - *point);
    // The strict comparison lets the younger age win when two entries are equally near.
    if (best < 0 || d < bestDist) {
      best = age;
      bestDist = d;
    }
  }
  _sVector3d a{}, b{};
  if (wantPos) {
    getTracePos(best, out);
  } else if (best > 0) {
    // The entry one step newer minus this one is the camera's motion forward in time. Age 0 has
    // nothing newer, so it uses ages 0 and 1, and a single entry gives zero.
    getTracePos(best - 1, &a);
    getTracePos(best, &b);
    *out = a - b;
  } else if (m_iTraceNum >= 2) {
    getTracePos(0, &a);
    getTracePos(1, &b);
    *out = a - b;
  } else {
    *out = _sVector3d::zero;
  }
  return best;
}

void TEnemyHorseflyGroupManager::soundOn(const _sVector3d& pos) {
  // Starts the sound if none is held and otherwise moves it, so calc can call this each frame
  // without stacking sounds.
  if (m_iSound == -1) {
    m_iSound = vrbAudio_request3d_keep_add_base(TEnemyHorsefly::s_soundMoveGroupSource, 0, pos, false, true);
  } else {
    vrbAudio_update3d_keep_add_base(m_iSound, pos);
  }
}

void TEnemyHorseflyGroupManager::soundOff() {
  if (m_iSound == -1) return;
  vrbAudio_release3d_keep_add_base(m_iSound, false);
  // Forgetting the handle keeps a second call, such as the destructor's, from releasing it twice.
  m_iSound = -1;
}

// The owner is kept for comparison and is not followed as a pointer, so the tail may outlast it.
TEnemyHorseflyGroupManagerTail::TEnemyHorseflyGroupManagerTail(const TEnemyHorseflyGroupManager* owner)
    : _acpTask(LINK_GROUP_HEAD, nullptr), m_pOwner(owner) {
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyHorseflyGroupManagerTail::draw);
}

void TEnemyHorseflyGroupManagerTail::draw() {
  // Only its own manager's batch: a manager made in the frame the old one
  // ended has a tail of its own.
  TEnemyHorseflyGroupManager* manager = TEnemyHorseflyGroupManager::s_pEnemyHorseflyGroupManager;
  if (manager != nullptr && manager == m_pOwner) {
    manager->m_ptnInst.draw();
  } else {
    // With its manager no longer the registered one, the tail has nothing left to draw and ends
    // itself.
    terminate();
  }
}
