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
//   static void apply(const _fnkMomBase*, ZvMatrix*, const Sink&, const Result&);
//   static void draw(const _fnkMomBase*, ZvMatrix*, const Sink&, const Result&);
// and a value policy (FnmFloatValues gives the plain one):
//   using Stored;                     what a channel of the result holds
//   static Stored quantise(f32);      a computed value as the family keeps it
//   static void accumulate(Stored&, f32);  a running sum's increment, kept
//                                     as quantise keeps it before it is added
//   static constexpr f32 kUnit;       the start of the running and growing
//                                     values (and of the goal kinds' goal)
//   static constexpr bool kUniform;   the random variants read a uniform
//                                     flag before the sink: one draw (table
//                                     index 0, the x range) for every channel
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

// The plain value policy: floats kept as computed.
struct FnmFloatValues {
  using Stored = f32;
  static constexpr f32 kUnit = 0.0f;
  static constexpr bool kUniform = false;
  static f32 quantise(f32 v) { return v; }
  static void accumulate(f32& total, f32 v) { total += v; }
};

// The word of the record where a family's blocks start (the variants' word
// 0): a family may put words of its own first (kBlockOffset), else 0.
template <class F>
inline constexpr u32 FnmBlockOffset = [] {
  if constexpr (requires { F::kBlockOffset; }) {
    return u32{F::kBlockOffset};
  } else {
    return u32{0};
  }
}();

// A family whose sine runs from extreme B at its low point to extreme A at
// its high point, whichever is larger (kSignedSine), rather than between
// the smaller and the larger extreme.
template <class F>
inline constexpr bool FnmSignedSine = [] {
  if constexpr (requires { F::kSignedSine; }) {
    return bool{F::kSignedSine};
  } else {
    return false;
  }
}();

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
  // Normal: the value follows each frame's step where it is applied (true),
  // or is fixed by the last frame of the window (false).
  bool stepInExec = false;
  // Add and Accel: a running sum from the start value, added to each frame
  // (true), or the closed form of the counter every frame (false).
  bool runningGrow = false;
  // The running acceleration's increment is taken once more times the step.
  bool accelTimesStep = false;
  // A goal kind sets its goal state up at every window entry (true) rather
  // than once at construction.
  bool goalRestarts = false;
  // A goal kind goes on applying its last value after it disabled itself.
  bool appliesDisabled = false;
};

template <class F>
class _fnmAnimator : public _fnmApplyingBase {
 public:
  static constexpr u32 N = F::N;
  using Value = FnmValue<N>;
  using Result = std::array<typename F::Stored, N>;

  void Exec(ZvMatrix* m, float) override {
    if (isApplying() && !F::drawTime(m_sink)) F::apply(this, m, m_sink, m_value);
  }
  void Draw(ZvMatrix* m, float) override {
    if (isApplying()) F::draw(this, m, m_sink, m_value);
  }
  const Result& value() const { return m_value; }

 protected:
  _fnmAnimator(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row)
      : _fnmApplyingBase(t, b, l), m_row(row) {
    setUnit();
  }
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
  // A row without a first-frame marker counts every frame as after the
  // first.
  bool firstFrameDone() const { return m_row.firstMarker == 0 || (flags & m_row.firstMarker) != 0; }
  void markFirstFrame() { flags |= m_row.firstMarker; }
  f32 draw(f32 min, f32 max, u32 k) const { return _fnmRandomDraw(this, m_mode, min, max, k); }
  // Mode 3 draws again in a frame that takes time.
  bool drawsAgain(f32 step) const { return m_mode == FNM_RANDOM_EVERY_FRAME && step != 0.0f; }
  static Value read(const FnkMomParam& p, u32 word, u32 stride = 1) {
    Value v{};
    for (u32 c = 0; c < N; ++c) v[c] = p.f(word + c * stride);
    return v;
  }
  void set(const Value& v) {
    for (u32 c = 0; c < N; ++c) m_value[c] = F::quantise(v[c]);
  }
  void setUnit() {
    for (auto& v : m_value) v = F::quantise(F::kUnit);
  }

