/*
 * Plays motion entries one after another on whatever the leaf carries. load chooses an entry,
 * resolve finds its resource and frames sets the bounds, in that order, because the bounds need
 * the frame count of the resource just found. ExecCallingNow applies the current frame before it
 * advances, so a frame worked out in one call shows in the next. advance calls load again at the
 * end of an entry, and the failed and ended flags tell later calls to stop.
 */
#include "layout/modules/FnmMotion.h"

#include <cmath>
#include <cstring>

#include "engine/math/Random.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomLib.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/modules/FnmCamera.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvLight.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvResource.h"

namespace {

// Leaf kinds as the motion set tells them apart.
constexpr u32 kMotionModelLeaf = 0;
constexpr u32 kMotionSpriteLeaf = 4;
constexpr u32 kMotionCameraLeaf = 5;
constexpr u32 kMotionScreenLeaf = 6;
constexpr u32 kMotionLightLeaf = 7;

// The leaf's resource lists: objects or patterns, motions, morph motions.
constexpr u32 kMotionObjectList = 0, kMotionMotionList = 1, kMotionMorphList = 2;

constexpr u32 kMotionNoticeKind = 3;

f32 motionFloat(u32 bits) {
  f32 v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

_fnmMotionSet::_fnmMotionSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l) {
  const FnkMomParam p(this);
  if (p.count() < 9) {
    flags |= FLAG_FAILED;
    return;
  }
  m_sequence = p.s(0);
  m_repeats = p.s(1);
  m_source = p.s(2);
  m_link = p.s(3);
  m_linkDuration = p.f(4);
  m_notify = p.s(6);
  m_value1 = p.s(7);
  m_value2 = p.s(8);
  const u32 n = p.listCount(u32{5});
  for (u32 k = 0; k < n; ++k) {
    const u32* w = p.listData(u32{5}, k, kFnmMotionEntryWords);
    if (w == nullptr) {
      // One unreadable entry drops the whole list, as skipping it alone would shift the indices
      // that load and ControlCallback use.
      m_entries.clear();
      break;
    }
    m_entries.push_back({static_cast<s32>(w[0]), motionFloat(w[1]), motionFloat(w[2]), motionFloat(w[3]), static_cast<s32>(w[4]),
                         static_cast<s32>(w[5]), static_cast<s32>(w[6]), static_cast<s32>(w[7]), motionFloat(w[8]),
                         motionFloat(w[9]), static_cast<s32>(w[10])});
  }
  if (m_entries.empty()) flags |= FLAG_FAILED;
}

_fnmMotionSet::~_fnmMotionSet() { release(); }

void _fnmMotionSet::initializeState(float t) {
  _fnkMomBase::initializeState(t);
  // The first-frame marker stays: a restarted sequence 0 goes on with its
  // next entry.
  m_frame = 0.0f;
}

s32 _fnmMotionSet::pick() const {
  const u32 count = static_cast<u32>(m_entries.size());
  const u32 leaf = _pLeafStatus->_index;
  switch (m_source) {
    case 0:
      // The leaf index is added so that leaves sharing a counter value ask for different numbers.
      // The unsigned remainder keeps the result in 0 to count - 1; the list must not be empty.
      return static_cast<s32>(_fnkGetEasyRndInteger(static_cast<u32>(static_cast<s32>(GetMyCounter())) + leaf) % count);
    case 1:
      return static_cast<s32>(_fnkGetEasyRndInteger(static_cast<u32>(static_cast<s32>(GetBranchCounter())) + leaf) %
                              count);
    case 2:
      return static_cast<s32>(ov::_sRandom::getRandMT_U32() % count);
    default:
      return m_index;
  }
}

bool _fnmMotionSet::load(bool advance, s32 named) {
  const s32 count = static_cast<s32>(m_entries.size());
  s32 next = m_index;
  if (!advance) {
    if (named < 0 || named >= count) return false;
    next = named;
  } else if (m_sequence == 0) {
    // Until a frame has run, the short circuit leaves next at m_index, so the first load does not
    // skip an entry. With three entries and one repeat the order is 0, 1, 2, 0, 1, 2, and the load
    // after that ends the module.
    if ((m_state & STATE_FIRST_FRAME) != 0 && ++next >= count) {
      if (m_repeats == 0) {
        flags |= FLAG_ENDED;
        return false;
      }
      if (m_repeats > 0) --m_repeats;
      next = 0;
    }
  } else if (m_sequence == 1 || (m_sequence == 2 && (m_state & STATE_FIRST_FRAME) == 0)) {
    next = pick();
  }
  m_index = next;
  m_entry = m_entries[static_cast<size_t>(next)];
  m_speed = m_entry.speed;
  // frames reads the direction from this bit, so it has to be settled before frames runs.
  if (m_speed < 0.0f) {
    m_state |= STATE_BACKWARDS;
  } else {
    m_state &= ~STATE_BACKWARDS;
  }
  if (!resolve()) return false;
  frames();
  return true;
}

bool _fnmMotionSet::resolve() {
  const u32 kind = _pLeafStatus->_kind;
  // Checks the number against the list length, then the resource against the wanted kind; a
  // resourceKind of 0 skips the second check.
  const auto at = [&](u32 list, s32 r, u32 resourceKind) -> void* {
    const _fndResourceList& l = _pLeafControl->resources[list];
    if (r < 0 || static_cast<u32>(r) >= l.count) return nullptr;
    const s32 slot = l.refs.get()[r].get()->slot;
    if (resourceKind != 0 && _pDataInst->GetResourceKind(slot) != resourceKind) return nullptr;
    return _pDataInst->GetResourcePtr(slot);
  };
  m_resource = nullptr;
  m_count = 0.0f;
  const s32 r = m_entry.resource;
  if (kind == kMotionModelLeaf) {
    QvObject3D* object = _pLeafStatus->_pObject;
    if (object != nullptr && (m_state & STATE_LINKED) != 0) object->ResetLink();
    m_state &= ~STATE_LINKED;
    if (m_entry.form == 0) {
      auto* motion = static_cast<QvMotion*>(at(kMotionMotionList, r, FNK_KIND_MOTION));
      m_resource = motion;
      if (motion != nullptr) m_count = motion->GetMaxMotionFrame();
    } else {
      m_resource = at(kMotionMorphList, r, 0);
    }
    // The very first load starts no link, as the first-frame bit is not set until ExecCallingNow
    // has run.
    if (m_resource != nullptr && m_link != 0 && (m_state & STATE_FIRST_FRAME) != 0) {
      m_state |= STATE_LINKED;
      m_linkTime = 0.0f;
    }
  } else if (kind == kMotionSpriteLeaf) {
    m_resource = at(kMotionObjectList, r, 0);
  } else if (kind == kMotionCameraLeaf || kind == kMotionScreenLeaf || kind == kMotionLightLeaf) {
    m_resource = at(kMotionMotionList, r, FNK_KIND_MOTION);
  }
  if (m_resource == nullptr) {
    flags |= FLAG_FAILED;
    return false;
  }
  return true;
}

// Forward, m_end is one past the last frame; backwards it is the last frame itself. A 60 frame
// model motion with start and end at -1 runs from 0 to an m_end of 60 forward, and from 59 to 0
// backwards.
void _fnmMotionSet::frames() {
  const Entry& e = m_entry;
  m_openEnd = false;
  if ((m_state & STATE_BACKWARDS) == 0) {
    m_frame = std::fmax(e.start, 0.0f);
    m_loopStart = e.fromFirst != 0 ? 0.0f : m_frame;
    m_openEnd = e.end < 0.0f;
    m_end = m_openEnd ? m_count : e.end;
  } else {
    m_frame = e.start < 0.0f ? m_count - 1.0f : e.start;
    m_loopStart = e.fromFirst != 0 ? m_count - 1.0f : m_frame;
    m_end = std::fmax(e.end, 0.0f);
  }
  m_loops = e.loops;
  m_pause = e.pause;
  m_hold = e.hold;
  const f32 range = std::fabs(m_end - m_loopStart);
  if (e.counter == 0 || range == 0.0f) return;
  const f32 o = GetGTCounter(static_cast<GT_COUNTER>(e.counter)) * m_speed;
  // Folds the counter into one pass. From loop start 10 to end 40 at speed 2, a counter of 50
  // gives an offset of 100 over a range of 30: the frame becomes 20 and three passes count as
  // done. Backwards the offset is negative and fmod keeps its sign, so the frame moves down.
  m_frame += std::fmod(o, range);
  if (e.takeLoops == 0 || m_loops <= 0) return;
  const s32 passes = static_cast<s32>(std::fabs(std::trunc(o / range)));
  // m_loops counts returns to the loop start, so 2 loops mean three passes. Two passes gone leave
  // 0 loops and the last pass under way; three mean that all is played, and the frame goes to the
  // end.
  if (passes > m_loops) {
    m_loops = 0;
    const bool backwards = (m_state & STATE_BACKWARDS) != 0;
    m_frame = !backwards && m_openEnd ? m_count - 1.0f : m_end;
  } else {
    m_loops -= passes;
  }
}

void _fnmMotionSet::ExecCalling1st(ZvMatrix*, float) {
  if (disabled()) return;
  load(true, 0);
}

void _fnmMotionSet::apply(ZvMatrix* m) {
  switch (_pLeafStatus->_kind) {
    case kMotionModelLeaf: {
      QvObject3D* object = _pLeafStatus->_pObject;
      // A morph resource is no QvMotion, so this must return before the cast.
      if (object == nullptr || m_entry.form != 0) return;
      auto* motion = static_cast<QvMotion*>(m_resource);
      if (object->_pMotion != motion) object->SetMotion(motion);
      object->SetFrameMotion(m_frame, m);
      return;
    }
    case kMotionSpriteLeaf:
      // The render layer's sprites keep no patterns: the pattern is taken
      // once, as the sprite would take it, and a fixed one ends the work.
      if (m_entry.form >= 0) flags |= FLAG_FAILED;
      return;
    case kMotionCameraLeaf:
      applyCamera(m);
      return;
    case kMotionLightLeaf:
      // resolve held this number against the motion list; here it is the object list that decides
      // whether a light has to be made.
      if (m_light == nullptr && _pLeafControl->resources[kMotionObjectList].count <= static_cast<u32>(m_entry.resource)) {
        m_light = new QvLight;
        m_state |= STATE_CREATED;
      }
      return;
    default:
      // A screen leaf: the render layer has one screen, always current.
      return;
  }
}

void _fnmMotionSet::applyCamera(ZvMatrix* m) {
  QvCamera* camera = _fnmCurrentCamera();
  if (camera == nullptr) {
    const _fndResourceList& objects = _pLeafControl->resources[kMotionObjectList];
    const s32 r = m_entry.resource;
    if (r >= 0 && static_cast<u32>(r) < objects.count) {
      const s32 slot = objects.refs.get()[r].get()->slot;
      if (_pDataInst->GetResourceKind(slot) == FNK_KIND_CAMERA) {
        camera = static_cast<QvCamera*>(_pDataInst->GetResourcePtr(slot));
      }
    }
  }
  if (camera == nullptr) {
    if (m_camera == nullptr) {
      m_camera = new QvCamera;
      m_state |= STATE_CREATED;
    }
    camera = m_camera;
  }
  // Layout resources hold no camera motion records: the camera is asked to
  // run none, as its motion calls do nothing yet.
  if ((m_entry.form & 1) != 0) {
    camera->ExecOffsetMotion(nullptr);
  } else {
    camera->ExecMotion(nullptr);
  }
  if (m_entry.form > 1 || m == nullptr) return;
  KfVector eye{}, target{};
  camera->GetPosition(&eye);
  camera->GetTarget(&target);
  ZvMatrixCalcPoint(&eye, m, nullptr);
  ZvMatrixCalcPoint(&target, m, nullptr);
  camera->SetPosition(&eye);
  camera->SetTarget(&target);
}

void _fnmMotionSet::notify() const {
  if (m_notify == 0 || _pTrunkStatus->_pCallBack == nullptr) return;
  _pTrunkStatus->_pCallBack(kMotionNoticeKind, GetMyCounter(), m_value1, m_value2);
}

void _fnmMotionSet::advance(f32 step) {
  const bool backwards = (m_state & STATE_BACKWARDS) != 0;
  const f32 c = m_frame + step * m_speed;
  const f32 range = std::fabs(m_end - m_loopStart);
  // A single play stops at m_end - 1, while a loop runs on to m_end so that its last frame gets
  // its full time before the wrap. Going forward from 0 to 30, 29.5 is past the end for a single
  // play but not yet at the loop point.
  const f32 last = backwards ? m_end : m_end - 1.0f;
  const bool past = backwards ? c < m_end : c > m_end - 1.0f;
  const bool atLoop = backwards ? c <= m_end : c >= m_end;
  if (m_loops == 0) {
    if (!past) {
      m_frame = c;
      return;
    }
    m_frame = last;
    // The hold counts in time steps whatever the speed. A hold of 2 at a step of 1 goes to 1, then
    // to 0, and that second call loads the next entry. Sequence 2 stays on its last frame and
    // sends no notice here.
    m_hold -= step;
    if (m_hold > 0.0f || m_sequence == 2) return;
    notify();
    load(true, 0);
    return;
  }
  if (!atLoop) {
    m_frame = c;
    return;
  }
  if (m_pause > 0.0f) {
    m_pause -= step;
    m_frame = last;
    return;
  }
  notify();
  // Shifting by the range keeps the overshoot: with a loop from 10 to 40, 41 goes on at 11 and not
  // at 10.
  m_frame = backwards ? c + range : c - range;
  if (m_loops > 0) --m_loops;
  m_pause = m_entry.pause;
}

void _fnmMotionSet::ExecCallingNow(ZvMatrix* m, float step) {
  if (disabled()) return;
  // Set before advance, so that a load made there takes the next entry.
  m_state |= STATE_FIRST_FRAME;
  apply(m);
  // An ended module still has its last frame applied above; only the stepping stops.
  if (disabled() || ended()) return;
  advance(step);
  QvObject3D* object = _pLeafStatus->_kind == kMotionModelLeaf ? _pLeafStatus->_pObject : nullptr;
  if ((m_state & STATE_LINKED) == 0 || object == nullptr) return;
  object->SetLink(static_cast<QvMotion*>(m_entry.form == 0 ? m_resource : nullptr), 0, 0);
  // With a duration of 4 and a step of 1 the time reaches 1.0 at the fourth step, which is not
  // above 1, so the fifth cuts the link. A duration of 0 or less cuts it in the same call.
  m_linkTime = m_linkDuration > 0.0f ? m_linkTime + step / m_linkDuration : 2.0f;
  if (m_linkTime > 1.0f) {
    object->ResetLink();
    m_state &= ~STATE_LINKED;
  }
}

void _fnmMotionSet::ExecCallingAfter(ZvMatrix*, float) {
  if (disabled() || ended() || _isKeepAffection() != 0) return;
  release();
  flags |= FLAG_ENDED;
}

void _fnmMotionSet::ControlCallback(s32 type, s32 value) {
  const u32 bits = static_cast<u32>(value);
  switch (type) {
    case 0:
      load(false, value);
      break;
    case 1:
      m_frame = motionFloat(bits);
      break;
    case 2:
      m_speed = motionFloat(bits);
      break;
    default:
      break;
  }
}

// The pointers are cleared because this can run twice, from ExecCallingAfter and again from the
// destructor.
void _fnmMotionSet::release() {
  if (m_camera != nullptr) {
    m_camera->Destroy();  // to the deferred-delete list
    m_camera = nullptr;
  }
  delete m_light;
  m_light = nullptr;
  m_state &= ~STATE_CREATED;
}

FNK_BIND_MOMENTUM_KIND(500, _fnmMotionSet, GetId)
