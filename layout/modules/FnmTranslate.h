// The translate kinds 0 to 11: each frame a vector that moves the leaf
// matrix, which the leaf builds afresh every frame, so what a kind applies
// is its own vector and any growth over time lives in that vector.
//
//   0 Normal        parameter × the frame's step
//   1 Add           speed × counter
//   2 Accel         acceleration × counter² / 2
//   3 RandomNormal  a drawn vector × the frame's step
//   4 RandomAdd     a running sum of a drawn speed × the step
//   5 RandomAccel   the running integral of a drawn acceleration
//   6 Sin           a sine per axis between two extremes
//   7 RandomSin     the same with drawn period, extremes and phase
//   8 Goal          a position moving through goal keys
//   9 Spline        a spline of the counter through its keys
//  10 AddGoal       a running sum of a speed moving through goal keys
//  11 RandomGoal    a position moving through drawn goal keys
//
// Kinds 0 to 7 and 9 hand their vector to the base's vector types (0 along
// the leaf's axes, 1 and 2 in the parent's space, 3 and 4 in the camera's,
// changing nothing without a current camera); types 5 and 6 go to the draw
// pass only, which moves nothing. Kinds 8 and 11 move the leaf by the goal
// space of each key: 0 along the leaf's axes, 1 to a position in the
// parent's space, 2 by an offset from the leaf's position, −1 to a point in
// the space of a node of the branch's coordinate object; another space, or
// −1 without a coordinate object, uses the goal as given. Kind 10 moves
// the leaf along its axes.
//
// Empty key lists (fewer than two keys for the spline), a key outside the
// layout and goal cycles whose keys take no time disable the module.
// ControlCallback(0, ·) jumps to the current key's jump index, (1, n) to
// key n, starting a leg from where the module stands. Main thread only.
#pragma once

#include <memory>

#include "layout/math/ZvInterpolation.h"
#include "layout/modules/FnmAnimator.h"

// The family policy of the translate kinds: a vector of three channels,
// whose sink is a vector type and a draw word.
struct FnmTranslateFamily : FnmFloatValues {
  static constexpr u32 N = 3;
  static constexpr u32 kSinkWords = 2;
  struct Sink {
    s32 type = 0;
    s32 drawWord = 0;
  };
  static void readSink(Sink& s, const FnkMomParam& p, u32 word) {
    s.type = p.s(word);
    s.drawWord = p.s(word + 1);
  }
  static bool drawTime(const Sink& s) {
    return s.type == _fnkMomBase::TRANS_VEC_DRAW_5 || s.type == _fnkMomBase::TRANS_VEC_DRAW_6;
  }
  static KfVector vector(const FnmValue<3>& v) { return {v[0], v[1], v[2], 0.0f}; }
  static void apply(const _fnkMomBase* m, ZvMatrix* matrix, const Sink& s, const FnmValue<3>& v) {
    const KfVector k = vector(v);
    m->CalcTranslateVectorMain(matrix, static_cast<_fnkMomBase::TRANS_VEC_TYPE>(s.type), &k, 0);
  }
  static void draw(const _fnkMomBase* m, ZvMatrix* matrix, const Sink& s, const FnmValue<3>& v) {
    const KfVector k = vector(v);
    m->CalcTranslateVectorDraw(matrix, static_cast<_fnkMomBase::TRANS_VEC_TYPE>(s.type), &k, s.drawWord);
  }
};

// The rows of the translate kinds.
struct FnmTranslateRows {
  static constexpr u32 kMarkerBit0 = 0x1, kMarkerBit1 = 0x2;
  static constexpr FnmAnimRow kPlain{.drawMarker = kMarkerBit0, .stepInExec = true};  // 0, 1, 2, 6, 9
  static constexpr FnmAnimRow kRandom{kMarkerBit1, kMarkerBit0};                      // 3, 4, 5, 7
  static constexpr FnmAnimRow kGoal{};                                                // 8
  static constexpr FnmAnimRow kAddGoal{0, 0, 1.0f, 0.0f, true};                       // 10
  static constexpr FnmAnimRow kRandomGoal{0, kMarkerBit0};                            // 11
};

