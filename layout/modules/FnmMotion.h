// Kind 500 _fnmMotionSet: plays a sequence of motions on what its leaf
// carries (a model leaf's model, a sprite leaf's pattern, a camera, screen
// or light leaf's motion) and may call the trunk's message callback at the
// end of every motion.
//
// The block: sequence (0 the entries in order, 1 an entry picked at every
// change, 2 one picked at the start and repeated), repeats of the whole
// sequence (0 once, negative without end), pick source (0 the own counter,
// 1 the branch counter, both through the easy random table; 2 a Mersenne
// Twister number), link flag and duration, the entry list, the notice flag
// and its two values. An entry (kFnmMotionEntryWords words): resource
// number, speed (frames a time step, negative backwards), start and end
// frames (negative: the motion's own ends), loops (0 play once and hold,
// a positive count counts down, negative endless), the resource form (model:
// 0 a motion, else a morph motion; sprite: the pattern), a counter whose
// value × speed offsets the start, whether that offset takes whole passes
// from the loops, the pause at the loop point, the hold at the end, and
// whether a loop restarts from the motion's first frame.
//
// Notices are (3, own counter, value 1, value 2). Frames and times are in
// time steps of the trunk.
//
// What disables it (no message): a short block, an empty entry list, and
// an entry whose resource is outside its list or not of the kind the leaf
// needs, or a leaf of another kind, when the entry is loaded. A one-frame
// motion (range 0) takes no counter offset; a control naming an entry
// outside the list is ignored. Morph motions and camera motions are called
// as the render layer offers them (they move nothing yet). Main thread only.
#pragma once

#include <vector>

#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkMomKinds.h"

class QvCamera;
class QvLight;
class QvMotion;

inline constexpr u32 kFnmMotionEntryWords = 11;

class _fnmMotionSet : public _fnkMomBase {
 public:
  // State bits.
  static constexpr u32 STATE_FIRST_FRAME = 0x1;  // a running frame has passed
  static constexpr u32 STATE_LINKED = 0x2;
  static constexpr u32 STATE_CREATED = 0x4;  // the module made the object
  static constexpr u32 STATE_BACKWARDS = 0x8;

  _fnmMotionSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  ~_fnmMotionSet() override;
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmMotionSet>(t, b, l);
  }
  static u32 GetId() { return 500; }

  void initializeState(float t) override;
  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix* m, float step) override;
  void ExecCallingAfter(ZvMatrix*, float) override;
  // 0: loads entry `value`; 1 and 2: the bits of `value` as the frame and
  // as the speed.
  void ControlCallback(s32 type, s32 value) override;

  s32 entryIndex() const { return m_index; }
  f32 frame() const { return m_frame; }
  f32 speed() const { return m_speed; }
  s32 loopsLeft() const { return m_loops; }
  u32 state() const { return m_state; }
  QvCamera* createdCamera() const { return m_camera; }
  QvLight* createdLight() const { return m_light; }

 private:
  struct Entry {
    s32 resource;
    f32 speed, start, end;
    s32 loops, form, counter, takeLoops;
    f32 pause, hold;
    s32 fromFirst;
  };

  // Without entries too: a seek clears the disabled flag, not the want of
  // entries.
  bool disabled() const { return (flags & FLAG_FAILED) != 0 || m_entries.empty(); }
  bool ended() const { return (flags & FLAG_ENDED) != 0; }
  s32 pick() const;
  // Chooses and loads an entry: the next one by the sequence with
  // `advance`, else entry `named`. False when nothing was loaded.
  bool load(bool advance, s32 named);
  // The entry's resource for the leaf kind, with its frame count; false
  // (disabled) when there is none.
  bool resolve();
  void frames();
  void apply(ZvMatrix* m);
  void applyCamera(ZvMatrix* m);
  void advance(f32 step);
  void notify() const;
  void release();

  s32 m_sequence = 0, m_repeats = 0, m_source = 0, m_link = 0;
  f32 m_linkDuration = 0.0f;
  s32 m_notify = 0, m_value1 = 0, m_value2 = 0;
  std::vector<Entry> m_entries;

  s32 m_index = 0;
  Entry m_entry{};
  f32 m_frame = 0.0f, m_loopStart = 0.0f, m_end = 0.0f, m_speed = 0.0f, m_count = 0.0f;
  f32 m_pause = 0.0f, m_hold = 0.0f, m_linkTime = 0.0f;
  s32 m_loops = 0;
  bool m_openEnd = false;
  void* m_resource = nullptr;  // the motion (or the sprite's pattern record)
  QvCamera* m_camera = nullptr;
  QvLight* m_light = nullptr;
  u32 m_state = 0;
};
