/*
 * Watches a counter or the model's motion frame and acts when a set time is reached: one module
 * detaches its leaf, the others send messages to the trunk. Each constructor turns its block into
 * members or a list and disables the module if that fails. The per-frame calls then compare the
 * present value with the stored times, while m_done, m_index and m_fired remember what has been
 * done already.
 */
#include "layout/modules/FnmNotice.h"

#include <new>

#include "layout/render/QvObject3D.h"

namespace {

void notify(const _fnkTrunkStatus* trunk, f32 time, s32 value1, s32 value2) {
  if (trunk->_pCallBack != nullptr) trunk->_pCallBack(FNK_MESSAGE_MODULE, time, value1, value2);
}

}  // namespace

_fnmDetachCoordinate::_fnmDetachCoordinate(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmApplyingBase(t, b, l) {
  const FnkMomParam p(this);
  if (!requireWords(p, 2)) return;
  m_time = p.f(0);
  if (!_fnmCounterUsable(p.s(1))) {
    disable();
    return;
  }
  m_counter = static_cast<GT_COUNTER>(p.s(1));
  m_usable = true;
}

void _fnmDetachCoordinate::Exec(ZvMatrix*, float) {
  // m_usable, not only the disabled flag, which a seek clears.
  if (isDisabled() || !m_usable || m_done != 0 || !(GetGTCounter(m_counter) >= m_time)) return;
  DetachCoordinate();
  // Nothing here sets m_done back, so the leaf is detached at most once in the module's life.
  m_done = 1;
  flags |= FLAG_ENDED;
}

FNK_BIND_MOMENTUM_KIND(602, _fnmDetachCoordinate, GetId)

_fnmSimpleNoticeByFrame::_fnmSimpleNoticeByFrame(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmApplyingBase(t, b, l) {
  const FnkMomParam p(this);
  if (!requireWords(p, 2)) return;
  m_repeats = p.s(0);
  const u32 n = p.listCount(u32{1});
  for (u32 k = 0; k < n; ++k) {
    const u32* w = p.listData(u32{1}, k, 4);
    if (w == nullptr) {
      m_entries.clear();
      break;
    }
    m_entries.push_back({_fnmFloatWord(w, 0), static_cast<s32>(w[1]), static_cast<s32>(w[2]), static_cast<s32>(w[3])});
  }
  if (m_entries.empty()) disable();
}

void _fnmSimpleNoticeByFrame::ExecCalling1st(ZvMatrix*, float) {
  // The list, not only the disabled flag, which a seek clears.
  if (isDisabled() || m_entries.empty() || (flags & FLAG_ENDED) != 0) return;
  m_next = m_entries[0].delay;
  m_previous = counterOf(m_entries[0]);
}

void _fnmSimpleNoticeByFrame::ExecCallingNow(ZvMatrix*, float) {
  if (isDisabled() || m_entries.empty() || (flags & FLAG_ENDED) != 0 || m_repeats < -1) return;
  const Entry& e = m_entries[m_index];
  const f32 c = counterOf(e);
  // A counter that went back (a restarted branch) fires nothing until it
  // passes the time again.
  if (m_next >= m_previous && c >= m_next) {
    // The message carries the entry's delay, not the time on the counter.
    notify(_pTrunkStatus, e.delay, e.value1, e.value2);
    if (++m_index == m_entries.size()) {
      m_index = 0;
      // With one repeat the count goes 1, 0, -1 and the module ends after the second round; a
      // start value of -1 is never lowered.
      if (m_repeats != -1 && --m_repeats < 0) flags |= FLAG_ENDED;
    }
    m_next += m_entries[m_index].delay;
  }
  m_previous = c;
}

FNK_BIND_MOMENTUM_KIND(606, _fnmSimpleNoticeByFrame, GetId)

_fnmSimpleNoticeByMotion::_fnmSimpleNoticeByMotion(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l,
                                                   bool withNode)
    : _fnmApplyingBase(t, b, l), m_withNode(withNode) {
  ZvMatrixInit(&m_matrix);
  const FnkMomParam p(this);
  if (!requireWords(p, 1)) return;
  const u32 n = p.listCount(u32{0});
  for (u32 k = 0; k < n; ++k) {
    const u32* w = p.listData(u32{0}, k, withNode ? kNodeEntryWords : kEntryWords);
    if (w == nullptr) {
      m_entries.clear();
      break;
    }
    Entry e{_fnmFloatWord(w, 0), 0, 0, 0, {}, {}, {}};
    if (withNode) {
      e.node = static_cast<s32>(w[1]);
      e.translation = {_fnmFloatWord(w, 2), _fnmFloatWord(w, 3), _fnmFloatWord(w, 4), 0.0f};
      e.rotation = {_fnmAngleOfDegrees(_fnmFloatWord(w, 5)), _fnmAngleOfDegrees(_fnmFloatWord(w, 6)),
                    _fnmAngleOfDegrees(_fnmFloatWord(w, 7))};
      e.scale = {_fnmFloatWord(w, 8), _fnmFloatWord(w, 9), _fnmFloatWord(w, 10), 0.0f};
    } else {
      e.value1 = static_cast<s32>(w[1]);
      e.value2 = static_cast<s32>(w[2]);
    }
    m_entries.push_back(e);
  }
  if (!m_entries.empty()) m_fired.reset(new (std::nothrow) u32[m_entries.size()]());
  // m_fired is null for an empty list as well as for a failed allocation, so one test covers both.
  if (m_fired == nullptr) disable();
}

void _fnmSimpleNoticeByMotion::fire(const Entry& e) {
  if (!m_withNode) {
    notify(_pTrunkStatus, e.trigger, e.value1, e.value2);
    return;
  }
  QvObject3D* object = _pBranchStatus->_pCoordinateObject;
  // The model is posed at the trigger frame first, since the node's matrix follows the pose. The
  // caller has already made sure that there is a model.
  object->SetFrameMotion(e.trigger, nullptr);
  ZvMatrixInit(&m_matrix);
  object->GetNodeMatrix(&m_matrix, e.node);
  ZvMatrixTranslate(&m_matrix, &e.translation);
  ZvMatrixRotateXYZ(&m_matrix, e.rotation.x, e.rotation.y, e.rotation.z);
  ZvMatrixScale(&m_matrix, &e.scale);
  // Sent last, so that a receiver reading noticeMatrix finds this entry's matrix.
  notify(_pTrunkStatus, e.trigger, 0, e.node);
}

void _fnmSimpleNoticeByMotion::ExecCallingNow(ZvMatrix*, float) {
  QvObject3D* object = _pBranchStatus->_pCoordinateObject;
  // The flags, not only the disabled flag, which a seek clears.
  if (isDisabled() || m_fired == nullptr || object == nullptr) return;
  // Read before fire can pose the model elsewhere, so that the frame can be put back at the end.
  const f32 f = object->_frame;
  const u32 n = static_cast<u32>(m_entries.size());
  // The motion has wrapped. If it goes from frame 57 to 2 with a trigger at 58, that entry fires
  // here, late, and is armed again; the loop below then fires triggers up to 2 for the new pass.
  if (f < m_previous) {
    for (u32 k = 0; k < n; ++k) {
      const bool everyFrame = m_withNode && m_entries[k].trigger < 0.0f;
      if (m_fired[k] == 0 && !everyFrame) fire(m_entries[k]);
      m_fired[k] = 0;
    }
  }
  for (u32 k = 0; k < n; ++k) {
    const Entry& e = m_entries[k];
    if (m_withNode && e.trigger < 0.0f) {
      fire(e);
    } else if (m_fired[k] == 0 && e.trigger <= f) {
      fire(e);
      m_fired[k] = 1;
    }
  }
  if (m_withNode) object->SetFrameMotion(f, nullptr);
  m_frame = f;
  m_previous = f;
}

FNK_BIND_MOMENTUM_KIND(603, _fnmSimpleNoticeByMotion, GetId)
FNK_BIND_MOMENTUM_KIND(604, _fnmSimpleNoticeNMByMotion, GetId)