#define FNM_TRANSLATE_KIND(name, base, row, id)                                                                \
  class name : public base<FnmTranslateFamily> {                                                               \
   public:                                                                                                     \
    name(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : base(t, b, l, FnmTranslateRows::row) {} \
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {                    \
      return FnkMomMake<name>(t, b, l);                                                                        \
    }                                                                                                          \
    static u32 GetId() { return id; }                                                                          \
  };
FNM_TRANSLATE_KIND(_fnmTranslateNormal, _fnmNormal, kPlain, 0)
FNM_TRANSLATE_KIND(_fnmTranslateRandomNormal, _fnmRandomNormal, kRandom, 3)
FNM_TRANSLATE_KIND(_fnmTranslateRandomAdd, _fnmRandomAdd, kRandom, 4)
FNM_TRANSLATE_KIND(_fnmTranslateRandomAccel, _fnmRandomAccel, kRandom, 5)
FNM_TRANSLATE_KIND(_fnmTranslateSin, _fnmSin, kPlain, 6)
FNM_TRANSLATE_KIND(_fnmTranslateRandomSin, _fnmRandomSin, kRandom, 7)
#undef FNM_TRANSLATE_KIND

class _fnmTranslateAdd : public _fnmAdd<FnmTranslateFamily> {
 public:
  _fnmTranslateAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
      : _fnmGrow(t, b, l, FnmTranslateRows::kPlain) {}
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmTranslateAdd>(t, b, l);
  }
  static u32 GetId() { return 1; }
};

class _fnmTranslateAccel : public _fnmAccel<FnmTranslateFamily> {
 public:
  _fnmTranslateAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
      : _fnmGrow(t, b, l, FnmTranslateRows::kPlain) {}
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmTranslateAccel>(t, b, l);
  }
  static u32 GetId() { return 2; }
};

// Kinds 8 and 11: a position moving through goal keys, each in its goal
// space; the start of a leg is converted between the spaces of the key left
// and the key taken, so a leg starts where the leaf stood.
class _fnmTranslateGoalBase : public _fnmAnimator<FnmTranslateFamily> {
 public:
  void ExecCalling1st(ZvMatrix* m, float s) override;
  void ExecCallingNow(ZvMatrix* m, float step) override;
  void Exec(ZvMatrix* m, float) override;
  void ControlCallback(s32 code, s32 index) override;

  u32 keyIndex() const { return m_state.key; }
  const Value& goal() const { return m_goal; }
  f32 duration() const { return m_leg.duration; }
  f32 exponent() const { return m_leg.exponent; }

 protected:
  // The fields a key gives the stepping.
  struct Leg {
    f32 duration = 0.0f, exponent = 0.0f;
    s32 interpolation = 0, ease = 0, space = 0, node = 0, jump = -1;
    bool continues = false;
  };
  _fnmTranslateGoalBase(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row);
  // Makes key k current with a draw of its duration (or without: the
  // duration kept); true when it takes time.
  virtual bool take(u32 k, bool drawDuration) = 0;
  virtual u32 keyCount() const = 0;
  // Before the stepping of a frame (kind 11's goal drawn again).
  virtual void beforeStep(float) {}
  KfVector startPosition(const ZvMatrix* m) const;
  KfVector endPosition(const ZvMatrix* m) const;

  Value m_start{}, m_goal{};
  bool m_previousSpaceZero = true;
  FnmGoalState m_state;
  Leg m_leg;

 private:
  struct Keys {
    _fnmTranslateGoalBase* self;
    u32 count() const { return self->keyCount(); }
    bool continues() const { return self->m_leg.continues; }
    bool take(u32 k) { return self->take(k, true); }
  };
};

class _fnmTranslateGoal : public _fnmTranslateGoalBase {
 public:
  _fnmTranslateGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmTranslateGoal>(t, b, l);
  }
  static u32 GetId() { return 8; }

 private:
  bool take(u32 k, bool drawDuration) override;
  u32 keyCount() const override { return m_keys.count(); }
  FnmKeyList<11> m_keys;
};

class _fnmTranslateRandomGoal : public _fnmTranslateGoalBase {
 public:
  _fnmTranslateRandomGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmTranslateRandomGoal>(t, b, l);
  }
  static u32 GetId() { return 11; }

 private:
  bool take(u32 k, bool drawDuration) override;
  u32 keyCount() const override { return m_keys.count(); }
  void beforeStep(float step) override;
  FnmKeyList<16> m_keys;
};

// Kind 10: the speed moves through the keys, the vector is its running
// total, moving the leaf along its axes; the keys advance by 1.0 a frame
// whatever the step.
class _fnmTranslateAddGoal : public _fnmAddGoal<FnmTranslateFamily> {
 public:
  _fnmTranslateAddGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
      : _fnmAddGoal(t, b, l, FnmTranslateRows::kAddGoal) {}
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmTranslateAddGoal>(t, b, l);
  }
  static u32 GetId() { return 10; }
};

// Kind 9: a spline through keys placed at the running sum of their spans.
class _fnmTranslateSpline : public _fnmAnimator<FnmTranslateFamily> {
 public:
  _fnmTranslateSpline(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmTranslateSpline>(t, b, l);
  }
  static u32 GetId() { return 9; }

  void ExecCalling1st(ZvMatrix* m, float s) override;
  void ExecCallingNow(ZvMatrix* m, float) override;
  void Draw(ZvMatrix* m, float s) override;

 private:
  FnmKeyList<9> m_keys;
  ZvInterpolationKBSpline m_spline;
  ZvMatrix m_debug{};
};