  // The running sums. The start: the unit + rate × t, or + a × t² / 2 when
  // accelerating (which keeps the value as it stands with counter word 0).
  void runStart(const Value& rate, bool accel) {
    if (accel && m_counter == 0) return;
    const f32 t = counter();
    const f32 k = accel ? t * 0.5f * t : t;
    for (u32 c = 0; c < N; ++c) m_value[c] = F::quantise(F::kUnit + rate[c] * k);
  }
  // A frame of speed: + rate × step, from the second frame on.
  void runAdd(const Value& rate, f32 step) {
    if (firstFrameDone())
      for (u32 c = 0; c < N; ++c) F::accumulate(m_value[c], rate[c] * step);
    markFirstFrame();
  }
  // A frame of acceleration a: the increment computed the frame before is
  // added (from the second frame on), then the next one, a × ((t + dt)² −
  // t²) / 2, is computed. `redraw` runs before the add.
  template <class Redraw>
  void runAccel(const Value& a, f32 step, Redraw redraw) {
    if (firstFrameDone()) {
      redraw();
      for (u32 c = 0; c < N; ++c) F::accumulate(m_value[c], m_increment[c]);
    }
    const f32 t = counter();
    const f32 grow = ((t + step) * (t + step) - t * t) * (m_row.accelTimesStep ? step : 1.0f);
    for (u32 c = 0; c < N; ++c) m_increment[c] = a[c] * 0.5f * grow;
    markFirstFrame();
  }

  const FnmAnimRow& m_row;
  typename F::Sink m_sink{};
  Result m_value{};
  Value m_increment{};
  s32 m_counter = 0;
  s32 m_mode = 0;
  bool m_uniform = false;
};

// value = parameter × the frame's step: computed where it is applied, so
// that after the window the value follows each later frame's step, or (rows
// without stepInExec) in each frame of the window, so that it keeps the
// last one's.
template <class F>
class _fnmNormal : public _fnmAnimator<F> {
  using B = _fnmAnimator<F>;

 public:
  void ExecCallingNow(ZvMatrix*, float step) override {
    if (!B::m_row.stepInExec) setStep(step);
  }
  void Exec(ZvMatrix* m, float step) override {
    if (B::m_row.stepInExec) setStep(step);
    B::Exec(m, step);
  }
  void Draw(ZvMatrix* m, float step) override {
    if (B::m_row.stepInExec) setStep(step);
    B::Draw(m, step);
  }

 protected:
  _fnmNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row) : B(t, b, l, row) {
    const FnkMomParam p(this, FnmBlockOffset<F>);
    if (!B::readSink(p, F::N)) return;
    m_param = B::read(p, 0);
  }
  void setStep(f32 step) {
    for (u32 c = 0; c < F::N; ++c) B::m_value[c] = F::quantise(m_param[c] * step);
  }
  typename B::Value m_param{};
};

// value = the unit + parameter × t (Add) or × t² / 2 (Accel), t the chosen
// counter; or, in the running rows, that at the window's start and then
// the running sum of the random variants (without the draws).
template <class F, bool Accel>
class _fnmGrow : public _fnmAnimator<F> {
  using B = _fnmAnimator<F>;

 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    m_copy = m_param;
    if (B::m_row.runningGrow) B::runStart(m_param, Accel);
    B::ExecCalling1st(m, s);
  }
  void ExecCallingNow(ZvMatrix*, float step) override {
    if (B::m_row.runningGrow) {
      if (Accel) {
        B::runAccel(m_param, step, [] {});
      } else {
        B::runAdd(m_param, step);
      }
      return;
    }
    const f32 t = B::counter();
    const f32 k = Accel ? t * t * 0.5f : t;
    for (u32 c = 0; c < F::N; ++c) B::m_value[c] = F::quantise(F::kUnit + m_copy[c] * k);
  }

 protected:
  _fnmGrow(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row) : B(t, b, l, row) {
    const FnkMomParam p(this, FnmBlockOffset<F>);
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
    const FnkMomParam p(this, FnmBlockOffset<F>);
    const u32 own = 2 * F::N + (counted ? 2 : 1);
    if (!B::readSink(p, own + (F::kUniform ? 1 : 0))) return;
    if (counted && !B::readCounter(p, 2 * F::N + 1)) return;
    m_min = B::read(p, 0);
    m_max = B::read(p, F::N);
    B::m_mode = p.s(2 * F::N);
    if (F::kUniform) B::m_uniform = p.s(own) != 0;
  }
  // One draw per channel, table indices 0 to N − 1; with the uniform flag
  // one draw of the first channel's range for all.
  void drawAll() {
    if (B::m_uniform) {
      m_drawn.fill(B::draw(m_min[0], m_max[0], 0));
      return;
    }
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
    setStep(step);
    B::markFirstFrame();
  }
  // Rows with stepInExec take the step of the frame that applies, as Normal.
  void Exec(ZvMatrix* m, float step) override {
    if (B::m_row.stepInExec) setStep(step);
    B::Exec(m, step);
  }

 protected:
  _fnmRandomNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row)
      : B(t, b, l, row, false) {}
  void setStep(f32 step) {
    for (u32 c = 0; c < F::N; ++c) B::m_value[c] = F::quantise(B::m_drawn[c] * step);
  }
};

