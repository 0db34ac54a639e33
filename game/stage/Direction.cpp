#include "game/stage/Direction.h"

#include <cstring>

#include "engine/task/IdManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/shell/debug/Console.h"

VrbDirectionManager* g_pDirectionManager = nullptr;
VrbObjEventManager* g_pObjEventManager = nullptr;

TDirection* TDirection::s_pLast = nullptr;
int TDirection::s_iCount = 0;
int TDirection::s_iCountTotal = 0;

SDirectionClock::Step SDirectionClock::step() {
  // Exactly -1: a fast-forwarded endless direction (below -1) is not
  // endless any more and ends at this countdown.
  if (life == kEndless) return READY;
  life -= kFrame;
  if (life <= 0.0f) return ENDED;
  if (delay > 0.0f) {
    delay -= kFrame;
    return WAITING;
  }
  return READY;
}

void directionCopyName(char (&out)[kDirectionNameSize], const char* name, const char* who) {
  if (name == nullptr) name = "";
  const size_t length = std::strlen(name);
  if (length >= kDirectionNameSize) {
    g_dbgConsole.printf("%s: name cut to %d characters: %s\n", who, kDirectionNameSize - 1, name);
  }
  const size_t kept = length < kDirectionNameSize ? length : kDirectionNameSize - 1;
  std::memcpy(out, name, kept);
  out[kept] = '\0';
}

// TDirection ----------------------------------------------------------------

// Directions join their task group at its tail: those of one event that come
// due on the same frame act in the order the event made them (a put-down of
// the riders made before their return must not run after it).
TDirection::TDirection() : _acpTask<TDirection>(LINK_GROUP_TAIL) {
  attachProc(_acpTaskManager::LEVEL_CALC, &TDirection::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TDirection::draw);
  init();
  m_pNext = s_pLast;
  if (s_pLast != nullptr) s_pLast->m_pPrev = this;
  s_pLast = this;
  ++s_iCount;
  ++s_iCountTotal;
}

TDirection::~TDirection() {
  if (m_pPrev != nullptr) m_pPrev->m_pNext = m_pNext;
  if (m_pNext != nullptr) m_pNext->m_pPrev = m_pPrev;
  if (s_pLast == this) s_pLast = m_pNext;
  m_pNext = m_pPrev = nullptr;
  --s_iCount;
}

void TDirection::init() {
  m_ulId = static_cast<u32>(ulHandle);
  m_clock = SDirectionClock{};
  m_iWaitMode = WAIT_NONE;
}

bool TDirection::alivetimer() {
  const SDirectionClock::Step step = m_clock.step();
  if (step == SDirectionClock::ENDED) terminate();
  return step == SDirectionClock::READY;
}

bool TDirection::waiting() {
  switch (m_iWaitMode) {
    case WAIT_OLDER:
      if (m_pNext != nullptr) return true;
      break;
    case WAIT_ENEMIES:
      if (!gEnemyManager_isNoEnemyAlive()) return true;
      break;
    default:
      return false;
  }
  // The condition is met: the countdown starts with the next frame.
  m_iWaitMode = WAIT_NONE;
  return true;
}

void TDirection::calc() {
  if (honoursWaitMode() && waiting()) return;
  if (alivetimer()) act();
}

void TDirection::AllClear() {
  for (TDirection* d = s_pLast; d != nullptr;) {
    // Terminating a direction that is not running deletes it at once, so its
    // older neighbour is read first.
    TDirection* older = d->m_pNext;
    if (older == nullptr || ov::_sIdManager::get(d->m_ulId) != nullptr) d->terminate();
    d = older;
  }
}

// TDirection2 ---------------------------------------------------------------

TDirection2::TDirection2() : _acpTask<TDirection2>(LINK_GROUP_TAIL) {
  attachProc(_acpTaskManager::LEVEL_CALC, &TDirection2::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TDirection2::draw);
  init();
}

void TDirection2::init() {
  m_ulId = static_cast<u32>(ulHandle);
  m_clock = SDirectionClock{};
  m_iSpare = 0;
}

bool TDirection2::alivetimer() {
  const SDirectionClock::Step step = m_clock.step();
  if (step == SDirectionClock::ENDED) terminate();
  return step == SDirectionClock::READY;
}

void TDirection2::calc() {
  if (alivetimer()) act();
}
