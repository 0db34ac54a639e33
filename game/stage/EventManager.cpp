// The stage manager's delivery of stage events: receivers, the window, the
// three phases of a frame and the flush at an area change.
#include <cstring>

#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"

VRBEventModule::VRBEventModule() { initLink(); }

VRBEventModule::~VRBEventModule() {
  if (g_pStageManager != nullptr && state == STATE_LINKED) g_pStageManager->del(this);
}

VRBWaitEventList::VRBWaitEventList(SM_EVENT_DATA_TBL* held, s32 releases) : record(held), countdown(releases) {
  initLink();
}

VRBWaitEventList::~VRBWaitEventList() {
  if (g_pStageManager != nullptr && state == STATE_LINKED) g_pStageManager->m_waitList.del(this);
}

namespace {

template <class Module>
Module* newLinked(const char* name) {
  auto* module = new Module;
  module->name = name;
  module->reply = VRBEventModule::IDLE;
  module->command = VRBEventModule::IDLE;
  module->ownerState = 0;
  if (g_pStageManager != nullptr) {
    g_pStageManager->add(module);
  } else {
    g_dbgConsole.errPrintf("receiver [ %s ] made without a stage manager: it receives nothing\n",
                           name != nullptr ? name : "");
  }
  return module;
}

VRBEventModule* receiverOf(acpLinkList* l) { return static_cast<VRBEventModule*>(l); }
VRBWaitEventList* entryOf(acpLinkList* l) { return static_cast<VRBWaitEventList*>(l); }

}  // namespace

VRBEventModule* new_EventModule(const char* name) { return newLinked<VRBEventModule>(name); }

VRBSoundEventModule* new_SoundEventModule(const char* name) { return newLinked<VRBSoundEventModule>(name); }

void delete_EventModule(VRBEventModule*& module) {
  delete module;
  module = nullptr;
}

void VRBStageManager::setCourseWindow(float distance, float distanceLast, float length) {
  m_fNowDist = distance;
  m_fOldDist = distanceLast;
  if (length > 0.0f) {
    m_fNowPer = distance / length * 100.0f;
    m_fOldPer = distanceLast / length * 100.0f;
    return;
  }
  // A one-frame spline, or none yet: no percent to give.
  m_fNowPer = m_fOldPer = 0.0f;
  if (!m_bNoLengthReported) {
    m_bNoLengthReported = true;
    g_dbgConsole.errPrintf("course length %g: the area's percent is 0\n", static_cast<double>(length));
  }
}

bool VRBStageManager::inWindow(const SM_EVENT_DATA_TBL& record) const {
  // Both ends inclusive; a negative trigger position is not used.
  const bool byDistance = record.distance >= 0.0f && m_fOldDist <= record.distance && record.distance <= m_fNowDist;
  const bool byPercent = record.percent >= 0.0f && m_fOldPer <= record.percent && record.percent <= m_fNowPer;
  return byDistance || byPercent;
}

bool VRBStageManager::call_event(const SM_EVENT_DATA_TBL* record) {
  bool delivered = true;
  for (acpLinkList* l = head; l != nullptr; l = l->next) {
    VRBEventModule* receiver = receiverOf(l);
    if (receiver->name == nullptr || std::strcmp(receiver->name, record->name) != 0) continue;
    if (receiver->command != VRBEventModule::IDLE) {
      delivered = false;
      continue;
    }
    receiver->command = record->command;
    std::memcpy(receiver->p, record->p, sizeof receiver->p);
  }
  return delivered;
}

void VRBStageManager::hold(SM_EVENT_DATA_TBL* record, s32 countdown) {
  m_waitList.add(new VRBWaitEventList(record, countdown));
}

void VRBStageManager::event_manager() {
  // 1. Replies: releases only count while a wait is open.
  s32 releases = 0;
  for (acpLinkList* l = head; l != nullptr; l = l->next) {
    VRBEventModule* receiver = receiverOf(l);
    if (receiver->reply == VRBEventModule::REPLY_RELEASE && m_iWaitCount > 0) {
      --m_iWaitCount;
      ++releases;
    } else if (receiver->reply == VRBEventModule::REPLY_HOLD) {
      ++m_iWaitCount;
    }
    receiver->reply = VRBEventModule::IDLE;
  }

  // 2. The wait list, in arrival order.
  for (acpLinkList* l = m_waitList.head; l != nullptr;) {
    VRBWaitEventList* entry = entryOf(l);
    l = l->next;
    entry->countdown -= releases;
    if (entry->countdown > 0) continue;
    if (entry->record->name != nullptr) {
      if (call_event(entry->record)) delete entry;
    } else {
      // Posted like a receiver's reply: it takes effect in the next frame.
      m_pEventStageManager->reply = entry->record->command;
      delete entry;
    }
  }

  // 3. The current area's table.
  fireTable(true);
}

void VRBStageManager::event_manager_next() { fireTable(false); }

void VRBStageManager::fireTable(bool window) {
  if (m_pNowArea == nullptr || m_pNowArea->event == nullptr) return;
  for (SM_EVENT_DATA_TBL* record = m_pNowArea->event; !record->isEnd(); ++record) {
    if (record->state == SM_EVENT_DATA_TBL::STATE_DONE) continue;
    if (window && !inWindow(*record)) continue;
    if (record->kind == SM_EVENT_DATA_TBL::KIND_HELD && m_iWaitCount > 0) {
      hold(record, m_iWaitCount);
    } else if (record->name != nullptr) {
      // A busy receiver: retried from the next frame on.
      if (!call_event(record)) hold(record, 0);
    } else if (record->command == SM_EVENT_DATA_TBL::CONTROL_HOLD) {
      ++m_iWaitCount;
    } else if (record->command == SM_EVENT_DATA_TBL::CONTROL_RELEASE) {
      // In a frame the release waits for the next frame's replies; when the
      // area is left it counts at once, whatever the count.
      if (window) {
        m_pEventStageManager->reply = VRBEventModule::REPLY_RELEASE;
      } else {
        --m_iWaitCount;
      }
    }
    if (record->state != SM_EVENT_DATA_TBL::STATE_REARM) record->state = SM_EVENT_DATA_TBL::STATE_DONE;
  }
}

void VRBStageManager::init_tbl() {
  if (m_pStageDataTbl == nullptr) return;
  for (const _sm_stage_data_tbl* const* area = m_pStageDataTbl; *area != nullptr; ++area) {
    if ((*area)->event == nullptr) continue;
    for (SM_EVENT_DATA_TBL* record = (*area)->event; !record->isEnd(); ++record) record->state = record->kind;
  }
}