// A drawn speed: value = the unit + speed × t at the start, then + speed ×
// step from the second frame on.
template <class F>
class _fnmRandomAdd : public _fnmRandomBase<F> {
  using B = _fnmRandomBase<F>;

 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    B::drawAll();
    B::runStart(B::m_drawn, false);
    B::ExecCalling1st(m, s);
  }
  void ExecCallingNow(ZvMatrix*, float step) override {
    if (B::firstFrameDone() && B::drawsAgain(step)) B::drawAll();
    B::runAdd(B::m_drawn, step);
  }

 protected:
  _fnmRandomAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row)
      : B(t, b, l, row, true) {}
};

// A drawn acceleration a: the value follows the unit + a × t² / 2 through
// per-frame increments; with counter word 0 it starts from where it stands.
template <class F>
class _fnmRandomAccel : public _fnmRandomBase<F> {
  using B = _fnmRandomBase<F>;

 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    B::drawAll();
    B::runStart(B::m_drawn, true);
    B::ExecCalling1st(m, s);
  }
  void ExecCallingNow(ZvMatrix*, float step) override {
    B::runAccel(B::m_drawn, step, [this, step] {
      if (B::drawsAgain(step)) B::drawAll();
    });
  }

 protected:
  _fnmRandomAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row)
      : B(t, b, l, row, true) {}
};

