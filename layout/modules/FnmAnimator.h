// The one body of the animating module families: variant templates that
// compute a value every frame and hand it to their family's sink, and the
// goal stepper that walks a list of goal keys.
//
// A family is a policy type F with
//   static constexpr u32 N;           the channels of its value
//   static constexpr u32 kSinkWords;  the block words its sink reads, after
//                                     the variant's own words
//   struct Sink;                      what the sink read from the block
//   static void readSink(Sink&, const FnkMomParam&, u32 word);
//   static bool drawTime(const Sink&);  the value goes to the draw pass only
//   static void apply(const _fnkMomBase*, ZvMatrix*, const Sink&, const FnmValue<N>&);
//   static void draw(const _fnkMomBase*, ZvMatrix*, const Sink&, const FnmValue<N>&);
// and each kind a row (FnmAnimRow) saying where the kinds of the families
// differ, so that no body tests a kind number.
//
// The variants' blocks (words; N channels, S the sink's words):
//   Normal       values N, sink
//   Add, Accel   values N, counter, sink
//   RandomNormal min N, max N, random mode, sink
//   RandomAdd,   min N, max N, random mode, counter, sink
//   RandomAccel
//   Sin          period, (A, B) per channel, phase, counter, sink
//   RandomSin    period min and max, (A min, A max, B min, B max) per
//                channel, phase min and max, random mode, counter, sink
// A block shorter than its variant reads, or a counter word outside 0 to
// 3, disables the module at construction.
#pragma once

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "layout/kernel/FnkMomParam.h"
#include "layout/modules/FnmCommon.h"

template <u32 N>
using FnmValue = std::array<f32, N>;

// Where the kinds of the animating families differ.
struct FnmAnimRow {
  u32 drawMarker = 0;   // state bit set with a draw-time sink (0: none)
  u32 firstMarker = 0;  // state bit set after the first ExecCallingNow (0: none)
  // The time a goal frame leaves to consume after its leg: the frame's step
  // when negative, else this.
  f32 legStep = -1.0f;
  f32 unknownEase = 0.0f;  // the blend factor of an unknown interpolation
  // A goal kind's cycle test: a frame that comes round to its first key
  // disables the module only when no key on the way took time (false), or
  // whatever the keys took (true).
  bool anyCycleDisables = false;
};

template <class F>
class _fnmAnimator : public _fnmApplyingBase {
 public:
  static constexpr u32 N = F::N;
  using Value = FnmValue<N>;

  void Exec(ZvMatrix* m, float) override {
    if (isApplying() && !F::drawTime(m_sink)) F::apply(this, m, m_sink, m_value);
  }
  void Draw(ZvMatrix* m, float) override {
    if (isApplying()) F::draw(this, m, m_sink, m_value);
  }
  const Value& value() const { return m_value; }

 protected:
  _fnmAnimator(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row)
      : _fnmApplyingBase(t, b, l), m_row(row) {}
  // Reads the sink at `word` (checking the block holds it) and marks a
  // draw-time sink. False when the module is disabled.
  bool readSink(const FnkMomParam& p, u32 word) {
    if (!requireWords(p, word + F::kSinkWords)) return false;
    F::readSink(m_sink, p, word);
    if (F::drawTime(m_sink)) {
      flags |= m_row.drawMarker;
      _callState |= CALL_WANTS_DRAW;
    }
    return true;
  }
  bool readCounter(const FnkMomParam& p, u32 word) {
    m_counter = p.s(word);
    if (_fnmCounterUsable(m_counter)) return true;
    disable();
    return false;
  }
  f32 counter() const { return GetGTCounter(static_cast<GT_COUNTER>(m_counter)); }
  bool firstFrameDone() const { return (flags & m_row.firstMarker) != 0; }
  void markFirstFrame() { flags |= m_row.firstMarker; }
  f32 draw(f32 min, f32 max, u32 k) const { return _fnmRandomDraw(this, m_mode, min, max, k); }
  // Mode 3 draws again in a frame that takes time.
  bool drawsAgain(f32 step) const { return m_mode == FNM_RANDOM_EVERY_FRAME && step != 0.0f; }
  static Value read(const FnkMomParam& p, u32 word, u32 stride = 1) {
    Value v{};
    for (u32 c = 0; c < N; ++c) v[c] = p.f(word + c * stride);
    return v;
  }

  const FnmAnimRow& m_row;
  typename F::Sink m_sink{};
  Value m_value{};
  s32 m_counter = 0;
  s32 m_mode = 0;
};

