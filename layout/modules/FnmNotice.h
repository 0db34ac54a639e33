// The timed kinds: the detach (602), which cuts its leaf loose from its
// parent's matrix once a counter reaches a time, and the notices (603, 604,
// 606), which call the trunk's message callback as (3, time, value 1,
// value 2) at frames of the branch's model motion or at times of a counter.
// A trunk without a callback sends nothing; the modules run the same.
//
// What disables them (no message): a block shorter than the kind reads, a
// counter word naming no counter (602) and an empty notice list (603, 604,
// 606). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "layout/kernel/FnkMomKinds.h"
#include "layout/modules/FnmCommon.h"

// Kind 602: when the counter has reached the time (counter ≥ time), the
// leaf is detached once and the module ends; from the next frame the leaf
// starts from its parent's matrix of that frame.
class _fnmDetachCoordinate : public _fnmApplyingBase {
 public:
  _fnmDetachCoordinate(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmDetachCoordinate>(t, b, l);
  }
  static u32 GetId() { return 602; }
  void ExecCalling1st(ZvMatrix*, float) override {}
  void ExecCallingAfter(ZvMatrix*, float) override {}
  void Exec(ZvMatrix*, float) override;

  bool done() const { return m_done != 0; }

 private:
  f32 m_time = 0.0f;
  GT_COUNTER m_counter = GT_MY;
  bool m_usable = false;
  u32 m_done = 0;
};

// Kind 606: a list of notices, each after a delay on its own counter from
// the one before (the first from the window entry's counter), played
// through `repeat` more times (0 once, −1 without end; below −1 never).
// At most one notice a frame.
class _fnmSimpleNoticeByFrame : public _fnmApplyingBase {
 public:
  struct Entry {
    f32 delay;
    s32 value1, value2;
    s32 counter;
  };

  _fnmSimpleNoticeByFrame(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmSimpleNoticeByFrame>(t, b, l);
  }
  static u32 GetId() { return 606; }
  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix*, float) override;
  void ExecCallingAfter(ZvMatrix*, float) override {}

  s32 repeatsLeft() const { return m_repeats; }

 private:
  f32 counterOf(const Entry& e) const { return GetGTCounter(static_cast<GT_COUNTER>(e.counter)); }

  std::vector<Entry> m_entries;
  s32 m_repeats = 0;
  u32 m_index = 0;
  f32 m_next = 0.0f, m_previous = 0.0f;
};

// Kinds 603 and 604: notices at frames of the motion of the branch's model
// object. An entry fires once its trigger frame is passed; when the motion
// wraps (its frame falls below the last one seen) the entries not yet fired
// fire then and all of them are armed again. A branch without a model
// object sends nothing.
//
// 604 also poses the model at the trigger frame and takes the matrix of the
// entry's node with the entry's translation, rotation (degrees) and scale
// after it; the model is set back to the frame it was at afterwards. An
// entry with a negative trigger frame fires every frame and never at a
// wrap. The notice is (3, trigger frame, 0, node): a callback value is 32
// bits, too narrow for the matrix's address on this machine, so the matrix
// stays with the module (noticeMatrix, the one of the last notice).
class _fnmSimpleNoticeByMotion : public _fnmApplyingBase {
 public:
  static constexpr u32 kEntryWords = 3;       // trigger frame, value 1, value 2
  static constexpr u32 kNodeEntryWords = 11;  // trigger, node, translation, rotation, scale

  struct Entry {
    f32 trigger;
    s32 value1, value2;  // 603
    s32 node;            // 604
    KfVector translation, scale;
    ZvRotation rotation;
  };

  _fnmSimpleNoticeByMotion(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, bool withNode = false);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmSimpleNoticeByMotion>(t, b, l);
  }
  static u32 GetId() { return 603; }
  void ExecCalling1st(ZvMatrix*, float) override {}
  void ExecCallingNow(ZvMatrix*, float) override;
  void ExecCallingAfter(ZvMatrix*, float) override {}

  const ZvMatrix& noticeMatrix() const { return m_matrix; }

 private:
  void fire(const Entry& e);

  bool m_withNode;
  std::vector<Entry> m_entries;
  std::unique_ptr<u32[]> m_fired;
  f32 m_frame = 0.0f, m_previous = 0.0f;
  ZvMatrix m_matrix{};
};

class _fnmSimpleNoticeNMByMotion : public _fnmSimpleNoticeByMotion {
 public:
  _fnmSimpleNoticeNMByMotion(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
      : _fnmSimpleNoticeByMotion(t, b, l, true) {}
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmSimpleNoticeNMByMotion>(t, b, l);
  }
  static u32 GetId() { return 604; }
};