template <class F>
using _fnmAdd = _fnmGrow<F, false>;
template <class F>
using _fnmAccel = _fnmGrow<F, true>;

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
      m_amplitude[c] = FnmSignedSine<F> ? (a[c] - b[c]) * 0.5f : std::fabs(a[c] - b[c]) * 0.5f;
    }
  }
  void setResult() {
    const f32 s = _fnmQuantisedSin(B::counter() * m_speed + m_phase);
    for (u32 c = 0; c < F::N; ++c) B::m_value[c] = F::quantise(m_centre[c] + m_amplitude[c] * s);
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
    const FnkMomParam p(this, FnmBlockOffset<F>);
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
    const FnkMomParam p(this, FnmBlockOffset<F>);
    const u32 phase = 2 + 4 * F::N;
    if (!B::readSink(p, phase + 4 + (F::kUniform ? 1 : 0)) || !B::readCounter(p, phase + 3)) return;
    for (u32 i = 0; i < 2 + 4 * F::N + 2; ++i) m_words[i] = p.f(i);
    B::m_mode = p.s(phase + 2);
    if (F::kUniform) B::m_uniform = p.s(phase + 4) != 0;
  }
  // Period (table index 0), extremes B (1 to N), extremes A (N + 1 to 2N),
  // phase (2N + 1); with the uniform flag the first channel's extremes B
  // (index 1) and A (index 2) for all, and the phase index 3.
  void drawParams() {
    typename B::Value a{}, b{};
    const f32 period = B::draw(m_words[0], m_words[1], 0);
    const u32 phase = 2 + 4 * F::N;
    if (B::m_uniform) {
      b.fill(B::draw(m_words[4], m_words[5], 1));
      a.fill(B::draw(m_words[2], m_words[3], 2));
      B::setUpSine(period, a, b, B::draw(m_words[phase], m_words[phase + 1], 3));
      return;
    }
    for (u32 c = 0; c < F::N; ++c) b[c] = B::draw(m_words[4 + 4 * c], m_words[5 + 4 * c], 1 + c);
    for (u32 c = 0; c < F::N; ++c) a[c] = B::draw(m_words[2 + 4 * c], m_words[3 + 4 * c], 1 + F::N + c);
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

// Words of a vector goal key: goal per channel, interpolation, duration,
// exponent, ease selector, continue flag, jump index.
enum FNM_VECTOR_KEY : u32 {
  FNM_VK_INTERPOLATION = 3,
  FNM_VK_DURATION,
  FNM_VK_EXPONENT,
  FNM_VK_EASE,
  FNM_VK_CONTINUE,
  FNM_VK_JUMP,
  FNM_VK_WORDS
};
// Words of a vector random goal key: goal min and max per channel, then
// interpolation, duration min and max, exponent min and max, ease
// selector, continue flag, jump index.
enum FNM_RANDOM_KEY : u32 {
  FNM_RK_INTERPOLATION = 6,
  FNM_RK_DURATION_MIN,
  FNM_RK_DURATION_MAX,
  FNM_RK_EXPONENT_MIN,
  FNM_RK_EXPONENT_MAX,
  FNM_RK_EASE,
  FNM_RK_CONTINUE,
  FNM_RK_JUMP,
  FNM_RK_WORDS
};

// The same words for a value of N channels: the goal (or its min and max)
// per channel, then the fields above in that order.
template <u32 N>
struct FnmKeyWords {
  static constexpr u32 kInterpolation = N, kDuration = N + 1, kExponent = N + 2, kEase = N + 3, kContinue = N + 4,
                       kJump = N + 5, kWords = N + 6;
};
template <u32 N>
struct FnmRandomKeyWords {
  static constexpr u32 kInterpolation = 2 * N, kDurationMin = 2 * N + 1, kDurationMax = 2 * N + 2,
                       kExponentMin = 2 * N + 3, kExponentMax = 2 * N + 4, kEase = 2 * N + 5, kContinue = 2 * N + 6,
                       kJump = 2 * N + 7, kWords = 2 * N + 8;
};
static_assert(FnmKeyWords<3>::kWords == FNM_VK_WORDS && FnmKeyWords<3>::kJump == FNM_VK_JUMP);
static_assert(FnmRandomKeyWords<3>::kWords == FNM_RK_WORDS && FnmRandomKeyWords<3>::kJump == FNM_RK_JUMP);

// A value moving through goal keys (Random false: vector goal keys; true:
// vector random goal keys, drawn as each is taken), from the unit: the
// current value A blends from the start S to the goal G over each leg, and
// the result is A as the family keeps it.
//
// Blocks: the key list, (the random mode,) the counter, (the uniform
// flag); the family's sink stays as it starts. The goal state is set up at construction, or at every
// window entry in the rows that restart. ControlCallback(0, ·) jumps to the
// current key's jump index, (1, n) to key n, starting a leg from A.
template <class F, bool Random>
class _fnmValueGoal : public _fnmAnimator<F> {
  using B = _fnmAnimator<F>;
  using VK = FnmKeyWords<F::N>;
  using RK = FnmRandomKeyWords<F::N>;
  using L = FnmKeyList<Random ? RK::kWords : VK::kWords>;
  static constexpr u32 kInterpolation = Random ? RK::kInterpolation : VK::kInterpolation;
  static constexpr u32 kEase = Random ? RK::kEase : VK::kEase;
  static constexpr u32 kContinue = Random ? RK::kContinue : VK::kContinue;
  static constexpr u32 kJump = Random ? RK::kJump : VK::kJump;

 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    if (m_keys.count() == 0) return;
    if (B::m_row.goalRestarts) restart();
    m_state.consume = B::counter();
    B::ExecCalling1st(m, s);
  }
  void ExecCallingNow(ZvMatrix*, float step) override {
    // Setting the state back clears the disabled flag: without keys there
    // is still nothing to step through.
    if (B::isDisabled() || m_keys.count() == 0) return;
    if (Random) {
      // Mode 3 draws a new goal (and exponent) for the current leg every
      // frame after the first, keeping its duration.
      if (B::drawsAgain(step) && B::firstFrameDone()) take(m_state.key, false);
      B::markFirstFrame();
    }
    Keys keys{this};
    switch (_fnmGoalStep(m_state, keys, B::m_row, step)) {
      case FNM_GOAL_HOLD: setCurrent(m_goal); return;
      case FNM_GOAL_DISABLE: B::disable(); return;
      case FNM_GOAL_LEG: break;
    }
    if (m_duration == 0.0f) {
      setCurrent(m_goal);
      return;
    }
    const auto& key = m_keys.keys[m_state.key];
    const f32 f = _fnmEase(L::s(key, kInterpolation), L::s(key, kEase), m_exponent, m_duration, m_state.remaining,
                           B::m_row.unknownEase);
    typename B::Value a{};
    for (u32 c = 0; c < F::N; ++c) a[c] = m_start[c] * (1.0f - f) + m_goal[c] * f;
    setCurrent(a);
  }
  void Exec(ZvMatrix* m, float s) override {
    // A row that keeps applying after disabling itself still applies
    // nothing without keys.
    if (B::m_row.appliesDisabled && B::isDisabled()) {
      if (m_keys.count() != 0 && (B::flags & _fnkMomBase::FLAG_STARTED) != 0) F::apply(this, m, B::m_sink, B::m_value);
      return;
    }
    B::Exec(m, s);
  }
  void ControlCallback(s32 code, s32 index) override {
    if (m_keys.count() == 0) return;
    const s32 to = _fnmGoalJump(code, index, L::s(m_keys.keys[m_state.key], kJump), m_keys.count());
    if (to < 0) return;
    m_goal = m_current;
    m_state.key = static_cast<u32>(to);
    take(m_state.key, true);
  }

  u32 keyIndex() const { return m_state.key; }
  const typename B::Value& current() const { return m_current; }

 protected:
  _fnmValueGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row) : B(t, b, l, row) {
    const FnkMomParam p(this, FnmBlockOffset<F>);
    const u32 counterWord = Random ? 2 : 1;
    if (!B::requireWords(p, counterWord + 1 + (Random && F::kUniform ? 1 : 0)) || !B::readCounter(p, counterWord))
      return;
    if (Random) B::m_mode = p.s(1);
    if (Random && F::kUniform) B::m_uniform = p.s(counterWord + 1) != 0;
    if (!m_keys.read(p, 0)) {
      B::disable();
      return;
    }
    if (!B::m_row.goalRestarts) restart();
  }

 private:
  struct Keys {
    _fnmValueGoal* self;
    u32 count() const { return self->m_keys.count(); }
    bool continues() const { return self->m_keys.keys[self->m_state.key][kContinue] != 0; }
    bool take(u32 k) { return self->take(k, true); }
  };

  // G = the unit, key 0 taken as a leg from it.
  void restart() {
    m_goal.fill(F::kUnit);
    B::setUnit();
    m_current.fill(F::kUnit);
    m_state = {};
    take(0, true);
  }
  void setCurrent(const typename B::Value& a) {
    m_current = a;
    B::set(a);
  }
  // Makes key k current (S = G); with a duration draw (or, for fixed keys,
  // always) its duration becomes the leg's remaining time. True when the
  // key takes time.
  bool take(u32 k, bool drawDuration) {
    const auto& key = m_keys.keys[k];
    m_start = m_goal;
    if (!Random) {
      m_duration = L::f(key, VK::kDuration);
      m_exponent = L::f(key, VK::kExponent);
      m_state.remaining = m_duration;
      for (u32 c = 0; c < F::N; ++c) m_goal[c] = L::f(key, c);
      if (m_duration == 0.0f) setCurrent(m_goal);
      return m_duration != 0.0f;
    }
    const f32 durationMax = L::f(key, RK::kDurationMax);
    if (drawDuration) {
      m_duration = B::draw(L::f(key, RK::kDurationMin), durationMax, 0);
      m_state.remaining = m_duration;
    }
    if (B::m_uniform) {
      m_goal.fill(B::draw(L::f(key, 0), L::f(key, 1), 1));
    } else {
      for (u32 c = 0; c < F::N; ++c) m_goal[c] = B::draw(L::f(key, 2 * c), L::f(key, 2 * c + 1), 1 + c);
    }
    // The exponent's table index follows the goal's: 1 + N.
    m_exponent = B::draw(L::f(key, RK::kExponentMin), L::f(key, RK::kExponentMax), 1 + F::N);
    if (durationMax == 0.0f) setCurrent(m_goal);
    return durationMax != 0.0f;
  }

  L m_keys;
  typename B::Value m_start{}, m_goal{}, m_current{};
  f32 m_duration = 0.0f, m_exponent = 0.0f;
  FnmGoalState m_state;
};