// value = parameter × the frame's step, computed in Exec so that after the
// window the offset follows each later frame's step.
template <class F>
class _fnmNormal : public _fnmAnimator<F> {
  using B = _fnmAnimator<F>;

 public:
  void Exec(ZvMatrix* m, float step) override {
    for (u32 c = 0; c < F::N; ++c) B::m_value[c] = m_param[c] * step;
    B::Exec(m, step);
  }
  void Draw(ZvMatrix* m, float step) override {
    for (u32 c = 0; c < F::N; ++c) B::m_value[c] = m_param[c] * step;
    B::Draw(m, step);
  }

 protected:
  _fnmNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row) : B(t, b, l, row) {
    const FnkMomParam p(this);
    if (!B::readSink(p, F::N)) return;
    m_param = B::read(p, 0);
  }
  typename B::Value m_param{};
};

// value = parameter × t (Add) or × t² / 2 (Accel), t the chosen counter.
template <class F, bool Accel>
class _fnmGrow : public _fnmAnimator<F> {
  using B = _fnmAnimator<F>;

 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    m_copy = m_param;
    B::ExecCalling1st(m, s);
  }
  void ExecCallingNow(ZvMatrix*, float) override {
    const f32 t = B::counter();
    const f32 k = Accel ? t * t * 0.5f : t;
    for (u32 c = 0; c < F::N; ++c) B::m_value[c] = m_copy[c] * k;
  }

 protected:
  _fnmGrow(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row) : B(t, b, l, row) {
    const FnkMomParam p(this);
    if (!B::readSink(p, F::N + 1) || !B::readCounter(p, F::N)) return;
    m_param = B::read(p, 0);
  }
  typename B::Value m_param{}, m_copy{};
};

// The random variants' shared reading: min and max per channel, the mode.
template <class F>
class _fnmRandomBase : public _fnmAnimator<F> {
  using B = _fnmAnimator<F>;

 protected:
  _fnmRandomBase(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row, bool counted)
      : B(t, b, l, row) {
    const FnkMomParam p(this);
    const u32 sink = 2 * F::N + (counted ? 2 : 1);
    if (!B::readSink(p, sink)) return;
    if (counted && !B::readCounter(p, 2 * F::N + 1)) return;
    m_min = B::read(p, 0);
    m_max = B::read(p, F::N);
    B::m_mode = p.s(2 * F::N);
  }
  // One draw per channel, table indices 0 to N − 1.
  void drawAll() {
    for (u32 c = 0; c < F::N; ++c) m_drawn[c] = B::draw(m_min[c], m_max[c], c);
  }
  typename B::Value m_min{}, m_max{}, m_drawn{};
};

// value = drawn × the frame's step; mode 3 draws again every frame after
// the first.
template <class F>
class _fnmRandomNormal : public _fnmRandomBase<F> {
  using B = _fnmRandomBase<F>;

 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    B::drawAll();
    B::ExecCalling1st(m, s);
  }
  void ExecCallingNow(ZvMatrix*, float step) override {
    if (B::drawsAgain(step) && B::firstFrameDone()) B::drawAll();
    for (u32 c = 0; c < F::N; ++c) B::m_value[c] = B::m_drawn[c] * step;
    B::markFirstFrame();
  }

 protected:
  _fnmRandomNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row)
      : B(t, b, l, row, false) {}
};

// A drawn speed: value = speed × t at the start, then + speed × step from
// the second frame on.
template <class F>
class _fnmRandomAdd : public _fnmRandomBase<F> {
  using B = _fnmRandomBase<F>;

 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    B::drawAll();
    const f32 t = B::counter();
    for (u32 c = 0; c < F::N; ++c) B::m_value[c] = B::m_drawn[c] * t;
    B::ExecCalling1st(m, s);
  }
  void ExecCallingNow(ZvMatrix*, float step) override {
    if (B::firstFrameDone()) {
      if (B::drawsAgain(step)) B::drawAll();
      for (u32 c = 0; c < F::N; ++c) B::m_value[c] += B::m_drawn[c] * step;
    }
    B::markFirstFrame();
  }

 protected:
  _fnmRandomAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row)
      : B(t, b, l, row, true) {}
};