// A running total of a speed moving through vector goal keys: the speed V
// blends from S to G over each leg, the total grows by V × step every frame
// (as the family keeps each increment), from zero, with the first leg's
// speed starting at the unit. Block: the key list, the counter; the
// family's sink stays as it starts.
template <class F>
class _fnmAddGoal : public _fnmAnimator<F> {
  using B = _fnmAnimator<F>;
  using VK = FnmKeyWords<F::N>;
  using L = FnmKeyList<VK::kWords>;

 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    m_state.consume = B::counter();
    B::ExecCalling1st(m, s);
  }
  void ExecCallingNow(ZvMatrix*, float step) override {
    if (B::isDisabled() || m_keys.count() == 0) return;  // as the goal above
    Keys keys{this};
    switch (_fnmGoalStep(m_state, keys, B::m_row, step)) {
      case FNM_GOAL_DISABLE: B::disable(); return;
      case FNM_GOAL_HOLD: m_speed = m_goalSpeed; break;
      case FNM_GOAL_LEG: {
        const auto& key = m_keys.keys[m_state.key];
        const f32 duration = L::f(key, VK::kDuration);
        if (duration == 0.0f) {
          m_speed = m_goalSpeed;
        } else {
          const f32 f = _fnmEase(L::s(key, VK::kInterpolation), L::s(key, VK::kEase), L::f(key, VK::kExponent),
                                 duration, m_state.remaining, B::m_row.unknownEase);
          for (u32 c = 0; c < F::N; ++c) m_speed[c] = m_startSpeed[c] * (1.0f - f) + m_goalSpeed[c] * f;
        }
        break;
      }
    }
    for (u32 c = 0; c < F::N; ++c) F::accumulate(B::m_value[c], m_speed[c] * step);
  }
  void ControlCallback(s32 code, s32 index) override {
    if (m_keys.count() == 0) return;
    const s32 to = _fnmGoalJump(code, index, L::s(m_keys.keys[m_state.key], VK::kJump), m_keys.count());
    if (to < 0) return;
    m_goalSpeed = m_speed;
    m_state.key = static_cast<u32>(to);
    take(m_state.key);
  }

  u32 keyIndex() const { return m_state.key; }
  const typename B::Value& speed() const { return m_speed; }

 protected:
  _fnmAddGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row) : B(t, b, l, row) {
    const FnkMomParam p(this, FnmBlockOffset<F>);
    if (!B::requireWords(p, 2) || !B::readCounter(p, 1)) return;
    if (!m_keys.read(p, 0)) {
      B::disable();
      return;
    }
    B::m_value.fill(F::quantise(0.0f));
    m_goalSpeed.fill(F::kUnit);
    take(0);
  }

 private:
  struct Keys {
    _fnmAddGoal* self;
    u32 count() const { return self->m_keys.count(); }
    bool continues() const { return self->m_keys.keys[self->m_state.key][VK::kContinue] != 0; }
    bool take(u32 k) { return self->take(k); }
  };
  bool take(u32 k) {
    const auto& key = m_keys.keys[k];
    m_startSpeed = m_goalSpeed;
    m_state.remaining = L::f(key, VK::kDuration);
    for (u32 c = 0; c < F::N; ++c) m_goalSpeed[c] = L::f(key, c);
    if (m_state.remaining == 0.0f) m_speed = m_goalSpeed;
    return m_state.remaining != 0.0f;
  }

  L m_keys;
  typename B::Value m_speed{}, m_startSpeed{}, m_goalSpeed{};
  FnmGoalState m_state;
};

template <class F>
using _fnmGoal = _fnmValueGoal<F, false>;
template <class F>
using _fnmRandomGoal = _fnmValueGoal<F, true>;

// A kind of a family: the variant template `base` over the family with the
// row `Rows::row`, set up by the one set-up template.
#define FNM_FAMILY_KIND(name, base, Family, row, id)                                                 \
  class name : public base<Family> {                                                                 \
   public:                                                                                           \
    name(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : base<Family>(t, b, l, row) {} \
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {          \
      return FnkMomMake<name>(t, b, l);                                                              \
    }                                                                                                \
    static u32 GetId() { return id; }                                                                \
  };