// A drawn acceleration a: the value follows a × t² / 2 through per-frame
// increments; with counter word 0 it starts from zero.
template <class F>
class _fnmRandomAccel : public _fnmRandomBase<F> {
  using B = _fnmRandomBase<F>;

 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    B::drawAll();
    if (B::m_counter != 0) {
      const f32 t = B::counter();
      for (u32 c = 0; c < F::N; ++c) B::m_value[c] = B::m_drawn[c] * (t * 0.5f * t);
    }
    B::ExecCalling1st(m, s);
  }
  void ExecCallingNow(ZvMatrix*, float step) override {
    if (B::firstFrameDone()) {
      if (B::drawsAgain(step)) B::drawAll();
      for (u32 c = 0; c < F::N; ++c) B::m_value[c] += m_increment[c];
    }
    const f32 t = B::counter();
    const f32 grow = (t + step) * (t + step) - t * t;
    for (u32 c = 0; c < F::N; ++c) m_increment[c] = B::m_drawn[c] * 0.5f * grow;
    B::markFirstFrame();
  }

 protected:
  _fnmRandomAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row)
      : B(t, b, l, row, true) {}
  typename B::Value m_increment{};
};

// The sine between two extremes per channel: centre + amplitude × the
// quantised sine of (t × 360 / period + phase). A period of 0 or one that
// is not finite would make the angle undefined: the module is disabled
// when its window opens.
template <class F>
class _fnmSineBase : public _fnmAnimator<F> {
  using B = _fnmAnimator<F>;

 protected:
  using B::B;
  void setUpSine(f32 period, const typename B::Value& a, const typename B::Value& b, f32 phase) {
    m_speed = 360.0f / period;
    m_phase = phase;
    if (!std::isfinite(m_speed) || !std::isfinite(period)) B::disable();
    for (u32 c = 0; c < F::N; ++c) {
      m_centre[c] = (a[c] + b[c]) * 0.5f;
      m_amplitude[c] = std::fabs(a[c] - b[c]) * 0.5f;
    }
  }
  void setResult() {
    const f32 s = _fnmQuantisedSin(B::counter() * m_speed + m_phase);
    for (u32 c = 0; c < F::N; ++c) B::m_value[c] = m_centre[c] + m_amplitude[c] * s;
  }
  f32 m_speed = 0.0f, m_phase = 0.0f;
  typename B::Value m_centre{}, m_amplitude{};
};

template <class F>
class _fnmSin : public _fnmSineBase<F> {
  using B = _fnmSineBase<F>;

 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    B::setUpSine(m_period, m_a, m_b, m_phaseParam);
    B::ExecCalling1st(m, s);
  }
  void ExecCallingNow(ZvMatrix*, float) override {
    if (!B::isDisabled()) B::setResult();
  }

 protected:
  _fnmSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row) : B(t, b, l, row) {
    const FnkMomParam p(this);
    if (!B::readSink(p, 2 * F::N + 3) || !B::readCounter(p, 2 * F::N + 2)) return;
    m_period = p.f(0);
    m_a = B::read(p, 1, 2);
    m_b = B::read(p, 2, 2);
    m_phaseParam = p.f(2 * F::N + 1);
  }
  f32 m_period = 0.0f, m_phaseParam = 0.0f;
  typename B::Value m_a{}, m_b{};
};

template <class F>
class _fnmRandomSin : public _fnmSineBase<F> {
  using B = _fnmSineBase<F>;

 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    drawParams();
    if (!B::isDisabled()) B::setResult();
    B::ExecCalling1st(m, s);
  }
  void ExecCallingNow(ZvMatrix*, float step) override {
    if (B::firstFrameDone() && B::drawsAgain(step)) drawParams();
    if (!B::isDisabled()) B::setResult();
    B::markFirstFrame();
  }

 protected:
  _fnmRandomSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row) : B(t, b, l, row) {
    const FnkMomParam p(this);
    const u32 phase = 2 + 4 * F::N;
    if (!B::readSink(p, phase + 4) || !B::readCounter(p, phase + 3)) return;
    for (u32 i = 0; i < 2 + 4 * F::N + 2; ++i) m_words[i] = p.f(i);
    B::m_mode = p.s(phase + 2);
  }
  // Period (table index 0), extremes B (1 to N), extremes A (N + 1 to 2N),
  // phase (2N + 1).
  void drawParams() {
    typename B::Value a{}, b{};
    const f32 period = B::draw(m_words[0], m_words[1], 0);
    for (u32 c = 0; c < F::N; ++c) b[c] = B::draw(m_words[4 + 4 * c], m_words[5 + 4 * c], 1 + c);
    for (u32 c = 0; c < F::N; ++c) a[c] = B::draw(m_words[2 + 4 * c], m_words[3 + 4 * c], 1 + F::N + c);
    const u32 phase = 2 + 4 * F::N;
    B::setUpSine(period, a, b, B::draw(m_words[phase], m_words[phase + 1], 1 + 2 * F::N));
  }
  f32 m_words[2 + 4 * F::N + 2] = {};
};

// Where a goal kind stands on its key list: key index, remaining time of the
// current leg, the time the next frame consumes.
struct FnmGoalState {
  u32 key = 0;
  f32 remaining = 0.0f;
  f32 consume = 0.0f;
};

enum FNM_GOAL_STEP : u8 {
  FNM_GOAL_LEG,      // inside a leg: blend by the remaining time
  FNM_GOAL_HOLD,     // a key that does not continue was reached: hold its goal
  FNM_GOAL_DISABLE,  // the frame ran through the whole cycle
};

// One frame of stepping. Keys is a type with
//   u32 count() const; bool continues() const (the current key's flag);
//   bool take(u32 key): makes the key current (its duration the remaining
//   time), true when it takes time.
// While the time to consume covers the leg: a key that does not continue
// holds; else the next key (0 after the last) is taken; coming round to the
// first key of the frame disables, when no key on the way took time (or
// always, for the rows that say so). Then the leg's remaining time loses
// what was consumed, and the next frame consumes the row's leg step (or
// this frame's step).
//
// A frame's time comes from a counter the layout sets, and may span many
// cycles of the keys (or be far larger than their durations, which then
// vanish in it): once a whole cycle has gone by within the frame, only the
// rest of the time after whole cycles is walked, so a frame steps through
// at most three cycles. A time that is not finite, a cycle that takes no
// time or less, or keys of negative durations that would keep a frame
// walking past three cycles, disable the module.
template <class Keys>
FNM_GOAL_STEP _fnmGoalStep(FnmGoalState& s, Keys& keys, const FnmAnimRow& row, f32 step) {
  if (!std::isfinite(s.consume)) return FNM_GOAL_DISABLE;
  const u32 first = s.key;
  bool timed = false;
  bool lapped = false;  // the first key came round once
  f32 cycle = 0.0f;     // the durations walked since it did
  u32 walked = 0;
  while (s.consume >= s.remaining) {
    if (!keys.continues()) return FNM_GOAL_HOLD;
    if (++walked > 3 * keys.count() + 2) return FNM_GOAL_DISABLE;
    s.consume -= s.remaining;
    cycle += s.remaining;
    s.key = s.key + 1 >= keys.count() ? 0 : s.key + 1;
    if (row.anyCycleDisables && s.key == first) return FNM_GOAL_DISABLE;
    timed = keys.take(s.key) || timed;
    if (s.key != first) continue;
    if (!timed) return FNM_GOAL_DISABLE;
    if (lapped) {
      if (!(cycle > 0.0f) || !std::isfinite(cycle)) return FNM_GOAL_DISABLE;
      s.consume = std::fmod(s.consume, cycle);
    }
    lapped = true;
    cycle = 0.0f;
  }
  s.remaining -= s.consume;
  s.consume = row.legStep < 0.0f ? step : row.legStep;
  return FNM_GOAL_LEG;
}

// The index a control callback jumps to: code 0 the current key's jump
// index, code 1 the given one; -1 for any other code or an index outside
// the list.
inline s32 _fnmGoalJump(s32 code, s32 index, s32 currentJump, u32 count) {
  const s32 to = code == 0 ? currentJump : code == 1 ? index : -1;
  return to >= 0 && static_cast<u32>(to) < count ? to : -1;
}

// The key list of a goal kind, copied whole at construction: W words a
// key. Empty (and the module to be disabled) when the list is empty or any
// entry lies outside the layout.
template <u32 W>
struct FnmKeyList {
  using Key = std::array<u32, W>;
  std::vector<Key> keys;

  bool read(const FnkMomParam& p, u32 word) {
    const u32 n = p.listCount(word);
    for (u32 k = 0; k < n; ++k) {
      const u32* data = p.listData(word, k, W);
      if (data == nullptr) {
        keys.clear();
        return false;
      }
      Key key{};
      for (u32 w = 0; w < W; ++w) key[w] = data[w];
      keys.push_back(key);
    }
    return !keys.empty();
  }
  u32 count() const { return static_cast<u32>(keys.size()); }
  static f32 f(const Key& k, u32 w) {
    f32 v;
    static_assert(sizeof v == sizeof k[w]);
    std::memcpy(&v, &k[w], 4);
    return v;
  }
  static s32 s(const Key& k, u32 w) { return static_cast<s32>(k[w]); }
};
